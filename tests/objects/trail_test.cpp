// Trails and textured ribbons: the constructors' checks, the screen normal of a segment, and
// what a ribbon's Draw links into the ordering table: four quads and three state records per
// segment, their corners, colours and texture coordinates, the v scroll along the ribbon,
// points outside the depth range, too-short segments, the wobble and the primitive area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Pc/qvstub.h"
#include "core/gamemain.h"
#include "objects/trail.h"
#include "tests/objects/bit_fixture.h"

using namespace bittest;

namespace {

class Ribbons : public BitTest {
 protected:
  STextureNode* node = nullptr;
  void SetUp() override {
    BitTest::SetUp();
    LoadSequences({{"ribbon", {FrameWord(0, 0, 64, 64)}}});
    node = FrameTexture(0);
    ASSERT_NE(node, nullptr);
    node->u0 = 72;   // the texture's corner, so that the window word has bits to show
    node->v0 = 136;
    GLevelFrameCount = 0;
  }
  // A ribbon whose points lie along x at one depth, 200 world units apart.
  CTexturedRibbon* Row(int n, int z = 400) {
    CTexturedRibbon* r = new CTexturedRibbon(n, 0);
    r->SetTexture(0x500);
    r->SetWidths(10, 30);
    r->SetColours(200, 100, 50, 40, 20, 10);
    for (int i = 0; i < n; i++) r->mPoints[i].pos = V(-400 + 200 * i, 0, z);
    return r;
  }
  static SPrimXY Screen(const CVector& p) {
    SBitPoint s;
    BitRender_Project(p, &s);
    return SPrimXY{s.sx, s.sy};
  }
  static SPrimGouraudTexQuad* Quad(SPrimHeader* h) { return reinterpret_cast<SPrimGouraudTexQuad*>(h); }
  static void ExpectXY(const SPrimXY& a, int x, int y) {
    EXPECT_EQ(a.x, x);
    EXPECT_EQ(a.y, y);
  }
  uint32_t WindowOn() const {
    return 0xE2000318u | ((static_cast<uint32_t>((node->v0 & 0xF8) << 5) | (node->u0 & 0xF8)) << 7);
  }
};

TEST_F(Ribbons, ConstructionChecks) {
  struct Case {
    int n, leave, count;
    const char* message;  // null: nothing reported
  };
  const std::vector<Case> cases = {
      {2, 0, 2, nullptr},
      {36, 1, 36, nullptr},
      {1, 0, 2, "NumPoints must be at least 2"},
      {37, 0, 36, "NumPoints too big for buffer."},
      {10, 2, 10, "LeaveTrail must be 0 or 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const size_t before = Log().size();
    CTexturedRibbon* r = new CTexturedRibbon(c.n, c.leave);
    CTrail* t = new CTrail(c.n, c.leave);
    const std::string log = Log().substr(before);
    if (c.message) {
      EXPECT_NE(log.find(c.message), std::string::npos);
    } else {
      EXPECT_EQ(log.find("ASSERT"), std::string::npos) << log;
    }
    EXPECT_EQ(r->mPointCount, c.count);
    EXPECT_EQ(t->mPointCount, c.count);
    EXPECT_EQ(r->mVStep, 8);
    EXPECT_EQ(r->mTexture, nullptr);
    for (int i = 0; i < c.count; i++) {
      EXPECT_EQ(r->mPoints[i].inner, 0);
      EXPECT_EQ(r->mPoints[i].outer, 0);
    }
    EXPECT_EQ(Members(SpecialDisplayList), (std::vector<CBit*>{t, r}));
    delete r;
    delete t;
    EXPECT_EQ(SpecialDisplayList, nullptr);
    EXPECT_EQ(NumBits, 0);
  }
}

TEST_F(Ribbons, TextureLookupAndMissingTexture) {
  CTexturedRibbon* r = Row(3);
  EXPECT_EQ(r->mTexture, node);
  r->SetTexture(0x1234);
  EXPECT_EQ(r->mTexture, nullptr);
  EXPECT_NE(Log().find("Could not find texture for ribbon"), std::string::npos);
  Bit_DrawAll();
  EXPECT_NE(Log().find("CTexturedRibbon has no texture set"), std::string::npos);
  EXPECT_TRUE(All().empty());
  EXPECT_EQ(Used(), 0);
}

TEST_F(Ribbons, EdgeNormals) {
  struct Case {
    int dx, dy, min;
    int offA, offB;
    int nx, ny;
  };
  const std::vector<Case> cases = {
      {512, 0, 4, 0, 0, 0, -64},     // along x: dx' = 320
      {-512, 0, 4, 0, 0, 0, 64},
      {0, 100, 4, 0, 0, 102, 0},     // (100 x 64 / 100) x 512 / 320
      {80, 50, 4, 0, 0, 67, -42},    // dx' = 50, length 75
      {0, 3, 4, 0, 0, 0, 0},         // shorter than the minimum
      {0, 3, 2, 0, 0, 102, 0},
      {6, 0, 4, 0, 0, 0, 0},         // dx' = 3
      {512, 0, 4, 1, 0, 0, 0},       // either end off
      {512, 0, 4, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SRibbonScreen s[2]{};
    s[0].xy = {100, 100};
    s[1].xy = {static_cast<int16_t>(100 + c.dx), static_cast<int16_t>(100 + c.dy)};
    s[0].off = c.offA;
    s[1].off = c.offB;
    int32_t nx = -1, ny = -1;
    Bit_EdgeNormal(s, &nx, &ny, c.min);
    EXPECT_EQ(nx, c.nx) << c.dx << "," << c.dy;
    EXPECT_EQ(ny, c.ny) << c.dx << "," << c.dy;
  }
}

// Two points along x at depth 400: one segment, seven records at entry 100; walk order draw
// mode, window, outer -, inner -, outer +, inner +, window off.
TEST_F(Ribbons, OneSegmentOfFourQuads) {
  CTexturedRibbon* r = Row(2);
  r->mPoints[0].pos = V(-100, 0, 400);
  r->mPoints[1].pos = V(100, 0, 400);
  r->mPoints[0].r = 9;  // point 0's own colours go on its corners
  r->mPoints[0].er = 7;
  r->mVScroll = 5 + 64;
  r->mUOffset = 3 - 64;
  Bit_DrawAll();
  auto all = All();
  ASSERT_EQ(all.size(), 7u);
  for (auto& [entry, h] : all) EXPECT_EQ(entry, 100);
  auto at = At(table, 100);
  EXPECT_EQ(Prim_CommandWord(at[0]), BIT_ADDITIVE_DRAW_MODE);
  EXPECT_EQ(Prim_CommandWord(at[1]), WindowOn());
  EXPECT_EQ(Prim_CommandWord(at[6]), 0xE2000000u);
  EXPECT_EQ(Used(), 288);

  const SPrimXY s0 = Screen(r->mPoints[0].pos), s1 = Screen(r->mPoints[1].pos);
  ASSERT_EQ(s0.y, s1.y);
  // Along x the normal is (0, -64): the edges lie straight above and below the points.
  SPrimGouraudTexQuad* outerM = Quad(at[2]);
  SPrimGouraudTexQuad* innerM = Quad(at[3]);
  SPrimGouraudTexQuad* outerP = Quad(at[4]);
  SPrimGouraudTexQuad* innerP = Quad(at[5]);
  for (SPrimGouraudTexQuad* q : {outerM, innerM, outerP, innerP}) {
    EXPECT_EQ(q->hdr.code, 0x3E);
    EXPECT_EQ(q->clut, node->paletteId);
    EXPECT_EQ(q->tpage, node->texturePage);
    EXPECT_EQ(q->node.get(), node);
    EXPECT_EQ(q->depth, Prim_ViewDepth(16, 100));
    // v: point 1's corners (0, 2) at v, point 0's (1, 3) at v + 8.
    EXPECT_EQ(q->uv0.v, 136 + 5);
    EXPECT_EQ(q->uv2.v, 136 + 5);
    EXPECT_EQ(q->uv1.v, 136 + 13);
    EXPECT_EQ(q->uv3.v, 136 + 13);
  }
  const int u0 = 72 + 3;
  ExpectXY(innerP->xy0, s1.x, s1.y - 10);
  ExpectXY(innerP->xy1, s0.x, s0.y - 10);
  ExpectXY(innerP->xy2, s1.x, s1.y);
  ExpectXY(innerP->xy3, s0.x, s0.y);
  EXPECT_EQ(innerP->uv0.u, u0 + 16);
  EXPECT_EQ(innerP->uv2.u, u0 + 32);
  EXPECT_EQ((Prim_CommandWord(innerP) & 0xFFFFFF), 0x0A1428u);  // point 1's edge colour
  EXPECT_EQ(innerP->rgb1.r, 7);
  EXPECT_EQ(innerP->rgb2.r, 200);
  EXPECT_EQ(innerP->rgb3.r, 9);

  ExpectXY(outerP->xy0, s1.x, s1.y - 30);
  ExpectXY(outerP->xy1, s0.x, s0.y - 30);
  ExpectXY(outerP->xy2, s1.x, s1.y - 10);
  EXPECT_EQ(outerP->uv0.u, u0);
  EXPECT_EQ(outerP->uv2.u, u0 + 16);
  EXPECT_EQ(Prim_CommandWord(outerP) & 0xFFFFFF, 0u);
  EXPECT_EQ(outerP->rgb1.r, 0);
  EXPECT_EQ(outerP->rgb2.r, 40);

  ExpectXY(innerM->xy0, s1.x, s1.y + 10);
  ExpectXY(innerM->xy3, s0.x, s0.y);
  EXPECT_EQ(innerM->uv0.u, u0 + 48);
  EXPECT_EQ(innerM->uv2.u, u0 + 32);

  ExpectXY(outerM->xy0, s1.x, s1.y + 30);
  ExpectXY(outerM->xy3, s0.x, s0.y + 10);
  EXPECT_EQ(outerM->uv0.u, u0 + 64);
  EXPECT_EQ(outerM->uv2.u, u0 + 48);
}

// Ten points give nine segments; each next segment's v moves back by the v step (wrapping in
// 64 texels) and starts from the edges the one before ended on.
TEST_F(Ribbons, SegmentsAlongTheRibbon) {
  CTexturedRibbon* r = Row(10, 2000);
  r->mVScroll = 20;
  Bit_DrawAll();
  auto at = At(table, 500);
  ASSERT_EQ(at.size(), 63u);
  EXPECT_EQ(Used(), 9 * 288);
  // Segments are linked in order, so the last segment comes first in the walk.
  for (int seg = 1; seg <= 9; seg++) {
    SPrimGouraudTexQuad* innerP = Quad(at[static_cast<size_t>((9 - seg) * 7 + 5)]);
    EXPECT_EQ(innerP->uv0.v, 136 + ((20 - 8 * (seg - 1)) & 63)) << seg;
    const SPrimXY here = Screen(r->mPoints[seg].pos), before = Screen(r->mPoints[seg - 1].pos);
    EXPECT_EQ(innerP->xy2.x, here.x);
    EXPECT_EQ(innerP->xy3.x, before.x);
  }
}

TEST_F(Ribbons, TooShortSegmentsDrawNothing) {
  CTexturedRibbon* r = Row(6, 4000);
  for (int i = 0; i < 6; i++) r->mPoints[i].pos = V(i * 30, 0, 4000);  // about 1 screen unit apart
  Bit_DrawAll();
  EXPECT_TRUE(All().empty());
  // One long step in the middle: that segment is drawn; the short ones before it keep no
  // normal and are left out, and the short ones after it take its direction.
  for (int i = 3; i < 6; i++) r->mPoints[i].pos = V(3000 + i * 30, 0, 4000);
  ResetArea();
  Bit_DrawAll();
  EXPECT_EQ(All().size(), 7u * 3);
}

// Point 2 of five lies behind the camera: the two segments touching it are left out and the
// band starts again from point 3.
TEST_F(Ribbons, PointOutsideTheDepthRange) {
  CTexturedRibbon* r = Row(5);
  r->mPoints[2].pos = V(0, 0, -100);
  Bit_DrawAll();
  auto all = All();
  ASSERT_EQ(all.size(), 14u);
  auto at = At(table, 100);
  ASSERT_EQ(at.size(), 14u);
  SPrimGouraudTexQuad* last = Quad(at[5]);   // segment 4's inner +
  SPrimGouraudTexQuad* first = Quad(at[12]);  // segment 1's inner +
  EXPECT_EQ(last->xy3.x, Screen(r->mPoints[3].pos).x);
  EXPECT_EQ(last->xy3.y, Screen(r->mPoints[3].pos).y);
  EXPECT_EQ(last->xy1.y, Screen(r->mPoints[3].pos).y - 10);
  EXPECT_EQ(first->xy3.x, Screen(r->mPoints[0].pos).x);
  EXPECT_EQ(first->xy2.x, Screen(r->mPoints[1].pos).x);
  // The v of segment 4 follows segment 1's: only drawn segments move it.
  EXPECT_EQ(last->uv0.v, 136 + ((0 - 8) & 63));
}

// With the wobble on, segments 5 to 9 of a ten-point ribbon jiggle on screen; 1 to 4 do not.
TEST_F(Ribbons, WobbleMovesTheSecondHalf) {
  CTexturedRibbon* r = Row(10, 2000);
  GLevelFrameCount = 3;
  Bit_DrawAll();
  std::vector<SPrimGouraudTexQuad> still;
  for (SPrimHeader* h : At(table, 500)) still.push_back(*Quad(h));
  memset(table, 0, TABLE * sizeof(SOTEntry));
  ResetArea();
  r->mWobble = 1;
  Bit_DrawAll();
  auto at = At(table, 500);
  ASSERT_EQ(at.size(), still.size());
  for (int seg = 1; seg <= 9; seg++) {
    const size_t k = static_cast<size_t>((9 - seg) * 7 + 5);  // inner +
    SPrimGouraudTexQuad* now = Quad(at[k]);
    const bool moved = now->xy0.y != still[k].xy0.y || now->xy2.y != still[k].xy2.y;
    EXPECT_EQ(moved, seg >= 5) << seg;
    EXPECT_EQ(now->xy0.x, still[k].xy0.x);
  }
  // The point 9 corners: inner + gains sin(F x 200 + 130) x 2 / 4096, the centre sin(F x 250)
  // x 3 / 4096, and inner - sits as far below the new centre, plus sin(F x 150 + 100) x 2 / 4096.
  const int F = 3;
  const int wobA = Qvstub_FixedSin(F * 200 + 130) * 2 / 4096, wobB = Qvstub_FixedSin(F * 250) * 3 / 4096,
            wobC = Qvstub_FixedSin(F * 150 + 100) * 2 / 4096;
  SPrimGouraudTexQuad* innerP = Quad(at[5]);
  SPrimGouraudTexQuad* innerM = Quad(at[3]);
  EXPECT_EQ(innerP->xy0.y, still[5].xy0.y + wobA);
  EXPECT_EQ(innerP->xy2.y, still[5].xy2.y + wobB);
  EXPECT_EQ(innerM->xy0.y, still[5].xy2.y + wobB + 10 * 400 / 2000 + wobC);
}

TEST_F(Ribbons, HiddenRibbonAndAFullArea) {
  CTexturedRibbon* r = Row(4);
  r->mHidden = 1;
  Bit_DrawAll();
  EXPECT_TRUE(All().empty());
  r->mHidden = 0;
  ResetArea(PRIM_MAX_RECORD_SIZE + 288);  // room for one segment and a little more
  Bit_DrawAll();
  EXPECT_EQ(All().size(), 7u);
  EXPECT_EQ(Used(), 288);
}

TEST_F(Ribbons, TrailDrawsGouraudQuadsAndLeavesItsScreenPoints) {
  CTrail* t = new CTrail(3, 1);
  t->SetColour(90, 80, 70);
  t->SetWidth(20);
  for (int i = 0; i < 3; i++) t->mPoints[i].pos = V(-200 + 200 * i, 0, 400);
  Bit_DrawAll();
  auto at = At(table, 100);
  ASSERT_EQ(at.size(), 6u);
  EXPECT_EQ(Prim_CommandWord(at[0]), BIT_ADDITIVE_DRAW_MODE);
  auto* minus = reinterpret_cast<SPrimGouraudQuad*>(at[1]);
  auto* plus = reinterpret_cast<SPrimGouraudQuad*>(at[2]);
  EXPECT_EQ(Prim_CommandWord(plus), 0x3A000000u);  // black at the edge
  EXPECT_EQ(minus->hdr.code, 0x3A);
  EXPECT_EQ(plus->rgb2.r, 90);
  EXPECT_EQ(plus->rgb3.g, 80);
  const SPrimXY s2 = Screen(t->mPoints[2].pos);
  EXPECT_EQ(plus->xy0.y, s2.y - 20);
  EXPECT_EQ(minus->xy0.y, s2.y + 20);
  EXPECT_EQ(plus->xy2.x, s2.x);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(t->mPoints[i].screen[0].x, Screen(t->mPoints[i].pos).x);
    EXPECT_EQ(t->mPoints[i].screen[1].x, 0);
  }
  memset(table, 0, TABLE * sizeof(SOTEntry));
  ResetArea();
  Bit_DrawAll();
  EXPECT_EQ(t->mPoints[1].screen[1].x, Screen(t->mPoints[1].pos).x);
}

}  // namespace
