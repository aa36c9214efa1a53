// The two-player game select and the handicap screen.
#include <gtest/gtest.h>

#include "core/pad.h"
#include "frontend/multisel.h"
#include "modes/career.h"
#include "tests/frontend/frontfixture.h"

namespace {

using qvfront::FrontTest;

// Checks the game select and handicap screens by setting pad presses directly in Pads, running the
// screen's input or update, and reading the returned result with the global it leaves behind. The
// game select reports its choice in MultiselGameType, the handicap screen in GCareerHandicap.
// Teardown zeroes both handicaps so that values set here do not reach later tests.
class MultiselTest : public FrontTest {
 protected:
  void TearDown() override {
    GCareerHandicap[0] = GCareerHandicap[1] = 0;
    FrontTest::TearDown();
  }
};

TEST_F(MultiselTest, TheSelectStartsOnTrickAttackAndBackMeansPractice) {
  CMultiSelect screen;
  EXPECT_EQ(screen.menu->GetHighlightedId(), 5);
  EXPECT_EQ(screen.items[0]->selectable, 0);  // the title
  Pads[1].buttons[PAD_TRIANGLE].pressed = 1;
  // Any value other than 2 will do here: it proves that backing out writes the game type.
  MultiselGameType = 9;
  EXPECT_EQ(screen.HandleInput(), SCREEN_BACK);
  EXPECT_EQ(MultiselGameType, 2);
  EXPECT_EQ(Pads[1].buttons[PAD_TRIANGLE].pressed, 0);
  // Once decided nothing more happens and the presses are cleared.
  Pads[0].buttons[PAD_CROSS].pressed = 1;
  EXPECT_EQ(screen.HandleInput(), SCREEN_STAY);
  EXPECT_EQ(Pads[0].buttons[PAD_CROSS].pressed, 0);

  // The first screen has already decided and ignores further presses, so accepting needs a new
  // one.
  CMultiSelect again;
  again.menu->Highlight(7);
  Pads[0].buttons[PAD_CROSS].pressed = 1;
  EXPECT_EQ(again.HandleInput(), SCREEN_ACCEPT);
  EXPECT_EQ(MultiselGameType, 7);
}

TEST_F(MultiselTest, HandicapsStayWithinTheirRangeAndFollowTheirOwnPad) {
  Pads[1].kind = 0;
  EXPECT_EQ(Handicap_HandleInput(), SCREEN_BACK);  // no second pad
  Pads[1].kind = 0x41;
  EXPECT_EQ(Handicap_HandleInput(), SCREEN_STAY);
  // Player one starts at the lower limit and player two one step below the upper. A bar shows its
  // handicap plus 5, so -5 gives 0 and 5 gives 10.
  GCareerHandicap[0] = -5;
  GCareerHandicap[1] = 4;
  CHandicapScreen screen;
  Pads[0].buttons[PAD_LEFT].pressed = 1;
  Pads[1].buttons[PAD_RIGHT].pressed = 1;
  screen.Update();
  EXPECT_EQ(GCareerHandicap[0], -5);
  EXPECT_EQ(screen.bars[0]->value, 0);  // no lit dots
  EXPECT_EQ(GCareerHandicap[1], 5);
  EXPECT_EQ(screen.bars[1]->value, 10);
  Pads[0].buttons[PAD_RIGHT].pressed = 1;
  screen.Update();
  EXPECT_EQ(GCareerHandicap[0], -4);
  EXPECT_EQ(GCareerHandicap[1], 5);
  screen.Draw(0, 0);
  Pads[1].buttons[PAD_CROSS].pressed = 1;
  EXPECT_EQ(Handicap_HandleInput(), SCREEN_ACCEPT);
}

}  // namespace
