// Model files on arbitrary contents: the checks and set-up of a region with its fix-up, the
// lookups, and the reworking passes (animation reduction, skater compaction, checksum offsets).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/init.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "fuzz/fuzzsupport.h"
#include "render/model.h"

namespace {

// Copies the input into a pool block held by a new region row and returns the row, or a negative
// number when none is available. Set-up is left to the caller, so the image can still be changed
// first.
int Place(const uint8_t* data, size_t size, const char* name) {
  int row = Spool_NewRegion();
  if (row < 0) return row;
  SRegion& r = Regions[row];
  strcpy(r.name, name);
  r.image = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(size), 1, 1, nullptr));
  memcpy(r.image, data, size);
  r.imageSize = static_cast<uint32_t>(size);
  return row;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    qvfuzz::SetUpHeadlessSpool();
    return true;
  }();
  (void)ready;
  if (size > 1000000) return 0;

  int a = Place(data, size, "fuzz");
  if (a < 0) return 0;
  Spool_SetupRegion(a);
  // Arbitrary bytes may be refused, so the model and texture tables are walked only once set-up
  // has marked the region usable.
  if (Regions[a].state == REGION_USABLE) {
    SRegion& r = Regions[a];
    for (int m = 0; m < r.modelCount && m < 8; m++) {
      Spool_GetModel(r.modelChecksums[m], a);
      uint32_t list[32];
      int count = 0;
      Spool_CollectModelTextures(a, m, list, &count);
    }
    for (int t = 0; t < r.textureCount && t < 8; t++)
      if (STextureNode* node = r.textures[t].get()) Spool_CountTextureColours(node->checksum);
    Spool_FindSequence("fuzz");
    Spool_FindItemByChecksum(0);
    // Comes last because it reworks the model that the lookups above read.
    Spool_CompactSkaterModel(a);
  }

  // Starts again from the input bytes, since the first copy has already been through set-up.
  int b = Place(data, size, "fuzz2");
  if (b >= 0) {
    // Applied to the raw image, so set-up then meets the shifted checksums.
    Spool_OffsetChecksums(Regions[b].image, 0x100);
    Spool_SetupRegion(b);
    static const int16_t lists[] = {0, 1, 2, 5, -1, 3, -1};
    DefaultAnimations(b, lists);
  }
  ClearRegion(a, 1);
  ClearRegion(b, 1);
  // Follows the clearing of the regions; the spooler is set up once per process, so leftovers
  // would carry into later inputs.
  Spool_FreeUnusedTextures();
  return 0;
}
