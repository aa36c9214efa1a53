/*
 * Assembles a skater from the body parts of a loaded base model, then textures and colours it.
 * CreateRegion claims a second region and Rebuild fills it through BuildComposite, which stitches
 * the parts whose variants match mBodyGroupVariants. ApplyTextureSet works out which texture to
 * replace and hands it to ApplyTexture, which goes on to ReplaceAndRecolour at once or by way of
 * the create spooler; there the bitmap is swapped, its palette converted to HSV and recoloured.
 * FinishBuild comes last: it takes a use on the textures and deletes the part database, after
 * which parts can no longer be chosen.
 */
#include "createskater/custommodel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Pc/log.h"
#include "Pc/texture.h"
#include "core/fileio.h"
#include "core/gamemain.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "core/texnode.h"
#include "createskater/createspool.h"
#include "createskater/partdb.h"
#include "createskater/texturedb.h"
#include "objects/super.h"
#include "render/image.h"
#include "render/model.h"
#include "render/palette.h"

// Body proportions belong to the skater's display code; until it is linked, weight changes
// are not shown.
__attribute__((weak)) void ApplyWeight(CSuper* object, int32_t percent, int32_t undo) {
  (void)object;
  (void)percent;
  (void)undo;
}

// Weak, so a strong definition elsewhere takes its place at link time. The fourth corner's
// coordinates count as the last column and row: u3 = 63 and v3 = 31 give 64 * 32 = 2048.
__attribute__((weak)) int32_t Spool_GetTextureSize(uint32_t checksum) {
  const STextureNode* node = Spool_FindTexture(checksum);
  if (!node) {
    Log_Printf("Texture %08x not found for its size\n", static_cast<unsigned>(checksum));
    return 0;
  }
  return (int32_t{node->u3} + 1) * (int32_t{node->v3} + 1);
}

namespace {

// A null name becomes an empty string, and a long one is cut to 15 characters and the terminator.
void CopyName(char* out, const char* name) {
  snprintf(out, CUSTOM_NAME_CHARS, "%s", name ? name : "");
}

// Area of a texture in its texture page, width and height each taken on 8 bits; -1 unknown.
int32_t TextureArea(uint32_t checksum) {
  const STextureNode* node = Spool_FindTexture(checksum);
  if (!node) return -1;
  // The corners are inclusive, hence the + 1: u0 = 64 and u1 = 127 give a width of 64.
  const uint8_t w = static_cast<uint8_t>(node->u1 - node->u0 + 1);
  const uint8_t h = static_cast<uint8_t>(node->v2 - node->v0 + 1);
  return int32_t{w} * h;
}

// A region's palettes borrow their colours from its file image. The base model's image goes
// when the part database does, but the skater goes on reading and recolouring the palettes of
// the textures it keeps: those take a copy of their colours.
void KeepPaletteColours(SPalNode* palette) {
  SD3DPalette* p = palette ? palette->d3dPalette : nullptr;
  // A palette that already owns its colours is passed over, so one shared by two textures is
  // copied once. The two counts accepted give copies of 32 or 512 bytes.
  if (!p || !p->source || p->ownsSource || (p->count != 16 && p->count != 256)) return;
  auto* copy = static_cast<uint16_t*>(calloc(static_cast<size_t>(p->count), sizeof(uint16_t)));
  if (!copy) return;
  memcpy(copy, p->source, sizeof(uint16_t) * static_cast<size_t>(p->count));
  p->source = copy;
  p->ownsSource = 1;
}

// The sub-folder "skatedit\" for the length of a scope.
class CSkateEditDir {
 public:
  // The old folder is kept as a string of its own, and the destructor puts it back whichever way
  // the scope is left.
  CSkateEditDir() : mSaved(FileIO_GetSubDir()) { FileIO_SetSubDir(CUSTOM_TEXTURE_DIR); }
  ~CSkateEditDir() { FileIO_SetSubDir(mSaved.c_str()); }

 private:
  std::string mSaved;
};

}  // namespace

// Leaves the skater without a region, so CreateRegion must follow before anything can be built.
// The texture buffer becomes the skater's to free, even one passed in, so it has to be a block
// that Mem_Free accepts.
CCustomSkater::CCustomSkater(int slot, int lowDetail, uint8_t* textureBuffer) {
  mSlot = slot;
  mPartDb = new CPartDatabase(slot, lowDetail);
  mRegion = -1;
  for (int32_t& v : mBodyGroupVariants) v = -1;
  mBoardChecksum = -1;
  mWeightPending = 0;
  mUseSpooler = 0;
  mTextureChecksumCount = 0;
  mLongLegs = 0;
  mSkinTone = 0;
  mPelvisChecksum = 0;
  for (int32_t& a : mPartAnimMap) a = 0;
  mTextureBuffer = textureBuffer ? textureBuffer
                                 : static_cast<uint8_t*>(Mem_Alloc(CUSTOM_TEXTURE_BUFFER_BYTES, 1, 1, nullptr));
  for (int i = 0; i < CUSTOM_TEXTURE_PARTS; i++) {
    // One block is cut into pieces of 4096 bytes, one for each texture part: part 2 starts at byte
    // 8192. The pieces are not freed separately.
    mHsvBuffers[i] = reinterpret_cast<SHsvEntry*>(mTextureBuffer + CUSTOM_HSV_BYTES * i);
    mPalettes[i] = nullptr;
    mColours[i] = SCustomColour{0, 128, 128, 0};
    // "NONE" fills just five bytes, so the whole field is cleared first: ApplyColor reads index 7
    // and must not find a '0' there before a texture has been applied.
    memset(mTexPartNames[i], 0, CUSTOM_NAME_CHARS);
    CopyName(mTexPartNames[i], "NONE");
  }
  mPelvisPalette = nullptr;
  memset(mColourIndexes, 0, sizeof(mColourIndexes));
}

// The slot of -1 is what tells the destructor that there is nothing to release.
CCustomSkater::CCustomSkater() {
  mSlot = -1;
  mPartDb = nullptr;
  mRegion = -1;
  for (int32_t& v : mBodyGroupVariants) v = -1;
  mBoardChecksum = -1;
  mTextureBuffer = nullptr;
  for (int i = 0; i < CUSTOM_TEXTURE_PARTS; i++) {
    mHsvBuffers[i] = nullptr;
    mPalettes[i] = nullptr;
    mColours[i] = SCustomColour{0, 128, 128, 0};
    CopyName(mTexPartNames[i], "NONE");
  }
}

// The order matters: queued loads are cancelled, the composite's models go, the texture uses are
// dropped, and after that unused textures and palettes are freed. If FinishBuild never ran, no
// checksums were collected and the part database is still here to be deleted.
CCustomSkater::~CCustomSkater() {
  if (mSlot < 0) return;  // an empty skater holds nothing
  // Loads still queued for this skater must not arrive at it once it is gone.
  for (SCreateSpoolEntry& e : GCreateSpooler.mEntries)
    if (!e.free && e.skater == this) e.free = 1;
  // The load under way is held apart from the queue entries, so it loses its skater instead of
  // being marked free.
  if (GCreateSpooler.mCurrent.skater == this) GCreateSpooler.mCurrent.skater = nullptr;
  if (mRegion >= 0 && mRegion < MAXPSXS) {
    SRegion& r = Regions[mRegion];
    QASSERT(r.models, "No build models");
    if (r.models) {
      for (int s = 0; s < CUSTOM_PART_SLOTS; s++) {
        SModel* model = r.models[s].get();
        QASSERT(model, "No models");
        if (model) Mem_Free(model);
        r.models[s].setNull();
      }
      // CreateRegion put a count word in front of the table and pointed r.models past it, so the
      // block to free starts 4 bytes earlier.
      Mem_Free(reinterpret_cast<uint8_t*>(r.models) - 4);
    }
    r.models = nullptr;
    r.modelCount = 0;
    r.image = nullptr;
    r.imageSize = 0;
    r.modelChecksums = nullptr;
    r.items = nullptr;
    r.animTable = r.hierarchy = r.texWibble = r.colourPulse = nullptr;
    r.hookTable = nullptr;
    r.colourTable = nullptr;
    r.textures = nullptr;
    r.state = REGION_LOADING;
    r.name[0] = 0;
  }
  for (int i = 0; i < mTextureChecksumCount; i++) {
    STextureNode* node = Spool_FindTexture(mTextureChecksums[i]);
    QASSERT(node, "No texture");
    if (!node) continue;
    QASSERT(node->usage, "No usage");
    // Pairs with the increment in FinishBuild, which leaves a count of 0xFFFF alone as well.
    if (node->usage != 0 && node->usage != 0xFFFF) node->usage--;
  }
  QASSERT(mPartDb || mTextureChecksumCount, "There should be a part database");
  delete mPartDb;
  mPartDb = nullptr;
  FreeTextureBuffer();
  // Textures go before palettes, since a palette can become unused when the last texture using it
  // is freed.
  Spool_FreeUnusedTextures();
  pSpoolTextureTable->freeUnusedPalettes();
}

// Starts from a copy of the base model's record and then detaches what belongs to the base model.
// With no base model or no free row it returns early and mRegion stays as it was.
void CCustomSkater::CreateRegion(int slot) {
  QASSERT(mPartDb, "Database does not exist");
  if (!mPartDb || mPartDb->mRegion < 0) return;
  const int row = Spool_NewRegion();
  if (row < 0) return;
  QASSERT(row != mPartDb->mRegion, "Not unique region");
  // Going on would overwrite the base model's own record and lose its models.
  if (row == mPartDb->mRegion) return;
  SRegion& r = Regions[row];
  r = Regions[mPartDb->mRegion];
  snprintf(r.name, sizeof(r.name), "CUSTOM%d", slot);
  // What points into the base model's file stays with it.
  r.modelChecksums = nullptr;
  r.image = nullptr;
  r.imageSize = 0;
  r.items = nullptr;
  r.itemCount = 0;
  r.animTable = r.hierarchy = r.texWibble = r.colourPulse = nullptr;
  r.hookTable = nullptr;
  r.colourTable = nullptr;
  r.colourCount = 0;
  r.textures = nullptr;
  r.textureCount = 0;
  r.texRecordCount = 0;
  r.texRecordTable = 0;
  // One word for the count and one for each of the 19 slots, 80 bytes in all. The destructor
  // relies on this layout.
  auto* table = static_cast<int32_t*>(Mem_Alloc(4 + 4 * CUSTOM_PART_SLOTS, 0, 1, nullptr));
  table[0] = CUSTOM_PART_SLOTS;
  r.models = reinterpret_cast<PoolOffset<SModel>*>(table + 1);
  for (int s = 0; s < CUSTOM_PART_SLOTS; s++) r.models[s].setNull();
  r.modelCount = 0;
  // Set before Rebuild, because BuildComposite returns early while mRegion is negative.
  mRegion = row;
  Rebuild();
}

// Resetting the names lets ApplyTexture accept the same file again; otherwise its name check would
// skip it. The weight is marked pending because ApplyPendingWeight has not yet scaled the new
// models.
void CCustomSkater::Rebuild() {
  for (char* name : mTexPartNames) CopyName(name, "NONE");
  BuildComposite();
  mWeightPending = 1;
}

// Gives each base model part a slot in the composite, or -1 when it is not shown, and lets the
// stitcher build from that map. MF_NODRAW is cleared on shown parts as well as set on hidden ones,
// so a part hidden by an earlier build can come back.
void CCustomSkater::BuildComposite() {
  QASSERT(mPartDb, "No part database");
  if (!mPartDb) return;
  const int source = mPartDb->mRegion;
  QASSERT(source >= 0, "No source region?");
  if (source < 0 || mRegion < 0) return;
  const int models = Spool_ModelCount(source);
  QASSERT(models == mPartDb->mPartCount, "Has the part name table been built yet?");
  QASSERT(models <= STITCH_MAX_MODELS, "Too many parts");
  int count = models < mPartDb->mPartCount ? models : mPartDb->mPartCount;
  if (count > STITCH_MAX_MODELS) count = STITCH_MAX_MODELS;

  SPartMapEntry map[STITCH_MAX_MODELS];
  for (SPartMapEntry& e : map) e = SPartMapEntry{-1, -1};
  // Slots 0 to 3 are reserved for the pelvis, stomach, chest and head, and the others are handed
  // out in part order. One variant of each group makes 1 + 8 + 7 + 3 = 19 parts: 4 with fixed
  // slots and 15 that exactly fill slots 4 to 18.
  int nextSlot = 4;
  for (int i = 0; i < count; i++) {
    const SBodyPart& part = mPartDb->mParts[i];
    SModel* model = Spool_Model(source, i);
    const int g = part.bodyGroup;
    const bool visible = g >= 0 && g < CUSTOM_BODY_GROUPS && mBodyGroupVariants[g] == part.variant;
    if (model) model->flags = static_cast<uint8_t>(visible ? model->flags & ~MF_NODRAW : model->flags | MF_NODRAW);
    int32_t slot = -1;
    if (visible) {
      if (strcmp(part.name, "pelvis") == 0) slot = 0;
      else if (strcmp(part.name, "stomach") == 0) slot = 1;
      else if (strcmp(part.name, "chest") == 0) slot = 2;
      else if (strcmp(part.name, "head") == 0) slot = 3;
      else {
        QASSERT(nextSlot < CUSTOM_PART_SLOTS, "Too many parts");
        if (nextSlot < CUSTOM_PART_SLOTS) slot = nextSlot++;
      }
      if (slot < 0 && model) model->flags |= MF_NODRAW;  // no slot left: not built
    }
    map[i] = SPartMapEntry{i, slot};
    // Kept by slot, not by part index: FinishBuild finds the board through it and SetPartOrder
    // takes the render order from it.
    if (slot >= 0) mPartAnimMap[slot] = part.animPart;
  }
  CStitcher* stitcher = new CStitcher(source, mRegion, map);
  stitcher->StitchSeams(Regions[source].name, source, mRegion, map);
  delete stitcher;
}

// The same test as in BuildComposite, so texture searches look at the parts chosen for the
// composite.
static bool CCustomSkater_Visible(const CPartDatabase* db, const int32_t* variants, int i) {
  const SBodyPart& part = db->mParts[i];
  return part.bodyGroup >= 0 && part.bodyGroup < CUSTOM_BODY_GROUPS && variants[part.bodyGroup] == part.variant;
}

// Part names repeat across variants, so the visibility test picks the one in use. The index
// returned serves for mParts and for the base region's models alike; -1 means no such part is
// shown.
int CCustomSkater::VisibleModel(const char* name) {
  if (!mPartDb) return -1;
  for (int i = 0; i < mPartDb->mPartCount && i < PARTDB_MAX_PARTS; i++)
    if (CCustomSkater_Visible(mPartDb, mBodyGroupVariants, i) && strcmp(mPartDb->mParts[i].name, name) == 0) return i;
  return -1;
}

// Goes through the visible part's checksums in stored order and returns the first one that the
// neighbouring visible parts do not use. If the chest lists A and B and left_bicep lists A and C,
// the chest gets B. A neighbour that is not visible rules nothing out, and 0 means the part is
// missing or has no texture to itself.
uint32_t CCustomSkater::FirstUnshared(const char* name, const char* other, const char* third, bool otherSubstring) {
  const int m = VisibleModel(name);
  if (m < 0) return 0;
  const SBodyPart& part = mPartDb->mParts[m];
  for (int c = 0; c < part.checksumCount && c < PARTDB_PART_CHECKSUMS; c++) {
    const uint32_t checksum = part.checksums[c];
    bool shared = false;
    for (int i = 0; i < mPartDb->mPartCount && i < PARTDB_MAX_PARTS && !shared; i++) {
      if (!CCustomSkater_Visible(mPartDb, mBodyGroupVariants, i)) continue;
      const SBodyPart& p = mPartDb->mParts[i];
      const bool named = otherSubstring ? strstr(p.name, other) != nullptr : strcmp(p.name, other) == 0;
      if (!named && !(third && strcmp(p.name, third) == 0)) continue;
      for (int k = 0; k < p.checksumCount && k < PARTDB_PART_CHECKSUMS; k++) shared |= p.checksums[k] == checksum;
    }
    if (!shared) return checksum;
  }
  return 0;
}

// Arms and legs are looked up by their left-hand parts. Head and cap both come from the head part
// and are told apart by area: of two textures with areas 4096 and 1024, the first is the head and
// the second the cap. A head with a single texture gives that one for both.
uint32_t CCustomSkater::FindTexPartChecksum(int texPart, int forearm) {
  switch (texPart) {
    case TEXPART_HEAD:
    case TEXPART_CAP: {
      const int m = VisibleModel("head");
      if (m < 0) return 0;
      const SBodyPart& part = mPartDb->mParts[m];
      uint32_t best = 0;
      int32_t bestArea = -1;
      for (int c = 0; c < part.checksumCount && c < PARTDB_PART_CHECKSUMS; c++) {
        const int32_t area = TextureArea(part.checksums[c]);
        // An unknown texture has area -1 and is passed over, or it would win as the smallest.
        if (area < 0) continue;
        // Ties keep the first texture found.
        const bool better = bestArea < 0 || (texPart == TEXPART_HEAD ? area > bestArea : area < bestArea);
        if (better) {
          best = part.checksums[c];
          bestArea = area;
        }
      }
      return best;
    }
    case TEXPART_CHEST: return FirstUnshared("chest", "left_bicep", nullptr, false);
    // When the torso set has a forearm texture, one that the forearm also uses is ruled out;
    // otherwise upper arm and forearm may share it.
    case TEXPART_UPPER_ARM: return FirstUnshared("left_bicep", "chest", forearm ? "left_forearm" : nullptr, false);
    case TEXPART_FOREARM: return FirstUnshared("left_forearm", "left_hand", nullptr, false);
    case TEXPART_HAND: return FirstUnshared("left_hand", "left_forearm", nullptr, false);
    case TEXPART_THIGH: return FirstUnshared("left_thigh", "pelvis", nullptr, false);
    case TEXPART_SHIN: return FirstUnshared("left_shin", "left_thigh", nullptr, false);
    case TEXPART_SHOE: return FirstUnshared("left_shoe", "left_shin", nullptr, false);
    default: return 0;
  }
}

// What set->flag says depends on the kind: a cap for the head, a forearm texture for the torso, a
// shin texture for the legs. The folder is switched for the whole call, so files read directly by
// ApplyTexture are looked for there.
void CCustomSkater::ApplyTextureSet(int kind, int32_t setId, int skinTone) {
  CSkateEditDir dir;
  QASSERT(GBuildTexSetDb, "Texture set database does not exist");
  if (!GBuildTexSetDb) return;
  const STextureSet* set = GBuildTexSetDb->FindSet(setId);
  QASSERT(set, "No texture set?");
  if (!set) return;
  // An index out of range gives null, which apply takes as nothing to do. That covers textureCount
  // - 1 = -1 for a set without textures.
  auto texture = [set](int i) -> const STextureEntry* {
    return i >= 0 && i < set->textureCount && i < TEXDB_MAX_SET_TEXTURES ? set->textures[i] : nullptr;
  };
  auto apply = [&](int texPart, const STextureEntry* entry, int tone, int partial, int forearm) {
    if (!entry) return;
    ApplyTexture(FindTexPartChecksum(texPart, forearm), entry->name, tone, texPart, setId, partial);
  };
  // The body group variant the set shows; a change rebuilds the model.
  auto chooseVariant = [&](int group) {
    if (!mPartDb) return;
    const int32_t variant = mPartDb->FindVariant(set->groupName, group);
    if (variant != mBodyGroupVariants[group]) {
      mBodyGroupVariants[group] = variant;
      // Must come before the set's textures are applied, since it resets the names recorded for
      // them.
      Rebuild();
    }
  };
  switch (kind) {
    case TEXSET_HEAD:
      chooseVariant(0);
      apply(TEXPART_HEAD, texture(0), skinTone, 0, 0);
      // Without a cap its palette is dropped, so ApplyColor leaves the part alone. Forearm and
      // shin are handled the same way.
      if (set->flag) apply(TEXPART_CAP, texture(1), skinTone, 0, 0);
      else mPalettes[TEXPART_CAP] = nullptr;
      break;
    case TEXSET_TORSO: {
      chooseVariant(1);
      const STextureEntry* chest = texture(0);
      apply(TEXPART_CHEST, chest, skinTone, chest && chest->partialRecolour ? 1 : 0, 0);
      apply(TEXPART_UPPER_ARM, texture(1), skinTone, 0, set->flag);
      if (set->flag) apply(TEXPART_FOREARM, texture(2), skinTone, 0, 0);
      else mPalettes[TEXPART_FOREARM] = nullptr;
      // The hand is the set's last texture: index 3 of four when there is a forearm texture, index
      // 2 of three when there is not.
      apply(TEXPART_HAND, texture(set->textureCount - 1), skinTone, 0, 0);
      break;
    }
    case TEXSET_LEGS:
      chooseVariant(2);
      apply(TEXPART_THIGH, texture(0), skinTone, 0, 0);
      mLongLegs = set->flag == 0 ? 1 : 0;
      break;
    case TEXSET_SHINS:
      apply(TEXPART_SHIN, texture(0), skinTone, 0, 0);
      break;
    case TEXSET_SHOES: {
      const STextureEntry* shoe = texture(0);
      if (!shoe) break;
      char name[CUSTOM_NAME_CHARS];
      CopyName(name, shoe->name);
      // The character at index 4 selects the shoe that goes with the legs: 'l' when the legs set
      // has no shin texture, 's' when it has. The legs set must therefore be applied before the
      // shoes.
      if (strlen(name) > 4) name[4] = mLongLegs ? 'l' : 's';
      ApplyTexture(FindTexPartChecksum(TEXPART_SHOE, 0), name, 0, TEXPART_SHOE, setId, 0);
      break;
    }
    default:
      break;
  }
}

void CCustomSkater::ApplyBodySets(int32_t torsoSetId, int32_t legsSetId, int32_t shinsSetId, int skinTone) {
  QASSERT(GBuildTexSetDb, "Texture set database does not exist");
  if (!GBuildTexSetDb) return;
  ApplyTextureSet(TEXSET_TORSO, torsoSetId, skinTone);
  ApplyTextureSet(TEXSET_LEGS, legsSetId, skinTone);
  const STextureSet* legs = GBuildTexSetDb->FindSet(legsSetId);
  // Legs with a clear flag have no shin texture, so shinsSetId goes unused.
  if (legs && legs->flag) ApplyTextureSet(TEXSET_SHINS, shinsSetId, skinTone);
  else mPalettes[TEXPART_SHIN] = nullptr;
}

// Works out the final file name, then replaces the texture now or queues the load. A name already
// recorded for the part ends the call. A queued load records its name when it arrives, not here.
void CCustomSkater::ApplyTexture(uint32_t checksum, const char* fileName, int skinTone, int texPart, int32_t setId,
                                 int partial) {
  QASSERT(checksum != 0, "Checksum should not be zero");
  QASSERT(texPart >= 0 && texPart < CUSTOM_TEXTURE_PARTS, "Invalid texpart");
  if (checksum == 0 || texPart < 0 || texPart >= CUSTOM_TEXTURE_PARTS || !fileName) return;
  char name[CUSTOM_NAME_CHARS];
  CopyName(name, fileName);
  // Skin-toned textures carry their complexion digit at index 7.
  if (strlen(name) > 7 && name[7] != '0') name[7] = static_cast<char>('1' + skinTone);
  // Worked out before the early returns, because a queued chest load reads this member when it
  // arrives. Matching "thigh" as a substring takes in both left_thigh and right_thigh.
  if (texPart == TEXPART_CHEST) mPelvisChecksum = FirstUnshared("pelvis", "thigh", nullptr, true);
  if (strcmp(mTexPartNames[texPart], name) == 0) return;
  if (mUseSpooler) {
    GCreateSpooler.Add(checksum, name, texPart, setId, partial, this);
    return;
  }
  ReplaceAndRecolour(nullptr, 0, checksum, texPart, name, partial);
}

void CCustomSkater::ApplyLoadedTexture(const uint8_t* bmp, int32_t size, uint32_t checksum, int texPart,
                                       const char* fileName, int32_t setId, int partial) {
  (void)setId;
  QASSERT(bmp, "No data");
  if (!bmp || texPart < 0 || texPart >= CUSTOM_TEXTURE_PARTS) return;
  // The other parts get 0 and so the full 256 in ApplyColor.
  ReplaceAndRecolour(bmp, size, checksum, texPart, fileName, texPart == TEXPART_CHEST ? partial : 0);
}

// Direct and spooled loads both end here. The palette is looked up after the bitmap has been
// replaced, and the name is recorded before ApplyColor, which reads a character of it.
void CCustomSkater::ReplaceAndRecolour(const uint8_t* bmp, int32_t size, uint32_t checksum, int texPart,
                                       const char* fileName, int partial) {
  auto replace = [&](uint32_t target) {
    if (bmp) ReplaceTextureWithBMPData(target, bmp, size, fileName);
    else ReplaceTextureWithBMP(target, fileName);
  };
  replace(checksum);
  if (texPart == TEXPART_CHEST && mPelvisChecksum) replace(mPelvisChecksum);
  CopyName(mTexPartNames[texPart], fileName);
  SetupPalette(texPart, checksum);
  ApplyColor(texPart, partial);
}

// Refills the part's HSV buffer from the palette before ApplyColor runs, so the buffer holds the
// bitmap's own colours. A missing palette is stored as null, on which ApplyColor returns.
void CCustomSkater::SetupPalette(int texPart, uint32_t checksum) {
  // The palette of a texture, or null (asserted) when the texture or its palette is missing.
  auto paletteOf = [](uint32_t c) -> SPalNode* {
    if (!c) return nullptr;
    STextureNode* node = Spool_FindTexture(c);
    QASSERT(node, "texture not found");
    if (!node) return nullptr;
    QASSERT(node->palette, "palette not found");
    return node->palette;
  };
  mPalettes[texPart] = paletteOf(checksum);
  if (mPalettes[texPart]) {
    QASSERT(mHsvBuffers[texPart], "No palette buffer");
    if (mHsvBuffers[texPart]) CreateColor_PaletteToHsv(mPalettes[texPart], mHsvBuffers[texPart]);
  }
  if (texPart == TEXPART_CHEST) mPelvisPalette = paletteOf(mPelvisChecksum);
}

// Stores the choice and leaves the palette to ApplyColor. The hue is kept as an offset from the
// part's average, so 200 over an average of 30 is stored as 170; the HSV buffer must already be
// filled for the current texture. Saturation and value are stored as given.
void CCustomSkater::SetColor(int texPart, int32_t hue, int32_t saturation, int32_t value, int partial) {
  QASSERT(texPart >= 0 && texPart < CUSTOM_TEXTURE_PARTS, "Invalid texpart");
  if (texPart < 0 || texPart >= CUSTOM_TEXTURE_PARTS) return;
  SCustomColour& c = mColours[texPart];
  if (hue == -1) {
    c.hue = 0;
    c.saturation = 128;
    c.value = 128;
    return;
  }
  int32_t averageHue = 0, averageSat = 0, averageVal = 0;
  GetAverageHsv(texPart, partial, &averageHue, &averageSat, &averageVal);
  c.hue = hue - averageHue;
  c.saturation = saturation;
  c.value = value;
}

void CCustomSkater::ApplyColor(int texPart, int partial) {
  QASSERT(texPart >= 0 && texPart < CUSTOM_TEXTURE_PARTS, "Invalid texpart");
  if (texPart < 0 || texPart >= CUSTOM_TEXTURE_PARTS) return;
  // Skin-toned textures keep their colours.
  if (mTexPartNames[texPart][7] != '0' || !mPalettes[texPart]) return;
  SCustomColour& c = mColours[texPart];
  // The remainder keeps its sign: an offset of 10 - 50 = -40 stays -40, while 400 becomes 40.
  c.hue %= 360;
  QASSERT(mHsvBuffers[texPart], "No palette buffer");
  if (!mHsvBuffers[texPart]) return;
  CreateColor_RecolorPalette(mPalettes[texPart], mHsvBuffers[texPart], c.hue, c.saturation, c.value,
                             partial ? 128 : 256);
  // The pelvis received the same bitmap as the chest, so the chest's HSV buffer serves for its
  // palette too and the two match in colour.
  if (texPart == TEXPART_CHEST) {
    QASSERT(mPelvisPalette, "No pelvis palette");
    if (mPelvisPalette)
      CreateColor_RecolorPalette(mPelvisPalette, mHsvBuffers[texPart], c.hue, c.saturation, c.value,
                                 partial ? 128 : 256);
  }
}

// Averages the first 128 entries for a partly recoloured chest and all 256 otherwise. The results
// are 0 when the part is invalid or has no buffer.
void CCustomSkater::GetAverageHsv(int texPart, int partial, int32_t* hue, int32_t* saturation, int32_t* value) {
  QASSERT(texPart >= 0 && texPart < CUSTOM_TEXTURE_PARTS, "Invalid texpart");
  *hue = *saturation = *value = 0;
  if (texPart < 0 || texPart >= CUSTOM_TEXTURE_PARTS) return;
  const SHsvEntry* hsv = mHsvBuffers[texPart];
  QASSERT(hsv, "No palette buffer");
  if (!hsv) return;
  const int n = texPart == TEXPART_CHEST && partial ? 128 : 256;
  int32_t hueSum = 0, satSum = 0, valSum = 0, low = 0, high = 0;
  int32_t hues[256];
  for (int i = 0; i < n; i++) {
    int32_t h, s, v;
    CreateColor_GetHsvEntry(i, hsv, &h, &s, &v);
    hues[i] = h;
    hueSum += h;
    satSum += s;
    valSum += v;
    // These count the entries on either side of hue 0. Both must exceed 32 before the average is
    // taken around 0, so a few stray entries do not change the method.
    low += h < 90 ? 1 : 0;
    high += h >= 270 && h <= 359 ? 1 : 0;
  }
  int32_t averageHue = hueSum / n;
  // Hues on both sides of 0 average around 0, not around 180.
  if (low > 32 && high > 32) {
    hueSum = 0;
    // Hues above 180 count as negative. With 128 entries at 340 and 128 at 10 the plain average is
    // 175, but here it is (-20 + 10) / 2 = -5, which becomes 355.
    for (int i = 0; i < n; i++) hueSum += hues[i] > 180 ? hues[i] - 360 : hues[i];
    averageHue = hueSum / n;
    if (averageHue < 0) averageHue += 360;
    else if (averageHue > 360) averageHue -= 360;
  }
  *hue = averageHue;
  *saturation = satSum / n;
  *value = valSum / n;
}

// Writes the variants, colours and colour indexes into the slot's record and leaves its other
// fields alone. The pairing of indexes with fields must match LoadInfo.
void CCustomSkater::StoreInfo(int slot) {
  if (slot < 0 || slot >= CUSTOM_SLOTS) return;
  SCustomInfo& info = GCustomInfo[slot];
  for (int g = 0; g < CUSTOM_BODY_GROUPS; g++) info.bodyGroupVariants[g] = mBodyGroupVariants[g];
  for (int i = 0; i < CUSTOM_TEXTURE_PARTS; i++) {
    info.colours[i].hue = mColours[i].hue;
    info.colours[i].saturation = mColours[i].saturation;
    info.colours[i].value = mColours[i].value;
  }
  info.capColour = mColourIndexes[0];
  info.shirtColour = mColourIndexes[1];
  info.sleeveColour = mColourIndexes[2];
  info.pantsColour = mColourIndexes[3];
}

// Changes the stored choices alone: Rebuild and ApplyColor still have to run before they show on
// the model.
void CCustomSkater::LoadInfo(int slot) {
  if (slot < 0 || slot >= CUSTOM_SLOTS) return;
  const SCustomInfo& info = GCustomInfo[slot];
  for (int g = 0; g < CUSTOM_BODY_GROUPS; g++) mBodyGroupVariants[g] = info.bodyGroupVariants[g];
  for (int i = 0; i < CUSTOM_TEXTURE_PARTS; i++) {
    mColours[i].hue = info.colours[i].hue;
    mColours[i].saturation = info.colours[i].saturation;
    mColours[i].value = info.colours[i].value;
  }
  mColourIndexes[0] = info.capColour;
  mColourIndexes[1] = info.shirtColour;
  mColourIndexes[2] = info.sleeveColour;
  mColourIndexes[3] = info.pantsColour;
}

// Lists the textures of the finished composite, picks out the board's, and lets go of the base
// model. The list also tells the destructor which uses to drop, and once it holds anything a
// second call returns at once.
void CCustomSkater::FinishBuild() {
  QASSERT(mTextureChecksumCount == 0, "Function should only be called once");
  QASSERT(mPartDb, "No part database");
  QASSERT(mRegion >= 0, "No composite region");
  if (mTextureChecksumCount != 0 || mRegion < 0) return;
  SRegion& r = Regions[mRegion];
  QASSERT(r.models, "No build models");
  if (!r.models) return;
  // The textures each built model's faces use, each listed once.
  auto collect = [](SModel* model, uint32_t* list, int32_t* count, int32_t limit) {
    uint8_t* facePos = reinterpret_cast<uint8_t*>(model->FirstFace());
    for (int f = 0; f < model->faceCount; f++) {
      const SModelFace* face = reinterpret_cast<const SModelFace*>(facePos);
      // Faces vary in length, so the step to the next one comes before the tests that skip a face.
      facePos += face->Length();
      if (!(face->Flags() & MFF_TEXTURED)) continue;
      const STextureNode* node = face->texture.get();
      if (!node) continue;
      bool known = false;
      for (int i = 0; i < *count; i++) known |= list[i] == node->checksum;
      if (known) continue;
      QASSERT(*count < limit, "Too many checksums!");
      if (*count < limit) list[(*count)++] = node->checksum;
    }
  };
  int boardSlot = -1;
  for (int s = 0; s < CUSTOM_PART_SLOTS; s++) {
    SModel* model = r.models[s].get();
    QASSERT(model, "No model?");
    if (!model) continue;
    collect(model, mTextureChecksums, &mTextureChecksumCount, CUSTOM_MAX_CHECKSUMS);
    if (mPartAnimMap[s] == CUSTOM_BOARD_ANIM_PART && boardSlot < 0) boardSlot = s;
  }
  // The board's texture is its largest one.
  int32_t best = -1;
  if (boardSlot >= 0) {
    uint32_t board[CUSTOM_MAX_CHECKSUMS];
    int32_t count = 0;
    collect(r.models[boardSlot].get(), board, &count, CUSTOM_MAX_CHECKSUMS);
    // Starting below 0 lets a texture of size 0 be chosen when there is nothing larger. On a tie
    // the first one stays.
    int32_t bestSize = -1;
    for (int i = 0; i < count; i++) {
      const int32_t size = Spool_GetTextureSize(board[i]);
      if (size > bestSize) {
        bestSize = size;
        best = static_cast<int32_t>(board[i]);
      }
    }
  }
  QASSERT(best != -1, "Could not find board checksum");
  mBoardChecksum = best;
  Log_Printf("mBoardChecksum = %08x\n", static_cast<unsigned>(mBoardChecksum));
  // The skater keeps its textures when textures nobody uses are freed.
  for (int i = 0; i < mTextureChecksumCount; i++) {
    // The use and the colour copy must both be in place before the part database is deleted,
    // because its destructor clears the base model's region.
    STextureNode* node = Spool_FindTexture(mTextureChecksums[i]);
    QASSERT(node, "No texture");
    if (node && node->usage != 0xFFFF) node->usage++;
    if (node) KeepPaletteColours(node->palette);
  }
  delete mPartDb;
  mPartDb = nullptr;
}

// The HSV pointers point into the block, so they are cleared with it. A second call, such as the
// destructor's, finds null and does nothing.
void CCustomSkater::FreeTextureBuffer() {
  if (mTextureBuffer) Mem_Free(mTextureBuffer);
  mTextureBuffer = nullptr;
  for (SHsvEntry*& hsv : mHsvBuffers) hsv = nullptr;
}

// A slot's render order is its animation part number, so BuildComposite must have filled
// mPartAnimMap first.
void CCustomSkater::SetPartOrder(CSuper* object) {
  QASSERT(object, "Need a skater.");
  if (!object) return;
  for (int s = 0; s < CUSTOM_PART_SLOTS; s++) object->SetRenderOrder(s, mPartAnimMap[s]);
}

// Acts once after a Rebuild and then clears the flag. The weight is held to 90 to 125, so 80
// becomes 90 and 140 becomes 125; a skater without a valid slot uses 100.
void CCustomSkater::ApplyPendingWeight(CSuper* object) {
  if (!mWeightPending) return;
  int32_t weight = mSlot >= 0 && mSlot < CUSTOM_SLOTS ? GCustomInfo[mSlot].weight : 100;
  if (weight < 90) weight = 90;
  if (weight > 125) weight = 125;
  ApplyWeight(object, weight, 0);
  mWeightPending = 0;
}

int CCustomSkater::GetRegion() {
  QASSERT(mRegion >= 0, "Bad region?");
  return mRegion;
}

// Turns the -1 that GetRegion returns without a region into null, so Regions is not indexed with
// it.
SRegion* CCustomSkater::GetRegionRecord() {
  const int region = GetRegion();
  return region >= 0 && region < MAXPSXS ? &Regions[region] : nullptr;
}

// Sets groups 0 to 2 together so that one Rebuild serves all three. ApplyTextureSet calls for the
// same sets then find their variants in place and do not rebuild. Group 3 is not changed, and a
// set that is not found leaves its group as it was.
void CCustomSkater::UpdateGroups(int slot) {
  if (slot < 0 || slot >= CUSTOM_SLOTS || !GBuildTexSetDb || !mPartDb) return;
  static const int kIdSlots[3] = {0, 2, 4};
  for (int g = 0; g < 3; g++) {
    const STextureSet* set = GBuildTexSetDb->FindSet(GCustomInfo[slot].textureSetIds[kIdSlots[g]]);
    QASSERT(set, "No texture set?");
    if (set) mBodyGroupVariants[g] = mPartDb->FindVariant(set->groupName, g);
  }
  Rebuild();
}
