// The ready-made controls: the grid menu, name entry by pad and keyboard, the menu wrapper, text
// boxes, dialog boxes, colour items and text entry items.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Pc/pcinput.h"
#include "Pc/timer.h"
#include "createskater/createcolor.h"
#include "frontend/controls.h"
#include "tests/frontend/frontfixture.h"

namespace {

using qvfront::FrontTest;

constexpr int SCAN_A = 30, SCAN_B = 48, SCAN_J = 36, SCAN_1 = 2, SCAN_2 = 3, SCAN_DOT = 52;

class ControlsTest : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    memset(DXKeyboard.KeyState, 0, sizeof(DXKeyboard.KeyState));
    LastEntryKey = 0;
    MouseMoved = 0;
  }
  void TearDown() override {
    memset(DXKeyboard.KeyState, 0, sizeof(DXKeyboard.KeyState));
    FrontTest::TearDown();
  }
  static void Key(int code, bool down) { DXKeyboard.KeyState[code] = down ? 0x80 : 0; }
  // Picks a cell of the name grid by id and presses cross on pad 1.
  static int Enter(CNameControl& name, int id) {
    name.grid->Highlight(id);
    Press(0, PAD_CROSS);
    return name.HandleInput(MENU_NONE);
  }
};

}  // namespace

TEST_F(ControlsTest, ANameControlOfEightWithBlanksAndDigitsHasThirtyNineEntries) {
  CNameControl name(font, 8, 256, 60, 256, 150, 1, 1, 1);
  EXPECT_EQ(name.limit, 9);
  EXPECT_EQ(name.grid->itemCount, 39);
  EXPECT_STREQ(name.GetName(), "EMPTY");
  EXPECT_EQ(name.length, 5);
  EXPECT_EQ(name.grid->GetHighlightedId(), -1);  // on "END"
  EXPECT_EQ(name.grid->Cell(0, 0)->id, 'A');
  EXPECT_EQ(name.grid->Cell(3, 3)->id, '1');  // cell 25: Z, 26: 0
  EXPECT_EQ(name.grid->Cell(4, 4)->id, -3);
  EXPECT_EQ(name.grid->Cell(6, 4)->id, -1);
  EXPECT_EQ(name.grid->Cell(7, 4), nullptr);
  CNameControl letters(font, 8, 256, 60, 256, 150, 1, 0, 0);
  EXPECT_EQ(letters.grid->itemCount, 28);
}

TEST_F(ControlsTest, TheGridWrapsAndPassesOverEmptyCells) {
  CNameControl name(font, 8, 256, 60, 256, 150, 1, 0, 0);  // 28 entries: row 3 holds 4
  CGridMenu* grid = name.grid;
  grid->Highlight('A');
  const struct {
    int direction, id;
  } steps[] = {{MENU_LEFT, 'H'}, {MENU_RIGHT, 'A'}, {MENU_UP, 'Y'}, {MENU_UP, 'Q'},
               {MENU_DOWN, 'Y'}, {MENU_DOWN, 'A'}, {MENU_DOWN, 'I'}};
  for (const auto& s : steps) {
    grid->HandleInput(s.direction);
    EXPECT_EQ(grid->GetHighlightedId(), s.id) << char(s.id);
  }
  grid->Highlight('H');  // row 3 has nothing under H: down wraps to the top
  grid->HandleInput(MENU_DOWN);
  EXPECT_EQ(grid->GetHighlightedId(), 'P');
  grid->HandleInput(MENU_DOWN);
  grid->HandleInput(MENU_DOWN);
  EXPECT_EQ(grid->GetHighlightedId(), 'H');
  // Columns share the first row's widths; rows sit 8 apart, centred on the grid's point.
  CMenuItem* a = grid->Cell(0, 0);
  CMenuItem* b = grid->Cell(1, 0);
  CMenuItem* i = grid->Cell(0, 1);
  EXPECT_EQ(b->x - a->x, a->width + 40);
  EXPECT_EQ(i->y - a->y, a->height + 8);
  EXPECT_NEAR(i->x + i->width / 2, a->x + a->width / 2, 1);  // centred in the column
}

TEST_F(ControlsTest, TheNameIsTypedOnThePadAndEndedWithoutTrailingBlanks) {
  CNameControl name(font, 8, 256, 60, 256, 150, 2, 1, 1);
  name.SetName("");
  EXPECT_TRUE(Logged("Too few characters in default name"));
  EXPECT_EQ(Enter(name, -2), 0);  // DEL on an empty name: refused
  EXPECT_EQ(name.length, 0);
  EXPECT_EQ(Enter(name, -1), 0);  // END on an empty name: refused
  EXPECT_EQ(Enter(name, -3), 0);
  EXPECT_EQ(Enter(name, -3), 0);
  EXPECT_EQ(Enter(name, -1), 0);  // all blanks: refused
  EXPECT_EQ(Enter(name, -2), 0);
  EXPECT_EQ(Enter(name, -2), 0);
  EXPECT_EQ(Enter(name, 'A'), 0);
  EXPECT_EQ(Enter(name, -1), 0);  // shorter than the minimum of 2
  EXPECT_EQ(Enter(name, 'B'), 0);
  EXPECT_EQ(Enter(name, -3), 0);
  EXPECT_EQ(Enter(name, -3), 0);
  EXPECT_STREQ(name.GetName(), "AB  ");
  EXPECT_EQ(Enter(name, -1), 1);
  EXPECT_STREQ(name.GetName(), "AB");
  EXPECT_TRUE(Logged("Name selected = [AB]"));
  EXPECT_FALSE(Pressed(0, PAD_CROSS));
  // The name holds at most the maximum; further letters are refused.
  name.SetName("ABCDEFG");
  EXPECT_EQ(Enter(name, 'H'), 0);
  EXPECT_EQ(Enter(name, 'I'), 0);
  EXPECT_STREQ(name.GetName(), "ABCDEFGH");
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(name.HandleInput(MENU_NONE), 2);
  EXPECT_FALSE(Pressed(0, PAD_TRIANGLE));
  EXPECT_EQ(name.HandleInput(MENU_NONE), 0);
  name.SetName("ABCDEFGHIJKL");
  EXPECT_TRUE(Logged("name too long ABCDEFGHIJKL (limit = 9)"));
  EXPECT_EQ(name.length, 7);
}

TEST_F(ControlsTest, AKeyPicksItsCellAndEntersItOnceOnTheNextFrame) {
  CNameControl name(font, 8, 256, 60, 256, 150, 0, 1, 1);
  name.SetName("X");
  Pad_ClearAll();
  Key(SCAN_J, true);
  int entered = 0;
  for (int frame = 0; frame < 5; frame++) {
    Pad_Update();
    if (frame == 0) {
      EXPECT_FALSE(Pressed(0, PAD_CROSS));
    }
    name.HandleInput(Menu_GetDirection(0));
    if (frame == 0) {
      EXPECT_EQ(name.grid->GetHighlightedId(), 'J');
    }
    entered = name.length;
  }
  EXPECT_STREQ(name.GetName(), "XJ");
  EXPECT_EQ(entered, 2);
  Key(SCAN_J, false);
  Pad_Update();  // a frame with no key lets cross go up
  name.HandleInput(MENU_NONE);
  Key(14, true);  // backspace picks DEL
  Pad_Update();
  name.HandleInput(MENU_NONE);
  EXPECT_EQ(name.grid->GetHighlightedId(), -2);
  Pad_Update();
  name.HandleInput(MENU_NONE);
  EXPECT_STREQ(name.GetName(), "X");
}

TEST_F(ControlsTest, TheNameRowShowsTheTypedLettersAndABlinkingCursor) {
  CNameControl name(font, 4, 256, 60, 256, 150, 0, 0, 0);
  name.SetName("AB");
  name.SetTitle("NAME", 100, 20);
  EXPECT_STREQ(name.title, "NAME");
  // Four slots; the cursor slot's dash shows while the counter is above 10.
  name.blink = 0;
  name.Draw();  // counter 1: cursor off
  const int off = FrontCount();
  Db_BeginFrame();
  name.blink = 15;
  name.Draw();
  EXPECT_EQ(FrontCount(), off + 1);
  name.blink = 20;
  name.Draw();  // wraps to 0
  EXPECT_EQ(name.blink, 0);
}

TEST_F(ControlsTest, TheMenuWrapperBuildsTitlesAndTextsAndReportsTheChoice) {
  const char* texts[] = {"OPTIONS", "SOUND", "VIDEO", "BACK"};
  const int ids[] = {-1, 4, 7, 9};
  CMenuWrapper wrapper(texts, ids, 4, "ingame1.fnt", 0);
  EXPECT_EQ(wrapper.count, 4);
  EXPECT_EQ(wrapper.menu->items[0]->selectable, 0);
  EXPECT_EQ(wrapper.menu->GetHighlightedId(), 4);
  EXPECT_EQ(wrapper.properties->highlightedScale, 4900);
  EXPECT_EQ(wrapper.menu->backdrop, 1);
  EXPECT_FALSE(wrapper.IsChosen());
  Press(0, PAD_DOWN);
  wrapper.HandleInput();
  EXPECT_EQ(wrapper.menu->GetHighlightedId(), 7);
  Press(0, PAD_START);
  EXPECT_TRUE(wrapper.IsChosen());
  EXPECT_EQ(wrapper.GetId(), 7);
  EXPECT_FALSE(Pressed(0, PAD_START));
  Press(0, PAD_TRIANGLE);
  EXPECT_TRUE(wrapper.IsChosen());
  EXPECT_EQ(wrapper.GetId(), -1);
  Press(1, PAD_CROSS);  // pad 2 is not the wrapper's
  EXPECT_FALSE(wrapper.IsChosen());
  ASSERT_NE(FontTools_Load("mainf.fnt"), nullptr);
  CMenuWrapper scrolling(texts, ids, 4, "mainf.fnt", 1);
  EXPECT_EQ(scrolling.properties->highlightedScale, 3675);
  EXPECT_EQ(scrolling.properties->normalScale, 3072);
  EXPECT_EQ(scrolling.menu->x, 80);
}

TEST_F(ControlsTest, TextBoxesWrapAtTheirWidthAndBreakAtAmpersands) {
  CTextBox both(font, "ONE&TWO", 256, 120);
  EXPECT_EQ(both.lineCount, 2);
  EXPECT_STREQ(both.lines[0], "ONE");
  EXPECT_STREQ(both.lines[1], "TWO");
  // Words are added while the line stays within 480 units.
  std::string text;
  for (int i = 0; i < 12; i++) text += "ABCDE ";
  CTextBox box(font, text.c_str(), 256, 120);
  const int perLine = 480 / font->GetTextWidth("ABCDE ");
  ASSERT_GT(box.lineCount, 1);
  for (int i = 0; i < box.lineCount; i++) EXPECT_LE(font->GetTextWidth(box.lines[i]), 480) << i;
  EXPECT_GE(int(strlen(box.lines[0])), perLine * 6 - 1);
  std::string joined;
  for (int i = 0; i < box.lineCount; i++) joined += std::string(box.lines[i]) + " ";
  EXPECT_EQ(joined, text);
  CTextBox many(font, "A&B&C&D&E&F&G&H&I&J", 256, 120);
  EXPECT_TRUE(Logged("Too many lines of text"));
  EXPECT_EQ(many.lineCount, 8);
  EXPECT_STREQ(many.lines[7], "H");
  // Lines are centred on the box's point, 3/2 of a text height apart.
  both.backdrop = 1;
  both.Draw();
  EXPECT_EQ(FrontCount(), 6 + 2);  // six letters, the backdrop and its draw mode
}

TEST_F(ControlsTest, ADialogBoxAnswersYesOnlyForYesAndNoForBack) {
  CDialogBox dialog(font, "QUIT?", 256, 100);
  EXPECT_EQ(dialog.menu->GetHighlightedId(), 0);
  Press(0, PAD_CROSS);
  EXPECT_EQ(dialog.HandleInput(MENU_NONE, -1), 2);
  dialog.Select(1);
  Press(1, PAD_CROSS);
  EXPECT_EQ(dialog.HandleInput(MENU_NONE, 0), 0);  // pad 2 is not asked
  EXPECT_EQ(dialog.HandleInput(MENU_NONE, -1), 1);
  EXPECT_FALSE(Pressed(1, PAD_CROSS));
  for (int yes = 0; yes < 2; yes++) {
    dialog.Select(yes);
    Press(0, PAD_TRIANGLE);
    EXPECT_EQ(dialog.HandleInput(MENU_NONE, 0), 2) << yes;
  }
  dialog.Select(1);
  dialog.HandleInput(MENU_DOWN, -1);
  EXPECT_EQ(dialog.menu->GetHighlightedId(), 0);
  EXPECT_EQ(dialog.HandleInput(MENU_NONE, -1), 0);
}

TEST_F(ControlsTest, AColourItemReportsItsEntryOrNoColour) {
  CMenuProperties props;
  props.CopyFont(font);
  static const int table[5][3] = {{0, 0, 0}, {10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {1, 2, 3}};
  CColorItem item(1, "SHIRT", &props, table, 5, nullptr, nullptr);
  // Entry 0: the shown hue with saturation and value 128 for the entry.
  uint8_t r = 0, g = 0, b = 0;
  CreateColor_HsvToRgb(0, 64 * 128 * 128, 20 * 128 * 128, &r, &g, &b);
  EXPECT_EQ(item.swatch[0], r);
  EXPECT_EQ(item.swatch[1], g);
  EXPECT_EQ(item.swatch[2], b);
  EXPECT_EQ(item.shownS, 128);
  int h = 0, s = 0, v = 0;
  item.GetHsv(&h, &s, &v);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(s, -1);
  EXPECT_EQ(v, -1);
  item.SetIndex(3);
  item.SetHsv(5, 100, 110);  // the entry's hue; its values scale the shown ones
  CreateColor_HsvToRgb(70 << 20, 64 * 80 * 100, 20 * 90 * 110, &r, &g, &b);
  EXPECT_EQ(item.swatch[0], r);
  EXPECT_EQ(item.swatch[1], g);
  EXPECT_EQ(item.swatch[2], b);
  item.GetHsv(&h, &s, &v);
  EXPECT_EQ(h, 70);
  EXPECT_EQ(s, 80);
  EXPECT_EQ(v, 90);
  item.Adjust(MENU_RIGHT);
  item.Adjust(MENU_RIGHT);
  EXPECT_EQ(item.GetIndex(), 0);
  item.Adjust(MENU_LEFT);
  EXPECT_EQ(item.GetIndex(), 4);
  item.SetIndex(5);
  EXPECT_TRUE(Logged("Val is out of range"));
  EXPECT_EQ(item.GetIndex(), 4);
  item.GetHsv(nullptr, &s, &v);
  EXPECT_TRUE(Logged("No pointer to H"));
  item.blink = 1;
  item.Draw();
  EXPECT_EQ(item.blink, 30);
}

TEST_F(ControlsTest, ATextEntryItemTypesEachHeldKeyOnceWithinItsRules) {
  CMenuProperties props;
  props.CopyFont(font);
  CTextEntryItem item(1, "PORT", &props, 2);
  EXPECT_EQ(item.columns[1].x, 100);
  char buffer[32] = "";
  item.SetBuffer(buffer, 5, 140);
  item.digitsOnly = 1;
  item.highlighted = 1;
  const int keys[] = {SCAN_1, SCAN_A, SCAN_2, SCAN_DOT, SCAN_B};
  for (int key : keys) {
    Key(key, true);
    item.Update();
    item.Update();  // still held: once
    Key(key, false);
    item.Update();
  }
  EXPECT_STREQ(buffer, "12.");
  EXPECT_TRUE(Logged("  3 12."));
  Key(14, true);
  item.Update();
  Key(14, false);
  item.Update();
  EXPECT_STREQ(buffer, "12");
  TotalVblanks = 0;
  item.Update();
  EXPECT_STREQ(item.columns[1].text, "12_");
  EXPECT_EQ(item.columns[1].x, 140);
  TotalVblanks = 16;  // the cursor's dark half-second
  item.Update();
  EXPECT_STREQ(item.columns[1].text, "12");
  // The maximum caps what is typed; a longer buffer is cut.
  item.digitsOnly = 0;
  item.noBlanks = 1;
  strcpy(buffer, "ABCDEFG");
  item.Update();
  EXPECT_STREQ(buffer, "ABCDE");
  Key(57, true);
  item.Update();
  EXPECT_STREQ(buffer, "ABCDE");
  Key(57, false);
  item.highlighted = 0;
  item.Update();
  EXPECT_STREQ(item.columns[1].text, "ABCDE");
}
