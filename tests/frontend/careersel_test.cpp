// The career select: continuing, starting anew, loading from the card and backing out of it,
// and that only the first pad drives it.
#include "frontend/careersel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "Pc/options.h"
#include "Pc/psxcard.h"
#include "core/pad.h"
#include "frontend/shell.h"
#include "modes/cardscreens.h"
#include "modes/career.h"
#include "modes/savefile.h"
#include "tests/frontend/frontfixture.h"

namespace {

using qvfront::FrontTest;
using qvfront::MenuFontFile;
using qvfront::Picture;

// Drives a career select screen one frame at a time, with its data in a small pack file and its
// memory card in a temporary folder. A test queues a press through Choose or Press, and Frame then
// hands it to Poll and passes on the answer. The career, the pads and the open card screen are
// globals, so SetUp resets the career and TearDown frees a card screen left open. SaveCareerOnCard
// has to run before the load item is chosen.
class CareerSelectTest : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    std::vector<qvtest::PackFile> files = {{"data/", "MAINF.FNT", MenuFontFile()},
                                           {"data/", "Q9FONT2.FNT", MenuFontFile()},
                                           {"data/", "Q9TRICKS.FNT", MenuFontFile()},
                                           {"data/", "Q9BGD4.BMP", Picture(64, 32)}};
    for (const char* name : {"Q9ARROW1.BMP", "Q9ARROW2.BMP", "Q9PRMPT1.BMP", "Q9PRMPT2.BMP", "Q9PRMPT5.BMP"})
      files.push_back({"data/", name, Picture(8, 8)});
    // The pack must be on disk before FileIO_Init, and both come before the screen is built, since
    // the pack holds the fonts and pictures.
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage(files));
    FileIO_Init();
    std::filesystem::create_directory(dir.file("prog"));
    snprintf(ProgramFolder, sizeof(ProgramFolder), "%s", dir.file("prog").c_str());
    PsxCard_Init(1);
    MMU_CareerFileKnown = 0;
    Career_Reset();
    screen = new CCareerSelect();
  }
  void TearDown() override {
    delete screen;
    if (MMU_IngameScreen) MMU_FreeIngameScreen(2);
    ProgramFolder[0] = 0;
    Db_FreeBuffers();  // the next set-up sizes its tables afresh
    FrontTest::TearDown();
  }
  // One frame as the screen's loop runs it: the input, then the update and the draw.
  int Frame() {
    // Any answer but SCREEN_STAY ends the frame here, so a screen that has accepted or gone back
    // is not updated or drawn again.
    const int answer = screen->Poll();
    if (answer != SCREEN_STAY) return answer;
    screen->Update();
    screen->Draw(0, 0);
    return answer;
  }
  void Choose(int id) {
    screen->menu->Highlight(id);
    Press(0, PAD_CROSS);
  }
  // A career with a marker saved onto the card.
  void SaveCareerOnCard(int32_t money) {
    CMemCard card;
    int32_t busy = 1;
    for (int i = 0; i < 3 && busy; i++) card.PollStatus(&busy);
    ASSERT_EQ(card.Scan(0), 0);
    GCareer.progress[0].moneyToSpend = money;
    // The save is MMU_CAREER_BUFFER bytes long with zeros after the career, so that size must not
    // be smaller than GCareer.
    std::vector<uint8_t> data(MMU_CAREER_BUFFER, 0);
    memcpy(data.data(), &GCareer, sizeof GCareer);
    card.AddSaveBuffer(data.data(), MMU_CAREER_BUFFER);
    ASSERT_TRUE(card.Save("CAREER A", card.GetFileCount(), SAVE_CAREER));
    // Wipes the career in memory again, so that a marker seen later can only have come off the
    // card.
    MMU_CareerFileKnown = 0;
    Career_Reset();
  }
  CCareerSelect* screen = nullptr;
};

TEST_F(CareerSelectTest, TheMenuStartsOnContinueAndNewCareerResetsTheCareer) {
  EXPECT_EQ(screen->menu->GetHighlightedId(), CARSEL_CONTINUE);
  EXPECT_EQ(screen->menu->itemCount, 3);
  EXPECT_EQ(screen->mode, CARSEL_MENU);
  GCareer.progress[0].moneyToSpend = 999;
  Choose(CARSEL_NEW);
  EXPECT_EQ(Frame(), SCREEN_ACCEPT);
  EXPECT_EQ(GCareer.progress[0].moneyToSpend, 0);
  EXPECT_TRUE(screen->finished);
  EXPECT_EQ(screen->mode, CARSEL_FINISHING);
  EXPECT_TRUE(Logged("begin load")) << Log();
  EXPECT_TRUE(Logged("end process")) << Log();
}

TEST_F(CareerSelectTest, ContinueKeepsTheCareerAndBackLeaves) {
  GCareer.progress[0].moneyToSpend = 999;
  Choose(CARSEL_CONTINUE);
  EXPECT_EQ(Frame(), SCREEN_ACCEPT);
  EXPECT_EQ(GCareer.progress[0].moneyToSpend, 999);

  // A second screen, because the first has already finished. Its Poll must also use up the
  // triangle press, as checked below.
  CCareerSelect other;
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(other.Poll(), SCREEN_BACK);
  EXPECT_FALSE(Pressed(0, PAD_TRIANGLE));
}

TEST_F(CareerSelectTest, OnlyTheFirstPadDrivesTheScreen) {
  Press(1, PAD_DOWN);
  Press(1, PAD_CROSS);
  Press(1, PAD_TRIANGLE);
  EXPECT_EQ(Frame(), SCREEN_STAY);
  EXPECT_EQ(screen->menu->GetHighlightedId(), CARSEL_CONTINUE);
  EXPECT_FALSE(screen->finished);
  // Drops the second pad's three presses, so the move from CONTINUE to NEW is the first pad's
  // alone.
  Pad_ClearAll();
  Press(0, PAD_DOWN);
  EXPECT_EQ(Frame(), SCREEN_STAY);
  EXPECT_EQ(screen->menu->GetHighlightedId(), CARSEL_NEW);
}

TEST_F(CareerSelectTest, BackingOutOfTheCardScreenReturnsToTheMenuWithThePadsCleared) {
  Choose(CARSEL_LOAD);
  EXPECT_EQ(Frame(), SCREEN_STAY);
  EXPECT_EQ(screen->mode, CARSEL_LOADING);
  ASSERT_NE(MMU_IngameScreen, nullptr);
  for (int f = 0; f < 3; f++) EXPECT_EQ(Frame(), SCREEN_STAY);
  Press(0, PAD_TRIANGLE);
  // Pressed in the same frame as the back; unless the return clears both pads, this cross would
  // still be set once the menu is showing.
  Press(1, PAD_CROSS);
  EXPECT_EQ(Frame(), SCREEN_STAY);
  EXPECT_EQ(screen->mode, CARSEL_MENU);
  EXPECT_EQ(MMU_IngameScreen, nullptr);
  EXPECT_FALSE(screen->finished);
  EXPECT_FALSE(Pressed(1, PAD_CROSS));
  EXPECT_FALSE(Logged("end process"));
  // The menu answers again.
  Choose(CARSEL_CONTINUE);
  EXPECT_EQ(Frame(), SCREEN_ACCEPT);
}

TEST_F(CareerSelectTest, ASuccessfulLoadFinishesAtOnceWithoutBeginLoad) {
  SaveCareerOnCard(4321);
  ASSERT_EQ(GCareer.progress[0].moneyToSpend, 0);
  Choose(CARSEL_LOAD);
  Frame();
  for (int f = 0; f < 3; f++) ASSERT_EQ(Frame(), SCREEN_STAY);
  ASSERT_NE(MMU_IngameScreen, nullptr);
  // The cross below has to fall on the browse state, which the card screen must reach within its
  // opening frame and three more.
  ASSERT_EQ(MMU_IngameScreen->state, MCS_BROWSE);
  Press(0, PAD_CROSS);
  int answer = SCREEN_STAY;
  for (int f = 0; f < 30 && answer == SCREEN_STAY; f++) answer = Frame();
  EXPECT_EQ(answer, SCREEN_ACCEPT);
  EXPECT_TRUE(screen->loaded);
  // Unlike NEW, which ends in CARSEL_FINISHING, a load accepts with the mode back at the menu and
  // skips the "begin load" message.
  EXPECT_EQ(screen->mode, CARSEL_MENU);
  EXPECT_EQ(GCareer.progress[0].moneyToSpend, 4321);
  EXPECT_FALSE(Logged("begin load")) << Log();
  EXPECT_TRUE(Logged("end process"));
}

TEST_F(CareerSelectTest, TheShellEntryLeavesOnASoftReset) {
  SoftResetFlag = 1;
  // Starts at 99 so that the 0 below proves Carsel_Run wrote the result.
  int result = 99;
  Carsel_Run(0, &result);
  SoftResetFlag = 0;
  EXPECT_EQ(result, 0);
}

}  // namespace
