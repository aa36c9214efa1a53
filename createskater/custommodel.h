// One built custom skater: a composite model made from the loaded base model of a custom slot
// ("jl7def<slot>", which holds every body part in every variant). The chosen variant of each
// body group is copied into a region of its own ("CUSTOM<slot>") with its seams welded, then the
// base model's textures are replaced by bitmaps from "skatedit\" and their palettes recoloured
// with the chosen colours.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/base.h"
#include "createskater/createcolor.h"
#include "createskater/custominfo.h"
#include "createskater/stitch.h"

class CPartDatabase;
class CSuper;
struct SPalNode;
struct SRegion;

constexpr int CUSTOM_PART_SLOTS = 19;
constexpr int CUSTOM_BODY_GROUPS = 4;
constexpr int CUSTOM_MAX_CHECKSUMS = 32;
constexpr int CUSTOM_HSV_BYTES = 4096;
constexpr int32_t CUSTOM_TEXTURE_BUFFER_BYTES = CUSTOM_TEXTURE_PARTS * CUSTOM_HSV_BYTES;
constexpr int CUSTOM_NAME_CHARS = 16;
// The animation part of the board.
constexpr int32_t CUSTOM_BOARD_ANIM_PART = 16;

// Texture parts: the base-model textures that texture sets replace.
enum : int {
  TEXPART_HEAD = 0,
  TEXPART_CAP = 1,
  TEXPART_CHEST = 2,
  TEXPART_UPPER_ARM = 3,
  TEXPART_FOREARM = 4,
  TEXPART_HAND = 5,
  TEXPART_THIGH = 6,
  TEXPART_SHIN = 7,
  TEXPART_SHOE = 8,
};

class CCustomSkater : public CBase {
 public:
  // Makes the slot's part database; takes the 36,864-byte texture buffer given, or allocates
  // one from the loaded-data heap.
  CCustomSkater(int slot, int lowDetail, uint8_t* textureBuffer);
  // A skater of no slot that holds nothing yet (no part database, region or buffer).
  CCustomSkater();
  // Frees the "CUSTOM<slot>" region, drops the use of the collected textures, and frees the
  // textures and palettes nobody uses any more.
  ~CCustomSkater() override;

  void CreateRegion(int slot);
  // Every texture part is applied again after it; the body proportions are applied again.
  void Rebuild();
  void BuildComposite();
  void ApplyTextureSet(int kind, int32_t setId, int skinTone);
  void ApplyBodySets(int32_t torsoSetId, int32_t legsSetId, int32_t shinsSetId, int skinTone);
  void ApplyTexture(uint32_t checksum, const char* fileName, int skinTone, int texPart, int32_t setId, int partial);
  // The create spooler's completion of one texture load (size: bytes of the bitmap).
  void ApplyLoadedTexture(const uint8_t* bmp, int32_t size, uint32_t checksum, int texPart, const char* fileName,
                          int32_t setId, int partial);
  // hue -1: the neutral entry; else the hue the texture part's average hue is moved onto.
  void SetColor(int texPart, int32_t hue, int32_t saturation, int32_t value, int partial);
  void ApplyColor(int texPart, int partial);
  void GetAverageHsv(int texPart, int partial, int32_t* hue, int32_t* saturation, int32_t* value);
  void StoreInfo(int slot);
  void LoadInfo(int slot);
  void FinishBuild();
  void FreeTextureBuffer();
  void SetPartOrder(CSuper* object);
  void ApplyPendingWeight(CSuper* object);
  int GetRegion();
  SRegion* GetRegionRecord();
  void UpdateGroups(int slot);

  // The checksum of the base-model texture that a texture part replaces, 0 when none is found
  // (forearm: the torso set has a forearm texture).
  uint32_t FindTexPartChecksum(int texPart, int forearm);

  int32_t mUseSpooler;
  int32_t mWeightPending;
  int32_t mPartAnimMap[CUSTOM_PART_SLOTS];
  int32_t mSkinTone;
  int32_t mBoardChecksum;
  int32_t mLongLegs;
  int32_t mRegion;
  int32_t mBodyGroupVariants[CUSTOM_BODY_GROUPS];
  uint8_t* mTextureBuffer;
  SHsvEntry* mHsvBuffers[CUSTOM_TEXTURE_PARTS];
  SPalNode* mPalettes[CUSTOM_TEXTURE_PARTS];
  SCustomColour mColours[CUSTOM_TEXTURE_PARTS];
  SPalNode* mPelvisPalette;
  uint32_t mPelvisChecksum;
  uint32_t mTextureChecksums[CUSTOM_MAX_CHECKSUMS];
  int32_t mTextureChecksumCount;
  CPartDatabase* mPartDb;
  int32_t mSlot;
  char mTexPartNames[CUSTOM_TEXTURE_PARTS][CUSTOM_NAME_CHARS];
  uint8_t mColourIndexes[4];

 private:
  // The texture and palette of a texture part after its texture was replaced.
  void SetupPalette(int texPart, uint32_t checksum);
  // Replaces the texture(s) of a texture part by a bitmap, read now (bmp null) or already read.
  void ReplaceAndRecolour(const uint8_t* bmp, int32_t size, uint32_t checksum, int texPart, const char* fileName,
                          int partial);
  // The first checksum of the visible part named 'name' that no visible part named 'other'
  // (or, with 'third', that part) uses; with otherSubstring the names only contain 'other'.
  uint32_t FirstUnshared(const char* name, const char* other, const char* third, bool otherSubstring);
  int VisibleModel(const char* name);
};

// The size of a texture's Direct3D texture, 0 (logged) when the texture is unknown.
int32_t Spool_GetTextureSize(uint32_t checksum);
// Scales the body proportions of an animated object's model to percent (custom weight 90-125;
// negative for the kid mode); undo takes a scaling back.
void ApplyWeight(CSuper* object, int32_t percent, int32_t undo);
