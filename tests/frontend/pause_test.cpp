// The in-game front end during play: pausing from either pad, the pause menu's choices, the
// reinsert-controller screen, the sound levels screen, the in-game soft reset and resuming.
#include <gtest/gtest.h>

#include <string>

#include "Pc/timer.h"
#include "core/gamemain.h"
#include "core/music.h"
#include "core/pad.h"
#include "frontend/front.h"
#include "frontend/ingamemenu.h"
#include "frontend/loadgame.h"
#include "frontend/pause.h"
#include "frontend/shell.h"
#include "modes/career.h"
#include "skater/ruvak.h"
#include "tests/frontend/frontfixture.h"

namespace {

using qvfront::FrontTest;

// Drives the in-game front end one frame at a time from a known state of play and checks what each
// press leads to. A test puts presses into Pads, Front_Update acts on them, and the outcome is
// read back from GFrontMode, GamePaused and the menu objects. All of these are globals, so SetUp
// resets them before it initialises the menus, and TearDown ends a leftover pause while the menus
// still exist. PauseMenu is null once play resumes, so Choose may be called only while the game is
// paused.
class PauseTest : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    GGameType = 2;
    GNumPlayers = 1;
    GLevelState = 0;
    GState = 0;
    GAttractMode = 0;
    GamePaused = 0;
    GameFrozen = 0;
    BlockPad1 = BlockPad2 = 0;
    SoftResetFlag = 0;
    InGameResetArmed = 0;
    Front_SetMode(__LINE__, 0);
    // Kind 0x41 counts as a pad that is plugged in; the reinsert test takes a pad away by setting
    // its kind to 0.
    for (SPad& pad : Pads) pad.kind = 0x41;
    Front_InitMenus();
  }
  void TearDown() override {
    if (GamePaused) Front_Resume();
    Front_DeleteMenus();
    GamePaused = 0;
    FrontTest::TearDown();
  }
  // One front-end frame with a button pressed on a pad.
  static void Frame(int pad = -1, int button = 0) {
    // With the default pad of -1 no press is added, so the frame only lets the front end notice
    // other changes, such as a pad's kind or the clock.
    if (pad >= 0) Pads[pad].buttons[button].pressed = 1;
    Front_Update();
  }
  // Jumps straight to the named entry and accepts it with pad one, so a test does not depend on
  // the order of the entries.
  static void Choose(const char* text) {
    PauseMenu->Select(PauseMenu->FindEntry(text));
    Frame(0, PAD_CROSS);
  }
};

TEST_F(PauseTest, StartOnPadTwoPausesAndPadOneIsIgnoredUntilResumed) {
  GNumPlayers = 2;
  Frame(1, PAD_START);
  EXPECT_EQ(GFrontMode, 1);
  EXPECT_TRUE(GamePaused);
  EXPECT_EQ(BlockPad1, 1);
  EXPECT_EQ(BlockPad2, 0);
  ASSERT_NE(PauseMenu, nullptr);
  EXPECT_EQ(PauseMenu->count, 5);
  EXPECT_FALSE(PauseMenu->IsShown("skip to restart"));
  EXPECT_TRUE(PauseMenu->IsShown("End Run"));
  // The sum works out as 240 - 66 = 174, half of which is 87, and 13 more gives 100.
  EXPECT_EQ(PauseMenu->y, (240 - 3 * 22) / 2 + 13);
  EXPECT_FALSE(Pads[1].buttons[PAD_START].pressed);  // consumed
  // Back resumes; the block goes with the pause.
  Frame(1, PAD_TRIANGLE);
  EXPECT_EQ(GFrontMode, 0);
  EXPECT_FALSE(GamePaused);
  EXPECT_EQ(BlockPad1 + BlockPad2, 0);
  EXPECT_EQ(PauseMenu, nullptr);
}

TEST_F(PauseTest, NoPauseInTheDemoOnceTheRunEndedOrWhileFrozen) {
  // Each of the three conditions is raised while the other two are zero, so each one is shown to
  // block the pause by itself.
  GAttractMode = 1;
  Frame(0, PAD_START);
  EXPECT_EQ(GFrontMode, 0);
  GAttractMode = 0;
  GState = 1;
  Frame(0, PAD_START);
  EXPECT_EQ(GFrontMode, 0);
  GState = 0;
  GameFrozen = 1;
  Frame(0, PAD_START);
  EXPECT_EQ(GFrontMode, 0);
  GameFrozen = 0;
}

TEST_F(PauseTest, UnpluggingAPadShowsTheReinsertScreenAndPluggingItBackReturns) {
  GNumPlayers = 2;
  Frame(0, PAD_START);
  ASSERT_EQ(GFrontMode, 1);
  // Moves the selection so that the check after the pad returns can tell a kept menu from a newly
  // built one.
  PauseMenu->Select(3);
  Pads[1].kind = 0;
  Frame();
  EXPECT_EQ(GFrontMode, 4);
  // A second frame with the pad still missing must not leave the screen.
  Frame();
  EXPECT_EQ(GFrontMode, 4);
  Pads[1].kind = 0x41;
  Frame();
  EXPECT_EQ(GFrontMode, 1);
  EXPECT_EQ(PauseMenu->selected, 3);  // the same menu
  // Pausing with a pad missing goes straight to the reinsert screen.
  Front_Resume();
  Pads[0].kind = 0;
  Frame(1, PAD_START);
  EXPECT_EQ(GFrontMode, 4);
}

TEST_F(PauseTest, ContinueResumesWithoutTheSkaterActingOnTheButton) {
  CRuvak* skater = new CRuvak;
  GSkaters[0] = skater;
  GGameClock = 500;
  Frame(0, PAD_START);
  // Both locks are set one past the game clock: 500 gives 501 on pausing, and 520 gives 521 on
  // resuming.
  EXPECT_EQ(skater->mJumpLock, 501);
  EXPECT_EQ(skater->mGrindLock, 501);
  GGameClock = 520;
  Choose("Continue");
  EXPECT_EQ(GFrontMode, 0);
  EXPECT_FALSE(GamePaused);
  EXPECT_EQ(skater->mJumpLock, 521);
  EXPECT_FALSE(Pads[0].buttons[PAD_CROSS].pressed);
  // The slot is emptied before the delete so that TearDown does not run with a pointer to a
  // deleted skater.
  GSkaters[0] = nullptr;
  delete skater;
}

TEST_F(PauseTest, RetryRestartsInPlaceAndEndRunEndsTheRun) {
  Frame(0, PAD_START);
  Choose("Retry");
  EXPECT_EQ(GLevelState, 7);
  EXPECT_EQ(GFrontMode, 0);
  // Cleared by hand so that the second half starts from normal play again.
  GLevelState = 0;

  CRuvak* skater = new CRuvak;
  GSkaters[0] = skater;
  skater->mPanel.mScore = 100;
  skater->mPanel.mLandedTotal = 250;
  Frame(0, PAD_START);
  Choose("End Run");
  EXPECT_EQ(GState, 1);
  // The landed points are banked into the score, 100 + 250 = 350, and their total drops to zero so
  // they cannot count twice.
  EXPECT_EQ(skater->mPanel.mScore, 350u);
  EXPECT_EQ(skater->mPanel.mLandedTotal, 0);
  EXPECT_EQ(GFrontMode, 14);  // the end menu of a practice run, play held
  EXPECT_TRUE(GamePaused);
  GSkaters[0] = nullptr;
  delete skater;
}

TEST_F(PauseTest, HorseEndsTheGameThroughTheEndMenu) {
  GGameType = 7;
  // Starts at 1 so that the zero checked below can only come from ending the game.
  HorsePad2Blocked = 1;
  GNumPlayers = 2;
  Frame(0, PAD_START);
  EXPECT_EQ(BlockPad1 + BlockPad2, 0);  // HORSE ignores no pad
  ASSERT_TRUE(PauseMenu->IsShown("End Game"));
  Choose("End Game");
  EXPECT_EQ(GFrontMode, 14);
  EXPECT_EQ(HorsePad2Blocked, 0);
  EXPECT_EQ(FrontFrameCounter, 0);
}

TEST_F(PauseTest, TheSoundScreenChangesTheLevelsAndBackRestoresTheMusic) {
  GSoundVolume = 12;
  GMusicVolume = 6;
  // SetUp initialised the menus before these volumes were set, so they are initialised again with
  // 12 and 6 in place.
  Front_InitMenus();
  Frame(0, PAD_START);
  Choose("Sound Levels");
  ASSERT_EQ(GFrontMode, 47);
  // The sound line is selected: the music is silent; left lowers the shown level.
  Frame(0, PAD_LEFT);
  EXPECT_EQ(SoundScreenSfx, 9);
  EXPECT_EQ(GMusicLevel, 0);
  EXPECT_LT(GSoundVolume, 12);
  // One volume step is worth 1365 in the output level, so the top volume of 12 gives 16380.
  EXPECT_EQ(GSoundLevel, 1365 * GSoundVolume);
  EXPECT_EQ(GCareer.soundVolume, GSoundVolume);
  // Right back to the top gives the top value again.
  Frame(1, PAD_RIGHT);
  EXPECT_EQ(SoundScreenSfx, 10);
  EXPECT_EQ(GSoundVolume, 12);
  Frame(0, PAD_RIGHT);  // not past the top
  EXPECT_EQ(SoundScreenSfx, 10);
  // The music line plays at the chosen level.
  SoundMenu->Select(1);
  Frame();
  EXPECT_EQ(GMusicLevel, 21 * 6);
  Front_Draw();
  // Both lines show 10 at the top, although the sound volume behind it is 12 and the music volume
  // is 6.
  EXPECT_STREQ(SoundMenuMusicLine, "Music level: 10");
  Frame(0, PAD_TRIANGLE);
  EXPECT_EQ(GFrontMode, 1);
  EXPECT_EQ(GMusicLevel, 21 * GMusicVolume);
  EXPECT_TRUE(GamePaused);
}

TEST_F(PauseTest, HoldingStartAndSelectForTwoSecondsLeavesForTheMainMenu) {
  Pads[0].buttons[PAD_START].held = 1;
  Pads[0].buttons[PAD_SELECT].held = 1;
  TotalVblanks = 1000;
  // The first frame with both buttons held starts the timer at 1000. At 1120 exactly 120 ticks
  // have passed, which is not yet enough; 1121 is the first tick that counts.
  Frame();
  TotalVblanks = 1120;
  Frame();
  EXPECT_EQ(GLevelState, 0);
  TotalVblanks = 1121;
  Frame();
  EXPECT_EQ(GLevelState, 8);
  EXPECT_TRUE(Front_CheckSoftReset());
  EXPECT_EQ(GFrontMode, 0);
  // Letting go of either button stops the timer.
  GLevelState = 0;
  Pads[0].buttons[PAD_SELECT].held = 0;
  // The front end has to run a frame while the button is up, or it would not see the release. The
  // new count then starts at 1300, so 1400 is only 100 ticks in, though it is 400 after the first
  // start.
  Frame();
  Pads[0].buttons[PAD_SELECT].held = 1;
  TotalVblanks = 1300;
  Frame();
  TotalVblanks = 1400;
  Frame();
  EXPECT_EQ(GLevelState, 0);
  Pads[0].buttons[PAD_START].held = Pads[0].buttons[PAD_SELECT].held = 0;
  TotalVblanks = 0;
  SoftResetFlag = 0;
}

TEST_F(PauseTest, FrameInputMakesStartAcceptAndAcceptWinOverBack) {
  Pads[0].buttons[PAD_CROSS].pressed = 1;
  Pads[1].buttons[PAD_TRIANGLE].pressed = 1;
  Pads[1].buttons[PAD_R2].pressed = 1;
  SFrontInput in = Front_ReadInput();
  EXPECT_EQ(in.accept, 1);
  EXPECT_EQ(in.back, 0);
  EXPECT_EQ(in.any, 1);
  // R2 has no action here but sets "any", and its press is consumed like the others.
  EXPECT_FALSE(Pads[1].buttons[PAD_R2].pressed);
  Pads[1].buttons[PAD_START].pressed = 1;
  in = Front_ReadInput();
  EXPECT_EQ(in.pause, 1);
  EXPECT_EQ(in.accept, 1);
  EXPECT_EQ(PausingPad, 1);
  // The save screen reads the pads itself.
  Front_SetMode(__LINE__, 18);
  Pads[0].buttons[PAD_CROSS].pressed = 1;
  in = Front_ReadInput();
  // In mode 18 the press is neither reported nor consumed, so it is still there for the screen to
  // read.
  EXPECT_EQ(in.accept, 0);
  EXPECT_TRUE(Pads[0].buttons[PAD_CROSS].pressed);
  Front_SetMode(__LINE__, 0);
}

TEST_F(PauseTest, AModeWithNoScreenYetGivesWayToPlayOnAccept) {
  Front_SetMode(__LINE__, 99);
  Frame();
  EXPECT_EQ(GFrontMode, 99);
  Frame(0, PAD_CROSS);
  EXPECT_EQ(GFrontMode, 0);
  // Start pausing again shows that accept really led back to normal play.
  Frame(0, PAD_START);
  EXPECT_EQ(GFrontMode, 1);
}

}  // namespace
