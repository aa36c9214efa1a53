// The stat window and the cash window: the leaving questions of created and roster skaters, the
// free points, committing the bars and the cash display.
#include <gtest/gtest.h>

#include <string>

#include "core/pad.h"
#include "createskater/custominfo.h"
#include "frontend/statwindow.h"
#include "modes/career.h"
#include "skater/skatermanager.h"
#include "tests/frontend/frontfixture.h"

namespace {

using qvfront::FrontTest;

// Tests the stat window by changing a career record's stats and money directly and then reading
// the window's question, labels and HandleInput result. FirstRow and Use pick a created or roster
// skater and make it current before the window is built. The cash window measures changes from its
// construction or last Refresh, so the tests alter the stats after that point. HandleInput gives 0
// while the window stays, 1 for going on and 2 for going back.
int FirstRow(bool custom) {
  for (int row = 0; row < GSkaterProfileCount; row++)
    if (((GSkaterProfiles[row].flags & SKATER_CUSTOM) != 0) == custom) return row;
  return -1;
}

class StatWindowTest : public FrontTest {
 protected:
  // A failed assertion here ends only this helper, and the calling test carries on.
  void Use(int row) {
    GSkaterManager.SetCurrentSlot(0);
    GSkaterManager.SetSkater(0, row);
    ASSERT_EQ(StatWindow_CurrentRow(), row);
  }
  std::string Question(CStatWindow& w) {
    char text[160];
    w.cashWindow->GetQuestion(text, sizeof(text));
    return text;
  }
  // Points into the live record, so a write through it is seen by a window that is already open.
  int8_t* Stats(int row) { return Career_GetProgress(row)->stats; }
};

TEST_F(StatWindowTest, CreatedSkaterInItsInitialRevisionIsAlwaysAsked) {
  const int row = FirstRow(true);
  ASSERT_GE(row, 0);
  Use(row);
  SCustomInfo& info = GCustomInfo[Get_Custom_Index(row)];
  info.initialRevision = 1;
  info.pointsLeft = 5;
  CStatWindow window(0, 0);
  // Nothing has been spent yet, so all 5 points count as unused and the question is about exiting.
  EXPECT_EQ(Question(window), "Are you sure you want to exit?&your 5 unused points will be lost.");
  EXPECT_TRUE(window.cashWindow->cost->hidden);
  EXPECT_STREQ(window.cashWindow->nextLabel->Text(), "Initial points left:");
  EXPECT_STREQ(window.cashWindow->pointsText->Text(), "5");
  struct {
    int spent;
    const char* question;
  } cases[] = {{5, "Use initial 5 points?"},
               {1, "Use initial 1 point?&your 4 unused points will be lost."},
               {4, "Use initial 4 points?&your 1 unused point will be lost."}};
  for (auto& c : cases) {
    // Refresh makes the current stats the new starting point, so c.spent is the whole difference.
    // Raising stat 0 by 4 of the 5 points leaves 1, which the question words in the singular.
    window.cashWindow->Refresh(row);
    Stats(row)[0] = static_cast<int8_t>(Stats(row)[0] + c.spent);
    EXPECT_EQ(Question(window), c.question) << c.spent;
    Stats(row)[0] = static_cast<int8_t>(Stats(row)[0] - c.spent);
  }
  // Leaving without a change still asks; yes ends the initial revision and goes back.
  window.cashWindow->Refresh(row);
  Pads[0].buttons[PAD_TRIANGLE].pressed = 1;
  // The first press only opens the question; its answer is taken by the next HandleInput.
  EXPECT_EQ(window.HandleInput(), 0);
  ASSERT_NE(window.dialog, nullptr);
  window.dialog->Select(1);
  Pads[0].buttons[PAD_CROSS].pressed = 1;
  EXPECT_EQ(window.HandleInput(), 2);
  EXPECT_EQ(window.dialog, nullptr);
  EXPECT_EQ(info.initialRevision, 0);
}

TEST_F(StatWindowTest, RosterSkaterIsAskedToSpendAndNoKeepsThePoints) {
  const int row = FirstRow(false);
  Use(row);
  // Set before the window is built, because the price asked later is the drop from this sum: 5000
  // - 4300 = 700.
  Career_GetProgress(row)->moneyToSpend = 5000;
  CStatWindow window(0, 0);
  EXPECT_FALSE(window.cashWindow->PointsChanged());
  EXPECT_TRUE(window.cashWindow->pointsText->hidden);
  EXPECT_STREQ(window.cashWindow->nextLabel->Text(), "Next point");
  // Unchanged stats: "Continue" goes on at once.
  window.menu->Highlight(-1);
  Pads[0].buttons[PAD_CROSS].pressed = 1;
  EXPECT_EQ(window.HandleInput(), 1);
  // Two points bought for 700.
  Stats(row)[3] = static_cast<int8_t>(Stats(row)[3] + 2);
  Career_GetProgress(row)->moneyToSpend = 4300;
  EXPECT_TRUE(window.cashWindow->PointsChanged());
  EXPECT_EQ(Question(window), "Spend $700 on 2 points?");
  // The highlight is still on "Continue", so the press that went straight on above now opens the
  // question.
  Pads[0].buttons[PAD_CROSS].pressed = 1;
  EXPECT_EQ(window.HandleInput(), 0);
  ASSERT_NE(window.dialog, nullptr);
  window.dialog->Select(0);
  Pads[0].buttons[PAD_CROSS].pressed = 1;
  EXPECT_EQ(window.HandleInput(), 0);  // no: back to the menu, the points kept
  EXPECT_EQ(window.dialog, nullptr);
  EXPECT_TRUE(window.cashWindow->PointsChanged());
  // Cross on a bar moves the highlight down.
  window.menu->Highlight(2);
  Pads[0].buttons[PAD_CROSS].pressed = 1;
  EXPECT_EQ(window.HandleInput(), 0);
  EXPECT_EQ(window.menu->GetHighlightedId(), 3);
  Stats(row)[3] = static_cast<int8_t>(Stats(row)[3] - 2);
}

TEST_F(StatWindowTest, CommitMovesTheBarsLowerLimits) {
  const int row = FirstRow(false);
  Use(row);
  CStatWindow window(0, 0);
  const int8_t before = Stats(row)[4];
  Stats(row)[4] = static_cast<int8_t>(before + 1);
  window.CommitBars();
  // The raised stat becomes both the bar's base and its value, and the cash window stops counting
  // it as a change. A stat of 5 would give 6 for both.
  EXPECT_EQ(window.bars[4]->base, before + 1);
  EXPECT_EQ(window.bars[4]->value, before + 1);
  EXPECT_FALSE(window.cashWindow->PointsChanged());
  Stats(row)[4] = before;
  EXPECT_EQ(window.bars[0]->y, 47);
  // Bars are 13 apart, which puts bar 9 at 164 and "Continue" 26 below it, the height of two rows.
  EXPECT_EQ(window.bars[9]->y, 47 + 13 * 9);
  EXPECT_EQ(window.continueItem->y, 190);
}

}  // namespace
