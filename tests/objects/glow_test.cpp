// Glow bits: construction, the setters, the light glow's flicker, and the glow pass with its
// fan, fringes, dimming near the camera, spoke mask and skipping rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Pc/qvstub.h"
#include "objects/glow.h"
#include "tests/objects/bit_fixture.h"

using namespace bittest;

namespace {

using Glows = BitTest;

// Each point gives two spokes, and the step is a full turn of 4096 divided by the spokes, rounded
// down: 3 points give 6 spokes and 4096 / 6 = 682. Sixteen points give 32 spokes, as many as the
// spoke mask has bits.
TEST_F(Glows, SpokeCountsAndStepsFromTheNumberOfPoints) {
  struct Case {
    int points, fringes;
    uint32_t spokes;
    int16_t step;
  };
  for (Case c : {Case{4, 1, 8, 512}, Case{3, 2, 6, 682}, Case{1, 0, 2, 2048}, Case{16, 3, 32, 128}}) {
    CGlow* g = new CGlow(c.points, c.fringes);
    EXPECT_EQ(g->mSpokeCount, c.spokes) << c.points;
    EXPECT_EQ(g->mAngleStep, c.step);
    EXPECT_EQ(g->mFringeCount, static_cast<uint32_t>(c.fringes));
    EXPECT_EQ(g->mCentreColour, GLOW_CENTRE_CODE);
    EXPECT_EQ(g->mSpokeMask, 0xFFFFFFFFu);
    // The rings follow the spokes directly in memory, so the first fringe entry sits one past the
    // last spoke.
    EXPECT_EQ(g->mFringes, g->mSpokes + c.spokes);
    for (int f = 0; f < c.fringes; f++)
      for (uint32_t i = 0; i < c.spokes; i++) EXPECT_EQ(g->Fringe(f, static_cast<int>(i)).colour, GLOW_FRINGE_CODE);
    EXPECT_EQ(Members(GlowList), (std::vector<CBit*>{g}));
    delete g;
    EXPECT_EQ(GlowList, nullptr);
  }
  // No points: reported, and a glow without spokes that draws nothing.
  CGlow* none = new CGlow(0, 1);
  EXPECT_NE(Log().find("Bad NumPoints sent to CGlow"), std::string::npos);
  EXPECT_EQ(none->mSpokeCount, 0u);
  none->mPos = V(0, 0, 1000);
  Bit_DrawAll();
  EXPECT_TRUE(All().empty());
  delete none;
}

// Setters overwrite one another, so the order of the calls matters throughout. Colours are packed
// with red in the low byte: centre (200, 100, 50) under code 0x32 becomes 0x323264C8.
TEST_F(Glows, SettersWriteSpokesAndRingsInCallOrder) {
  CGlow* g = new CGlow(V(1, 2, 3), 40, 20, 200, 100, 50, 10, 20, 30);
  EXPECT_EQ(g->mSpokeCount, 8u);
  EXPECT_EQ(g->mFringeCount, 1u);
  EXPECT_EQ(g->mPos, V(1, 2, 3));
  EXPECT_EQ(g->mCentreColour, 0x323264C8u);
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(g->mSpokes[i].radius, 40);
    EXPECT_EQ(g->mSpokes[i].colour, 0x1E140Au);
    EXPECT_EQ(g->Fringe(0, i).radius, 20);
    EXPECT_EQ(g->Fringe(0, i).colour, GLOW_FRINGE_CODE);
  }
  g->SetRadiusEven(7);
  g->SetRadiusOdd(9);
  EXPECT_EQ(g->mSpokes[4].radius, 7);
  EXPECT_EQ(g->mSpokes[5].radius, 9);
  g->SetRadius(11);
  EXPECT_EQ(g->mSpokes[5].radius, 11);
  g->SetFringeRGB(0, 1, 2, 3);
  // Writes spoke 2 and its fringe entry together, both with the quad code, and leaves the
  // neighbouring fringe entry 3 alone.
  g->SetRadialRGB(2, 9, 9, 9);
  EXPECT_EQ(g->Fringe(0, 2).colour, 0x3A090909u);
  EXPECT_EQ(g->mSpokes[2].colour, 0x3A090909u);
  EXPECT_EQ(g->Fringe(0, 3).colour, 0x3A030201u);
  g->SetFringeRGB(0, 4, 4, 4);  // the later call wins
  EXPECT_EQ(g->Fringe(0, 2).colour, 0x3A040404u);
  g->SetFringeWidth(0, 5);
  EXPECT_EQ(g->Fringe(0, 7).radius, 5);
  // Out-of-range indices are reported and write nothing.
  g->SetFringeWidth(1, 99);
  // The glow has one fringe and eight spokes, so fringe 1 and spoke 8 are the first indices past
  // the end.
  g->SetFringeRGB(1, 99, 99, 99);
  g->SetRadialRGB(8, 99, 99, 99);
  g->SetRadialRGB(-1, 99, 99, 99);
  const std::string log = Log();
  EXPECT_NE(log.find("Bad Fringe sent to SetFringeWidth"), std::string::npos);
  EXPECT_NE(log.find("Bad Fringe sent to SetFringeRGB"), std::string::npos);
  EXPECT_NE(log.find("Bad spoke sent to SetRadialRGB"), std::string::npos);
  for (int i = 0; i < 8; i++) EXPECT_EQ(g->Fringe(0, i).radius, 5);
  g->SetSpokeRGB(100, 5, 0);
  // Red falls from 100 to 90 (0x5A), and green stops at 0 instead of going to 5 - 10.
  g->FadeSpokes(10);
  EXPECT_EQ(g->mSpokes[0].colour, 0x00005Au);
  g->FadeCentre(60);
  EXPECT_EQ(g->mCentreColour, 0x3200288Cu);
  delete g;
}

// Each channel has to stop at zero by itself, since subtracting from the packed word would borrow
// from the next channel or the code. A step of 5 takes the centre (200, 100, 5) to (195, 95, 0),
// which is 0x32005FC3.
TEST_F(Glows, FadingTakesEachChannelDownToZeroAndKeepsTheCode) {
  struct Case {
    int step;
    uint32_t centre, spoke;  // from centre (200, 100, 5) code 0x32 and spoke (100, 5, 0)
  };
  for (Case c : {Case{0, 0x320564C8u, 0x000564u}, Case{5, 0x32005FC3u, 0x00005Fu}, Case{100, 0x32000064u, 0u},
                 Case{255, 0x32000000u, 0u}}) {
    CGlow* g = new CGlow(2, 1);
    g->SetCentreRGB(200, 100, 5);
    g->SetSpokeRGB(100, 5, 0);
    g->FadeCentre(c.step);
    g->FadeSpokes(c.step);
    EXPECT_EQ(g->mCentreColour, c.centre) << c.step;
    for (int i = 0; i < 4; i++) EXPECT_EQ(g->mSpokes[i].colour, c.spoke) << c.step;
    delete g;
  }
}

// The flicker argument is a fraction of the base radius in 256ths: 128 * 100 / 256 = 50, so the
// radius stays between 50 and 150. The glow with flicker 0 is the control and must not move.
TEST_F(Glows, LightGlowBreathesAroundItsBaseRadius) {
  CLightGlow* still = new CLightGlow(V(0, 0, 0), 100, 10, 0, 255, 255, 255, 128, 128, 128);
  CLightGlow* live = new CLightGlow(V(0, 0, 0), 100, 10, 128, 255, 255, 255, 128, 128, 128);
  EXPECT_EQ(live->mFlicker, 50);
  EXPECT_EQ(live->mBaseRadius, 100);
  for (int i = 0; i < 8; i++) {
    EXPECT_GE(live->mPhaseSpeed[i], 50);
    EXPECT_LT(live->mPhaseSpeed[i], 100);
    EXPECT_LT(live->mPhase[i], 4096);
  }
  bool changed = false;
  // At 50 or more angle units a frame, 40 frames cover at least 2000 of the 4096 in a turn, enough
  // for the radius to leave 100.
  for (int frame = 0; frame < 40; frame++) {
    Bit_UpdateAll();
    for (int i = 0; i < 8; i++) {
      EXPECT_EQ(still->mSpokes[i].radius, 100);
      EXPECT_GE(live->mSpokes[i].radius, 50);
      EXPECT_LE(live->mSpokes[i].radius, 150);
      changed |= live->mSpokes[i].radius != 100;
      // The fringes keep their width.
      EXPECT_EQ(live->Fringe(0, i).radius, 10);
    }
  }
  EXPECT_TRUE(changed);
  // Taken before the update, because the phase advances first and the radius is then read from the
  // new phase.
  const int32_t phase = live->mPhase[3];
  Bit_UpdateAll();
  EXPECT_EQ(live->mSpokes[3].radius, 100 + Qvstub_FixedSin(phase + live->mPhaseSpeed[3]) * 50 / 4096);
  CLightGlow* negative = new CLightGlow(V(0, 0, 0), 100, 1, -64, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(negative->mFlicker, -25);  // signed division
}

// Triangles and quads linked for a glow.
struct SGlowCount {
  int tris = 0, quads = 0, modes = 0;
};
// The code byte tells the shapes apart. It is the top byte of a record's first colour word, which
// is why the centre colour carries 0x32 and the fringe colours 0x3A.
SGlowCount Count(const std::vector<std::pair<int, SPrimHeader*>>& all) {
  SGlowCount c;
  for (auto& [e, h] : all) {
    if (h->code == 0x32) c.tris++;
    if (h->code == 0x3A) c.quads++;
    if (h->code == PRIM_DRAW_MODE) c.modes++;
  }
  return c;
}

// Eight spokes give eight fan triangles and eight ring quads, which with the draw mode make 17
// records in the entry for depth 1000 >> 2 = 250. Records are linked at the front, so walking an
// entry meets the newest first.
TEST_F(Glows, PassDrawsTheFanAndRingsUnderTheAdditiveMode) {
  CGlow* g = new CGlow(V(0, 0, 1000), 100, 50, 200, 200, 200, 100, 100, 100);
  Bit_DrawAll();
  auto at = At(table, 1000 >> 2);
  ASSERT_EQ(at.size(), 17u);
  EXPECT_EQ(Prim_CommandWord(at[0]), BIT_ADDITIVE_DRAW_MODE);  // linked last, drawn first
  SGlowCount c = Count(All());
  EXPECT_EQ(c.tris, 8);
  EXPECT_EQ(c.quads, 8);
  // The fan starts from the last spoke at the start angle (straight up) and closes on it; spoke
  // i lies i + 1 steps on, spoke 1 at a quarter turn (the screen x widened by 400 / 256).
  std::vector<SPrimGouraudTri*> tris;
  // Inserting at the front undoes the reversed walk, so tris[0] is the first triangle made.
  for (SPrimHeader* h : at)
    if (h->code == 0x32) tris.insert(tris.begin(), reinterpret_cast<SPrimGouraudTri*>(h));
  ASSERT_EQ(tris.size(), 8u);
  // At depth 1000 the radius of 100 projects to 40 pixels; spoke 1 therefore lies 40 * 6400 / 4096
  // = 62 pixels to the right.
  const int32_t r = 100 * 400 / 1000;
  EXPECT_EQ(tris[0]->xy0.x, 160);
  EXPECT_EQ(tris[0]->xy0.y, 120);
  EXPECT_EQ(tris[0]->xy1.x, 160);
  EXPECT_EQ(tris[0]->xy1.y, 120 - r);
  EXPECT_EQ(tris[7]->xy2.x, tris[0]->xy1.x);
  EXPECT_EQ(tris[7]->xy2.y, tris[0]->xy1.y);
  EXPECT_EQ(tris[1]->xy2.x, 160 + r * 6400 / 4096);
  EXPECT_EQ(tris[1]->xy2.y, 120);
  EXPECT_EQ(Prim_CommandWord(tris[0]), 0x32C8C8C8u);
  EXPECT_EQ(tris[0]->rgb1.r, 100);
  // A ring quad: outer edge black, inner edge the spoke colour, out to radius + width.
  SPrimGouraudQuad* quad = nullptr;
  for (SPrimHeader* h : at)
    if (h->code == 0x3A) quad = reinterpret_cast<SPrimGouraudQuad*>(h);
  ASSERT_NE(quad, nullptr);  // the first spoke's (linked first, walked last)
  EXPECT_EQ(Prim_CommandWord(quad), 0x3A000000u);
  EXPECT_EQ(quad->rgb1.r, 0);
  EXPECT_EQ(quad->rgb2.r, 100);
  EXPECT_EQ(quad->rgb3.r, 100);
  // The outer edge lies at radius 100 + 50, which projects to 60 pixels, so its y is 60 while the
  // inner edge is at 80.
  EXPECT_EQ(quad->xy0.y, 120 - 150 * 400 / 1000);
  EXPECT_EQ(quad->xy2.y, 120 - r);
  // The 16 bytes are the draw-mode record, taken besides the eight triangles and eight quads.
  EXPECT_EQ(Used(), static_cast<int32_t>(16 + 8 * sizeof(SPrimGouraudTri) + 8 * sizeof(SPrimGouraudQuad)));
  delete g;
}

// Below depth 700 the colours scale by z / 700: 200 becomes 100 at 350, 28 at 100 and 199 at 699.
// Depths from 1 to 20000 are drawn, with 20000 itself included.
TEST_F(Glows, DimmingNearTheCameraAndTheRangeLimits) {
  struct Case {
    int z;
    uint8_t centre;  // the channel of 200 as drawn
    bool drawn;
  };
  for (Case c : {Case{350, 100, true}, Case{100, 28, true}, Case{699, 199, true}, Case{700, 200, true},
                 Case{20000, 200, true}, Case{20001, 0, false}, Case{0, 0, false}, Case{-100, 0, false}}) {
    // Clears the links and records of the previous case, which would otherwise be counted again.
    memset(table, 0, TABLE * sizeof(SOTEntry));
    ResetArea();
    CGlow* g = new CGlow(V(0, 0, c.z), 10, 5, 200, 200, 200, 100, 100, 100);
    Bit_DrawAll();
    auto all = All();
    if (!c.drawn) {
      EXPECT_TRUE(all.empty()) << c.z;
      EXPECT_EQ(Used(), 16) << c.z;  // the draw-mode record stays taken
    } else {
      ASSERT_EQ(Count(all).tris, 8) << c.z;
      for (auto& [e, h] : all) {
        // The entry index wraps at 4096: depth 20000 gives 5000, which lands in entry 904.
        EXPECT_EQ(e, (c.z >> 2) & 0xFFF);
        if (h->code == 0x32) EXPECT_EQ(h->r, c.centre) << c.z;
      }
    }
    delete g;
  }
}

// One glow goes through four setups, with the table and area reset between them. Mask 0x05 keeps
// spokes 0 and 2, each with its triangle and its quad.
TEST_F(Glows, MaskFanOffAndClampedCentres) {
  CGlow* g = new CGlow(V(0, 0, 1000), 100, 50, 200, 200, 200, 100, 100, 100);
  g->mSpokeMask = 0x05;
  Bit_DrawAll();
  SGlowCount c = Count(All());
  EXPECT_EQ(c.tris, 2);
  EXPECT_EQ(c.quads, 2);
  memset(table, 0, TABLE * sizeof(SOTEntry));
  ResetArea();
  // The full mask is restored so that only mFanOff accounts for the missing triangles; the quads
  // still need their one draw mode.
  g->mSpokeMask = 0xFFFFFFFFu;
  g->mFanOff = 1;
  Bit_DrawAll();
  c = Count(All());
  EXPECT_EQ(c.tris, 0);
  EXPECT_EQ(c.quads, 8);
  EXPECT_EQ(c.modes, 1);
  // A centre on the clamp limit hides the whole glow.
  memset(table, 0, TABLE * sizeof(SOTEntry));
  ResetArea();
  g->mPos = V(5000, 0, 100);
  Bit_DrawAll();
  EXPECT_TRUE(All().empty());
  // Near the camera the centre is projected directly; huge spokes are clamped to the screen.
  memset(table, 0, TABLE * sizeof(SOTEntry));
  ResetArea();
  g->mPos = V(0, 0, 40);
  g->mFanOff = 0;
  // At depth 40 this radius projects to 1000 * 400 / 40 = 10000 pixels, far past every limit
  // checked below.
  g->SetRadius(1000);
  Bit_DrawAll();
  auto all = All();
  ASSERT_EQ(Count(all).tris, 8);
  for (auto& [e, h] : all) {
    // The cast below fits triangle records only, so quads and the draw mode are skipped.
    if (h->code != 0x32) continue;
    auto* tri = reinterpret_cast<SPrimGouraudTri*>(h);
    EXPECT_EQ(tri->xy0.x, 160);
    EXPECT_GE(tri->xy1.x, -100);
    EXPECT_LE(tri->xy1.x, 612);
    EXPECT_GE(tri->xy1.y, -100);
    EXPECT_LE(tri->xy1.y, 340);
  }
  delete g;
}

// The area ends after 100 bytes, too few for all sixteen shapes, so the pass has to stop partway.
// It may run past that end by at most one record of the largest size.
TEST_F(Glows, ExhaustedAreaStopsThePass) {
  new CGlow(V(0, 0, 1000), 100, 50, 200, 200, 200, 100, 100, 100);
  GPolyBufferEnd = area + 100;
  EXPECT_NO_FATAL_FAILURE(Bit_DrawAll());
  EXPECT_LE(Used(), 100 + PRIM_MAX_RECORD_SIZE);
}

}  // namespace
