// A frame drawn through RenderFrame on the headless display device and read back: the view of
// the world, the level-flip mirror and the pause darkening as they reach the screen.
#include <gtest/gtest.h>

#include <cstring>

#include "Pc/colourtab.h"
#include "Pc/d3dfunc.h"
#include "Pc/d3dpoly.h"
#include "Pc/display.h"
#include "core/pad.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "core/views.h"
#include "frontend/front.h"
#include "objects/camera.h"
#include "objects/item.h"
#include "platform/ddraw/d3d.h"
#include "render/dbuffer.h"
#include "render/model.h"
#include "render/services.h"
#include "tests/support/device.h"
#include "tests/support/psxsupport.h"

namespace {

constexpr int W = 320, H = 240;

struct Rgb {
  int r, g, b;
};

class ViewsOnScreen : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;
  CItem* square = nullptr;

  void SetUp() override {
    ASSERT_TRUE(qvtest::OpenTestDevice(W, H));
    D3dpoly_Init();
    Pad_Init();
    Gamma = 1.0f;
    D3dpoly_BuildGammaTables();
    pSpoolTextureTable = &SpoolHeadlessTextureTable;
    Spool_Reset();
    M3dScreenWidth = W;
    M3dScreenHeight = H;
    M3dFogEnd = 30000;
    GNumPlayers = 1;
    Db_Init(0, 0, 1);
    M3dAspectX = M3dAspectY = 4096;
    Db_BeginGameFrame();
    Viewports[0] = SViewport{W, H, 0, 0, 16, 30000, 4096, 0, 0, 0};
    for (SViewCamera& cam : GViewCameras) {
      memset(&cam, 0, sizeof cam);
      for (int i = 0; i < 3; i++) cam.orientation.m[i][i] = 4096;
    }
    // A red square left of the middle: x from -100 to -20 at depth 200 (screen x 80 to 144).
    psxw::Model m;
    m.vertices = {{-40, -40, 0, 0}, {40, -40, 0, 0}, {-40, 40, 0, 0}, {40, 40, 0, 0}};
    m.normals = {{0, 0, -4096, 0}};
    psxw::Face f;
    f.colour[0] = 255;
    f.colour[1] = 0;
    f.colour[2] = 0;
    m.faces = {f};
    m.radius = 60 << 12;
    psxw::File file;
    file.models = {m};
    file.items = {psxw::Item{}};
    const int row = qvtest::LoadPsxIntoRegion(psxw::Build(file), "lvl");
    ASSERT_GE(row, 0);
    square = new CItem;
    square->mRegion = static_cast<uint8_t>(row);
    square->mPos[0] = -60 << 12;
    square->mPos[2] = 200 << 12;
    EnviroItemChain = square;
  }
  void TearDown() override {
    EnviroItemChain = nullptr;
    delete square;
    GMirrorMode = 0;
    GamePaused = 0;
    Spool_Reset();
    D3dfunc_ReleaseAll(1);
    Mem_DestroyPool();
  }

  // Draws the frame's table on a grey background and reads pixels back.
  void Draw() {
    D3dfunc_BeginScene();
    D3dfunc_ClearViewport(255, 96, 96, 96);
    D3dpoly_DrawOTag(&pDoubleBuffer->OT[Db_GetOTLength() - 1]);
    D3dpoly_EndFrame();
    pD3DDevice->EndScene();
  }
  static Rgb At(int x, int y) {
    const uint16_t p = qvtest::PixelOf(pBackBuffer, x, y);
    return {((p >> 11) & 31) * 255 / 31, ((p >> 5) & 63) * 255 / 63, (p & 31) * 255 / 31};
  }
};

TEST_F(ViewsOnScreen, TheViewItsMirrorAndThePauseDarkeningReachTheScreen) {
  RenderFrame();
  Draw();
  Rgb left = At(112, 120), right = At(208, 120), back = At(10, 10);
  EXPECT_GT(left.r, 200);
  EXPECT_LT(left.g, 30);
  EXPECT_NEAR(right.r, 96, 8);
  EXPECT_NEAR(back.g, 96, 8);

  // Level flip: the square moves to the other half.
  GMirrorMode = 1;
  Db_BeginGameFrame();
  RenderFrame();
  Draw();
  left = At(112, 120);
  right = At(208, 120);
  EXPECT_NEAR(left.r, 96, 8);
  EXPECT_GT(right.r, 200);
  EXPECT_LT(right.g, 30);
  GMirrorMode = 0;

  // Paused for ten frames: the whole picture is darkened by the shade 40 through the device's
  // subtractive blend, B x (1 - 40 / 255).
  GamePaused = 1;
  for (int frame = 0; frame < 10; frame++) {
    Db_BeginGameFrame();
    RenderFrame();
  }
  Draw();
  back = At(10, 10);
  left = At(112, 120);
  EXPECT_NEAR(back.r, 81, 8);
  EXPECT_NEAR(back.g, 81, 8);
  EXPECT_NEAR(left.r, 215, 8);
  EXPECT_LT(left.g, 8);
}

}  // namespace
