// Set-up shared by the fuzz targets; each target calls these once per process.
#pragma once
#include "Pc/display.h"
#include "Pc/texture.h"
#include "core/init.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolqueue.h"

namespace qvfuzz {

// The pool, the split heaps and a spooler without a display texture table.
inline void SetUpHeadlessSpool() {
  Mem_CreatePool();
  Init_SplitHeaps(16);
  pSpoolTextureTable = &SpoolHeadlessTextureTable;
  Spool_Reset();
}

// 1-5-5-5 texture surfaces in host memory, powers of two from 1 to 256 texels: a display object
// without a window is enough.
inline void SetUpHostTextures() {
  DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&pDirectDraw), IID_IDirectDraw7, nullptr);
  SetTextureFormat(TexturePixelFormat(16, 0x8000, 0x7C00, 0x03E0, 0x001F));
  TexturePow2Only = 1;
  MaxTextureWidth = MaxTextureHeight = 256;
  MinTextureWidth = MinTextureHeight = 1;
}

}  // namespace qvfuzz
