// Set-up shared by the fuzz targets; each target calls these once per process.
#pragma once
#include <cstring>
#include <initializer_list>

#include "Pc/display.h"
#include "Pc/texture.h"
#include "core/init.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "core/gamemain.h"
#include "core/pad.h"
#include "objects/gameobject.h"
#include "skater/ruvak.h"
#include "skater/trickfile.h"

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

// A fresh pool, empty object lists, no skaters, a two-player game at clock 0 and idle pads.
inline void ResetSkaterLevel() {
  Mem_CreatePool();
  Init_SplitHeaps(16);
  for (CGameObject** list : {&BackgroundList, &BaddyList, &CameraList, &MechList, &EnvironmentalObjectList,
                             &PowerUpList, &SuspendedList})
    *list = nullptr;
  GSkaters[0] = GSkaters[1] = nullptr;
  RuvakCount = 0;
  GNumPlayers = 2;
  GGameClock = 0;
  memset(Pads, 0, sizeof(Pads));
}

// The bytes as the loaded trick file, in a pool block as the loader keeps it; false (the block
// freed) when the file is refused.
inline bool InstallTricks(const uint8_t* data, size_t size) {
  const int32_t room = static_cast<int32_t>(size < 12 ? 12 : size);
  uint8_t* image = static_cast<uint8_t*>(Mem_Alloc(room, 1, 1, nullptr));
  memcpy(image, data, size);
  if (Tricks_Install(image, static_cast<int32_t>(size))) return true;
  Mem_Free(image);
  return false;
}

}  // namespace qvfuzz
