// The custom skater save screen: saving through the card screen, backing out of it, quitting
// after the warning, and the run's result.
#include "createskater/cresave.h"

#include "frontend/controls.h"
#include "tests/createskater/createscreen_fixture.h"

namespace {

class CresaveTest : public qvcreate::CreateScreenTest {
 protected:
  void SetUp() override {
    CreateScreenTest::SetUp();
    screen = new CCreateSaveScreen();
  }
  void TearDown() override {
    delete screen;
    CreateScreenTest::TearDown();
  }
  int Frame() { return CreateScreenTest::Frame(screen); }
  CCreateSaveScreen* screen = nullptr;
};

TEST_F(CresaveTest, BackingOutOfTheCardScreenReturnsToTheMenu) {
  Frame();
  ASSERT_EQ(screen->menu->GetHighlightedId(), CRESAVE_ITEM_SAVE);
  Press(0, PAD_CROSS);
  EXPECT_EQ(Frame(), 0);
  ASSERT_EQ(screen->state, CRESAVE_CARD);
  ASSERT_NE(MMU_IngameScreen, nullptr);
  // Back in the card screen's list ends the card screen, not this one.
  int answer = 0;
  for (int frame = 0; frame < 100 && screen->state == CRESAVE_CARD && answer == 0; frame++) {
    Press(0, PAD_TRIANGLE);
    answer = Frame();
  }
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(screen->state, CRESAVE_MENU);
  EXPECT_EQ(MMU_IngameScreen, nullptr);
  // Triangle in the menu backs out of the screen.
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(Frame(), SCREEN_BACK);
}

TEST_F(CresaveTest, ASavedCareerLeavesTheScreen) {
  GCareer.progress[3].moneyEarned = 555;
  Frame();
  Press(0, PAD_CROSS);
  Frame();
  ASSERT_EQ(screen->state, CRESAVE_CARD);
  // The empty slot, then the default name's END key, then the save and its message.
  ASSERT_TRUE(PressUntil(screen, -1, [&] { return MMU_IngameScreen->state == MCS_BROWSE && !MMU_IngameScreen->busy; }));
  Press(0, PAD_CROSS);
  Frame();
  ASSERT_EQ(MMU_IngameScreen->state, MCS_NAME);
  MMU_IngameScreen->nameControl->grid->Highlight(-1);
  Press(0, PAD_CROSS);
  int answer = 0;
  for (int frame = 0; frame < 100 && answer == 0; frame++) answer = Frame();
  EXPECT_EQ(answer, SCREEN_ACCEPT);
  EXPECT_EQ(MMU_IngameScreen, nullptr);
  CMemCard card;
  int32_t busy = 1;
  for (int i = 0; i < 3 && busy; i++) card.PollStatus(&busy);
  card.Scan(0);
  EXPECT_TRUE(card.HasDescription("CAREER A"));
}

TEST_F(CresaveTest, NoToTheQuestionReturnsWithQuitHighlightedAndYesLeaves) {
  Frame();
  Press(0, PAD_DOWN);
  Frame();
  ASSERT_EQ(screen->menu->GetHighlightedId(), CRESAVE_ITEM_QUIT);
  Press(0, PAD_CROSS);
  Frame();
  ASSERT_EQ(screen->state, CRESAVE_CONFIRM);
  EXPECT_EQ(screen->warnings[0]->hidden, 0);
  EXPECT_EQ(screen->dialog->noItem->highlighted, 1);
  // Cross on the "no" the question starts on.
  Press(1, PAD_CROSS);
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(screen->state, CRESAVE_MENU);
  EXPECT_EQ(screen->menu->GetHighlightedId(), CRESAVE_ITEM_QUIT);
  EXPECT_EQ(screen->warnings[0]->hidden, 1);
  // Triangle answers no as well; yes leaves without saving.
  Press(0, PAD_CROSS);
  Frame();
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(screen->state, CRESAVE_MENU);
  Press(0, PAD_CROSS);
  Frame();
  screen->dialog->Select(1);
  Press(0, PAD_CROSS);
  EXPECT_EQ(Frame(), SCREEN_ACCEPT);
  EXPECT_EQ(MMU_IngameScreen, nullptr);
}

TEST_F(CresaveTest, ASoftResetGivesZeroAndTheShellEntryRunsTheScreen) {
  SoftResetFlag = 1;
  int result = -5;
  Cresave_Run(0, &result);
  EXPECT_EQ(result, 0);
  SShellScreenEntry entry{};
  Cresave_InitShellEntry(&entry);
  ASSERT_NE(entry.setup, nullptr);
  entry.setup();
  EXPECT_EQ(entry.run, &Cresave_Run);
}

TEST_F(CresaveTest, LeavingDuringTheCardScreenFreesIt) {
  Frame();
  Press(0, PAD_CROSS);
  Frame();
  ASSERT_NE(MMU_IngameScreen, nullptr);
  delete screen;
  screen = nullptr;
  EXPECT_EQ(MMU_IngameScreen, nullptr);
}

}  // namespace
