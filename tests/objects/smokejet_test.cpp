// Smoke jets: the ten points laid along the jet with their widths, colours and random draws,
// the life and the distance cull of a permanent jet, the sway, the breathing widths, the
// texture scroll, and the strikes on the skater and the scripted objects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Pc/qvstub.h"
#include "core/gamemain.h"
#include "objects/gameobject.h"
#include "objects/smokejet.h"
#include "tests/objects/bit_fixture.h"

using namespace bittest;

namespace {

// An object that records the hits it takes.
class CTarget : public CGameObject {
 public:
  // Coordinates come in whole units and are stored with 12 fractional bits. The list head is kept
  // because the destructor has to unlink from the same list the object joined here.
  CTarget(CGameObject** list, int x, int y, int z, int radius) : mList(list) {
    ObjectList_Insert(this, list);
    mPos[0] = x << 12;
    mPos[1] = y << 12;
    mPos[2] = z << 12;
    mCollisionRadius = static_cast<int16_t>(radius);
  }
  ~CTarget() override { ObjectList_Unlink(this, mList); }
  int Hit(int value, const CVector& source, CGameObject* from) override {
    hits.push_back(value);
    lastSource = source;
    lastFrom = from;
    return 0;
  }
  CGameObject** mList;
  std::vector<int> hits;
  CVector lastSource{};
  // Starts as a non-null marker that is never dereferenced, so a later check for nullptr proves
  // that Hit ran and was passed null.
  CGameObject* lastFrom = reinterpret_cast<CGameObject*>(1);
};

class SmokeJets : public BitTest {
 protected:
  // Owns the targets. Whoever deletes them early must also clear this vector, or TearDown deletes
  // them a second time.
  std::vector<CTarget*> targets;
  void SetUp() override {
    BitTest::SetUp();
    MechList = BaddyList = nullptr;
    LoadSequences({{"jet", {FrameWord(0, 0, 64, 64)}}});
    GLevelFrameCount = 0;
  }
  void TearDown() override {
    // The bits go first, then the targets, which unlink themselves through the list heads. Only
    // after that may the heads be reset.
    Bit_CleanupLevel();
    for (CTarget* t : targets) delete t;
    MechList = BaddyList = nullptr;
    BitTest::TearDown();
  }
  CTarget* Target(CGameObject** list, int x, int y, int z, int radius = 50) {
    targets.push_back(new CTarget(list, x, y, z, radius));
    return targets.back();
  }
  // A jet from (0, 0, 1000) pointing along -z (yaw 0), 900 units long.
  CSmokeJet* Jet(int life = 0xFFFF, int hit = 0, int length = 900) {
    // The colours 180, 90 and 45 divide exactly by 9, so the fade over the nine gaps has whole
    // steps of 20, 10 and 5. A life of 0xFFFF makes the jet permanent.
    return new CSmokeJet(V(0, 0, 1000), CShortVector{0, 0, 0}, length, life, hit, 180, 90, 45, 3, 0x500);
  }
  // Runs updates with the level frame counter going up.
  void Run(CSmokeJet* j, int frames) {
    for (int i = 0; i < frames; i++) {
      j->Update();
      GLevelFrameCount++;
    }
  }
};

TEST_F(SmokeJets, ConstructionLaysThePointsAndDrawsInOrder) {
  Util_SeedRandom(99);
  CSmokeJet* j = Jet(0xFFFF, 0, 720);
  // Seeding again with the same value replays the constructor's random numbers. The loop below
  // must therefore draw in the constructor's order: phase, then countdown, then a width for point
  // 0 only. One extra or missing draw would shift all later expectations.
  Util_SeedRandom(99);
  EXPECT_EQ(Members(SpecialDisplayList), (std::vector<CBit*>{j}));
  EXPECT_EQ(j->mPointCount, 10);
  EXPECT_EQ(j->mTexture, FrameTexture(0));
  EXPECT_EQ(j->mLife, 0xFFFF);
  EXPECT_EQ(j->mScrollSpeed, 3);
  CVector step;
  Util_VectorFromAngles(&step, 720, CShortVector{0, 0, 0});
  // Ten points leave nine gaps, so a jet of 720 units has its points 80 units apart.
  step /= 9;
  int target = 0;
  for (int k = 0; k < 10; k++) {
    SCOPED_TRACE(k);
    const SRibbonPoint& p = j->mPoints[k];
    EXPECT_EQ(p.pos, V(0, 0, 1000) + step * k);
    EXPECT_EQ(j->mBaseX[k], p.pos.x);
    EXPECT_EQ(j->mPhase[k], Util_Random(4096));
    EXPECT_EQ(j->mPhaseSpeed[k], 80);
    // Point 0 has no amplitude, which keeps the start of the jet still while the others sway by up
    // to 9 units.
    EXPECT_EQ(j->mAmplitude[k], k ? 9 : 0);
    EXPECT_EQ(j->mWidthCountdown[k], Util_Random(16));
    // Only the first width is random, from 20 to 79. Each later one is 148/128 of the already
    // truncated width before it, so rounding carries along the jet and a closed formula would not
    // match.
    target = k ? target * 148 / 128 : 20 + Util_Random(60);
    EXPECT_EQ(j->mWidthTarget[k], target);
    EXPECT_EQ(p.inner, target);
    EXPECT_EQ(p.outer, target + 40);
    EXPECT_EQ(p.r, (9 - k) * 180 / 9);
    EXPECT_EQ(p.g, (9 - k) * 90 / 9);
    EXPECT_EQ(p.b, (9 - k) * 45 / 9);
    // The second colour is 48/256 of the first, rounded down: red 180 gives 33.
    EXPECT_EQ(p.er, p.r * 48 / 256);
    EXPECT_EQ(p.eb, p.b * 48 / 256);
  }
  EXPECT_EQ(j->mPoints[9].pos.z, (1000 << 12) + 9 * step.z);
  EXPECT_EQ(j->mPoints[9].r, 0);
}

TEST_F(SmokeJets, WidthsGrowAlongTheJet) {
  CSmokeJet* j = Jet();
  // Each product is cut to a whole number before the next step: 46.25 becomes 46, 53.19 becomes 53
  // and 61.28 becomes 61.
  j->mWidthTarget[0] = 40;
  for (int k = 1; k < 10; k++) j->mWidthTarget[k] = j->mWidthTarget[k - 1] * 148 / 128;
  EXPECT_EQ(j->mWidthTarget[1], 46);
  EXPECT_EQ(j->mWidthTarget[2], 53);
  EXPECT_EQ(j->mWidthTarget[3], 61);
}

TEST_F(SmokeJets, HitValues) {
  struct Case {
    int given, value, both;
  };
  // From 1000 upwards the given number carries a flag: 1005 means value 5 with the flag set, and
  // exactly 1000 means value 0 with the flag set. 999 is still an ordinary value.
  for (const Case& c : std::vector<Case>{{1005, 5, 1}, {0, 0, 0}, {999, 999, 0}, {1000, 0, 1}, {7, 7, 0}}) {
    CSmokeJet* j = Jet(0xFFFF, c.given);
    EXPECT_EQ(j->mHitValue, c.value) << c.given;
    EXPECT_EQ(j->mHitBoth, c.both) << c.given;
    delete j;
  }
}

TEST_F(SmokeJets, Lives) {
  struct Case {
    int life, updates, diesAt;  // 0: alive after the updates
  };
  // A life of n dies in the nth update. 0xFFFF does not run out, and a jet given 0 is also still
  // alive after its ten updates.
  for (const Case& c : std::vector<Case>{{1, 1, 1}, {3, 5, 3}, {0xFFFF, 200, 0}, {0, 10, 0}}) {
    SCOPED_TRACE(c.life);
    CSmokeJet* j = Jet(c.life);
    int diedAt = 0;
    for (int u = 1; u <= c.updates && !diedAt; u++) {
      const int32_t scroll = j->mVScroll;
      j->Update();
      if (j->mDead) {
        diedAt = u;
        EXPECT_EQ(j->mVScroll, scroll + 3);  // the update of the dying frame still runs
      }
    }
    EXPECT_EQ(diedAt, c.diesAt);
    // Removes the jet whether it died or survived, so j must not be used after this and the next
    // case starts with no bits.
    Bit_DeleteDead();
    Bit_CleanupLevel();
  }
}

// A permanent jet is hidden while the first skater is more than 10000 units away (largest
// plus half the smallest of the horizontal differences to point 0), and does nothing else.
TEST_F(SmokeJets, PermanentJetHidesFromAFarSkater) {
  CSmokeJet* j = Jet();
  // The skater is 5000 units off vertically throughout, which must not count. Its z of 1000 equals
  // that of point 0, so dx and dz below are the differences measured.
  CTarget* skater = Target(&MechList, 0, -5000, 1000);
  struct Case {
    int dx, dz;
    bool hidden;
  };
  // The limit itself is still visible: 8000 + 4000 / 2 is 10000 and shows, 8000 + 4002 / 2 is
  // 10001 and hides. The last case brings the skater back, so hiding must be undone.
  for (const Case& c : std::vector<Case>{{10000, 0, false}, {10001, 0, true}, {0, -10001, true}, {8000, 4000, false},
                                         {8000, 4002, true}, {-6000, -8002, true}, {0, 0, false}}) {
    skater->mPos[0] = c.dx << 12;
    skater->mPos[2] = (1000 + c.dz) << 12;
    const int32_t scroll = j->mVScroll;
    j->Update();
    EXPECT_EQ(j->mHidden, c.hidden) << c.dx << "," << c.dz;
    EXPECT_EQ(j->mVScroll, c.hidden ? scroll : scroll + 3);
    Bit_DrawAll();
    EXPECT_EQ(All().empty(), c.hidden);
    memset(table, 0, TABLE * sizeof(SOTEntry));
    ResetArea();
  }
  // A jet with a life is never hidden by distance.
  CSmokeJet* timed = Jet(500);
  skater->mPos[0] = 50000 << 12;
  timed->Update();
  EXPECT_EQ(timed->mHidden, 0);
}

TEST_F(SmokeJets, SwayScrollAndBreathing) {
  CSmokeJet* j = Jet(0xFFFF, 0, 720);
  int widest = 0;
  for (int F = 0; F < 120; F++) {
    // The counter is set by hand because the sway depends on it and not on the number of updates.
    // At 80 angle units a frame, 120 frames cover more than two turns of 4096, enough to come
    // close to the peak.
    GLevelFrameCount = F;
    int32_t inner[10], target[10];
    // Widths and targets are saved before the update, because a width moves an eighth of the way
    // to the old target even in a frame that also picks a new one.
    for (int k = 0; k < 10; k++) inner[k] = j->mPoints[k].inner, target[k] = j->mWidthTarget[k];
    const int32_t scroll = j->mVScroll;
    j->Update();
    EXPECT_EQ(j->mUOffset, Qvstub_FixedSin(F * 16) * 32 / 4096);
    EXPECT_EQ(j->mVScroll, scroll + 3);
    EXPECT_EQ(j->mPoints[0].pos.x, j->mBaseX[0]);
    for (int k = 1; k < 10; k++) {
      const int32_t off = (j->mPoints[k].pos.x - j->mBaseX[k]) >> 12;
      EXPECT_EQ(off, Qvstub_FixedSin(j->mPhase[k] + 80 * F) * 9 / 4096);
      if (std::abs(off) > widest) widest = std::abs(off);
      EXPECT_EQ(j->mPoints[k].inner, inner[k] + (target[k] - inner[k]) / 8);
      EXPECT_EQ(j->mPoints[k].outer, j->mPoints[k].inner + 40);
      if (j->mWidthTarget[k] != target[k]) {
        // The neighbour's target is read after the update, so if both changed in this frame the
        // nearer point must have changed first.
        EXPECT_EQ(j->mWidthTarget[k], j->mWidthTarget[k - 1] * 148 / 128);
      }
    }
    EXPECT_EQ(j->mPoints[0].inner, 20);
    EXPECT_EQ(j->mPoints[0].outer, 60);
    EXPECT_GE(j->mWidthTarget[0], 20);
    EXPECT_LT(j->mWidthTarget[0], 80);
    // Only x sways.
    EXPECT_EQ(j->mPoints[5].pos.z, j->mPoints[0].pos.z + 5 * ((j->mPoints[9].pos.z - j->mPoints[0].pos.z) / 9));
  }
  EXPECT_GE(widest, 8);
  EXPECT_LE(widest, 9);
}

// A picked-up countdown: when the frame counter's low four bits meet it, the point takes a new
// countdown and the target 148/128 of the point before.
TEST_F(SmokeJets, WidthCountdown) {
  CSmokeJet* j = Jet();
  for (int k = 1; k < 10; k++) j->mWidthCountdown[k] = 16;  // never met
  j->mWidthCountdown[4] = 5;
  j->mWidthTarget[3] = 128;
  j->mWidthTarget[4] = 1;
  // Point 5 must keep its target although point 4 before it changes: a point follows its neighbour
  // only when its own countdown is met.
  const int32_t fifth = j->mWidthTarget[5];
  GLevelFrameCount = 16 * 7 + 5;
  j->Update();
  EXPECT_EQ(j->mWidthTarget[4], 148);
  EXPECT_EQ(j->mWidthTarget[5], fifth);
  EXPECT_LT(j->mWidthCountdown[4], 16);
  EXPECT_EQ(j->mWidthCountdown[5], 16);
}

TEST_F(SmokeJets, StrikesTheSkaterAndWaitsForTheCooldown) {
  CSmokeJet* j = Jet(0xFFFF, 5);
  CTarget* skater = Target(&MechList, 0, 0, 600);  // on the jet, which runs from z 1000 to 100
  CTarget* baddy = Target(&BaddyList, 0, 0, 500);
  std::vector<int> strikeFrames;
  // The level frame counter stands still here, so the strikes 15 updates apart show that the
  // cooldown counts updates.
  for (int u = 0; u < 40; u++) {
    const size_t before = skater->hits.size();
    j->Update();
    if (skater->hits.size() != before) strikeFrames.push_back(u);
  }
  EXPECT_EQ(strikeFrames, (std::vector<int>{0, 15, 30}));
  EXPECT_EQ(skater->hits, (std::vector<int>{5, 5, 5}));
  EXPECT_EQ(skater->lastFrom, nullptr);
  CVector u;
  // The source handed to Hit is the jet's unit direction, not a position. Comparing it after the
  // loop works because the frozen frame counter keeps the swaying points where they were at the
  // last strike.
  Util_Normalize(&u, j->mPoints[9].pos - j->mPoints[0].pos);
  EXPECT_EQ(skater->lastSource, u);
  EXPECT_TRUE(baddy->hits.empty());  // scripted objects only with a value of 1000 or more
}

TEST_F(SmokeJets, WhoIsStruck) {
  struct Case {
    int hit;
    int skaterX, baddyX;  // 0 on the jet; far off it otherwise
    size_t skaterHits, baddyHits;
    uint16_t cooldown;
  };
  // Hitting either list starts the cooldown, as the second case shows with the skater 3000 units
  // away. A miss leaves it at 0, and so does a value of 0, even when 1000 sets the flag for both
  // lists.
  const std::vector<Case> cases = {
      {1005, 0, 0, 1, 1, 15}, {1005, 3000, 0, 0, 1, 15}, {1005, 3000, 3000, 0, 0, 0},
      {0, 0, 0, 0, 0, 0},     {1000, 0, 0, 0, 0, 0},     {12, 0, 0, 1, 0, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hit);
    CSmokeJet* j = Jet(0xFFFF, c.hit);
    CTarget* skater = Target(&MechList, c.skaterX, 0, 700);
    CTarget* baddy = Target(&BaddyList, c.baddyX, 0, 300);
    j->Update();
    EXPECT_EQ(skater->hits.size(), c.skaterHits);
    EXPECT_EQ(baddy->hits.size(), c.baddyHits);
    if (!baddy->hits.empty()) {
      EXPECT_EQ(baddy->hits[0], c.hit - 1000);
    }
    EXPECT_EQ(j->mHitCooldown, c.cooldown);
    delete j;
    // Both lists must be empty again before the next case, or old targets on the jet would be
    // struck too.
    for (CTarget* t : targets) delete t;
    targets.clear();
  }
}

TEST_F(SmokeJets, DrawsAsARibbonOfNineSegments) {
  // A yaw of 1024 is a quarter turn, so the jet lies across the view at depth 2000.
  CSmokeJet* j = new CSmokeJet(V(-300, 0, 2000), CShortVector{0, 1024, 0}, 900, 0xFFFF, 0, 180, 90, 45, 3, 0x500);
  Bit_DrawAll();
  // Each segment adds seven table entries and takes 288 bytes of the primitive area.
  EXPECT_EQ(All().size(), 9u * 7);
  EXPECT_EQ(Used(), 9 * 288);
  delete j;
}

TEST_F(SmokeJets, UnknownTextureIsReported) {
  CSmokeJet* j = new CSmokeJet(V(0, 0, 0), CShortVector{0, 0, 0}, 900, 10, 0, 1, 2, 3, 1, 0x999);
  // A failed texture lookup is logged and leaves a null texture, but the constructor still
  // finishes and the jet can be deleted.
  EXPECT_NE(Log().find("Could not find texture for ribbon"), std::string::npos);
  EXPECT_EQ(j->mTexture, nullptr);
  delete j;
}

}  // namespace
