// Skater model files on arbitrary contents: the select screen's compaction, then the set-up of
// the compacted file in a region, as the skater view does with each spooled model.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "frontend/skaterview.h"
#include "fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    qvfuzz::SetUpHeadlessSpool();
    return true;
  }();
  (void)ready;
  if (size == 0 || size > SKATERVIEW_MODEL_BYTES) return 0;
  auto* image = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(size), 1, 1, nullptr));
  if (!image) return 0;
  memcpy(image, data, size);
  const int32_t kept = SkaterView_CompactModel(image, static_cast<int32_t>(size), "fuzz");
  if (kept > 0) {
    // A compacted file is always one that set-up accepts the layout of.
    SPsxLayout layout{};
    if (!Spool_CheckImage(image, static_cast<uint32_t>(kept), &layout, "fuzz")) abort();
    int row = Spool_NewRegion();
    if (row >= 0) {
      SRegion& r = Regions[row];
      strcpy(r.name, "fuzz");
      r.image = image;
      r.imageSize = static_cast<uint32_t>(kept);
      image = nullptr;
      Spool_SetupRegion(row);
      ClearRegion(row, 1);
      Spool_FreeUnusedTextures();
    }
  }
  if (image) Mem_Free(image);
  return 0;
}
