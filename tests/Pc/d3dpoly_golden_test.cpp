#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Pc/colourtab.h"
#include "Pc/d3dfunc.h"
#include "Pc/d3dpoly.h"
#include "Pc/display.h"
#include "core/init.h"
#include "core/memory.h"
#include "platform/ddraw/d3d.h"
#include "render/ordertable.h"
#include "tests/support/golden.h"
#include "tests/support/primscene.h"
#include "tests/support/testsupport.h"
#include "tests/support/device.h"

// One reviewed picture of the renderer at 320 x 240: every untextured primitive kind, the four
// semi-transparency modes of console records and of PC polygons, depth on and off, draw-area
// clipping (the second buffer's y included), entry order and the drop past GPolyBufferEnd.
// The frame is saved with the screenshot writer and compared with tests/golden/prim_scene.bmp
// within a small tolerance. QV_UPDATE_GOLDEN=1 writes the picture instead.
namespace {

constexpr int W = 320, H = 240;

class Golden : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;

  void SetUp() override {
    ASSERT_TRUE(qvtest::OpenTestDevice(W, H));
    ASSERT_EQ(ScreenWidth, W);
    D3dpoly_Init();
    Gamma = 1.0f;  // the picture was reviewed with colours reaching the screen as they are
    D3dpoly_BuildGammaTables();
    table = reinterpret_cast<SOTEntry*>(MemoryPool + 1024);
    D3dpoly_ClearOTagR(table, 16);
    pNextPrim = MemoryPool + 64 * 1024;
    GPolyBufferEnd = pNextPrim + 256 * 1024;
  }
  void TearDown() override {
    D3dfunc_ReleaseAll(1);
    Mem_DestroyPool();
  }

  template <typename T>
  T* New(uint8_t code, int entry, uint8_t r, uint8_t g, uint8_t b) {
    T* p = Prim_Alloc<T>();
    if (!p) return nullptr;
    memset(p, 0, sizeof(T));
    p->hdr.code = code;
    p->hdr.r = r;
    p->hdr.g = g;
    p->hdr.b = b;
    Prim_Link(&table[entry], p);
    return p;
  }

  SPrimFlatQuad* Quad(int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b, float depth,
                      int entry, uint8_t code = PRIM_FLAT_QUAD) {
    auto* p = New<SPrimFlatQuad>(code, entry, r, g, b);
    if (!p) return nullptr;
    p->xy0 = {int16_t(x), int16_t(y)};
    p->xy1 = {int16_t(x + w), int16_t(y)};
    p->xy2 = {int16_t(x), int16_t(y + h)};
    p->xy3 = {int16_t(x + w), int16_t(y + h)};
    p->depth = depth;
    return p;
  }

  void Mode(int mode, int entry) { qvtest::LinkDrawMode(&table[entry], mode); }
  void Area(int x, int y, int w, int h, int entry) { qvtest::LinkDrawArea(&table[entry], x, y, w, h); }

  SPrimPcPoly* Poly(int cx, int cy, int n, uint32_t flags, uint32_t colour, int entry) {
    return qvtest::LinkRingPoly(&table[entry], cx, cy, n, flags, colour);
  }

  void BuildScene() {
    // Row 0: triangles, quadrilaterals and tiles.
    auto* ft = New<SPrimFlatTri>(PRIM_FLAT_TRI, 7, 255, 80, 0);
    ft->xy0 = {4, 4};
    ft->xy1 = {36, 8};
    ft->xy2 = {12, 36};
    ft->depth = 0.5f;
    Quad(44, 4, 32, 32, 0, 200, 80, 0.5f, 7);
    auto* gt = New<SPrimGouraudTri>(PRIM_GOURAUD_TRI, 7, 255, 0, 0);
    gt->rgb1 = {0, 255, 0, 0};
    gt->rgb2 = {0, 0, 255, 0};
    gt->xy0 = {84, 4};
    gt->xy1 = {116, 4};
    gt->xy2 = {100, 36};
    gt->depth = 0.5f;
    auto* gq = New<SPrimGouraudQuad>(PRIM_GOURAUD_QUAD, 7, 255, 255, 255);
    gq->rgb1 = {255, 0, 0, 0};
    gq->rgb2 = {0, 0, 255, 0};
    gq->rgb3 = {0, 0, 0, 0};
    gq->xy0 = {124, 4};
    gq->xy1 = {156, 4};
    gq->xy2 = {124, 36};
    gq->xy3 = {156, 36};
    gq->depth = 0.5f;
    auto* tile = New<SPrimTile>(PRIM_TILE, 7, 255, 255, 0);
    tile->xy = {164, 10};
    tile->w = 30;
    tile->h = 20;
    tile->depth = 0.5f;
    int x = 204;
    for (uint8_t code : {PRIM_TILE1, PRIM_TILE8, PRIM_TILE16}) {
      auto* t = New<SPrimTile>(code, 7, 0, 255, 255);
      t->xy = {int16_t(x), 12};
      t->w = 99;  // ignored by the fixed sizes
      t->h = 99;
      t->depth = 0.5f;
      x += 24;
    }

    // Row 1: lines and PC polygons.
    auto* l = New<SPrimLine>(PRIM_LINE, 7, 255, 255, 255);
    l->xy0 = {4, 44};
    l->xy1 = {36, 76};
    l->depth = 0.5f;
    auto* p3 = New<SPrimPolyLine3>(PRIM_POLYLINE3, 7, 255, 128, 0);
    p3->xy0 = {44, 44};
    p3->xy1 = {76, 60};
    p3->xy2 = {44, 76};
    p3->depth = 0.5f;
    auto* p4 = New<SPrimPolyLine4>(PRIM_POLYLINE4, 7, 0, 255, 128);
    p4->xy0 = {84, 44};
    p4->xy1 = {116, 44};
    p4->xy2 = {84, 76};
    p4->xy3 = {116, 76};
    p4->depth = 0.5f;
    auto* gl = New<SPrimGouraudLine>(PRIM_GOURAUD_LINE, 7, 255, 0, 0);
    gl->rgb1 = {0, 0, 255, 0};
    gl->xy0 = {124, 76};
    gl->xy1 = {156, 44};
    gl->depth = 0.5f;
    Poly(180, 60, 5, 0, 0xFF40C0FFu, 7);
    Poly(220, 60, 6, PCPOLY_SHADED, 0xFFFF8040u, 7);

    // Row 2: a grey band, then console quads in the four modes and PC polygons in the four modes.
    Quad(0, 84, W, 32, 128, 128, 128, 0.2f, 9);
    for (int mode = 0; mode < 4; mode++) {
      // The mode record is linked after its quad at the same entry, so it is walked first.
      Quad(4 + 40 * mode, 88, 32, 24, 200, 60, 20, 0.5f, 6, PRIM_FLAT_QUAD | PRIM_FLAG_SEMITRANS);
      Mode(mode, 6);
      Poly(180 + 36 * mode, 100, 6, PCPOLY_SEMITRANS | (uint32_t(mode) << 7), 0xFF2080E0u, 5);
    }

    // Row 3: depth. Near red first, farther green later (hidden where red is); a record
    // without the test on top; one at the front entry.
    Quad(4, 124, 40, 32, 255, 0, 0, 0.8f, 8);
    Quad(24, 130, 40, 32, 0, 255, 0, 0.3f, 4);
    Quad(84, 124, 40, 32, 255, 0, 0, 0.8f, 8);
    Quad(104, 130, 40, 32, 0, 0, 255, PRIM_DEPTH_NONE, 4);
    Quad(164, 124, 40, 32, 255, 255, 0, 0.9f, 8);
    Quad(184, 130, 40, 32, 255, 0, 255, PRIM_DEPTH_NONE, 0);

    // Row 4: draw areas, each linked after the quad it governs at the same entry, so that it
    // is walked first: the left part of the first cell (in 512 x 240 units), then a rectangle
    // given in the second buffer's y, then the whole screen again.
    Quad(0, 164, 80, 32, 255, 255, 255, PRIM_DEPTH_NONE, 12);
    Area(0, 164, 32, 32, 12);
    Quad(60, 160, 200, 40, 0, 160, 255, PRIM_DEPTH_NONE, 11);
    Area(128, 256 + 164, 64, 16, 11);
    Quad(280, 164, 32, 32, 255, 160, 0, PRIM_DEPTH_NONE, 10);
    Area(0, 0, 512, 240, 10);

    // Row 5: entry order. At one entry the record linked first is on top; the front entry is
    // drawn last.
    Quad(4, 204, 40, 32, 255, 0, 0, PRIM_DEPTH_NONE, 3);
    Quad(24, 208, 40, 32, 0, 255, 0, PRIM_DEPTH_NONE, 3);
    Quad(104, 204, 40, 32, 0, 0, 255, PRIM_DEPTH_NONE, 0);
    Quad(124, 208, 40, 32, 255, 255, 0, PRIM_DEPTH_NONE, 14);
    // The area ends here: a record that starts past GPolyBufferEnd is dropped.
    GPolyBufferEnd = pNextPrim - 1;
    EXPECT_EQ(Quad(200, 204, 100, 32, 255, 255, 255, PRIM_DEPTH_NONE, 0), nullptr);
  }

  SOTEntry* table;
};

TEST_F(Golden, SceneMatchesTheReviewedPicture) {
  BuildScene();
  D3dfunc_BeginScene();
  D3dfunc_ClearViewport(255, 16, 24, 40);
  D3dpoly_DrawOTag(&table[15]);
  D3dpoly_EndFrame();
  pD3DDevice->EndScene();
  std::string shot = dir.path() + "\\scene.bmp";
  SaveSurfaceAsBMP(shot.c_str(), pBackBuffer, W, H);
  std::string golden = std::string(QV_SOURCE_DIR) + "/tests/golden/prim_scene.bmp";
  if (qvtest::UpdateGolden(golden, dir.file("scene.bmp"))) GTEST_SKIP() << "wrote " << golden;
  qvtest::ExpectNearGolden(golden, dir.file("scene.bmp"), W, H);
}

}  // namespace
