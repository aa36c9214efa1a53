// Polylines and the smoke emitter: construction and the counts' checks, spreading points along
// a line, semi-transparency, the segment-array byte total, what the two polyline passes link
// into the ordering table, and the emitter's puffs, random draws and duration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gameservices.h"
#include "objects/polyline.h"
#include "tests/objects/bit_fixture.h"

using namespace bittest;

namespace {

class PolyLines : public BitTest {
 protected:
  // Where the bit renderer's projection puts a world point (whole units).
  static SPrimXY Screen(int x, int y, int z) {
    SBitPoint p;
    BitRender_Project(V(x, y, z), &p);
    return SPrimXY{p.sx, p.sy};
  }
  static void ExpectXY(const SPrimXY& a, const SPrimXY& b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
  }
};

TEST_F(PolyLines, ConstructionAndBadCounts) {
  struct Case {
    int n, count;
    bool bad;
  };
  for (const Case& c : std::vector<Case>{{1, 1, false}, {99, 99, false}, {5, 5, false}, {0, 1, true},
                                         {100, 99, true}, {-4, 1, true}}) {
    SCOPED_TRACE(c.n);
    const size_t before = Log().size();
    CPolyLine* p = new CPolyLine(c.n);
    CGPolyLine* g = new CGPolyLine(c.n);
    const std::string log = Log().substr(before);
    EXPECT_EQ(log.find("Bad numsegs sent to polyline constructor") != std::string::npos, c.bad);
    EXPECT_EQ(log.find("Bad numsegs sent to gpolyline constructor") != std::string::npos, c.bad);
    ASSERT_EQ(p->mSegmentCount, c.count);
    ASSERT_EQ(g->mSegmentCount, c.count);
    for (int i = 0; i < c.count; i++) {
      EXPECT_EQ(p->mSegments[i].colour, 0x40FFFFFFu);
      EXPECT_EQ(g->mSegments[i].colour, 0x50FFFFFFu);
      EXPECT_EQ(p->mSegments[i].point, (CVector{0, 0, 0}));
    }
    EXPECT_EQ(g->mStartColour, 0x50FFFFFFu);
    EXPECT_EQ(p->mFixedIndex, 0);
    EXPECT_EQ(g->mFixedIndex, 0);
    EXPECT_EQ(Members(PolyLineList), (std::vector<CBit*>{p}));
    EXPECT_EQ(Members(GPolyLineList), (std::vector<CBit*>{g}));
    delete p;
    delete g;
    EXPECT_EQ(PolyLineList, nullptr);
    EXPECT_EQ(GPolyLineList, nullptr);
    EXPECT_EQ(NumBits, 0);
  }
}

TEST_F(PolyLines, SegmentArraysCountInTheBitMemoryTotal) {
  const int32_t before = BitMemoryBytes;
  CPolyLine* p = new CPolyLine(4);
  const int32_t one = BitMemoryBytes - before;
  EXPECT_EQ(one, Mem_GetAllocSize(p->mSegments) + 4);
  EXPECT_GE(one, 4 * 16 + 4);
  CGPolyLine* g = new CGPolyLine(4);
  EXPECT_EQ(BitMemoryBytes - before, 2 * one);
  delete p;
  delete g;
  EXPECT_EQ(BitMemoryBytes, before);
}

TEST_F(PolyLines, SetLineSpreadsTruncatedSteps) {
  struct Case {
    int n;
    CVector start, end;
    std::vector<CVector> points;
  };
  const std::vector<Case> cases = {
      {1, V(1, 2, 3), V(50, -7, 9), {V(50, -7, 9)}},
      {3, CVector{0, 0, 0}, CVector{10, 0, 0}, {CVector{3, 0, 0}, CVector{6, 0, 0}, CVector{9, 0, 0}}},
      {3, CVector{5, 5, 5}, CVector{-5, 5, 17}, {CVector{2, 5, 9}, CVector{-1, 5, 13}, CVector{-4, 5, 17}}},
      {2, V(0, 0, 0), V(100, 200, -300), {V(50, 100, -150), V(100, 200, -300)}},
  };
  for (const Case& c : cases) {
    CPolyLine p(c.n);
    CGPolyLine g(c.n);
    p.SetLine(c.start, c.end);
    g.SetLine(c.start, c.end);
    EXPECT_EQ(p.mStart, c.start);
    EXPECT_EQ(g.mStart, c.start);
    for (int i = 0; i < c.n; i++) {
      EXPECT_EQ(p.mSegments[i].point, c.points[static_cast<size_t>(i)]) << c.n << " " << i;
      EXPECT_EQ(g.mSegments[i].point, c.points[static_cast<size_t>(i)]) << c.n << " " << i;
    }
  }
}

TEST_F(PolyLines, SemiTransparencyMarksSegmentsAndTheStartColour) {
  CPolyLine p(3);
  CGPolyLine g(3);
  p.mSegments[1].colour = 0x40102030u;
  p.SetSemiTrans();
  g.SetSemiTrans();
  EXPECT_EQ(p.mSegments[0].colour, 0x42FFFFFFu);
  EXPECT_EQ(p.mSegments[1].colour, 0x42102030u);
  EXPECT_EQ(g.mSegments[2].colour, 0x52FFFFFFu);
  EXPECT_EQ(g.mStartColour, 0x52FFFFFFu);
  p.ClearSemiTrans();
  g.ClearSemiTrans();
  EXPECT_EQ(p.mSegments[1].colour, 0x40102030u);
  EXPECT_EQ(g.mSegments[0].colour, 0x50FFFFFFu);
  EXPECT_EQ(g.mStartColour, 0x50FFFFFFu);
}

// A flat polyline from depth 100 to 200 to 400: each segment at its nearer end's entry, in its
// own colour; opaque segments link no draw-mode record.
TEST_F(PolyLines, FlatSegmentsLinkAtTheirNearerDepth) {
  CPolyLine* p = new CPolyLine(2);
  p->mStart = V(40, 0, 100);
  p->mSegments[0] = {V(40, 20, 200), 0x40112233u};
  p->mSegments[1] = {V(-80, 20, 400), 0x40445566u};
  Bit_DrawAll();
  auto all = All();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].first, 25);
  EXPECT_EQ(all[1].first, 50);
  auto* l0 = reinterpret_cast<SPrimLine*>(all[0].second);
  auto* l1 = reinterpret_cast<SPrimLine*>(all[1].second);
  EXPECT_EQ(Prim_CommandWord(l0), 0x40112233u);
  EXPECT_EQ(Prim_CommandWord(l1), 0x40445566u);
  ExpectXY(l0->xy0, Screen(40, 0, 100));
  ExpectXY(l0->xy1, Screen(40, 20, 200));
  ExpectXY(l1->xy0, Screen(40, 20, 200));
  ExpectXY(l1->xy1, Screen(-80, 20, 400));
  EXPECT_EQ(l0->depth, Prim_ViewDepth(16, 25));
  EXPECT_EQ(Used(), 2 * 36);  // the draw-mode room is taken with every segment
}

TEST_F(PolyLines, FixedIndexAndSemiTransparentSegments) {
  CPolyLine* p = new CPolyLine(3);
  p->mFixedIndex = 7;
  p->SetLine(V(0, 0, 100), V(0, 30, 400));
  p->mSegments[1].colour |= POLY_SEMITRANS;
  Bit_DrawAll();
  auto at = At(table, 7);
  ASSERT_EQ(All().size(), 4u);
  ASSERT_EQ(at.size(), 4u);
  // Walk order: segment 2, then the draw-mode record linked after segment 1, then 1, then 0.
  EXPECT_EQ(Prim_CommandWord(at[0]), 0x40FFFFFFu);
  EXPECT_EQ(Prim_CommandWord(at[1]), BIT_ADDITIVE_DRAW_MODE);
  EXPECT_EQ(Prim_CommandWord(at[2]), 0x42FFFFFFu);
  EXPECT_EQ(Prim_CommandWord(at[3]), 0x40FFFFFFu);
}

// A segment whose nearer end is behind the camera is left out; the next one starts at its far end.
TEST_F(PolyLines, SegmentBehindTheCameraIsSkipped) {
  CPolyLine* p = new CPolyLine(2);
  p->mStart = V(0, 0, -50);
  p->mSegments[0].point = V(10, 0, 100);
  p->mSegments[1].point = V(10, 10, 200);
  Bit_DrawAll();
  auto all = All();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].first, 25);
  auto* l = reinterpret_cast<SPrimLine*>(all[0].second);
  ExpectXY(l->xy0, Screen(10, 0, 100));
  ExpectXY(l->xy1, Screen(10, 10, 200));
}

// Gouraud segments run from the colour before them; blending is decided by the colour of the
// point before each segment, so the start colour alone makes the first segment blend.
TEST_F(PolyLines, GouraudSegmentsTakeTheColourBefore) {
  struct Case {
    bool startSemi, seg0Semi;
    std::vector<size_t> entrySizes;  // records at segment 0's and segment 1's entries
  };
  for (const Case& c : std::vector<Case>{{false, false, {1, 1}}, {true, false, {2, 1}}, {false, true, {1, 2}},
                                         {true, true, {2, 2}}}) {
    SCOPED_TRACE(testing::Message() << c.startSemi << c.seg0Semi);
    memset(table, 0, TABLE * sizeof(SOTEntry));
    ResetArea();
    CGPolyLine* g = new CGPolyLine(2);
    g->mStart = V(0, 0, 100);
    g->mStartColour = 0x50405060u | (c.startSemi ? POLY_SEMITRANS : 0);
    g->mSegments[0] = {V(0, 10, 300), 0x50102030u | (c.seg0Semi ? POLY_SEMITRANS : 0)};
    g->mSegments[1] = {V(0, 20, 800), 0x50A0B0C0u};
    Bit_DrawAll();
    auto e0 = At(table, 25), e1 = At(table, 75);
    ASSERT_EQ(e0.size(), c.entrySizes[0]);
    ASSERT_EQ(e1.size(), c.entrySizes[1]);
    auto* l0 = reinterpret_cast<SPrimGouraudLine*>(e0.back());
    auto* l1 = reinterpret_cast<SPrimGouraudLine*>(e1.back());
    EXPECT_EQ(Prim_CommandWord(l0), g->mStartColour);
    EXPECT_EQ(l0->rgb1.r, 0x30);
    EXPECT_EQ(l0->rgb1.g, 0x20);
    EXPECT_EQ(l0->rgb1.b, 0x10);
    EXPECT_EQ(Prim_CommandWord(l1), g->mSegments[0].colour);
    EXPECT_EQ(l1->rgb1.r, 0xC0);
    ExpectXY(l1->xy0, Screen(0, 10, 300));
    if (e0.size() == 2) {
      EXPECT_EQ(Prim_CommandWord(e0[0]), BIT_ADDITIVE_DRAW_MODE);
    }
    EXPECT_EQ(Used(), 2 * 40);
    delete g;
  }
}

// Gouraud lines are drawn before flat lines; when the area runs out mid-way nothing later is
// drawn this viewport.
TEST_F(PolyLines, ExhaustedAreaStopsTheDrawing) {
  CGPolyLine* g = new CGPolyLine(3);
  g->SetLine(V(0, 0, 100), V(0, 0, 400));
  CPolyLine* p = new CPolyLine(1);
  p->SetLine(V(0, 0, 100), V(0, 0, 200));
  ResetArea(PRIM_MAX_RECORD_SIZE + 56);  // records may start in the first 56 bytes only
  Bit_DrawAll();
  EXPECT_EQ(All().size(), 2u);
  EXPECT_EQ(Used(), 80);
  // With room the flat line follows the three Gouraud segments.
  memset(table, 0, TABLE * sizeof(SOTEntry));
  ResetArea();
  Bit_DrawAll();
  EXPECT_EQ(All().size(), 4u);
  delete g;
  delete p;
}

// ---------------------------------------------------------------------------------------------

class SmokeEmitter : public BitTest {
 protected:
  static std::vector<CSmokePuff*> Puffs() {
    std::vector<CSmokePuff*> v;
    for (CBit* b : Members(FlatBitList)) v.push_back(static_cast<CSmokePuff*>(b));
    return v;
  }
};

TEST_F(SmokeEmitter, PuffsTakeTheirRandomDrawsInOrder) {
  CSmokeEmitter* e = new CSmokeEmitter(V(10, -20, 30), 50, 3, 200, 100, 50, 2, 5, 300, 40);
  EXPECT_EQ(Members(NonRenderedBitList), (std::vector<CBit*>{e}));
  EXPECT_EQ(e->mLife, 50);
  EXPECT_EQ(e->mPos, V(10, -20, 30));
  Util_SeedRandom(77);
  e->Update();
  Util_SeedRandom(77);
  struct Want {
    int rise, size, rotation;
  };
  std::vector<Want> want;
  for (int i = 0; i < 3; i++) {
    const int rise = Util_Random(5) + 2;
    const int size = Util_Random(40) + 300;
    want.push_back({rise, size, Util_Random(4096)});
  }
  auto puffs = Puffs();
  ASSERT_EQ(puffs.size(), 3u);
  for (int i = 0; i < 3; i++) {
    CSmokePuff* p = puffs[static_cast<size_t>(2 - i)];  // the newest puff is first in the list
    const Want& w = want[static_cast<size_t>(i)];
    SCOPED_TRACE(i);
    EXPECT_EQ(p->mPos, V(10, -20, 30));
    EXPECT_EQ(p->mVel, (CVector{0, -w.rise * 4096, 0}));
    EXPECT_EQ(p->mSize, w.size);
    EXPECT_EQ(p->mRotation, w.rotation);
    EXPECT_EQ(p->mDepthBias, 100);
    EXPECT_EQ(p->GetColour(), 0x3264C8u);
    EXPECT_EQ(p->mShrinkStep, 0);
    EXPECT_EQ(p->mFadeStep, 10);
    EXPECT_NE(p->mColour & SPRITE_SEMITRANS, 0u);
  }
  EXPECT_EQ(e->mAge, 1);
}

TEST_F(SmokeEmitter, DurationAndRate) {
  struct Case {
    int duration, perFrame, updates;
    int diesAfter;  // 0: still alive after the updates
    size_t puffs;
  };
  const std::vector<Case> cases = {
      {1, 2, 1, 1, 2}, {3, 1, 5, 3, 3}, {0xFFFF, 1, 40, 0, 40}, {4, 0, 4, 4, 0}, {4, -2, 4, 4, 0}, {10, 4, 3, 0, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.duration << " " << c.perFrame);
    CSmokeEmitter* e = new CSmokeEmitter(V(0, 0, 0), c.duration, c.perFrame, 1, 2, 3, 1, 1, 100, 1);
    int diedAt = 0;
    for (int u = 1; u <= c.updates && !diedAt; u++) {
      e->Update();
      if (e->mDead) diedAt = u;
    }
    EXPECT_EQ(diedAt, c.diesAfter);
    EXPECT_EQ(Puffs().size(), c.puffs);
    EXPECT_EQ(e->mAge, diedAt ? diedAt : c.updates);
    // Through the level passes the dead emitter goes in the same frame; its puffs stay.
    Bit_DeleteDead();
    EXPECT_EQ(NonRenderedBitList == nullptr, diedAt != 0);
    Bit_CleanupLevel();
  }
}

TEST_F(SmokeEmitter, ZeroDurationIsReported) {
  CSmokeEmitter* e = new CSmokeEmitter(V(0, 0, 0), 0, 1, 1, 2, 3, 1, 1, 100, 1);
  EXPECT_NE(Log().find("Smoke duration must be non zero"), std::string::npos);
  delete e;
}

}  // namespace
