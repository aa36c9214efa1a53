#include <gtest/gtest.h>

#include <cstring>

#include "frontend/menu.h"
#include "frontend/shell.h"
#include "modes/career.h"
#include "frontend/skatersel.h"
#include "frontend/skaterview.h"
#include "objects/super.h"
#include "tests/frontend/skaterview_fixture.h"

extern int ShellScreen;

namespace {

constexpr int kSkate = 4, kCareer = 1;

class SkaterSelectTest : public qvskater::SkaterScreenTest {
 protected:
  void SetUp() override {
    SkaterScreenTest::SetUp();
    ActivePlayer = 0;
    ShellScreen = 2;
    for (int r = 0; r < NUM_SKATERS; r++) savedAvailable[r] = GSkaterProfiles[r].available;
  }
  void TearDown() override {
    for (int r = 0; r < NUM_SKATERS; r++) GSkaterProfiles[r].available = savedAvailable[r];
    for (SCustomInfo& c : GCustomInfo) c.used = 0;
    ActivePlayer = 0;
    SkaterScreenTest::TearDown();
  }
  // One frame as the screen's loop runs it: the select's update, then the children.
  static int Frame(CSkaterSelect& s) {
    int answer = s.UpdateSelect();
    s.Update();
    s.Draw(0, 0);
    return answer;
  }
  int32_t savedAvailable[NUM_SKATERS] = {};
};

TEST_F(SkaterSelectTest, BrowsingWrapsAndSkipsRowsThatMayNotBeChosen) {
  // Custom rows are offered exactly when their records are used: none is here.
  for (int c = 0; c < CUSTOM_SLOTS; c++) GSkaterProfiles[Get_Custom_Skater(c)].available = 1;
  for (int r = 2; r < 12; r++) GSkaterProfiles[r].available = 0;
  CSkaterSelect screen(kCareer);
  for (int c = 0; c < CUSTOM_SLOTS; c++) EXPECT_EQ(GSkaterProfiles[Get_Custom_Skater(c)].available, 0) << c;
  EXPECT_EQ(screen.view->row, 0);
  // Row 16 made available after the build (its custom skater is not built: no model shows).
  GSkaterProfiles[16].available = 1;

  struct Step {
    int button, row;
  } steps[] = {{PAD_LEFT, 16}, {PAD_RIGHT, 0}, {PAD_RIGHT, 1}};
  for (const Step& st : steps) {
    Press(0, st.button);
    Frame(screen);
    EXPECT_EQ(screen.view->row, st.row);
    EXPECT_EQ(GSkaterManager.GetCurrentSkater(), st.row);
  }
  // Rows 12 and 13 are the hidden skaters: whatever their flag, the right steps land only on
  // rows that may be chosen.
  for (int i = 0; i < 20; i++) {
    Press(0, PAD_RIGHT);
    Frame(screen);
    EXPECT_NE(GSkaterProfiles[screen.view->row].available, 0) << screen.view->row;
  }
}

TEST_F(SkaterSelectTest, TwoPlayersChooseInTurnAndBackingOutReturnsToTheFirst) {
  CSkaterSelect screen(kSkate);
  ASSERT_EQ(screen.twoPlayer, 1);
  ASSERT_EQ(screen.players, 2);
  ASSERT_NE(screen.playerLabel, nullptr);
  // Player 1 accepts a skater: the menu opens on "Continue".
  Press(0, PAD_CROSS);
  EXPECT_EQ(Frame(screen), 0);
  EXPECT_EQ(screen.state, 1);
  EXPECT_EQ(screen.selectMenu->menu->GetHighlightedId(), 1);
  // Continue: player 2 browses with pad 2.
  Press(0, PAD_CROSS);
  screen.Draw(0, 0);
  EXPECT_EQ(screen.selectMenu->chosen, 1);
  EXPECT_EQ(Frame(screen), 0);
  EXPECT_EQ(ActivePlayer, 1);
  EXPECT_EQ(screen.state, 0);
  EXPECT_EQ(GSkaterManager.mCurrent, 1);
  // Pad 1 is not read for player 2.
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(Frame(screen), 0);
  EXPECT_EQ(ActivePlayer, 1);
  // Triangle on pad 2 gives the choice back to player 1; on pad 1 then the screen is left.
  Press(1, PAD_TRIANGLE);
  EXPECT_EQ(screen.UpdateSelect(), 0);
  EXPECT_EQ(ActivePlayer, 0);
  EXPECT_EQ(screen.playerLabel->currentX, 512);  // the label slides in again
  Frame(screen);
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(screen.UpdateSelect(), 2);
  EXPECT_EQ(ActivePlayer, 0);
}

TEST_F(SkaterSelectTest, TheSecondPlayersContinueLeadsToTheHandicapScreen) {
  CSkaterSelect screen(kSkate);
  for (int player = 0; player < 2; player++) {
    Press(player, PAD_CROSS);
    Frame(screen);
    ASSERT_EQ(screen.state, 1);
    screen.selectMenu->chosen = 1;
    int answer = screen.UpdateSelect();
    EXPECT_EQ(answer, player == 0 ? 0 : 1);
  }
  EXPECT_EQ(ShellScreen, 19);
  // In career a single "Continue" completes the screen and the level select follows.
  ActivePlayer = 0;
  ShellScreen = 0;
  CSkaterSelect career(kCareer);
  EXPECT_EQ(career.players, 1);
  EXPECT_NE(career.medals, nullptr);
  Press(0, PAD_CROSS);
  Frame(career);
  career.selectMenu->chosen = 1;
  EXPECT_EQ(career.UpdateSelect(), 1);
  EXPECT_EQ(ShellScreen, 2);
}

TEST_F(SkaterSelectTest, TheStyleItemNamesTheCostumeAndOnlyContinueIsSelectable) {
  CSkaterSelect screen(kCareer);
  CSelectMenu& m = *screen.selectMenu;
  ASSERT_EQ(m.itemCount, 5);
  m.UpdateStyleText();
  EXPECT_STREQ(static_cast<CTextItem*>(m.items[1])->text, "Style A");
  GSkaterManager.SetCostume(0, 2, 0);
  m.UpdateStyleText();
  EXPECT_STREQ(static_cast<CTextItem*>(m.items[1])->text, "Style C");
  GCustomInfo[0].used = 1;
  GSkaterProfiles[Get_Custom_Skater(0)].available = 1;
  GSkaterManager.SelectSkater(Get_Custom_Skater(0));
  m.UpdateStyleText();
  EXPECT_STREQ(static_cast<CTextItem*>(m.items[1])->text, "Appearance");
  for (int i = 0; i < m.itemCount; i++) EXPECT_EQ(m.items[i]->selectable, i == 0 ? 1 : 0) << i;
}

TEST_F(SkaterSelectTest, ALongBiographyShowsTheScrollBarAndScrollsWithinItsLimits) {
  static const char* const longBio[] = {"one", "two", "", "four", "five", "six", "seven", "eight", nullptr};
  const char* const* saved = GSkaterProfiles[0].biography;
  GSkaterProfiles[0].biography = longBio;
  CSkaterSelect screen(kCareer);
  CBioScroll& bio = *screen.bio;
  bio.Update();
  EXPECT_EQ(bio.lineCount, 7);  // the empty entry takes its row but makes no line
  EXPECT_EQ(bio.scrollBar->hidden, 0);
  EXPECT_EQ(bio.lines[6]->targetY, 20 + 7 * 10);
  Pads[0].buttons[PAD_DOWN].held = 1;
  for (int i = 0; i < 40; i++) bio.Update();
  EXPECT_EQ(bio.lines[6]->targetY, 72);
  Pads[0].buttons[PAD_DOWN].held = 0;
  Pads[0].buttons[PAD_UP].held = 1;
  for (int i = 0; i < 40; i++) bio.Update();
  EXPECT_EQ(bio.lines[0]->targetY, 20);
  Pads[0].buttons[PAD_UP].held = 0;
  GSkaterProfiles[0].biography = saved;
  bio.SetRow(0);
  EXPECT_EQ(bio.scrollBar->hidden, 1);
}

TEST_F(SkaterSelectTest, CircleAndSquareTurnTheSkater) {
  CSkaterSelect screen(kCareer);
  const int16_t turn = screen.view->skater->mAngles[1];
  Pads[0].buttons[PAD_CIRCLE].held = 1;
  screen.UpdateSelect();
  EXPECT_EQ(screen.view->skater->mAngles[1], int16_t(turn - 30));
  Pads[0].buttons[PAD_CIRCLE].held = 0;
  Pads[0].buttons[PAD_SQUARE].held = 1;
  screen.UpdateSelect();
  screen.UpdateSelect();
  EXPECT_EQ(screen.view->skater->mAngles[1], int16_t(turn + 30));
}

TEST_F(SkaterSelectTest, LeavingTheScreenRecordsTheChoicesAndResetsTheSelectionState) {
  // A soft reset ends the loop at once; what the screen does after its loop still runs.
  GSkaterManager.SetSkater(1, 1);
  GSkaterManager.SetSkater(2, 5);  // a skater that may not be chosen goes back to skater 0
  GSkaterProfiles[5].available = 0;
  GCareerHandicap[0] = GCareerHandicap[1] = 3;
  ActivePlayer = 1;
  SoftResetFlag = 1;
  int result = 99;
  Playsel_Run(kSkate, &result);
  SoftResetFlag = 0;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ChosenSkaterIds[0], 0);
  EXPECT_EQ(ChosenSkaterIds[1], 1);
  EXPECT_EQ(GSkaterManager.GetSkater(2), 0);
  EXPECT_TRUE(Logged("Multiplayer 1: Mara Velloso 0")) << Log();
  // Next the level select: the first player is the active one again.
  EXPECT_EQ(ActivePlayer, 0);
  EXPECT_EQ(GSkaterManager.mCurrent, 0);
  EXPECT_EQ(GCareerHandicap[0], 0);
  EXPECT_EQ(GCareerHandicap[1], 0);

  // Going on to the equipment select keeps the active player.
  ShellScreen = 3;
  ActivePlayer = 1;
  SoftResetFlag = 1;
  Playsel_Run(kSkate, &result);
  SoftResetFlag = 0;
  EXPECT_EQ(ActivePlayer, 1);
  EXPECT_EQ(GSkaterManager.mCurrent, 1);
}

}  // namespace
