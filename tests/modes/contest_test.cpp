// The contest: the field of competitors, the judges' marks of a run, the computer heats, totals
// and places, the medal's prize money, and the competition flag.
#include "modes/contest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/gamemain.h"
#include "core/init.h"
#include "core/memory.h"
#include "frontend/leveltable.h"
#include "modes/career.h"
#include "modes/message.h"
#include "objects/powerup.h"
#include "skater/skatermanager.h"

extern int ShellLevel;

namespace {

// Turns row 0 of the level table into a competition with round figures, so the marks and prizes
// expected in the tests can be worked out by hand. The row, the level and the game type are
// globals and are put back afterwards.
class ContestTest : public ::testing::Test {
 protected:
  SLevelInfo savedRow;
  int savedLevel = 0, savedType = 0;

  void SetUp() override {
    Mem_CreatePool();
    Init_SplitHeaps(16);
    savedRow = GLevelTable[0];
    savedLevel = GLevel;
    savedType = GGameType;
    GLevel = 0;
    GGameType = 1;
    GLevelTable[0].competition = 1;
    // The three scores that anchor the marks, highest first. In the tests below 30000 points stand
    // for a mark of 920 and 10000 for 820, before the random part and the bails.
    GLevelTable[0].judgePoints[0] = 30000;
    GLevelTable[0].judgePoints[1] = 20000;
    GLevelTable[0].judgePoints[2] = 10000;
    GLevelTable[0].medalPrizes[0] = 3000;
    GLevelTable[0].medalPrizes[1] = 1500;
    GLevelTable[0].medalPrizes[2] = 500;
    memset(GSkaterManager.mSlots, 0, sizeof(GSkaterManager.mSlots));
    GSkaterManager.mCurrent = 0;
    Career_Reset();
    GContest.Reset();
    // Comes after Reset so that these judges replace whatever Reset left in the table.
    NeutralJudges();
  }
  void TearDown() override {
    // AwardMedal does nothing while a medal is held, so a pointer left here would make the next
    // test's award vanish.
    for (CPowerUp*& m : GContest.mMedals) m = nullptr;
    Mess_DeleteAllMessages();
    GLevelTable[0] = savedRow;
    GLevel = savedLevel;
    GGameType = savedType;
    // While this is 1, InCompetition answers true even outside career mode, so it must not leak
    // into other tests.
    ContestActive = 0;
  }
  // Judges that favour nobody who skates in the tests.
  static void NeutralJudges() {
    for (SJudge& j : GContest.mJudges) j = SJudge{7, 0, 7, 0};
  }
  static SCharacterProgress* Progress() { return Career_GetProgress(GSkaterManager.GetCurrentSkater()); }
};

TEST_F(ContestTest, ResetBuildsAFieldOfDistinctSkatersWithEveryClassOnce) {
  const SCompetitor& player = GContest.mCompetitors[0];
  EXPECT_EQ(player.human, 1);
  EXPECT_EQ(player.playerNumber, 0);
  EXPECT_EQ(player.playerSlot, 0);
  // Seven computer competitors share seven classes, so finding no class twice proves that each is
  // used exactly once. The ASSERT checks below guard these arrays against an index past their end.
  bool used[NUM_SKATERS] = {};
  bool classes[7] = {};
  for (int k = 0; k < CONTEST_COMPETITORS; k++) {
    const SCompetitor& c = GContest.mCompetitors[k];
    ASSERT_LT(c.character, NUM_SKATERS);
    EXPECT_FALSE(used[c.character]) << k;
    used[c.character] = true;
    EXPECT_EQ(GContest.mRunningOrder[k], k);
    EXPECT_EQ(c.total, 0);
    if (k == 0) continue;
    EXPECT_EQ(c.human, 0);
    // 255 stands for no player slot; the human above has slot 0.
    EXPECT_EQ(c.playerSlot, 255);
    ASSERT_LT(c.cls, 7);
    EXPECT_FALSE(classes[c.cls]);
    classes[c.cls] = true;
  }
  // The top and bottom anchors of the marks: 975 is the mark for twice the first judge score, and
  // 520 is the base from which the weakest computer heats are drawn.
  EXPECT_EQ(ContestMarkA0, 975);
  EXPECT_EQ(ContestMarkA4, 520);
  EXPECT_EQ(GContest.mHeat, 0);
}

TEST_F(ContestTest, MarksFollowTheAnchorsOfTheJudgePoints) {
  struct {
    int32_t score;
    int bails;
    // Both bounds are inclusive. For the three-bail row they are 920 - 72 - 7 = 841 and 920 - 30 =
    // 890, which is 10 to 24 points a bail plus the random 0 to 7.
    int lo, hi;  // every judge's mark
  } cases[] = {
      {0, 0, 0, 0},            // nothing skated: nothing given, whatever the bails
      {0, 3, 0, 0},
      {30000, 0, 913, 920},    // exactly P1: 920 less a random 0-7
      {60000, 0, 968, 975},    // exactly 2 x P1
      {10000, 0, 813, 820},    // exactly P3
      {30000, 3, 920 - 72 - 7, 920 - 30},  // three bails cost 30 to 72
      {10000000, 0, 999, 999},  // far above: clamped
  };
  for (const auto& c : cases) {
    GContest.MarkRun(0, c.score, c.bails);
    for (int i = 0; i < CONTEST_JUDGES; i++) {
      EXPECT_GE(GContest.mMarks[i], c.lo) << c.score << " " << c.bails;
      EXPECT_LE(GContest.mMarks[i], c.hi) << c.score << " " << c.bails;
    }
    // The heat is the whole-number average of the three marks that count. mHeat stays 0, so each
    // case overwrites the same heat.
    EXPECT_EQ(GContest.mCompetitors[0].heats[0], GContest.mMarkSum / 3);
  }
}

TEST_F(ContestTest, TheHighestAndLowestMarksAreDroppedAndFavoursCount) {
  // The fields go in pairs: who is favoured and by how much, then who is disfavoured and by how
  // much. 29 outweighs the random 0 to 7, so these two judges must give the highest and the lowest
  // mark. The notes count judges from one, mHighJudge and mLowJudge from zero.
  GContest.mJudges[0] = SJudge{0, 29, 7, 0};  // judge 1 favours the player
  GContest.mJudges[1] = SJudge{7, 0, 0, 29};  // judge 2 disfavours the player
  GContest.MarkRun(0, 30000, 0);
  EXPECT_EQ(GContest.mHighJudge, 0);
  EXPECT_EQ(GContest.mLowJudge, 1);
  int sum = 0;
  // Starts at 2 because judges 0 and 1 are the two whose marks are dropped.
  for (int i = 2; i < CONTEST_JUDGES; i++) sum += GContest.mMarks[i];
  EXPECT_EQ(GContest.mMarkSum, sum);
  EXPECT_EQ(GContest.mCompetitors[0].heats[0], sum / 3);
}

TEST_F(ContestTest, ComputerHeatsFollowTheClass) {
  for (int k = 1; k < CONTEST_COMPETITORS; k++) {
    GContest.ScoreAICompetitor(k);
    const int cls = GContest.mCompetitors[k].cls;
    const int h = GContest.mCompetitors[k].heats[0];
    // Classes 0 to 2 have a fixed base and lose 0 to 17 from it, so class 0 lands on 903 to 920.
    // The others get -1 here and are only held to the range 503 to 819.
    const int base = cls == 0 ? 920 : cls == 1 ? 870 : cls == 2 ? 820 : -1;
    if (base > 0) {
      EXPECT_LE(h, base);
      EXPECT_GT(h, base - 18);
    } else {
      EXPECT_GE(h, 520 - 17);
      EXPECT_LT(h, 820);
    }
  }
  GContest.ScoreAICompetitor(0);  // the player is never scored this way
  EXPECT_EQ(GContest.mCompetitors[0].heats[0], 0);
}

TEST_F(ContestTest, TheTotalIsTheTwoBestHeatsAndTheOrderFollowsIt) {
  SCompetitor* c = GContest.mCompetitors;
  // The worst heat is left out: 900, 800, 850 gives 900 + 850 = 1750. The eight totals are 1750,
  // 200, 1900, 0, 500, 700, 5 and 1998, all different, so the expected order does not depend on
  // how ties are broken.
  const int16_t heats[CONTEST_COMPETITORS][3] = {{900, 800, 850}, {100, 100, 100}, {950, 950, 0}, {0, 0, 0},
                                                 {500, 0, 0},     {0, 700, 0},     {1, 2, 3},     {999, 999, 999}};
  for (int k = 0; k < CONTEST_COMPETITORS; k++) std::copy(heats[k], heats[k] + 3, c[k].heats);
  GContest.ComputeTotals();
  EXPECT_EQ(c[0].total, 1750);
  EXPECT_EQ(c[2].total, 1900);
  GContest.SortByTotal();
  // mRunningOrder is indexed by place and holds competitor numbers, so the 7 in front means that
  // competitor 7 leads.
  const uint8_t order[CONTEST_COMPETITORS] = {7, 2, 0, 5, 4, 1, 6, 3};
  EXPECT_TRUE(std::equal(order, order + 8, GContest.mRunningOrder));
}

TEST_F(ContestTest, WithOnePlayerEachHeatEndsAfterTheFirstCompetitor) {
  GContest.mJudgeCounter = 50;
  // False means that the heat has no further competitor to skate. The judges' counter is cleared
  // as well, so the next table starts from its beginning.
  EXPECT_FALSE(GContest.NextCompetitor());
  EXPECT_EQ(GContest.mCurrent, 0);
  EXPECT_EQ(GContest.mJudgeCounter, 0);
}

// A medal also pays for each lesser medal not yet covered by a better or equal one. Types 10, 11
// and 12 are gold, silver and bronze, so a first gold pays 3000 + 1500 + 500 = 5000, and over a
// bronze it pays 3000 + 1500 = 4500.
TEST_F(ContestTest, PrizesPayOnlyForNewMedals) {
  struct {
    uint16_t held;
    int type;
    int32_t prize;
  } cases[] = {
      {0, 10, 5000},  // a first gold pays all three
      {0, 12, 500},
      {CAREER_BRONZE, 11, 1500},  // silver over bronze: the silver prize only
      {CAREER_BRONZE, 10, 4500},  // gold over bronze: gold and silver
      {CAREER_SILVER, 10, 3000},
      {CAREER_GOLD, 10, 0},       // a second gold pays nothing
      {CAREER_GOLD, 12, 0},
  };
  for (const auto& c : cases) {
    Progress()->goals[0] = c.held;
    GContest.mMedals[0] = nullptr;
    // A value no prize can have, so the rows expecting 0 prove that AwardMedal wrote the 0.
    GContest.mPrize = -1;
    GContest.AwardMedal(c.type);
    EXPECT_EQ(GContest.mPrize, c.prize) << c.held << " " << c.type;
    const uint16_t bit = c.type == 10 ? CAREER_GOLD : c.type == 11 ? CAREER_SILVER : CAREER_BRONZE;
    // The medal won is recorded even in the rows that pay nothing.
    EXPECT_TRUE(Progress()->goals[0] & bit);
    ASSERT_NE(GContest.mMedals[0], nullptr);
    // Deleted and cleared so that the next case is not refused as an award on top of a medal
    // already shown.
    delete GContest.mMedals[0];
    GContest.mMedals[0] = nullptr;
  }
}

TEST_F(ContestTest, AMedalIsAwardedOnceAndItsPrizePaidOnce) {
  Progress()->goals[0] = 0;
  const int32_t spend = Progress()->moneyToSpend, earned = Progress()->moneyEarned;
  GContest.AwardMedal(12);
  CPowerUp* medal = GContest.mMedals[0];
  GContest.AwardMedal(10);  // a medal is shown already: nothing changes
  EXPECT_EQ(GContest.mMedals[0], medal);
  EXPECT_FALSE(Progress()->goals[0] & CAREER_GOLD);
  // The screen may call this again and again for one medal; the money must rise by 500 and not by
  // 1500.
  for (int i = 0; i < 3; i++) GContest.ShowPrizeMoney(GContest.mPrize);
  EXPECT_EQ(Progress()->moneyToSpend, spend + 500);
  EXPECT_EQ(Progress()->moneyEarned, earned + 500);
  GContest.ShowPrizeMoney(0);  // refused with an assertion, nothing paid
  EXPECT_EQ(Progress()->moneyToSpend, spend + 500);
  GContest.RemoveMedals();
  EXPECT_EQ(GContest.mMedals[0], nullptr);
  // The record is a bit mask for each skater, with bit 0 for level 0, the level set up by the
  // fixture.
  EXPECT_TRUE(GCareer.contestLevelsDone[GSkaterManager.GetCurrentSkater()] & 1u);
}

TEST_F(ContestTest, EndingAfterTheFirstHeatScoresTheRestAndPlacesEveryone) {
  GContest.MarkRun(0, 60000, 0);
  // The call for competitor 0 has no effect, so the player keeps the mark from MarkRun.
  for (int k = 0; k < CONTEST_COMPETITORS; k++) GContest.ScoreAICompetitor(k);
  GContest.mHeat = 1;
  GContest.ShowRunResult();
  EXPECT_EQ(GContest.mHeat, 3);
  const SCompetitor* c = GContest.mCompetitors;
  EXPECT_EQ(c[0].heats[1], 0);
  EXPECT_EQ(c[0].heats[2], 0);
  // The player's two missing heats count as 0, so the total is the first heat alone, at most 975.
  EXPECT_EQ(c[0].total, c[0].heats[0]);
  bool places[CONTEST_COMPETITORS] = {};
  for (int k = 0; k < CONTEST_COMPETITORS; k++) {
    if (k) {
      for (int h = 0; h < 3; h++) EXPECT_GT(c[k].heats[h], 0) << k;
    }
    // Once the contest has ended, cls no longer holds the strength class but the final place from
    // 0, and mRunningOrder is its inverse. Code that needs the class must read it before this
    // point.
    ASSERT_LT(c[k].cls, CONTEST_COMPETITORS);
    EXPECT_FALSE(places[c[k].cls]);
    places[c[k].cls] = true;
    EXPECT_EQ(GContest.mRunningOrder[c[k].cls], k);
  }
  // One heat against three is not enough for a medal.
  EXPECT_GE(c[0].cls, 3);
  EXPECT_EQ(GContest.mMedals[0], nullptr);
}

TEST_F(ContestTest, TheMedalScreenLeavesForTheEndMenuOrTheCareerSave) {
  int mode = 23, accept = 1;
  GContest.UpdateMedalScreen(&mode, &accept);
  EXPECT_EQ(mode, 14);  // no medal: the end menu
  Progress()->goals[0] = 0;
  GContest.AwardMedal(10);
  ASSERT_NE(GContest.mMedals[0], nullptr);
  // Both values are set again because the first call has changed the mode and may have used up the
  // accept.
  mode = 23, accept = 1;
  GContest.UpdateMedalScreen(&mode, &accept);
  EXPECT_EQ(mode, 23);  // the medal is still flying in
  GContest.mMedals[0]->mAgeFrames = 40;
  GContest.UpdateMedalScreen(&mode, &accept);
  EXPECT_EQ(mode, 7);
  // Leaving the screen also removes the medal.
  EXPECT_EQ(GContest.mMedals[0], nullptr);
}

TEST_F(ContestTest, CompetitionLevelsCountOnlyInCareerMode) {
  ShellLevel = 0;
  EXPECT_TRUE(InCompetition());
  GGameType = 2;
  EXPECT_FALSE(InCompetition());
  // An active contest counts by itself: the game type is still 2 here, which made the answer false
  // one step before.
  ContestActive = 1;
  EXPECT_TRUE(InCompetition());
  ContestActive = 0;
  GGameType = 1;
  GLevelTable[0].competition = 0;
  EXPECT_FALSE(InCompetition());
  ShellLevel = 99;
  EXPECT_FALSE(InCompetition());
  // The fixture does not save ShellLevel, so it is put back by hand.
  ShellLevel = 0;
}

TEST_F(ContestTest, TheJudgesTableAndStandingsAreShownInFullAtTheirEnd) {
  GContest.MarkRun(0, 30000, 0);
  GContest.mJudgeCounter = 90;  // the fade has not finished
  GContest.ShowJudgesTable();
  // mShown reports that a table is complete, and both tables share it. The standings therefore
  // have to clear it again at 160 before they set it at 161.
  EXPECT_EQ(GContest.mShown, 0);
  GContest.mJudgeCounter = 100;
  GContest.ShowJudgesTable();
  EXPECT_EQ(GContest.mShown, 1);
  for (int k = 1; k < CONTEST_COMPETITORS; k++) GContest.ScoreAICompetitor(k);
  GContest.mScoreboardCounter = 160;
  GContest.ShowStandings();
  EXPECT_EQ(GContest.mShown, 0);
  GContest.mScoreboardCounter = 161;
  GContest.ShowStandings();
  EXPECT_EQ(GContest.mShown, 1);
  // The scores were never sorted by the test, so this order comes from ShowStandings. Equal totals
  // are allowed.
  for (int r = 1; r < CONTEST_COMPETITORS; r++)
    EXPECT_GE(GContest.mCompetitors[GContest.mRunningOrder[r - 1]].total,
              GContest.mCompetitors[GContest.mRunningOrder[r]].total);
}

TEST_F(ContestTest, TheHeatBannerScrollsAndWraps) {
  GContest.mCaption = nullptr;
  GContest.mCaption2 = 0;
  // Without a caption there is nothing to scroll, the answer is 0 and the heat's start sound is
  // marked.
  EXPECT_EQ(GContest.DrawHeatBanner(), 0);
  EXPECT_EQ(GContest.mHeatStartSound, 1);
  GContest.mCaption = "Park - HEAT 1";
  EXPECT_EQ(GContest.DrawHeatBanner(), 5);
  // mCaption2 holds the scroll position, here far enough along to wrap. The banner goes on after
  // the wrap, so the answer stays 5 and does not fall to 0.
  GContest.mCaption2 = 770;
  EXPECT_EQ(GContest.DrawHeatBanner(), 5);
  GContest.mCaption = nullptr;
}

}  // namespace
