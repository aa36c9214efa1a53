#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Pc/colourtab.h"
#include "Pc/d3dfunc.h"
#include "Pc/d3dpoly.h"
#include "Pc/display.h"
#include "Pc/texture.h"
#include "core/init.h"
#include "core/memory.h"
#include "render/ordertable.h"
#include "tests/support/golden.h"
#include "tests/support/testsupport.h"
#include "tests/support/device.h"
#include "tools/bmpwriter.h"

// One reviewed picture of textured primitives at 320 x 240: an 8-bit picture with a magenta
// hole drawn raw and tinted, a 4-bit picture, a region texture stretched onto a power-of-two
// surface and a textured triangle, over a coloured bar (so that transparent texels show what
// lies behind). The frame is saved with the screenshot writer and
// compared with tests/golden/texture_scene.bmp within a small tolerance; the centres of the
// pictures' uniform blocks are also checked against the colours they were made of.
// QV_UPDATE_GOLDEN=1 writes the picture instead.
namespace {

constexpr int W = 320, H = 240;
using qvbmp::Rgb;

using qvtest::Picture;
using qvtest::ReadBmp;

class TextureGolden : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;

  void SetUp() override {
    ASSERT_TRUE(qvtest::OpenTestDevice(W, H));
    ChooseTextureFormat();
    TexturePow2Only = 1;  // a device that wants powers of two
    TextureSquareOnly = 0;
    MaxTextureWidth = MaxTextureHeight = 256;
    MinTextureWidth = MinTextureHeight = 1;
    D3dpoly_Init();
    Gamma = 1.0f;  // colours reach the screen as they are
    D3dpoly_BuildGammaTables();
    table = reinterpret_cast<SOTEntry*>(MemoryPool + 1024);
    D3dpoly_ClearOTagR(table, 16);
    pNextPrim = MemoryPool + 64 * 1024;
    GPolyBufferEnd = pNextPrim + 64 * 1024;
  }
  void TearDown() override {
    D3dfunc_ReleaseAll(1);
    Mem_DestroyPool();
  }

  // A zeroed node in the pool, on an 8-byte boundary (it holds pointers).
  static STextureNode* NewNode() {
    auto* block = static_cast<uint8_t*>(Mem_Alloc(sizeof(STextureNode) + 8, 0, 1, nullptr));
    auto* n = reinterpret_cast<STextureNode*>(block + (8 - (reinterpret_cast<uintptr_t>(block) & 7)));
    memset(n, 0, sizeof(*n));
    return n;
  }
  STextureNode* Node(D3DTexture* t) {
    STextureNode* n = NewNode();
    BindTextureNode(n, t);
    return n;
  }

  void Quad(STextureNode* node, int x, int y, int w, int h, int tw, int th, uint8_t r, uint8_t g, uint8_t b,
            bool raw, int entry) {
    auto* p = Prim_Alloc<SPrimTexQuad>();
    memset(p, 0, sizeof(*p));
    p->hdr.code = static_cast<uint8_t>(PRIM_TEX_QUAD | (raw ? PRIM_FLAG_RAW : 0));
    p->hdr.r = r;
    p->hdr.g = g;
    p->hdr.b = b;
    p->xy0 = {int16_t(x), int16_t(y)};
    p->xy1 = {int16_t(x + w), int16_t(y)};
    p->xy2 = {int16_t(x), int16_t(y + h)};
    p->xy3 = {int16_t(x + w), int16_t(y + h)};
    p->uv0 = {0, 0};
    p->uv1 = {uint8_t(tw - 1), 0};
    p->uv2 = {0, uint8_t(th - 1)};
    p->uv3 = {uint8_t(tw - 1), uint8_t(th - 1)};
    p->depth = PRIM_DEPTH_NONE;
    p->node.set(node);
    Prim_Link(&table[entry], p);
  }

  void Bar(int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b, int entry) {
    auto* p = Prim_Alloc<SPrimFlatQuad>();
    memset(p, 0, sizeof(*p));
    p->hdr.code = PRIM_FLAT_QUAD;
    p->hdr.r = r;
    p->hdr.g = g;
    p->hdr.b = b;
    p->xy0 = {int16_t(x), int16_t(y)};
    p->xy1 = {int16_t(x + w), int16_t(y)};
    p->xy2 = {int16_t(x), int16_t(y + h)};
    p->xy3 = {int16_t(x + w), int16_t(y + h)};
    p->depth = PRIM_DEPTH_NONE;
    Prim_Link(&table[entry], p);
  }

  SOTEntry* table;
};

// 16 x 16 texels in four uniform 8 x 8 blocks: red, green, blue and a magenta hole.
const std::vector<Rgb> kBlocks = {{248, 0, 0}, {0, 248, 0}, {0, 0, 248}, {255, 0, 255}};
std::vector<uint8_t> BlockPixels(int size) {
  std::vector<uint8_t> p(size * size);
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) p[y * size + x] = static_cast<uint8_t>((y >= size / 2) * 2 + (x >= size / 2));
  return p;
}

}  // namespace

TEST_F(TextureGolden, TexturedPrimitivesMatchTheReviewedPicture) {
  // An 8-bit picture, drawn raw (white) and tinted, over a bar that shows through its hole.
  auto bmp8 = qvbmp::WriteIndexed(16, 16, 8, kBlocks, BlockPixels(16));
  D3DTexture* t8 = AddToTextureTable3(bmp8.data(), static_cast<int32_t>(bmp8.size()), nullptr, 0, "blocks8");
  ASSERT_NE(t8, nullptr);
  STextureNode* n8 = Node(t8);
  Bar(0, 100, 320, 24, 200, 200, 40, 9);
  Quad(n8, 8, 80, 64, 64, 16, 16, 255, 255, 255, true, 5);
  Quad(n8, 88, 80, 64, 64, 16, 16, 128, 128, 128, false, 5);
  // A 4-bit picture of the same blocks.
  auto bmp4 = qvbmp::WriteIndexed(16, 16, 4, kBlocks, BlockPixels(16));
  D3DTexture* t4 = AddToTextureTable4(bmp4.data(), static_cast<int32_t>(bmp4.size()), nullptr, 0, "blocks4");
  ASSERT_NE(t4, nullptr);
  Quad(Node(t4), 168, 80, 64, 64, 16, 16, 255, 255, 255, true, 5);
  // A region texture of 24 x 12 on a 32 x 16 surface: stretched, coordinates unchanged.
  uint16_t colours[256] = {};
  colours[1] = 0x801F;  // red
  colours[2] = 0xFC00;  // blue
  colours[3] = 0x83E0;  // green
  CreateD3DPalette(77, colours, 256);
  std::vector<uint8_t> region(24 * 12);
  for (int y = 0; y < 12; y++)
    for (int x = 0; x < 24; x++) region[y * 24 + x] = static_cast<uint8_t>(x < 8 ? 1 : x < 16 ? 2 : 3);
  std::vector<uint8_t> record(sizeof(STextureRecord) + region.size());
  STextureRecord head = {0, 256, 77, 0, 24, 12};
  memcpy(record.data(), &head, sizeof(head));
  memcpy(record.data() + sizeof(head), region.data(), region.size());
  STextureNode* node = NewNode();
  D3DTexture* tr = AddSpoolTexture(reinterpret_cast<STextureRecord*>(record.data()), 77, node);
  ASSERT_NE(tr, nullptr);
  EXPECT_EQ(tr->surfaceWidth, 32);
  EXPECT_EQ(tr->surfaceHeight, 16);
  Quad(node, 240, 80, 72, 36, 24, 12, 255, 255, 255, true, 5);
  // A textured triangle with the block picture.
  auto* tri = Prim_Alloc<SPrimTexTri>();
  memset(tri, 0, sizeof(*tri));
  tri->hdr.code = PRIM_TEX_TRI | PRIM_FLAG_RAW;
  tri->xy0 = {20, 160};
  tri->xy1 = {140, 160};
  tri->xy2 = {20, 230};
  tri->uv0 = {0, 0};
  tri->uv1 = {15, 0};
  tri->uv2 = {0, 15};
  tri->depth = PRIM_DEPTH_NONE;
  tri->node.set(n8);
  Prim_Link(&table[5], tri);

  D3dfunc_BeginScene();
  D3dfunc_ClearViewport(255, 16, 24, 40);
  D3dpoly_DrawOTag(&table[15]);
  D3dpoly_EndFrame();
  pD3DDevice->EndScene();
  std::string shot = dir.path() + "\\scene.bmp";
  SaveSurfaceAsBMP(shot.c_str(), pBackBuffer, W, H);
  std::string golden = std::string(QV_SOURCE_DIR) + "/tests/golden/texture_scene.bmp";
  if (getenv("QV_UPDATE_GOLDEN")) {
    std::vector<unsigned char> bytes = qvtest::ReadBytes(dir.file("scene.bmp"));
    FILE* f = fopen(golden.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    GTEST_SKIP() << "golden picture written";
  }
  Picture got = ReadBmp(dir.file("scene.bmp"));
  ASSERT_EQ(got.width, W);

  // The expected texels, each within two steps of 5-6-5, at the centres of uniform blocks.
  auto near = [&](int x, int y, Rgb want) {
    Rgb c = got.At(x, y);
    EXPECT_NEAR(c.r, want.r, 16) << x << "," << y;
    EXPECT_NEAR(c.g, want.g, 16) << x << "," << y;
    EXPECT_NEAR(c.b, want.b, 16) << x << "," << y;
  };
  const Rgb bar = {200, 200, 40}, clear = {16, 24, 40};
  near(24, 96, {248, 0, 0});   // raw: top left block red
  near(56, 96, {0, 248, 0});   // top right green
  near(24, 128, {0, 0, 248});  // bottom left blue
  near(56, 120, bar);          // the hole shows the bar behind it
  near(56, 136, clear);        // and the cleared screen below the bar
  near(104, 96, {124, 0, 0});  // tinted by half
  near(184, 96, {248, 0, 0});  // 4-bit: the same blocks
  near(216, 128, clear);
  near(248, 98, {255, 0, 0});  // region texture: red, blue, green thirds across the stretch
  near(276, 98, {0, 0, 255});
  near(304, 98, {0, 255, 0});

  Picture want = ReadBmp(golden);
  ASSERT_EQ(want.width, W) << golden;
  ASSERT_EQ(got.rows.size(), want.rows.size());
  int far = 0;
  for (size_t i = 0; i < got.rows.size(); i++)
    if (std::abs(static_cast<int>(got.rows[i]) - static_cast<int>(want.rows[i])) > 16) far++;
  EXPECT_LE(far, W * H * 3 / 500) << "channels differing by more than 16";
}
