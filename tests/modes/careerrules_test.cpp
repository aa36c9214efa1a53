// The career rules: goals, gaps, money pickups and goal items of a run; medals, the cleared
// check, bought stats and tricks, and level access.
#include "modes/careerrules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/gamemain.h"
#include "core/init.h"
#include "core/memory.h"
#include "frontend/loadscreen.h"
#include "modes/career.h"
#include "modes/message.h"
#include "objects/trigger.h"
#include "parkeditor/editorglobal.h"
#include "skater/ruvak.h"
#include "skater/skatermanager.h"
#include "tests/support/testsupport.h"
#include "tools/trigwriter.h"

namespace {

// Both helpers fill SLevelGoal by position, so they depend on the order of its fields. A score
// goal carries the score to reach, while the other kinds carry 0 and the noun "things", which
// comes back in counter messages such as "1 of 2 things".
SLevelGoal ScoreGoal(int32_t value, const char* text = "Score") { return {GOAL_SCORE, value, nullptr, 100, text, nullptr}; }
SLevelGoal TypeGoal(int type, int32_t money = 100) { return {type, 0, "things", money, "Done", nullptr}; }

// The fixture turns level 0 into a small career level whose goals each test chooses, with a fresh
// career block and no skater, gap table or messages. A test usually sets goals, pickups or gaps,
// calls Career_StartLevel so that the run counts them, triggers events and then checks the current
// character's record, the newest message and the log. The level table, level number and game type
// are globals shared with other tests, so they are saved and put back.
class CareerRulesTest : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;
  SLevelInfo savedTable[LEVEL_TABLE_ROWS];
  int savedLevel = 0, savedType = 0;

  void SetUp() override {
    Mem_CreatePool();
    Init_SplitHeaps(16);
    // The whole table is saved because tests rewrite goals, competition flags and unlock needs,
    // also in rows other than 0.
    memcpy(savedTable, GLevelTable, sizeof(savedTable));
    savedLevel = GLevel;
    savedType = GGameType;
    GLevel = 0;
    GGameType = 1;
    GLevelTable[0].competition = 0;
    CustomParkLevel = 0;
    GSkaters[0] = GSkaters[1] = nullptr;
    GGapTable = nullptr;
    memset(GSkaterManager.mSlots, 0, sizeof(GSkaterManager.mSlots));
    GSkaterManager.mCurrent = 0;
    Career_Reset();
    SetGoals({});
    Career_StartLevel();
    // Done last, so that Newest and MessCount start from an empty list in each test.
    Mess_DeleteAllMessages();
  }
  // Messages and the trigger file are released while the pool still exists; Install allocates the
  // trigger image from that pool, so Mem_DestroyPool has to come last.
  void TearDown() override {
    Mess_DeleteAllMessages();
    Trig_UnloadFile();
    GGapTable = nullptr;
    GSkaters[0] = nullptr;
    memcpy(GLevelTable, savedTable, sizeof(savedTable));
    GLevel = savedLevel;
    GGameType = savedType;
    Mem_DestroyPool();
  }
  // Level 0's goals: the given ones first, unreachable score goals after them.
  void SetGoals(std::initializer_list<SLevelGoal> goals) {
    // Every goal of the row is overwritten first, so none of the level's real goals can be met by
    // accident. 0x7FFFFFFF is the largest int32_t.
    for (SLevelGoal& g : GLevelTable[0].goals) g = ScoreGoal(0x7FFFFFFF, "Never");
    int i = 0;
    // Nothing bounds i here, so a caller must not pass more goals than a level row holds.
    for (const SLevelGoal& g : goals) GLevelTable[0].goals[i++] = g;
  }
  // Writes slot 0 directly. SetUp makes slot 0 the current one, so Me() returns this row's record
  // from then on; a pointer taken from Me() earlier still refers to the previous character.
  void SetSkater(int row) { GSkaterManager.mSlots[0].skater = row; }
  SCharacterProgress* Me() { return Career_GetProgress(GSkaterManager.GetCurrentSkater()); }
  std::string Log() { return qvtest::ReadFile("QVPCERR.LOG"); }
  // The newest on-screen message, "" when none is queued.
  std::string Newest() { return GMessageList && GMessageList->text ? GMessageList->text : ""; }
  bool Logged(const std::string& text) { return Log().find(text) != std::string::npos; }
  // The log grows throughout a test, so comparing counts from before and after a call tells a new
  // line from an old one.
  size_t Count(const std::string& text) {
    const std::string log = Log();
    size_t n = 0;
    for (size_t p = log.find(text); p != std::string::npos; p = log.find(text, p + 1)) n++;
    return n;
  }
  // A trigger file whose nodes are power-ups of the given kinds (0: a command point).
  void InstallPowerUps(std::initializer_list<int> kinds) {
    // A command point is no pickup but still takes up a node number, which lets a test tell node
    // numbers from pickup numbers.
    trigw::File f;
    for (int k : kinds) {
      if (k) f.nodes.push_back(trigw::PowerUp(static_cast<int16_t>(k), {0, 0, 0}, 0, 0, 0xFFFF));
      else f.nodes.push_back(trigw::CommandPoint(0x55, {}, trigw::Commands().W(0)));
    }
    Install(f);
  }
  // A failed ASSERT_TRUE leaves just this helper; the calling test goes on running.
  void Install(const trigw::File& f) {
    const std::vector<uint8_t> bytes = trigw::Build(f);
    auto* image = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(bytes.size()), 0, 1, nullptr));
    memcpy(image, bytes.data(), bytes.size());
    ASSERT_TRUE(Trig_InstallImage(image, static_cast<int32_t>(bytes.size()), "test")) << Log();
  }
};

TEST_F(CareerRulesTest, AGoalPaysOnceCountsATapeAndIsNotGivenTwice) {
  SetSkater(3);
  SetGoals({ScoreGoal(500), TypeGoal(GOAL_POWERUP, 250)});
  CRuvak* skater = new CRuvak;
  GSkaters[0] = skater;
  skater->mGoalsThisLevel = 0;
  // The result is the goal's place in the level row, here 1 because the score goal is at 0, or -1
  // if the level has no goal of that type.
  EXPECT_EQ(Career_FindGoalOfType(GOAL_POWERUP), 1);
  EXPECT_EQ(Career_FindGoalOfType(GOAL_CASH), -1);
  EXPECT_EQ(Career_GotGoalOfType(GOAL_POWERUP), 0);

  Career_AwardGoalOfType(GOAL_POWERUP);
  EXPECT_EQ(Newest(), "Done");
  EXPECT_EQ(GMessageList->step, GMessProgramPulse);
  EXPECT_TRUE(Career_GotGoal(1));
  EXPECT_TRUE(Career_GotGoalThisRun(1));
  EXPECT_EQ(Career_GotGoalOfType(GOAL_POWERUP), 1);
  EXPECT_EQ(Me()->tapes, 1);
  EXPECT_EQ(Me()->moneyEarned, 250);
  EXPECT_EQ(Me()->moneyToSpend, 250);
  EXPECT_EQ(skater->mGoalsThisLevel, 1);
  EXPECT_EQ(Career_GetProgress(4)->goals[0], 0);  // another character's record is untouched

  // The score goal follows the first player's score.
  skater->mPanel.mScore = 499;
  // One point short of the goal's 500 gives nothing; reaching it exactly is enough.
  Career_CheckScoreGoals();
  EXPECT_FALSE(Career_GotGoal(0));
  skater->mPanel.mScore = 500;
  Career_CheckScoreGoals();
  EXPECT_TRUE(Career_GotGoal(0));
  // The score is still 500, so this second check must not pay again: the total stays at 250 + 100
  // = 350 with two tapes.
  Career_CheckScoreGoals();
  EXPECT_EQ(Me()->tapes, 2);
  EXPECT_EQ(Me()->moneyEarned, 350);
  EXPECT_FALSE(Logged("ASSERT")) << Log();

  Career_AwardGoal(1);
  EXPECT_TRUE(Logged("Giving tape we've already got"));
  EXPECT_EQ(Me()->moneyEarned, 350);  // not paid twice
  // Still 2, one for each of goals 1 and 0: the repeated award is not counted for the run either.
  EXPECT_EQ(skater->mGoalsThisLevel, 2);
  Career_AwardGoalOfType(GOAL_ITEMS);
  EXPECT_TRUE(Logged("Giving illegal goal type 3"));
  // Goals are numbered 0 to 9, so 10 is reported and counts as not reached.
  EXPECT_FALSE(Career_GotGoal(10));
  EXPECT_TRUE(Logged("Invalid Goal number"));
  GGameType = 2;
  Career_AwardGoal(2);
  EXPECT_TRUE(Logged("Awarding tapes when not in career mode"));

  // Another level's goals never reach the career level's record.
  GGameType = 1;
  GLevel = 1;
  // The whole record is copied, so a change to any of its fields on the wrong level is caught. The
  // score set next is far above the other score goals used here.
  const SCharacterProgress before = *Me();
  skater->mPanel.mScore = 100000000;
  Career_CheckScoreGoals();
  Career_AwardGoal(5);
  EXPECT_EQ(memcmp(&before, Me(), sizeof before), 0);
  // The two calls above log this message just once between them.
  EXPECT_EQ(Count("Invalid Level Number"), 1u);
  GLevel = 0;

  // A new run forgets the run's goals, not the record's.
  Career_StartLevel();
  EXPECT_FALSE(Career_GotGoalThisRun(1));
  EXPECT_TRUE(Career_GotGoal(1));
}

TEST_F(CareerRulesTest, TheNinthGoalWithAllCashCollectedAwardsTheCashGoalAtOnce) {
  SetGoals({ScoreGoal(1), ScoreGoal(2), ScoreGoal(3), ScoreGoal(4), TypeGoal(GOAL_CASH, 1000), ScoreGoal(5),
            ScoreGoal(6), ScoreGoal(7), ScoreGoal(8), ScoreGoal(9)});
  // Goal 4, the cash goal, is left out. No trigger file is installed, so there is no money left to
  // collect, and the cash goal waits solely for the other nine.
  const int order[] = {0, 1, 2, 3, 5, 6, 7, 8};
  for (int g : order) Career_AwardGoal(g);
  // Eight goals are not enough yet; the award of goal 9 is the ninth and brings the cash goal with
  // it.
  EXPECT_FALSE(Career_GotGoalOfType(GOAL_CASH));
  Career_AwardGoal(9);
  EXPECT_TRUE(Career_GotGoalOfType(GOAL_CASH));
  EXPECT_EQ(Career_CountLevelGoals(), 10);
  EXPECT_EQ(Me()->tapes, 10);
  // Nine score goals at 100 plus the cash goal's 1000 make 1900.
  EXPECT_EQ(Me()->moneyEarned, 9 * 100 + 1000);
  EXPECT_FALSE(Logged("ASSERT")) << Log();
}

TEST_F(CareerRulesTest, MoneyPickupsAreNumberedAtLevelStartAndCollectedOnce) {
  SetGoals({TypeGoal(GOAL_ITEMS), TypeGoal(GOAL_CASH)});
  InstallPowerUps({24, 0, 33, 26, 4, 25, 33});
  // The pickups are counted when the level starts, so it must be started again after the file is
  // installed.
  Career_StartLevel();
  // Kinds 24, 26 and 25 at nodes 0, 3 and 5 are money and get the numbers 0, 1 and 2. The two
  // nodes of kind 33 are goal items, and kind 4 is neither.
  EXPECT_EQ(GCareerRun.moneyPickups, 3);
  EXPECT_EQ(GCareerRun.goalItems, 2);
  EXPECT_EQ(Career_GetCashIndex(0), 0);
  EXPECT_EQ(Career_GetCashIndex(3), 1);
  EXPECT_EQ(Career_GetCashIndex(5), 2);

  EXPECT_FALSE(Career_GotMoney(3));
  Career_CollectMoney(3, 50);
  EXPECT_TRUE(Career_GotMoney(3));
  EXPECT_FALSE(Career_GotMoney(0));
  // The bit follows the pickup number, not the node: node 3 is pickup 1, so bit 1 is set and the
  // word reads 2.
  EXPECT_EQ(Me()->moneyPickups[0][0], 2u);
  EXPECT_EQ(Me()->moneyEarned, 50);
  EXPECT_EQ(Career_CountCashCollected(), 1);
  EXPECT_FALSE(Logged("ASSERT")) << Log();

  // Bad nodes are reported and change nothing.
  Career_CollectMoney(1, 50);
  // Node 1 is the command point, so it exists but is no pickup; node 99 lies outside the file.
  EXPECT_TRUE(Logged("Attemting to award non-powerup as money"));
  Career_CollectMoney(99, 50);
  EXPECT_TRUE(Logged("Bad Node number 99"));
  EXPECT_EQ(Me()->moneyEarned, 50);

  // The last of the goal items awards the items goal; before it a counter shows.
  Career_CollectGoalItem();
  EXPECT_FALSE(Career_GotGoalOfType(GOAL_ITEMS));
  EXPECT_EQ(Newest(), "1 of 2 things");
  // The counter is the only message in the list: the refused pickups before it queued none.
  EXPECT_EQ(MessCount, 1);
  Career_CollectGoalItem();
  EXPECT_TRUE(Career_GotGoalOfType(GOAL_ITEMS));
}

TEST_F(CareerRulesTest, PickupsPastTheSixtyFourBitsAreNotNumbered) {
  trigw::File f;
  for (int i = 0; i < 65; i++) f.nodes.push_back(trigw::PowerUp(24, {0, 0, 0}, 0, 0, 0xFFFF));
  Install(f);
  Career_StartLevel();
  EXPECT_EQ(GCareerRun.moneyPickups, 64);
  EXPECT_TRUE(Logged("Too many money pickups (65)"));
  EXPECT_EQ(Career_GetCashIndex(63), 63);
  // The record has two 32-bit words of pickup bits for the level, enough for numbers 0 to 63. The
  // 65th pickup gets -1, so collecting it neither pays nor sets a bit that belongs to another
  // pickup.
  EXPECT_EQ(Career_GetCashIndex(64), -1);
  Career_CollectMoney(64, 10);
  EXPECT_EQ(Me()->moneyEarned, 0);
  EXPECT_EQ(Me()->moneyPickups[0][0] | Me()->moneyPickups[0][1], 0u);
}

TEST_F(CareerRulesTest, OnACompetitionLevelTheLastMoneyPickupCompletesTheLevel) {
  GLevelTable[0].competition = 1;
  InstallPowerUps({24, 25});
  // Both nodes are money, so the first pickup must leave the level open without a message and the
  // second completes it.
  Career_StartLevel();
  Career_CollectMoney(0, 10);
  EXPECT_EQ(Me()->goals[0] & CAREER_LEVEL_DONE, 0);
  EXPECT_EQ(MessCount, 0);
  Career_CollectMoney(1, 10);
  EXPECT_EQ(Me()->goals[0] & CAREER_LEVEL_DONE, CAREER_LEVEL_DONE);
  EXPECT_EQ(Newest(), "Cash Icons Cleared");
  // Competition goals are medals, not tapes.
  Career_AwardGoal(0);
  EXPECT_EQ(Me()->tapes, 0);
}

TEST_F(CareerRulesTest, GapsOfTheLevelSetTheirBitsAndFillTheGapGoals) {
  // The record with -1 ends the table. Of the six real gaps, five belong to level 0, 13004 among
  // them, while 2900 does not.
  static const SGapRecord gaps[] = {
      {0, GAP_GOAL, 3001, 100, "Goal A"},  {0, 0, 3002, 100, "Plain"},   {0, GAP_TRICK, 3003, 100, "Trick A"},
      {0, GAP_GOAL, 13004, 100, "Goal B"}, {0, GAP_GOAL, 2900, 100, "Elsewhere"}, {0, GAP_TRICK, 3005, 100, "Trick B"},
      {0, 0, -1, 0, ""}};
  GGapTable = gaps;
  CRuvak* skater = new CRuvak;
  GSkaters[0] = skater;
  // Set to -1 so that the row number stored by a trick gap below is plainly a new value.
  skater->mPanel.mTrickGap = -1;
  SetGoals({TypeGoal(GOAL_GAPS), TypeGoal(GOAL_TRICK_GAPS)});
  Career_StartLevel();
  EXPECT_EQ(GCareerRun.gaps, 5);
  EXPECT_EQ(GCareerRun.goalGaps, 2);
  EXPECT_EQ(GCareerRun.trickGaps, 2);
  // Each number counts just the gaps of its own kind that come earlier. Row 5 is the level's gap
  // 4, because row 4 belongs elsewhere, and trick gap 1, because row 2 is trick gap 0.
  EXPECT_EQ(Career_GapIndex(5), 4);
  EXPECT_EQ(Career_GoalGapIndex(3), 1);
  EXPECT_EQ(Career_TrickGapIndex(5), 1);

  Career_GapLanded(1);
  EXPECT_TRUE(Career_GotGap(1));
  // Row 1 is gap 1 of the level, so bit 1 is set, which is the value 2.
  EXPECT_EQ(GCareer.gapBits[0][0], 2u);
  Career_GapLanded(0);
  EXPECT_FALSE(Career_GotGoalOfType(GOAL_GAPS));
  EXPECT_EQ(Career_CountGoalGapsThisRun(), 1);
  EXPECT_EQ(Newest(), "1 of 2 things");
  Career_GapLanded(0);  // the same goal gap again counts once
  EXPECT_EQ(Career_CountGoalGapsThisRun(), 1);
  Career_GapLanded(3);
  EXPECT_TRUE(Career_GotGoalOfType(GOAL_GAPS));

  // Trick gaps are only remembered here; the panel hands them back when the combo lands.
  Career_GapLanded(2);
  EXPECT_TRUE(Logged("Remembering we did the Trick A gap for trick"));
  EXPECT_EQ(Career_CountTrickGapsThisRun(), 0);
  // The panel is given the row in the gap table, not the number among the trick gaps, which would
  // be 0.
  EXPECT_EQ(skater->mPanel.mTrickGap, 2);
  Career_TrickGapLanded(2);
  EXPECT_EQ(Career_CountTrickGapsThisRun(), 1);
  // Trick gaps have their own wording here and do not use the goal's noun "things".
  EXPECT_EQ(Newest(), "1 of 2 Trick Gaps");
  EXPECT_FALSE(Logged("ASSERT")) << Log();
  Career_TrickGapLanded(2);
  EXPECT_TRUE(Logged("Gap 3003 Trick A awarded twice"));
  // The second of two trick gaps completes the goal. The repeated award of row 2 before it was
  // only reported.
  Career_TrickGapLanded(5);
  EXPECT_TRUE(Career_GotGoalOfType(GOAL_TRICK_GAPS));
  Career_TrickGapLanded(1);
  EXPECT_TRUE(Logged("Gap Plain not a trick gap"));

  // A gap of another level is reported and sets no bit.
  const uint32_t bits = GCareer.gapBits[0][0];
  Career_GapLanded(4);
  EXPECT_TRUE(Logged("Gap Elsewhere not in this level"));
  EXPECT_EQ(GCareer.gapBits[0][0], bits);

  // Outside the career the bit is kept in practice, not in other games; nothing in a custom park.
  memset(GCareer.gapBits, 0, sizeof(GCareer.gapBits));
  // The bits were cleared just before, since rows 0 and 1 had been landed already. Row 0 then
  // stays unset through both refusals, so it can serve for game type 9 and for the custom park.
  GGameType = 2;
  Career_GapLanded(1);
  EXPECT_TRUE(Career_GotGap(1));
  GGameType = 9;
  Career_GapLanded(0);
  EXPECT_FALSE(Career_GotGap(0));
  GGameType = 1;
  CustomParkLevel = 1;
  Career_GapLanded(0);
  CustomParkLevel = 0;
  EXPECT_FALSE(Career_GotGap(0));
}

TEST_F(CareerRulesTest, MedalsAreCountedOnCompetitionLevels) {
  SCharacterProgress* p = Me();
  Career_AwardMedal(0, CAREER_SILVER);
  EXPECT_EQ(p->goals[0], CAREER_SILVER);
  // The medal is stored in the level's goal bits all the same; it is only the medal counter that
  // stays at 0.
  EXPECT_EQ(p->silver, 0);  // not a competition level
  GLevelTable[0].competition = 1;
  Career_AwardMedal(0, CAREER_GOLD);
  EXPECT_EQ(p->gold, 1);
  // The silver medal stored earlier now counts as well, beside the new gold one.
  EXPECT_EQ(p->silver, 1);
  EXPECT_EQ(p->bronze, 0);
  EXPECT_TRUE(Career_GotGoldMedal(p));
  EXPECT_FALSE(Career_GotGoldMedal(Career_GetProgress(5)));
  Career_AwardMedal(1, CAREER_GOLD);
  EXPECT_TRUE(Logged("Invalid Level Number"));
}

TEST_F(CareerRulesTest, WithOneCareerLevelNoRecordIsCleared) {
  SCharacterProgress* p = Me();
  // Exactly the 50 tapes and 3 gold medals that the log lines below ask for, with the low 16 goal
  // bits all set. What still fails are the checks of the single levels.
  p->tapes = 50;
  p->gold = 3;
  p->goals[0] = 0xFFFF;
  // Counted before the call, so the comparisons below show which of these lines Career_IsCleared
  // adds.
  const size_t tapes = Count("Not Enoung tapes"), gold = Count("Not enough gold"), bull = Count("Not clear Bull");
  EXPECT_FALSE(Career_IsCleared(0));
  EXPECT_TRUE(Logged("Level NOT Cleared for skater 0!!!"));
  EXPECT_EQ(Count("Not Enoung tapes"), tapes);
  EXPECT_EQ(Count("Not enough gold"), gold);
  EXPECT_TRUE(Logged("Not clear Marseille"));
  EXPECT_TRUE(Logged("Not clear SS"));
  EXPECT_EQ(Count("Not clear Bull"), bull + 1);
  // Record 1 is untouched since the reset, so it fails on tapes and gold, which record 0 passed.
  Career_IsCleared(1);
  EXPECT_TRUE(Logged("Not Enoung tapes 0, need 50"));
  EXPECT_TRUE(Logged("Not enough gold 0, need 3"));
  EXPECT_FALSE(Career_JustCleared());
}

TEST_F(CareerRulesTest, ALoweredStatRefundsWhatItsRaiseCost) {
  SetSkater(2);
  SCharacterProgress* p = Me();
  p->moneyToSpend = 100000;
  for (int8_t& s : p->stats) s = 8;  // well above the created skaters' base: points cost money
  const int32_t cost = Career_GetStatPointCost();
  // Ten stats of 8 add up to 80, so the point costs 50 * 30 - 200 = 1300.
  EXPECT_EQ(cost, 50 * (80 - 50) - 200);
  ASSERT_TRUE(Career_RaiseStat(3, cost));
  EXPECT_EQ(p->stats[3], 9);
  EXPECT_EQ(p->moneyToSpend, 100000 - cost);
  // The refund must be priced at the lowered sum of 80, as the raise was. Pricing it at 81 would
  // give back a different amount, and raising and lowering in turn would change the money.
  ASSERT_TRUE(Career_LowerStat(3));
  EXPECT_EQ(p->stats[3], 8);
  EXPECT_EQ(p->moneyToSpend, 100000);

  // One short of the price is refused. The refusals after it come from the limits: a stat stays
  // within 0 to 10, and the indices run from 0 to 9.
  p->moneyToSpend = cost - 1;
  EXPECT_FALSE(Career_RaiseStat(3, cost));
  p->moneyToSpend = 100000;
  p->stats[4] = 10;
  EXPECT_FALSE(Career_RaiseStat(4, 0));
  p->stats[5] = 0;
  EXPECT_FALSE(Career_LowerStat(5));
  EXPECT_FALSE(Career_RaiseStat(10, 0));
  EXPECT_TRUE(Logged("Stat index out of range"));

  // Below the created skaters' base a point is free, never a payment.
  for (int8_t& s : p->stats) s = 1;
  // The sum is now 10, and the same formula would give 50 * (10 - 50) - 200 = -2200, so the cost
  // is held at 0.
  EXPECT_EQ(Career_GetStatPointCost(), 0);
}

TEST_F(CareerRulesTest, ACreatedSkaterInItsFirstRevisionSpendsItsPointPool) {
  const int row = Get_Custom_Skater(0);
  SetSkater(row);
  SCustomInfo& info = GCareer.customSkaters[0];
  // In this state points come from pointsLeft and not from money: a raise priced at 1000 succeeds
  // with no money at all, and once the pool is empty even a raise priced at 0 fails.
  info.initialRevision = 1;
  info.pointsLeft = 1;
  SCharacterProgress* p = Me();
  p->moneyToSpend = 0;
  p->stats[0] = 5;
  EXPECT_TRUE(Career_RaiseStat(0, 1000));
  EXPECT_EQ(info.pointsLeft, 0);
  EXPECT_FALSE(Career_RaiseStat(0, 0));
  EXPECT_TRUE(Career_LowerStat(0));
  EXPECT_EQ(info.pointsLeft, 1);
  // Five is the most the pool takes back, so a stat cannot be lowered while it is full.
  info.pointsLeft = 5;
  EXPECT_FALSE(Career_LowerStat(0));
  EXPECT_EQ(p->stats[0], 5);
  EXPECT_EQ(p->moneyToSpend, 0);
}

TEST_F(CareerRulesTest, TricksAreBoughtSlottedAndSpecialsMove) {
  SCharacterProgress* p = Me();
  p->moneyToSpend = 500;
  EXPECT_FALSE(Career_HasTrick(p, 200));
  // One more than the money at hand is refused, while a price equal to it is accepted and leaves
  // 0.
  EXPECT_FALSE(Career_BuyTrick(p, 200, 501));
  EXPECT_TRUE(Career_BuyTrick(p, 200, 500));
  EXPECT_TRUE(Career_HasTrick(p, 200));
  EXPECT_EQ(p->moneyToSpend, 0);
  // Trick numbers stop below 256; a larger one is reported and counts as not owned.
  EXPECT_FALSE(Career_HasTrick(p, 256));
  EXPECT_TRUE(Logged("Bad trick index"));
  Career_SetTrickSlot(p, 42, 17);
  EXPECT_EQ(p->trickSlots[42], 17);
  // Slot 42 is the last one, so 43 is reported instead of being written past the array.
  Career_SetTrickSlot(p, 43, 17);
  EXPECT_TRUE(Logged("Assignable trick out of range"));

  // 255 marks a free slot in both arrays, so all five start out free.
  memset(p->specialTricks, 255, sizeof(p->specialTricks));
  memset(p->specialKeys, 255, sizeof(p->specialKeys));
  EXPECT_TRUE(Career_AssignSpecialTrick(p, 7, 30));
  EXPECT_TRUE(Career_AssignSpecialTrick(p, 8, 31));
  EXPECT_TRUE(Career_AssignSpecialTrick(p, 7, 32));  // key 7 moves to the new trick
  // Key 7 was in slot 0 with trick 30. The new trick replaces it there, so no second slot holds
  // the same key.
  EXPECT_EQ(p->specialTricks[0], 32);
  EXPECT_EQ(p->specialKeys[0], 7);
  EXPECT_EQ(std::count(p->specialKeys, p->specialKeys + 5, 7), 1);
  // Assigning 255 as the trick frees the key's slot, both its trick and its key.
  EXPECT_TRUE(Career_AssignSpecialTrick(p, 8, 255));
  EXPECT_EQ(p->specialTricks[1], 255);
  EXPECT_EQ(p->specialKeys[1], 255);
  // Slot 0 is still in use, so these four fill the remaining slots and a sixth combination finds
  // no room.
  for (int k = 0; k < 4; k++) EXPECT_TRUE(Career_AssignSpecialTrick(p, 20 + k, 40 + k));
  EXPECT_FALSE(Career_AssignSpecialTrick(p, 30, 50));
}

TEST_F(CareerRulesTest, LevelsOpenOnMedalsOrMoney) {
  GLevelTable[1].unlockMedals = 2;
  GLevelTable[1].unlockMoney = 0;
  GLevelTable[2].unlockMedals = 0;
  GLevelTable[2].unlockMoney = 5000;
  GLevelTable[0].competition = 1;
  SCharacterProgress* p = Me();
  p->moneyEarned = 1000000;
  p->goals[0] = CAREER_GOLD;  // one medal
  EXPECT_TRUE(Career_MeetsLevelNeeds(0, p));
  EXPECT_FALSE(Career_MeetsLevelNeeds(1, p));
  EXPECT_FALSE(Career_MeetsLevelNeeds(2, p));  // every row up to the level must be met
  // The sign tells the two kinds of need apart: -2 stands for two medals, while a positive number
  // such as 5000 further down is money.
  EXPECT_EQ(Career_GetLevelUnlockNeed(1), -2);
  EXPECT_FALSE(Career_IsLevelOpen(1, 1));
  EXPECT_FALSE(Career_IsLevelOpen(1, 2));
  EXPECT_TRUE(Career_IsLevelOpen(1, 7));  // the first four levels are open in other games

  GLevelTable[1].unlockMedals = 0;
  // With the medal need of level 1 gone, money alone decides, and 4999 is one short of level 2's
  // 5000.
  p->moneyEarned = 4999;
  EXPECT_EQ(Career_GetLevelUnlockNeed(2), 5000);
  EXPECT_FALSE(Career_IsLevelOpen(2, 1));
  // Another record meets the need: open in practice, still closed for this career.
  Career_GetProgress(9)->moneyEarned = 5000;
  EXPECT_TRUE(Career_IsLevelOpen(2, 3));
  EXPECT_FALSE(Career_IsLevelOpen(2, 1));
  p->moneyEarned = 5000;
  // A need that is met is reported as 0, and from then on the level is open in the career too.
  EXPECT_EQ(Career_GetLevelUnlockNeed(2), 0);
  EXPECT_TRUE(Career_IsLevelOpen(2, 1));
  EXPECT_EQ(Career_CountOpenLevels(1), 0);
}

TEST_F(CareerRulesTest, TheChecklistWithoutItsPictureShowsNothing) {
  // Cleared first, so the null checks below cannot be upset by pictures that an earlier test left
  // behind.
  LoadScreenPicture = nullptr;
  LoadScreenButton = nullptr;
  Career_ShowGoalChecklist(1);
  EXPECT_TRUE(Logged("File q9bgd6.bmp not found"));
  EXPECT_EQ(LoadScreenPicture, nullptr);
  EXPECT_EQ(LoadScreenButton, nullptr);
}

TEST_F(CareerRulesTest, DebugRandomiseGivesEveryRecordMoneyItCanSpend) {
  Career_DebugRandomise();
  EXPECT_TRUE(Logged("3688 128 232 53"));
  for (int i = 0; i < CAREER_CHARACTERS; i++) {
    const SCharacterProgress* p = Career_GetProgress(i);
    EXPECT_EQ(p->moneyEarned % 1000, 0);
    EXPECT_LE(p->moneyToSpend, p->moneyEarned);
    // 0x3FF covers the bits of the ten goals. The bits above it must stay clear, since level 0 is
    // no competition level in this fixture.
    EXPECT_EQ(p->goals[0] & ~0x3FFu, 0u);  // not a competition level: goals only
  }
}

}  // namespace
