// Fuzz target: 8-bit BMP pictures as the console-era 2D loaders read them: the colour-table
// image and the plain and doubled 15-bit images.
#include <cstdint>
#include <cstddef>

#include "core/init.h"
#include "core/memory.h"
#include "render/prim2d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    Mem_CreatePool();
    Init_SplitHeaps(16);
    ready = true;
  }
  if (size > (1 << 20)) return 0;
  const int32_t n = static_cast<int32_t>(size);
  int w = 0, h = 0, id = 0;
  uint8_t* indices = nullptr;
  if (Prim2d_BmpToClutImage(data, n, "fuzz.bmp", &indices, &w, &h, &id) && indices) Mem_Free(indices);
  if (uint16_t* image = Prim2d_BmpToImage(data, n, &w, &h)) Mem_Free(image);
  if (uint16_t* image = Prim2d_BmpToImageDoubled(data, n, &w, &h)) Mem_Free(image);
  return 0;
}
