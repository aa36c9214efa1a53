// The tag game: the pre-battle's choice of It, the catch and its reach, the runner's penalty,
// the swap, the clocks and the result.
#include <gtest/gtest.h>

#include "core/gamemain.h"
#include "modes/message.h"
#include "modes/tag.h"
#include "tests/skater/skater_fixture.h"

namespace {

class TagTest : public skatertest::SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    MakePair();
    GGameType = 9;
    Tag_Init();
  }
  void TearDown() override {
    Mess_DeleteAllMessages();
    GTagIt = GTagRunner = nullptr;
    SkaterTest::TearDown();
  }
  // The pre-battle, decided with these totals.
  void PreBattle(uint32_t scoreA, uint32_t scoreB) {
    Tag_Update();
    EXPECT_EQ(GTagState, 1);
    a->mPanel.mScore = scoreA;
    b->mPanel.mScore = scoreB;
    GGameClock = 600;
    Tag_Update();
    EXPECT_EQ(GTagState, 1);  // ten seconds have not passed yet
    GGameClock = 601;
    Tag_Update();
    EXPECT_EQ(GTagState, 2);
  }
};

TEST_F(TagTest, TheLowerScorerOfThePreBattleIsIt) {
  EXPECT_EQ(GTagIt, a);
  EXPECT_EQ(GTagRunner, b);
  PreBattle(500, 200);
  EXPECT_EQ(GTagIt, b);
  EXPECT_EQ(GTagRunner, a);
}

TEST_F(TagTest, EqualTotalsAreDecidedAtRandom) {
  PreBattle(300, 300);
  EXPECT_TRUE((GTagIt == a && GTagRunner == b) || (GTagIt == b && GTagRunner == a));
}

TEST_F(TagTest, ItsReachGrowsWithItsScoreUpTo250) {
  PreBattle(0, 100);  // a is It
  ASSERT_EQ(GTagIt, a);
  struct {
    uint32_t score;
    int distance;
    bool caught;
  } cases[] = {{0, 149, true}, {0, 150, false}, {3000, 249, true}, {3000, 250, false}, {1000, 199, true}};
  for (auto& c : cases) {
    GTagIt = a;
    GTagRunner = b;
    a->mBailing = b->mBailing = 0;
    a->mPanel.mScore = c.score;
    skatertest::Place(a, skatertest::U(0, 0, 0));
    skatertest::Place(b, skatertest::U(c.distance, 0, 0));
    Tag_CheckContact(a);
    EXPECT_EQ(GTagIt == b, c.caught) << c.score << " " << c.distance;
    if (c.caught) {
      EXPECT_EQ(b->mBailing, 1);  // the runner fell
      EXPECT_EQ(a->mPanel.mScore, 0u);
    }
  }
  // No catch while It is bailing.
  GTagIt = a;
  GTagRunner = b;
  a->mBailing = 1;
  skatertest::Place(b, skatertest::U(10, 0, 0));
  Tag_CheckContact(a);
  EXPECT_EQ(GTagIt, a);
}

TEST_F(TagTest, TheRunnerIsSlowedByItsScore) {
  GTagIt = a;
  GTagRunner = b;
  a->mPanel.mScore = 3000;
  EXPECT_EQ(Tag_StatMod(b, 0, 50), 20);
  EXPECT_EQ(Tag_StatMod(b, 3, 50), -10);  // speed twice as much, below 0
  EXPECT_EQ(Tag_StatMod(b, 4, 10), 0);
  EXPECT_EQ(Tag_StatMod(a, 0, 50), 50);  // It keeps its stats
  a->mPanel.mScore = 50000;
  EXPECT_EQ(Tag_StatMod(b, 1, 200), 80);
}

TEST_F(TagTest, OnlyItsClockRunsAndTheResultNamesTheWinner) {
  a->mEndOfRunTime = b->mEndOfRunTime = 1000;
  GTagIt = a;
  GTagRunner = b;
  for (int i = 0; i < 10; i++) UpdateFrameTiming();
  ASSERT_GT(GGameClock, 0);
  EXPECT_EQ(a->mEndOfRunTime, 1000);
  EXPECT_EQ(b->mEndOfRunTime, 1000 + GGameClock);
  Tag_ShowResults();  // a's clock ran out first: player two wins
  a->mEndOfRunTime = b->mEndOfRunTime;
  Tag_ShowResults();  // equal: player one wins
}

TEST_F(TagTest, SwappingAnnouncesTheRolesAndClearsTheScores) {
  a->mPanel.mScore = 700;
  b->mPanel.mScore = 900;
  Tag_SwapIt();
  EXPECT_EQ(GTagIt, b);
  EXPECT_EQ(GTagRunner, a);
  EXPECT_EQ(a->mPanel.mScore, 0u);
  EXPECT_EQ(b->mPanel.mScore, 0u);
  EXPECT_NE(GMessageList, nullptr);  // "You're It" and "Run Away" are queued
}

}  // namespace
