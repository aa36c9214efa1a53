// The panel's scoring: the trick stack with its spin, repeat and trick-count multipliers,
// landing and bailing, the count-up of the landed total, the trick text, letters, goal objects
// and the panel's messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/views.h"
#include "modes/career.h"
#include "skater/combo.h"
#include "tests/modes/hud_fixture.h"

namespace {

class PanelTest : public hudtest::HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    GLayout = 0;
    GPanelDisplayOnSaved = GPanelDisplayOn;
  }
  void TearDown() override {
    GPanelDisplayOn = GPanelDisplayOnSaved;
    GLayout = 0;
    HudTest::TearDown();
  }
  CPanel& P(CRuvak* s) { return s->mPanel; }
  // One trick in its own combo, landed: the combo's value.
  int32_t LandOne(CRuvak* s, const char* name, int points) {
    P(s).AddTrick(name, points, 0, 1, -1);
    const int32_t before = P(s).mLandedTotal;
    P(s).Land();
    return P(s).mLandedTotal - before;
  }
  int32_t GPanelDisplayOnSaved = 1;
};

}  // namespace

TEST(PanelTables, SpinFactorsRepeatsAndTheComboMultiplier) {
  const int spin[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 6}, {5, 10}, {6, 14}, {8, 22}};
  for (auto [n, s] : spin) EXPECT_EQ(Panel_SpinFactor(n), s) << n;
  EXPECT_EQ(PanelRepeatPercent[0], 100);
  EXPECT_EQ(PanelRepeatPercent[4], 10);
  const int multiplier[][2] = {{0, 0}, {1, 2}, {7, 14}, {14, 28}, {15, 29}, {49, 63}};
  for (auto [count, m] : multiplier) EXPECT_EQ(Panel_ComboMultiplier(count), m) << count;
}

TEST_F(PanelTest, OneTrickLandedIsWorthItsPointsAndBecomesTheBestCombo) {
  CRuvak* s = Make(0);
  P(s).AddTrick("KICKFLIP", 100, 0, 1, -1);
  EXPECT_EQ(P(s).mTrickCount, 1);
  EXPECT_EQ(P(s).mTricks[0].repeats, 1);
  EXPECT_EQ(P(s).mCurrentEffect, &P(s).mTrickEffect);
  EXPECT_EQ(P(s).mTrickTextShown, 1);
  EXPECT_STREQ(P(s).mTrickText[0], "KICKFLIP");
  EXPECT_EQ(P(s).GetComboScore(), 100);
  P(s).Land();
  EXPECT_EQ(P(s).mLandedTotal, 100);
  EXPECT_EQ(P(s).mLastComboScore, 100);
  EXPECT_EQ(P(s).mBestComboScore, 100u);
  EXPECT_EQ(P(s).mBestComboTricks, 1);
  EXPECT_STREQ(P(s).mBestComboText[0], "KICKFLIP");
  EXPECT_EQ(P(s).mTricksLanded, 1);
  EXPECT_EQ(P(s).mTrickCount, 0);
  EXPECT_EQ(P(s).mFlash, 40);
  EXPECT_EQ(P(s).mTrickTextShown, 0);
  // The next combo banks what is left of the landed total at once.
  P(s).AddTrick("OLLIE", 50, 0, 1, -1);
  EXPECT_EQ(P(s).mScore, 100u);
  EXPECT_EQ(P(s).mLandedTotal, 0);
  EXPECT_EQ(P(s).mFlash, 0);
  // A smaller combo leaves the best combo as it was.
  P(s).Land();
  EXPECT_EQ(P(s).mBestComboScore, 100u);
  EXPECT_STREQ(P(s).mBestComboText[0], "KICKFLIP");
}

TEST_F(PanelTest, SpinsDoubleA360AndRepeatsShrinkTheTrickUntilABailGivesThemBack) {
  CRuvak* s = Make(0);
  s->mOllieCount = 2;  // a 360 before the trick
  P(s).AddTrick("KICKFLIP", 100, 0, 1, -1);
  s->mOllieCount = 0;
  EXPECT_EQ(P(s).mTricks[0].spins, 2);
  EXPECT_EQ(P(s).TotalTrickStore(), 200);
  EXPECT_STREQ(P(s).mTrickText[0], "360 KICKFLIP");
  // The top trick shows the spins as they happen.
  s->mOllieCount = 4;
  P(s).RefreshTrickText();
  EXPECT_STREQ(P(s).mTrickText[0], "720 KICKFLIP");
  s->mOllieCount = 0;
  P(s).Bail();

  // Repeats are counted per name and stance: 100, 75, 50, 25, then 10 for every further use.
  const int expected[] = {100, 75, 50, 25, 10, 10};
  for (int v : expected) EXPECT_EQ(LandOne(s, "HEELFLIP", 100), v);
  // A bail takes its tricks out of the history again.
  P(s).AddTrick("IMPOSSIBLE", 100, 0, 1, -1);
  P(s).Bail();
  EXPECT_EQ(LandOne(s, "IMPOSSIBLE", 100), 100);
  // A gap (awarded with negative points, so not counted) is never reduced.
  for (int i = 0; i < 3; i++) {
    P(s).AddTrick("BIG GAP", 100, 2, 0, 7);
    EXPECT_EQ(P(s).TotalTrickStore(), 100 * (i + 1));
  }
  EXPECT_EQ(P(s).mTricks[2].extra, 7);
}

TEST_F(PanelTest, TheTrickCountMultipliesTheComboExceptInKidMode) {
  CRuvak* s = Make(0);
  char names[20][8];
  for (int i = 0; i < 15; i++) {
    snprintf(names[i], sizeof names[i], "T%d", i);
    P(s).AddTrick(names[i], 100, 0, 1, -1);
  }
  EXPECT_EQ(P(s).TotalTrickStore(), 1500);
  EXPECT_EQ(P(s).GetComboScore(), 1500 * 29 / 2);  // 14.5 times
  GCheatKidMode = 1;
  EXPECT_EQ(P(s).GetComboScore(), 1500);
  P(s).Land();
  EXPECT_EQ(P(s).mLandedTotal, 1500);
  GCheatKidMode = 0;
}

TEST_F(PanelTest, CleanAndSloppyLandingsScaleTheStackOnlyAfterSpins) {
  CRuvak* s = Make(0);
  P(s).AddTrick("KICKFLIP", 100, 0, 1, -1);
  s->mCleanLanding = 1;
  EXPECT_EQ(P(s).TotalTrickStore(), 100);  // no ollie count
  s->mOllieCount = 1;
  P(s).mTricks[0].kind = 1;  // keep the spins off the trick itself
  EXPECT_EQ(P(s).TotalTrickStore(), 150);
  s->mCleanLanding = 0;
  s->mSloppyLanding = 1;
  EXPECT_EQ(P(s).TotalTrickStore(), 75);
  s->mCleanLanding = 1;
  EXPECT_EQ(P(s).TotalTrickStore(), 100 * 150 / 100 * 75 / 100);
}

TEST_F(PanelTest, RidingSwitchAddsATenthAndCountsRepeatsApart) {
  CRuvak* s = Make(0);
  P(s).mRidingSwitch = 1;
  P(s).AddTrick("KICKFLIP", 105, 0, 1, -1);
  EXPECT_EQ(P(s).mTricks[0].points, 115);
  EXPECT_EQ(P(s).mTricks[0].isSwitch, 1);
  P(s).Land();
  P(s).mRidingSwitch = 0;
  P(s).AddTrick("KICKFLIP", 100, 0, 1, -1);
  EXPECT_EQ(P(s).mTricks[0].repeats, 1);  // the regular stance is a trick of its own
}

TEST_F(PanelTest, SpinGroupsEndAtContactTricks) {
  CRuvak* s = Make(0);
  CPanel& p = P(s);
  // Air tricks with 1 and 2 half turns, a grind with 1, then two air tricks with 2 and 0.
  const int kinds[] = {0, 0, 1, 0, 0, 2};
  const int spins[] = {1, 2, 1, 2, 0, 0};
  for (int i = 0; i < 6; i++) {
    p.mTricks[i] = STrickEntry{"T", 100, spins[i], kinds[i], 1, 1, 0, -1};
  }
  p.mTrickCount = 6;
  const int total[] = {4, 4, 4, 2, 2, 2};
  const int shown[] = {4, 0, 0, 2, 0, 0};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(p.GetTrickSpins(i), total[i]) << i;
    EXPECT_EQ(p.GetShownSpins(i), shown[i]) << i;
  }
}

TEST_F(PanelTest, SpinsAreCreditedToTheTrickBelowOrToTheNewTrick) {
  CRuvak* s = Make(0);
  CPanel& p = P(s);
  s->mOllieCount = 1;
  p.AddTrick("A", 100, 0, 1, -1);  // first trick: takes the count
  EXPECT_EQ(p.mTricks[0].spins, 1);
  s->mOllieCount = 3;
  p.AddTrick("B", 100, 1, 1, -1);  // a grind over an air trick: the air trick takes the spins
  EXPECT_EQ(p.mTricks[0].spins, 3);
  EXPECT_EQ(p.mTricks[1].spins, 0);
  EXPECT_EQ(s->mOllieCount, 0);
  s->mOllieCount = 2;
  s->mHalfTurns = 2000;  // a leftover half turn counts too
  p.AddTrick("C", 100, 1, 1, -1);  // a grind over a grind: takes the ollie count itself
  EXPECT_EQ(p.mTricks[2].spins, 3);
  EXPECT_EQ(s->mOllieCount, 3);
  EXPECT_EQ(s->mHalfTurns, 0);
  p.AddTrick("GAP", 100, 2, 0, -1);  // a gap over a grind: no spins
  EXPECT_EQ(p.mTricks[3].spins, 0);
}

TEST_F(PanelTest, TheFiftiethTrickAndLaterOnesAddNothing) {
  CRuvak* s = MakeWithFonts(0);
  // Names whose history entries are all apart (short names can share a hash).
  static char names[60][8];
  std::vector<int32_t> hashes;
  for (int i = 0, c = 0; i < 60; c++) {
    snprintf(names[i], sizeof names[i], "%c%c%c", 'A' + c % 26, 'A' + c / 26 % 26, 'K' + c % 7);
    const int32_t h = TrickHistory_Hash(names[i], 0);
    if (std::find(hashes.begin(), hashes.end(), h) != hashes.end()) continue;
    hashes.push_back(h);
    i++;
  }
  for (int i = 0; i < 49; i++) P(s).AddTrick(names[i], 100, 0, 1, -1);
  const int32_t value = P(s).GetComboScore();
  EXPECT_EQ(value, 4900 * 63 / 2);
  for (int i = 49; i < 55; i++) {
    P(s).AddTrick(names[i], 5000, 0, 1, -1);
    EXPECT_EQ(P(s).mTrickCount, 49);
  }
  EXPECT_EQ(P(s).GetComboScore(), value);
  EXPECT_STREQ(P(s).mTricks[49].name, names[54]);
}

TEST_F(PanelTest, ZeroPointsAreReported) {
  CRuvak* s = Make(0);
  P(s).AddTrick("NOTHING", 0, 0, 1, -1);
  EXPECT_TRUE(Logged("Trick with zero points"));
}

TEST_F(PanelTest, PracticeAndSkateShowOnlyTheLastComboAndKeepTheHistory) {
  CRuvak* s = Make(0);
  for (int type : {2, 4}) {
    GGameType = type;
    P(s).mScore = 500;
    P(s).mLandedTotal = 0;
    P(s).AddTrick("KICKFLIP", 100, 0, 1, -1);
    P(s).Land();
    EXPECT_EQ(P(s).mScore, 0u) << type;
    EXPECT_EQ(P(s).mLandedTotal, 100);
    // A bail there leaves the history alone.
    P(s).AddTrick("HEELFLIP", 100, 0, 1, -1);
    const int before = s->GetTrickHistoryCount("HEELFLIP", 0);
    P(s).Bail();
    EXPECT_EQ(s->GetTrickHistoryCount("HEELFLIP", 0), before);
    s->ClearTrickHistory();
  }
  // Elsewhere the score stays.
  GGameType = 0;
  P(s).mScore = 500;
  P(s).mLandedTotal = 0;
  P(s).AddTrick("KICKFLIP", 100, 0, 1, -1);
  P(s).Land();
  EXPECT_EQ(P(s).mScore, 500u);
}

TEST_F(PanelTest, ABailDropsTheComboAndHandsTheTrickTextToTheBailEffect) {
  CRuvak* s = Make(0);
  P(s).mLandedTotal = 300;
  P(s).AddTrick("KICKFLIP", 100, 0, 1, -1);
  EXPECT_EQ(P(s).mScore, 300u);
  P(s).AddTrick("HEELFLIP", 100, 0, 1, -1);
  P(s).Bail();
  EXPECT_EQ(P(s).mBails, 1);
  EXPECT_EQ(P(s).mTrickCount, 0);
  EXPECT_EQ(P(s).mLandedTotal, 0);
  EXPECT_EQ(P(s).mScore, 300u);
  EXPECT_EQ(P(s).mTrickTextShown, 0);
  EXPECT_EQ(P(s).mBailFlag, 1);
  EXPECT_EQ(P(s).mTrickEffect.state, TRICKTEXT_PULSE);
  EXPECT_EQ(s->GetTrickHistoryCount("KICKFLIP", 0), 0);
  // A second bail with nothing shown only counts.
  P(s).mBailFlag = 0;
  P(s).Bail();
  EXPECT_EQ(P(s).mBails, 2);
  EXPECT_EQ(P(s).mBailFlag, 0);
}

TEST_F(PanelTest, TheLandedTotalCountsIntoTheScoreInSteps) {
  CRuvak* s = Make(0);
  const int32_t steps[][2] = {{200000, 2500}, {100001, 2500}, {100000, 1000}, {10001, 1000},
                              {10000, 100},   {1001, 100},    {1000, 25},     {26, 25},
                              {25, 25},       {7, 7}};
  for (auto [total, step] : steps) {
    P(s).mScore = 1000;
    P(s).mLandedTotal = total;
    P(s).CountLandedTotal();
    EXPECT_EQ(P(s).mScore, 1000u + uint32_t(step)) << total;
    EXPECT_EQ(P(s).mLandedTotal, total - step) << total;
  }
  // Not while the landing flashes, nor in HORSE; in GRAFFITI the total is dropped.
  P(s).mLandedTotal = 500;
  P(s).mFlash = 3;
  P(s).CountLandedTotal();
  EXPECT_EQ(P(s).mLandedTotal, 500);
  P(s).mFlash = 0;
  GGameType = 7;
  P(s).CountLandedTotal();
  EXPECT_EQ(P(s).mLandedTotal, 500);
  GGameType = 8;
  P(s).mScore = 1000;
  P(s).CountLandedTotal();
  EXPECT_EQ(P(s).mLandedTotal, 0);
  EXPECT_EQ(P(s).mScore, 1000u);
  // Past 0x70000000 the score starts again from 0.
  GGameType = 0;
  P(s).mScore = 0x70000000u - 100;
  P(s).mLandedTotal = 200000;
  P(s).CountLandedTotal();
  EXPECT_EQ(P(s).mScore, 0u);
  // Drained over frames, the whole total arrives.
  P(s).mScore = 0;
  P(s).mLandedTotal = 123456;
  for (int i = 0; i < 1000 && P(s).mLandedTotal; i++) P(s).CountLandedTotal();
  EXPECT_EQ(P(s).mScore, 123456u);
}

TEST_F(PanelTest, TheTrickTextMarksTheLandingAndWrapsAtTheViewportWidth) {
  CRuvak* s = MakeWithFonts(0);
  CPanel& p = P(s);
  EXPECT_TRUE(p.mTrickStyle.Valid());
  s->mOllieCount = 1;
  p.AddTrick("KICKFLIP", 100, 0, 1, -1);
  p.AddTrick("GRIND", 100, 1, 1, -1);  // the half turn goes to the kickflip
  s->mCleanLanding = 1;
  p.RefreshTrickText();
  EXPECT_STREQ(p.mTrickText[0], "~Perfect] 180 KICKFLIP + GRIND");
  s->mCleanLanding = 0;
  s->mSloppyLanding = 1;
  p.RefreshTrickText();
  EXPECT_STREQ(p.mTrickText[0], "|Sloppy] 180 KICKFLIP + GRIND");
  s->mSloppyLanding = 0;
  EXPECT_EQ(p.mTrickStyle.scale, 3008);

  // Lines that would pass the width limit start a new line with "+".
  static const char kName[] = "AAAAAAAAA";
  for (int i = 0; i < 8; i++) p.AddTrick(kName, 100, 1, 0, -1);
  auto lines = [&](int limit) {
    int n = 0;
    for (int i = 0; i < PANEL_TEXT_LINES && p.mTrickText[i][0]; i++, n++) {
      EXPECT_LE(p.mTrickStyle.GetTextWidth(p.mTrickText[i]), limit) << p.mTrickText[i];
      if (i > 0) {
        EXPECT_EQ(p.mTrickText[i][0], '+');
      }
    }
    return n;
  };
  const int full = lines(480);
  EXPECT_GE(full, 2);
  EXPECT_LT(full, 5);
  // The first line is full: the next trick would not have fitted on it.
  char longer[PANEL_TEXT_LENGTH + 16];
  snprintf(longer, sizeof longer, "%s + %s", p.mTrickText[0], kName);
  EXPECT_GT(p.mTrickStyle.GetTextWidth(longer), 480);

  // In the left/right split each line holds half as much, at the smaller scale.
  GNumPlayers = 2;
  GLayout = 1;
  p.RefreshTrickText();
  EXPECT_EQ(p.mTrickStyle.scale, 2368);
  EXPECT_GT(lines(240), full);

  // A combo too long for five lines ends the fifth with "+ ...".
  GNumPlayers = 1;
  GLayout = 0;
  for (int i = 0; i < 30; i++) p.AddTrick(kName, 100, 1, 0, -1);
  const std::string last = p.mTrickText[4];
  ASSERT_GE(last.size(), 6u);
  EXPECT_EQ(last.substr(last.size() - 6), " + ...");
}

TEST_F(PanelTest, TweakingAddsToTheTopTrickOnly) {
  CRuvak* s = Make(0);
  Panel_TweakTrick(s, 50);
  EXPECT_EQ(P(s).mTrickCount, 0);
  P(s).AddTrick("MANUAL", 10, 1, 1, -1);
  Panel_TweakTrick(s, 15);
  EXPECT_EQ(P(s).mTricks[0].points, 25);
}

TEST_F(PanelTest, ComboHooksClearTheRememberedTrickGapAndLandingReportsItsGoal) {
  CRuvak* s = Make(0);
  static const SGapRecord gaps[] = {{0, 0, 3001, 200, "STAIR GAP"}, {0, 0, -1, 0, ""}};
  const SGapRecord* savedGaps = GGapTable;
  GGapTable = gaps;
  P(s).mTrickGap = 0;
  P(s).mShownSpins = 4;
  Panel_StartCombo(s);
  EXPECT_EQ(P(s).mTrickGap, -1);
  EXPECT_EQ(P(s).mShownSpins, 0);

  // No trick-gap goal on the level: reported, and forgotten.
  P(s).AddTrick("KICKFLIP", 100, 0, 1, -1);
  P(s).mTrickGap = 0;
  Panel_LandCombo(s);
  EXPECT_TRUE(Logged("Trick gap found STAIR GAP, but no matching goal"));
  EXPECT_EQ(P(s).mTrickGap, -1);

  // A trick-gap goal that names no trick.
  SLevelGoal saved = GLevelTable[0].goals[3];
  GLevelTable[0].goals[3] = SLevelGoal{5, 1, nullptr, 500, "Kickflip the stair gap", nullptr};
  P(s).AddTrick("KICKFLIP", 100, 0, 1, -1);
  P(s).mTrickGap = 0;
  Panel_LandCombo(s);
  EXPECT_TRUE(Logged("NULL Trick name for trick gap"));
  EXPECT_EQ(P(s).mTrickGap, -1);
  GLevelTable[0].goals[3] = saved;
  GGapTable = savedGaps;
}

TEST_F(PanelTest, FiveLettersAwardTheLetterGoal) {
  CRuvak* s = Make(0);
  for (int n : {0, 1, 2, 3}) EXPECT_EQ(Panel_CollectLetter(n), 0);
  EXPECT_EQ(PanelLetterFlash, 40);
  EXPECT_EQ(Panel_CollectLetter(9), 0);  // not a letter
  EXPECT_EQ(Panel_CollectLetter(4), 1);
  for (uint8_t got : P(s).mLetters) EXPECT_EQ(got, 1);
}

TEST_F(PanelTest, GoalObjectsQueueACounterUntilTheTarget) {
  CRuvak* s = Make(0);
  SLevelGoal saved = GLevelTable[0].goals[2];
  GLevelTable[0].goals[2] = SLevelGoal{4, 3, "TAPES", 500, "TAPES", nullptr};
  Panel_CollectGoalObject();  // only in a career game
  EXPECT_EQ(P(s).mGoalObjects, 0);
  GGameType = 1;
  Panel_CollectGoalObject();
  EXPECT_STREQ(PanelGoalText, "1 OF 3 TAPES");
  Panel_CollectGoalObject();
  EXPECT_STREQ(PanelGoalText, "2 OF 3 TAPES");
  ASSERT_EQ(MessCount, 1);  // the older counter was taken off
  EXPECT_EQ(GMessageList->text, PanelGoalText);
  EXPECT_EQ(GMessageList->step, GMessProgramPlain);
  EXPECT_EQ(GMessageList->stacked, 1);
  Panel_CollectGoalObject();
  EXPECT_EQ(P(s).mGoalObjects, 99);
  // The career awards the goal and announces it over the last counter.
  EXPECT_EQ(MessCount, 2);
  EXPECT_STREQ(GMessageList->text, "TAPES");
  GLevelTable[0].goals[2] = saved;
}

TEST_F(PanelTest, StealsAreAnnouncedInTheSkatersViewport) {
  MakePair();
  GLayout = 1;
  a->mPanel.mPlayerNum = 1;  // the first of MechList is b
  b->mPanel.mPlayerNum = 0;
  a->mPanel.ShowSteal();
  ASSERT_NE(GMessageList, nullptr);
  EXPECT_STREQ(GMessageList->text, "blue steals!");
  EXPECT_EQ(GMessageList->xOffset, -128);
  EXPECT_EQ(GMessageList->step, GMessProgramPulse);
  EXPECT_EQ(GMessageList->stacked, 0);
  b->mPanel.ShowSteal();
  EXPECT_STREQ(GMessageList->text, "red steals!");
  EXPECT_EQ(GMessageList->xOffset, 128);
}

TEST_F(PanelTest, ViewportOffsetsByLayout) {
  const int expected[][2] = {{0, 0}, {0, 0}, {128, 0}, {-128, 0}, {0, 60}, {0, -60}, {128, 60}, {-128, -60}};
  for (int l = 0; l < 8; l++) {
    int x = 1, y = 1;
    Panel_GetViewportOffset(l, &x, &y);
    EXPECT_EQ(x, expected[l][0]) << l;
    EXPECT_EQ(y, expected[l][1]) << l;
  }
  int x = 5, y = 5;
  Panel_GetViewportOffset(8, &x, &y);
  EXPECT_TRUE(Logged("Invalid viewport"));
  Panel_GetViewportOffset(0, nullptr, &y);
  EXPECT_TRUE(Logged("null pointer to offset x"));
}

TEST_F(PanelTest, ALevelTextIsOneOfTheLevelsResetTexts) {
  CRuvak* s = Make(0);
  for (int i = 0; i < 20; i++) {
    P(s).StartLevelText();
    EXPECT_GE(P(s).mLevelText, 1);
    EXPECT_LE(P(s).mLevelText, 5);
  }
  EXPECT_EQ(P(s).mLevelTextEffect.mode, 0);
  EXPECT_TRUE(P(s).mLevelTextEffect.IsEnabled());
}

TEST_F(PanelTest, TheLandingFlashFollowsThePanelDisplayOption) {
  CRuvak* s = Make(0);
  GPanelDisplayOn = 0;
  EXPECT_EQ(LandOne(s, "KICKFLIP", 100), 100);
  EXPECT_EQ(P(s).mFlash, 0);
  // The total still drains into the score.
  for (int i = 0; i < 10; i++) P(s).CountLandedTotal();
  EXPECT_EQ(P(s).mScore, 100u);
}

TEST_F(PanelTest, PlayerNumbersComeFromTheSkaterOrder) {
  CRuvak* first = Make(0);
  EXPECT_EQ(P(first).mPlayerNum, 0);
  CRuvak* second = Make(1);  // the new head of MechList
  EXPECT_EQ(P(second).mPlayerNum, 0);
  EXPECT_EQ(P(first).mPlayerNum, 1);
  pCurrentSkater = first;
  Panel_SetPlayerNum(1);
  EXPECT_EQ(P(first).mPlayerNum, 1);
  Panel_SetPlayerNum(2);
  EXPECT_TRUE(Logged("player num out of bounds"));
  EXPECT_EQ(P(first).mPlayerNum, 1);
  pCurrentSkater = nullptr;
}
