// The trick configuration window: key tables and symbols, the combinations of each category,
// specials and their buttons, the specials limit, buying and declining, and the tricks of
// hidden characters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/pad.h"
#include "frontend/shell.h"
#include "frontend/trickwindow.h"
#include "modes/career.h"
#include "modes/careerrules.h"
#include "skater/skatermanager.h"
#include "skater/trickdb.h"
#include "tests/frontend/skaterview_fixture.h"

namespace {

// Tests the trick window by setting pad presses and calling HandleInput, which moves it between
// the category, combination, trick and dialog states. SetUp empties one career record, and the
// tests add their own tricks to the window's database. Choose and Pick bring the window to a
// wanted state, after which the lists, the record, the sounds and the log are checked. A trick has
// two numbers that must not be mixed up: the record stores its database index, while the trick
// list uses its key as the item id.
constexpr int kRow = 0;
constexpr int kHiddenRow = 11;  // roster flags 0x40

class TrickWindowTest : public qvskater::SkaterScreenTest {
 protected:
  void SetUp() override {
    for (const char* fnt : {"q9menu1.fnt", "q9symbol.fnt", "q9skata2.fnt"}) extra.push_back({fnt, qvfront::MenuFontFile()});
    SkaterScreenTest::SetUp();
    ActivePlayer = 0;
    record = Career_GetProgress(kRow);
    memset(record->tricksOwned, 0, sizeof record->tricksOwned);
    // A byte of 255 marks an empty place, here and in the two special arrays below. It is also the
    // value expected again after a special is removed.
    memset(record->trickSlots, 255, sizeof record->trickSlots);
    memset(record->specialTricks, 255, sizeof record->specialTricks);
    memset(record->specialKeys, 255, sizeof record->specialKeys);
    record->moneyToSpend = 0;
    // The profile table is global and this field decides which tricks are offered, so it is fixed
    // for the test and put back in TearDown.
    savedAvailable = GSkaterProfiles[kHiddenRow].available;
    GSkaterProfiles[kHiddenRow].available = 0;
  }
  void TearDown() override {
    GSkaterProfiles[kHiddenRow].available = savedAvailable;
    SkaterScreenTest::TearDown();
  }

  // Adds a trick to the window's own database; its key is its script offset.
  int Add(CTrickWindow& w, const char* name, int flags, int cost, int key) {
    w.trickDb->AddTrick(name, static_cast<uint16_t>(flags), cost, static_cast<uint16_t>(key), 0);
    // A new trick goes to the end of the database, so its index is the count less one.
    return w.trickDb->GetNumTricks() - 1;
  }
  // Ownership is one bit per trick in words of 32: index 37 is bit 5 of word 1.
  void Own(int index) { record->tricksOwned[index >> 5] |= 1u << (index & 31); }
  // Cross on the category, then on the combination.
  void Choose(CTrickWindow& w, int category, int combo = -2) {
    // Only works from the category state, so a test has to step back with triangle before it calls
    // Choose again.
    w.categoryMenu->Highlight(category);
    Press(0, PAD_CROSS);
    w.HandleInput();
    ASSERT_EQ(w.state, CTrickWindow::STATE_COMBOS);
    // -2 means to stop at the combinations. -1 could not serve as the default because it is the id
    // of the list's "Done" entry.
    if (combo == -2) return;
    w.comboMenu->Highlight(combo);
    Press(0, PAD_CROSS);
    w.HandleInput();
    ASSERT_EQ(w.state, CTrickWindow::STATE_TRICKS);
  }
  // Cross on a trick of the list.
  void Pick(CTrickWindow& w, int key) {
    w.trickMenu->Highlight(key);
    Press(0, PAD_CROSS);
    w.HandleInput();
  }
  // Keeps the order of the items, so comparing the result also checks the sorting and the closing
  // -1.
  static std::vector<int> Ids(CScrollMenu* menu) {
    std::vector<int> ids;
    for (int i = 0; i < menu->itemCount; i++) ids.push_back(menu->items[i]->id);
    return ids;
  }
  static bool Selectable(CScrollMenu* menu, int id) {
    for (int i = 0; i < menu->itemCount; i++)
      if (menu->items[i]->id == id) return menu->items[i]->selectable != 0;
    // A fatal assertion needs a function returning void, so the missing item is reported this way
    // and false is returned.
    ADD_FAILURE() << "no item " << id;
    return false;
  }
  // The cast is unchecked, so this may only be given menus whose items are CColumnItem.
  static std::string Column(CScrollMenu* menu, int id, int column) {
    for (int i = 0; i < menu->itemCount; i++)
      if (menu->items[i]->id == id) return static_cast<CColumnItem*>(menu->items[i])->columns[column].text;
    return "?";
  }

  SCharacterProgress* record = nullptr;
  int32_t savedAvailable = 0;
};

TEST(TrickKeys, TablesAndSymbols) {
  // Both tables carry one row past their row count, and it starts with 0 to mark the end.
  EXPECT_EQ(GTrickSlotKeys[TRICK_SLOT_ROWS][0], 0);
  EXPECT_EQ(GSpecialTrickKeys[TRICK_SPECIAL_ROWS][0], 0);
  struct {
    const int16_t* row;
    const char* symbols;
  } cases[] = {
      {GTrickSlotKeys[0], "GA"},    {GTrickSlotKeys[5], "HHA"},   {GTrickSlotKeys[7], "ID"},
      {GTrickSlotKeys[21], "JB"},   {GTrickSlotKeys[25], "EED"},  {GTrickSlotKeys[29], "EEB"},
      {GSpecialTrickKeys[0], "GFA"}, {GSpecialTrickKeys[11], "EHA"}, {GSpecialTrickKeys[12], "GFD"},
      {GSpecialTrickKeys[35], "EHB"},
  };
  for (const auto& c : cases) {
    char out[8];
    Trick_KeysToSymbols(c.row, out, sizeof out);
    EXPECT_STREQ(out, c.symbols);
  }
  // Two keys before the 0 give one symbol between them, and the 13 after it adds nothing, so the
  // text can be shorter than the row.
  const int16_t odd[6] = {3, 11, 0, 13, 0, 0};
  char out[8];
  Trick_KeysToSymbols(odd, out, sizeof out);
  EXPECT_STREQ(out, "C");
  // Column 4 of a special's row holds a category bit with the same values as CategoryBits below:
  // 0x0400 is 1024 for flips and 0x0200 is 512 for grabs.
  EXPECT_EQ(GSpecialTrickKeys[12][4], 0x0400);
  EXPECT_EQ(GSpecialTrickKeys[24][4], 0x0200);
  EXPECT_EQ(CTrickWindow::CategoryBits(TRICKCAT_FLIP), 1024);
  EXPECT_EQ(CTrickWindow::CategoryBits(TRICKCAT_GRAB), 512);
  EXPECT_EQ(CTrickWindow::CategoryBits(TRICKCAT_SPECIAL), 0x8000);
}

TEST_F(TrickWindowTest, EachCategoryOffersItsCombinationsAndContinueEnds) {
  CTrickWindow w(0, 0);
  struct {
    int category;
    // Combination rows double as menu ids, with -1 last for "Done". Flips and grabs each take two
    // separate runs, such as 6 to 13 and 22 to 25, so a category can't be tested as one range.
    std::vector<int> rows;
  } cases[] = {
      {TRICKCAT_FLIP, {6, 7, 8, 9, 10, 11, 12, 13, 22, 23, 24, 25, -1}},
      {TRICKCAT_GRAB, {14, 15, 16, 17, 18, 19, 20, 21, 26, 27, 28, 29, -1}},
      {TRICKCAT_LIP, {0, 1, 2, 3, -1}},
  };
  for (const auto& c : cases) {
    Choose(w, c.category);
    EXPECT_EQ(Ids(w.comboMenu), c.rows) << c.category;
    Press(0, PAD_TRIANGLE);
    w.HandleInput();
    EXPECT_EQ(w.state, CTrickWindow::STATE_CATEGORIES);
  }
  Choose(w, TRICKCAT_SPECIAL);
  EXPECT_EQ(w.comboMenu->itemCount, TRICK_SPECIAL_ROWS + 1);
  // Square on "Done" is refused; back, then "Continue" ends the window and back out gives 2.
  w.comboMenu->Highlight(-1);
  Press(0, PAD_SQUARE);
  w.HandleInput();
  // 146 is the sound of a refusal; 147, checked in later tests, follows a removal or a declined
  // purchase.
  EXPECT_EQ(w.lastSound, 146);
  Press(0, PAD_TRIANGLE);
  w.HandleInput();
  w.categoryMenu->Highlight(TRICKCAT_CONTINUE);
  Press(0, PAD_CROSS);
  EXPECT_EQ(w.HandleInput(), 1);
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(w.HandleInput(), 2);
}

TEST_F(TrickWindowTest, TriangleSpecialsGoOnlyOnTriangleCombinations) {
  CTrickWindow w(0, 0);
  const int triangle = Add(w, "big air", TRICKWIN_SPECIAL | TRICKWIN_TRIANGLE, 0, 100);
  Add(w, "long grab", TRICKWIN_SPECIAL | TRICKWIN_GRAB, 0, 102);
  // Lacks the special flag, so it must not turn up in the lists checked below.
  Add(w, "plain flip", TRICKWIN_FLIP, 0, 104);
  Own(triangle);
  struct {
    int combo;
    // Combinations 11 and 12 are neighbours on either side of the change from triangle to other
    // buttons. The trick that doesn't fit stays in the list but can't be selected.
    bool triangleOk, otherOk;
  } cases[] = {{0, true, false}, {11, true, false}, {12, false, true}, {24, false, true}};
  for (const auto& c : cases) {
    Choose(w, TRICKCAT_SPECIAL, c.combo);
    EXPECT_EQ(Ids(w.trickMenu), (std::vector<int>{100, 102, -1}));
    EXPECT_EQ(Selectable(w.trickMenu, 100), c.triangleOk) << c.combo;
    EXPECT_EQ(Selectable(w.trickMenu, 102), c.otherOk) << c.combo;
    // Two steps back, from the tricks to the combinations and on to the categories, where the next
    // Choose begins.
    Press(0, PAD_TRIANGLE);
    w.HandleInput();
    Press(0, PAD_TRIANGLE);
    w.HandleInput();
  }
  // Put on a triangle combination, it shows there; square removes it again.
  Choose(w, TRICKCAT_SPECIAL, 3);
  Pick(w, 100);
  EXPECT_EQ(w.state, CTrickWindow::STATE_COMBOS);  // owned: no purchase
  // The two arrays are read in pairs: the trick's index in one and its combination at the same
  // position in the other. The pair takes the first free position, 0, and not position 3.
  EXPECT_EQ(record->specialTricks[0], triangle);
  EXPECT_EQ(record->specialKeys[0], 3);
  w.HandleInput();
  EXPECT_EQ(Column(w.comboMenu, 3, 1), "big air");
  EXPECT_EQ(Column(w.comboMenu, 4, 1), "Empty");
  w.comboMenu->Highlight(3);
  Press(0, PAD_SQUARE);
  w.HandleInput();
  EXPECT_EQ(w.lastSound, 147);
  EXPECT_EQ(record->specialTricks[0], 255);
}

TEST_F(TrickWindowTest, ASixthSpecialIsRefusedAndTheCountBlinks) {
  CTrickWindow w(0, 0);
  // All six are owned and cost nothing, so neither price nor ownership can explain the refusal.
  // Keys go up by 2, which makes the sixth 200 + 2 * 5 = 210, the one picked below.
  for (int i = 0; i < 6; i++) Own(Add(w, ("special " + std::to_string(i)).c_str(), TRICKWIN_SPECIAL, 0, 200 + 2 * i));
  for (int i = 0; i < 5; i++) {
    record->specialTricks[i] = static_cast<uint8_t>(i);
    // The five specials sit on combinations 12 to 16. Combination 20 is empty, so the pick would
    // add a sixth rather than replace one.
    record->specialKeys[i] = static_cast<uint8_t>(12 + i);
  }
  uint8_t before[10];
  memcpy(before, record->specialTricks, 10);
  Choose(w, TRICKCAT_SPECIAL, 20);
  Pick(w, 210);
  EXPECT_EQ(w.lastSound, 146);
  EXPECT_TRUE(Logged("too many specials\n"));
  EXPECT_EQ(memcmp(before, record->specialTricks, 10), 0);
  // The count is hidden three times for ten frames.
  int hiddenFrames = 0, hides = 0;
  bool wasHidden = false;
  for (int frame = 0; frame < 100; frame++) {
    w.status->Update();
    const bool hidden = w.status->specialsCount->hidden != 0;
    hiddenFrames += hidden;
    // Counts only the change from shown to hidden, so ten hidden frames in a row are one hide.
    // Without this, 30 hidden frames could not be told apart from a single long gap.
    hides += hidden && !wasHidden;
    wasHidden = hidden;
  }
  EXPECT_EQ(hiddenFrames, 30);
  EXPECT_EQ(hides, 3);
  EXPECT_STREQ(w.status->specialsCount->Text(), "5 of 5");
}

TEST_F(TrickWindowTest, BuyingPaysOnceAndAssignsWhileDecliningChangesNothing) {
  CTrickWindow w(0, 0);
  const int kickflip = Add(w, "kickflip", TRICKWIN_FLIP, 500, 300);
  Add(w, "dear flip", TRICKWIN_FLIP, 5000, 302);
  // Lies between the two prices, so one flip can be paid for and the other can't.
  record->moneyToSpend = 1200;
  Choose(w, TRICKCAT_FLIP, 8);
  EXPECT_EQ(Column(w.trickMenu, 300, 1), "$500");
  // Too dear: refused, no question.
  Pick(w, 302);
  EXPECT_EQ(w.lastSound, 146);
  EXPECT_EQ(w.state, CTrickWindow::STATE_TRICKS);
  EXPECT_EQ(w.dialog, nullptr);
  // Declined: back to the list, nothing spent or set.
  Pick(w, 300);
  ASSERT_EQ(w.state, CTrickWindow::STATE_DIALOG);
  ASSERT_NE(w.dialog, nullptr);
  EXPECT_STREQ(w.dialog->lines[0], "Spend $500 on kickflip?");
  // Entry 0 of the question is no and entry 1 is yes.
  w.dialog->Select(0);
  Press(0, PAD_CROSS);
  w.HandleInput();
  EXPECT_EQ(w.state, CTrickWindow::STATE_TRICKS);
  EXPECT_EQ(w.lastSound, 147);
  EXPECT_EQ(record->moneyToSpend, 1200);
  EXPECT_FALSE(Career_HasTrick(record, kickflip));
  EXPECT_EQ(record->trickSlots[8], 255);
  // Bought: paid once, owned and on the combination, which stays highlighted.
  Pick(w, 300);
  w.dialog->Select(1);
  Press(0, PAD_CROSS);
  w.HandleInput();
  EXPECT_EQ(w.state, CTrickWindow::STATE_COMBOS);
  EXPECT_EQ(w.dialog, nullptr);
  EXPECT_EQ(record->moneyToSpend, 700);
  EXPECT_TRUE(Career_HasTrick(record, kickflip));
  // The slot holds the database index, not the key 300, which would not fit in a byte.
  EXPECT_EQ(record->trickSlots[8], kickflip);
  w.HandleInput();
  EXPECT_EQ(Column(w.comboMenu, 8, 1), "kickflip");
  // The trick list can still be read while the combinations are up, and its price has given way to
  // the new state.
  EXPECT_EQ(Column(w.trickMenu, 300, 1), "Available");
  // Owned now: putting it on another combination costs nothing.
  w.comboMenu->Highlight(10);
  Press(0, PAD_CROSS);
  w.HandleInput();
  Pick(w, 300);
  EXPECT_EQ(w.state, CTrickWindow::STATE_COMBOS);
  EXPECT_EQ(record->moneyToSpend, 700);
  EXPECT_EQ(record->trickSlots[10], kickflip);
}

TEST_F(TrickWindowTest, HiddenCharactersTricksWaitExceptInTheOtherKindsPass) {
  CTrickWindow w(0, 0);
  Add(w, "plain flip", TRICKWIN_FLIP, 0, 400);
  Add(w, "hidden flip", TRICKWIN_FLIP | 0x40, 0, 402);
  Add(w, "plain grab", TRICKWIN_GRAB, 0, 404);
  Add(w, "hidden grab", TRICKWIN_GRAB | 0x40, 0, 406);
  // The special flag outweighs the grab flag: this trick appears in neither the flip list nor the
  // grab list below.
  Add(w, "grab special", TRICKWIN_GRAB | TRICKWIN_SPECIAL, 0, 408);
  Choose(w, TRICKCAT_FLIP);
  // The category's own kind comes first and the other kind after it. Only the first part leaves
  // out hidden characters' tricks, so 402 is missing while 406, a hidden grab, is listed.
  EXPECT_EQ(Ids(w.trickMenu), (std::vector<int>{400, 404, 406, -1}));
  EXPECT_TRUE(Logged("hidden flip was not available\n"));
  Press(0, PAD_TRIANGLE);
  w.HandleInput();
  Choose(w, TRICKCAT_GRAB);
  // The same rule turned round: now 406 is held back and 402 is offered in the second part.
  EXPECT_EQ(Ids(w.trickMenu), (std::vector<int>{404, 400, 402, -1}));
  Press(0, PAD_TRIANGLE);
  w.HandleInput();
  // Once that character may be chosen its tricks join the first part.
  GSkaterProfiles[kHiddenRow].available = 1;
  Choose(w, TRICKCAT_FLIP);
  EXPECT_EQ(Ids(w.trickMenu), (std::vector<int>{400, 402, 404, 406, -1}));
  EXPECT_TRUE(Trick_IsAvailable(kRow, 0x40));
  GSkaterProfiles[kHiddenRow].available = 0;
  EXPECT_FALSE(Trick_IsAvailable(kRow, 0x40));
  // A trick without a hidden character's bit passes even while that character is locked.
  EXPECT_TRUE(Trick_IsAvailable(kRow, TRICKWIN_FLIP));
  // No roster row carries 0x100: such tricks with 0x10 are never offered.
  EXPECT_FALSE(Trick_IsAvailable(kRow, 0x0110));
}

}  // namespace
