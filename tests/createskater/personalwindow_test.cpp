// The personal details window: the weight, style and stance steps, the age item's own steps,
// the name entry and the window's answers.
#include <gtest/gtest.h>

#include <string>

#include "Pc/timer.h"
#include "createskater/personalwindow.h"
#include "tests/createskater/editor_fixture.h"

namespace {

using qvtest::EditorWindowTest;

// Each test gets its own window, built after the editor fixture is set up and deleted before that
// fixture is torn down, so the window never outlives what it was built on.
class PersonalWindow : public EditorWindowTest {
 protected:
  void SetUp() override {
    EditorWindowTest::SetUp();
    window = new CPersonalWindow(0, 0);
  }
  void TearDown() override {
    delete window;
    EditorWindowTest::TearDown();
  }
  // One frame: the input test, the update and the drawing.
  int Frame() {
    // The input result is taken first and handed back after the drawing, so a test sees both the
    // answer and the refreshed item texts of the same frame.
    const int result = window->HandleInput();
    window->Update();
    window->Draw(0, 0);
    return result;
  }
  void Step(int button) {
    Tap(button);
    Frame();
  }
  // Takes a position in mItems, not an item id: the weight row is position 7 but has id 5. The
  // cast is unchecked, so the position must hold a CColumnItem; position 8, for one, is a
  // CTextItem. Column 1 holds the value.
  std::string ColumnText(int index) {
    return static_cast<CColumnItem*>(window->mItems[index])->columns[1].text;
  }
  CPersonalWindow* window = nullptr;
};

TEST_F(PersonalWindow, TheMenuHoldsTheItemsAndShowsTheRecord) {
  // Positions and ids part ways after the fourth item, because the two empty lines share id -2 and
  // Continue has -1.
  const int ids[PERSONAL_ITEMS] = {0, 1, 2, 3, -2, 4, -2, 5, -1};
  for (int i = 0; i < PERSONAL_ITEMS; i++) EXPECT_EQ(window->mItems[i]->id, ids[i]) << i;
  EXPECT_EQ(window->mItems[4]->selectable, 0);
  EXPECT_STREQ(static_cast<CTextItem*>(window->mItems[8])->text, "         Continue");
  EXPECT_EQ(window->mMenu->GetHighlightedId(), PERSONAL_NAME);
  EXPECT_STREQ(window->mNameControl->GetName(), "ROB");
  EXPECT_STREQ(window->mNameControl->title, "Enter your name:");
  Frame();
  EXPECT_EQ(ColumnText(0), "ROB");
  EXPECT_EQ(ColumnText(1), "ANYTOWN");
  EXPECT_EQ(static_cast<CColumnItem*>(window->mItems[0])->columns[1].x, 160);
  EXPECT_EQ(ColumnText(2), "20");
  // Style 0 and regular stance show their icons only.
  for (int i = 0; i < PERSONAL_ICONS; i++) EXPECT_EQ(window->mIcons[i]->hidden, i == 0 || i == 3 ? 0 : 1) << i;
  EXPECT_EQ(window->mIcons[0]->targetX, 202);
  EXPECT_EQ(window->mIcons[4]->targetY, 111);
}

TEST_F(PersonalWindow, WeightStepsByFiveBetweenItsEndsAndShowsInPounds) {
  window->mMenu->Highlight(PERSONAL_WEIGHT);
  Frame();
  EXPECT_EQ(ColumnText(7), "180 lbs");
  // More presses than the range has steps, so the surplus ones must leave the weight at 145.
  for (int i = 0; i < 20; i++) Step(PAD_RIGHT);
  EXPECT_EQ(Info().weight, 145);
  // The pounds are not proportional to the stored weight: 145 is about twice 70, yet 378 lbs is
  // over four times 88 lbs.
  EXPECT_EQ(ColumnText(7), "378 lbs");
  Step(PAD_LEFT);
  EXPECT_EQ(Info().weight, 140);
  // From 140, 14 presses reach 70 and the other 16 push against the lower end.
  for (int i = 0; i < 30; i++) Step(PAD_LEFT);
  EXPECT_EQ(Info().weight, 70);
  EXPECT_EQ(ColumnText(7), "88 lbs");
  EXPECT_EQ(window->mMenu->GetHighlightedId(), PERSONAL_WEIGHT);
}

TEST_F(PersonalWindow, StyleWrapsThroughThreeAndStanceToggles) {
  struct {
    int item, button;
    // The value expected after each press. The cases share one window, so each starts where the
    // previous case of its item ended: stance ends the right presses at 1, and the first left
    // press gives 0.
    std::vector<int> seen;
  } cases[] = {{PERSONAL_STYLE, PAD_RIGHT, {1, 2, 0}},
               {PERSONAL_STYLE, PAD_LEFT, {2, 1, 0}},
               {PERSONAL_STANCE, PAD_RIGHT, {1, 0, 1}},
               {PERSONAL_STANCE, PAD_LEFT, {0, 1, 0}}};
  for (const auto& c : cases) {
    window->mMenu->Highlight(c.item);
    for (size_t i = 0; i < c.seen.size(); i++) {
      Step(c.button);
      const int value = c.item == PERSONAL_STYLE ? Info().style : Info().stance;
      EXPECT_EQ(value, c.seen[i]) << c.item << " " << c.button << " " << i;
      // Icons 0 to 2 belong to the styles and 3 and 4 to the stances, so stance 1 shows icon 4.
      const int icon = c.item == PERSONAL_STYLE ? value : 3 + value;
      EXPECT_EQ(window->mIcons[icon]->hidden, 0);
    }
  }
}

TEST_F(PersonalWindow, CrossOnStyleMovesOnInsteadOfChangingIt) {
  window->mMenu->Highlight(PERSONAL_STYLE);
  Tap(PAD_CROSS);
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(Info().style, 0);
  EXPECT_EQ(window->mMenu->GetHighlightedId(), PERSONAL_STANCE);  // past the empty line
  EXPECT_FALSE(window->IsEnteringText());
  window->mMenu->Highlight(PERSONAL_CONTINUE);
  Tap(PAD_CROSS);
  // HandleInput answers 1 for Continue, 2 for triangle and 0 while the window stays open.
  EXPECT_EQ(Frame(), 1);
  Tap(PAD_TRIANGLE);
  EXPECT_EQ(Frame(), 2);
  // The window uses up the press, so code that checks the pad later does not act on it again.
  EXPECT_FALSE(Pressed(0, PAD_TRIANGLE));
}

TEST_F(PersonalWindow, CancelledEntryKeepsTheNameAndDoneEntryStoresIt) {
  Tap(PAD_CROSS);
  Frame();
  ASSERT_TRUE(window->IsEnteringText());
  // Grid cells are picked by character code; the delete and end cells have negative ids.
  window->mNameControl->grid->Highlight('A');
  Step(PAD_CROSS);
  EXPECT_STREQ(window->mNameControl->GetName(), "ROBA");
  Step(PAD_TRIANGLE);
  EXPECT_FALSE(window->IsEnteringText());
  // Typing changes only the control's own text, "ROBA" here; the record is written when the entry
  // ends through the end cell.
  EXPECT_STREQ(Info().name, "ROB");

  window->mMenu->Highlight(PERSONAL_HOMETOWN);
  Step(PAD_CROSS);
  ASSERT_TRUE(window->IsEnteringText());
  EXPECT_STREQ(window->mNameControl->title, "Enter your hometown:");
  EXPECT_STREQ(window->mNameControl->GetName(), "ANYTOWN");
  window->mNameControl->grid->Highlight(-2 /* delete */);
  Step(PAD_CROSS);
  window->mNameControl->grid->Highlight(-1 /* end */);
  Step(PAD_CROSS);
  EXPECT_FALSE(window->IsEnteringText());
  EXPECT_STREQ(Info().hometown, "ANYTOW");
  // The shared name control must write back to the field it was opened for, not to the name.
  EXPECT_STREQ(Info().name, "ROB");
}

TEST_F(PersonalWindow, AgeStepsAndRepeatsWithinItsRange) {
  window->mMenu->Highlight(PERSONAL_AGE);
  Step(PAD_RIGHT);
  EXPECT_EQ(Info().age, 21);
  for (int button : {PAD_RIGHT, PAD_LEFT}) {
    Pads[0].buttons[button].held = 1;
    // The held flag is set directly, as a tap would give one step only. 400 frames leave ample
    // time for the 34 steps from 21 to 55 and then the 50 down to 5.
    for (int i = 0; i < 400; i++) {
      Frame();
      ASSERT_GE(Info().age, 5);
      ASSERT_LE(Info().age, 55);
    }
    // Released before the next direction, or both buttons would be held at once.
    Pads[0].buttons[button].held = 0;
    EXPECT_EQ(Info().age, button == PAD_RIGHT ? 55 : 5);
  }
  EXPECT_EQ(ColumnText(2), "5");
}

}  // namespace
