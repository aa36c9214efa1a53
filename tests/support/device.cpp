/*
 * Brings up the memory pool, split heaps, window, display and 3D device in that order through the
 * program's own start-up calls, and reads surface pixels back under a lock.
 */
#include "tests/support/device.h"

#include <gtest/gtest.h>

#include "Pc/display.h"
#include "Pc/texture.h"
#include "core/init.h"
#include "core/memory.h"
#include "tests/support/testwindow.h"

namespace qvtest {

bool OpenTestDevice(int screenWidth, int screenHeight, int windowWidth, int windowHeight) {
  Mem_CreatePool();
  Init_SplitHeaps(16);
  ScreenWidth = screenWidth;
  ScreenHeight = screenHeight;
  WINMAIN_InitDirectDraw(MakeTestWindow(windowWidth, windowHeight));
  WINMAIN_InitDirect3D(1);
  return pD3DDevice != nullptr;
}

void AllowAnyTextureSize() {
  ChooseTextureFormat();
  TexturePow2Only = 0;
  TextureSquareOnly = 0;
  MaxTextureWidth = MaxTextureHeight = 2048;
  MinTextureWidth = MinTextureHeight = 1;
}

uint16_t PixelOf(IDirectDrawSurface7* s, int x, int y) {
  DDSURFACEDESC2 desc = {};
  desc.dwSize = sizeof(desc);
  EXPECT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
  // lPitch is the row length in bytes and may exceed two bytes per pixel times the width, so the
  // row is found by byte arithmetic before the cast; x then counts 16-bit pixels.
  uint16_t p = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch)[x];
  s->Unlock(nullptr);
  return p;
}

}  // namespace qvtest
