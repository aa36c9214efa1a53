// Combos: opening and closing them, the plain ollie award, the special meter, bails and their
// bail scripts, balance steps and the items ridden in a combo.
#include <cstring>

#include "core/crowd.h"
#include "skater/combo.h"
#include "skater/trickob.h"
#include "tests/skater/tricks_fixture.h"

namespace {

using trickstest::TricksTest;

class ComboTest : public TricksTest {
 protected:
  void SetUp() override {
    TricksTest::SetUp();
    s = Make(0);
    // Each bail kind's script marks itself in the landing bail kind (10 + kind).
    trickw::File f;
    for (int k = 0; k < 4; k++) {
      trickw::Script sc;
      sc("landingbail", {10 + k})("end");
      f.scripts.push_back({"b" + std::to_string(k), sc});
      f.bail.push_back("b" + std::to_string(k));
    }
    f.defaultScript = "b0";
    f.tables["t"] = {trickw::Entry{{1, 9}, "b0", 20}};
    for (std::string& r : f.keyRows) r = "t";
    f.all = f.tables["t"];
    ASSERT_TRUE(Install(f));
  }
  const STrickEntry& Entry(int i) const { return s->mPanel.mTricks[i]; }
  CRuvak* s = nullptr;
};

TEST_F(ComboTest, TricksReachThePanelOnlyInAnOpenCombo) {
  EXPECT_EQ(AwardTrick(s, "KICKFLIP", 100, 0, -1), 0);
  EXPECT_EQ(s->mPanel.mTrickCount, 0);
  StartCombo(s);
  EXPECT_EQ(s->mComboOpen, 1);
  EXPECT_EQ(s->mCarveCounter, 15);
  EXPECT_EQ(AwardTrick(s, "KICKFLIP", 100, 0, -1), 100);
  // Negative points: a gap, stored as positive but not counted for repeats.
  EXPECT_EQ(AwardTrick(s, "BIG GAP", -250, 2, 3), 250);
  ASSERT_EQ(s->mPanel.mTrickCount, 2);
  EXPECT_EQ(Entry(1).counted, 0);
  EXPECT_EQ(Entry(1).extra, 3);
  LandCombo(s);
  EXPECT_EQ(s->mComboOpen, 0);
  EXPECT_EQ(s->mLandings, 1);
  // Landed: the next award waits for a new combo.
  EXPECT_EQ(AwardTrick(s, "KICKFLIP", 100, 0, -1), 0);
}

TEST_F(ComboTest, ACombosCannotOpenInAWallRideOrAfterTheRun) {
  s->mPhysicsState = PHYS_WALLRIDE;
  StartCombo(s);
  EXPECT_EQ(s->mComboOpen, 0);
  s->mPhysicsState = PHYS_GROUND;
  s->mEndOfRunTime = 0;
  StartCombo(s);
  EXPECT_EQ(s->mComboOpen, 0);
}

TEST_F(ComboTest, HorseEndsTheRunOnTheFirstTrick) {
  GGameType = 7;
  s->mEndOfRunTime = 630;
  StartCombo(s);
  EXPECT_EQ(AwardTrick(s, "KICKFLIP", 100, 0, -1), 0);
  EXPECT_EQ(s->mEndOfRunTime, 0);
  EXPECT_EQ(s->mPanel.mTrickCount, 0);
}

TEST_F(ComboTest, PracticeGamesCountRepeatsPerCombo) {
  GGameType = 2;
  s->AddTrickHistory("KICKFLIP", 0);
  StartCombo(s);
  EXPECT_EQ(s->FindTrickHistory("KICKFLIP", 0), -1);
}

TEST_F(ComboTest, LandingPlainOlliesAwardsThemByCountAndStance) {
  struct Case {
    int ollies;
    int halfTurns;
    int nollie, fakie;
    const char* name;
    int points;
  } cases[] = {
      {2, 0, 0, 0, "OLLIE", 100},
      {2, 1600, 0, 0, "OLLIE", 150},   // the leftover half turn counts as one more
      {2, -1400, 0, 0, "OLLIE", 100},  // not past 1500: no extra
      {1, 0, 1, 0, "NOLLIE", 200},
      {0, 0, 1, 0, "NOLLIE", 100},     // a nollie alone still scores
      {1, 0, 1, 1, "FAKIE OLLIE", 300},
  };
  for (const Case& c : cases) {
    StartCombo(s);
    s->mOllieCount = c.ollies;
    s->mHalfTurns = c.halfTurns;
    s->mNollie[2] = c.nollie;
    s->mNollie[3] = c.fakie;
    LandCombo(s);
    EXPECT_STREQ(Entry(0).name, c.name) << c.ollies << " " << c.halfTurns;
    EXPECT_EQ(Entry(0).points, c.points) << c.name;
    EXPECT_EQ(s->mNollie[2], 0);
    EXPECT_EQ(s->mNollie[3], 0);
    EXPECT_EQ(s->mOllieCount, 0);
    EXPECT_EQ(s->mHalfTurns, 0);
    s->ClearTrickHistory();
    s->mPanel.mTricks[0] = STrickEntry{};
  }
}

TEST_F(ComboTest, NoOllieAwardWhenAnAirTrickTookTheSpinsOrOnAVertRide) {
  StartCombo(s);
  AwardTrick(s, "KICKFLIP", 100, TRICK_KIND_AIR, -1);
  s->mOllieCount = 2;
  LandCombo(s);
  EXPECT_STREQ(Entry(0).name, "KICKFLIP");
  EXPECT_EQ(Entry(1).name, nullptr);

  // The half turn of a vert ride is no ollie; two are.
  s->mPanel.mTricks[0] = STrickEntry{};
  StartCombo(s);
  s->mVert = 1;
  s->mOllieCount = 1;
  LandCombo(s);
  EXPECT_EQ(Entry(0).name, nullptr);
  StartCombo(s);
  s->mOllieCount = 2;
  LandCombo(s);
  EXPECT_STREQ(Entry(0).name, "OLLIE");
}

TEST_F(ComboTest, ABankedComboFillsTheSpecialMeter) {
  // Special off: a single 3000-point combo fills the meter at once.
  StartCombo(s);
  AwardTrick(s, "SUPER FLIP", 3000, 0, -1);
  s->mTrickAwarded = 1;
  LandCombo(s);
  ASSERT_GE(s->mPanel.mLastComboScore, 3000);
  EXPECT_EQ(s->mSpecial, SPECIAL_MAX);
  EXPECT_EQ(s->mSpecialFill, 0);
  EXPECT_EQ(s->mTrickAwarded, 0);

  // Special off, a small combo: the fill grows by the score.
  s->mSpecial = 0;
  StartCombo(s);
  AwardTrick(s, "POP", 100, 0, -1);
  s->mTrickAwarded = 1;
  LandCombo(s);
  const int32_t small = s->mPanel.mLastComboScore;
  EXPECT_EQ(s->mSpecialFill, small * 4096);
  EXPECT_EQ(s->mSpecial, 0);

  // Special on: a fifth of the score, capped at full.
  s->mSpecial = 40 * 4096;
  StartCombo(s);
  AwardTrick(s, "POP 2", 100, 0, -1);
  s->mTrickAwarded = 1;
  LandCombo(s);
  EXPECT_EQ(s->mSpecial, (40 + s->mPanel.mLastComboScore / 5) * 4096);
  s->mSpecial = SPECIAL_MAX - 4096;
  StartCombo(s);
  AwardTrick(s, "SUPER FLIP 2", 3000, 0, -1);
  s->mTrickAwarded = 1;
  LandCombo(s);
  EXPECT_EQ(s->mSpecial, SPECIAL_MAX);

  // Without a trick awarded the meter is left alone.
  s->mSpecial = 0;
  s->mSpecialFill = 0;
  StartCombo(s);
  LandCombo(s);
  EXPECT_EQ(s->mSpecialFill, 0);
}

TEST_F(ComboTest, ABailLosesTheComboAndEmptiesTheSpecialMeter) {
  StartCombo(s);
  AwardTrick(s, "KICKFLIP", 100, 0, -1);
  s->mSpecial = SPECIAL_MAX;
  s->mSpecialFill = 5;
  s->mOllieCount = 3;
  s->mTrickItemCount = 4;
  s->mPendingGaps[0].gap = 2;
  s->mScriptSpinTurns = 2;
  BailCombo(s);
  EXPECT_EQ(s->mSpecial, 0);
  EXPECT_EQ(s->mSpecialFill, 0);
  EXPECT_EQ(s->mComboOpen, 0);
  EXPECT_EQ(s->mOllieCount, 0);
  EXPECT_EQ(s->mTrickItemCount, 0);
  EXPECT_EQ(s->mPendingGaps[0].gap, -1);
  EXPECT_EQ(s->mScriptSpinTurns, 0);
  EXPECT_EQ(s->mPanel.mTrickCount, 0);
  EXPECT_EQ(s->mPanel.mBails, 1);
}

TEST_F(ComboTest, StartBailRunsTheBailScriptOfItsKind) {
  struct Case {
    int kind;
    int32_t speed;  // along x
    int script;     // the bail script that ran
  } cases[] = {
      {0, 200000, 0},
      {0, 100000, 1},  // a slow hit becomes the low-speed bail
      {2, 10000, 2},
      {3, 200000, 3},
  };
  for (const Case& c : cases) {
    s->mBailing = 0;
    s->mPhysicsState = PHYS_GROUND;
    s->mVelocity = CVector{c.speed, 0, 0};
    s->mManual = 1;
    s->mGrinding = 1;
    s->mJumpArmed = 1;
    s->mJumpCharge = 9;
    s->mSpinInput = 2;
    s->mGravityPercent = 50;
    s->mTrickQueueCount = 3;
    EXPECT_EQ(StartBail(s, c.kind, 7), 1);
    EXPECT_EQ(s->mBailing, 1);
    EXPECT_EQ(s->mBailValue, 7);
    EXPECT_EQ(s->mPhysicsState, PHYS_AIR);
    EXPECT_EQ(s->mLandingBailKind, 10 + c.script) << c.kind << " " << c.speed;
    EXPECT_EQ(s->mManual, 0);
    EXPECT_EQ(s->mGrinding, 0);
    EXPECT_EQ(s->mJumpArmed, 0);
    EXPECT_EQ(s->mJumpCharge, 0);
    EXPECT_EQ(s->mSpinInput, 0);
    EXPECT_EQ(s->mGravityPercent, 100);
    EXPECT_EQ(s->mTrickQueueCount, 0);
    EXPECT_EQ(s->mTrickInProgress, 0);
  }
  EXPECT_EQ(s->mBails, 4);
}

TEST_F(ComboTest, ABailWithoutItsScriptStillBailsAndSaysSo) {
  UnloadTricks();
  EXPECT_EQ(StartBail(s, 3, 0), 1);
  EXPECT_EQ(s->mBailing, 1);
  EXPECT_EQ(s->mPhysicsState, PHYS_AIR);
  EXPECT_TRUE(Logged("No bail animation for bail kind 3"));
}

TEST_F(ComboTest, BalanceStepsAddPointsUntilTheLimitBails) {
  StartCombo(s);
  AwardTrick(s, "NOSEGRIND", 100, 1, -1);
  AddBalancePoints(s, 10);
  EXPECT_EQ(Entry(0).points, 110);
  EXPECT_EQ(s->mBalanceTimer, 4096);
  s->mBalancePoints = 5;
  AddBalancePoints(s);
  EXPECT_EQ(Entry(0).points, 115);
  // A limit of 1 lasts (lip bal x 67 + 6600) / 10000 frames: the next step bails.
  s->mBalanceLimit = 1;
  s->mVelocity.y = 3000;
  AddBalancePoints(s, 10);
  EXPECT_EQ(s->mBailing, 1);
  EXPECT_EQ(s->mVelocity.y, 0);
}

TEST_F(ComboTest, EndingAManualLandsTheCombo) {
  StartCombo(s);
  s->EndManual();
  EXPECT_EQ(s->mComboOpen, 1);  // no manual ran
  s->mManual = 1;
  s->EndManual();
  EXPECT_EQ(s->mManual, 0);
  EXPECT_EQ(s->mComboOpen, 0);
}

TEST_F(ComboTest, ItemsRiddenInAComboAreCreditedOnce) {
  // Only the addresses count here.
  struct Slot {
    alignas(CItem) unsigned char bytes[sizeof(CItem)];
  };
  std::vector<Slot> slots(42);
  auto item = [&](int i) { return reinterpret_cast<CItem*>(&slots[i]); };
  s->AddTrickItem(item(0));
  s->AddTrickItem(item(1));
  s->AddTrickItem(item(0));
  EXPECT_EQ(s->mTrickItemCount, 2);
  for (int i = 2; i < 40; i++) s->AddTrickItem(item(i));
  EXPECT_EQ(s->mTrickItemCount, 40);
  s->AddTrickItem(item(40));  // the 41st takes the first slot
  EXPECT_EQ(s->mTrickItemCount, 41);
  EXPECT_EQ(s->mTrickItems[0], item(40));
  s->AddTrickItem(nullptr);
  EXPECT_EQ(s->mTrickItemCount, 41);
  EXPECT_TRUE(Logged("Adding NULL pItem to trick item list"));
}

TEST_F(ComboTest, GetOllieCountUsesUpALeftoverHalfTurn) {
  s->mOllieCount = 1;
  s->mHalfTurns = 1501;
  EXPECT_EQ(GetOllieCount(s), 2);
  EXPECT_EQ(s->mHalfTurns, 0);
  s->mHalfTurns = 2000;
  s->mHalfTurnBlock = 1;
  EXPECT_EQ(GetOllieCount(s), 1);
  s->mHalfTurnBlock = 0;
  s->mManual = 1;
  EXPECT_EQ(GetOllieCount(s), 1);
  EXPECT_EQ(s->mHalfTurns, 2000);
}

}  // namespace
