/*
 * Checks how a D3DSprite cuts a picture into textures and how Draw turns them into polygon
 * records. Each test builds an indexed bitmap in a pool block, makes a sprite from it, draws into
 * an ordering table of the current double buffer and reads the linked records back from entry
 * 4095. The texture size limit, screen size, current viewport and primitive pointer are globals
 * that steer the result, so the tests set them before the step that uses them. Ordinary tiles are
 * scaled from a 512 by 240 layout to the screen, while a picture of several replacement tiles
 * keeps its pixel size.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Pc/d3dfunc.h"
#include "Pc/display.h"
#include "Pc/sprite.h"
#include "Pc/texture.h"
#include "Pc/winmain.h"
#include "core/init.h"
#include "core/memory.h"
#include "core/texnode.h"
#include "render/dbuffer.h"
#include "render/m3d.h"
#include "render/services.h"
#include "tests/support/testsupport.h"
#include "tests/support/device.h"
#include "tools/bmpwriter.h"

namespace {

class Sprite : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;
  SViewport viewport = {};
  SViewport* savedViewport = nullptr;

  void SetUp() override {
    ASSERT_TRUE(qvtest::OpenTestDevice(640, 480));
    qvtest::AllowAnyTextureSize();
    UseReplacementTextures = 0;
    GNumPlayers = 1;
    Db_Init(0, 0, 1);
    Db_BeginFrame();
    // Chosen so that near x 1/16380 comes to 1, the depth expected of sprites drawn into the view
    // table.
    viewport.near = 16380;
    // The global is pointed at a fixture member, so the old value is kept and put back before the
    // fixture is destroyed.
    savedViewport = pCurrentViewport;
    pCurrentViewport = &viewport;
  }
  // Buffers and textures are released first and the memory pool goes last, after whatever may
  // still use its blocks.
  void TearDown() override {
    pCurrentViewport = savedViewport;
    Db_FreeBuffers();
    D3dfunc_ReleaseAll(1);
    Mem_DestroyPool();
  }

  // An 8-bit picture in a pool block, as the file loader hands it over.
  static uint8_t* PoolBmp(int w, int h, int32_t* size) {
    std::vector<qvbmp::Rgb> palette(256);
    for (int i = 0; i < 256; i++) palette[i] = {uint8_t(i), uint8_t(255 - i), 0};
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = uint8_t(i);
    auto bytes = qvbmp::WriteIndexed(w, h, 8, palette, pixels, -1);
    // Neither this helper nor the tests free the block; it is passed to the sprite, and the pool
    // itself is destroyed in TearDown.
    auto* block = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(bytes.size()), 1, 1, nullptr));
    memcpy(block, bytes.data(), bytes.size());
    *size = static_cast<int32_t>(bytes.size());
    return block;
  }

  // Follows the links from the table entry until another kind of record or the end. The cap of 100
  // keeps a broken, circular chain from hanging the test.
  static std::vector<SPrimPcPoly*> Polys(SOTEntry* entry) {
    std::vector<SPrimPcPoly*> out;
    for (SPrimHeader* h = entry->link.get(); h && h->code == PRIM_PC_POLY && out.size() < 100; h = h->next.get())
      out.push_back(reinterpret_cast<SPrimPcPoly*>(h));
    return out;
  }

  // Corners run clockwise from the top left, and the texture coordinates cover the whole tile.
  // Positions get a small tolerance because they are scaled; the other fields must match exactly.
  static void ExpectRect(const SPrimPcPoly* p, float l, float t, float r, float b) {
    const SPcPolyVertex* v = const_cast<SPrimPcPoly*>(p)->Textured();
    const float xs[4] = {l, r, r, l}, ys[4] = {t, t, b, b}, us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int c = 0; c < 4; c++) {
      EXPECT_NEAR(v[c].x, xs[c], 1e-3) << c;
      EXPECT_NEAR(v[c].y, ys[c], 1e-3) << c;
      EXPECT_EQ(v[c].u, us[c]);
      EXPECT_EQ(v[c].v, vs[c]);
      EXPECT_EQ(v[c].rhw, 1.0f);
      EXPECT_EQ(v[c].colour, 0xFFFFFFFFu);
    }
  }
};

}  // namespace

TEST_F(Sprite, AWidePictureOnASmallDeviceIsTwoScaledTilesBehindTheView) {
  MaxTextureWidth = MaxTextureHeight = 256;
  int32_t size;
  uint8_t* bmp = PoolBmp(512, 240, &size);
  D3DSprite sprite(bmp, size, "s2bgd4.bmp", 1);
  ASSERT_EQ(sprite.tileCount, 2);
  EXPECT_EQ(sprite.depth, 0.01f);
  EXPECT_EQ(TextureTableCount, 0);  // the tiles are the sprite's own
  const RECT want[2] = {{0, 0, 256, 240}, {256, 0, 512, 240}};
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(sprite.rectangles[i].left, want[i].left);
    EXPECT_EQ(sprite.rectangles[i].right, want[i].right);
    EXPECT_EQ(sprite.rectangles[i].bottom, want[i].bottom);
    EXPECT_EQ(sprite.nodes[i].d3dTexture, sprite.tiles[i]);
    // The low three address bits must be zero, so each node lies on an 8-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&sprite.nodes[i]) & 7, 0u);
  }
  sprite.Draw(pDoubleBuffer->ViewOT, 0, 0);
  auto polys = Polys(&pDoubleBuffer->ViewOT[4095]);
  ASSERT_EQ(polys.size(), 2u);
  // Linked at the head: the last tile comes first.
  SPrimPcPoly* second = polys[0];
  SPrimPcPoly* first = polys[1];
  EXPECT_EQ(first->hdr.r, 255);
  EXPECT_EQ(first->hdr.g, 255);
  EXPECT_EQ(first->hdr.b, 255);
  EXPECT_EQ(first->flags, 0u);
  EXPECT_EQ(first->count, 4);
  EXPECT_EQ(first->node.get(), &sprite.nodes[0]);
  EXPECT_EQ(second->node.get(), &sprite.nodes[1]);
  EXPECT_NEAR(first->depth, 1.0f, 1e-4);  // near x 1/16380
  EXPECT_EQ(first->Textured()[0].z, 0.01f);
  // Each 256 by 240 tile is scaled by 640/512 = 1.25 across and 480/240 = 2 down, giving 320 by
  // 480, so the two tiles meet at x = 320 without a gap.
  ExpectRect(first, 0, 0, 320, 480);
  ExpectRect(second, 320, 0, 640, 480);
}

TEST_F(Sprite, APictureWithinTheLimitIsOneTileAndTheMainTableHasNoDepthTest) {
  int32_t size;
  uint8_t* bmp = PoolBmp(512, 240, &size);
  D3DSprite sprite(bmp, size, "menu.bmp", 0);
  ASSERT_EQ(sprite.tileCount, 1);
  EXPECT_EQ(sprite.depth, 0.02f);
  EXPECT_EQ(sprite.rectangles[0].right, 512);
  EXPECT_EQ(sprite.rectangles[0].bottom, 240);
  // Even a replacement picture is scaled when it is one tile.
  sprite.tiles[0]->flags |= D3DTEX_REPLACED_24;
  sprite.Draw(pDoubleBuffer->OT, 8, 12);
  auto polys = Polys(&pDoubleBuffer->OT[4095]);
  ASSERT_EQ(polys.size(), 1u);
  // In the main table the depth is a fixed -1 instead of a value taken from the viewport's near
  // distance.
  EXPECT_EQ(polys[0]->depth, -1.0f);
  EXPECT_EQ(polys[0]->Textured()[0].z, 0.02f);
  // The draw position is scaled with the picture: the left edge is 8 * 1.25 = 10 and the right (8
  // + 512) * 1.25 = 650, which is not cut at the screen edge.
  ExpectRect(polys[0], 8 * 1.25f, 12 * 2.0f, 520 * 1.25f, 252 * 2.0f);
}

TEST_F(Sprite, ReplacementTilesAreDrawnAtTheirOwnPixelSize) {
  MaxTextureWidth = MaxTextureHeight = 256;
  // On this screen the usual scaling would be 2 across and 3.2 down, so a tile scaled by mistake
  // would miss the expected rectangles.
  ScreenWidth = 1024;
  ScreenHeight = 768;
  int32_t size;
  uint8_t* bmp = PoolBmp(640, 480, &size);
  D3DSprite sprite(bmp, size, "big.bmp", 1);
  // 640 pixels need three columns of at most 256 and 480 need two rows; the last column is 128
  // wide and the last row 224 high.
  ASSERT_EQ(sprite.tileCount, 6);
  for (int i = 0; i < 6; i++) sprite.tiles[i]->flags |= D3DTEX_NEWBMP_INDEXED;
  sprite.Draw(pDoubleBuffer->ViewOT, 0, 0);
  auto polys = Polys(&pDoubleBuffer->ViewOT[4095]);
  ASSERT_EQ(polys.size(), 6u);
  // Tiles go down each column first: the last one is the bottom right.
  ExpectRect(polys[0], 512, 256, 640, 480);
  ExpectRect(polys[5], 0, 0, 256, 256);
}

TEST_F(Sprite, AFullPrimitiveAreaDropsTheRemainingTiles) {
  MaxTextureWidth = MaxTextureHeight = 256;
  int32_t size;
  uint8_t* bmp = PoolBmp(512, 240, &size);
  D3DSprite sprite(bmp, size, "bg.bmp", 1);
  ASSERT_EQ(sprite.tileCount, 2);
  pNextPrim = GPolyBufferEnd;  // room for exactly one more record
  sprite.Draw(pDoubleBuffer->ViewOT, 0, 0);
  auto polys = Polys(&pDoubleBuffer->ViewOT[4095]);
  // The first tile takes the last free record and the second is left out instead of being written
  // past the area.
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0]->node.get(), &sprite.nodes[0]);
}

TEST_F(Sprite, ADamagedPictureGivesAnEmptySpriteThatDrawsNothing) {
  auto* junk = static_cast<uint8_t*>(Mem_Alloc(64, 1, 1, nullptr));
  memset(junk, 0x5A, 64);
  D3DSprite sprite(junk, 64, "junk.bmp", 1);
  EXPECT_EQ(sprite.tileCount, 0);
  // An unchanged pointer shows that Draw took no record at all, not merely that none was linked.
  uint8_t* before = pNextPrim;
  sprite.Draw(pDoubleBuffer->ViewOT, 0, 0);
  EXPECT_EQ(pNextPrim, before);
  EXPECT_NE(qvtest::ReadFile("QVPCERR.LOG").find("Sprite junk.bmp: the picture could not be made into a texture"),
            std::string::npos);
}
