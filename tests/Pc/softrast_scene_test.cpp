#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Pc/d3dfunc.h"
#include "Pc/d3dpoly.h"
#include "Pc/display.h"
#include "Pc/texture.h"
#include "core/init.h"
#include "core/memory.h"
#include "platform/ddraw/d3d.h"
#include "render/ordertable.h"
#include "tests/Pc/softrast_frame.h"
#include "tests/support/primscene.h"
#include "tests/support/testsupport.h"
#include "tests/support/testwindow.h"
#include "tools/bmpwriter.h"

// One reviewed picture of the software renderer at 320 x 240, drawn through the display layer:
// an ordering table of console primitives and PC polygons, untextured and with textures of the
// texture table (software pixel buffers), is walked in software mode, the rasteriser fills the
// locked back buffer, and the buffer is compared byte for byte with
// tests/golden/softrast_scene.bmp. QV_UPDATE_GOLDEN=1 writes the picture instead.
namespace {

constexpr int W = 320, H = 240;

class SoftRastScene : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;

  void SetUp() override {
    Mem_CreatePool();
    Init_SplitHeaps(16);
    SoftwareRenderer = 1;
    ScreenWidth = W;
    ScreenHeight = H;
    WINMAIN_InitDirectDraw(qvtest::MakeTestWindow(W, H));
    WINMAIN_InitDirect3D(0);
    ASSERT_NE(pBackBuffer, nullptr);
    ChooseTextureFormat();
    D3dpoly_Init();
    for (uint32_t i = 0; i < 256; i++) {  // identity gamma, whatever the display's
      D3dpolyGammaR[i] = i << 16;
      D3dpolyGammaG[i] = i << 8;
      D3dpolyGammaB[i] = i;
    }
    table = reinterpret_cast<SOTEntry*>(MemoryPool + 1024);
    D3dpoly_ClearOTagR(table, 16);
    pNextPrim = MemoryPool + 64 * 1024;
    GPolyBufferEnd = pNextPrim + 256 * 1024;
  }
  void TearDown() override {
    D3dfunc_ReleaseAll(1);
    SoftwareRenderer = 0;
    Mem_DestroyPool();
  }

  template <typename T>
  T* New(uint8_t code, int entry, uint8_t r, uint8_t g, uint8_t b) {
    T* p = Prim_Alloc<T>();
    memset(p, 0, sizeof(T));
    p->hdr.code = code;
    p->hdr.r = r;
    p->hdr.g = g;
    p->hdr.b = b;
    Prim_Link(&table[entry], p);
    return p;
  }

  void Quad(int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b, int entry) {
    auto* p = New<SPrimFlatQuad>(PRIM_FLAT_QUAD, entry, r, g, b);
    p->xy0 = {int16_t(x), int16_t(y)};
    p->xy1 = {int16_t(x + w), int16_t(y)};
    p->xy2 = {int16_t(x), int16_t(y + h)};
    p->xy3 = {int16_t(x + w), int16_t(y + h)};
    p->depth = 0.5f;
  }

  void Poly(int cx, int cy, int n, uint32_t flags, uint32_t colour, int entry) {
    qvtest::LinkRingPoly(&table[entry], cx, cy, n, flags, colour);
  }

  void BuildScene() {
    // Row 0: triangles, quadrilaterals and tiles.
    auto* ft = New<SPrimFlatTri>(PRIM_FLAT_TRI, 7, 255, 80, 0);
    ft->xy0 = {4, 4};
    ft->xy1 = {36, 8};
    ft->xy2 = {12, 36};
    Quad(44, 4, 32, 32, 0, 200, 80, 7);
    auto* gt = New<SPrimGouraudTri>(PRIM_GOURAUD_TRI, 7, 255, 0, 0);
    gt->rgb1 = {0, 255, 0, 0};
    gt->rgb2 = {0, 0, 255, 0};
    gt->xy0 = {84, 4};
    gt->xy1 = {116, 4};
    gt->xy2 = {100, 36};
    auto* gq = New<SPrimGouraudQuad>(PRIM_GOURAUD_QUAD, 7, 255, 255, 255);
    gq->rgb1 = {255, 0, 0, 0};
    gq->rgb2 = {0, 0, 255, 0};
    gq->rgb3 = {0, 0, 0, 0};
    gq->xy0 = {124, 4};
    gq->xy1 = {156, 4};
    gq->xy2 = {124, 36};
    gq->xy3 = {156, 36};
    auto* tile = New<SPrimTile>(PRIM_TILE, 7, 255, 255, 0);
    tile->xy = {164, 10};
    tile->w = 30;
    tile->h = 20;
    int x = 204;
    for (uint8_t code : {PRIM_TILE1, PRIM_TILE8, PRIM_TILE16}) {
      auto* t = New<SPrimTile>(code, 7, 0, 255, 255);
      t->xy = {int16_t(x), 12};
      x += 24;
    }
    // Row 1: lines (the strips as closed outlines) and PC polygons, flat and shaded.
    auto* l = New<SPrimLine>(PRIM_LINE, 7, 255, 255, 255);
    l->xy0 = {4, 44};
    l->xy1 = {36, 76};
    auto* p3 = New<SPrimPolyLine3>(PRIM_POLYLINE3, 7, 255, 128, 0);
    p3->xy0 = {44, 44};
    p3->xy1 = {76, 60};
    p3->xy2 = {44, 76};
    auto* p4 = New<SPrimPolyLine4>(PRIM_POLYLINE4, 7, 0, 255, 128);
    p4->xy0 = {84, 44};
    p4->xy1 = {116, 44};
    p4->xy2 = {84, 76};
    p4->xy3 = {116, 76};
    auto* gl = New<SPrimGouraudLine>(PRIM_GOURAUD_LINE, 7, 255, 0, 0);
    gl->rgb1 = {0, 0, 255, 0};
    gl->xy0 = {124, 76};
    gl->xy1 = {156, 44};
    Poly(180, 60, 5, 0, 0xFF40C0FFu, 7);
    Poly(220, 60, 6, PCPOLY_SHADED, 0xFFFF8040u, 7);
    // Row 2: a grey band behind PC polygons in the four semi-transparency modes. (Console records
    // are drawn opaque by this renderer.)
    Quad(0, 84, W, 32, 128, 128, 128, 9);
    for (int mode = 0; mode < 4; mode++)
      Poly(20 + 40 * mode, 100, 6, PCPOLY_SEMITRANS | (uint32_t(mode) << 7), 0xFF2080E0u, 5);
    // Row 3: entry order decides what is in front: a lower entry is nearer.
    Quad(4, 124, 40, 32, 255, 0, 0, 8);
    Quad(24, 130, 40, 32, 0, 255, 0, 4);
    Quad(84, 124, 40, 32, 255, 0, 0, 4);
    Quad(104, 130, 40, 32, 0, 0, 255, 8);
    // At one entry the record linked last is walked first, so it is the farther.
    Quad(164, 124, 40, 32, 255, 255, 0, 3);
    Quad(184, 130, 40, 32, 255, 0, 255, 3);
    // Row 4: clipped at the screen's edges (draw areas do not clip here).
    Quad(-20, 170, 60, 30, 0, 160, 255, 6);
    Quad(W - 40, 170, 60, 30, 255, 160, 0, 6);
    Poly(160, H - 4, 6, PCPOLY_SHADED, 0xFF40FF80u, 6);
    Textured();
  }

  // A zeroed node in the pool, on an 8-byte boundary (it holds pointers).
  static STextureNode* NewNode() {
    auto* block = static_cast<uint8_t*>(Mem_Alloc(sizeof(STextureNode) + 8, 0, 1, nullptr));
    auto* n = reinterpret_cast<STextureNode*>(block + (8 - (reinterpret_cast<uintptr_t>(block) & 7)));
    memset(n, 0, sizeof(*n));
    return n;
  }

  // Row 4, between the clipped quads: textures over a bar that shows through their holes.
  void Textured() {
    // 16 x 16 texels in four 8 x 8 blocks: red, green, blue and a magenta (transparent) hole.
    std::vector<qvbmp::Rgb> blocks = {{248, 0, 0}, {0, 248, 0}, {0, 0, 248}, {255, 0, 255}};
    std::vector<uint8_t> pixels(16 * 16);
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) pixels[y * 16 + x] = static_cast<uint8_t>((y >= 8) * 2 + (x >= 8) + ((x + y) % 5 == 0 && y < 8 && x < 8 ? 2 : 0));
    bmp = qvbmp::WriteIndexed(16, 16, 8, blocks, pixels);
    D3DTexture* t = AddToTextureTable3(bmp.data(), static_cast<int32_t>(bmp.size()), nullptr, 0, "blocks");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->softPixels, nullptr);
    STextureNode* node = NewNode();
    BindTextureNode(node, t);
    auto quad = [&](int x, int y, int w, int h, uint8_t code, uint8_t r, uint8_t g, uint8_t b, int entry) {
      auto* p = New<SPrimTexQuad>(code, entry, r, g, b);
      p->xy0 = {int16_t(x), int16_t(y)};
      p->xy1 = {int16_t(x + w), int16_t(y)};
      p->xy2 = {int16_t(x), int16_t(y + h)};
      p->xy3 = {int16_t(x + w), int16_t(y + h)};
      p->uv1 = {15, 0};
      p->uv2 = {0, 15};
      p->uv3 = {15, 15};
      p->depth = 0.5f;
      p->node.set(node);
    };
    Quad(44, 182, 230, 8, 255, 255, 255, 9);
    quad(48, 162, 40, 40, PRIM_TEX_QUAD | PRIM_FLAG_RAW, 0, 0, 0, 5);
    quad(92, 162, 40, 40, PRIM_TEX_QUAD, 128, 128, 255, 5);
    auto* gq = New<SPrimGouraudTexQuad>(PRIM_GOURAUD_TEX_QUAD, 5, 255, 255, 255);
    gq->rgb1 = {255, 0, 0, 0};
    gq->rgb2 = {0, 0, 255, 0};
    gq->rgb3 = {40, 40, 40, 0};
    gq->xy0 = {136, 162};
    gq->xy1 = {176, 162};
    gq->xy2 = {136, 202};
    gq->xy3 = {176, 202};
    gq->uv1 = {15, 0};
    gq->uv2 = {0, 15};
    gq->uv3 = {15, 15};
    gq->depth = 0.5f;
    gq->node.set(node);
    // PC polygons: a perspective floor wrapping twice, and one adding over the bar.
    auto poly = [&](const float (*xyw)[3], const float (*uv)[2], uint32_t flags, uint32_t colour, int entry) {
      auto* p = New<SPrimPcPoly>(PRIM_PC_POLY, entry, 0, 0, 0);
      p->flags = flags | PCPOLY_NO_FOG;
      p->count = 4;
      p->node.set(node);
      p->depth = 0.5f;
      SPcPolyVertex* v = p->Textured();
      for (int i = 0; i < 4; i++) v[i] = {xyw[i][0], xyw[i][1], 0.5f, xyw[i][2], colour, uv[i][0], uv[i][1]};
    };
    static const float floorXyw[4][3] = {{196, 162, 0.3f}, {224, 162, 0.3f}, {236, 202, 1.0f}, {184, 202, 1.0f}};
    static const float floorUv[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    poly(floorXyw, floorUv, PCPOLY_WRAP, 0xFFFFFFFFu, 5);
    static const float addXyw[4][3] = {{244, 170, 1}, {270, 170, 1}, {270, 196, 1}, {244, 196, 1}};
    static const float addUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    poly(addXyw, addUv, PCPOLY_SEMITRANS | 1 << 7, 0xFFFFFFFFu, 5);
  }
  std::vector<uint8_t> bmp;

  SOTEntry* table;
};

TEST_F(SoftRastScene, SceneMatchesTheReviewedPicture) {
  BuildScene();
  D3dfunc_BeginScene();
  D3dpoly_DrawOTag(&table[15]);
  D3dpoly_EndFrame();
  ASSERT_EQ(pBackBuffer->Unlock(nullptr), DD_OK);

  DDSURFACEDESC2 desc = {};
  desc.dwSize = sizeof(desc);
  ASSERT_EQ(pBackBuffer->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  softrasttest::Frame frame;
  frame.width = W;
  frame.height = H;
  frame.pixels.assign(static_cast<size_t>(W + softrasttest::Frame::PAD) * (H + 1), 0);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      frame.Ref(x, y) = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(desc.lpSurface) +
                                                          static_cast<ptrdiff_t>(y) * desc.lPitch)[x];
  pBackBuffer->Unlock(nullptr);

  std::string got = softrasttest::Bmp(frame);
  std::string golden = std::string(QV_SOURCE_DIR) + "/tests/golden/softrast_scene.bmp";
  if (getenv("QV_UPDATE_GOLDEN")) {
    qvtest::WriteFile(golden, got);
    GTEST_SKIP() << "wrote " << golden;
  }
  std::string want = qvtest::ReadFile(golden);
  ASSERT_EQ(got.size(), want.size()) << golden;
  EXPECT_TRUE(got == want) << "the frame differs from " << golden;
}

}  // namespace
