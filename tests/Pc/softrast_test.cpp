#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Pc/d3dpoly.h"
#include "Pc/display.h"
#include "core/memory.h"
#include "render/ordertable.h"
#include "tests/Pc/softrast_frame.h"

namespace {

using namespace softrasttest;

constexpr int W = 64, H = 48;
constexpr uint16_t WHITE = 0xFFFF;

class SoftRast : public ::testing::Test {
 protected:
  void SetUp() override {
    SoftRast_Init();
    frame.Begin(W, H);
  }
  Frame frame;
};

int Red(uint16_t entry) { return entry >> 11; }
int Green(uint16_t entry) { return (entry >> 5) & 63; }
int Blue(uint16_t entry) { return entry & 31; }

TEST_F(SoftRast, ColourTablesHoldEachResultInThreePositions) {
  struct Case {
    int mode, d, s, red, green, blue;
  };
  const Case cases[] = {
      {1, 20, 20, 31, 63, 31},  // add, clamped
      {1, 10, 5, 15, 30, 15},
      {2, 10, 20, 0, 0, 0},     // subtract, source larger: 0
      {2, 20, 10, 10, 20, 10},
      {0, 20, 10, 15, 30, 15},  // average
      {0, 31, 31, 31, 63, 31},
      {3, 20, 8, 22, 45, 22},   // destination plus a quarter of the source
      {3, 31, 31, 31, 63, 31},
  };
  for (const Case& c : cases) {
    uint16_t e = SoftRastBlend[c.mode][c.d * 32 + c.s];
    EXPECT_EQ(Red(e), c.red) << c.mode << " " << c.d << " " << c.s;
    EXPECT_EQ(Green(e), c.green) << c.mode << " " << c.d << " " << c.s;
    EXPECT_EQ(Blue(e), c.blue) << c.mode << " " << c.d << " " << c.s;
  }
  // Modulate: texel channel times intensity / 255.
  EXPECT_EQ(SoftRastModulate[31 * 256 + 255], 0xFFFF);
  EXPECT_EQ(SoftRastModulate[0 * 256 + 255], 0);
  EXPECT_EQ(SoftRastModulate[31 * 256 + 0], 0);
  uint16_t half = SoftRastModulate[16 * 256 + 128];
  EXPECT_EQ(Red(half), 8);
  EXPECT_EQ(Green(half), 16);
  EXPECT_EQ(Blue(half), 8);
  // The grid texture.
  EXPECT_EQ(SoftRastGridTexels[0], 0xFFFF);
  EXPECT_EQ(SoftRastGridTexels[1 * 64 + 1], 0x801F);
  EXPECT_EQ(SoftRastGridTexels[5 * 64 + 8], 0xFFFF);
}

TEST_F(SoftRast, OffScreenAndDegeneratePolygonsDrawNothing) {
  struct Case {
    const char* what;
    std::vector<SD3dpolyVertex> v;
  };
  const Case cases[] = {
      {"left of the screen", {V(-30, 5), V(-1, 10), V(-20, 30)}},
      {"right of the screen", {V(W, 5), V(W + 30, 10), V(W + 5, 30)}},
      {"above", {V(5, -30), V(30, -1), V(10, -20)}},
      {"below", {V(5, H), V(30, H + 10), V(10, H + 1)}},
      {"two vertices", {V(5, 5), V(30, 30)}},
      {"one row of height zero", {V(5, 10), V(30, 10.5f), V(20, 10.9f)}},
      {"collinear on a row", {V(5, 10), V(15, 10), V(30, 10)}},
      {"spanning the screen's corners outside", {V(-10, -10), V(-5, -10), V(-10, H + 10)}},
      {"a vertex without a position", {V(5, 5), V(NAN, 10), V(20, 30)}},
      {"a vertex at infinity", {V(5, 5), V(INFINITY, 10), V(20, 30)}},
  };
  for (const Case& c : cases) {
    frame.Begin(W, H);
    FlatPoly(c.v);
    EXPECT_EQ(SoftRastSpansUsed, 0) << c.what;
    frame.End();
    EXPECT_EQ(frame.Count(0), W * H) << c.what;
    EXPECT_TRUE(frame.GuardsIntact()) << c.what;
  }
  // No vertices, a count below 3, a frame that was not begun.
  SoftRast_DrawFlatPoly(nullptr, 3, 0.5f, 0);
  SD3dpolyVertex v[3] = {V(1, 1), V(20, 1), V(1, 20)};
  SoftRast_DrawFlatPoly(v, 0, 0.5f, 0);
  SoftRast_DrawFlatPoly(v, -4, 0.5f, 0);
  EXPECT_EQ(SoftRastSpansUsed, 0);
  SoftRast_BeginFrame(nullptr, W, H, W * 2);
  SoftRast_DrawFlatPoly(v, 3, 0.5f, 0);
  SoftRast_EndFrame();
  EXPECT_EQ(SoftRastSpansUsed, 0);
}

TEST_F(SoftRast, PolygonsAreClippedAtEveryEdge) {
  struct Case {
    const char* what;
    float x, y, w, h;
    std::vector<int> bounds;
    int pixels;
  };
  const Case cases[] = {
      {"left", -10, 5, 20, 10, {0, 5, 9, 14}, 100},
      {"right", W - 10, 5, 20, 10, {W - 10, 5, W - 1, 14}, 100},
      {"top", 5, -10, 10, 20, {5, 0, 14, 9}, 100},
      {"bottom", 5, H - 10, 10, 20, {5, H - 10, 14, H - 1}, 100},
      {"bottom-right corner", W - 5, H - 5, 10, 10, {W - 5, H - 5, W - 1, H - 1}, 25},
      {"top-left corner", -5, -5, 10, 10, {0, 0, 4, 4}, 25},
      {"every edge", -100, -100, W + 200, H + 200, {0, 0, W - 1, H - 1}, W * H},
      {"inside", 3, 4, 5, 6, {3, 4, 7, 9}, 30},
  };
  for (const Case& c : cases) {
    frame.Begin(W, H);
    Rect(c.x, c.y, c.w, c.h, 0xFFFFFFFFu);
    frame.End();
    EXPECT_EQ(frame.BoundsNot(0), c.bounds) << c.what;
    EXPECT_EQ(frame.Count(WHITE), c.pixels) << c.what;
    EXPECT_TRUE(frame.GuardsIntact()) << c.what;
  }
  // A clipped shaded polygon keeps its colours where it is cut: a left-to-right ramp from black
  // at x = -32 to white at x = 32 is mid-grey at the left edge.
  frame.Begin(W, H);
  GouraudPoly({V(-32, 0, 0xFF000000u), V(32, 0, 0xFFFFFFFFu), V(32, 4, 0xFFFFFFFFu), V(-32, 4, 0xFF000000u)});
  frame.End();
  EXPECT_NEAR(frame.At(0, 1) >> 11, 16, 1);
  EXPECT_NEAR(frame.At(31, 1) >> 11, 31, 1);
}

TEST_F(SoftRast, ASpanNarrowerThanAPixelIsOnePixelWide) {
  FlatPoly({V(10.7f, 2), V(10.9f, 2), V(10.9f, 6), V(10.7f, 6)});
  frame.End();
  EXPECT_EQ(frame.Count(WHITE), 4);
  for (int y = 2; y < 6; y++) EXPECT_EQ(frame.At(10, y), WHITE) << y;
  // A polygon's bottom row is not drawn, its top row is.
  frame.Begin(W, H);
  Rect(20, 10, 4, 3, 0xFFFFFFFFu);
  frame.End();
  EXPECT_EQ(frame.BoundsNot(0), (std::vector<int>{20, 10, 23, 12}));
}

TEST_F(SoftRast, TheNearerOpaqueSpanKeepsTheOverlap) {
  // The red quad (submitted first) is nearer; the green one behind is cut around it.
  Rect(10, 0, 10, 4, 0xFFFF0000u);
  Rect(4, 0, 30, 4, 0xFF00FF00u);
  // Row 1 holds three spans in x order: green 4..10, red 10..20, green 20..34.
  std::vector<std::vector<int>> spans;
  for (const SSoftRastSpan* s = SoftRastRows[1].opaque; s; s = s->next) {
    spans.push_back({s->xStart, s->xEnd, s->length});
    if (s->next) {
      EXPECT_EQ(s->next->previous, s);
    }
  }
  EXPECT_EQ(spans, (std::vector<std::vector<int>>{{4, 10, 6}, {10, 20, 10}, {20, 34, 14}}));
  frame.End();
  EXPECT_EQ(frame.At(9, 1), Rgb(0xFF00FF00u));
  EXPECT_EQ(frame.At(10, 1), Rgb(0xFFFF0000u));
  EXPECT_EQ(frame.At(19, 1), Rgb(0xFFFF0000u));
  EXPECT_EQ(frame.At(20, 1), Rgb(0xFF00FF00u));
  EXPECT_EQ(frame.At(33, 1), Rgb(0xFF00FF00u));
  EXPECT_EQ(frame.At(34, 1), 0);
}

TEST_F(SoftRast, SpansHiddenByARunOfTouchingSpansAreDropped) {
  Rect(10, 0, 5, 1, 0xFFFF0000u);
  Rect(15, 0, 5, 1, 0xFF00FF00u);
  Rect(20, 0, 5, 1, 0xFF0000FFu);
  int used = SoftRastSpansUsed;
  Rect(11, 0, 13, 1, 0xFFFFFFFFu);  // within the run: hidden, given back
  EXPECT_EQ(SoftRastSpansUsed, used);
  Rect(12, 0, 20, 1, 0xFFFFFFFFu);  // starts within the run: only 25..32 is left
  const SSoftRastSpan* last = SoftRastRows[0].opaque;
  while (last->next) last = last->next;
  EXPECT_EQ(last->xStart, 25);
  EXPECT_EQ(last->xEnd, 32);
  frame.End();
  EXPECT_EQ(frame.At(24, 0), Rgb(0xFF0000FFu));
  EXPECT_EQ(frame.At(25, 0), WHITE);
  EXPECT_EQ(frame.Count(WHITE), 7);
}

TEST_F(SoftRast, CutShadedSpansKeepTheirColours) {
  // The ramp drawn alone, then behind two nearer quads that cut it in three.
  auto ramp = [] {
    GouraudPoly({V(0, 0, 0xFF000000u), V(62, 0, 0xFFFFFFFFu), V(62, 2, 0xFFFFFFFFu), V(0, 2, 0xFF000000u)});
  };
  ramp();
  frame.End();
  std::vector<uint16_t> alone;
  for (int x = 0; x < W; x++) alone.push_back(frame.At(x, 0));
  frame.Begin(W, H);
  Rect(13, 0, 7, 2, 0xFF0000FFu);
  Rect(40, 0, 3, 2, 0xFF0000FFu);
  ramp();
  frame.End();
  for (int x = 0; x < 62; x++) {
    if ((x >= 13 && x < 20) || (x >= 40 && x < 43)) continue;
    EXPECT_NEAR(frame.At(x, 0) >> 11, alone[x] >> 11, 1) << x;
    EXPECT_NEAR((frame.At(x, 0) >> 5) & 63, (alone[x] >> 5) & 63, 1) << x;
  }
}

TEST_F(SoftRast, BlendingSpansAreCutAndFilledAfterTheOpaqueOnes) {
  uint32_t add = SOFTRAST_SEMITRANS | 1 << SOFTRAST_MODE_SHIFT;
  // An opaque quad in front of a blending one, and behind it an opaque floor submitted last.
  Rect(0, 0, 8, 2, 0xFFFF0000u);
  Rect(0, 0, 16, 2, 0xFF000080u, add);
  Rect(0, 0, W, 2, 0xFF008000u);
  EXPECT_EQ(SoftRastRows[0].blend->xStart, 8);
  EXPECT_EQ(SoftRastRows[0].blend->xEnd, 16);
  EXPECT_EQ(SoftRastRows[0].blend->next, nullptr);
  frame.End();
  EXPECT_EQ(frame.At(7, 0), Rgb(0xFFFF0000u));  // the nearer opaque quad
  // Blue added over the floor, through 5-bit channels: green 32 of 63 comes back as 33.
  EXPECT_EQ(frame.At(8, 0), 33 << 5 | 16);
  EXPECT_EQ(frame.At(16, 0), Rgb(0xFF008000u));  // the floor
}

TEST_F(SoftRast, EachSemiTransparencyModeBlendsThroughItsTable) {
  // Destination 5-6-5 (20, 40, 11) and a source of the same 5-bit values (20, 20, 11).
  const uint16_t dst = 20 << 11 | 40 << 5 | 11;
  const uint32_t src = 0xFFA0A058u;
  struct Case {
    int mode;
    uint16_t want;
  };
  const Case cases[] = {
      {0, 20 << 11 | 41 << 5 | 11},  // average
      {1, 31 << 11 | 63 << 5 | 22},  // add
      {2, 0},                        // subtract
      {3, 25 << 11 | 51 << 5 | 14},  // add a quarter
  };
  Texture tex(4, 4, [](int, int) -> uint16_t { return 0x8000 | 20 << 10 | 20 << 5 | 11; });
  for (const Case& c : cases) {
    uint32_t flags = SOFTRAST_SEMITRANS | static_cast<uint32_t>(c.mode) << SOFTRAST_MODE_SHIFT;
    frame.Begin(W, H);
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 32; x++) frame.Ref(x, y) = dst;
    Rect(0, 0, 8, 4, src, flags);
    GouraudPoly({V(8, 0, src), V(16, 0, src), V(16, 4, src), V(8, 4, src)}, flags);
    TexPoly({TV(16, 0, 0, 0), TV(24, 0, 1, 0), TV(24, 4, 1, 1), TV(16, 4, 0, 1)}, tex, flags);
    GouraudTexPoly({TV(24, 0, 0, 0), TV(32, 0, 1, 0), TV(32, 4, 1, 1), TV(24, 4, 0, 1)}, tex, flags);
    frame.End();
    EXPECT_EQ(frame.At(3, 2), c.want) << "flat, mode " << c.mode;
    EXPECT_EQ(frame.At(11, 2), c.want) << "shaded, mode " << c.mode;
    EXPECT_EQ(frame.At(19, 2), c.want) << "textured, mode " << c.mode;
    EXPECT_EQ(frame.At(27, 2), c.want) << "shaded textured, mode " << c.mode;
  }
}

TEST_F(SoftRast, TransparentTexelsLeaveThePixel) {
  // Left half of the texture transparent; the rest opaque red.
  Texture tex(4, 4, [](int x, int) -> uint16_t { return x < 2 ? 0x7FFF : 0x8000 | 31 << 10; });
  for (uint32_t flags : {0u, uint32_t(SOFTRAST_SEMITRANS | 1 << SOFTRAST_MODE_SHIFT)}) {
    frame.Begin(W, H);
    TexPoly({TV(0, 0, 0, 0), TV(8, 0, 1, 0), TV(8, 4, 1, 1), TV(0, 4, 0, 1)}, tex, flags);
    // The texture has transparent texels: its spans are in the blend list, and hide nothing.
    EXPECT_EQ(SoftRastRows[1].opaque, nullptr);
    ASSERT_NE(SoftRastRows[1].blend, nullptr);
    EXPECT_TRUE(SoftRastRows[1].blend->flags & SOFTRAST_TRANSPARENT);
    Rect(0, 0, 8, 4, 0xFF0000FFu);
    frame.End();
    EXPECT_EQ(frame.At(1, 1), Rgb(0xFF0000FFu)) << flags;
    EXPECT_EQ(frame.At(3, 1), Rgb(0xFF0000FFu)) << flags;
    EXPECT_EQ(frame.At(4, 1), flags ? uint16_t(0xF81F) : uint16_t(0xF800)) << flags;
  }
  // An opaque texture goes to the opaque list.
  Texture solid(4, 4, [](int, int) -> uint16_t { return 0x8000 | 31 << 10; });
  frame.Begin(W, H);
  TexPoly({TV(0, 0, 0, 0), TV(8, 0, 1, 0), TV(8, 4, 1, 1), TV(0, 4, 0, 1)}, solid);
  EXPECT_NE(SoftRastRows[1].opaque, nullptr);
  EXPECT_EQ(SoftRastRows[1].blend, nullptr);
}

TEST_F(SoftRast, TexelAddressesWrapInBothDirections) {
  // An 8 x 2 texture whose texel (x, y) has red x and blue y; white light leaves them as they are.
  Texture tex(8, 2, [](int x, int y) -> uint16_t { return uint16_t(0x8000 | x << 10 | y); });
  // 16 x 4 pixels over u 0..2 and v -1..1: every pixel samples texel (x mod 8, y mod 2).
  TexPoly({TV(0, 0, 0, -1), TV(16, 0, 2, -1), TV(16, 4, 2, 1), TV(0, 4, 0, 1)}, tex);
  frame.End();
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 16; x++) {
      EXPECT_EQ(frame.At(x, y) >> 11, x % 8) << x << "," << y;
      EXPECT_EQ(frame.At(x, y) & 31, y % 2) << x << "," << y;
    }
  // Flat light modulates each channel: half intensity halves red.
  frame.Begin(W, H);
  TexPoly({TV(0, 0, 0, 0, 0xFF808080u), TV(16, 0, 2, 0, 0xFF808080u), TV(16, 4, 2, 1, 0xFF808080u),
           TV(0, 4, 0, 1, 0xFF808080u)},
          tex);
  frame.End();
  EXPECT_EQ(frame.At(7, 0) >> 11, 4);  // 7 x 128/255, nearest
}

TEST_F(SoftRast, PerspectiveTexturesAreExactEverySixteenPixels) {
  // Texel x of a 64 x 1 texture has red x AND 31 and green x >> 5 (in the 5-bit channel).
  Texture tex(64, 1, [](int x, int) -> uint16_t { return uint16_t(0x8000 | (x & 31) << 10 | (x >> 5) << 5); });
  // w runs from 1 to 0.25 across 64 pixels; u from 0 to 1 (arriving as u x w).
  TexPoly({TV(0, 0, 0, 0, 0xFFFFFFFFu, 1.0f), TV(64, 0, 0.25f, 0, 0xFFFFFFFFu, 0.25f),
           TV(64, 2, 0.25f, 0, 0xFFFFFFFFu, 0.25f), TV(0, 2, 0, 0, 0xFFFFFFFFu, 1.0f)},
          tex, SOFTRAST_PERSPECTIVE);
  frame.End();
  auto texel = [&](int x) {
    uint16_t p = frame.At(x, 0);
    return (p >> 11) + 32 * ((p >> 6) & 31);
  };
  for (int x : {0, 16, 32, 48}) {
    double uw = 0.25 * x / 64.0, w = 1.0 - 0.75 * x / 64.0;
    EXPECT_EQ(texel(x), static_cast<int>(uw / w * 64.0)) << x;
  }
  // Affine would have sampled texel 16 at pixel 16.
  EXPECT_EQ(texel(16), 4);
}

TEST_F(SoftRast, Lines) {
  struct Case {
    const char* what;
    float x0, y0, x1, y1;
    std::vector<std::pair<int, int>> pixels;
  };
  const Case cases[] = {
      {"horizontal", 2, 5, 6, 5, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
      {"horizontal, reversed", 6, 5, 2, 5, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
      {"vertical", 5, 2, 5, 5, {{5, 2}, {5, 3}, {5, 4}, {5, 5}}},
      {"diagonal", 0, 0, 4, 4, {{0, 0}, {0, 1}, {1, 2}, {2, 3}, {3, 4}}},
      {"rising", 0, 4, 4, 0, {{0, 4}, {0, 3}, {1, 2}, {2, 1}, {3, 0}}},
      {"a point", 7, 7, 7, 7, {{7, 7}}},
      {"off the left edge", -10, 5, 2, 5, {{0, 5}, {1, 5}}},
      {"past the bottom", 5, H - 2, 5, H + 10, {{5, H - 2}, {5, H - 1}}},
      {"past the right edge", W - 2, 3, W + 10, 3, {{W - 2, 3}, {W - 1, 3}}},
      {"both ends left", -10, 5, -2, 20, {}},
      {"both ends below", 3, H, 30, H + 5, {}},
      {"an end without a position", 3, 3, NAN, 9, {}},
  };
  for (const Case& c : cases) {
    frame.Begin(W, H);
    Line(c.x0, c.y0, 0xFFFFFFFFu, c.x1, c.y1, 0xFFFFFFFFu);
    frame.End();
    EXPECT_EQ(frame.Count(WHITE), static_cast<int>(c.pixels.size())) << c.what;
    for (auto [x, y] : c.pixels) EXPECT_EQ(frame.At(x, y), WHITE) << c.what << " " << x << "," << y;
    EXPECT_TRUE(frame.GuardsIntact()) << c.what;
  }
  // Lines are opaque spans: a nearer line hides a farther one where they cross.
  frame.Begin(W, H);
  Line(0, 10, 0xFFFF0000u, 20, 10, 0xFFFF0000u);
  Line(10, 0, 0xFF00FF00u, 10, 20, 0xFF00FF00u);
  frame.End();
  EXPECT_EQ(frame.At(10, 10), Rgb(0xFFFF0000u));
  EXPECT_EQ(frame.At(10, 9), Rgb(0xFF00FF00u));
}

TEST_F(SoftRast, ShadedLinesInterpolateTheirColour) {
  // Steep: one flat colour per row, channel x 31 (or 63) truncated; red to blue over 8 rows.
  Line(4, 0, 0xFFFF0000u, 5, 7, 0xFF0000FFu, SOFTRAST_SHADED);
  // Shallow (runs of 3 pixels or more): the shaded fill along each row.
  Line(0, 20, 0xFF000000u, 31, 20, 0xFFFFFFFFu, SOFTRAST_SHADED);
  // Flat lines take the first end's colour.
  Line(40, 30, 0xFF00FF00u, 30, 30, 0xFFFF0000u);
  frame.End();
  EXPECT_EQ(frame.At(4, 0), 31 << 11);
  float t = 7.0f / 8.0f;
  uint16_t last = static_cast<uint16_t>(static_cast<int>((1 - t) * 31) << 11 | static_cast<int>(t * 31));
  EXPECT_EQ(frame.At(4, 7) | frame.At(5, 7), last);
  EXPECT_EQ(frame.At(0, 20), 0);
  EXPECT_GE(frame.At(30, 20) >> 11, 29);
  for (int x = 1; x < 31; x++) EXPECT_GE(frame.At(x, 20), frame.At(x - 1, 20)) << x;
  EXPECT_EQ(frame.At(35, 30), Rgb(0xFF00FF00u));
}

TEST_F(SoftRast, FrameStartClearsTheRowsAndFollowsTheHeight) {
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) frame.Ref(x, y) = 0x1234;
  SoftRast_ClearFrame(0x5555);
  EXPECT_EQ(frame.Count(0x5555), W * H);
  EXPECT_TRUE(frame.GuardsIntact());
  Rect(0, 0, 4, 4, 0xFFFFFFFFu);
  // A taller frame reallocates the row table and clears the spans of the last one.
  Frame tall;
  tall.Begin(32, 200);
  EXPECT_EQ(SoftRastSpansUsed, 0);
  EXPECT_EQ(tall.Count(0), 32 * 200);
  Rect(0, 190, 40, 4, 0xFFFFFFFFu);
  tall.End();
  EXPECT_EQ(tall.Count(WHITE), 32 * 4);
  EXPECT_TRUE(tall.GuardsIntact());
}

TEST_F(SoftRast, AnExhaustedSpanPoolDropsTheRestOfTheFrame) {
  // Blending one-row polygons never touch the opaque lists: each takes exactly one span.
  const uint32_t st = SOFTRAST_SEMITRANS;
  SD3dpolyVertex v[3];
  for (int i = 0; i < SOFTRAST_SPAN_POOL + 1000; i++) {
    float y = static_cast<float>(i % H), x = static_cast<float>(i % (W - 4));
    v[0] = V(x, y, 0xFF202020u);
    v[1] = V(x + 4, y, 0xFF202020u);
    v[2] = V(x + 2, y + 1, 0xFF202020u);
    SoftRast_DrawFlatPoly(v, 3, 0.5f, st);
  }
  EXPECT_EQ(SoftRastSpansUsed, SOFTRAST_SPAN_POOL);
  frame.End();
  EXPECT_TRUE(frame.GuardsIntact());
}

// Through the primitive renderer's software mode: the walk goes front to back, and the
// records arrive at the rasteriser with their colours and kinds.
TEST(SoftRastRenderer, ConsoleRecordsAndPcPolygonsReachTheFrame) {
  Mem_CreatePool();
  SoftwareRenderer = 1;
  ScreenWidth = W;
  ScreenHeight = H;
  D3dpoly_Init();
  for (uint32_t i = 0; i < 256; i++) {  // identity gamma, whatever the display's
    D3dpolyGammaR[i] = i << 16;
    D3dpolyGammaG[i] = i << 8;
    D3dpolyGammaB[i] = i;
  }
  SOTEntry* table = reinterpret_cast<SOTEntry*>(MemoryPool + 1024);
  D3dpoly_ClearOTagR(table, 8);
  pNextPrim = MemoryPool + 64 * 1024;
  GPolyBufferEnd = pNextPrim + 32 * 1024;
  auto quad = [&](int entry, int x, uint8_t r, uint8_t g, uint8_t b) {
    SPrimFlatQuad* p = Prim_Alloc<SPrimFlatQuad>();
    *p = {};
    p->hdr.code = PRIM_FLAT_QUAD;
    p->hdr.r = r;
    p->hdr.g = g;
    p->hdr.b = b;
    p->xy0 = {int16_t(x), 0};
    p->xy1 = {int16_t(x + 20), 0};
    p->xy2 = {int16_t(x), 10};
    p->xy3 = {int16_t(x + 20), 10};
    p->depth = 0.5f;
    Prim_Link(&table[entry], p);
  };
  quad(6, 0, 255, 0, 0);   // far
  quad(2, 10, 0, 255, 0);  // near: drawn over the far one
  SPrimPcPoly* poly = Prim_Alloc<SPrimPcPoly>();
  memset(poly, 0, sizeof(*poly));
  poly->hdr.code = PRIM_PC_POLY;
  poly->flags = PCPOLY_NO_FOG | PCPOLY_SEMITRANS | 1 << 7;  // add
  poly->count = 4;
  SPcPolyFlatVertex* pv = poly->Flat();
  pv[0] = {0, 20, 0.5f, 1, 0xFF000080u};
  pv[1] = {40, 20, 0.5f, 1, 0xFF000080u};
  pv[2] = {40, 30, 0.5f, 1, 0xFF000080u};
  pv[3] = {0, 30, 0.5f, 1, 0xFF000080u};
  Prim_Link(&table[1], poly);
  SPrimTile* floor = Prim_Alloc<SPrimTile>();
  *floor = {};
  floor->hdr.code = PRIM_TILE;
  floor->hdr.r = 128;
  floor->xy = {0, 20};
  floor->w = 40;
  floor->h = 10;
  floor->depth = 0.5f;
  Prim_Link(&table[7], floor);

  Frame frame;
  frame.Begin(W, H);
  D3dpoly_DrawOTag(&table[7]);
  frame.End();
  EXPECT_EQ(frame.At(5, 5), Rgb(0xFFFF0000u));
  EXPECT_EQ(frame.At(15, 5), Rgb(0xFF00FF00u));
  EXPECT_EQ(frame.At(29, 5), Rgb(0xFF00FF00u));
  EXPECT_EQ(frame.At(30, 5), 0);
  EXPECT_EQ(frame.At(5, 25), Rgb(0xFF800080u));  // the blue polygon added over the red tile
  SoftwareRenderer = 0;
  Mem_DestroyPool();
}

}  // namespace
