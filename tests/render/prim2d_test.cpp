// Console-era 2D routines: the seed step, the depth-ordered rectangles and clip rectangles, and
// the conversion of 8-bit pictures into console colours and images.
#include <gtest/gtest.h>

#include <vector>

#include "core/fileio.h"
#include "render/m3d.h"
#include "render/prim2d.h"
#include "tests/render/screen_prims.h"
#include "tests/support/packwriter.h"
#include "tools/bmpwriter.h"

namespace {

using qvscreen::Chain;

// Adds a viewport to the frame fixture, because the depth of a 2D primitive is worked out from the
// near value of the current one. The viewport is a member of the fixture, so the global pointer
// has to be put back in TearDown, or it would outlive what it points to.
class Prim2d : public qvscreen::FrameTest {
 protected:
  SViewport viewport = {};
  SViewport* saved = nullptr;
  void SetUp() override {
    // The base builds the pool and display buffers first; the lines below write through
    // pDoubleBuffer.
    FrameTest::SetUp();
    viewport.near = 400;
    saved = pCurrentViewport;
    pCurrentViewport = &viewport;
    // Selecting the view table gives primitives a real depth. With the main table selected they
    // get PRIM_DEPTH_NONE instead.
    pDoubleBuffer->CurrentViewOT = pDoubleBuffer->ViewOT;
    // The counter is a global that each primitive lowers; the reset puts it at 4095, the back of
    // the table.
    Prim2d_ResetDepth();
  }
  void TearDown() override {
    pCurrentViewport = saved;
    FrameTest::TearDown();
  }
};

// A 5 x 2 picture: the bottom row is stored first in the file.
std::vector<uint8_t> Picture(int bits = 8, int coloursUsed = -1) {
  // The entries sit on either side of the conversion's limits, so a wrong comparison changes at
  // least one expected pixel.
  std::vector<qvbmp::Rgb> palette = {
      {0, 0, 0},        // 0: opaque black
      {255, 0, 128},    // 1: the transparent key (red >= 248, green 0, blue >= 128)
      {248, 128, 64},   // 2
      {7, 7, 7},        // 3: still black
      {8, 0, 0},        // 4: the darkest red
      {250, 0, 127},    // 5: blue just short of the key
  };
  // The pixels are given top row first: 2 3 4 5 0, then 0 2 2 2 2. The differing rows show whether
  // a reader turns the picture the right way up.
  return qvbmp::WriteIndexed(5, 2, bits, palette, {2, 3, 4, 5, 0, 0, 2, 2, 2, 2}, coloursUsed);
}

}  // namespace

TEST(Prim2dSeed, StepsAreTheShiftedXorTimes521) {
  Prim2dSeed = 0;
  struct Row {
    int32_t value;
    // The seed expected after the step. 0 marks a row that is checked by the formula alone.
    int32_t seed;
  } rows[] = {{1, 1042}, {0, int32_t(uint32_t(2084) * 521u)}, {-1, 0}};
  // The rows form a chain, each step starting from the seed the last one left. From 0, value 1
  // gives 2 x 521 = 1042; then value 0 gives 2084 x 521 = 1085764.
  for (const Row& r : rows) {
    // Saved first, since the step overwrites the seed that the formula needs.
    int32_t before = Prim2dSeed;
    EXPECT_EQ(Prim2d_RandomStep(r.value), 0);
    // Unsigned, so that the doubling and the product wrap instead of overflowing, and the shift
    // brings down just the top bit.
    uint32_t t = uint32_t(r.value ^ before);
    int32_t expected = int32_t(((t >> 31) ^ (t * 2)) * 521u);
    EXPECT_EQ(Prim2dSeed, expected) << r.value;
    if (r.seed) {
      EXPECT_EQ(Prim2dSeed, r.seed);
    }
  }
  EXPECT_EQ(Prim2d_PlayerQueryStub(1), 0);
}

TEST_F(Prim2d, DepthOrderedRectanglesStepDownTheViewTable) {
  Prim2d_AddFlatRectAtDepth(256, 120, 256, 120, 10, 20, 30);
  Prim2d_AddDrawAreaAtDepth(8, 16, 100, 50);
  // Two primitives used entries 4095 and 4094. The first one added lies farthest back, so later
  // ones are drawn over it.
  EXPECT_EQ(Prim2dDepth, 4093);
  std::vector<SPrimHeader*> first = Chain(&pDoubleBuffer->ViewOT[4095]);
  ASSERT_EQ(first.size(), 1u);
  auto* quad = reinterpret_cast<SPrimFlatQuad*>(first[0]);
  EXPECT_EQ(quad->hdr.code, PRIM_FLAT_QUAD);
  EXPECT_EQ(quad->hdr.g, 20);
  // Layout units of 512 x 240 are scaled to the 1024 x 768 screen: 256 x 1024 / 512 = 512 and 120
  // x 768 / 240 = 384.
  EXPECT_EQ(quad->xy0.x, 512);
  EXPECT_EQ(quad->xy0.y, 384);
  EXPECT_EQ(quad->xy3.x, 1024);
  EXPECT_EQ(quad->xy3.y, 768);
  EXPECT_FLOAT_EQ(quad->depth, 400.0f / (4 * 4095));
  std::vector<SPrimHeader*> second = Chain(&pDoubleBuffer->ViewOT[4094]);
  ASSERT_EQ(second.size(), 1u);
  auto* area = reinterpret_cast<SPrimDrawArea*>(second[0]);
  EXPECT_EQ(area->command, 0xE3000000u);
  EXPECT_EQ(area->x, 8);
  // Unlike the quad, a draw area is not scaled to the screen; only its y moves, by the draw
  // offset.
  EXPECT_EQ(area->y, 16 + pDoubleBuffer->DrawOffsetY);
  EXPECT_FLOAT_EQ(area->depth, 400.0f / (4 * 4094));
  // At counter 0 the depth is the near value itself; in the main table it is -1.
  Prim2dDepth = 0;
  Prim2d_AddFlatRectAtDepth(0, 0, 1, 1, 0, 0, 0);
  // The general formula would divide by 4 x 0 here, so entry 0 is a case of its own.
  EXPECT_EQ(reinterpret_cast<SPrimFlatQuad*>(Chain(&pDoubleBuffer->ViewOT[0])[0])->depth, 400.0f);
  pDoubleBuffer->CurrentViewOT = pDoubleBuffer->OT;
  // Puts the counter back at 4095, from the -1 that the rectangle at entry 0 left behind.
  Prim2d_ResetDepth();
  Prim2d_AddDrawAreaAtDepth(0, 0, 1, 1);
  EXPECT_EQ(reinterpret_cast<SPrimDrawArea*>(Chain(&pDoubleBuffer->OT[4095])[0])->depth, PRIM_DEPTH_NONE);
}

// After 4096 primitives the counter has left the table: nothing more is linked, and nothing is
// written before the table.
TEST_F(Prim2d, ACounterBelowTheTableLinksNothing) {
  Prim2dDepth = 0;
  // Entry 0 is still valid, so this one is linked, and the counter drops to -1.
  Prim2d_AddFlatRectAtDepth(0, 0, 4, 4, 1, 1, 1);
  EXPECT_EQ(Prim2dDepth, -1);
  uint8_t* before = pNextPrim;
  Prim2d_AddFlatRectAtDepth(0, 0, 4, 4, 1, 1, 1);
  Prim2d_AddDrawAreaAtDepth(0, 0, 4, 4);
  // The range is checked before a record is allocated, so refused calls use up no primitive
  // memory.
  EXPECT_EQ(pNextPrim, before);
  // The counter stays at -1 rather than sinking further with each refused call.
  EXPECT_EQ(Prim2dDepth, -1);
  EXPECT_NE(Log().find("2D depth out of range: -1"), std::string::npos);
}

TEST(Prim2dPalette, KeyBlackAndColours) {
  struct Row {
    uint8_t r, g, b;
    uint16_t colour;
    // Whether the entry is the transparent key. The key becomes 0, while an opaque colour that
    // would come out as 0 becomes 0x8000, which keeps black apart from transparent.
    bool key;
  } rows[] = {
      {255, 0, 128, 0, true},    {248, 0, 255, 0, true},           {247, 0, 128, 30 + 16 * 1024, false},
      {255, 1, 128, 31 + 0 * 32 + 16 * 1024, false},               {255, 0, 127, 31 + 15 * 1024, false},
      {7, 7, 7, 0x8000, false},  {0, 0, 0, 0x8000, false},         {8, 0, 0, 1, false},
      {0, 255, 0, 31 * 32, false}, {0, 0, 8, 1024, false},
  };
  for (const Row& r : rows) {
    // Bitmap palettes store blue, green, red and a spare byte, in that order.
    uint8_t entry[4] = {r.b, r.g, r.r, 0};
    SPrim2dPalette p;
    Prim2d_ConvertPalette(entry, 1, &p);
    // Each channel keeps its top five bits, with red lowest: 247 >> 3 = 30 and 128 >> 3 = 16,
    // giving 30 + 16 x 1024.
    EXPECT_EQ(p.colours[0], r.colour) << int(r.r) << " " << int(r.g) << " " << int(r.b);
    // Only one entry is converted, so the index of the key can be just 0, or -1 for none.
    EXPECT_EQ(p.transparent, r.key ? 0 : -1);
  }
}

TEST_F(Prim2d, PicturesBecomeTopDownImagesWithPaddedRows) {
  std::vector<uint8_t> bmp = Picture();
  int w = 0, h = 0, id = -1;
  uint8_t* indices = nullptr;
  ASSERT_EQ(Prim2d_BmpToClutImage(bmp.data(), int32_t(bmp.size()), "pic.bmp", &indices, &w, &h, &id), 1);
  // The reported width is that of the picture, not the padded row length of 8, so a reader has to
  // round it up to step from row to row.
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(id, 0);
  // Rows of 8 bytes, padded with the transparent index 1.
  EXPECT_EQ(std::vector<uint8_t>(indices, indices + 16),
            (std::vector<uint8_t>{2, 3, 4, 5, 0, 1, 1, 1, 0, 2, 2, 2, 2, 1, 1, 1}));
  // The image comes from the memory pool and belongs to the caller.
  Mem_Free(indices);

  uint16_t* image = Prim2d_BmpToImage(bmp.data(), int32_t(bmp.size()), &w, &h);
  ASSERT_NE(image, nullptr);
  // Entry 2 is (248, 128, 64), so 31, 16 and 8 after dropping three bits. Entry 5 has blue 127,
  // which gives 15 and misses the key.
  const uint16_t c2 = 31 + 16 * 32 + 8 * 1024, c4 = 1, c5 = 31 + 15 * 1024;
  // Index 3 is (7, 7, 7) and turns into opaque black 0x8000; the padding is 0, the transparent
  // colour.
  EXPECT_EQ(std::vector<uint16_t>(image, image + 16),
            (std::vector<uint16_t>{c2, 0x8000, c4, c5, 0x8000, 0, 0, 0, 0x8000, c2, c2, c2, c2, 0, 0, 0}));
  Mem_Free(image);

  image = Prim2d_BmpToImageDoubled(bmp.data(), int32_t(bmp.size()), &w, &h);
  ASSERT_NE(image, nullptr);
  // Only the height doubles. Each 8-pixel row appears twice in succession, so rows 0 and 1 match,
  // as do rows 2 and 3.
  EXPECT_EQ(h, 4);
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(image[i], image[8 + i]) << i;
    EXPECT_EQ(image[16 + i], image[24 + i]) << i;
  }
  // The third row is the picture's bottom one, which begins with index 0, opaque black.
  EXPECT_EQ(image[16], 0x8000);
  Mem_Free(image);
}

TEST_F(Prim2d, OnlyWholeEightBitPicturesAreTaken) {
  std::vector<uint8_t> four = Picture(4);
  int w = 0, h = 0, id = 0;
  uint8_t* indices = nullptr;
  EXPECT_EQ(Prim2d_BmpToClutImage(four.data(), int32_t(four.size()), "four.bmp", &indices, &w, &h, &id), 0);
  EXPECT_NE(Log().find("\nNot 8 bits per pixel, is 4 bits per pixel"), std::string::npos);
  EXPECT_EQ(Prim2d_BmpToImage(four.data(), int32_t(four.size()), &w, &h), nullptr);
  EXPECT_NE(Log().find("\nNot 8 bits per pixel"), std::string::npos);
  // Cut short, or a size and palette that the bytes do not hold.
  std::vector<uint8_t> bmp = Picture();
  // The file and info headers of a bitmap take 14 + 40 = 54 bytes, so 53 is one short. The last
  // size lacks a single pixel byte.
  for (int32_t size : {0, 53, int32_t(bmp.size()) - 1}) {
    EXPECT_EQ(Prim2d_BmpToImage(bmp.data(), size, &w, &h), nullptr) << size;
  }
  std::vector<uint8_t> wide = bmp;
  // Bytes 18 and 19 are the low half of the width, which becomes 65535, far more than the stored
  // pixels cover.
  wide[18] = 0xFF;
  wide[19] = 0xFF;
  EXPECT_EQ(Prim2d_BmpToImage(wide.data(), int32_t(wide.size()), &w, &h), nullptr);
  std::vector<uint8_t> colours = Picture(8, 255);
  // Bytes 46 and 47 are the low half of the colour count: 0x0101 = 257, one more than an 8-bit
  // index can reach.
  colours[46] = 0x01;
  colours[47] = 0x01;  // 257 colours
  EXPECT_EQ(Prim2d_BmpToImage(colours.data(), int32_t(colours.size()), &w, &h), nullptr);
  EXPECT_NE(Log().find("\nBad bitmap"), std::string::npos);
  // A colour count of 0 means 256: the palette must then hold all 256 entries.
  std::vector<qvbmp::Rgb> palette(256, {0, 0, 0});
  // The single pixel uses entry 200, so its colour comes out right only if the palette is read
  // that far.
  palette[200] = {16, 16, 16};
  std::vector<uint8_t> full = qvbmp::WriteIndexed(1, 1, 8, palette, {200}, 0);
  EXPECT_EQ(full[46], 0);
  uint16_t* image = Prim2d_BmpToImage(full.data(), int32_t(full.size()), &w, &h);
  ASSERT_NE(image, nullptr);
  // 16 >> 3 = 2 in each channel.
  EXPECT_EQ(image[0], 2 + 2 * 32 + 2 * 1024);
  Mem_Free(image);
  full.resize(full.size() - 8);  // the pixels gone: refused
  EXPECT_EQ(Prim2d_BmpToImage(full.data(), int32_t(full.size()), &w, &h), nullptr);
}

TEST_F(Prim2d, FilesAreReadThroughTheFileLayer) {
  // The pack is in place before FileIO_Init runs. It stores the name in capitals and the load
  // below asks in small letters, so the lookup must ignore case.
  qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage({{"data/", "PIC.BMP", Picture()}}));
  FileIO_Init();
  int w = 0, h = 0, id = -1;
  uint8_t* indices = nullptr;
  EXPECT_EQ(Prim2d_LoadBmpClut("pic.bmp", &indices, &w, &h, &id), 1);
  EXPECT_EQ(w, 5);
  ASSERT_NE(indices, nullptr);
  // The top left pixel is 2; the bottom row, stored first in the file, starts with 0.
  EXPECT_EQ(indices[0], 2);
  Mem_Free(indices);
  EXPECT_EQ(Prim2d_LoadBmpClut("gone.bmp", &indices, &w, &h, &id), 0);
  EXPECT_NE(Log().find("\nFile gone.bmp not found"), std::string::npos);
  Prim2d_SetClutStp(id);  // frame memory reads back nothing on this platform
}
