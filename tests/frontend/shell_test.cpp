// The shell's passes with scripted screens: the next screen chosen from each screen's result,
// the level launch and where the shell goes after it, the soft reset, the music fade, the
// equipment memory, decks and the front-end light.
#include <gtest/gtest.h>

#include <vector>

#include "Pc/timer.h"
#include "core/gamemain.h"
#include "tests/frontend/frontfixture.h"
#include "frontend/shell.h"
#include "modes/career.h"
#include "parkeditor/editorglobal.h"
#include "render/m3d.h"
#include "Pc/hostfile.h"
#include "tools/cretexwriter.h"

namespace {

// What the scripted screens answer and what they saw.
int ScreenAnswer;
std::vector<int> Ran;
// Copied to StartScreen by the scripted launch, the way a finished level tells the shell where to
// go next.
int LaunchStartScreen;
int LaunchedLevel, LaunchedType;

// Notes the current screen and gives the answer the test has chosen.
void Scripted(int* result) {
  Ran.push_back(ShellScreen);
  *result = ScreenAnswer;
}
// Takes the level and game type at the moment of launch, since the shell may change them once the
// level is over.
void ScriptedLaunch(int* result) {
  Ran.push_back(PLAY_GAME);
  LaunchedLevel = ShellLevel;
  LaunchedType = ShellGameType;
  StartScreen = LaunchStartScreen;
  *result = 0;
}

class ShellTest : public qvfront::FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    // The texture sets the shell's database reads.
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage({{"data/", "cretex.bin", qvcretex::Write(qvcretex::Sample())}}));
    PCunloadPack();
    FileIO_Init();
    // The table is global, so the real functions are kept and put back in TearDown; otherwise
    // later tests would run scripted screens.
    for (int i = 0; i < SHELL_SCREEN_COUNT; i++) {
      saved[i] = ShellScreenTable[i];
      ShellScreenTable[i] = Scripted;
    }
    // Must follow the loop, which fills this entry as well.
    ShellScreenTable[PLAY_GAME] = ScriptedLaunch;
    Ran.clear();
    // In the table below -1 is the answer for going back or for choosing nothing.
    ScreenAnswer = -1;
    LaunchStartScreen = 0;
    ShellGameType = 2;
    ShellMultiplayer = 0;
    ShellQuitRequested = 0;
    SoftResetFlag = 0;
    SoftResetStartTick = 0;
    ActivePlayer = 0;
    EditorTestPlay = 0;
    CustomParkLevel = 0;
    OptionsWantControls = OptionsWantVideo = 0;
    ShellCreditsKind = 0;
    ShellReselectSkater = 0;
  }
  void TearDown() override {
    for (int i = 0; i < SHELL_SCREEN_COUNT; i++) ShellScreenTable[i] = saved[i];
    GTextureSetDatabase = nullptr;  // pool memory, gone with the pool
    FrontTest::TearDown();
  }
  // One pass from the screen with the screen answering `answer`.
  int PassFrom(int screen, int answer) {
    ShellScreen = screen;
    ScreenAnswer = answer;
    EXPECT_TRUE(FrontEnd2_Pass());
    return ShellScreen;
  }

  ShellRunFn saved[SHELL_SCREEN_COUNT];
};

// One transition: the screen, the state and the answer going in, then the screen and game type
// expected afterwards. The label is printed when a row fails.
struct SPassCase {
  const char* what;
  int screen, gameType, multiplayer, answer;
  int next, nextGameType;
};

TEST_F(ShellTest, EachScreensResultPicksTheNext) {
  // The same answer can lead to different places. Going back from SKATER_SELECT gives
  // CAREER_SELECT for game type 1, MAIN_MENU for types 2 and 3, and NETWORK_MENU when
  // ShellMultiplayer is set. In these rows the game type changes only through main menu answers:
  // 40 makes it 3, 32 makes it 2 and 33 makes it 1.
  const SPassCase cases[] = {
      {"single play", MAIN_MENU, 2, 0, 40, SKATER_SELECT, 3},
      {"options", MAIN_MENU, 2, 0, 43, OPTIONS, 2},
      {"practice", MAIN_MENU, 3, 0, 32, SKATER_SELECT, 2},
      {"career", MAIN_MENU, 2, 0, 33, CAREER_SELECT, 1},
      {"park editor", MAIN_MENU, 2, 0, 34, LEVEL_EDITOR, 2},
      {"create", MAIN_MENU, 2, 0, 35, CREATE_SELECT, 2},
      {"network", MAIN_MENU, 2, 0, 39, NETWORK_MENU, 2},
      {"no code", MAIN_MENU, 2, 0, -1, MAIN_MENU, 2},
      {"skater chosen", SKATER_SELECT, 3, 0, 0, LEVEL_SELECT, 3},
      {"skater back in career", SKATER_SELECT, 1, 0, -1, CAREER_SELECT, 1},
      {"skater back in practice", SKATER_SELECT, 2, 0, -1, MAIN_MENU, 2},
      {"skater back in single play", SKATER_SELECT, 3, 0, -1, MAIN_MENU, 3},
      {"skater back, two players", SKATER_SELECT, 7, 1, -1, NETWORK_MENU, 7},
      {"skater chosen, network tag", SKATER_SELECT, 9, 1, 0, PLAY_GAME, 9},
      {"level back", LEVEL_SELECT, 3, 0, -1, SKATER_SELECT, 3},
      {"level back, network game", LEVEL_SELECT, 9, 1, -1, NETWORK_MENU, 9},
      {"level chosen, network game", LEVEL_SELECT, 9, 1, 4, NETWORK_MENU2, 9},
      {"career back", CAREER_SELECT, 1, 0, -1, MAIN_MENU, 1},
      {"career chosen", CAREER_SELECT, 1, 0, 0, SKATER_SELECT, 1},
      {"handicap back", MULTI_HANDICAP, 5, 0, -1, SKATER_SELECT, 5},
      {"handicap chosen", MULTI_HANDICAP, 5, 0, 0, LEVEL_SELECT, 5},
      {"create back", CREATE_SELECT, 2, 0, -1, MAIN_MENU, 2},
      {"create chosen", CREATE_SELECT, 2, 0, 0, CREATA_SKATA, 2},
      {"editor back", CREATA_SKATA, 2, 0, -1, CREATE_SELECT, 2},
      {"editor done", CREATA_SKATA, 2, 0, 0, CREATA_SKATA_EQUIP, 2},
      {"custom equipment back", CREATA_SKATA_EQUIP, 2, 0, -1, CREATA_SKATA, 2},
      {"custom equipment chosen", CREATA_SKATA_EQUIP, 2, 0, 1, CREATA_SKATA_SAVE, 2},
      {"equipment", EQUIPMENT_SELECT, 2, 0, -1, SKATER_SELECT, 2},
      {"appearance", CREATA_SKATA_APEARENCE, 2, 0, -1, SKATER_SELECT, 2},
      {"save back", CREATA_SKATA_SAVE, 2, 0, -1, CREATA_SKATA_EQUIP, 2},
      {"save done", CREATA_SKATA_SAVE, 2, 0, 0, MAIN_MENU, 2},
      {"stats", STATS_EDITOR, 2, 0, 0, SKATER_SELECT, 2},
      {"tricks", TRICK_SELECT, 2, 0, -1, SKATER_SELECT, 2},
      {"options back", OPTIONS, 2, 0, -1, MAIN_MENU, 2},
      {"video", VIDEO_MENU, 2, 0, 0, OPTIONS, 2},
      {"controllers", CONTROLLER_MENU, 2, 0, 0, OPTIONS, 2},
      {"lobby back", NETWORK_MENU, 2, 1, -1, MAIN_MENU, 2},
      {"lobby picks a screen", NETWORK_MENU, 9, 1, LEVEL_SELECT, LEVEL_SELECT, 9},
      {"second lobby back", NETWORK_MENU2, 9, 1, -1, SKATER_SELECT, 9},
      {"two-player select back", MULTI_SELECT, 5, 0, -1, MAIN_MENU, 5},
      {"contest menu loops", CONTEST_NUMPLAYER_MENU, 2, 0, 0, CONTEST_NUMPLAYER_MENU, 2},
  };
  for (const SPassCase& c : cases) {
    // Set afresh for each row, because the pass before may have changed the game type.
    ShellGameType = c.gameType;
    ShellMultiplayer = c.multiplayer;
    EXPECT_EQ(PassFrom(c.screen, c.answer), c.next) << c.what;
    EXPECT_EQ(ShellGameType, c.nextGameType) << c.what;
  }
  // A screen without a run (the contest menus) runs nothing.
  Ran.clear();
  // SetUp gave this screen a scripted function like the others, so an empty Ran shows that the
  // pass does not call it.
  PassFrom(CONTEST_DIFFICULTY_MENU, 0);
  EXPECT_TRUE(Ran.empty());
  EXPECT_TRUE(Logged("\t\tShell Screen: 8 - CONTEST_DIFFICULTY_MENU\n"));
}

TEST_F(ShellTest, TheParkRowOfTheLevelSelectMarksAGeneratedPark) {
  EXPECT_EQ(PassFrom(LEVEL_SELECT, 1), PLAY_GAME);
  EXPECT_EQ(ShellLevel, 1);
  EXPECT_EQ(CustomParkLevel, 1);
  // Runs with the flag still 1 from the first pass, so it shows that choosing another row clears
  // it.
  EXPECT_EQ(PassFrom(LEVEL_SELECT, 3), PLAY_GAME);
  EXPECT_EQ(ShellLevel, 3);
  EXPECT_EQ(CustomParkLevel, 0);
}

TEST_F(ShellTest, TheOptionsScreensRequestsOpenTheirScreens) {
  OptionsWantVideo = 1;
  EXPECT_EQ(PassFrom(OPTIONS, -1), VIDEO_MENU);
  EXPECT_EQ(OptionsWantVideo, 0);
  // With both requests up the controls win, and the video request stays for a later pass.
  OptionsWantControls = 1;
  OptionsWantVideo = 1;
  EXPECT_EQ(PassFrom(OPTIONS, -1), CONTROLLER_MENU);
  EXPECT_EQ(OptionsWantControls, 0);
  EXPECT_EQ(OptionsWantVideo, 1);  // only the flag used is cleared
  OptionsWantVideo = 0;
  // A credits request overrides everything; the credits lead back to the options with the
  // shell music started again.
  ShellScreenTable[OPTIONS] = [](int* result) {
    ShellCreditsKind = 2;
    OptionsWantVideo = 1;
    *result = -1;
  };
  EXPECT_EQ(PassFrom(OPTIONS, -1), CREDITS_SCREEN);
  int kindSeen = -1;
  static int* seen = &kindSeen;
  ShellScreenTable[CREDITS_SCREEN] = [](int* result) {
    *seen = ShellMusicTarget;
    *result = 0;
  };
  EXPECT_EQ(PassFrom(CREDITS_SCREEN, 0), OPTIONS);
  EXPECT_EQ(kindSeen, 0);  // kind 1: the credits' own music, the shell's fades out
  // The full level again, so the shell's music fades back in.
  EXPECT_EQ(ShellMusicTarget, 0x4000);
}

TEST_F(ShellTest, AfterALevelTheShellGoesWhereTheEndScreenAsked) {
  struct {
    // Value 1 leads back to the level select, 2 to the skater select with a new choice asked for,
    // and 6 straight into another launch. Zero and an unlisted value such as 9 both end at the
    // main menu.
    int startScreen, next, reselect;
  } cases[] = {{0, MAIN_MENU, 0}, {1, LEVEL_SELECT, 0}, {2, SKATER_SELECT, 1}, {6, PLAY_GAME, 0}, {9, MAIN_MENU, 0}};
  for (auto& c : cases) {
    // Cleared each time so that the 1 left by the skater select row does not carry over.
    ShellReselectSkater = 0;
    LaunchStartScreen = c.startScreen;
    ShellLevel = 4;
    ShellGameType = 3;
    EXPECT_EQ(PassFrom(PLAY_GAME, 0), c.next) << c.startScreen;
    EXPECT_EQ(ShellReselectSkater, c.reselect) << c.startScreen;
    // The launch must see the values set before the pass.
    EXPECT_EQ(LaunchedLevel, 4);
    EXPECT_EQ(LaunchedType, 3);
    EXPECT_EQ(GLevel, 4);
    EXPECT_EQ(ShellMusicTarget, 0);  // the music fades out for the level
  }
  EXPECT_TRUE(Logged("StartScreen = 2\n"));
  // After a park editor test play the shell goes back to the editor.
  EditorTestPlay = 1;
  // Zero would normally lead to the main menu, so reaching the editor shows that the test play
  // flag comes first.
  LaunchStartScreen = 0;
  EXPECT_EQ(PassFrom(PLAY_GAME, 0), LEVEL_EDITOR);
}

TEST_F(ShellTest, ASoftResetReturnsToTheMainMenu) {
  SoftResetFlag = 1;
  ShellScreen = OPTIONS;
  ScreenAnswer = -1;
  Ran.clear();
  ASSERT_TRUE(FrontEnd2_Pass());
  // Just one screen ran and it was the main menu, so the reset is handled before the options
  // screen would have been called.
  ASSERT_EQ(Ran.size(), 1u);
  EXPECT_EQ(Ran[0], MAIN_MENU);
  // The pass clears the flag itself; left up, it would send the next pass to the main menu too.
  EXPECT_EQ(SoftResetFlag, 0);
}

TEST_F(ShellTest, StartAndSelectHeldLongerThan220TicksAskForASoftReset) {
  // Either pad can ask for the reset, with both buttons held on that one pad.
  for (int pad = 0; pad < 2; pad++) {
    SoftResetFlag = 0;
    SoftResetStartTick = 0;
    TotalVblanks = 1000;
    Pads[pad].buttons[PAD_START].held = 1;
    Pads[pad].buttons[PAD_SELECT].held = 1;
    // The first check with both buttons held starts the count at 1000. At 1220 exactly 220 ticks
    // have passed, and the hold must be longer than that.
    EXPECT_FALSE(Front_CheckSoftReset());
    TotalVblanks = 1220;
    EXPECT_FALSE(Front_CheckSoftReset());
    // Letting go of one restarts the count.
    Pads[pad].buttons[PAD_SELECT].held = 0;
    // The release is seen only by a check made while the button is up, and it sets the start tick
    // back to zero. The second hold then counts from 1300, so 1520 is still too early and 1521 is
    // enough.
    EXPECT_FALSE(Front_CheckSoftReset());
    EXPECT_EQ(SoftResetStartTick, 0);
    Pads[pad].buttons[PAD_SELECT].held = 1;
    TotalVblanks = 1300;
    EXPECT_FALSE(Front_CheckSoftReset());
    TotalVblanks = 1520;
    EXPECT_FALSE(Front_CheckSoftReset());
    TotalVblanks = 1521;
    EXPECT_TRUE(Front_CheckSoftReset()) << pad;
    EXPECT_EQ(SoftResetFlag, 1);
    Pads[pad].buttons[PAD_START].held = 0;
    Pads[pad].buttons[PAD_SELECT].held = 0;
    // The flag holds until the shell clears it.
    EXPECT_TRUE(Front_CheckSoftReset());
    Front_ClearSoftReset();
    EXPECT_FALSE(Front_CheckSoftReset());
  }
  // A quit request leaves every screen loop too.
  ShellQuitRequested = 1;
  EXPECT_TRUE(Front_CheckSoftReset());
  ShellQuitRequested = 0;
}

TEST_F(ShellTest, TheMusicFadesInStepsOf136AndStopsOnlyAtSilence) {
  ShellMusicVoice = 5;
  ShellMusicVolume = 0x4000;
  ShellMusicTarget = 0;
  int frames = 0;
  // The limit on frames keeps a fade that never reaches zero from hanging the test.
  while (ShellMusicVolume != 0 && frames < 1000) {
    FrontEnd2_UpdateMusic();
    frames++;
    EXPECT_EQ(ShellMusicVoice, 5);
  }
  // 0x4000 is 16384, and 120 steps of 136 take off 16320, so a last short step for the remaining
  // 64 makes 121.
  EXPECT_EQ(frames, 121);
  // The voice is given up one update after the volume reaches zero, not in the update that gets it
  // there.
  FrontEnd2_UpdateMusic();
  EXPECT_EQ(ShellMusicVoice, -1);
  FrontEnd2_UpdateMusic();  // nothing without a voice
  EXPECT_EQ(ShellMusicVoice, -1);
  // A fade in stops at its target and keeps the voice.
  ShellMusicVoice = 5;
  // Only 100 below the target, less than one step, so the volume must stop at 0x4000 instead of
  // passing it.
  ShellMusicVolume = 0x4000 - 100;
  ShellMusicTarget = 0x4000;
  FrontEnd2_UpdateMusic();
  EXPECT_EQ(ShellMusicVolume, 0x4000);
  FrontEnd2_UpdateMusic();
  EXPECT_EQ(ShellMusicVoice, 5);
  // The 5 was only written in by the test, so it is removed before TearDown runs.
  ShellMusicVoice = -1;
}

TEST_F(ShellTest, EquipmentIsRememberedPerSkater) {
  // The skater comes first and the player second.
  Set_Selected_Skater(3, 0);
  Set_Selected_Skater(4, 1);
  FrontEnd2_RestoreEquipment();
  EXPECT_EQ(GCareer.deckSet[0], 3);
  EXPECT_EQ(GCareer.deck[0], 0);
  EXPECT_EQ(GCareer.deckSet[1], 4);
  // The same skater gets the remembered deck back; another one starts at its own first deck.
  EquipMemory[2] = 5;
  GCareer.deck[0] = 1;
  FrontEnd2_RestoreEquipment();
  EXPECT_EQ(GCareer.deck[0], 5);
  Set_Selected_Skater(6, 0);
  FrontEnd2_RestoreEquipment();
  EXPECT_EQ(GCareer.deckSet[0], 6);
  EXPECT_EQ(GCareer.deck[0], 0);
  EXPECT_EQ(EquipMemory[0], 6);
}

TEST_F(ShellTest, DecksOfRosterAndCustomRows) {
  int custom = -1, otherCustom = -1, roster = -1;
  for (int i = 0; i < GSkaterProfileCount; i++) {
    // Has to come before the next line. In the other order the first custom row would fill both
    // variables, and the shared table would be compared with itself.
    if ((GSkaterProfiles[i].flags & SKATER_CUSTOM) && custom >= 0 && otherCustom < 0) otherCustom = i;
    if ((GSkaterProfiles[i].flags & SKATER_CUSTOM) && custom < 0) custom = i;
    if (!(GSkaterProfiles[i].flags & SKATER_CUSTOM) && roster < 0) roster = i;
  }
  ASSERT_GE(custom, 0);
  ASSERT_GE(roster, 0);
  // A roster row has decks 0 to 7, while a custom row goes on up to 19. A number past the end
  // gives a null pointer.
  EXPECT_EQ(FrontEnd2_GetDeck(roster, 7), &GSkaterProfiles[roster].decks[7]);
  EXPECT_EQ(FrontEnd2_GetDeck(roster, 8), nullptr);
  EXPECT_TRUE(Logged("illegal deck number"));
  ASSERT_NE(FrontEnd2_GetDeck(custom, 19), nullptr);
  EXPECT_EQ(FrontEnd2_GetDeck(custom, 20), nullptr);
  // Decks 8-19 are one table that every custom row shares.
  if (otherCustom >= 0) {
    EXPECT_EQ(FrontEnd2_GetDeck(custom, 12), FrontEnd2_GetDeck(otherCustom, 12));
  }
  EXPECT_EQ(FrontEnd2_GetDeck(17, 0), nullptr);
  EXPECT_TRUE(Logged("illegal set number"));
}

TEST_F(ShellTest, TheFrontEndLight) {
  // Starts at zero, so the values compared with the default lighting must have been written by the
  // call.
  SLightingRecord light{};
  FrontEnd2_SetupLight(&light);
  // Only the third direction row is checked against fixed numbers; the first is compared with the
  // default lighting.
  EXPECT_EQ(light.direction[2][0], -4017);
  EXPECT_EQ(light.direction[2][1], 0);
  EXPECT_EQ(light.direction[2][2], -799);
  EXPECT_EQ(light.direction[0][0], M3dDefaultLighting.direction[0][0]);
  for (int c = 0; c < 3; c++) {
    EXPECT_EQ(light.colour[c][0], M3dDefaultLighting.colour[c][0]);
    // The second column of each colour row is halved and the third doubled, while the first stays
    // as it is.
    EXPECT_EQ(light.colour[c][1], M3dDefaultLighting.colour[c][1] / 2);
    EXPECT_EQ(light.colour[c][2], M3dDefaultLighting.colour[c][2] * 2);
    // Multiplied before dividing, because these are whole numbers and 3 / 2 on its own would be 1.
    EXPECT_EQ(light.ambient[c], M3dDefaultLighting.ambient[c] * 3 / 2);
  }
  FrontEnd2_SetupLight(nullptr);
  EXPECT_TRUE(Logged("No light"));
}

// Needs no fixture, as the answer is looked up from the game type passed in.
TEST(ShellPlayers, TwoPlayerModesLaunchWithTwoPlayers) {
  const int one[] = {1, 2, 3, 10};
  const int two[] = {4, 5, 6, 7, 8, 9};
  for (int type : one) EXPECT_EQ(FrontEnd2_NumPlayers(type), 1) << type;
  for (int type : two) EXPECT_EQ(FrontEnd2_NumPlayers(type), 2) << type;
}

TEST(ShellNames, ScreenNamesAsLogged) {
  EXPECT_STREQ(FrontEnd2_ScreenName(MAIN_MENU), "MAIN_MENU");
  EXPECT_STREQ(FrontEnd2_ScreenName(CREATA_SKATA_APEARENCE), "CREATA_SKATA_APEARENCE");
  EXPECT_STREQ(FrontEnd2_ScreenName(CONTROLLER_MENU), "CONTROLLER_MENU");
  // A number that belongs to no screen gives a question mark, so the name can still be printed.
  EXPECT_STREQ(FrontEnd2_ScreenName(24), "?");
}

}  // namespace
