// The body-part database of a custom skater's base model: for each model of the loaded base
// model, which body part it is, its body group (head, torso, legs, board), which variant of
// that group it shows, which animation part it follows and which textures it uses.
#pragma once
#include <cstdint>

#include "core/base.h"

constexpr int PARTDB_MAX_PARTS = 120;
constexpr int PARTDB_GROUPS = 4;
constexpr int PARTDB_MAX_VARIANTS = 16;
constexpr int PARTDB_NAME_CHARS = 16;
constexpr int PARTDB_PART_CHECKSUMS = 5;
constexpr int PARTDB_MODEL_CHECKSUMS = 32;
constexpr int PARTDB_ANIM_PARTS = 19;

// The part names of each body group; the 19 names are the body parts of a built skater.
struct SBodyGroup {
  int32_t count;
  const char* names[8];
};
extern const SBodyGroup BodyGroupParts[PARTDB_GROUPS];

struct SBodyPart {
  char name[PARTDB_NAME_CHARS];
  int32_t variant;    // within its group
  int32_t animPart;   // index into the animation part list
  int32_t bodyGroup;  // 0..3, -1 when the name is in no group
  uint32_t checksums[PARTDB_PART_CHECKSUMS];
  int32_t checksumCount;
};

class CPartDatabase : public CBase {
 public:
  // The database of the base model region "jl7def<slot>"; the low-detail flag reads the
  // low-detail part list with the normal one's variant numbers.
  CPartDatabase(int slot, int lowDetail);
  // Unloads the base model region and frees the textures nobody else uses.
  ~CPartDatabase() override;

  int32_t FindBodyGroup(const char* partName);
  int32_t FindVariant(const char* variantName, int32_t group);
  void LoadParts(const char* modelBaseName);
  void RemapVariants();
  void MatchAnimParts(const char* animBaseName);
  void CollectTextures(int region);
  void CollectModelTextures(int region, int model, uint32_t* checksums, int* count);

  SBodyPart mParts[PARTDB_MAX_PARTS];
  int32_t mPartCount;
  char mVariantNames[PARTDB_MAX_VARIANTS][PARTDB_GROUPS][PARTDB_NAME_CHARS];
  int32_t mVariantCounts[PARTDB_GROUPS];
  int32_t mRegion;
  char mSavedVariantNames[PARTDB_MAX_VARIANTS][PARTDB_GROUPS][PARTDB_NAME_CHARS];
  int32_t mSavedVariantCounts[PARTDB_GROUPS];
};
