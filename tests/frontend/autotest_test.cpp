// The automatic test driver and the light-tweak window.
#include <gtest/gtest.h>

#include "Pc/hostfile.h"
#include "Pc/qvstub.h"
#include "core/fileio.h"
#include "core/pad.h"
#include "frontend/autotest.h"
#include "modes/career.h"
#include "render/m3d.h"
#include "tests/frontend/frontfixture.h"

// State of the shell that the driver writes and these tests read or reset.
extern int ShellScreen;
extern int ShellGameType;
extern int ShellMultiplayer;
extern int AutoTestLevel;

namespace {

using qvfront::FrontTest;

class AutotestTest : public FrontTest {
 protected:
  // The driver's state is global, so it is cleared after each test; a switch left on would carry
  // over into the next one.
  void TearDown() override {
    GAutoTest = 0;
    AutoTestMode = 0;
    AutoTestBoards = 0;
    AutoTestLevel = 0;
    AutoTestSkater[0] = AutoTestSkater[1] = 0;
    FrontTest::TearDown();
  }
};

TEST_F(AutotestTest, NothingChangesWhileTheSwitchIsClear) {
  GAutoTest = 0;
  ShellScreen = 0;
  AutoTestMode = ALL_1P_LEVELS;
  Autotest_Update();
  EXPECT_EQ(ShellScreen, 0);
  EXPECT_EQ(AutoTestMode, ALL_1P_LEVELS);
}

TEST_F(AutotestTest, TheModesFollowEachOther) {
  GAutoTest = 1;
  AutoTestMode = ALL_1P_LEVELS;
  Autotest_Update();  // one career level: the one-player levels are done at once
  EXPECT_EQ(ShellScreen, 6);
  EXPECT_TRUE(Logged("End of ALL_1P_LEVELS\n"));
  EXPECT_EQ(AutoTestMode, ALL_2P_LEVELS);
  Autotest_Update();
  EXPECT_EQ(ShellGameType, 9);
  EXPECT_EQ(ShellMultiplayer, 1);
  EXPECT_EQ(AutoTestMode, ALL_1P_SKATERS_ALL_1P_LEVELS);
  // Unlike the level passes, this one takes many updates; after 17 it has ended and the next mode
  // has not yet run.
  for (int i = 0; i < 17; i++) Autotest_Update();
  EXPECT_TRUE(Logged("End of ALL_1P_SKATERS_ALL_1P_LEVELS\n"));
  EXPECT_EQ(AutoTestMode, ALL_2P_SKATERS_ALL_2P_LEVELS);
  // A value outside the known modes must be reported rather than ignored.
  AutoTestMode = 9;
  Autotest_Update();
  EXPECT_TRUE(Logged("Bad AutoTestMode, or missing break"));
}

TEST_F(AutotestTest, TextureChecksReportWrongSizes) {
  qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage({{"data/", "DECK.BMP", qvfront::Picture(64, 128)}}));
  // The pack already open is dropped first, so that FileIO_Init picks up the one just written.
  PCunloadPack();
  FileIO_Init();
  Autotest_CheckTexture("deck.bmp", 8, 64, 256);
  // Only the height differs from the expected 64 by 256, so just that one message may appear. The
  // lower-case name also finds DECK.BMP.
  EXPECT_TRUE(Logged(" height (128) is not 256 for deck.bmp (see below)"));
  EXPECT_FALSE(Logged(" width ("));
  EXPECT_FALSE(Logged(" Bitdepth ("));
}

TEST_F(AutotestTest, TheLightWindowEditsTheRecordFromPadTwo) {
  SLightingRecord light = {};
  light.ambient[0] = 100;
  light.colour[1][1] = 300;  // top g
  CLightWindow window(&light, font, 0, 0);
  // The constructor copies the record into the tweak values, which the menu then edits.
  EXPECT_EQ(LightTweakValues[0], 100);
  EXPECT_EQ(LightTweakValues[4], 300);
  window.menu->Highlight(0);
  Pads[1].buttons[PAD_RIGHT].held = 1;
  window.Draw(0, 0);
  Pads[1].buttons[PAD_RIGHT].held = 0;
  // One drawn frame with right held adds 64 to the highlighted value, and Draw writes it back to
  // the record.
  EXPECT_EQ(light.ambient[0], 164);
  // Value 12 is an angle: Draw turns it into the sine and cosine parts of the third light's
  // direction.
  LightTweakValues[12] = 1024;
  window.Draw(0, 0);
  EXPECT_EQ(light.direction[2][0], Qvstub_FixedSin(1024));
  EXPECT_EQ(light.direction[2][2], Qvstub_FixedCos(1024));
  EXPECT_STREQ(window.items[0]->columns[1].text, "164");
}

}  // namespace
