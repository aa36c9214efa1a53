// The goal checklist page drawn while a career level loads.
#include <gtest/gtest.h>

#include "Pc/colourtab.h"
#include "Pc/d3dfunc.h"
#include "Pc/d3dpoly.h"
#include "Pc/hostfile.h"
#include "Pc/sprite.h"
#include "frontend/loadscreen.h"
#include "modes/career.h"
#include "tests/modes/hud_fixture.h"
#include "tests/support/golden.h"

namespace {

class CareerChecklistTest : public hudtest::HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    PCunloadPack();  // the pack is read again with the checklist's files
    qvtest::WriteBytes(
        "Demo.pkr",
        qvtest::BuildPackImage({{"data/", "Q9GOAL.FNT", hudtest::HudFontFile(0x7FFF)},
                                {"data/", "Q9BGD6.BMP", hudtest::HudPicture(64, 32, {0, 0, 90}, {0, 0, 40})},
                                {"data/", "Q9_SCRIB.BMP", hudtest::HudPicture(16, 16, {255, 0, 0}, {0, 0, 0})},
                                {"data/", "Q9PRESS2.BMP", hudtest::HudPicture(32, 16, {0, 255, 0}, {0, 0, 0})},
                                {"data/", "Q9PRESSX.BMP", hudtest::HudPicture(32, 16, {0, 0, 255}, {0, 0, 0})}}));
    FileIO_Init();
    GLevel = 0;
    GGameType = 1;
    Career_Reset();
    D3dpoly_Init();
    Gamma = 1.0f;
    D3dpoly_BuildGammaTables();
  }
  void TearDown() override {
    delete LoadScreenPicture;
    delete LoadScreenButton;
    LoadScreenPicture = nullptr;
    LoadScreenButton = nullptr;
    HudTest::TearDown();
  }
};

TEST_F(CareerChecklistTest, ThePageLeavesItsPicturesForTheLoadingScreenAndFreesTheRest) {
  Career_GetProgress(GSkaterManager.GetCurrentSkater())->goals[0] = 0x5;  // two goals ticked
  Career_ShowGoalChecklist(1);
  EXPECT_FALSE(Logged("not found")) << Log();
  EXPECT_FALSE(Logged("ASSERT")) << Log();
  ASSERT_NE(LoadScreenPicture, nullptr);
  ASSERT_NE(LoadScreenButton, nullptr);
  EXPECT_FALSE(FontTools_IsLoaded("q9goal.fnt"));
  // Goals 0 and 2 carry the tick mark left of their lines (60 + 16 i), goal 1 none.
  const std::string shot = dir.path() + "\\checklist.bmp";
  SaveSurfaceAsBMP(shot.c_str(), pPrimarySurface, 512, 240);
  const qvtest::Picture page = qvtest::ReadBmp(dir.file("checklist.bmp"));
  ASSERT_EQ(page.width, 512);
  auto red = [&](int x, int y) {
    const qvbmp::Rgb c = page.At(x, y);
    return c.r > 200 && c.g < 60 && c.b < 60;
  };
  EXPECT_TRUE(red(112, 57));
  EXPECT_FALSE(red(112, 73));
  EXPECT_TRUE(red(112, 89));

  // A second page replaces the pictures the loading screen did not take.
  Career_ShowGoalChecklist(0);
  EXPECT_NE(LoadScreenButton, nullptr);
  EXPECT_FALSE(Logged("ASSERT")) << Log();
}

}  // namespace
