// Menus and their items: pad directions, the plain menu's layout and wrapping navigation over
// items that cannot be highlighted, the scrolling menu's window, and the value, choice, title,
// dots and slider items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Pc/timer.h"
#include "frontend/menu.h"
#include "modes/career.h"
#include "render/rect.h"
#include "skater/skatermanager.h"
#include "tests/frontend/frontfixture.h"

namespace {

using qvfront::FrontTest;

class MenuTest : public FrontTest {
 protected:
  CMenuProperties* props = nullptr;
  std::vector<CMenuItem*> owned;

  void SetUp() override {
    FrontTest::SetUp();
    props = new CMenuProperties();
    props->CopyFont(font);
  }
  std::vector<CBmpImage*> images;
  // Images live in the pool: the quads they draw point back at their texture nodes.
  CBmpImage* Image(const char* name) {
    images.push_back(new CBmpImage(name, 1, 0, 0));
    return images.back();
  }
  void TearDown() override {
    for (CMenuItem* item : owned) delete item;
    for (CBmpImage* image : images) delete image;
    delete props;
    FrontTest::TearDown();
  }
  template <typename T>
  T* Keep(T* item) {
    owned.push_back(item);
    return item;
  }
  CTextItem* Text(int id, const char* text, bool selectable = true) {
    CTextItem* item = Keep(new CTextItem(id, text, props));
    item->selectable = selectable;
    return item;
  }
  // The records at the front entry in linking order (the last one linked first).
  std::vector<SPrimHeader*> FrontRecords() {
    std::vector<SPrimHeader*> out;
    const uint8_t* start = reinterpret_cast<uint8_t*>(pDoubleBuffer->OT);
    for (SPrimHeader* h = pDoubleBuffer->OT[0].link.get(); h && out.size() < 10000; h = h->next.get()) {
      const uint8_t* p = reinterpret_cast<uint8_t*>(h);
      if (p >= start && p < start + sizeof(SOTEntry) * Db_GetOTLength()) break;
      out.insert(out.begin(), h);
    }
    return out;
  }
};

}  // namespace

TEST_F(MenuTest, DirectionsComeFromThePressedBytesAndAreCleared) {
  Press(0, PAD_UP);
  Press(1, PAD_LEFT);
  EXPECT_EQ(Menu_GetDirection(-1), MENU_LEFT);  // pad 2's wins
  EXPECT_FALSE(Pressed(0, PAD_UP));
  EXPECT_FALSE(Pressed(1, PAD_LEFT));
  Press(0, PAD_DOWN);
  Press(1, PAD_RIGHT);
  EXPECT_EQ(Menu_GetAnyDirection(), MENU_DOWN);
  EXPECT_TRUE(Pressed(1, PAD_RIGHT));  // left for later
  EXPECT_EQ(Menu_GetAnyDirection(), MENU_RIGHT);
  EXPECT_EQ(Menu_GetAnyDirection(), MENU_NONE);
  // Left, right, up, down: the first set is taken, the others wait.
  Press(0, PAD_DOWN);
  Press(0, PAD_RIGHT);
  EXPECT_EQ(Menu_GetDirection(0), MENU_RIGHT);
  EXPECT_EQ(Menu_GetDirection(0), MENU_DOWN);
  EXPECT_EQ(Menu_GetDirection(1), MENU_NONE);
}

TEST_F(MenuTest, APlainMenuWrapsAndSkipsItemsThatCannotBeHighlighted) {
  CMenu menu(0, 0, 512, 240, 1, 1, 4, 0);
  auto* title = Keep(new CTitleItem(-1, "TITLE", props, 1));
  menu.AddItem(title);
  menu.AddItem(Text(10, "A"));
  menu.AddItem(Text(11, "B", false));
  menu.AddItem(Text(12, "C"));
  menu.AddItem(Text(13, "D"));
  menu.Layout();
  EXPECT_EQ(menu.GetHighlightedId(), 10);  // the title is passed over
  struct Step {
    int direction, id;
  } steps[] = {{MENU_DOWN, 12}, {MENU_DOWN, 13}, {MENU_DOWN, 10}, {MENU_UP, 13}, {MENU_UP, 12},
               {MENU_UP, 10},   {MENU_LEFT, 10}, {MENU_NONE, 10}};
  for (const Step& s : steps) {
    menu.HandleInput(s.direction);
    EXPECT_EQ(menu.GetHighlightedId(), s.id) << s.direction;
    int lit = 0;
    for (CMenuItem* item : owned) lit += item->highlighted;
    EXPECT_EQ(lit, 1);
  }
  EXPECT_TRUE(Logged("Highlighted is 1"));  // the base item's adjust
  // A newly highlighted item starts its zoom; one that stays does not.
  menu.HandleInput(MENU_DOWN);
  EXPECT_EQ(menu.items[3]->zoomCounter, 4);
  menu.items[3]->zoomCounter = 0;
  menu.HandleInput(MENU_NONE);
  EXPECT_EQ(menu.items[3]->zoomCounter, 0);
  menu.Highlight(13);
  EXPECT_EQ(menu.GetHighlightedId(), 13);
  menu.Highlight(99);
  EXPECT_TRUE(Logged("requested item does not exist"));
  EXPECT_EQ(menu.GetHighlightedId(), 13);
  menu.HighlightFirst();
  EXPECT_EQ(menu.GetHighlightedId(), 10);
  EXPECT_EQ(title->mouseMask, PADBIT_CROSS);
}

TEST_F(MenuTest, APlainMenuLaysItsItemsOutAsTheirBoundingBox) {
  CMenu menu(100, 20, 300, 200, 1, 1, 4, 1);
  CTextItem* a = Text(1, "AB");
  CTextItem* b = Text(2, "ABCDEF");
  menu.AddItem(a);
  menu.AddItem(b);
  menu.HighlightFirst();
  menu.Layout();
  const int h = a->height;
  const int total = 2 * (h + 4);
  EXPECT_EQ(menu.height, total);
  EXPECT_EQ(menu.width, b->width);
  EXPECT_EQ(menu.y, 20 + (200 - total) / 2);
  EXPECT_EQ(menu.x, 100 + 150 - b->width / 2);
  EXPECT_EQ(a->x, menu.x + menu.width / 2 - a->width / 2);
  EXPECT_EQ(a->y, menu.y);
  EXPECT_EQ(b->y, menu.y + h + 4);
  EXPECT_EQ(a->justification, 1);
  EXPECT_EQ(a->zoomFlag, 1);
  const int x = menu.x, y = menu.y;
  menu.Layout();  // a second layout changes nothing
  EXPECT_EQ(menu.x, x);
  EXPECT_EQ(menu.y, y);
  EXPECT_EQ(a->x, x + menu.width / 2 - a->width / 2);
  // Left-aligned items sit after the gap and twice the cursor's width.
  auto* arrow = Image("arrow.bmp");
  CMenu left(50, 30, 300, 200, 0, 0, 2, 0);
  CTextItem* c = Text(3, "C");
  left.AddItem(c);
  left.SetCursors(arrow, nullptr, 6);
  left.Layout();
  EXPECT_EQ(c->x, 50 + 6 + 2 * 8);
  EXPECT_EQ(c->y, 30);
  EXPECT_EQ(c->justification, 0);
}

TEST_F(MenuTest, AMenuHoldsNinetySixItems) {
  CMenu menu(0, 0, 512, 240, 0, 0, 0, 0);
  CScrollMenu scroll(0, 0, 512, 100, 0, 4, 0, 0);
  CTextItem* item = Text(1, "A");
  for (int i = 0; i < 96; i++) {
    menu.AddItem(item);
    scroll.AddItem(item);
  }
  EXPECT_FALSE(Logged("Out of menu slots"));
  menu.AddItem(item);
  scroll.AddItem(item);
  EXPECT_TRUE(Logged("Out of menu slots"));
  EXPECT_EQ(menu.itemCount, 96);
  EXPECT_EQ(scroll.itemCount, 96);
}

TEST_F(MenuTest, AScrollingMenuStopsAtItsEndsAndGlidesItsWindowToTheHighlight) {
  props->highlightedScale = 4096;  // rows 10 high
  CScrollMenu menu(80, 60, 352, 50, 0, 4, 2, 0);
  std::vector<CTextItem*> rows;
  for (int i = 0; i < 8; i++) {
    rows.push_back(Text(i, "ROW"));
    menu.AddItem(rows.back());
  }
  rows[3]->selectable = 0;
  const int pitch = rows[0]->height + 2;  // 12
  ASSERT_EQ(pitch, 12);
  EXPECT_EQ(menu.offsets[5], 5 * pitch);
  EXPECT_EQ(rows[0]->mouseMask, PADBIT_CROSS);
  menu.HighlightFirst();
  menu.Layout();
  // The window becomes a whole number of rows: 5 rows reach 60, less the last spacing.
  EXPECT_EQ(menu.height, 58);
  EXPECT_EQ(menu.windowBottom, 58);
  menu.HandleInput(MENU_UP);  // no wrap
  EXPECT_EQ(menu.GetHighlightedId(), 0);
  for (int i = 0; i < 7; i++) menu.HandleInput(MENU_DOWN);
  EXPECT_EQ(menu.GetHighlightedId(), 7);
  menu.HandleInput(MENU_DOWN);
  EXPECT_EQ(menu.GetHighlightedId(), 7);
  menu.HandleInput(MENU_UP);
  menu.HandleInput(MENU_UP);
  menu.HandleInput(MENU_UP);
  EXPECT_EQ(menu.GetHighlightedId(), 4);  // 3 is passed over
  menu.HandleInput(MENU_DOWN);
  menu.HandleInput(MENU_DOWN);
  EXPECT_EQ(menu.GetHighlightedId(), 6);
  // Row 6 ends at 82: the window glides down 4 a frame until it ends there.
  std::vector<int> tops;
  for (int i = 0; i < 8; i++) {
    menu.UpdateItems();
    tops.push_back(menu.windowTop);
  }
  EXPECT_EQ(tops, (std::vector<int>{4, 8, 12, 16, 20, 24, 24, 24}));
  EXPECT_EQ(menu.windowBottom, 82);
  EXPECT_EQ(rows[6]->y, 60 - 24 + 6 * pitch);
  // Back to the top: up by the step, never past the item.
  menu.Highlight(1);
  for (int i = 0; i < 4; i++) menu.UpdateItems();
  EXPECT_EQ(menu.windowTop, 12);
  for (int i = 0; i < 4; i++) menu.UpdateItems();
  EXPECT_EQ(menu.windowTop, pitch);
  EXPECT_EQ(menu.windowBottom, pitch + 58);
}

TEST_F(MenuTest, AScrollingMenuDrawsOnlyTheRowsNearItsWindowEachClipped) {
  props->highlightedScale = 4096;
  CScrollMenu menu(80, 60, 352, 50, 0, 4, 2, 0);
  for (int i = 0; i < 12; i++) menu.AddItem(Text(i, "R"));
  menu.HighlightFirst();
  menu.Layout();
  menu.Draw();
  // Rows 0..4 lie within the window height of its top (rows at y 60..108): one glyph and one
  // clip each, after the full-screen draw area.
  const std::vector<SPrimHeader*> records = FrontRecords();
  int glyphs = 0, areas = 0;
  for (SPrimHeader* h : records) {
    if (h->code == PRIM_DRAW_AREA) areas++;
    else if ((h->code & 0xFC) == PRIM_TEX_QUAD) glyphs++;
  }
  EXPECT_EQ(glyphs, 5);
  EXPECT_EQ(areas, 6);
}

TEST_F(MenuTest, ValueItemsClampAndRepeatWhileHeld) {
  auto* item = Keep(new CValueItem(5, "VOL", 9, 0, 10, 120, props, nullptr, nullptr, nullptr));
  EXPECT_STREQ(item->columns[1].text, "9");
  EXPECT_EQ(item->columns[1].x, 120);
  item->Adjust(MENU_RIGHT);
  item->Adjust(MENU_RIGHT);
  EXPECT_EQ(item->GetValue(), 10);
  EXPECT_STREQ(item->columns[1].text, "10");
  item->highlighted = 1;
  Pads[0].buttons[PAD_RIGHT].held = 1;
  for (int i = 0; i < 40; i++) item->RepeatAdjust();
  EXPECT_EQ(item->GetValue(), 10);
  EXPECT_STREQ(item->columns[1].text, "10");
  Pads[0].buttons[PAD_RIGHT].held = 0;
  // Held left: one step on the press, the next 16 calls later, then one every 4.
  item->Adjust(MENU_LEFT);
  Pads[0].buttons[PAD_LEFT].held = 1;
  std::vector<int> stepsAt;
  int last = item->GetValue();
  for (int call = 1; call <= 24; call++) {
    item->RepeatAdjust();
    if (item->GetValue() != last) stepsAt.push_back(call);
    last = item->GetValue();
  }
  EXPECT_EQ(stepsAt, (std::vector<int>{16, 20, 24}));
  EXPECT_EQ(item->GetValue(), 6);
  item->highlighted = 0;
  item->RepeatAdjust();
  EXPECT_EQ(item->GetValue(), 6);
}

TEST_F(MenuTest, ChoiceItemsCycleThroughTheirChoices) {
  const char* texts[] = {"SOUND", "ON", "OFF"};
  auto* item = Keep(new CChoiceItem(3, props, texts, 3, 1));
  EXPECT_STREQ(item->texts[0], "SOUND ");
  EXPECT_STREQ(item->texts[2], "OFF");
  EXPECT_EQ(item->textKind, 0);
  props->font.scale = props->highlightedScale;
  EXPECT_EQ(item->width, props->font.GetTextWidth("SOUND ") + props->font.GetTextWidth("ON ") +
                             props->font.GetTextWidth("OFF"));
  const int steps[][2] = {{MENU_RIGHT, 2}, {MENU_RIGHT, 1}, {MENU_LEFT, 2}, {MENU_LEFT, 1}};
  for (const auto& s : steps) {
    item->Adjust(s[0]);
    EXPECT_EQ(item->state, s[1]);
  }
}

TEST_F(MenuTest, TextItemsMeasureAtTheHighlightedScaleAndZoomBackToNormal) {
  CTextItem* item = Text(1, "ABC");
  props->font.scale = 4900;
  EXPECT_EQ(item->width, props->font.GetTextWidth("ABC"));
  EXPECT_EQ(item->height, props->font.GetTextHeight("A"));
  item->SetText("ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFG");
  EXPECT_TRUE(Logged("String too long for menu"));
  EXPECT_EQ(std::string(item->text).size(), 31u);
  item->highlighted = 1;
  item->zoomFlag = 1;
  item->zoomCounter = 4;
  std::vector<int> scales;
  for (int i = 0; i < 6; i++) {
    item->Draw();
    scales.push_back(props->font.scale);
  }
  EXPECT_EQ(scales, (std::vector<int>{4900, 4699, 4498, 4297, 4096, 4096}));
  EXPECT_EQ(props->font.red, 182);
  item->highlighted = 0;
  item->Draw();
  EXPECT_EQ(props->font.red, 122);
  item->selectable = 0;
  item->Draw();
  EXPECT_EQ(props->font.red, 64);
  auto* title = Keep(new CTitleItem(-2, "T", props, 1));
  EXPECT_EQ(title->selectable, 0);
  EXPECT_EQ(title->height, title->textHeight * 3 / 2);
}

TEST_F(MenuTest, ADotsBarShowsSteadyPulsingAndDimDots) {
  auto* dots = Image("dots.bmp");
  CDotsBar bar(dots, 5, 10);
  bar.SetValues(3, 5);
  EXPECT_TRUE(dots->tinted);
  bar.pulse = 24;  // folded: 6 -> grey 64 + 6 x 64 / 15 = 89
  bar.DrawDots(100, 50);
  EXPECT_EQ(bar.pulse, 23);
  const std::vector<SPrimHeader*> r = FrontRecords();
  ASSERT_EQ(r.size(), 8u);
  EXPECT_EQ(r[0]->code, PRIM_DRAW_AREA);
  EXPECT_EQ(r[7]->code, PRIM_DRAW_AREA);
  const int greys[3] = {128, 89, 32};
  const int spans[3][2] = {{100, 36}, {136, 24}, {160, 60}};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ((r[1 + 2 * i]->code & 0xFC), PRIM_TEX_QUAD) << i;
    EXPECT_EQ(r[1 + 2 * i]->r, greys[i]) << i;
    auto* area = reinterpret_cast<SPrimDrawArea*>(r[2 + 2 * i]);
    ASSERT_EQ(r[2 + 2 * i]->code, PRIM_DRAW_AREA);
    EXPECT_EQ(area->x, spans[i][0]) << i;
    EXPECT_EQ(area->w, spans[i][1]) << i;
  }
  bar.pulse = 1;
  bar.DrawDots(0, 0);
  EXPECT_EQ(bar.pulse, 30);
}

TEST_F(MenuTest, ASliderAtItsBaseRefusesLeftAndStaysInRange) {
  auto* dots = Image("dots.bmp");
  auto* slider = Keep(new CSliderItem(2, "AIR", props, dots, 4, nullptr, nullptr));
  EXPECT_EQ(slider->maximum, 10);
  EXPECT_EQ(slider->base, 4);
  slider->Adjust(MENU_LEFT);
  EXPECT_EQ(slider->value, 4);
  // The career refuses the point: the current character's stat is already at the top.
  SCharacterProgress* progress = Career_GetProgress(GSkaterManager.GetCurrentSkater());
  const int8_t savedStat = progress->stats[2];
  progress->stats[2] = 10;
  slider->Adjust(MENU_RIGHT);
  progress->stats[2] = savedStat;
  EXPECT_EQ(slider->value, 4);
  slider->SetValues(2, 4);
  slider->Adjust(MENU_LEFT);
  EXPECT_EQ(slider->value, 3);
  EXPECT_FALSE(Logged("value is out of range"));
  // The slider in a menu: deleted through the item it is.
  CMenuItem* asItem = slider;
  EXPECT_EQ(asItem->id, 2);
  slider->highlighted = 1;
  slider->pulse = 20;
  slider->Draw();
  EXPECT_EQ(slider->pulse, 18);  // twice as fast as a bare bar
}
