/*
 * Drives the game's Direct3D layer on a 640 x 480 test window: frames are cleared, drawn and
 * flipped, screenshots are saved, and surfaces are lost, fail or are released. Pictures are
 * checked by saving them as BMP files and reading the raw bytes back, so the expected colours are
 * those left after 5-6-5 pixels. Tests set GameVblanks by hand because only one screenshot is
 * taken per tick. Failures are injected by naming the next DirectDraw or Direct3D call that should
 * fail.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Pc/d3dfunc.h"
#include "Pc/d3dpoly.h"
#include "Pc/display.h"
#include "Pc/options.h"
#include "Pc/timer.h"
#include "core/init.h"
#include "core/memory.h"
#include "platform/ddraw/d3d.h"
#include "platform/ddraw/ddtest.h"
#include "render/dbuffer.h"
#include "tests/support/testsupport.h"
#include "tests/support/testwindow.h"

namespace {

// Setup goes from the memory pool to DirectDraw, then the Direct3D device, then the polygon code;
// teardown releases the graphics objects before the pool.
class D3dfunc : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;

  void SetUp() override {
    Mem_CreatePool();
    Init_SplitHeaps(16);
    // Screenshots are written to the program folder, so it is pointed at the scratch directory.
    snprintf(ProgramFolder, sizeof(ProgramFolder), "%s", dir.path().c_str());
    WINMAIN_InitDirectDraw(qvtest::MakeTestWindow(640, 480));
    WINMAIN_InitDirect3D(1);
    ASSERT_NE(pD3DDevice, nullptr);
    D3dpoly_Init();
  }
  void TearDown() override {
    // A test may have released everything itself, which leaves this pointer null.
    if (pDirectDraw) D3dfunc_ReleaseAll(1);
    Mem_DestroyPool();
  }

  // A frame whose back buffer is cleared to one colour, shown on the primary surface.
  void ShowFrame(int r, int g, int b) {
    D3dfunc_BeginScene();
    D3dfunc_ClearViewport(255, r, g, b);
    D3dfunc_EndSceneAndFlip();
  }

  // Reads little-endian. The top byte is widened to unsigned first, since shifting a byte of 128
  // or more by 24 would overflow an int.
  static uint32_t U32(const std::vector<unsigned char>& d, size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
  }
  static uint16_t U16(const std::vector<unsigned char>& d, size_t at) { return d[at] | d[at + 1] << 8; }
};

TEST_F(D3dfunc, ScreenshotTakesTheFirstFreeNumberOncePerTick) {
  // With number 1 taken, the first shot gets 0 and the next must step over 1 to reach 2.
  qvtest::WriteFile(dir.file("SCR00001.bmp"), "x");
  GameVblanks = 10;
  D3dfunc_SaveScreenshot();
  EXPECT_TRUE(qvtest::FileExists(dir.file("SCR00000.bmp")));
  D3dfunc_SaveScreenshot();  // the same tick: nothing more
  // Number 2 is the next free one, so its absence shows that the second call wrote nothing.
  EXPECT_FALSE(qvtest::FileExists(dir.file("SCR00002.bmp")));
  GameVblanks = 11;
  D3dfunc_SaveScreenshot();
  EXPECT_TRUE(qvtest::FileExists(dir.file("SCR00002.bmp")));
  std::string log = qvtest::ReadFile(dir.file("QVPCERR.LOG"));
  EXPECT_NE(log.find("SCREENSHOT " + std::string(ProgramFolder) + "\\SCR00000.bmp\n"), std::string::npos);
}

TEST_F(D3dfunc, ScreenshotIsABottomUp24BitBmpWithTruncatedChannels) {
  ShowFrame(255, 255, 255);
  GameVblanks = 1;
  D3dfunc_SaveScreenshot();
  std::vector<unsigned char> bmp = qvtest::ReadBytes(dir.file("SCR00000.bmp"));
  // A row is 640 * 3 = 1920 bytes and needs no padding; the 54 bytes are the 14-byte file header
  // and the 40-byte info header.
  ASSERT_EQ(bmp.size(), 1920u * 480 + 54);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(U32(bmp, 2), 1920u * 480 + 54);
  EXPECT_EQ(U32(bmp, 6), 0u);
  EXPECT_EQ(U32(bmp, 10), 54u);
  EXPECT_EQ(U32(bmp, 14), 40u);
  EXPECT_EQ(U32(bmp, 18), 640u);
  // A positive height marks the rows as stored bottom first.
  EXPECT_EQ(U32(bmp, 22), 480u);
  EXPECT_EQ(U16(bmp, 26), 1);
  EXPECT_EQ(U16(bmp, 28), 24);
  EXPECT_EQ(U32(bmp, 30), 0u);
  EXPECT_EQ(U32(bmp, 34), 1920u * 480);
  for (size_t i = 38; i < 54; i++) EXPECT_EQ(bmp[i], 0) << i;
  // White in 5-6-5: the low bits stay zero.
  EXPECT_EQ(bmp[54], 248);
  // Green keeps six bits, so 255 becomes 252; blue and red keep five and become 248.
  EXPECT_EQ(bmp[55], 252);
  EXPECT_EQ(bmp[56], 248);
}

TEST_F(D3dfunc, AGameFrameIsClearedDrawnAndShown) {
  Db_Init(0, 0, 1);
  // Red 64, green 128 and blue 248 have no low bits to lose in 5-6-5, so they come back unchanged.
  BackgroundColour = 0x4080F8;
  Db_ApplyBackgroundColour();
  Db_BeginGameFrame();
  SPrimTile* tile = Prim_Alloc<SPrimTile>();
  // Zeroing also puts the tile at position 0, 0, the top left corner that is checked below.
  memset(tile, 0, sizeof(*tile));
  tile->hdr.code = PRIM_TILE16;
  tile->hdr.r = tile->hdr.g = tile->hdr.b = 255;
  tile->depth = PRIM_DEPTH_NONE;
  Prim_Link(&pDoubleBuffer->OT[0], tile);
  Db_EndGameFrame();
  GameVblanks = 5;
  D3dfunc_SaveScreenshot();
  std::vector<unsigned char> bmp = qvtest::ReadBytes(dir.file("SCR00000.bmp"));
  ASSERT_EQ(bmp.size(), 1920u * 480 + 54);
  // The first row in the file is the bottom of the screen: the clear colour (blue, green, red).
  EXPECT_EQ(bmp[54], 248);
  EXPECT_EQ(bmp[55], 128);
  EXPECT_EQ(bmp[56], 64);
  // The last row is the top: the tile.
  size_t top = 54 + 1920u * 479;
  EXPECT_EQ(bmp[top], 248);
  EXPECT_EQ(bmp[top + 1], 252);
  EXPECT_EQ(bmp[top + 2], 248);
  // At three bytes a pixel this is pixel 16, the first one right of the tile's columns 0 to 15.
  EXPECT_EQ(bmp[top + 3 * 16], 248);  // just past the tile: the clear colour again
  EXPECT_EQ(bmp[top + 3 * 16 + 2], 64);
  Db_FreeBuffers();
}

TEST_F(D3dfunc, RowsArePaddedToFourBytesAndTheBottomRowComesFirst) {
  EXPECT_EQ(D3dfunc_BmpRowSize(640), 1920);
  // 21 pixels take 63 bytes, rounded up to 64; a single pixel takes 3, rounded up to 4.
  EXPECT_EQ(D3dfunc_BmpRowSize(21), 64);
  EXPECT_EQ(D3dfunc_BmpRowSize(1), 4);
  // A 21 x 2 surface: top row red, bottom row blue.
  DDSURFACEDESC2 desc;
  memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  desc.dwWidth = 21;
  desc.dwHeight = 2;
  IDirectDrawSurface7* surface = nullptr;
  ASSERT_EQ(pDirectDraw->CreateSurface(&desc, &surface, nullptr), DD_OK);
  // The lock fills in the address and the pitch. The second row is reached through the pitch,
  // because a surface row may be wider than its 21 * 2 = 42 bytes of pixels.
  ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), DD_OK);
  for (int x = 0; x < 21; x++) {
    uint16_t red = 0xF800, blue = 0x001F;
    memcpy(static_cast<uint8_t*>(desc.lpSurface) + 2 * x, &red, 2);
    memcpy(static_cast<uint8_t*>(desc.lpSurface) + desc.lPitch + 2 * x, &blue, 2);
  }
  surface->Unlock(nullptr);
  SaveSurfaceAsBMP((std::string(ProgramFolder) + "\\small.bmp").c_str(), surface, 21, 2);
  surface->Release();
  std::vector<unsigned char> bmp = qvtest::ReadBytes(dir.file("small.bmp"));
  ASSERT_EQ(bmp.size(), 64u * 2 + 54);
  EXPECT_EQ(U32(bmp, 2), 64u * 2 + 54);
  EXPECT_EQ(bmp[54], 248);  // bottom row first: blue
  EXPECT_EQ(bmp[56], 0);
  // The second row starts after 64 bytes, padding included; its red byte is the third of the
  // pixel, after blue and green.
  EXPECT_EQ(bmp[54 + 64 + 2], 248);  // then the top row: red
  EXPECT_EQ(bmp[54 + 64], 0);
}

TEST_F(D3dfunc, UncreatableFileIsLoggedAndSkipped) {
  // The folder does not exist, so the file cannot be created; the call has to return and leave a
  // line in the log.
  SaveSurfaceAsBMP((std::string(ProgramFolder) + "\\missing\\x.bmp").c_str(), pPrimarySurface, 640, 480);
  EXPECT_NE(qvtest::ReadFile(dir.file("QVPCERR.LOG")).find("SaveSurfaceAsBMP(): Problems creating: "),
            std::string::npos);
}

TEST_F(D3dfunc, LostSurfaceRestoresAndTheNextFrameGoesOn) {
  int before = DDraw_PresentCount();
  // The failure applies to one call only, so the following frame flips normally.
  DDraw_FailNextCall("IDirectDrawSurface7::Flip", DDERR_SURFACELOST);
  ShowFrame(10, 20, 30);
  DDraw_FailNextCall("IDirect3DDevice7::BeginScene", DDERR_SURFACELOST);
  ShowFrame(10, 20, 30);  // the scene never began: no EndScene, the flip still happens
  ShowFrame(10, 20, 30);
  // Of the three frames only the first lost its flip, which leaves two presented.
  EXPECT_EQ(DDraw_PresentCount(), before + 2);
}

TEST_F(D3dfunc, FailingCallIsFatalWithItsCode) {
  // The block runs in a child process, so the exit does not end the test run. Only the low byte of
  // the code is compared: 0x80004005 gives 5.
  EXPECT_EXIT(
      {
        DDraw_FailNextCall("IDirect3DDevice7::Clear", DDERR_GENERIC);
        D3dfunc_BeginScene();
        D3dfunc_ClearViewport(255, 0, 0, 0);
      },
      ::testing::ExitedWithCode(DDERR_GENERIC & 0xFF), "");
  EXPECT_NE(qvtest::ReadFile(dir.file("QVPCERR.LOG")).find("d3dfunc.cpp"), std::string::npos);
}

TEST_F(D3dfunc, ReleaseAllForgetsEveryObject) {
  D3dfunc_ClearBuffers();
  EXPECT_EQ(D3dfunc_RestoreSurfaces(), 0);
  // With 0 only the Direct3D objects go and the surfaces stay; the call with 1 below drops the
  // surfaces and DirectDraw as well.
  D3dfunc_ReleaseAll(0);
  EXPECT_EQ(pD3DDevice, nullptr);
  EXPECT_EQ(pDirect3D, nullptr);
  EXPECT_NE(pPrimarySurface, nullptr);
  D3dfunc_ReleaseAll(1);
  EXPECT_EQ(pPrimarySurface, nullptr);
  EXPECT_EQ(pBackBuffer, nullptr);
  EXPECT_EQ(pZBuffer, nullptr);
  EXPECT_EQ(pDirectDraw, nullptr);
  // Without a DirectDraw object the restore and clear do nothing.
  EXPECT_EQ(D3dfunc_RestoreSurfaces(), 0);
  D3dfunc_ClearBuffers();
}

}  // namespace
