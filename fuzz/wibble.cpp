// Texture-wibble and colour-pulse packets on arbitrary model files: a region set up from the
// input, then both passes run over several viewports' ticks, some going back, with the items
// visible and culled.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/init.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "objects/item.h"
#include "render/m3d.h"
#include "render/model.h"
#include "render/wibble.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    Mem_CreatePool();
    Init_SplitHeaps(16);
    pSpoolTextureTable = &SpoolHeadlessTextureTable;
    Spool_Reset();
    M3dInit_Init();
    return true;
  }();
  (void)ready;
  if (size > 1000000) return 0;

  int row = Spool_NewRegion();
  if (row < 0) return 0;
  SRegion& r = Regions[row];
  strcpy(r.name, "fuzz");
  r.image = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(size), 1, 1, nullptr));
  memcpy(r.image, data, size);
  r.imageSize = static_cast<uint32_t>(size);
  Spool_SetupRegion(row);
  if (r.state == REGION_USABLE) {
    static const int32_t ticks[] = {0, 7, 7, 1000, 3, -16, 0x7FFFFFF0, 123456};
    M3dTick = M3dPreviousTick = 0;
    for (int32_t t : ticks) {
      M3dPreviousTick = M3dTick;
      M3dTick = t;
      M3d_UpdateTextureWibble(row);
      M3d_UpdateColourPulse(row);
      if (r.items && r.itemCount > 0) r.items[0].mRenderFlags ^= ITEM_CULLED;
    }
  }
  ClearRegion(row, 1);
  Spool_FreeUnusedTextures();
  return 0;
}
