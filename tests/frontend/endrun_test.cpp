// The end of a run: the first end screen by game type, the high-score entry and its initials,
// the results, the end menu and its question, the replay menus, the save screen and leaving.
#include "frontend/endrun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "Pc/options.h"
#include "Pc/psxcard.h"
#include "core/gamemain.h"
#include "core/memory.h"
#include "core/pad.h"
#include "frontend/controls.h"
#include "frontend/front.h"
#include "frontend/ingamemenu.h"
#include "frontend/leveltable.h"
#include "frontend/loadgame.h"
#include "frontend/loadscreen.h"
#include "frontend/pause.h"
#include "frontend/shell.h"
#include "modes/cardscreens.h"
#include "modes/career.h"
#include "modes/contest.h"
#include "modes/tag.h"
#include "parkeditor/editorglobal.h"
#include "render/fade.h"
#include "skater/replay.h"
#include "skater/ruvak.h"
#include "skater/skatermanager.h"
#include "skater/video.h"
#include "tests/frontend/frontfixture.h"

namespace {

using qvfront::FrontTest;

constexpr int kSingle = 3;

class EndRunTest : public FrontTest {
 protected:
  CRuvak* skaters[2] = {};

  void SetUp() override {
    FrontTest::SetUp();
    GGameType = kSingle;
    GNumPlayers = 1;
    GLevel = 0;
    GLevelState = 0;
    GState = 0;
    GAttractMode = 0;
    GamePaused = 0;
    GFrontLeaveContest = 0;
    CustomParkLevel = 0;
    TestPlayFromEditor = 0;
    GReplayRequest = 0;
    GVideoRestart.numSkaters = 0;
    Fade_Reset();
    Front_SetMode(__LINE__, 0);
    for (SPad& pad : Pads) pad.kind = 0x41;
    skaters[0] = GSkaters[0] = new CRuvak;
    skaters[0]->mSkaterId = 2;
    Front_InitMenus();
    NewRun();
  }
  // Back to play with the table of scores 8000 down to 1000 and the last initials "QRS".
  void NewRun() {
    if (GamePaused) Front_Resume();
    Front_SetMode(__LINE__, 0);
    GLevelState = 0;
    GState = 0;
    Fade_Reset();
    strcpy(GLastInitials, "QRS");
    SHighScore* table = Front_RunHighScores();
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < 8; i++) table[i] = SHighScore{{'A', 'B', char('0' + i)}, 1, 8000 - 1000 * i};
  }
  void TearDown() override {
    if (MMU_IngameScreen) MMU_FreeIngameScreen(2);
    if (GamePaused) Front_Resume();
    Front_DeleteMenus();
    for (int i = 0; i < 2; i++) {
      GSkaters[i] = nullptr;
      delete skaters[i];
    }
    GamePaused = 0;
    FrontTest::TearDown();
  }
  void AddSecondSkater() {
    GNumPlayers = 2;
    if (!skaters[1]) skaters[1] = GSkaters[1] = new CRuvak;
  }
  static void Frame(int button = -1) {
    if (button >= 0) Pads[0].buttons[button].pressed = 1;
    Front_Update();
    Front_Draw();
  }
  static void Frames(int n) {
    for (int i = 0; i < n; i++) Frame();
  }
  // Ends a run scoring score and waits out the screens' first ten frames.
  void EndRun(uint32_t score) {
    skaters[0]->mPanel.mScore = score;
    Front_EndLevel();
    Frames(10);
  }
  static void Choose(CInGameMenu* menu, const char* text) {
    menu->Select(menu->FindEntry(text));
    Frame(PAD_CROSS);
  }
  static SHighScore& Entry(int i) { return Front_RunHighScores()[i]; }
};

// The run's score goes in above the first entry it is not below; the last entry drops out.
TEST_F(EndRunTest, TheRunsScoreIsEnteredAboveTheFirstEntryItEquals) {
  struct Case {
    uint32_t score;
    int row;
  } cases[] = {{9000, 0}, {5000, 3}, {5001, 3}, {1000, 7}, {999, -1}};
  for (const Case& c : cases) {
    NewRun();
    skaters[0]->mPanel.mScore = c.score;
    Front_EndLevel();
    EXPECT_EQ(GFrontMode, 13) << c.score;
    EXPECT_TRUE(GamePaused);
    EXPECT_EQ(HighScoreEditRow, c.row) << c.score;
    for (int i = 0; i < 8; i++) {
      const int old = c.row < 0 || i < c.row ? i : i - 1;
      if (i == c.row) {
        EXPECT_EQ(uint32_t(Entry(i).score), c.score);
        EXPECT_EQ(memcmp(Entry(i).initials, "QRS", 3), 0);
        EXPECT_EQ(Entry(i).skater, 2);
      } else {
        EXPECT_EQ(Entry(i).score, 8000 - 1000 * old) << c.score << " row " << i;
      }
    }
  }
}

// The score compares unsigned: a score past the signed range still ranks first.
TEST_F(EndRunTest, ScoresCompareUnsigned) {
  Entry(0).score = -5;  // 0xFFFFFFFB
  skaters[0]->mPanel.mScore = 0x80000000u;
  Front_EndLevel();
  EXPECT_EQ(HighScoreEditRow, 1);
}

TEST_F(EndRunTest, ARunBelowEveryEntryGoesFromTheResultsToTheEndMenu) {
  EndRun(10);
  EXPECT_EQ(HighScoreEditRow, -1);
  Frame(PAD_CROSS);
  EXPECT_EQ(GFrontMode, 14);
  EXPECT_TRUE(GamePaused);
}

TEST_F(EndRunTest, TheResultsWaitTenFramesBeforeTakingInput) {
  skaters[0]->mPanel.mScore = 10;
  Front_EndLevel();
  for (int i = 0; i < 10; i++) Frame(PAD_CROSS);
  EXPECT_EQ(GFrontMode, 13);
  Frame(PAD_CROSS);
  EXPECT_EQ(GFrontMode, 14);
}

TEST_F(EndRunTest, ConfirmingTheInitialsUnchangedKeepsThePreviousOnes) {
  EndRun(6500);
  Frame(PAD_CROSS);
  ASSERT_EQ(GFrontMode, 46);
  EXPECT_EQ(EndSlideLeft[0], -220 + 30);  // slid in again from the start (one frame drawn)
  Frame(PAD_CROSS);
  EXPECT_EQ(GFrontMode, 14);
  EXPECT_STREQ(GLastInitials, "QRS");
  EXPECT_STREQ(GCareer.lastInitials, "QRS");
  EXPECT_EQ(HighScoreEditRow, -1);
}

TEST_F(EndRunTest, InitialsStepThroughTheLettersAndABlank) {
  memcpy(GLastInitials, "Z A", 3);
  EndRun(6500);
  Frame(PAD_CROSS);
  ASSERT_EQ(GFrontMode, 46);
  const int row = HighScoreEditRow;
  auto Hold = [](int button) {
    Pads[0].buttons[button].held = 1;
    Frame();
    Pads[0].buttons[button].held = 0;
    Frame();
  };
  Hold(PAD_UP);  // Z -> blank
  EXPECT_EQ(Entry(row).initials[0], ' ');
  EXPECT_EQ(HighScoreLetterPulse, 14);  // set to 16, two drawn frames since
  Hold(PAD_UP);  // blank -> A
  EXPECT_EQ(Entry(row).initials[0], 'A');
  Frame(PAD_LEFT);  // wraps to the last letter
  EXPECT_EQ(HighScoreCursor, 2);
  Hold(PAD_DOWN);  // A -> blank
  Hold(PAD_DOWN);  // blank -> Z
  EXPECT_EQ(Entry(row).initials[2], 'Z');
  Frame(PAD_RIGHT);
  Frame(PAD_RIGHT);
  EXPECT_EQ(HighScoreCursor, 1);
  Hold(PAD_DOWN);  // blank -> Z
  Frame(PAD_CROSS);
  EXPECT_STREQ(GLastInitials, "AZZ");
}

TEST_F(EndRunTest, TheFirstEndScreenFollowsTheGameType) {
  struct Case {
    int gameType;
    int players;
    int tagState;
    int mode;
  } cases[] = {{2, 1, 0, 14}, {4, 1, 0, 14}, {kSingle, 1, 0, 13}, {9, 2, 1, 14}, {9, 2, 2, 13}, {8, 2, 0, 13}, {5, 2, 0, 13}};
  for (const Case& c : cases) {
    NewRun();
    GGameType = c.gameType;
    GTagState = c.tagState;
    if (c.players == 2) AddSecondSkater();
    skaters[0]->mPanel.mScore = 9000;
    Front_EndLevel();
    EXPECT_EQ(GFrontMode, c.mode) << c.gameType;
    // Only career and single runs are entered in the table.
    EXPECT_EQ(HighScoreEditRow, c.gameType == kSingle ? 0 : -1) << c.gameType;
  }
  GTagState = 0;
}

// On the generated park: the one level of the table is a contest, whose runs end in its heats.
TEST_F(EndRunTest, ACareerRunWithoutGoalsShowsTheMoneyNoticeOnce) {
  GGameType = 1;
  ShellLevel = GLevel = LEVEL_CUSTOM_PARK;
  GCareer.noticeBits = 0;
  SCharacterProgress* p = Career_GetProgress(Get_Selected_Skater(0));
  ASSERT_NE(p, nullptr);
  p->moneyEarned = p->moneyToSpend = 600;
  GCareerRun.openLevelsAtStart = Career_CountOpenLevels(1);
  GCareerRun.clearedAtStart = 1;
  Front_EndLevel();
  EXPECT_EQ(GFrontMode, 50);
  EXPECT_EQ(GCareer.noticeBits, 1u);
  Front_Resume();
  Front_EndLevel();
  EXPECT_EQ(GFrontMode, 13);
  // A goal won in the run opens the goal tally first.
  Front_Resume();
  skaters[0]->mGoalsThisLevel = 1;
  Front_EndLevel();
  EXPECT_EQ(GFrontMode, 11);
  p->moneyEarned = p->moneyToSpend = 0;
  GCareer.noticeBits = 0;
  GGameType = kSingle;
  ShellLevel = GLevel = 0;
}

// In a contest the run's end belongs to the contest screens; the shared screens hand back to
// them while heats are left, and leave when the contest asks to.
TEST_F(EndRunTest, AContestKeepsItsOwnEndAndItsHeats) {
  GGameType = 1;
  ShellLevel = 0;  // the contest level
  ASSERT_TRUE(InCompetition());
  skaters[0]->mPanel.mScore = 9000;
  GState = 1;
  Front_EndLevel();
  EXPECT_EQ(GFrontMode, 19);  // the heat's end, not the shared screens
  EXPECT_EQ(GState, 1);
  EXPECT_EQ(Entry(0).score, 8000);
  // "no" on the question goes back to the next-heat menu.
  GContest.mHeat = 1;
  Front_EnterEndScreens();
  Front_SetMode(__LINE__, 17);
  HeatMenu->Select(3);
  Frame(PAD_TRIANGLE);
  EXPECT_EQ(GFrontMode, 25);
  EXPECT_TRUE(HeatMenu->IsSelected("Next Heat"));
  // After the last heat it is the end menu again.
  GContest.mHeat = 3;
  Front_SetMode(__LINE__, 17);
  Frame(PAD_TRIANGLE);
  EXPECT_EQ(GFrontMode, 14);
  GFrontLeaveContest = 1;
  Frame();
  EXPECT_EQ(GFrontMode, 8);
  GFrontLeaveContest = 0;
  GContest.mHeat = 0;
  GGameType = kSingle;
}

// A second end of the same run (the level loop's, after the pause menu's) leaves the screens.
TEST_F(EndRunTest, EndingTheRunAgainWhileTheEndScreensAreUpChangesNothing) {
  EndRun(6500);
  Frame(PAD_CROSS);
  Frame(PAD_CROSS);
  ASSERT_EQ(GFrontMode, 14);
  Front_EndLevel();
  EXPECT_EQ(GFrontMode, 14);
  EXPECT_EQ(Entry(1).score, 7000);
  EXPECT_EQ(Entry(2).score, 6500);
  EXPECT_EQ(Entry(3).score, 6000);
}

TEST_F(EndRunTest, EndRunFromThePauseMenuKeepsTheResultsUp) {
  Frame(PAD_START);
  ASSERT_EQ(GFrontMode, 1);
  Choose(PauseMenu, "End Run");
  EXPECT_EQ(GFrontMode, 13);
  EXPECT_TRUE(GamePaused);
  EXPECT_EQ(GState, 1);
}

// Leaving through the question: "Main Menu" after a test play from the park editor forgets the
// editor; "Quit" in a normal game leaves the shell's next screen alone.
TEST_F(EndRunTest, LeavingAsksFirstAndFadesOut) {
  for (int testPlay : {0, 1}) {
    NewRun();
    TestPlayFromEditor = static_cast<uint8_t>(testPlay);
    Front_InitMenus();
    StartScreen = 3;
    EndRun(10);
    Frame(PAD_CROSS);
    ASSERT_EQ(GFrontMode, 14);
    Choose(EndMenu, testPlay ? "Main Menu" : "Quit");
    ASSERT_EQ(GFrontMode, 17);
    EXPECT_EQ(TestPlayFromEditor, 0);
    EXPECT_TRUE(YesNoMenu->IsSelected("no"));
    Frame(PAD_CROSS);  // "no": back to the end menu
    EXPECT_EQ(GFrontMode, 14);
    Choose(EndMenu, testPlay ? "Main Menu" : "Quit");
    Choose(YesNoMenu, "yes");
    EXPECT_EQ(GFrontMode, 8);
    int frames = 0;
    while (GLevelState == 0 && frames < 40) {
      Frame();
      frames++;
    }
    EXPECT_EQ(GLevelState, 8);
    EXPECT_GE(frames, 14);  // the end menu's fade-out runs its course first
    EXPECT_LE(frames, 17);
    EXPECT_EQ(GFrontMode, 0);
    EXPECT_FALSE(GamePaused);
    EXPECT_EQ(StartScreen, 3);
  }
}

TEST_F(EndRunTest, RetryRestartsTheRunInPlace) {
  EndRun(10);
  Frame(PAD_CROSS);
  Choose(EndMenu, "Retry");
  EXPECT_EQ(GLevelState, 7);
  EXPECT_EQ(GFrontMode, 0);
  EXPECT_FALSE(GamePaused);
}

TEST_F(EndRunTest, TheReplayMenuPlaysTheRunOrGoesBack) {
  EndRun(10);
  Frame(PAD_CROSS);
  EndMenu->Show("Watch replay");
  Choose(EndMenu, "Watch replay");
  ASSERT_EQ(GFrontMode, 15);
  Frame(PAD_TRIANGLE);
  EXPECT_EQ(GFrontMode, 14);
  Choose(EndMenu, "Watch replay");
  Choose(ReplayMenu, "Play Replay");
  EXPECT_EQ(GReplayRequest, -1);
  EXPECT_EQ(GLevelState, 7);
  EXPECT_FALSE(GamePaused);
}

TEST_F(EndRunTest, TheEndOfAPlaybackOpensTheMenuThatFits) {
  Front_SwitchOnVideoScreen();
  EXPECT_EQ(GFrontMode, 15);
  EXPECT_TRUE(GamePaused);
  EXPECT_EQ(EndScreenFrames, 0);
  Front_Resume();
  // A replay loaded from a save: its own menu, and "Exit" leaves the level.
  GVideoRestart.numSkaters = -1;
  Front_SwitchOnVideoScreen();
  ASSERT_EQ(GFrontMode, 16);
  Frames(10);
  Choose(LoadedReplayMenu, "Exit");
  EXPECT_EQ(GFrontMode, 8);
  Front_Resume();
  // In the attract demo it leaves at once.
  GAttractMode = 1;
  Front_SwitchOnVideoScreen();
  Frame();
  EXPECT_EQ(GFrontMode, 8);
  GAttractMode = 0;
  GVideoRestart.numSkaters = 0;
}

TEST_F(EndRunTest, TwoPlayerScoresNameTheWinnerOrADraw) {
  AddSecondSkater();
  struct Case {
    uint32_t one, two;
    const char* verdict;
  } cases[] = {{500, 500, "Draw"}, {0, 0, "Draw"}, {501, 500, "Player one wins"}, {500, 0x80000000u, "Player two wins"}};
  for (const Case& c : cases) {
    skaters[0]->mPanel.mScore = c.one;
    skaters[1]->mPanel.mScore = c.two;
    EXPECT_STREQ(Front_VersusVerdict(), c.verdict) << c.one << " " << c.two;
  }
  // Without a second skater its score counts as 0.
  GSkaters[1] = nullptr;
  skaters[0]->mPanel.mScore = 0;
  EXPECT_STREQ(Front_VersusVerdict(), "Draw");
  GSkaters[1] = skaters[1];
  // The results of each two-player game draw (graffiti with its statistics, tag, score games).
  for (int gameType : {5, 8, 9}) {
    NewRun();
    GGameType = gameType;
    GTagState = 2;
    Front_EndLevel();
    ASSERT_EQ(GFrontMode, 13);
    Frames(12);
  }
  GTagState = 0;
}

// The replay save screen: backing out returns to the replay menu, saving goes on to the end
// menu; a generated park's save buffer goes with the screen.
class EndRunSaveTest : public EndRunTest {
 protected:
  void SetUp() override {
    EndRunTest::SetUp();
    std::filesystem::create_directory(dir.file("prog"));
    snprintf(ProgramFolder, sizeof(ProgramFolder), "%s", dir.file("prog").c_str());
    PsxCard_Init(1);
    Video_AllocStreams();
  }
  void TearDown() override {
    if (MMU_IngameScreen) MMU_FreeIngameScreen(2);
    Video_FreeStreams();
    ProgramFolder[0] = 0;
    EndRunTest::TearDown();
  }
  void OpenSaveScreen() {
    EndRun(10);
    Frame(PAD_CROSS);
    EndMenu->Show("Watch replay");
    Choose(EndMenu, "Watch replay");
    Frames(10);
    Choose(ReplayMenu, "Save Replay");
  }
};

TEST_F(EndRunSaveTest, BackingOutReturnsToTheReplayMenuAndSavingToTheEndMenu) {
  OpenSaveScreen();
  ASSERT_EQ(GFrontMode, 18);
  ASSERT_NE(MMU_IngameScreen, nullptr);
  Frame(PAD_TRIANGLE);
  EXPECT_EQ(GFrontMode, 15);
  EXPECT_EQ(MMU_IngameScreen, nullptr);

  Choose(ReplayMenu, "Save Replay");
  ASSERT_EQ(GFrontMode, 18);
  Frames(3);
  Frame(PAD_CROSS);  // the empty slot: the name screen
  ASSERT_EQ(MMU_IngameScreen->state, MCS_NAME);
  MMU_IngameScreen->nameControl->grid->Highlight(-1);  // END
  Frame(PAD_CROSS);
  for (int i = 0; i < 80 && GFrontMode == 18; i++) Frame();
  EXPECT_EQ(GFrontMode, 14);
  EXPECT_EQ(MMU_IngameScreen, nullptr);
}

TEST_F(EndRunSaveTest, AGeneratedParksSaveBufferIsFreedWithTheScreen) {
  OpenSaveScreen();
  CustomParkLevel = 1;
  SaveCustomParkBuffer = Mem_Alloc(256, 1, 1, nullptr);
  Frame(PAD_TRIANGLE);
  EXPECT_EQ(GFrontMode, 15);
  EXPECT_EQ(SaveCustomParkBuffer, nullptr);
  // Without one the check speaks up and the screen still closes.
  Choose(ReplayMenu, "Save Replay");
  Frame(PAD_TRIANGLE);
  EXPECT_EQ(GFrontMode, 15);
  EXPECT_TRUE(Logged("SaveCustomParkBuffer not defined"));
  CustomParkLevel = 0;
}

}  // namespace
