// The level select and its windows: the skater panels' name lines, access, the completion, the
// screen's input and the preview window's states.
#include <gtest/gtest.h>

#include <string>

#include "core/pad.h"
#include "frontend/levelselect.h"
#include "frontend/leveltable.h"
#include "modes/career.h"
#include "skater/skatermanager.h"
#include "tests/frontend/frontfixture.h"

// Builds the level select and its windows directly and drives them with pad presses and repeated
// updates. The two shell globals declared here decide what a CLevelSelect creates, such as the
// second skater panel or the career's completion and medals, so they must be set before the screen
// is constructed. A choice is read back from done and result, and the preview is followed through
// its state, shown and pending. TearDown returns the globals to a one-player career.
extern int ShellGameType;
extern int ShellMultiplayer;

namespace {

using qvfront::FrontTest;

class LevelSelectTest : public FrontTest {
 protected:
  void TearDown() override {
    ShellGameType = 1;
    ShellMultiplayer = 0;
    FrontTest::TearDown();
  }
};

TEST(LevelSelectNames, PanelsSplitNamesIntoTwoLines) {
  struct {
    const char* name;
    const char* line1;
    const char* line2;
  } cases[] = {{"Ren Alvero", "Ren", "Alvero"},
               {"Jean-Luc Mar", "Jean-", "Luc"},
               {"Abcdefghijklm", "Abcdefghi", "jklm"},
               {"Al Bob Cid Dee", "Al Bob", "Cid"},
               {"", " ", " "}};
  for (auto& c : cases) {
    char l1[21], l2[21];
    CVersusWindow::SplitName(c.name, l1, l2);
    EXPECT_STREQ(l1, c.line1) << c.name;
    EXPECT_STREQ(l2, c.line2) << c.name;
  }
}

TEST_F(LevelSelectTest, TheParkIsOpenInEveryGameButTheCareer) {
  // The first argument is the level row and the second the game type, where 1 is the career. Row 1
  // is the park; row 0 is open even in the career.
  EXPECT_FALSE(LevelAccessible(1, 1));
  EXPECT_TRUE(LevelAccessible(1, 2));
  EXPECT_TRUE(LevelAccessible(0, 1));
}

TEST_F(LevelSelectTest, InputOfTheScreen) {
  ShellGameType = 2;
  CLevelSelect screen;
  EXPECT_EQ(LevelSelCurrent, 0);
  EXPECT_EQ(screen.versus[0] != nullptr, true);
  EXPECT_EQ(screen.versus[1], nullptr);
  // Left and right change nothing and are used up.
  Pads[0].buttons[PAD_RIGHT].pressed = 1;
  screen.Update();
  EXPECT_EQ(Pads[0].buttons[PAD_RIGHT].pressed, 0);
  EXPECT_EQ(LevelSelCurrent, 0);
  // With one player pad 2 is ignored.
  Pads[1].buttons[PAD_CROSS].pressed = 1;
  screen.Update();
  EXPECT_EQ(screen.done, 0);
  // Circle outside the career does nothing.
  Pads[0].buttons[PAD_CIRCLE].pressed = 1;
  screen.Update();
  EXPECT_EQ(screen.done, 0);
  // Cleared by hand so that the cross is the one press left on pad 0.
  Pads[0].buttons[PAD_CIRCLE].pressed = 0;
  Pads[0].buttons[PAD_CROSS].pressed = 1;
  screen.Update();
  EXPECT_EQ(screen.done, 1);
  EXPECT_EQ(screen.result, 0);

  ShellMultiplayer = 1;
  CLevelSelect two;
  EXPECT_NE(two.versus[1], nullptr);
  Pads[1].buttons[PAD_TRIANGLE].pressed = 1;
  two.Update();
  // Backing out gives -1, while accepting gave the chosen row, 0.
  EXPECT_EQ(two.result, -1);
}

TEST_F(LevelSelectTest, CareerCompletionAndViewGoals) {
  ShellGameType = 1;
  const bool competition = GLevelTable[0].competition;
  SCharacterProgress* progress = Career_GetProgress(Get_Selected_Skater(0));
  // The goals and the table row are globals that outlive the test, so both are saved here and put
  // back at the end.
  const uint16_t word = progress->goals[0];
  GLevelTable[0].competition = 1;
  progress->goals[0] = 0x0800 | 0x8000;
  // In a competition level these two bits are worth 70 together, while in an ordinary level the
  // three bits of 0x7 give 30.
  EXPECT_EQ(CLevelSelect::Completion(0), 70);
  progress->goals[0] = 0;
  EXPECT_EQ(CLevelSelect::Completion(0), 0);
  GLevelTable[0].competition = 0;
  progress->goals[0] = 0x7;
  EXPECT_EQ(CLevelSelect::Completion(0), 30);
  {
    CLevelSelect screen;
    ASSERT_NE(screen.completion, nullptr);
    EXPECT_STREQ(screen.completion->textElement->Text(), "30%");
    EXPECT_NE(screen.medals, nullptr);
    Pads[0].buttons[PAD_CIRCLE].pressed = 1;
    screen.Update();
    EXPECT_EQ(screen.result, LEVELSEL_VIEW_GOALS);
  }
  progress->goals[0] = 0;
  {
    // A new screen is built because the goals must be in place before its completion text is made.
    // The number is padded to two places, hence the leading space.
    CLevelSelect screen;
    EXPECT_STREQ(screen.completion->textElement->Text(), " 0%");
  }
  progress->goals[0] = word;
  GLevelTable[0].competition = competition;
}

TEST_F(LevelSelectTest, ThePreviewTakesANewRowOnlyWhenIdle) {
  CVideoWindow video(0, 0, 0, 0, -1, -1);
  int frames = 0;
  // Runs the window to its idle state 2; the limit keeps a window that never settles from hanging
  // the test.
  while (video.state != 2 && frames < 100) {
    video.Update();
    frames++;
  }
  ASSERT_EQ(video.state, 2);
  video.SetLevel(1);
  video.Update();
  video.Update();  // the count reaches 0
  video.Draw(0, 0);
  EXPECT_EQ(video.state, 3);
  // The request is still waiting: row 0 stays shown until the window is idle again, and pending
  // returns to -1 once row 1 has been taken.
  EXPECT_EQ(video.shown, 0);
  video.Update();  // idle: the pending row is seen
  video.Update();  // swapped
  EXPECT_EQ(video.shown, 1);
  EXPECT_EQ(video.pending, -1);
}

}  // namespace
