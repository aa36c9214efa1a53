/*
 * Builds custom skaters from their slot records and manages their lifetime. The base model must
 * first be a region, made by LoadBaseModel or BuildAll; Create_BuildSkater then dresses a new
 * skater in its texture sets, and Create_AttachSkater hands the result to a game object. With the
 * spooler the textures are still loading when the build returns, so Create_FinishSkaters has to be
 * called until it gives 1. During a build the texture-set database is shared through the global
 * GBuildTexSetDb.
 */
#include "createskater/create.h"

#include <cstdio>
#include <cstring>

#include "Pc/log.h"
#include "core/fileio.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolmanager.h"
#include "core/spoolqueue.h"
#include "createskater/createspool.h"
#include "createskater/custominfo.h"
#include "createskater/texturedb.h"
#include "objects/super.h"

CCustomSkater* GPlayerCustomSkaters[2];

// Reads the tone from the file name of the head's first texture: a '2' as the eighth character
// gives tone 1. A missing set or texture, or a name that is too short, gives tone 0.
int Create_HeadSkinTone(CTextureSetDatabase* texSets, int32_t headSetId) {
  const STextureSet* head = texSets ? texSets->FindSet(headSetId) : nullptr;
  QASSERT(head, "No texture set found");
  if (!head) return 0;
  const STextureEntry* first = head->textureCount > 0 ? head->textures[0] : nullptr;
  QASSERT(first, "No texture found");
  if (!first) return 0;
  QASSERT(first->name[0], "No filename found");
  const char digit = strlen(first->name) > 7 ? first->name[7] : 0;
  QASSERT(digit != '0', "File has no skintone [%s]", first->name);
  // Only a digit names a complexion; anything else would write a bad character into every
  // skin-toned file name.
  if (digit < '0' || digit > '9') {
    if (digit != '0') Log_Printf("File has no skintone [%s]\n", first->name);
    return 0;
  }
  return digit - '1';
}

// GBuildTexSetDb must be null on entry and is null again on return, so a screen that needs the
// database afterwards has to set it once the build is done. A bad slot falls back to slot 0.
CCustomSkater* Create_BuildSkater(int slot, int useSpooler, uint8_t* textureBuffer, CTextureSetDatabase* texSets,
                                  int lowDetail) {
  QASSERT(!GBuildTexSetDb, "Possible mem leak");
  CTextureSetDatabase* temporary = nullptr;
  if (!texSets) {
    temporary = new CTextureSetDatabase();
    texSets = temporary;
    if (GTextureSetDatabase)
      Log_Printf("Texture set database at %p is cached but not being used\n",
                 static_cast<void*>(GTextureSetDatabase));
  }
  GBuildTexSetDb = texSets;
  QASSERT(GBuildTexSetDb, "No database");
  QASSERT(slot >= 0 && slot < CUSTOM_SLOTS, "Bad custom slot %d", slot);
  if (slot < 0 || slot >= CUSTOM_SLOTS) slot = 0;
  const int32_t* ids = GCustomInfo[slot].textureSetIds;
  const int skinTone = Create_HeadSkinTone(texSets, ids[0]);

  auto* skater = new CCustomSkater(slot, lowDetail, textureBuffer);
  skater->mSkinTone = skinTone;
  skater->LoadInfo(slot);
  skater->mUseSpooler = useSpooler;
  skater->CreateRegion(slot);
  skater->ApplyTextureSet(TEXSET_HEAD, ids[0], skinTone);
  // The logo set (2) dresses the torso, so the plain torso id (1) is not used here; 4 and 5 are
  // legs and shins. The shoes come after the legs because their form depends on them.
  skater->ApplyBodySets(ids[2], ids[4], ids[5], skinTone);
  skater->ApplyTextureSet(TEXSET_SHOES, ids[6], skinTone);
  skater->FinishBuild();
  // Every texture is in place already; queued loads still need the palette copies.
  if (!useSpooler) skater->FreeTextureBuffer();

  delete temporary;
  GBuildTexSetDb = nullptr;
  return skater;
}

// The object is pointed at the region named after the slot, "CUSTOM2" for slot 2, before the part
// order and the pending weight are put on it.
void Create_AttachSkater(CCustomSkater* custom, CSuper* object) {
  QASSERT(custom, "No skater to build");
  QASSERT(object, "No skater");
  if (!custom || !object) return;
  char name[16];
  snprintf(name, sizeof(name), "CUSTOM%d", custom->mSlot);
  object->SetPSX(name);
  custom->SetPartOrder(object);
  custom->ApplyPendingWeight(object);
}

void Create_FreeSkater(CCustomSkater* custom) {
  if (!custom) {
    QASSERT(0, "No skater to free");
    return;
  }
  delete custom;
}

// Buffers are released only once the whole queue is empty, because queued loads still read the
// palette copies in them. Null entries in the list are skipped.
int Create_FinishSkaters(int count, CCustomSkater** skaters) {
  QASSERT(skaters, "No skaters");
  if (!Create_UpdateSpool()) return 0;
  if (!skaters) return 1;
  for (int i = 0; i < count; i++)
    if (skaters[i]) skaters[i]->FreeTextureBuffer();
  return 1;
}

void Create_AbortSpool() {
  // The queue is reset even when there is no spool manager.
  if (pSpoolManager) pSpoolManager->KillAll();
  Create_ResetSpool();
}

// ---- The custom manager ----

CCustomManager::CCustomManager() {
  for (CCustomSkater*& s : mSkaters) s = nullptr;
  mFileImage = nullptr;
  for (int32_t& m : mModelSlots) m = -1;
}

CCustomManager::~CCustomManager() {
  for (CCustomSkater*& s : mSkaters) {
    if (s) Create_FreeSkater(s);
    s = nullptr;
  }
  if (mFileImage) Mem_Free(mFileImage);
  mFileImage = nullptr;
}

// Takes ownership of the image: the region keeps it, or it is freed here when no region is left.
// The checksum offset keeps several copies of the same model apart, so it has to be done before
// the region is set up.
void CCustomManager::SetupBaseRegion(int index, uint8_t* image) {
  Spool_OffsetChecksums(image, index);
  const int row = Spool_NewRegion();
  if (row < 0) {
    Mem_Free(image);
    return;
  }
  mModelSlots[index] = row;
  SRegion& r = Regions[row];
  r.image = image;
  r.imageSize = 0;
  snprintf(r.name, sizeof(r.name), "jl7def%d", index);
  Spool_SetupRegion(row);
}

void CCustomManager::LoadBaseModel(int index, int lowDetail) {
  QASSERT(!mFileImage, "Possible memory leak");
  QASSERT(index >= 0 && index < CUSTOM_SLOTS, "Bad custom slot %d", index);
  if (index < 0 || index >= CUSTOM_SLOTS) return;
  const char* file = lowDetail ? "jl7def_L.psx" : "jl7def.psx";
  // A data set without the base model has no created skaters (a missing file stops the game).
  if (!FileIO_Exists(file)) {
    Log_Printf("%s not found: no custom skater\n", file);
    return;
  }
  auto* image = static_cast<uint8_t*>(FileIO_OpenLoad(file, 1));
  Log_Printf("Processing psx file %d\n", index);
  SetupBaseRegion(index, image);
}

// Reads the model file once and gives each used slot its own copy, since every copy gets its own
// checksum offset. With slots 0 and 2 used, this makes two buffers, two copies and the regions
// "jl7def0" and "jl7def2". The skaters are built with the spooler, so their buffers must last
// until Create_FinishSkaters reports the end.
void CCustomManager::BuildAll() {
  QASSERT(!mFileImage, "Possible memory leak");
  if (mFileImage) Mem_Free(mFileImage);
  mFileImage = nullptr;
  if (!FileIO_Exists("jl7def.psx")) {
    Log_Printf("jl7def.psx not found: no custom skater\n");
    return;
  }
  mFileImage = static_cast<uint8_t*>(FileIO_OpenLoad("jl7def.psx", 1));
  uint8_t* buffers[CUSTOM_SLOTS] = {};
  for (int i = 0; i < CUSTOM_SLOTS; i++)
    if (GCustomInfo[i].used)
      buffers[i] = static_cast<uint8_t*>(Mem_Alloc(CUSTOM_BUILD_BUFFER_BYTES, 1, 1, nullptr));
  CTextureSetDatabase* temporary = nullptr;
  CTextureSetDatabase* texSets = GTextureSetDatabase;
  // One database serves the whole loop; passing none would make Create_BuildSkater read a new one
  // for each skater.
  if (!texSets) texSets = temporary = new CTextureSetDatabase();
  for (int i = 0; i < CUSTOM_SLOTS; i++) {
    if (!GCustomInfo[i].used) continue;
    const int32_t size = Mem_GetAllocSize(mFileImage);
    auto* copy = static_cast<uint8_t*>(Mem_Alloc(size, 1, 1, nullptr));
    memcpy(copy, mFileImage, static_cast<size_t>(size));
    Log_Printf("Processing psx file %d\n", i);
    SetupBaseRegion(i, copy);
    QASSERT(!mSkaters[i], "Possible memory leak");
    if (mSkaters[i]) Create_FreeSkater(mSkaters[i]);
    // The skater works in the buffer allocated above, so it is not freed here.
    mSkaters[i] = Create_BuildSkater(i, 1, buffers[i], texSets, 0);
    QASSERT(mSkaters[i], "No custom skater");
  }
  Mem_Free(mFileImage);
  mFileImage = nullptr;
  delete temporary;
}
