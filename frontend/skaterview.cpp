// The skater view of the skater select and its background model spooler.
#include "frontend/skaterview.h"

#include "core/fileio.h"

#include <cstdio>
#include <cstring>

#include "Pc/display.h"
#include "Pc/log.h"
#include "Pc/psxlib.h"
#include "core/memory.h"
#include "core/package.h"
#include "core/pad.h"
#include "core/spool.h"
#include "core/spoolmanager.h"
#include "core/spoolqueue.h"
#include "createskater/create.h"
#include "createskater/custominfo.h"
#include "createskater/custommodel.h"
#include "frontend/menu.h"
#include "objects/super.h"
#include "render/dbuffer.h"
#include "render/image.h"
#include "render/model.h"
#include "render/palette.h"
#include "skater/skatermanager.h"

// Shell services this view calls; the shell and the level loader give the real ones.
__attribute__((weak)) void FrontEnd2_SetupLight(SLightingRecord* light) {
  // A null light is left alone. 2365 is about 4096 / sqrt(3), so the direction (-2365, 2365, 2365)
  // has a length of about 4096, the same unit the camera matrices below use for 1.0.
  if (!light) return;
  memset(light, 0, sizeof *light);
  light->direction[0][0] = -2365;
  light->direction[0][1] = 2365;
  light->direction[0][2] = 2365;
  light->colour[0][0] = light->colour[1][1] = light->colour[2][2] = 4096;
  light->ambient[0] = light->ambient[1] = light->ambient[2] = 2048;
}
__attribute__((weak)) void Front_CopyModelRegion(int, int, int) {}

namespace {

constexpr const char* kDisplayRegionName = "skatview";

// Goes through memcpy because offsets in a model file need not be aligned for an int32_t. Neither
// this nor Wr checks the offset, so callers must have checked the layout first.
int32_t Rd(const uint8_t* p, size_t at) {
  int32_t v;
  memcpy(&v, p + at, 4);
  return v;
}
void Wr(uint8_t* p, size_t at, int32_t v) { memcpy(p + at, &v, 4); }

bool ValidRow(int row) { return row >= 0 && row < SKATERVIEW_ROWS; }

struct SIcon {
  const char* picture;
  int x, y;
};
// The order is that of the bits in SkaterView_IconMask, not of the picture numbers: entry 4 is
// q9icon7.bmp and answers to bit 0x10. Moving an entry means moving its bit too.
constexpr SIcon kIcons[SKATERVIEW_ICONS] = {
    {"q9icon1.bmp", -63, 14}, {"q9icon2.bmp", -60, 14}, {"q9icon3.bmp", -52, 79}, {"q9icon4.bmp", -53, 76},
    {"q9icon7.bmp", -62, 76}, {"q9icon5.bmp", -52, 100}, {"q9icon6.bmp", -54, 100},
};

}  // namespace

// ---- Model compaction ----

int32_t SkaterView_CompactModel(uint8_t* image, int32_t size, const char* name) {
  if (!name) name = "";
  // Spool_CheckImage fills the layout, and the offsets used from here on rely on it having passed.
  SPsxLayout l{};
  if (!image || size <= 0 || !Spool_CheckImage(image, static_cast<uint32_t>(size), &l, name)) {
    Log_Printf("Skater model %s refused: not a usable model file\n", name);
    return 0;
  }
  // The terminator is expected directly before the checksums. The list and the checksums are then
  // adjacent, and the shortened list fits into the space of the old one.
  QASSERT(Rd(image, l.checksums - 4) == CHUNK_END, "Can't find Packet terminator");
  // The first vertex-colour chunk, found within the checked chunk list.
  uint32_t rgbs = 0;
  int32_t rgbsLength = 0;
  // A chunk is a 4-byte tag, a 4-byte length and that many bytes of data, so the next one is 8 +
  // length further on. The terminator is a tag alone, which is why it is tested before the length
  // is read.
  for (uint32_t p = l.chunkList; p + 4 < l.checksums;) {
    int32_t tag = Rd(image, p);
    if (tag == CHUNK_END) break;
    int32_t length = Rd(image, p + 4);
    if (tag == CHUNK_RGBS) {
      rgbs = p;
      rgbsLength = length;
      break;
    }
    p += 8 + static_cast<uint32_t>(length);
  }
  // A file without a colour chunk is accepted. Each colour takes 4 bytes, so a length of 1024
  // gives 256, the most allowed. This check and the depth check come before the first write,
  // because a refusal must not leave a half-moved image.
  if (rgbs) {
    int32_t colours = rgbsLength / 4;
    if (colours < 1 || colours > 256) {
      QASSERT(0, "Bad Numcolors %d", colours);
      return 0;
    }
  }
  // The table holds one file offset per texture record, and the depth is the second word of the
  // record it leads to.
  for (int32_t r = 0; r < l.texRecordCount; r++) {
    const int32_t depth = Rd(image, static_cast<uint32_t>(Rd(image, l.texRecordTable + 4ull * r)) + 4);
    if (depth != 16 && depth != 256) {
      QASSERT(0, "Invalid color depth %d", depth);
      return 0;
    }
  }
  // Everything after the chunk list moves down, up to the end of the file: the texture
  // records with their padded rows come along whole.
  const uint64_t end = static_cast<uint64_t>(size);

  uint32_t write = l.chunkList;
  if (rgbs) {
    // The chunk moves towards the start; the areas may overlap.
    memmove(image + write, image + rgbs, 8 + static_cast<size_t>(rgbsLength));
    write += 8 + static_cast<uint32_t>(rgbsLength);
  }
  // The old terminator is overwritten or cut off by the moves, so the shortened list gets a new
  // one.
  Wr(image, write, CHUNK_END);
  write += 4;
  // The number of bytes dropped. With the chunk list at 1000, 64 bytes of colours and the
  // checksums at 1500, write ends at 1000 + 8 + 64 + 4 = 1076 and delta is 424, so a file of 5000
  // bytes becomes 4576. A file compacted before gives 0 and returns with its size unchanged.
  const uint32_t delta = l.checksums - write;
  if (delta == 0) return size;
  memmove(image + write, image + l.checksums, static_cast<size_t>(end - l.checksums));
  // The table has moved down with the rest, so it is found delta lower. Its entries are offsets
  // from the start of the file and must drop by the same amount, or they would point past their
  // records.
  const uint32_t table = l.texRecordTable - delta;
  for (int32_t r = 0; r < l.texRecordCount; r++)
    Wr(image, table + 4ull * r, Rd(image, table + 4ull * r) - static_cast<int32_t>(delta));
  return static_cast<int32_t>(end - delta);
}

void SkaterView_MapParts(int32_t* map, int stride, char* const* animNames, int animCount, char* const* modelNames,
                         int modelCount) {
  QASSERT(animNames != nullptr, "No list of animation part names");
  QASSERT(modelNames != nullptr, "No list of model part names");
  QASSERT(animCount > 0, "No anim parts");
  QASSERT(modelCount > 0, "No model parts");
  if (!map || !animNames || !modelNames) return;
  // Up to SKATERVIEW_MAX_NAMES (32) names can be parsed from a parts file, but the part map has
  // room for only SKATERVIEW_PARTS (19).
  if (modelCount > SKATERVIEW_PARTS) modelCount = SKATERVIEW_PARTS;
  for (int i = 0; i < modelCount; i++) {
    if (!modelNames[i]) continue;
    for (int a = 0; a < animCount; a++) {
      if (animNames[a] && strcmp(animNames[a], modelNames[i]) == 0) {
        map[i * stride] = a;
        break;
      }
    }
  }
}

// ---- Rows ----

bool SkaterView_IsCustomRow(int row) { return ValidRow(row) && (GSkaterProfiles[row].flags & SKATER_CUSTOM) != 0; }

int SkaterView_Style(int row) {
  if (!ValidRow(row)) return 0;
  // The mask wraps the custom index into the record table, which relies on CUSTOM_SLOTS being a
  // power of two. SkaterView_Stance does the same.
  if (SkaterView_IsCustomRow(row)) return GCustomInfo[Get_Custom_Index(row) & (CUSTOM_SLOTS - 1)].style;
  return GSkaterProfiles[row].style;
}

int SkaterView_Stance(int row) {
  if (!ValidRow(row)) return 0;
  if (SkaterView_IsCustomRow(row)) return GCustomInfo[Get_Custom_Index(row) & (CUSTOM_SLOTS - 1)].stance;
  return GSkaterProfiles[row].stance;
}

// One bit each for custom or roster, style and stance. A roster row with style 0 and stance 1
// gives 0x02 | 0x08 | 0x40 = 0x4A, which shows entries 1, 3 and 6 of kIcons. A style outside 0 to
// 2 adds no style icon.
uint32_t SkaterView_IconMask(int row) {
  uint32_t mask = SkaterView_IsCustomRow(row) ? 0x01u : 0x02u;
  switch (SkaterView_Style(row)) {
    case 1: mask |= 0x04; break;
    case 0: mask |= 0x08; break;
    case 2: mask |= 0x10; break;
    default: break;
  }
  mask |= SkaterView_Stance(row) == 1 ? 0x40u : 0x20u;
  return mask;
}

// ---- The spooler ----

static void KillSpools(SSkaterSpooler& s) {
  // KillAll takes no handle, so it is not limited to this spooler's own files. The handles go back
  // to -1, which means nothing is pending.
  QASSERT(pSpoolManager != nullptr, "No spool manager");
  if (pSpoolManager) pSpoolManager->KillAll();
  s.psxHandle = s.pshHandle = s.faceHandle = -1;
}

void SkaterSpool_Init(SSkaterSpooler& s) {
  // The view pointer is set by the owner beforehand and has to survive the memset. The model
  // pointers are wiped without being freed, so call this only on a spooler that holds no models.
  CSkaterView* view = s.view;
  memset(&s, 0, sizeof s);
  s.view = view;
  s.spoolRow = -1;
  for (int r = 0; r < SKATERVIEW_ROWS; r++) s.costumes[r] = GSkaterManager.GetRememberedCostume(r);
  SkaterSpool_Reset(s);
}

// Held models stay, but with done cleared their rows count as not loaded. When such a row is
// spooled again, SkaterSpool_Collect frees the old block before it stores the new one.
void SkaterSpool_Reset(SSkaterSpooler& s) {
  KillSpools(s);
  for (int r = 0; r < SKATERVIEW_ROWS; r++) s.done[r] = s.faceLoaded[r] = 0;
  // Rows chosen by the players before this one show those players' costumes.
  for (int slot = 0; slot < ActivePlayer && slot < NUM_SKATER_SLOTS; slot++) {
    int chosen = GSkaterManager.GetSkater(slot);
    if (ValidRow(chosen)) s.costumes[chosen] = GSkaterManager.GetCostume(slot);
  }
}

void SkaterSpool_FreeModel(SSkaterSpooler& s, int row) {
  // A bad row or one without a model is ignored. The pointer is cleared after the free because
  // null is what marks a row as not held.
  if (!ValidRow(row) || !s.models[row]) return;
  Mem_Free(s.models[row]);
  s.models[row] = nullptr;
}

void SkaterSpool_FreeAll(SSkaterSpooler& s) {
  for (int r = 0; r < SKATERVIEW_ROWS; r++) SkaterSpool_FreeModel(s, r);
  SkaterSpool_Reset(s);
}

int SkaterSpool_HeldCount(const SSkaterSpooler& s) {
  int held = 0;
  for (int r = 0; r < SKATERVIEW_ROWS; r++) held += s.models[r] != nullptr;
  return held;
}

void SkaterSpool_Update(SSkaterSpooler& s, int row) {
  if (!ValidRow(row)) return;
  // This is the costume of the manager's current skater, so row must be that skater's row, or the
  // costume would be recorded against the wrong one.
  int costume = GSkaterManager.GetCurrentCostume();
  // On a costume change the held model is out of date, and a file still loading may belong to the
  // old costume. Both are dropped, and clearing done lets SkaterSpool_Start load the row again.
  if (costume != s.costumes[row]) {
    s.costumes[row] = costume;
    SkaterSpool_FreeModel(s, row);
    KillSpools(s);
    s.done[row] = 0;
  }
  if (!pSpoolManager) return;
  pSpoolManager->Update();
  // Collecting comes before starting, so a frame that finishes one row can queue the next. Nothing
  // new starts while either file of a row is pending, because Start would cancel it.
  if (s.psxHandle != -1 || s.pshHandle != -1) SkaterSpool_Collect(s);
  if (s.psxHandle == -1 && s.pshHandle == -1) SkaterSpool_Start(s, row);
}

void SkaterSpool_Start(SSkaterSpooler& s, int row) {
  KillSpools(s);
  int order[SKATERVIEW_ROWS];
  Spooler_MakeNearFirstOrder(order, SKATERVIEW_ROWS, row);
  // With more than 7 models held, positions 8 to 16 of the near-first order are freed and the 8
  // nearest rows keep theirs. Clearing done makes the freed rows load again when the player comes
  // back to them.
  if (SkaterSpool_HeldCount(s) > SKATERVIEW_LOOKAHEAD) {
    for (int i = SKATERVIEW_ROWS - 9; i < SKATERVIEW_ROWS; i++) {
      if (!ValidRow(order[i])) continue;
      SkaterSpool_FreeModel(s, order[i]);
      s.done[order[i]] = 0;
    }
  }
  bool queued = false;
  for (int i = 0; i < SKATERVIEW_LOOKAHEAD; i++) {
    int r = order[i];
    if (!ValidRow(r) || s.done[r]) continue;
    if (!SkaterView_IsCustomRow(r)) {
      const char* base = Get_Skater_Model(r, s.costumes[r]);
      if (base && pSpoolManager) {
        // KillSpools at the top has cleared the handles. There is one pair for the whole spooler,
        // so only one row's files can be pending at a time.
        QASSERT(s.pshHandle == -1, "Spool ID was not empty");
        QASSERT(s.psxHandle == -1, "Spool ID was not empty");
        QASSERT(s.faceHandle == -1, "Spool ID was not empty");
        char name[64];
        snprintf(name, sizeof name, "%s.psh", base);
        s.pshHandle = pSpoolManager->AddFile(name, 0, 0, -1);
        snprintf(name, sizeof name, "%s.psx", base);
        s.psxHandle = pSpoolManager->AddFile(name, 1, 1, SKATERVIEW_MODEL_BYTES);
        // One queued file is enough to go on; SkaterSpool_Collect handles the two separately and
        // skips a handle of -1.
        queued = s.pshHandle != -1 || s.psxHandle != -1;
        // A row whose files cannot even be queued counts as done, so the others still load.
        if (!queued) s.done[r] = 1;
      } else {
        Log_Printf("Skater %d costume %d has no model\n", r, s.costumes[r]);
        s.done[r] = 1;
      }
    }
    s.spoolRow = r;
    // SkaterSpool_Reset clears faceLoaded but leaves the pictures, so an old one is deleted before
    // its replacement is made. The flag is set even when the profile names no picture, which stops
    // further tries.
    if (!s.faceLoaded[r] && s.view) {
      const char* face = GSkaterProfiles[r].face;
      if (face && face[0]) {
        delete s.view->faces[r];
        s.view->faces[r] = new CBmpImage(face, 1, 64, 64);
      }
      s.faceLoaded[r] = 1;
    }
    break;
  }
  // queued is only set where the manager was tested, so the pointer is not null here.
  if (queued) pSpoolManager->Start();
}

void SkaterSpool_Collect(SSkaterSpooler& s) {
  // The row comes from spoolRow and not from the view, since the player may have moved to another
  // skater while the files were loading.
  const int r = s.spoolRow;
  if (!ValidRow(r) || !pSpoolManager) {
    KillSpools(s);
    return;
  }
  const char* base = Get_Skater_Model(r, s.costumes[r]);
  if (!base) base = "";
  if (s.psxHandle != -1 && pSpoolManager->IsLoaded(s.psxHandle)) {
    // The buffer belongs to this function once taken: it either becomes the row's held model or is
    // freed below. The two files may arrive in different frames, so each clears its own handle.
    auto* buffer = static_cast<uint8_t*>(pSpoolManager->TakeBuffer(s.psxHandle));
    QASSERT(buffer != nullptr, "Invalid data");
    QASSERT(!SkaterView_IsCustomRow(r), "We should not have spooled in custom skater");
    if (buffer) {
      int32_t bytes = Mem_GetAllocSize(buffer);
      int32_t kept = 0;
      if (bytes > SKATERVIEW_MODEL_BYTES) {
        QASSERT(0, "%s.PSX file was too big (contains animation?))", base);
      } else {
        kept = SkaterView_CompactModel(buffer, bytes, base);
      }
      if (kept > 0) {
        SkaterSpool_FreeModel(s, r);
        s.models[r] = buffer;
        // A model arriving for the shown row has to be set up at once. For other rows it waits in
        // the spooler until they are shown.
        if (s.view && s.view->row == r) s.view->Refresh();
      } else {
        Mem_Free(buffer);
      }
    }
    s.psxHandle = -1;
  }
  if (s.pshHandle != -1 && pSpoolManager->IsLoaded(s.pshHandle)) {
    auto* text = static_cast<char*>(pSpoolManager->TakeBuffer(s.pshHandle));
    QASSERT(text != nullptr, "Invalid data");
    if (text && s.view) {
      Spool_ParsePartsFile(text, base, nullptr, s.view->modelNames[r], &s.view->modelCount[r],
                           SKATERVIEW_MAX_NAMES);
      // partMap is indexed [part][row], so the entries of one row lie SKATERVIEW_ROWS apart.
      // Starting at [0][r] with that stride, model part 3 lands 51 entries further on, at [3][r].
      SkaterView_MapParts(&s.partMap[0][r], SKATERVIEW_ROWS, s.view->animNames, s.view->animCount,
                          s.view->modelNames[r], s.view->modelCount[r]);
      // The names point into the text, which goes now.
      for (char*& n : s.view->modelNames[r]) n = nullptr;
    }
    if (text) Mem_Free(text);
    s.pshHandle = -1;
  }
  // The row is done once neither file is pending, even if its model was refused; otherwise a bad
  // file would be spooled again and again.
  if (s.psxHandle == -1 && s.pshHandle == -1) s.done[r] = 1;
}

bool SkaterSpool_ModelSetup(SSkaterSpooler& s, int region, int row) {
  if (!ValidRow(row) || region < 0 || region >= MAXPSXS) return false;
  if (SkaterView_IsCustomRow(row)) {
    row = 0;
  } else if (!s.models[row]) {
    return false;
  }
  uint8_t* model = s.models[row];
  QASSERT(model != nullptr, "No model file");
  if (!model) return false;
  SRegion& r = Regions[region];
  // The animation and hierarchy chunks are the animation region's; they outlive each copy.
  uint8_t* const anims = r.animTable;
  uint8_t* const hierarchy = r.hierarchy;
  const uint8_t hasAnims = r.hasAnims;
  if (r.image) {
    // The old copy goes with everything set up from it (items, sequences, texture uses); the
    // region keeps its name.
    char name[sizeof r.name];
    memcpy(name, r.name, sizeof name);
    // A usable region has things set up from its image, so it goes through ClearRegion. In another
    // state only the image is freed here, along with textures no longer in use.
    if (r.state == REGION_USABLE) {
      ClearRegion(region, 1);
    } else {
      Mem_Free(r.image);
      r.image = nullptr;
      Spool_FreeUnusedTextures();
    }
    Pal_FreeUnused();
    PsxStub_Sync();
    QASSERT(r.image == nullptr, "Possible memory leak");
    r = SRegion{};
    memcpy(r.name, name, sizeof name);
    r.state = REGION_LOADING;
    r.heap = 1;
  }
  // The size is that of the heap block, not the smaller one SkaterView_CompactModel returned, so
  // the unused tail is copied as well. The region gets a block of its own, because the region's
  // image is freed when the next model is shown while the spooler keeps its copy.
  const int32_t bytes = Mem_GetAllocSize(model);
  auto* copy = static_cast<uint8_t*>(Mem_Alloc(bytes, 0, 0, nullptr));
  if (!copy) {
    Log_Printf("No memory for the skater model copy\n");
    return false;
  }
  memcpy(copy, model, static_cast<size_t>(bytes));
  r.image = copy;
  r.imageSize = 0;
  Spool_SetupRegion(region);
  // Put back after the set-up so that the borrowed chunks win over whatever it stored. With both
  // pointers null the region keeps the result of the set-up.
  if (anims || hierarchy) {
    r.animTable = anims;
    r.hierarchy = hierarchy;
    r.hasAnims = hasAnims;
  }
  return r.state == REGION_USABLE;
}

// ---- The view ----

CSkaterView::CSkaterView(int wideLayout, CFont* viewFont, int x, int y, int startX, int startY)
    : CScreenWindow(x, y, startX, startY) {
  wide = wideLayout;
  font = viewFont;
  // Must be set before SkaterSpool_Init, which carries the pointer over its memset.
  spooler.view = this;
  SkaterSpool_Init(spooler);

  QASSERT(font != nullptr, "No font");
  loadingText = new CTextElement("Loading...", font, wide ? -15 : 36, 56);
  AddElement(loadingText);
  for (int i = 0; i < SKATERVIEW_ICONS; i++) {
    // The wide layout shifts the whole icon group by (154, 62): the first icon goes from (-63, 14)
    // to (91, 76).
    int ix = kIcons[i].x + (wide ? 154 : 0), iy = kIcons[i].y + (wide ? 62 : 0);
    icons[i] = new CSpriteElement(kIcons[i].picture, ix, iy, ix, iy, 0, 0);
    AddElement(icons[i]);
  }

  if (pPREManager) {
    // player2.pre takes the place of player.pre while the custom skaters are built and the default
    // face is made, and is unloaded at the end of the constructor.
    pPREManager->Unload("player.pre");
    pPREManager->Load("player2.pre", 1);
  }
  customManager = new CCustomManager();
  customManager->BuildAll();

  row = GSkaterManager.GetCurrentSkater();
  if (!ValidRow(row)) row = 0;
  FrontEnd2_SetupLight(&light);

  if (!wide) {
    frame = new CSpriteElement("q9win1.bmp", 0, 0, 0, 0, 0, 0);
    frame->back = 1;
    AddElement(frame);
  }

  // The animated object.
  if (!GSkaterProfiles[row].available) {
    Log_Printf("Why isn't this skater %d available?\n", row);
    GSkaterManager.SelectSkater(0);
    row = 0;
  }
  skater = new CSuper();
  // A data set without the front end's animations shows the skater standing.
  animRegion = FileIO_Exists("anims_fe.psx") ? Spool_LoadAnims("anims_fe", 0) : -1;
  for (int c = 0; c < CUSTOM_SLOTS; c++) {
    CCustomSkater* built = customManager->mSkaters[c];
    if (built) Front_CopyModelRegion(built->GetRegion(), animRegion, 1);
  }
  // animNames point into this text, so it is kept until the destructor. SkaterSpool_Collect needs
  // the names whenever a parts file arrives.
  animText = FileIO_Exists("anims_fe.psh")
                 ? Spool_LoadPartsFile("anims_fe", animNames, nullptr, &animCount, SKATERVIEW_MAX_NAMES)
                 : nullptr;
  displayRegion = Spool_NewRegion();
  if (displayRegion >= 0 && displayRegion < MAXPSXS) {
    SRegion& d = Regions[displayRegion];
    // The name marks the region as taken; the destructor tests it before clearing the region and
    // empties it afterwards.
    snprintf(d.name, sizeof d.name, "%s", kDisplayRegionName);
    if (animRegion >= 0 && animRegion < MAXPSXS) {
      d.animTable = Regions[animRegion].animTable;
      d.hierarchy = Regions[animRegion].hierarchy;
      d.hasAnims = Regions[animRegion].hasAnims;
    }
  }
  skater->mLighting = &light;
  skater->mPos[0] = skater->mPos[1] = skater->mPos[2] = 0;
  skater->mAngles[1] = static_cast<int16_t>(GSkaterProfiles[0].selectTurn);
  // 0xFF stands for no region, and Update does not process the object while it is set.
  skater->mRegion = static_cast<uint8_t>(displayRegion >= 0 ? displayRegion : 0xFF);
  GFrameScale = 256;
  skater->mSpeed = 0x10000;
  skater->CycleAnim(0, 1);

  // The camera.
  memset(&camera, 0, sizeof camera);
  for (int i = 0; i < 3; i++) {
    camera.orientation.m[i][i] = 4096;
    camera.viewRotation[i][i] = 4096;
    camera.scaledViewRotation[i][i] = 4096;
  }
  // The model stands at the origin, so these offsets place the camera. The wide layout puts it
  // closer, 284 units away along z against 404.
  const int32_t ty = wide ? -74 : -64, tz = wide ? -284 : -404;
  camera.orientation.t[1] = camera.position[1] = ty;
  camera.orientation.t[2] = camera.position[2] = tz;
  viewport.near = 10;
  viewport.far = 30000;
  viewport.fovTan = static_cast<uint16_t>(wide ? 1706 : 873);
  M3dInit_SetFog(10, 6000, 2048);
  M3dInit_Init();

  defaultFace = new CBmpImage("q9face0.bmp", 1, 64, 64);
  if (pPREManager) pPREManager->Unload("player2.pre");
}

CSkaterView::~CSkaterView() {
  delete customManager;
  customManager = nullptr;
  for (CBmpImage*& f : faces) {
    delete f;
    f = nullptr;
  }
  delete defaultFace;
  defaultFace = nullptr;
  // The borrowed pointers are nulled before ClearRegion so that it does not touch chunks of the
  // animation region, which is itself cleared further down.
  if (displayRegion >= 0 && displayRegion < MAXPSXS && Regions[displayRegion].name[0]) {
    // The chunks it borrowed stay the animation region's.
    Regions[displayRegion].animTable = nullptr;
    Regions[displayRegion].hierarchy = nullptr;
    ClearRegion(displayRegion, 1);
    Regions[displayRegion].name[0] = 0;
  }
  if (animText) Mem_Free(animText);
  animText = nullptr;
  delete skater;
  skater = nullptr;
  if (animRegion >= 0 && animRegion < MAXPSXS) {
    ClearRegion(animRegion, 1);
    Regions[animRegion].name[0] = 0;
  }
  // Also cancels files still loading, which would otherwise have no owner to collect them.
  SkaterSpool_FreeAll(spooler);
}

bool CSkaterView::IsLoading() const {
  // All custom rows share one flag, as the custom skaters are finished together. A roster row
  // waits for its own model.
  if (SkaterView_IsCustomRow(row)) return customBuilding != 0;
  return ValidRow(row) && GSkaterProfiles[row].available && !spooler.models[row];
}

void CSkaterView::Refresh() {
  if (!ValidRow(row) || !skater) return;
  // The result is not needed: if the row holds no model yet, the region stays as it was and
  // SkaterSpool_Collect calls Refresh again when the model arrives.
  SkaterSpool_ModelSetup(spooler, displayRegion, row);
  if (SkaterView_IsCustomRow(row)) {
    int index = Get_Custom_Index(row);
    if (customManager && index >= 0 && index < CUSTOM_SLOTS && customManager->mSkaters[index])
      Create_AttachSkater(customManager->mSkaters[index], skater);
  } else {
    skater->mRegion = static_cast<uint8_t>(displayRegion >= 0 ? displayRegion : 0xFF);
    for (int i = 0; i < SKATERVIEW_PARTS; i++) skater->SetRenderOrder(i, spooler.partMap[i][row]);
  }
  // Each refresh starts from the row's own angle, so turning done through Rotate is lost here.
  skater->mAngles[1] = static_cast<int16_t>(GSkaterProfiles[row].selectTurn);
  skater->CycleAnim(GSkaterProfiles[row].selectAnim, 1);
}

void CSkaterView::Rotate(int amount) {
  if (skater) skater->mAngles[1] = static_cast<int16_t>(skater->mAngles[1] + amount);
}

void CSkaterView::StepSkater(int direction) {
  if (direction == 0) return;
  const int step = direction > 0 ? 1 : -1;
  // Bounded: with no row available the shown row stays.
  for (int tries = 0; tries < SKATERVIEW_ROWS; tries++) {
    // Adding twice the row count keeps the sum positive before the remainder: from row 0
    // backwards, (0 - 1 + 34) % 17 = 16. The last try comes back to the starting row. Only the row
    // and the manager's selection change here; the model follows with Refresh.
    const int next = (row + step * (tries + 1) + 2 * SKATERVIEW_ROWS) % SKATERVIEW_ROWS;
    if (GSkaterProfiles[next].available) {
      row = next;
      GSkaterManager.SelectSkater(row);
      return;
    }
  }
}

void CSkaterView::SpoolStep() {
  // Roster models are not spooled until the custom skaters are finished. Without a custom manager
  // there is nothing to wait for and the flag drops at once.
  if (customBuilding) {
    customBuilding = customManager ? !Create_FinishSkaters(CUSTOM_SLOTS, customManager->mSkaters) : 0;
  } else {
    SkaterSpool_Update(spooler, row);
  }
}

int CSkaterView::Update() {
  if (Pads[0].buttons[PAD_R2].pressed) {
    Pads[0].buttons[PAD_R2].pressed = 0;
    if (skater)
      Log_Printf("Skaters' Angle: %d %d %d\n", skater->mAngles[0], skater->mAngles[1], skater->mAngles[2]);
  }
  if (loadingText) loadingText->hidden = !IsLoading();
  const uint32_t mask = SkaterView_IconMask(row);
  for (int i = 0; i < SKATERVIEW_ICONS; i++)
    if (icons[i]) icons[i]->hidden = (mask & (1u << i)) ? 0 : 1;
  if (skater) {
    // The object is animated only with a region and something to show: a held model or a custom
    // row.
    if (skater->mRegion != 0xFF && (spooler.models[ValidRow(row) ? row : 0] || SkaterView_IsCustomRow(row)))
      skater->Process();
    // The bit is written in both branches because one object serves every row, and a value left
    // from the previous skater would carry over.
    if (SkaterView_IsCustomRow(row) || SkaterView_Stance(row) == 1)
      skater->mDrawMode &= static_cast<uint8_t>(~0x2);
    else
      skater->mDrawMode |= 0x2;
  }
  return CScreenWindow::Update();
}

void CSkaterView::Draw(int px, int py) {
  if (hidden) return;
  const bool custom = SkaterView_IsCustomRow(row);
  const bool held = ValidRow(row) && (spooler.models[row] || custom);
  // A custom row is drawn only after the building has finished, a roster row only once its model
  // is held. The face and the child elements are drawn either way.
  if (held && !(custom && customBuilding) && skater && pDoubleBuffer) {
    int left, top, right, bottom;
    if (wide) {
      left = 226;
      top = 240 / 2 - 115;
      right = 482;
      bottom = 240 / 2 + 95;
    } else {
      // The narrow viewport is worked out anew each frame from the positions of the frame picture
      // and the window, so the model moves with them.
      left = (frame ? frame->GetX() : 0) + GetX() + px + 6;
      top = (frame ? frame->GetY() : 0) + GetY() + py + 15;
      right = left + 131;
      bottom = top + 112;
    }
    // The edges above are in a 512 by 240 space and are scaled to the real screen. At 640 by 480
    // the wide left edge of 226 becomes 282, rounded down, and the top of 5 becomes 10.
    viewport.left = static_cast<uint16_t>(left * ScreenWidth / 512);
    viewport.top = static_cast<uint16_t>(top * ScreenHeight / 240);
    viewport.right = static_cast<uint16_t>(right * ScreenWidth / 512);
    viewport.bottom = static_cast<uint16_t>(bottom * ScreenHeight / 240);
    M3d_BeginViewport(&camera, &viewport, pDoubleBuffer->ViewOT);
    M3d_CalcObjectMatrix(skater);
    M3d_RenderObjectList(skater);
    M3d_EndViewport();
  }
  CBmpImage* face = ValidRow(row) && faces[row] ? faces[row] : defaultFace;
  if (face) {
    const int fx = GetX() + px + (wide ? 94 : -38), fy = GetY() + py + (wide ? 94 : 32);
    face->Draw(fx, fy, 0);
  }
  CScreenWindow::Draw(px, py);
}
