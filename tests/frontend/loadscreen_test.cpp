// The loading screen: the picture and rules chosen for each game, the bar that fills in a fixed
// time whatever the load takes, and the wait for start with its back-out.
#include <gtest/gtest.h>

#include <string>

#include "Pc/d3dpoly.h"
#include "Pc/hostfile.h"
#include "Pc/timer.h"
#include "core/fileio.h"
#include "core/gamemain.h"
#include "core/pad.h"
#include "core/util.h"
#include "frontend/front.h"
#include "frontend/leveltable.h"
#include "frontend/loadgame.h"
#include "frontend/loadscreen.h"
#include "frontend/mouse.h"
#include "frontend/shell.h"
#include "parkeditor/editorglobal.h"
#include "render/fontslots.h"
#include "skater/video.h"
#include "tests/frontend/frontfixture.h"

namespace {

using qvfront::FrontTest;

// These tests call the loading screen directly, without a level load, and move TotalVblanks by
// hand where the bar's timing matters. The pack holds each picture the screen can ask for; its
// names are in capitals while the screen asks in lower case, so the lookup must ignore case.
class LoadScreenTest : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    std::vector<qvtest::PackFile> files = {{"data/", "INGAME1.FNT", qvfront::MenuFontFile()},
                                           {"data/", "Q9FONT1.FNT", qvfront::MenuFontFile()},
                                           {"data/", "Q9SKATA1.FNT", qvfront::MenuFontFile()},
                                           {"data/", "KZOPLAY.BMP", qvfront::Picture(64, 16)}};
    for (const char* name : {"LOADINGT.BMP", "LOAD_FRE.BMP", "LOAD_SIN.BMP", "LOAD_TRK.BMP", "LOAD_HOR.BMP",
                             "LOADINGG.BMP", "LOAD_TAG.BMP", "LOAD_CON.BMP", "Q9BGD7.BMP"})
      files.push_back({"data/", name, qvfront::Picture(64, 32)});
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage(files));
    PCunloadPack();
    FileIO_Init();
    D3dpoly_Init();  // the frame ends draw the tables
    GGameType = 3;
    GLevel = 0;
    GAttractMode = 0;
    GVideoRestart.numSkaters = 0;
    TestPlayFromEditor = 0;
    CustomParkLevel = 0;
    // Off here, unlike in the level load tests, so that LoadScreen_WaitForStart really waits for
    // input or a back-out.
    GAutoTest = 0;
    GLoadAborted = 0;
    SoftResetFlag = 0;
    GLoadBar = SLoadBar{};
  }
  void TearDown() override {
    GAutoTest = 1;
    // With GAutoTest set the wait returns at once and frees the picture, button and fonts, so this
    // has to run before the flag is cleared and the base fixture is torn down.
    LoadScreen_WaitForStart();  // releases whatever a test left
    GAutoTest = 0;
    GLoadBar = SLoadBar{};
    FrontTest::TearDown();
  }
};

// The cases share one loop, so each also checks that nothing is carried over from the case before,
// such as a picture or rules that the next game does not have.
TEST_F(LoadScreenTest, EachGameShowsItsPictureAndRulesAndStartsItsBar) {
  struct Case {
    int gameType;
    int level;
    uint8_t attract, testPlay;
    int16_t replaySkaters;
    const char* picture;  // "" none
    const char* const* lines;
    int seconds;
    // A null here means that the log is not checked for this case.
    const char* logged;
  };
  const Case cases[] = {
      {3, 0, 0, 0, 0, "load_sin.bmp", LoadTextSingle, 13, "Loading Game: Single Session Mode"},
      {2, 0, 0, 0, 0, "load_fre.bmp", LoadTextFreeSkate, 13, "Loading Game: Free Mode"},
      {4, 0, 0, 0, 0, "load_fre.bmp", LoadTextFreeSkate, 13, "Loading Game: Multiplayer Mode"},
      {5, 0, 0, 0, 0, "load_trk.bmp", LoadTextTrickAttack, 13, nullptr},
      {7, 0, 0, 0, 0, "load_hor.bmp", LoadTextHorse, 13, nullptr},
      {8, 0, 0, 0, 0, "loadingg.bmp", LoadTextGraffiti, 13, nullptr},
      {9, 0, 0, 0, 0, "load_tag.bmp", LoadTextTag, 13, nullptr},
      {10, 0, 0, 0, 0, "load_con.bmp", LoadTextContest, 13, nullptr},
      {6, 0, 0, 0, 0, "", nullptr, 13, nullptr},                       // HOOPS: no picture
      {3, 0, 0, 1, 0, "load_fre.bmp", LoadTextTestPlay, 13, nullptr},  // the park editor's test play
      {1, 0, 0, 0, 0, "", nullptr, 13, "Loading Game: Career Mode"},   // a contest row other than 2, 5, 7
      {1, 2, 0, 0, 0, "q9bgd7.bmp", nullptr, 13, nullptr},             // (row 2 is made a contest below)
      {3, 0, 1, 0, 0, "loadingt.bmp", nullptr, 17, nullptr},           // the attract demo
      {3, 0, 0, 0, 1, "loadingt.bmp", nullptr, 12, nullptr},           // a replay of one skater
      {3, 0, 0, 0, 2, "loadingt.bmp", nullptr, 17, nullptr},
  };
  for (const Case& c : cases) {
    GGameType = c.gameType;
    GLevel = c.level;
    GAttractMode = c.attract;
    TestPlayFromEditor = c.testPlay;
    GVideoRestart.numSkaters = c.replaySkaters;
    // Makes row 2 a contest for the career case on level 2, which then shows a picture of its own.
    // The table is global, so the field is put back right after the call.
    GLevelTable[2].competition = 1;
    // Set beforehand to prove that showing the screen clears an old abort.
    GLoadAborted = 1;
    LoadScreen_Show(0);
    GLevelTable[2].competition = 0;
    const std::string what = std::to_string(c.gameType) + " " + c.picture;
    EXPECT_EQ(GLoadAborted, 0) << what;
    EXPECT_STREQ(LoadScreenPictureName, c.picture) << what;
    EXPECT_EQ(LoadScreenPicture != nullptr, c.picture[0] != 0) << what;
    EXPECT_EQ(LoadScreenButton != nullptr, c.picture[0] != 0) << what;
    // Compares addresses: the screen must point at the rules table itself, or at null when the
    // game has no rules to show.
    EXPECT_EQ(LoadScreenLines, c.lines) << what;
    EXPECT_EQ(GLoadBar.on, 1);
    // Durations are in vertical blanks, 60 to the second: 13 seconds give 780, 12 give 720 and 17
    // give 1020.
    EXPECT_EQ(GLoadBar.duration, 60 * c.seconds) << what;
    // An x of 151 centres a bar 210 wide on 256, since 151 + 210 = 256 + 105.
    EXPECT_EQ(GLoadBar.x, 256 - 105);
    EXPECT_EQ(GLoadBar.y, 200);
    EXPECT_EQ(GLoadBar.height, 3);
    if (c.logged) {
      EXPECT_TRUE(Logged(c.logged)) << c.logged;
    }
  }
  // The fonts loaded for the text are unloaded again; one that was loaded before stays.
  EXPECT_FALSE(FontTools_IsLoaded("q9font1.fnt"));
  // The screen may unload just the fonts it loaded itself. This one is loaded beforehand and must
  // survive, while q9font1.fnt, which was not, must be gone again.
  FontTools_Load("q9skata1.fnt");
  GGameType = 3;
  GAttractMode = 0;
  TestPlayFromEditor = 0;
  GVideoRestart.numSkaters = 0;
  LoadScreen_Show(0);
  EXPECT_TRUE(FontTools_IsLoaded("q9skata1.fnt"));
  EXPECT_FALSE(FontTools_IsLoaded("q9font1.fnt"));
}

// The custom park row is no contest, so in career mode the screen sets up the bar but no picture.
TEST_F(LoadScreenTest, ACareerGoalLevelLeavesThePictureToTheChecklist) {
  GGameType = 1;
  GLevel = LEVEL_CUSTOM_PARK;
  LoadScreen_Show(0);  // a picture of an earlier load must not survive
  EXPECT_EQ(LoadScreenPicture, nullptr);
  EXPECT_EQ(GLoadBar.duration, 13 * 60);
  // The longer time follows this flag, not GLevel: the level is the same in both calls, yet the
  // bar goes from 780 to 1020 blanks.
  CustomParkLevel = 1;
  LoadScreen_Show(0);
  EXPECT_EQ(GLoadBar.duration, 17 * 60);
}

// Elapsed time is TotalVblanks minus the start, held at the duration. With a start of 1000 and a
// duration of 780, blank 1390 gives 390, and blank 6000 would give 5000 but is cut to 780.
TEST_F(LoadScreenTest, TheBarFillsInItsOwnTimeAndStopsWhenAborted) {
  TotalVblanks = 1000;
  LoadScreen_StartBar(13, 210, 200, 3);
  EXPECT_EQ(GLoadBar.start, 1000);
  EXPECT_EQ(GLoadBar.width, 210);
  TotalVblanks = 1000 + 390;
  LoadScreen_Update();
  EXPECT_EQ(GLoadBar.elapsed, 390);  // half way after half the time, however much was read
  TotalVblanks = 1000 + 5000;
  LoadScreen_Update();
  EXPECT_EQ(GLoadBar.elapsed, 780);  // full, and no further
  LoadScreen_CopyBar();
  // Stopped or aborted, the bar stays where it is.
  LoadScreen_StartBar(13, 210, 200, 3);
  // The new bar started at 6000 and the clock now reads 6100, but a stopped bar must ignore those
  // 100 blanks.
  TotalVblanks = TotalVblanks + 100;
  LoadScreen_StopBar();
  LoadScreen_Update();
  EXPECT_EQ(GLoadBar.elapsed, 0);
  // Switched on directly, because LoadScreen_StartBar would also take a new start time.
  GLoadBar.on = 1;
  GLoadAborted = 1;
  LoadScreen_Update();
  EXPECT_EQ(GLoadBar.elapsed, 0);
  GLoadAborted = 0;
  LoadScreen_Update();
  // The bar catches up in one step: 6100 less the unchanged start of 6000 is 100, so time spent
  // stopped or aborted still counts.
  EXPECT_EQ(GLoadBar.elapsed, 100);
  // The file layer steps the bar while it reads.
  TotalVblanks = TotalVblanks + 20;
  // Opening must give a positive result before the load, and the block has to be large enough for
  // the whole file.
  ASSERT_GT(FileIO_Open("load_sin.bmp"), 0);
  std::vector<uint8_t> block(8192);
  FileIO_Load(block.data());
  FileIO_Sync();
  // No LoadScreen_Update is called here, so the step from 100 to 120 must come from the file
  // layer.
  EXPECT_EQ(GLoadBar.elapsed, 120);
}

TEST_F(LoadScreenTest, TheWaitStartsAtOnceForReplaysAndTheTestDriver) {
  LoadScreen_Show(0);
  ASSERT_NE(LoadScreenPicture, nullptr);
  GAutoTest = 1;
  // A press left over from the loading screen has to be used up by the wait, or the level would
  // start with it.
  Pads[0].buttons[PAD_CROSS].pressed = 1;
  UtilFlashFrames = 0;
  LoadScreen_WaitForStart();
  EXPECT_EQ(GLoadBar.on, 0);
  EXPECT_EQ(LoadScreenPicture, nullptr);
  EXPECT_EQ(LoadScreenButton, nullptr);
  EXPECT_EQ(Pads[0].buttons[PAD_CROSS].pressed, 0);
  // The flash belongs to a normal start; a back-out leaves this at 0.
  EXPECT_EQ(UtilFlashFrames, 52);
  EXPECT_EQ(UtilFlashMode, 2);
  EXPECT_EQ(GLoadAborted, 0);
  EXPECT_FALSE(FontTools_IsLoaded("q9font1.fnt"));
}

TEST_F(LoadScreenTest, BackingOutDuringTheWaitAbortsTheLevelWithoutAFlash) {
  // Pass 0 backs out by soft reset and pass 1 with triangle. Each is set before the wait is
  // entered, since the wait would otherwise go on for lack of input.
  for (int how = 0; how < 2; how++) {
    LoadScreen_Show(0);
    GLoadAborted = 0;
    if (how == 0) SoftResetFlag = 1;
    if (how == 1) Pads[0].buttons[PAD_TRIANGLE].pressed = 1;
    UtilFlashFrames = 0;
    LoadScreen_WaitForStart();
    EXPECT_EQ(GLoadAborted, 1) << how;
    // The request is used up here, so it cannot also abort the next load.
    EXPECT_EQ(SoftResetFlag, 0);
    EXPECT_EQ(UtilFlashFrames, 0);
    EXPECT_EQ(LoadScreenPicture, nullptr);
    // Backing out has to release the mouse cursor as well as the picture and fonts.
    EXPECT_EQ(MouseCursors[0], nullptr);
    EXPECT_FALSE(FontTools_IsLoaded("q9skata1.fnt"));
  }
}

}  // namespace
