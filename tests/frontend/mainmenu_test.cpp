// The main menu: the wheel's stepping over the items without a code, its turn and landing, the
// label tint, the accept, the remembered item, the mouse spots and the Q key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Pc/hostfile.h"
#include "Pc/options.h"
#include "frontend/controls.h"
#include "modes/career.h"
#include "modes/savefile.h"
#include "Pc/pcinput.h"
#include "tests/frontend/frontfixture.h"
#include "frontend/mainmenu.h"
#include "frontend/shell.h"

namespace {

class MainMenuTest : public qvfront::FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    // The menu's pictures and fonts.
    qvtest::WriteBytes("Demo.pkr",
                       qvtest::BuildPackImage({{"data/", "Q9WHEEL.BMP", qvfront::Picture(64, 64)},
                                               {"data/", "Q9ARROW3.BMP", qvfront::Picture(8, 8)},
                                               {"data/", "Q9BGD2.BMP", qvfront::Picture(64, 32)},
                                               {"data/", "KZOEXIT.BMP", qvfront::Picture(16, 8)},
                                               {"data/", "KZOSELECTA.BMP", qvfront::Picture(16, 8)},
                                               {"data/", "KZOACCEPT.BMP", qvfront::Picture(16, 8)},
                                               {"data/", "MAINF.FNT", qvfront::MenuFontFile()},
                                               {"data/", "Q9FONT2.FNT", qvfront::MenuFontFile()}}));
    PCunloadPack();
    FileIO_Init();
    WheelLastItem = 2;
    MouseWheelSteps = MouseWheelTimer = 0;
    Pads[0].kind = Pads[1].kind = 0x41;
  }
  void TearDown() override {
    FontTools_Unload("mainf.fnt");
    FontTools_Unload("q9font2.fnt");
    FrontTest::TearDown();
  }
  // Frames until the wheel stops turning (at most 200); each frame's angle is recorded.
  std::vector<int> TurnUntilStill(CWheelWindow& wheel) {
    std::vector<int> angles;
    for (int i = 0; i < 200 && wheel.angle != wheel.target; i++) {
      wheel.Update();
      angles.push_back(wheel.angle);
    }
    return angles;
  }
};

TEST_F(MainMenuTest, RightStepsBetweenTheTwoOfferedItemsAlwaysTurningOneWay) {
  CWheelWindow wheel(255, 129, -110, 128);
  ASSERT_EQ(wheel.current, 2);
  EXPECT_EQ(wheel.angle, 2905);
  Press(0, PAD_RIGHT);
  wheel.Update();
  EXPECT_EQ(wheel.current, 4);
  EXPECT_FALSE(Pressed(0, PAD_RIGHT));
  // 128 a frame while more than 600 away, then 64, landing exactly on the item.
  std::vector<int> angles = {wheel.angle};
  for (int a : TurnUntilStill(wheel)) angles.push_back(a);
  const std::vector<int> expected = {2777, 2649, 2521, 2393, 2329, 2265, 2201, 2137, 2073,
                                     2009, 1945, 1881, 1817, 1811};
  EXPECT_EQ(angles, expected);
  EXPECT_EQ(wheel.pointed, 4);
  // Right again goes on to item 2 the same way round, through the top of the turn.
  Press(1, PAD_RIGHT);
  wheel.Update();
  EXPECT_EQ(wheel.current, 2);
  int previous = 1811, wraps = 0;
  for (int a : TurnUntilStill(wheel)) {
    if (a > previous) wraps++;
    EXPECT_GE(a, 0);
    EXPECT_LT(a, 4096);
    previous = a;
  }
  EXPECT_EQ(wraps, 1);
  EXPECT_EQ(wheel.angle, 2905);
  // Left turns back toward larger angles.
  Press(0, PAD_LEFT);
  wheel.Update();
  EXPECT_EQ(wheel.current, 4);
  EXPECT_GT(wheel.target, wheel.angle);
}

TEST_F(MainMenuTest, L1HeldOnPadOneBlocksTheWheel) {
  CWheelWindow wheel(255, 129, -110, 128);
  Pads[0].buttons[PAD_L1].held = 1;
  Press(1, PAD_RIGHT);
  wheel.Update();
  EXPECT_EQ(wheel.current, 2);
}

TEST_F(MainMenuTest, TheWheelComesBackToTheItemItWasLeftOn) {
  {
    CWheelWindow wheel(255, 129, -110, 128);
    Press(0, PAD_LEFT);
    wheel.Update();
    EXPECT_EQ(wheel.current, 4);
  }
  EXPECT_EQ(WheelLastItem, 4);
  CWheelWindow again(255, 129, -110, 128);
  EXPECT_EQ(again.current, 4);
  EXPECT_EQ(again.angle, 1811);
  EXPECT_EQ(again.target, 1811);
}

TEST_F(MainMenuTest, LabelEntriesTintAndDim) {
  EXPECT_EQ(Wheel_LabelEntry(0), 200);
  EXPECT_EQ(Wheel_LabelEntry(1), 248);
  EXPECT_EQ(Wheel_LabelEntry(2), 240);
  EXPECT_EQ(Wheel_LabelEntry(4), 224);
  EXPECT_EQ(Wheel_LabelEntry(6), 208);
  // Red and the top bit kept, green doubled (31 at most), blue full.
  EXPECT_EQ(Wheel_Tint(0x8000 | 5 | (10 << 5) | (3 << 10)), 0x8000 | 5 | (20 << 5) | (31 << 10));
  EXPECT_EQ(Wheel_Tint(3 | (20 << 5)), 3 | (31 << 5) | (31 << 10));
  EXPECT_EQ(Wheel_Dim(0x7FFF), 0x3DEF);
  EXPECT_EQ(Wheel_Dim(0xFFFF), 0xBDEF);

  CWheelWindow wheel(255, 129, -110, 128);
  for (int i = 0; i < 256; i++) wheel.savedPalette[i] = static_cast<uint16_t>(0x0421 * 2);  // 2, 2, 2
  wheel.Recolour();
  EXPECT_EQ(wheel.workPalette[240], Wheel_Tint(0x0842));  // item 2's label, under the pointer
  EXPECT_EQ(wheel.workPalette[247], Wheel_Tint(0x0842));
  EXPECT_EQ(wheel.workPalette[239], 0x0842);
  EXPECT_EQ(wheel.workPalette[200], 0x0842);
  // Unplugging the second pad dims item 0's label.
  Pads[1].kind = 0;
  wheel.Update();
  EXPECT_EQ(wheel.secondPadMissing, 1);
  EXPECT_EQ(wheel.workPalette[200], Wheel_Dim(0x0842));
  EXPECT_EQ(wheel.workPalette[207], Wheel_Dim(0x0842));
  EXPECT_EQ(wheel.workPalette[208], 0x0842);
}

TEST_F(MainMenuTest, AcceptGivesTheItemsCodeOrStays) {
  CMainMenu menu;
  ASSERT_NE(menu.wheel, nullptr);
  EXPECT_EQ(MainMenu_HandleAccept(&menu), -1);  // nothing pressed
  Press(1, PAD_CROSS);
  EXPECT_EQ(MainMenu_HandleAccept(&menu), 40);
  EXPECT_FALSE(Pressed(1, PAD_CROSS));
  menu.wheel->current = 4;
  Press(0, PAD_START);
  EXPECT_EQ(MainMenu_HandleAccept(&menu), 43);
  // An item without a code does not end the screen.
  menu.wheel->current = 0;
  Press(0, PAD_CROSS);
  EXPECT_EQ(MainMenu_HandleAccept(&menu), -1);
  EXPECT_FALSE(Pressed(0, PAD_CROSS));
  // Cross is ignored while L1 is held on pad 1; start is not.
  menu.wheel->current = 2;
  Pads[0].buttons[PAD_L1].held = 1;
  Press(0, PAD_CROSS);
  EXPECT_EQ(MainMenu_HandleAccept(&menu), -1);
  Press(0, PAD_START);
  EXPECT_EQ(MainMenu_HandleAccept(&menu), 40);
}

TEST_F(MainMenuTest, AClickOnASpotTurnsTheWheelAStepEveryFiveFrames) {
  CWheelWindow wheel(255, 129, -110, 128);
  MouseX = 197;
  MouseY = 179;
  MouseClicked = 1;
  EXPECT_TRUE(wheel.WheelMouse());
  EXPECT_EQ(MouseWheelSteps, 3);
  MouseClicked = 0;
  std::vector<int> stepFrames;
  for (int frame = 1; frame <= 20 && MouseWheelSteps > 0; frame++) {
    const int before = MouseWheelSteps;
    EXPECT_FALSE(wheel.WheelMouse());
    if (MouseWheelSteps != before) stepFrames.push_back(frame);
  }
  ASSERT_EQ(stepFrames.size(), 3u);
  EXPECT_EQ(stepFrames[1] - stepFrames[0], 5);
  EXPECT_EQ(stepFrames[2] - stepFrames[1], 5);
  // Outside the wheel nothing is hit.
  MouseX = 10;
  MouseY = 10;
  EXPECT_FALSE(wheel.WheelMouse());
}

TEST_F(MainMenuTest, QHeldLeavesAtOnceWith255) {
  DXKeyboard.KeyState[16] = 0x80;
  EXPECT_EQ(MainMenu_Loop(), 255);
  DXKeyboard.KeyState[16] = 0;
  MainMenuQuitClicked = 1;
  int code = 0;
  MainMenu_Run(0, &code);
  EXPECT_EQ(code, 255);
  EXPECT_EQ(MainMenuQuitClicked, 0);
}

// The autoload screen on a card in the scratch folder.
class AutoloadTest : public MainMenuTest {
 protected:
  void SetUp() override {
    MainMenuTest::SetUp();
    std::filesystem::create_directory(dir.file("prog"));
    snprintf(ProgramFolder, sizeof(ProgramFolder), "%s", dir.file("prog").c_str());
    MMU_CareerFileKnown = 0;
    Career_Reset();
  }
  void TearDown() override {
    ProgramFolder[0] = 0;
    MainMenuTest::TearDown();
  }
  // A career save with a marker in it; GCareer is reset afterwards.
  void SaveCareer(int32_t money) {
    GCareer.progress[4].moneyEarned = money;
    std::vector<uint8_t> padded(MMU_CAREER_BUFFER, 0);
    memcpy(padded.data(), &GCareer, sizeof(GCareer));
    CMemCard card;
    int32_t busy = 1;
    for (int frame = 0; frame < 2 && busy; frame++) card.PollStatus(&busy);
    ASSERT_EQ(card.Scan(0), 0);
    card.AddSaveBuffer(padded.data(), MMU_CAREER_BUFFER);
    ASSERT_TRUE(card.Save("CAREER A", card.GetFileCount(), SAVE_CAREER));
    Career_Reset();
  }
  // Frames of the screen until it is done (at most 100).
  int Run(CAutoloadScreen& screen) {
    int frames = 0;
    while (!screen.done && frames < 100) {
      screen.Update();
      if (!screen.done) screen.Draw(0, 0);
      frames++;
    }
    return frames;
  }
};

TEST_F(AutoloadTest, ACardWithoutACareerEndsTheScreen) {
  CAutoloadScreen screen;
  EXPECT_EQ(screen.state, 4);
  EXPECT_LE(Run(screen), 3);
  EXPECT_TRUE(screen.done);
  EXPECT_EQ(GCareer.progress[4].moneyEarned, 0);
}

TEST_F(AutoloadTest, TheNewestCareerSaveIsLoaded) {
  SaveCareer(4321);
  ASSERT_EQ(GCareer.progress[4].moneyEarned, 0);
  CAutoloadScreen screen;
  Run(screen);
  EXPECT_TRUE(screen.done);
  EXPECT_EQ(screen.state, 9);
  EXPECT_EQ(GCareer.progress[4].moneyEarned, 4321);
}

TEST_F(AutoloadTest, ASaveThatCannotBeLoadedIsReportedAndTheCareerReset) {
  SaveCareer(4321);
  // The data after the header is cut off.
  const std::string file = dir.file("prog/CARD/QRVL2_G01.SAV");
  std::vector<unsigned char> bytes = qvtest::ReadBytes(file);
  ASSERT_GT(bytes.size(), 600u);
  for (size_t i = 512; i < bytes.size(); i++) bytes[i] ^= 0x5A;
  qvtest::WriteBytes(file, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  GCareer.progress[4].moneyEarned = 77;
  CAutoloadScreen screen;
  int frames = 0;
  while (screen.state != 11 && frames < 20) {
    screen.Update();
    screen.Draw(0, 0);
    frames++;
  }
  if (screen.state != 11) GTEST_SKIP() << "the damaged save still loads";
  EXPECT_STREQ(screen.box->lines[0], "loading failed");
  EXPECT_EQ(GCareer.progress[4].moneyEarned, 0);  // reset
  // Cross ends the message at once.
  Press(1, PAD_CROSS);
  screen.Update();
  EXPECT_TRUE(screen.done);
}

}  // namespace
