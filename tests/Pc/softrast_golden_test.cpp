#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/Pc/softrast_frame.h"
#include "tests/support/testsupport.h"

// Reviewed pictures of the software rasteriser, compared byte for byte with
// tests/golden/softrast_*.bmp. QV_UPDATE_GOLDEN=1 writes the pictures instead.
namespace {

using namespace softrasttest;

constexpr int W = 160, H = 120;

void ExpectGolden(const Frame& f, const std::string& name) {
  std::string path = std::string(QV_SOURCE_DIR) + "/tests/golden/" + name;
  std::string got = Bmp(f);
  if (getenv("QV_UPDATE_GOLDEN")) {
    qvtest::WriteFile(path, got);
    GTEST_SKIP() << "wrote " << path;
  }
  ASSERT_TRUE(qvtest::FileExists(path)) << path;
  std::string want = qvtest::ReadFile(path);
  ASSERT_EQ(got.size(), want.size()) << path;
  size_t first = 0;
  while (first < got.size() && got[first] == want[first]) first++;
  EXPECT_EQ(first, got.size()) << path << ": first differing byte";
}

class SoftRastGolden : public ::testing::Test {
 protected:
  void SetUp() override {
    SoftRast_Init();
    frame.Begin(W, H);
  }
  Frame frame;
};

// Untextured polygons and lines, opaque, front to back; clipped at every screen edge.
TEST_F(SoftRastGolden, FlatAndShadedPolygonsAndLines) {
  // Overlapping quads: the red one is nearer (submitted first) and keeps the overlap; the green
  // one behind is cut into the pieces left and right of it, the blue one behind both.
  Rect(10, 10, 30, 20, 0xFFE02020u);
  Rect(25, 18, 30, 20, 0xFF20C040u);
  Rect(5, 24, 60, 8, 0xFF3050F0u);
  // A flat triangle, a shaded triangle, a shaded quad and a shaded hexagon.
  FlatPoly({V(70, 8, 0xFFFFC000u), V(100, 14, 0xFFFFC000u), V(78, 36, 0xFFFFC000u)});
  GouraudPoly({V(104, 8, 0xFFFF0000u), V(150, 12, 0xFF00FF00u), V(120, 38, 0xFF0000FFu)});
  GouraudPoly({V(10, 44, 0xFFFFFFFFu), V(50, 44, 0xFFFF0000u), V(50, 70, 0xFF000000u), V(10, 70, 0xFF0000FFu)});
  GouraudPoly({V(80, 42, 0xFFFF8040u), V(96, 50, 0xFF40FF80u), V(96, 64, 0xFF4080FFu), V(80, 72, 0xFFFFFF40u),
               V(64, 64, 0xFF8040FFu), V(64, 50, 0xFF40FFFFu)});
  // A sliver narrower than a pixel: one pixel per row.
  FlatPoly({V(56.2f, 44, 0xFFFFFFFFu), V(56.6f, 44, 0xFFFFFFFFu), V(56.9f, 70, 0xFFFFFFFFu), V(56.4f, 70, 0xFFFFFFFFu)});
  // Lines: flat diagonal, vertical, horizontal; shaded shallow (per-pixel colour) and steep (a
  // flat colour per row); one crossing the right edge.
  Line(104, 44, 0xFFFFFFFFu, 130, 70, 0xFFFFFFFFu);
  Line(108, 44, 0xFFFF00FFu, 108, 70, 0xFFFF00FFu);
  Line(104, 74, 0xFF00FFFFu, 150, 74, 0xFF00FFFFu);
  Line(112, 46, 0xFFFF0000u, 158, 52, 0xFF0000FFu, SOFTRAST_SHADED);
  Line(140, 56, 0xFF00FF00u, 146, 72, 0xFFFF0000u, SOFTRAST_SHADED);
  Line(120, 60, 0xFFFFFF00u, 200, 68, 0xFFFFFF00u);
  // Clipped at every edge: left, top, right, bottom and a corner.
  GouraudPoly({V(-20, 80, 0xFFFF0000u), V(14, 84, 0xFF00FF00u), V(-6, 100, 0xFF0000FFu)});
  FlatPoly({V(30, -15, 0xFF80FF80u), V(50, 6, 0xFF80FF80u), V(22, 6, 0xFF80FF80u)});
  GouraudPoly({V(145, 80, 0xFFFFFFFFu), V(175, 84, 0xFF00FFFFu), V(150, 100, 0xFF000000u)});
  GouraudPoly({V(40, 100, 0xFFFFFF00u), V(70, 104, 0xFFFF00FFu), V(50, 140, 0xFF00FFFFu)});
  FlatPoly({V(120, 100, 0xFFC08040u), V(200, 90, 0xFFC08040u), V(190, 160, 0xFFC08040u)});
  // Behind everything: a dim floor over the lower half.
  Rect(0, 78, W, 42, 0xFF202830u);
  frame.End();
  EXPECT_TRUE(frame.GuardsIntact());
  ExpectGolden(frame, "softrast_flat.bmp");
}

// The four semi-transparency modes, flat and shaded, over opaque stripes; an opaque quad in
// front of a blending one; two blending quads over each other.
TEST_F(SoftRastGolden, SemiTransparencyModes) {
  // In front: an opaque quad that covers part of the first blending quad.
  Rect(4, 4, 16, 16, 0xFFFFFFFFu);
  for (int mode = 0; mode < 4; mode++) {
    uint32_t st = SOFTRAST_SEMITRANS | static_cast<uint32_t>(mode) << SOFTRAST_MODE_SHIFT;
    float x = 10.0f + 38.0f * static_cast<float>(mode);
    Rect(x, 10, 30, 40, 0xFFC06020u, st);
    GouraudPoly({V(x, 60, 0xFFFF0000u), V(x + 30, 60, 0xFF00FF00u), V(x + 30, 100, 0xFF0000FFu),
                 V(x, 100, 0xFFFFFFFFu)},
                st);
  }
  // Two blending quads over each other: the farther is blended first.
  Rect(60, 104, 40, 12, 0xFF0000FFu, SOFTRAST_SEMITRANS | 1 << SOFTRAST_MODE_SHIFT);
  Rect(80, 108, 60, 10, 0xFFFF0000u, SOFTRAST_SEMITRANS);
  // Behind: stripes of grey levels, then the rest a dark blue.
  for (int i = 0; i < 8; i++) {
    uint32_t g = static_cast<uint32_t>(i * 36);
    Rect(0, static_cast<float>(i * 15), W, 8, 0xFF000000u | g << 16 | g << 8 | g);
  }
  Rect(0, 0, W, H, 0xFF102040u);
  frame.End();
  EXPECT_TRUE(frame.GuardsIntact());
  ExpectGolden(frame, "softrast_blend.bmp");
}

// Textured polygons: affine flat and shaded, perspective-correct, wrapping, transparent texels,
// blending textures, and a textured polygon clipped at an edge.
TEST_F(SoftRastGolden, TexturedPolygons) {
  // A 16 x 16 checker of orange and teal with a transparent diagonal cross.
  Texture check(16, 16, [](int x, int y) -> uint16_t {
    if (x == y || x == 15 - y) return 0x0000;
    bool odd = ((x >> 2) ^ (y >> 2)) & 1;
    return odd ? uint16_t(0x8000 | 31 << 10 | 16 << 5 | 2) : uint16_t(0x8000 | 2 << 10 | 24 << 5 | 24);
  });
  // A 32 x 8 opaque gradient.
  Texture grad(32, 8, [](int x, int y) -> uint16_t { return uint16_t(0x8000 | x << 10 | (y * 4) << 5 | (31 - x)); });
  // Affine, flat white and flat dimmed.
  TexPoly({TV(4, 4, 0, 0), TV(36, 4, 1, 0), TV(36, 36, 1, 1), TV(4, 36, 0, 1)}, check);
  TexPoly({TV(40, 4, 0, 0, 0xFF808080u), TV(72, 4, 1, 0, 0xFF808080u), TV(72, 36, 1, 1, 0xFF808080u),
           TV(40, 36, 0, 1, 0xFF808080u)},
          check);
  // Shaded, and rotated with wrapping coordinates (the texture repeats twice).
  GouraudTexPoly({TV(76, 4, 0, 0, 0xFFFF0000u), TV(108, 4, 1, 0, 0xFF00FF00u), TV(108, 36, 1, 1, 0xFF0000FFu),
                  TV(76, 36, 0, 1, 0xFFFFFFFFu)},
                 check);
  TexPoly({TV(128, 2, 0, 0), TV(156, 20, 2, 0), TV(138, 40, 2, 2), TV(112, 22, 0, 2)}, check);
  // Perspective: a floor receding from w 1.0 at the bottom to w 0.25 at the top; u and v
  // arrive multiplied by w.
  auto pv = [](float x, float y, float u, float v, float w, uint32_t c = 0xFFFFFFFFu) {
    return TV(x, y, u * w, v * w, c, w);
  };
  TexPoly({pv(40, 44, 0, 0, 0.25f), pv(60, 44, 1, 0, 0.25f), pv(80, 84, 1, 1, 1.0f), pv(20, 84, 0, 1, 1.0f)}, check,
          SOFTRAST_PERSPECTIVE);
  // The same floor shaded, with the gradient.
  GouraudTexPoly({pv(110, 44, 0, 0, 0.25f, 0xFF4040FFu), pv(130, 44, 1, 0, 0.25f, 0xFF4040FFu),
                  pv(150, 84, 1, 1, 1.0f, 0xFFFFFFFFu), pv(90, 84, 0, 1, 1.0f, 0xFFFFFFFFu)},
                 grad, SOFTRAST_PERSPECTIVE);
  // Blending textures in the four modes over the stripes, the transparent cross showing them.
  for (int mode = 0; mode < 4; mode++) {
    uint32_t st = SOFTRAST_SEMITRANS | static_cast<uint32_t>(mode) << SOFTRAST_MODE_SHIFT;
    float x = 4.0f + 30.0f * static_cast<float>(mode);
    TexPoly({TV(x, 90, 0, 0), TV(x + 24, 90, 1, 0), TV(x + 24, 114, 1, 1), TV(x, 114, 0, 1)}, check, st);
  }
  // Clipped at the right edge.
  GouraudTexPoly({TV(128, 92, 0, 0, 0xFFFFFFFFu), TV(180, 92, 2, 0, 0xFF808080u), TV(180, 118, 2, 1),
                  TV(128, 118, 0, 1, 0xFF808080u)},
                 grad);
  // Behind: stripes.
  for (int i = 0; i < 12; i++) {
    uint32_t c = (i & 1) ? 0xFF304060u : 0xFFB0B0B0u;
    Rect(0, static_cast<float>(i * 10), W, 10, c);
  }
  frame.End();
  EXPECT_TRUE(frame.GuardsIntact());
  ExpectGolden(frame, "softrast_textured.bmp");
}

}  // namespace
