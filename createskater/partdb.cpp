/*
 * Describes the body parts of a base model that must already be loaded: the group, variant,
 * animation part and textures of each. The constructor does the work in a fixed order, with
 * LoadParts making the list and MatchAnimParts and CollectTextures completing it. For low detail
 * the list is read again from a second file, and RemapVariants brings its variant numbers back to
 * those of the first. A part's index doubles as its model's index in the region, and the
 * destructor clears that region.
 */
#include "createskater/partdb.h"

#include <cstdio>
#include <cstring>

#include "Pc/log.h"
#include "core/fileio.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolqueue.h"

// The row number is the body group: 0 head, 1 torso and arms, 2 pelvis and legs, 3 board. Names
// are compared exactly, and the search stops at count, so it must equal the number of names in the
// row.
const SBodyGroup BodyGroupParts[PARTDB_GROUPS] = {
    {1, {"head"}},
    {8, {"stomach", "chest", "right_bicep", "right_forearm", "right_hand", "left_bicep",
         "left_forearm", "left_hand"}},
    {7, {"pelvis", "left_thigh", "left_shin", "left_shoe", "right_thigh", "right_shin",
         "right_shoe"}},
    {3, {"board", "front_wheel", "back_wheel"}},
};

namespace {

void CopyName(char* out, const char* text) {
  const size_t n = strnlen(text, PARTDB_NAME_CHARS - 1);
  memcpy(out, text, n);
  out[n] = 0;
}

}  // namespace

CPartDatabase::CPartDatabase(int slot, int lowDetail) {
  mPartCount = 0;
  for (SBodyPart& part : mParts) part.checksumCount = 0;
  memset(mVariantCounts, 0, sizeof(mVariantCounts));
  char name[16];
  snprintf(name, sizeof(name), "jl7def%d", slot);
  mRegion = Spool_FindRegion(name);
  QASSERT(mRegion >= 0, "Could not find region %s", name);
  LoadParts("jl7def");
  if (lowDetail) {
    // LoadParts resets the counts and writes over the names, so those of the first file are put
    // aside before the second is read.
    memcpy(mSavedVariantNames, mVariantNames, sizeof(mVariantNames));
    memcpy(mSavedVariantCounts, mVariantCounts, sizeof(mVariantCounts));
    LoadParts("jl7def_L");
    RemapVariants();
  }
  MatchAnimParts("anims_fe");
  CollectTextures(mRegion);
}

CPartDatabase::~CPartDatabase() {
  if (mRegion >= 0) ClearRegion(mRegion, 1);
}

int32_t CPartDatabase::FindBodyGroup(const char* partName) {
  QASSERT(partName, "No part name");
  if (!partName) return -1;
  for (int g = 0; g < PARTDB_GROUPS; g++)
    for (int i = 0; i < BodyGroupParts[g].count; i++)
      if (strcmp(BodyGroupParts[g].names[i], partName) == 0) return g;
  QASSERT(0, "Part not found");
  return -1;
}

// A bad group returns -1 before the name table, stored by variant and then by group, is read.
int32_t CPartDatabase::FindVariant(const char* variantName, int32_t group) {
  QASSERT(group >= 0 && group < PARTDB_GROUPS, "invalid body group");
  QASSERT(variantName, "No group name");
  if (group < 0 || group >= PARTDB_GROUPS || !variantName) return -1;
  for (int v = 0; v < mVariantCounts[group]; v++)
    if (strcmp(mVariantNames[v][group], variantName) == 0) return v;
  return -1;
}

// Variants are numbered within their group in order of first appearance: head parts with the
// values A, B and A get 0, 1 and 0. A part of no known group keeps variant -1.
void CPartDatabase::LoadParts(const char* modelBaseName) {
  mPartCount = 0;
  memset(mVariantCounts, 0, sizeof(mVariantCounts));
  char* names[PARTDB_MAX_PARTS] = {};
  char* values[PARTDB_MAX_PARTS] = {};
  int count = 0;
  char* text = Spool_LoadPartsFile(modelBaseName, names, values, &count, PARTDB_MAX_PARTS);
  if (count > PARTDB_MAX_PARTS) count = PARTDB_MAX_PARTS;
  for (int i = 0; i < count; i++) {
    SBodyPart& part = mParts[i];
    CopyName(part.name, names[i] ? names[i] : "");
    part.bodyGroup = FindBodyGroup(part.name);
    char value[PARTDB_NAME_CHARS];
    CopyName(value, values[i] ? values[i] : "");
    part.variant = FindVariant(value, part.bodyGroup);
    const int g = part.bodyGroup;
    if (part.variant < 0 && g >= 0) {
      QASSERT(mVariantCounts[g] < PARTDB_MAX_VARIANTS, "Too many groups");
      if (mVariantCounts[g] < PARTDB_MAX_VARIANTS) {
        memcpy(mVariantNames[mVariantCounts[g]][g], value, sizeof(value));
        part.variant = mVariantCounts[g]++;
      }
    }
    mPartCount++;
  }
  // Freed after the loop, once the names and values have been copied out.
  if (text) Mem_Free(text);
}

// Variant numbers follow a file's order, so they are matched by name. If the first file gives A
// then B and the second B then A, a part of variant B goes from 0 to 1. A name the first file
// lacks leaves the part's number unchanged.
void CPartDatabase::RemapVariants() {
  for (int i = 0; i < mPartCount; i++) {
    SBodyPart& part = mParts[i];
    const int g = part.bodyGroup;
    if (g < 0 || g >= PARTDB_GROUPS || part.variant < 0 || part.variant >= PARTDB_MAX_VARIANTS) continue;
    const char* name = mVariantNames[part.variant][g];
    int found = -1;
    for (int v = 0; v < mSavedVariantCounts[g] && found < 0; v++)
      if (strcmp(mSavedVariantNames[v][g], name) == 0) found = v;
    QASSERT(found >= 0, "Could not find index %s %d", name, g);
    if (found < 0 || found == part.variant) continue;
    Log_Printf("remapping %s %s %d->%d\n", name, part.name, part.variant, found);
    part.variant = found;
  }
  // Left until after the loop, which still looks names up by the second file's numbers.
  memcpy(mVariantNames, mSavedVariantNames, sizeof(mVariantNames));
}

void CPartDatabase::MatchAnimParts(const char* animBaseName) {
  char* names[PARTDB_MAX_PARTS] = {};
  int count = 0;
  char* text = Spool_LoadPartsFile(animBaseName, names, nullptr, &count, PARTDB_MAX_PARTS);
  QASSERT(count == PARTDB_ANIM_PARTS, "Wrong number of parts");
  if (count > PARTDB_ANIM_PARTS) count = PARTDB_ANIM_PARTS;
  for (int i = 0; i < mPartCount; i++) {
    SBodyPart& part = mParts[i];
    part.animPart = -1;
    // The search goes on after a match, so the last animation name that matches wins.
    for (int a = 0; a < count; a++)
      if (names[a] && Str_FindNoCase(names[a], part.name)) part.animPart = a;
    QASSERT(part.animPart >= 0, "Invalid anim index for %s %s", part.name,
            count > 0 && names[0] ? names[0] : "");
  }
  if (text) Mem_Free(text);
}

// Model i is taken to be part i, which is why the counts should agree; the smaller is used when
// they differ. The order of the checksums is kept, and CCustomSkater::FirstUnshared depends on it
// because it returns the first that fits.
void CPartDatabase::CollectTextures(int region) {
  QASSERT(region >= 0, "No region");
  if (region < 0) return;
  QASSERT(Spool_ModelCount(region) == mPartCount, "Has the part name table been built yet?");
  const int models = Spool_ModelCount(region) < mPartCount ? Spool_ModelCount(region) : mPartCount;
  bool any = false;
  for (int i = 0; i < models; i++) {
    uint32_t list[PARTDB_MODEL_CHECKSUMS];
    int count = 0;
    CollectModelTextures(region, i, list, &count);
    QASSERT(count < PARTDB_PART_CHECKSUMS + 1, "Too many unique checksums in part");
    if (count > PARTDB_PART_CHECKSUMS) count = PARTDB_PART_CHECKSUMS;
    memcpy(mParts[i].checksums, list, sizeof(uint32_t) * count);
    mParts[i].checksumCount = count;
    any |= count > 0;
  }
  QASSERT(any, "No checksums?");
}

void CPartDatabase::CollectModelTextures(int region, int model, uint32_t* checksums, int* count) {
  QASSERT(region == mRegion, "Can't use non-source region");
  // The region's texture list is matched face by face (by checksum, and by palette for a
  // face textured through one); each checksum is listed once, at most 32.
  Spool_CollectModelTextures(region, model, checksums, count);
}
