/*
 * Checks the fixed-point conversion between RGB and HSV in both directions, and the recolouring of
 * 16-bit palettes built on it. A recolour takes two steps: CreateColor_PaletteToHsv keeps the
 * palette's colours as HSV entries, then CreateColor_RecolorPalette shifts and scales those
 * entries and writes the result over the palette's words. The entries stay unchanged, so several
 * recolours can start from the same original. Bad arguments are reported in QVPCERR.LOG, which the
 * tests read back.
 */
#include <gtest/gtest.h>

#include <string>

#include "Pc/texture.h"
#include "core/init.h"
#include "core/memory.h"
#include "createskater/createcolor.h"
#include "render/palette.h"
#include "tests/support/testsupport.h"

namespace {

// Stands for one degree of hue and for full saturation. Value is scaled differently, as the byte
// times 4096, so its top is 0xFF000 and not kOne.
constexpr int32_t kOne = 1 << 20;

struct RgbHsv {
  uint8_t r, g, b;
  int32_t h, s, v;
};

// Pure hues, greys, the ends of the byte range and truncating divisions (both signs).
const RgbHsv kTable[] = {
    {255, 0, 0, 0, kOne, 0xFF000},
    {0, 255, 0, 120 * kOne, kOne, 0xFF000},
    {0, 0, 255, 240 * kOne, kOne, 0xFF000},
    {255, 255, 0, 60 * kOne, kOne, 0xFF000},
    {0, 255, 255, 180 * kOne, kOne, 0xFF000},
    {255, 0, 255, 300 * kOne, kOne, 0xFF000},
    {0, 0, 0, 0, 0, 0},
    {255, 255, 255, 0, 0, 0xFF000},
    {128, 128, 128, 0, 0, 128 * 4096},
    {1, 1, 1, 0, 0, 4096},
    {255, 128, 0, 31580640, kOne, 0xFF000},     // (128 << 20) / 255 truncated, times 60
    {255, 0, 1, 377240640, kOne, 0xFF000},      // -4112 x 60 (toward zero), plus a circle
    {200, 100, 50, 20971500, 786432, 819200},
    {255, 128, 128, 0, 522231, 0xFF000},
    {1, 2, 3, 220200960, 699050, 12288},
};

// Row {200, 100, 50} shows the arithmetic: the spread is 150, so saturation is 150/200 of kOne,
// 786432. Hue is (50 << 20) / 150, truncated to 349525, times 60, which is 20971500. Value is 200
// x 4096. Truncating before the multiplication by 60 is part of the expected result.
TEST(CreateColor, RgbToHsvTable) {
  for (const RgbHsv& c : kTable) {
    // No expected result is negative, so an output left unwritten fails even in the rows that
    // expect 0.
    int32_t h = -1, s = -1, v = -1;
    CreateColor_RgbToHsv(c.r, c.g, c.b, &h, &s, &v);
    EXPECT_EQ(h, c.h) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_EQ(s, c.s) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_EQ(v, c.v) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
  EXPECT_EQ(CreateColor_Min3(200, 7, 255), 7);
  EXPECT_EQ(CreateColor_Max3(200, 7, 255), 255);
}

TEST(CreateColor, HsvToRgbBackFromTheTable) {
  struct Back {
    int row;
    uint8_t r, g, b;
  };
  // Most colours come back exactly; truncation loses one step in the last two.
  const Back kBack[] = {{0, 255, 0, 0},     {1, 0, 255, 0},       {2, 0, 0, 255},
                        {3, 255, 255, 0},   {4, 0, 255, 255},     {5, 255, 0, 255},
                        {6, 0, 0, 0},       {7, 255, 255, 255},   {8, 128, 128, 128},
                        {9, 1, 1, 1},       {10, 255, 128, 0},    {11, 255, 0, 1},
                        {12, 200, 100, 50}, {13, 255, 128, 127},  {14, 0, 2, 3}};
  for (const Back& b : kBack) {
    const RgbHsv& c = kTable[b.row];
    // 9 occurs in none of the expected colours, so a channel that was not written shows up.
    uint8_t r = 9, g = 9, bl = 9;
    CreateColor_HsvToRgb(c.h, c.s, c.v, &r, &g, &bl);
    EXPECT_EQ(r, b.r) << "row " << b.row;
    EXPECT_EQ(g, b.g) << "row " << b.row;
    EXPECT_EQ(bl, b.b) << "row " << b.row;
  }
}

TEST(CreateColor, HsvToRgbRangesOfHueSaturationAndValue) {
  qvtest::ScratchDir dir;
  uint8_t r, g, b, r2, g2, b2;
  // A negative hue is taken round the circle; 360 and 720 degrees are red again.
  CreateColor_HsvToRgb(-30 * kOne, kOne, 0xFF000, &r, &g, &b);
  CreateColor_HsvToRgb(330 * kOne, kOne, 0xFF000, &r2, &g2, &b2);
  EXPECT_EQ(r, r2);
  EXPECT_EQ(g, g2);
  EXPECT_EQ(b, b2);
  // At 330 degrees the hue is halfway from magenta to red: red is full and blue is half of 255,
  // truncated to 127.
  EXPECT_EQ(r, 255);
  EXPECT_EQ(b, 127);
  for (int32_t h : {360 * kOne, 720 * kOne}) {
    CreateColor_HsvToRgb(h, kOne, 0xFF000, &r, &g, &b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
  }
  // Value above range is held at 0xFFFFF, below at 0; saturation 0 or less is grey.
  CreateColor_HsvToRgb(77 * kOne, 0, 0x300000, &r, &g, &b);
  // The value's top 8 of 20 bits become the grey level: 0xFFFFF >> 12 is 255 and 0x80000 >> 12 is
  // 128. The hue of 77 plays no part without saturation.
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 255);
  EXPECT_EQ(b, 255);
  CreateColor_HsvToRgb(77 * kOne, -5, 0x80000, &r, &g, &b);
  EXPECT_EQ(r, 128);
  EXPECT_EQ(g, 128);
  EXPECT_EQ(b, 128);
  CreateColor_HsvToRgb(77 * kOne, kOne, -100, &r, &g, &b);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 0);

  // More than two circles over, or a hue still negative after one circle: the sector is
  // unknown and nothing is written.
  r = g = b = 7;
  // Taking two circles from 1080 leaves 360, and 360 / 60 is sector 6, one past the last sector,
  // 5. Likewise -400 plus one circle is still -40. Both numbers appear in the log messages checked
  // below.
  CreateColor_HsvToRgb(1080 * kOne, kOne, 0xFF000, &r, &g, &b);
  EXPECT_EQ(r, 7);
  CreateColor_HsvToRgb(-400 * kOne, kOne, 0xFF000, &r, &g, &b);
  EXPECT_EQ(r, 7);
  EXPECT_EQ(g, 7);
  const std::string log = qvtest::ReadFile("QVPCERR.LOG");
  EXPECT_NE(log.find("Unknown color sector 6"), std::string::npos);
  EXPECT_NE(log.find("Bad hue value -40"), std::string::npos);

  // Missing outputs are reported, and nothing is written.
  CreateColor_HsvToRgb(0, kOne, 0xFF000, nullptr, &g, &b);
  int32_t h, s;
  CreateColor_RgbToHsv(1, 2, 3, &h, &s, nullptr);
  // The first string is a copy made before these calls, so the log has to be read again.
  const std::string log2 = qvtest::ReadFile("QVPCERR.LOG");
  EXPECT_NE(log2.find("No pointer to R"), std::string::npos);
  EXPECT_NE(log2.find("No pointer to V"), std::string::npos);
}

// Gives each test a palette node over its own array of 16-bit words. Recolouring writes into that
// array, so the tests set colours and read results in source directly.
class RecolourTest : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;
  uint16_t source[256] = {};
  SPalNode node = {};
  SHsvEntry hsv[256] = {};

  void SetUp() override {
    Mem_CreatePool();
    Init_SplitHeaps(16);
  }
  void TearDown() override {
    if (node.d3dPalette) FreeD3DPalette(node.d3dPalette);
    Mem_DestroyPool();
  }
  // A palette node of n colours over the source words.
  void Make(int n) {
    // The node's flags tell the palette size, 1 for 16 colours and 2 for 256, and must agree with
    // the count given to CreateD3DPalette.
    node.flags = n == 16 ? 1 : 2;
    node.d3dPalette = CreateD3DPalette(1234, source, n);
    ASSERT_NE(node.d3dPalette, nullptr);
  }
  // Takes fresh HSV entries from the current words each time, so a second call would build on the
  // first. Tests that want several recolours of one original call CreateColor_RecolorPalette
  // themselves.
  void Recolour(int32_t hue, int32_t sat, int32_t val, int32_t limit) {
    CreateColor_PaletteToHsv(&node, hsv);
    CreateColor_RecolorPalette(&node, hsv, hue, sat, val, limit);
  }
};

// Each channel has five bits, with red lowest and blue highest. Bit 15 is not part of the colour
// and survives a recolour.
constexpr uint16_t kRed = 0x001F, kGreen = 0x03E0, kBlue = 0x7C00;

TEST_F(RecolourTest, NeutralKeepsColoursButLiftsZeroRedAndKeepsTransparency) {
  source[0] = kRed;
  source[1] = kGreen;
  source[2] = 0x0000;
  source[3] = 0x8000 | kRed;
  source[4] = 0x8000 | kBlue;
  source[5] = 0x7FFF;
  source[6] = 0x8000;
  Make(256);
  // Hue is an offset in degrees, while saturation and value are scales where 128 means unchanged.
  // Even so, a red of 0 comes out as 1, so black 0x0000 becomes 0x0001.
  Recolour(0, 128, 128, 256);
  EXPECT_EQ(source[0], kRed);
  EXPECT_EQ(source[1], kGreen | 1);
  EXPECT_EQ(source[2], 0x0001);
  EXPECT_EQ(source[3], 0x8000 | kRed);
  EXPECT_EQ(source[4], 0x8000 | kBlue | 1);
  EXPECT_EQ(source[5], 0x7FFF);
  EXPECT_EQ(source[6], 0x8001);
}

TEST_F(RecolourTest, HueOffsetAndScales) {
  for (int i = 0; i < 256; i++) source[i] = kRed;
  Make(256);
  CreateColor_PaletteToHsv(&node, hsv);
  EXPECT_EQ(hsv[0].h, 0);
  EXPECT_EQ(hsv[0].s, kOne);
  // A five-bit 31 widens to 31 << 3, which is 248 and not 255.
  EXPECT_EQ(hsv[0].v, 248 * 4096);
  EXPECT_EQ(hsv[0].transparency, 0);

  CreateColor_RecolorPalette(&node, hsv, 120, 128, 128, 256);
  EXPECT_EQ(source[0], kGreen | 1);
  // Only the low 16 bits of an argument count: 65416 is -120, which gives blue.
  CreateColor_RecolorPalette(&node, hsv, 65416, 128, 128, 256);
  EXPECT_EQ(source[0], kBlue | 1);
  CreateColor_RecolorPalette(&node, hsv, -120, 128, 128, 256);
  EXPECT_EQ(source[0], kBlue | 1);
  // No saturation: a grey of the same value.
  CreateColor_RecolorPalette(&node, hsv, 0, 0, 128, 256);
  // All three channels take the value 248, and 248 >> 3 is 31 in each, which is 0x7FFF.
  EXPECT_EQ(source[0], 0x7FFF);
  // Half value: 248 becomes 124.
  CreateColor_RecolorPalette(&node, hsv, 0, 128, 64, 256);
  EXPECT_EQ(source[0], 124 >> 3);
}

TEST_F(RecolourTest, LimitKeepsTheUpperHalf) {
  for (int i = 0; i < 256; i++) source[i] = static_cast<uint16_t>(i < 200 ? kRed : 0x8000 | kRed);
  Make(256);
  // The limit is the first entry left alone: 0 to 127 turn blue, 128 and up keep their words,
  // including bit 15 from 200 on.
  Recolour(240, 128, 128, 128);
  for (int i = 0; i < 128; i++) ASSERT_EQ(source[i], kBlue | 1) << i;
  for (int i = 128; i < 200; i++) ASSERT_EQ(source[i], kRed) << i;
  for (int i = 200; i < 256; i++) ASSERT_EQ(source[i], 0x8000 | kRed) << i;
}

TEST_F(RecolourTest, SixteenColourPaletteAndEntries) {
  // The filler beyond the first 16 words shows that a 16-colour palette is not written past its
  // end, although the limit passed is 256.
  for (int i = 0; i < 256; i++) source[i] = 0x1234;
  for (int i = 0; i < 16; i++) source[i] = kRed;
  Make(16);
  Recolour(120, 128, 128, 256);
  for (int i = 0; i < 16; i++) EXPECT_EQ(source[i], kGreen | 1) << i;
  EXPECT_EQ(source[16], 0x1234);

  SHsvEntry entries[256] = {};
  CreateColor_RgbToHsv(255, 0, 0, &entries[3].h, &entries[3].s, &entries[3].v);
  CreateColor_RgbToHsv(0, 0, 255, &entries[4].h, &entries[4].s, &entries[4].v);
  int32_t hue, sat, val;
  CreateColor_GetHsvEntry(3, entries, &hue, &sat, &val);
  EXPECT_EQ(hue, 0);
  // Saturation and value are scaled by 255 and shifted down 20 bits. Full saturation is exactly 1
  // << 20 and gives 255; full value is only 0xFF000 and gives 254. Hue comes back in whole
  // degrees.
  EXPECT_EQ(sat, 255);
  EXPECT_EQ(val, 254);  // (0xFF000 x 255) >> 20
  CreateColor_GetHsvEntry(4, entries, &hue, &sat, &val);
  EXPECT_EQ(hue, 240);

  CreateColor_RecolorPalette(nullptr, entries, 0, 128, 128, 256);
  CreateColor_RecolorPalette(&node, nullptr, 0, 128, 128, 256);
  CreateColor_GetHsvEntry(0, nullptr, &hue, &sat, &val);
  const std::string log = qvtest::ReadFile("QVPCERR.LOG");
  EXPECT_NE(log.find("Need rectangle of palette"), std::string::npos);
  EXPECT_NE(log.find("No source palette to modify"), std::string::npos);
  EXPECT_NE(log.find("No source palette"), std::string::npos);
}

}  // namespace
