// The screens inside the level: each HORSE attempt's result and who gets a letter, the word
// entry and turn screen, the time select of the timed games, and the contest's heat screens.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/gamemain.h"
#include "core/pad.h"
#include "frontend/endrun.h"
#include "frontend/front.h"
#include "frontend/horsescreens.h"
#include "frontend/ingamemenu.h"
#include "frontend/loadgame.h"
#include "frontend/menu.h"
#include "frontend/pause.h"
#include "modes/career.h"
#include "modes/contest.h"
#include "objects/trigger.h"
#include "skater/ruvak.h"
#include "skater/video.h"
#include "tests/frontend/frontfixture.h"

namespace {

using qvfront::FrontTest;

// Drives the in-level screens frame by frame, setting the global game state, pressing pad buttons
// and then reading the front-end mode, the level state and the game's own counters. A HORSE
// attempt passes through a pending result first, and the live turn, letters and score to match
// change when the results screen is left. The other tests enter their screen through its switch
// function or by setting the mode. Nearly everything is shared global state, so the fixture resets
// it around each test, and loops over cases set up what they depend on again.
const char* const kRestarts[3] = {"Ho_one", "Ho_two", "Ho_three"};

class HorseScreensTest : public FrontTest {
 protected:
  // Owned by the fixture; GSkaters[0] points at the same object, so a score put into its panel is
  // the one the screens read.
  CRuvak* skater = nullptr;

  void SetUp() override {
    FrontTest::SetUp();
    // The game type has to be set before Front_InitMenus, which enables and hides menu entries
    // according to it.
    GGameType = 7;
    GNumPlayers = 2;
    GLevelState = 0;
    GState = 0;
    GamePaused = 0;
    for (SPad& pad : Pads) pad.kind = 0x41;
    Front_SetMode(__LINE__, 0);
    Front_InitMenus();
    Front_Reset();
    SetWord("HORSE");
    GNumHorseRestarts = 0;
    skater = new CRuvak;
    GSkaters[0] = skater;
  }
  void TearDown() override {
    // The global pointer is cleared before the delete so that nothing called later in the teardown
    // can reach a freed skater.
    GSkaters[0] = nullptr;
    delete skater;
    if (GamePaused) Front_Resume();
    Front_DeleteMenus();
    GamePaused = 0;
    GNumHorseRestarts = 0;
    SetWord("HORSE");
    FrontTest::TearDown();
  }
  // Keeps the word and its stored length in step, since the two are separate globals. The buffer
  // is zeroed first so that no tail of a longer word stays behind a shorter one, and the word must
  // fit in GHorseWord with its terminator.
  static void SetWord(const char* word) {
    memset(GHorseWord, 0, sizeof GHorseWord);
    strcpy(GHorseWord, word);
    GHorseWordLength = static_cast<int32_t>(strlen(word));
  }
  // One frame of the in-game front end, optionally with cross pressed.
  static void Frame(bool accept = false) {
    // The press is made on pad 0 even when the attempt on screen belongs to player 2.
    if (accept) Pads[0].buttons[PAD_CROSS].pressed = 1;
    Front_Update();
    Front_Draw();
  }
  // The end of an attempt that scored score: the results screen opens.
  void EndAttempt(uint32_t score) {
    skater->mPanel.mScore = score;
    Front_SetMode(__LINE__, 13);
    Horse_StartResultEffect();
    Front_EnterEndScreens();
    Frame();
  }
  // Frames until the results screen takes input, then accept.
  static void AcceptResult() {
    for (int i = 0; i < 10; i++) Frame();
    Frame(true);
  }
  // Frames until the mode leaves `mode`; the count, or -1 past the limit.
  static int FramesWhile(int mode, int limit) {
    for (int n = 1; n <= limit; n++) {
      Frame();
      if (GFrontMode != mode) return n;
    }
    return -1;
  }
};

TEST_F(HorseScreensTest, AFirstAttemptWithoutScoreHandsTheSetTurnOver) {
  EndAttempt(0);
  EXPECT_STREQ(Horse_PendingResult().lines[0], "NO SCORE   SWITCH");
  AcceptResult();
  EXPECT_EQ(GFrontMode, 0);
  EXPECT_EQ(GLevelState, 7);
  EXPECT_EQ(GHorsePlayer, 1);
  // Set state 0 means no score stands to be matched. A zero score leaves it so and just passes the
  // turn, with no letter given.
  EXPECT_EQ(GHorseSetState, 0);
  EXPECT_EQ(GHorseLetters[0] + GHorseLetters[1], 0);

  // Player 2 sets a score: player 1 has to match it.
  GLevelState = 0;
  EndAttempt(1500);
  EXPECT_STREQ(Horse_PendingResult().lines[0], "Score Set At 1500");
  AcceptResult();
  EXPECT_EQ(GHorsePlayer, 0);
  EXPECT_EQ(GHorseSetState, 1);
  EXPECT_EQ(GHorseScoreToMatch, 1500);
}

TEST_F(HorseScreensTest, AMatchAttemptPushesSwitchesOrGivesALetter) {
  struct Case {
    uint32_t score;
    const char* verdict;
    const char* letterLine;
    const char* letter;
    // These are the values expected after the result is accepted, against a score to match of
    // 1000. An equal score keeps the target and a higher one replaces it, both leaving set state
    // at 1. One point short costs a letter, drops set state to 0 and moves the restart from 1 to
    // 2.
    int setState, scoreToMatch, letters0, restart;
  } cases[] = {
      {1000, "Push", "", "", 1, 1000, 0, 1},
      {1001, "Switch", "", "", 1, 1001, 0, 1},
      {999, "", "You get the letter", "H", 0, 1000, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    // Gives the turn back to player 1; the case before left GHorsePlayer at 1.
    Front_Reset();
    GHorseSetState = 1;
    GHorseScoreToMatch = 1000;
    GHorseRestart = 1;
    GHorseRestarts[0] = kRestarts[0], GHorseRestarts[1] = kRestarts[1], GHorseRestarts[2] = kRestarts[2];
    GNumHorseRestarts = 3;
    GLevelState = 0;
    EndAttempt(c.score);
    const SHorseResult& r = Horse_PendingResult();
    EXPECT_STREQ(r.lines[0], "Going For 1000");
    EXPECT_STREQ(r.lines[2], c.verdict);
    EXPECT_STREQ(r.lines[3], c.letterLine);
    EXPECT_STREQ(r.lines[4], c.letter);
    AcceptResult();
    EXPECT_EQ(GLevelState, 7);
    EXPECT_EQ(GHorsePlayer, 1);
    EXPECT_EQ(GHorseSetState, c.setState);
    EXPECT_EQ(GHorseScoreToMatch, c.scoreToMatch);
    EXPECT_EQ(GHorseLetters[0], c.letters0);
    EXPECT_EQ(GHorseLetters[1], 0);
    EXPECT_EQ(GHorseRestart, c.restart);
  }
}

TEST_F(HorseScreensTest, TheLastLetterOfTheWordEndsThePlayer) {
  struct Case {
    const char* word;
    // Letters held before the attempt. With CAT, 1 held letter makes the next one "A", at index 1,
    // while 2 held letters become 3, the word's full length, so the whole word is shown and the
    // set state becomes 2. ACE begins with a vowel and gets "an".
    int letters;
    const char* line;
    const char* shown;
    int setState;
  } cases[] = {
      {"CAT", 1, "You get the letter", "A", 0},
      {"CAT", 2, "you are a", "CAT", 2},
      {"ACE", 2, "You are an", "ACE", 2},
      {"HORSE", 4, "you are a", "HORSE", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.word) + " " + std::to_string(c.letters));
    Front_Reset();
    SetWord(c.word);
    GHorseSetState = 1;
    GHorseScoreToMatch = 500;
    GHorseLetters[0] = c.letters;
    EndAttempt(10);
    EXPECT_STREQ(Horse_PendingResult().lines[3], c.line);
    EXPECT_STREQ(Horse_PendingResult().lines[4], c.shown);
    EXPECT_EQ(Horse_PendingResult().setState, c.setState);
    // The new letter is counted in the pending result, not yet in GHorseLetters.
    EXPECT_EQ(Horse_PendingResult().letters[0], c.letters + 1);
  }
}

TEST_F(HorseScreensTest, ResultsMoveOnBy45FramesAfterTheirAnimationButGameOverWaits) {
  // No animation: ten frames before input, then 45.
  GHorseSetState = 1;
  GHorseScoreToMatch = 700;
  EndAttempt(700);
  // That is 54, because EndAttempt has already run the first of the 55 frames.
  EXPECT_EQ(FramesWhile(13, 200), 10 + 45 - 1);
  EXPECT_EQ(GLevelState, 7);

  // A letter: the text grows for 16 frames (and its effect ends at once), then 45.
  Front_Reset();
  GHorseSetState = 1;
  GHorseScoreToMatch = 700;
  GLevelState = 0;
  EndAttempt(600);
  EXPECT_EQ(FramesWhile(13, 200), 16 + 45 - 1);
  EXPECT_EQ(GHorseLetters[0], 1);

  // Game over: nothing happens without a press; the press lets the text drip, then the end menu.
  Front_Reset();
  GHorseSetState = 1;
  GHorseScoreToMatch = 700;
  // Four of HORSE's five letters are held, so the missed match at 600 against 700 completes the
  // word.
  GHorseLetters[0] = 4;
  GHorseRestart = 2;
  EndAttempt(600);
  EXPECT_EQ(FramesWhile(13, 300), -1);
  Frame(true);
  // The press itself sends the restart from 2 back to 0, one frame before the mode changes.
  EXPECT_EQ(GHorseRestart, 0);
  // One frame is enough here because the skater's font has no glyphs to drip; the next test gives
  // it some.
  EXPECT_EQ(FramesWhile(13, 300), 1);
  EXPECT_EQ(GFrontMode, 14);
  EXPECT_EQ(EndScreenFrames, 0);
  EXPECT_EQ(GHorseLetters[0], 4);  // the last letter is never made live
}

TEST_F(HorseScreensTest, TheResultTextDripsAwayWhilePlayIsHeld) {
  Menu_CopyFont(&skater->mPanel.mTrickStyle, font);  // a skater font with glyphs to drip
  struct Case {
    int letters;
    bool accept;
    // With no letters held the screen leaves by itself for mode 0; with four it is game over and
    // needs the press to reach mode 14.
    int mode;
  } cases[] = {{0, false, 0}, {4, true, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letters);
    Front_Reset();
    GHorseSetState = 1;
    GHorseScoreToMatch = 700;
    GHorseLetters[0] = c.letters;
    EndAttempt(600);
    GamePaused = 1;  // as the end screens hold play
    // Long enough for the text to finish its 16 frames of growth before the press.
    for (int i = 0; i < 40; i++) Frame();
    if (c.accept) Frame(true);
    EXPECT_GT(FramesWhile(13, 400), 0);
    EXPECT_EQ(GFrontMode, c.mode);
    GamePaused = 0;
  }
  // The copy is released while the skater that holds it still exists, as TearDown deletes the
  // skater.
  Menu_ReleaseFontCopy(&skater->mPanel.mTrickStyle);
}

TEST_F(HorseScreensTest, TheEnteredWordBecomesTheHorseWordAndTheTurnScreenFollows) {
  SetWord("SKATE");
  Front_PrintHorseLetters();
  EXPECT_EQ(GFrontMode, 43);
  EXPECT_EQ(GHorseLettersShown, 1);
  Frame(true);  // "END" is highlighted on a fresh control
  // Accepting copies the word and its length into the career.
  EXPECT_STREQ(GCareer.horseWord, "SKATE");
  EXPECT_EQ(GCareer.horseWordLength, 5);
  EXPECT_EQ(GHorseWordEntered, 1);
  EXPECT_EQ(GHorseTurnShown, 0);
  EXPECT_EQ(GHorseEnd, 0);  // the level loop opens the turn screen next

  Front_SwitchOnEndLevelMenu();
  EXPECT_EQ(GFrontMode, 42);
  GGameClock = 300;
  Frame();
  EXPECT_EQ(HorsePad2Blocked, 1);
  // The jump lock is set one tick past the clock, 300 + 1.
  EXPECT_EQ(skater->mJumpLock, 301);
  Frame(true);
  EXPECT_EQ(GFrontMode, 0);
}

TEST_F(HorseScreensTest, TheTimeSelectSetsTheRunAndKeepsTheReplayOnlyForShortRuns) {
  struct Case {
    const char* entry;
    // A minute is 3600 ticks and each run gets 30 more: 1 * 3600 + 30 = 3630, 2 * 3600 + 30 = 7230
    // and 5 * 3600 + 30 = 18030.
    int ticks;
    bool replay;
  } cases[] = {{"One Minute", 3630, true}, {"Two Minutes", 7230, true}, {"Five Minutes", 18030, false}};
  // The menus were built for HORSE, which hides "Watch replay", so finding it shown after the
  // first case proves that the choice of time turned it on.
  GGameType = 8;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    Front_SwitchOnTimeSelect();
    ASSERT_EQ(GFrontMode, 51);
    for (int i = 0; i < 10; i++) Frame();
    TimeMenu->Select(TimeMenu->FindEntry(c.entry));
    Frame(true);
    EXPECT_EQ(GFrontMode, 0);
    EXPECT_EQ(GTimeLimit, c.ticks);
    EXPECT_EQ(skater->mEndOfRunTime, c.ticks);
    EXPECT_EQ(EndMenu->IsShown("Watch replay"), c.replay);
    CRuvak* next = new CRuvak;  // a restarted run keeps the chosen length
    EXPECT_EQ(next->mEndOfRunTime, c.ticks);
    delete next;
  }
  // The limit is a global that new skaters read, so the five minutes of the last case must not
  // reach later tests.
  GTimeLimit = 7230;

  Front_SwitchOnTimeSelect();
  for (int i = 0; i < 10; i++) Frame();
  Pads[0].buttons[PAD_TRIANGLE].pressed = 1;
  Frame();
  EXPECT_EQ(GFrontMode, 8);
  EXPECT_EQ(StartScreen, 1);
}

TEST_F(HorseScreensTest, OnlyTheThirdHeatsLastCompetitorLeadsToTheMedals) {
  GGameType = 1;
  struct Case {
    // Heats count from 0, so 2 is the third heat, and it goes to mode 23 instead of the heat
    // menu's mode 25.
    int heat;
    int mode;
  } cases[] = {{0, 25}, {1, 25}, {2, 23}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heat);
    GContest.Reset();
    // Set after Reset, which would otherwise wipe the heat chosen for this case.
    GContest.mHeat = static_cast<uint8_t>(c.heat);
    Front_SetMode(__LINE__, 0);
    Front_SwitchOnEndHeat();
    Frame();
    ASSERT_EQ(GFrontMode, 20);
    for (int i = 0; i < 10; i++) Frame();
    Frame(true);  // skips the judges' animation
    // The first press just runs the counter to its end at 1000; a second one is needed to leave
    // the screen.
    EXPECT_EQ(GContest.mJudgeCounter, 1000);
    Frame(true);
    ASSERT_EQ(GFrontMode, 22);
    EXPECT_EQ(GReplayRequest, -1);
    Frame(true);  // skips the standings' animation
    Frame(true);
    EXPECT_EQ(GFrontMode, c.mode);
    EXPECT_EQ(GContest.mHeat, c.heat + 1);
    if (c.mode == 25) {
      EXPECT_TRUE(HeatMenu->IsSelected("Next Heat"));
    }
    for (int i = 0; i < CONTEST_COMPETITORS; i++) {
      // By now mHeat has moved on, so the scores are looked up under the heat just played. Human
      // competitors are passed over because this test never gives them a run.
      if (!GContest.mCompetitors[i].human) {
        EXPECT_NE(GContest.mCompetitors[i].heats[c.heat], 0) << i;
      }
    }
  }
}

TEST_F(HorseScreensTest, TheHeatMenuLeadsOnAndTheReplayMenuComesBackToIt) {
  GGameType = 1;
  struct Case {
    const char* entry;
    int mode;
    int levelState;
  } cases[] = {{"Next Heat", 0, 7}, {"End Competition", 23, 0}, {"Quit", 17, 0}, {"Watch replay", 26, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    GLevelState = 0;
    Front_SetMode(__LINE__, 25);
    Front_EnterEndScreens();
    for (int i = 0; i < 10; i++) Frame();
    HeatMenu->Select(HeatMenu->FindEntry(c.entry));
    Frame(true);
    EXPECT_EQ(GFrontMode, c.mode);
    EXPECT_EQ(GLevelState, c.levelState);
  }
  // Backing out of the competition replay menu returns to the heat menu on "Next Heat".
  HeatMenu->Select(HeatMenu->FindEntry("Quit"));
  Pads[0].buttons[PAD_TRIANGLE].pressed = 1;
  Frame();
  EXPECT_EQ(GFrontMode, 25);
  EXPECT_TRUE(HeatMenu->IsSelected("Next Heat"));
}

TEST_F(HorseScreensTest, LeavingOrRestartingTheLevelSpendsTheContestsWishToLeave) {
  GFrontLeaveContest = 1;
  Front_Reset();
  EXPECT_EQ(GFrontLeaveContest, 0);
}

TEST_F(HorseScreensTest, TheContestsMovieGoesToTheLevelsMovieQueue) {
  Front_SetMode(__LINE__, 48);
  // The selector is handed over as it is, still complemented: -17 stands for row 16. The mode to
  // follow travels with it, and GFrontMovie goes back to 0 so that the movie is not queued again.
  GFrontMovie = -17;
  GFrontMovieNextMode = 36;
  Frame(true);
  EXPECT_EQ(GFrontMode, 48);
  EXPECT_EQ(QueuedMovie, -17);
  EXPECT_EQ(ResumeMovieFrontMode, 36);
  EXPECT_EQ(GFrontMovie, 0);
  // The fixture does not reset these two globals, so the test does it itself.
  QueuedMovie = 0;
  ResumeMovieFrontMode = 48;
}

}  // namespace
