#include <gtest/gtest.h>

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
#include "platform/ddraw/ddstats.h"
#include "platform/ddraw/ddtest.h"
#include "render/ordertable.h"
#include "tests/support/primscene.h"
#include "tests/support/testsupport.h"
#include "tests/support/device.h"

// The renderer on the display device, headless: small ordering tables drawn into the 5-6-5 back
// buffer and read back through Lock.
namespace {

struct RGB {
  int r, g, b;
};

class D3dpolyDevice : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;

  void SetUp() override {
    ASSERT_TRUE(qvtest::OpenTestDevice(640, 480));
    D3dpoly_Init();
    Gamma = 1.0f;  // colours reach the screen as they are
    D3dpoly_BuildGammaTables();
    table = reinterpret_cast<SOTEntry*>(MemoryPool + 1024);
    D3dpoly_ClearOTagR(table, 8);
    pNextPrim = MemoryPool + 64 * 1024;
    GPolyBufferEnd = pNextPrim + 256 * 1024;
  }
  void TearDown() override {
    D3dfunc_ReleaseAll(1);
    Mem_DestroyPool();
  }

  // One frame: clear to a colour, draw the table, end the scene (no flip, so the back buffer
  // keeps the picture for reading).
  void Frame(RGB clear = {0, 0, 0}) {
    D3dfunc_BeginScene();
    D3dfunc_ClearViewport(255, clear.r, clear.g, clear.b);
    D3dpoly_DrawOTag(&table[7]);
    D3dpoly_EndFrame();
    pD3DDevice->EndScene();
  }

  RGB Pixel(int x, int y) {
    DDSURFACEDESC2 desc;
    memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    EXPECT_EQ(pBackBuffer->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
    uint16_t p;
    memcpy(&p, static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch + 2 * x, 2);
    pBackBuffer->Unlock(nullptr);
    return {((p >> 11) & 31) * 255 / 31, ((p >> 5) & 63) * 255 / 63, (p & 31) * 255 / 31};
  }

  template <typename T>
  T* New(uint8_t code, int entry) {
    T* p = Prim_Alloc<T>();
    memset(p, 0, sizeof(T));
    p->hdr.code = code;
    Prim_Link(&table[entry], p);
    return p;
  }

  SPrimFlatQuad* Quad(int x0, int y0, int x1, int y1, RGB c, float depth, int entry, uint8_t code = PRIM_FLAT_QUAD) {
    auto* p = New<SPrimFlatQuad>(code, entry);
    p->hdr.r = c.r;
    p->hdr.g = c.g;
    p->hdr.b = c.b;
    p->xy0 = {int16_t(x0), int16_t(y0)};
    p->xy1 = {int16_t(x1), int16_t(y0)};
    p->xy2 = {int16_t(x0), int16_t(y1)};
    p->xy3 = {int16_t(x1), int16_t(y1)};
    p->depth = depth;
    return p;
  }

  void Mode(int mode, int entry) { qvtest::LinkDrawMode(&table[entry], mode); }
  void Area(int x, int y, int w, int h, int entry) { qvtest::LinkDrawArea(&table[entry], x, y, w, h); }

  // The whole back buffer, as 16-bit pixels.
  std::vector<uint16_t> Picture() {
    DDSURFACEDESC2 desc;
    memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    EXPECT_EQ(pBackBuffer->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
    std::vector<uint16_t> pixels(640 * 480);
    for (int y = 0; y < 480; y++)
      memcpy(&pixels[y * 640], static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch, 640 * 2);
    pBackBuffer->Unlock(nullptr);
    return pixels;
  }

  SOTEntry* table;
};

// Within about 1.5 steps of the 5-6-5 target: the clear colour and the blend result are each
// rounded to it.
#define EXPECT_RGB_NEAR(actual, R, G, B) \
  do {                                   \
    RGB a_ = (actual);                   \
    EXPECT_NEAR(a_.r, R, 12) << "red";   \
    EXPECT_NEAR(a_.g, G, 6) << "green";  \
    EXPECT_NEAR(a_.b, B, 12) << "blue";  \
  } while (0)

TEST_F(D3dpolyDevice, QuadIsSubmittedInOutlineOrderAndTilesHaveTheirFixedSizes) {
  // Record order (0,0), (10,0), (0,10), (10,10): the whole square is filled, not a bow tie.
  Quad(0, 0, 10, 10, {255, 255, 255}, 0.5f, 3);
  auto* dot = New<SPrimTile>(PRIM_TILE1, 3);
  dot->hdr.r = 255;
  dot->xy = {5, 17};
  dot->depth = 0.5f;
  auto* eight = New<SPrimTile>(PRIM_TILE8, 3);
  eight->hdr.g = 255;
  eight->xy = {20, 20};
  eight->w = 100;  // ignored
  eight->h = -3;
  eight->depth = 0.5f;
  Frame();
  for (auto [x, y] : {std::pair{1, 1}, {8, 1}, {1, 8}, {8, 8}, {5, 5}}) EXPECT_RGB_NEAR(Pixel(x, y), 255, 255, 255);
  EXPECT_RGB_NEAR(Pixel(11, 5), 0, 0, 0);
  EXPECT_RGB_NEAR(Pixel(5, 17), 255, 0, 0);
  EXPECT_RGB_NEAR(Pixel(6, 17), 0, 0, 0);
  EXPECT_RGB_NEAR(Pixel(5, 18), 0, 0, 0);
  EXPECT_RGB_NEAR(Pixel(27, 27), 0, 255, 0);
  EXPECT_RGB_NEAR(Pixel(28, 20), 0, 0, 0);
  EXPECT_RGB_NEAR(Pixel(20, 28), 0, 0, 0);
}

TEST_F(D3dpolyDevice, OversizedTrianglesAreNotDrawn) {
  for (int span : {1024, 1025}) {
    D3dpoly_ClearOTagR(table, 8);
    auto* tri = New<SPrimFlatTri>(PRIM_FLAT_TRI, 3);
    tri->hdr.r = 255;
    tri->xy0 = {int16_t(-400), 0};
    tri->xy1 = {int16_t(-400 + span), 0};
    tri->xy2 = {int16_t(-400), 400};
    tri->depth = 0.5f;
    Frame();
    if (span == 1024) EXPECT_RGB_NEAR(Pixel(10, 10), 255, 0, 0);
    else EXPECT_RGB_NEAR(Pixel(10, 10), 0, 0, 0);
  }
}

TEST_F(D3dpolyDevice, SemiTransparencyModesBlendWithTheScreen) {
  // Background 200, 100, 40; primitive 80, 160, 200.
  struct Case {
    int mode;
    RGB expected;
  } cases[] = {
      {0, {140, 130, 120}},   // average
      {1, {255, 255, 240}},   // add
      {2, {137, 37, 9}},      // subtract: B x (1 - F)
      {3, {220, 140, 90}},    // add a quarter
  };
  for (const Case& c : cases) {
    D3dpoly_ClearOTagR(table, 8);
    Quad(0, 0, 64, 64, {80, 160, 200}, 0.5f, 3, PRIM_FLAT_QUAD | PRIM_FLAG_SEMITRANS);
    Mode(c.mode, 3);
    Frame({200, 100, 40});
    EXPECT_RGB_NEAR(Pixel(30, 30), c.expected.r, c.expected.g, c.expected.b);
  }
}

TEST_F(D3dpolyDevice, DepthKeepsNearerAndNegativeDepthDrawsWithoutTheTest) {
  Quad(0, 0, 100, 100, {255, 0, 0}, 0.8f, 5);   // near, drawn first (back entry)
  Quad(50, 0, 150, 100, {0, 255, 0}, 0.2f, 3);  // farther, drawn later: hidden where red is
  Quad(0, 200, 100, 300, {255, 0, 0}, 0.8f, 5);
  Quad(50, 200, 150, 300, {0, 0, 255}, PRIM_DEPTH_NONE, 3);  // no depth test: on top
  Quad(0, 400, 100, 460, {0, 0, 255}, 0.1f, 2);  // the test is on again after it
  Quad(0, 400, 100, 460, {255, 255, 0}, 0.05f, 1);
  Frame();
  EXPECT_RGB_NEAR(Pixel(75, 50), 255, 0, 0);
  EXPECT_RGB_NEAR(Pixel(125, 50), 0, 255, 0);
  EXPECT_RGB_NEAR(Pixel(75, 250), 0, 0, 255);
  EXPECT_RGB_NEAR(Pixel(50, 430), 0, 0, 255);
  DWORD value = 0;
  pD3DDevice->GetRenderState(D3DRENDERSTATE_ZENABLE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DZB_TRUE));
  pD3DDevice->GetRenderState(D3DRENDERSTATE_ZFUNC, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DCMP_GREATEREQUAL));
}

TEST_F(D3dpolyDevice, EntryOrderPutsEntryZeroInFrontAndEarlierLinksOnTop) {
  Quad(0, 0, 100, 100, {255, 0, 0}, PRIM_DEPTH_NONE, 6);
  Quad(0, 0, 100, 100, {0, 255, 0}, PRIM_DEPTH_NONE, 0);  // front entry: drawn last
  Quad(200, 0, 300, 100, {0, 0, 255}, PRIM_DEPTH_NONE, 4);  // linked first at entry 4: on top
  Quad(200, 0, 300, 100, {255, 255, 0}, PRIM_DEPTH_NONE, 4);
  Frame();
  EXPECT_RGB_NEAR(Pixel(50, 50), 0, 255, 0);
  EXPECT_RGB_NEAR(Pixel(250, 50), 0, 0, 255);
}

TEST_F(D3dpolyDevice, DrawAreasClipAndTheSecondBufferFoldsToTheFirst) {
  // Viewport 0's back: its draw area (the left half, top half); the view start opens the full
  // screen again for the front.
  Area(0, 256, 256, 120, 6);
  Quad(0, 0, 640, 480, {255, 0, 0}, PRIM_DEPTH_NONE, 5);
  Area(0, 0, 512, 240, 2);
  Quad(600, 400, 640, 480, {0, 255, 0}, PRIM_DEPTH_NONE, 1);
  Frame();
  EXPECT_RGB_NEAR(Pixel(100, 100), 255, 0, 0);
  EXPECT_RGB_NEAR(Pixel(400, 100), 0, 0, 0);
  EXPECT_RGB_NEAR(Pixel(100, 300), 0, 0, 0);
  EXPECT_RGB_NEAR(Pixel(620, 450), 0, 255, 0);
  D3DVIEWPORT7 viewport;
  pD3DDevice->GetViewport(&viewport);
  EXPECT_EQ(viewport.dwX, 0u);
  EXPECT_EQ(viewport.dwY, 0u);
  EXPECT_EQ(viewport.dwWidth, 640u);
  EXPECT_EQ(viewport.dwHeight, 480u);
}

TEST_F(D3dpolyDevice, RefusedViewportIsLoggedAndPlayGoesOn) {
  DDraw_FailNextCall("IDirect3DDevice7::SetViewport", E_INVALIDARG);
  D3dpoly_SetViewport(1, 2, 3, 4);
  EXPECT_NE(qvtest::ReadFile(dir.file("QVPCERR.LOG")).find("\t\tDDERR_INVALIDPARAMS from (1,2,3,4)\n"),
            std::string::npos);
}

TEST_F(D3dpolyDevice, BatchedDrawingGivesTheSamePixelsAsOneDrawPerPrimitive) {
  // Overlapping primitives of every untextured kind, opaque and in each blend mode, with and
  // without the depth test, in several entries.
  uint32_t seed = 5;
  auto next = [&](int range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % range);
  };
  for (int i = 0; i < 300; i++) {
    int entry = 1 + next(7);
    int x = next(600), y = next(440);
    RGB c = {next(256), next(256), next(256)};
    float depth = next(4) == 0 ? PRIM_DEPTH_NONE : 0.1f + 0.1f * next(8);
    switch (next(5)) {
      case 0: Quad(x, y, x + 40, y + 30, c, depth, entry, PRIM_FLAT_QUAD | (next(2) ? PRIM_FLAG_SEMITRANS : 0)); break;
      case 1: {
        auto* t = New<SPrimGouraudTri>(PRIM_GOURAUD_TRI | (next(2) ? PRIM_FLAG_SEMITRANS : 0), entry);
        t->hdr.r = c.r;
        t->rgb1 = {uint8_t(c.g), uint8_t(c.b), uint8_t(c.r), 0};
        t->rgb2 = {uint8_t(c.b), uint8_t(c.r), uint8_t(c.g), 0};
        t->xy0 = {int16_t(x), int16_t(y)};
        t->xy1 = {int16_t(x + 35), int16_t(y + 5)};
        t->xy2 = {int16_t(x + 10), int16_t(y + 38)};
        t->depth = depth;
        break;
      }
      case 2: {
        auto* l = New<SPrimPolyLine4>(PRIM_POLYLINE4, entry);
        l->hdr.g = c.g;
        l->xy0 = {int16_t(x), int16_t(y)};
        l->xy1 = {int16_t(x + 30), int16_t(y)};
        l->xy2 = {int16_t(x), int16_t(y + 30)};
        l->xy3 = {int16_t(x + 30), int16_t(y + 30)};
        l->depth = depth;
        break;
      }
      case 3: {
        auto* t = New<SPrimTile>(PRIM_TILE8 | (next(2) ? PRIM_FLAG_SEMITRANS : 0), entry);
        t->hdr.r = c.r;
        t->hdr.b = c.b;
        t->xy = {int16_t(x), int16_t(y)};
        t->depth = depth;
        break;
      }
      default: Mode(next(4), entry); break;
    }
  }
  // The current mode carries over from frame to frame: both frames start from mode 0.
  DDraw_SetBatching(1);
  D3dpolySemiTransMode = 0;
  int before = DDraw_DrawCallCount();
  Frame({30, 60, 90});
  int batchedDraws = DDraw_DrawCallCount() - before;
  std::vector<uint16_t> batched = Picture();
  DDraw_SetBatching(0);
  D3dpolySemiTransMode = 0;
  before = DDraw_DrawCallCount();
  Frame({30, 60, 90});
  int singleDraws = DDraw_DrawCallCount() - before;
  std::vector<uint16_t> single = Picture();
  DDraw_SetBatching(1);
  EXPECT_GT(singleDraws, batchedDraws);
  EXPECT_TRUE(batched == single);
}

TEST_F(D3dpolyDevice, AFullPrimitiveAreaInOneStateIsOneDrawWithTheSamePixels) {
  // More vertices than a 16-bit index reaches, and enough batches to wrap the layer's vertex
  // storage: still one draw per frame, and the same picture as one draw per primitive.
  pNextPrim = MemoryPool + 1024 * 1024;
  GPolyBufferEnd = pNextPrim + 768 * 1024;
  int count = 0;
  while (SPrimFlatTri* t = Prim_Alloc<SPrimFlatTri>()) {
    memset(t, 0, sizeof(*t));
    t->hdr.code = PRIM_FLAT_TRI;
    t->hdr.r = static_cast<uint8_t>(count * 7);
    t->hdr.g = static_cast<uint8_t>(count * 13);
    t->hdr.b = static_cast<uint8_t>(count * 29);
    int16_t x = static_cast<int16_t>((count * 37) % 630), y = static_cast<int16_t>((count * 53) % 470);
    t->xy0 = {x, y};
    t->xy1 = {int16_t(x + 8), y};
    t->xy2 = {x, int16_t(y + 8)};
    t->depth = 0.5f;
    Prim_Link(&table[1 + count % 6], t);
    count++;
  }
  ASSERT_GT(count * 3, 65536);
  std::vector<uint16_t> batched;
  for (int frame = 0; frame < 3; frame++) {
    int before = DDraw_DrawCallCount();
    Frame();
    EXPECT_EQ(DDraw_DrawCallCount() - before, 1) << "frame " << frame;
    if (frame == 0) batched = Picture();
    else EXPECT_TRUE(Picture() == batched) << "frame " << frame;
  }
  DDraw_SetBatching(0);
  int before = DDraw_DrawCallCount();
  Frame();
  EXPECT_EQ(DDraw_DrawCallCount() - before, count);
  std::vector<uint16_t> single = Picture();
  DDraw_SetBatching(1);
  EXPECT_TRUE(batched == single);
}

TEST_F(D3dpolyDevice, PrimitivesInOneStateBecomeOneDraw) {
  for (int i = 0; i < 500; i++) Quad(i % 600, (i * 7) % 440, i % 600 + 5, (i * 7) % 440 + 5, {200, 10, 10}, 0.5f, 1 + i % 6);
  int before = DDraw_DrawCallCount();
  Frame();
  EXPECT_EQ(DDraw_DrawCallCount() - before, 1);
}

}  // namespace
