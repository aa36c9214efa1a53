// The career screens at the end of a run: the goals tally, the career-cleared announcement,
// the spending tip and the save question.
#include "frontend/careerend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "Pc/options.h"
#include "Pc/psxcard.h"
#include "Pc/timer.h"
#include "core/gamemain.h"
#include "core/pad.h"
#include "frontend/endrun.h"
#include "frontend/ingamemenu.h"
#include "frontend/loadgame.h"
#include "frontend/shell.h"
#include "modes/cardscreens.h"
#include "modes/career.h"
#include "modes/contest.h"
#include "skater/skatermanager.h"
#include "tests/frontend/frontfixture.h"

namespace {

using qvfront::FrontTest;

constexpr SLevelGoal Goal(int32_t prize, const char* text) { return {LEVEL_GOAL_SCORE, 1000, nullptr, prize, text, nullptr}; }

class CareerEndTest : public FrontTest {
 protected:
  SLevelInfo savedTable[LEVEL_TABLE_ROWS];
  int savedLevel = 0, savedType = 0, savedShellLevel = 0, savedPlayers = 0;

  void SetUp() override {
    FrontTest::SetUp();
    std::filesystem::create_directory(dir.file("prog"));
    snprintf(ProgramFolder, sizeof(ProgramFolder), "%s", dir.file("prog").c_str());
    PsxCard_Init(1);
    memcpy(savedTable, GLevelTable, sizeof(savedTable));
    savedLevel = GLevel;
    savedType = GGameType;
    savedShellLevel = ShellLevel;
    savedPlayers = GNumPlayers;
    GLevel = ShellLevel = 0;
    GGameType = 1;
    GNumPlayers = 1;
    GLevelTable[0].competition = 0;
    snprintf(GLevelTable[0].name, sizeof GLevelTable[0].name, "%s", "Harbour");
    for (int i = 0; i < LEVEL_GOALS; i++) GLevelTable[0].goals[i] = Goal(100 * (i + 1), "A goal");
    memset(GSkaterManager.mSlots, 0, sizeof(GSkaterManager.mSlots));
    GSkaterManager.mCurrent = 0;
    Career_Reset();
    Career_StartLevel();
    Front_InitMenus();
    TotalVblanks = 10000;
    EndScreenFrames = 0;
  }
  void TearDown() override {
    if (MMU_IngameScreen) MMU_FreeIngameScreen(2);
    Front_DeleteMenus();
    Front_SetMode(__LINE__, 0);
    memcpy(GLevelTable, savedTable, sizeof(savedTable));
    GLevel = savedLevel;
    GGameType = savedType;
    ShellLevel = savedShellLevel;
    ProgramFolder[0] = 0;
    GNumPlayers = savedPlayers;
    Db_FreeBuffers();  // the next set-up sizes its tables afresh
    FrontTest::TearDown();
  }
  SCharacterProgress& Progress() { return *Career_GetProgress(0); }
  // A goal of the level achieved in this run (its money already in the purse) or earlier.
  void GotThisRun(int goal) {
    GCareerRun.goalsDone |= 1u << goal;
    Progress().goals[0] |= uint16_t(1u << goal);
  }
  void GotEarlier(int goal) { Progress().goals[0] |= uint16_t(1u << goal); }
  // One front-end frame of the career screens, ticks later, with this input.
  static void Frame(int ticks = 2, int accept = 0, int back = 0) {
    TotalVblanks += ticks;
    SFrontInput in{};
    in.accept = accept;
    in.back = back;
    in.any = accept || back;
    EXPECT_TRUE(CareerEnd_Update(in));
    if (GFrontMode == 11 || GFrontMode == 12 || GFrontMode == 7 || GFrontMode == 50 || GFrontMode == 52) {
      EXPECT_TRUE(CareerEnd_Draw());
    }
  }
  static void Accept() { Frame(2, 1, 0); }
  static void Back() { Frame(2, 0, 1); }
};

TEST_F(CareerEndTest, OnlyTheCareerModesAreTaken) {
  for (int mode : {0, 8, 13, 14, 18, 49}) {
    Front_SetMode(__LINE__, mode);
    EXPECT_FALSE(CareerEnd_Update(SFrontInput{})) << mode;
    EXPECT_FALSE(CareerEnd_Draw()) << mode;
  }
  // Nothing to announce while the career is not cleared: the contest keeps its own screen.
  Front_SetMode(__LINE__, 14);
  EXPECT_FALSE(Front_CheckCareerProgress(7));
  EXPECT_EQ(GFrontMode, 14);
}

TEST_F(CareerEndTest, ARunWithoutGoalsShowsEveryRowAndLeavesTheTotalAlone) {
  Progress().moneyToSpend = 5000;
  GotEarlier(2);
  Front_SetMode(__LINE__, 11);
  Frame(0);
  EXPECT_STREQ(CareerTitleText, "Harbour Level Goals");
  EXPECT_FALSE(CareerTallyRows[0].drawn);
  for (int ticks : {30, 100, 150, 250}) {
    Frame(ticks);
    EXPECT_EQ(CareerTallyTotal, 5000);
    EXPECT_STREQ(CareerTotalText, "$5000");
  }
  for (int i = 0; i < LEVEL_GOALS; i++) {
    const SCareerTallyRow& row = CareerTallyRows[i];
    EXPECT_TRUE(row.drawn) << i;
    EXPECT_EQ(row.scale, 192);
    if (i == 2) {
      // Achieved before: "Done" in grey, nothing added.
      EXPECT_STREQ(CareerTallyText[i], "Done");
      EXPECT_EQ(row.rgb[0], 64);
      EXPECT_EQ(row.rgb[2], 64);
    } else {
      // Still open: its prize in dark red.
      EXPECT_EQ(std::string(CareerTallyText[i]), "$" + std::to_string(100 * (i + 1)));
      EXPECT_EQ(row.rgb[0], 96);
      EXPECT_EQ(row.rgb[1], 32);
    }
  }
  EXPECT_EQ(CareerTallyStart, TotalVblanks - (CAREER_TALLY_TICKS + 1));  // held at the end
}

TEST_F(CareerEndTest, AGoalOfThisRunCountsItsMoneyIn) {
  GLevelTable[0].goals[1] = Goal(1200, "Big goal");
  GotThisRun(1);
  Progress().moneyToSpend = 5000;  // the prize is already in the purse
  Front_SetMode(__LINE__, 11);
  Frame(0);
  const int start = CareerTallyStart;
  // Row 1 comes in 40 ticks after the start and counts from 40 to 160.
  const struct {
    int elapsed;
    int shown;
    int total;
    bool drawn;
  } cases[] = {{10, 0, 3800, false}, {30, 0, 3800, true}, {100, 600, 4400, true}, {159, 1190, 4990, true},
               {200, 1200, 5000, true}};
  for (const auto& c : cases) {
    TotalVblanks = start + c.elapsed;
    ASSERT_TRUE(CareerEnd_Draw());
    EXPECT_EQ(CareerTallyRows[1].shown, c.shown) << c.elapsed;
    EXPECT_EQ(CareerTallyTotal, c.total) << c.elapsed;
    EXPECT_EQ(CareerTallyRows[1].drawn, c.drawn) << c.elapsed;
  }
  // Coming in it swells: at t = 10 it is at its largest, at 0 back to normal.
  TotalVblanks = start + 30;
  CareerEnd_Draw();
  EXPECT_EQ(CareerTallyRows[1].scale, 192 + 16 * 10);
  EXPECT_EQ(CareerTallyArrived[1], 1);
  TotalVblanks = start + 300;
  CareerEnd_Draw();
  EXPECT_EQ(CareerTallyRows[1].scale, 192);
  EXPECT_STREQ(CareerTallyText[1], "$1200");
}

TEST_F(CareerEndTest, AcceptSkipsTheTallyAndASecondAcceptLeavesAfterThirtyFrames) {
  GotThisRun(0);
  Progress().moneyToSpend = 700;
  YesNoMenu->Select(1);
  Front_SetMode(__LINE__, 11);
  Accept();  // the first frame: skipped to the final state, not left
  EXPECT_EQ(GFrontMode, 11);
  EXPECT_EQ(CareerTallyTotal, 700);
  EXPECT_STREQ(CareerTallyText[0], "$100");
  for (int f = 2; f <= 30; f++) {
    Accept();
    ASSERT_EQ(GFrontMode, 11) << f;
  }
  Accept();
  EXPECT_EQ(GFrontMode, 12);
  EXPECT_TRUE(YesNoMenu->IsSelected("yes"));
}

TEST_F(CareerEndTest, BackingOutOfTheSaveQuestionReplaysTheTally) {
  GotThisRun(0);
  Front_SetMode(__LINE__, 11);
  for (int f = 0; f < 40; f++) Frame();
  EXPECT_EQ(CareerTallyArrived[0], 1);
  for (int f = 0; f < 200 && GFrontMode == 11; f++) Accept();
  ASSERT_EQ(GFrontMode, 12);
  Back();
  EXPECT_EQ(GFrontMode, 11);
  Frame(0);
  EXPECT_EQ(CareerTallyStart, TotalVblanks);
  EXPECT_EQ(CareerTallyArrived[0], 0);
  EXPECT_EQ(CareerTallyTotal, Progress().moneyToSpend - 100);  // counting again from nothing
}

TEST_F(CareerEndTest, TheSaveQuestionsOpenTheSaveScreenWithTheirCodes) {
  // Career level: yes saves (back here, done to the results), no goes to the results.
  Front_SetMode(__LINE__, 12);
  YesNoMenu->Select(1);
  Accept();
  EXPECT_EQ(GFrontMode, 13);
  Front_SetMode(__LINE__, 12);
  Frame();
  EXPECT_EQ(YesNoMenu->y, 130);
  YesNoMenu->Select(0);
  Accept();
  EXPECT_EQ(GFrontMode, 18);
  ASSERT_NE(MMU_IngameScreen, nullptr);
  EXPECT_EQ(MMU_FreeIngameScreen(2), 12);
  // Competition level: done goes to the end menu.
  Front_SetMode(__LINE__, 7);
  YesNoMenu->Select(0);
  Accept();
  ASSERT_NE(MMU_IngameScreen, nullptr);
  EXPECT_EQ(MMU_FreeIngameScreen(1), 14);
  Front_SetMode(__LINE__, 7);
  YesNoMenu->Select(1);
  Accept();
  EXPECT_EQ(GFrontMode, 14);
  Front_SetMode(__LINE__, 7);
  Back();
  EXPECT_EQ(GFrontMode, 11);
}

TEST_F(CareerEndTest, TheFirstClearTurnsTheCheatMenuOnAndLaterOnesDoNot) {
  GCareerRun.clearedAtStart = 0;
  Front_SetMode(__LINE__, 52);
  Frame(0);
  EXPECT_EQ(GCareerRun.clearedAtStart, 1);
  EXPECT_EQ(CareerClearedFirstCheat, 1);
  EXPECT_EQ(CareerClearedReward, CHEAT_HIDDEN_1);
  EXPECT_TRUE(Career_IsCheatUnlocked(CHEAT_HIDDEN_1));
  ASSERT_EQ(CareerClearedLineCount, 7);
  EXPECT_STREQ(CareerClearedLines[2], "Cheat Menu now active, and...");
  EXPECT_STREQ(CareerClearedLines[3], "The Night Courier now playable");
  // Accept first brings every line up and stays; then it leaves for the save question.
  Accept();
  EXPECT_EQ(GFrontMode, 52);
  EXPECT_GT(TotalVblanks - CareerClearedStart, 20 * 6);
  YesNoMenu->Select(1);
  Accept();
  EXPECT_EQ(GFrontMode, 12);
  EXPECT_TRUE(YesNoMenu->IsSelected("yes"));

  // Another skater clears it later: a cheat by name, no cheat-menu line; back leaves at once.
  GSkaterManager.mSlots[0].skater = 1;
  for (int c = CHEAT_HIDDEN_3; c <= CHEAT_HIDDEN_3; c++) GCareer.cheats[c].unlocked = 1;
  Front_SetMode(__LINE__, 52);
  Frame(0);
  EXPECT_EQ(CareerClearedFirstCheat, 0);
  ASSERT_EQ(CareerClearedLineCount, 6);
  EXPECT_STREQ(CareerClearedLines[2], "skip to restart cheat available");
  Back();
  EXPECT_EQ(GFrontMode, 12);
}

TEST_F(CareerEndTest, TheCheatScreenAfterAContestLeadsToTheContestsQuestion) {
  CareerClearedNextMode = 7;
  Front_SetMode(__LINE__, 52);
  Frame(0);
  Back();
  EXPECT_EQ(GFrontMode, 7);
  EXPECT_EQ(CareerClearedNextMode, 12);  // a later announcement goes to the career question
}

TEST_F(CareerEndTest, TheTipAsksOnceItsLinesAreUpAndYesGoesToTheSkaterSelect) {
  Front_SetMode(__LINE__, 50);
  Frame(0);
  EXPECT_TRUE(YesNoMenu->IsSelected("no"));
  Accept();  // before the question: the clock jumps to 80
  EXPECT_EQ(GFrontMode, 50);
  EXPECT_EQ(TotalVblanks - CareerTipStart, 80);
  Frame(48);
  Accept();  // at 130 the question is not up yet: back to 80
  EXPECT_EQ(GFrontMode, 50);
  EXPECT_EQ(TotalVblanks - CareerTipStart, 80);
  Frame(50);
  Accept();  // the question is up now: "no" goes on to the save question
  EXPECT_EQ(GFrontMode, 12);
  EXPECT_TRUE(YesNoMenu->IsSelected("yes"));

  Front_SetMode(__LINE__, 50);
  Frame(0);
  Frame(200);
  YesNoMenu->Select(0);
  StartScreen = 0;
  Accept();
  EXPECT_EQ(GFrontMode, 8);
  EXPECT_EQ(StartScreen, 2);

  // Back at any time takes the selection as it stands ("no"); on a contest level mode 7.
  GLevelTable[0].competition = 1;
  Front_SetMode(__LINE__, 50);
  Frame(0);
  Back();
  EXPECT_EQ(GFrontMode, 7);
}

}  // namespace
