/*
 * Lets a player assign, buy and remove the tricks of each key combination, as a state machine over
 * categories, combinations, tricks and a purchase dialog. HandleInput calls the handler of the
 * current state, which reads the pad, moves and draws its own menu or dialog and may change the
 * state. Choosing a category builds the combination and trick menus together; their item ids lead
 * back to key table rows and trick keys. The highlights in the category and combination menus
 * serve as the current selection, so code that assigns or removes a trick needs those menus alive.
 * Results go into the current skater's progress record.
 */
#include "frontend/trickwindow.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Pc/log.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "modes/career.h"
#include "modes/careerrules.h"
#include "render/image.h"
#include "render/rect.h"
#include "skater/skatermanager.h"
#include "skater/trickdb.h"
#include "skater/trickfile.h"

extern int ActivePlayer;

namespace {

// Short names keep the key table below readable, and the int16_t base lets them stand in its rows
// without narrowing.
enum : int16_t {
  U = TRICKKEY_UP,
  D = TRICKKEY_DOWN,
  L = TRICKKEY_LEFT,
  R = TRICKKEY_RIGHT,
  UL = TRICKKEY_UP_LEFT,
  UR = TRICKKEY_UP_RIGHT,
  DL = TRICKKEY_DOWN_LEFT,
  DR = TRICKKEY_DOWN_RIGHT,
  CI = TRICKKEY_CIRCLE,
  SQ = TRICKKEY_SQUARE,
  TR = TRICKKEY_TRIANGLE,
};

constexpr int kVolume = 8192;
enum { kSoundMove = 144, kSoundAccept = 145, kSoundRefuse = 146, kSoundRemove = 147 };
// Marks an empty entry in the record's specialTricks and trickSlots; assigning it is how a trick
// is removed.
constexpr int kNoTrick = 255;
// Serves both as the id of the "Done" items and as HighlightedId's answer when nothing is
// highlighted, so either case leads out of a list or is refused.
constexpr int kDoneId = -1;

// Builds the special combinations at compile time: for each of three buttons, the 12 ordered pairs
// of two different directions, 36 rows in all. A row holds the key count, up to three keys and a
// flag word for the button. The row after the last stays all zero and ends the table.
struct SSpecialTable {
  int16_t rows[TRICK_SPECIAL_ROWS + 1][TRICK_KEY_ROW_WORDS];
  constexpr SSpecialTable() : rows() {
    // The order of these arrays fixes the row numbers, and a row number is what the record stores
    // in specialKeys. Reordering them would make stored specials point at other combinations.
    const int16_t dirs[4] = {U, R, D, L};
    const int16_t buttons[3] = {TR, SQ, CI};
    const int16_t flags[3] = {0x0800, 0x0400, 0x0200};
    for (int b = 0; b < 3; b++) {
      int n = 0;
      for (int first = 0; first < 4; first++)
        for (int second = 0; second < 4; second++) {
          if (second == first) continue;
          // Right then up with square has b = 1 and is the fourth pair, n = 3, so it lands in row
          // 12 * 1 + 3 = 15.
          int16_t* row = rows[12 * b + n++];
          row[0] = 3;
          row[1] = dirs[first];
          row[2] = dirs[second];
          row[3] = buttons[b];
          row[4] = flags[b];
          row[5] = 0;
        }
    }
  }
};
constexpr SSpecialTable kSpecialTable;

// The last key of a row (key n of n).
int LastKey(const int16_t* row) {
  // The count is also the index of the last key: {2, U, SQ} gives row[2] and {3, U, U, TR} gives
  // row[3]. The zero row that ends a table gives 0, which callers compare with real keys and
  // reject.
  const int n = row[0];
  return n >= 1 && n <= 3 ? row[n] : 0;
}

bool LegalSlot(int id) {
  QASSERT(id >= 0 && id < TRICK_SLOT_LIMIT, "button index out of range");
  // The range is tested again after the assertion, so callers still get false for a bad id if
  // execution goes on.
  return id >= 0 && id < TRICK_SLOT_LIMIT;
}

void SetProps(CMenuProperties* p, const CFont& font, int hAlign, const int (&highlighted)[3], const int (&normal)[3]) {
  // The properties take their own copy of the font, which lets the constructor release its local
  // fonts once all the looks are set.
  Menu_CopyFont(&p->font, &font);
  p->font.hAlign = hAlign;
  p->font.SetRGB(normal[0], normal[1], normal[2]);
  for (int i = 0; i < 3; i++) {
    p->highlightedColour[i] = highlighted[i];
    p->normalColour[i] = normal[i];
  }
}

}  // namespace

// The row number is the slot index into the record's trickSlots, so rows must keep their order.
// Word 0 is the key count, words 1 to 3 the keys, and the high byte of word 4 holds the category
// bits that AddSlotCombos tests. A count of 0 ends the table.
const int16_t GTrickSlotKeys[TRICK_SLOT_ROWS + 1][TRICK_KEY_ROW_WORDS] = {
    {2, U, TR, 0, 0x4000, 0},  {2, R, TR, 0, 0x4000, 0},  {2, D, TR, 0, 0x4000, 0},  {2, L, TR, 0, 0x4000, 0},
    {3, U, U, TR, 0x0800, 0},  {3, D, D, TR, 0x0800, 0},  {2, U, SQ, 0, 0x0600, 3},  {2, UR, SQ, 0, 0x0600, 2},
    {2, R, SQ, 0, 0x0600, 3},  {2, DR, SQ, 0, 0x0600, 2}, {2, D, SQ, 0, 0x0600, 3},  {2, DL, SQ, 0, 0x0600, 2},
    {2, L, SQ, 0, 0x0600, 3},  {2, UL, SQ, 0, 0x0600, 2}, {2, U, CI, 0, 0x0600, 3},  {2, UR, CI, 0, 0x0600, 2},
    {2, R, CI, 0, 0x0600, 3},  {2, DR, CI, 0, 0x0600, 2}, {2, D, CI, 0, 0x0600, 3},  {2, DL, CI, 0, 0x0600, 2},
    {2, L, CI, 0, 0x0600, 3},  {2, UL, CI, 0, 0x0600, 2}, {3, U, U, SQ, 0x0600, 1},  {3, R, R, SQ, 0x0600, 1},
    {3, D, D, SQ, 0x0600, 1},  {3, L, L, SQ, 0x0600, 1},  {3, U, U, CI, 0x0600, 1},  {3, R, R, CI, 0x0600, 1},
    {3, D, D, CI, 0x0600, 1},  {3, L, L, CI, 0x0600, 1},  {0, 0, 0, 0, 0, 0},
};

// An array cannot be initialised from another array, so these macros spell out each word of a
// kSpecialTable row.
#define QV_SPECIAL_ROW(i)                                                                           \
  {kSpecialTable.rows[i][0], kSpecialTable.rows[i][1], kSpecialTable.rows[i][2], kSpecialTable.rows[i][3], \
   kSpecialTable.rows[i][4], kSpecialTable.rows[i][5]}
#define QV_SPECIAL_ROWS4(i) QV_SPECIAL_ROW(i), QV_SPECIAL_ROW(i + 1), QV_SPECIAL_ROW(i + 2), QV_SPECIAL_ROW(i + 3)
// Nine groups of four cover rows 0 to 35; the zero row after them stops loops that run until a key
// count of 0.
const int16_t GSpecialTrickKeys[TRICK_SPECIAL_ROWS + 1][TRICK_KEY_ROW_WORDS] = {
    QV_SPECIAL_ROWS4(0),  QV_SPECIAL_ROWS4(4),  QV_SPECIAL_ROWS4(8),  QV_SPECIAL_ROWS4(12), QV_SPECIAL_ROWS4(16),
    QV_SPECIAL_ROWS4(20), QV_SPECIAL_ROWS4(24), QV_SPECIAL_ROWS4(28), QV_SPECIAL_ROWS4(32), {0, 0, 0, 0, 0, 0},
};
#undef QV_SPECIAL_ROWS4
#undef QV_SPECIAL_ROW

// Turns a key row into letters that the symbol font shows as pictures. The output is terminated
// even for a null row, as long as there is a buffer with room for one character.
void Trick_KeysToSymbols(const int16_t* row, char* out, int size) {
  if (!out || size <= 0) return;
  out[0] = 0;
  if (!row) return;
  static const char kLetters[13] = {0, 'G', 'H', 'E', 'F', 'J', 'I', 'K', 'L', 'B', 'D', 'C', 'A'};
  // The count is clamped to 0 to 3, the words that hold keys, so a bad row cannot lead the loop
  // beyond them.
  const int n = row[0] < 0 ? 0 : row[0] > 3 ? 3 : row[0];
  int w = 0;
  // The test on w + 1 keeps one place for the terminator: a size of 3 takes at most two letters.
  for (int i = 1; i <= n && w + 1 < size; i++) {
    const int code = row[i];
    if (code >= 1 && code <= 12) out[w++] = kLetters[code];
  }
  out[w] = 0;
}

bool Trick_IsAvailable(int row, int flags) {
  if (row < 0 || row >= GSkaterProfileCount) row = 0;
  // A trick with both of these bits is limited to profiles that carry 0x0100 themselves; with only
  // one of them this test does not apply.
  if ((flags & 0x0100) && (flags & 0x0010) && !(GSkaterProfiles[row].flags & 0x0100)) return false;
  // Each of these bits ties a trick to a profile with the same bit, and the trick stays out while
  // that profile is not available. A trick with 0x0080, for example, is refused if the profile
  // with 0x0080 has available at 0. If no profile has the bit, it sets no limit.
  for (uint32_t bit : {0x0100u, 0x0080u, 0x0040u}) {
    if (!(static_cast<uint32_t>(flags) & bit)) continue;
    int owner = -1;
    for (int r = 0; r < GSkaterProfileCount; r++)
      if (GSkaterProfiles[r].flags & bit) owner = r;
    if (owner >= 0 && GSkaterProfiles[owner].available == 0) return false;
  }
  return true;
}

// ---- CTrickStatusWindow ----

CTrickStatusWindow::CTrickStatusWindow(CFont* labelFont, CFont* amountFont, int x, int y) : CScreenWindow(x, y) {
  QASSERT(labelFont != nullptr, "No font");
  QASSERT(amountFont != nullptr, "No font2");
  cashLabel = new CTextElement("Cash total", labelFont, 13, 23);
  cash = new CMoneyElement(0, amountFont, 182, 23);
  specialsLabel = new CTextElement("Specials used", labelFont, 13, 35);
  specialsCount = new CTextElement("0 of 5", amountFont, 182, 35);
  AddElement(cashLabel);
  AddElement(cash);
  AddElement(specialsLabel);
  AddElement(specialsCount);
  AddElement(new CSpriteElement("q9win6.bmp", 0, 0, -1, -1, 0, 0));
}

// Reads the record anew on each update, so a purchase or a changed special shows without a call
// from the trick window. Without a record the count is 0 and the cash keeps its last amount.
int CTrickStatusWindow::Update() {
  const SCharacterProgress* record = Career_GetProgress(GSkaterManager.GetCurrentSkater());
  int used = 0;
  if (record) {
    cash->SetAmount(record->moneyToSpend);
    for (uint8_t t : record->specialTricks) used += t != kNoTrick;
  }
  QASSERT(specialsLabel != nullptr, "No header");
  char text[24];
  snprintf(text, sizeof text, "%d of %d", used, CAREER_SPECIAL_SLOTS);
  specialsCount->SetText(text);
  // A flash runs from 20 down to 0: the ten updates from 20 to 11 hide the text and the eleven
  // from 10 to 0 show it.
  const int hide = blinkCounter > 10 ? 1 : 0;
  specialsLabel->hidden = hide;
  specialsCount->hidden = hide;
  // Falling below 0 starts the next flash while some are left; otherwise the counter rests at 0,
  // where the text is visible.
  if (--blinkCounter < 0) {
    if (blinks > 0) {
      blinks--;
      blinkCounter = 20;
    } else {
      blinkCounter = 0;
    }
  }
  return CScreenWindow::Update();
}

void CTrickStatusWindow::Blink() {
  // The counter set here makes the first flash and the two reloads follow it, so the text vanishes
  // three times.
  blinks = 2;
  blinkCounter = 20;
}

// ---- CTrickWindow ----

int CTrickWindow::CategoryBits(int id) {
  // The results are the same bits that the tricks carry in their flags, and AddSlotCombos shifts
  // them down by 8 to match the key table. An id without a trick category, such as the title or
  // "Continue", asserts and gives 0.
  switch (id) {
    case TRICKCAT_FLIP: return 1024;
    case TRICKCAT_GRAB: return 512;
    case TRICKCAT_GRIND: return 2048;
    case TRICKCAT_LIP: return 0x4000;
    case TRICKCAT_SPECIAL: return 0x8000;
    default: QASSERT(0, "Unrecognized category"); return 0;
  }
}

CTrickWindow::CTrickWindow(int x, int y) : CScreenWindow(x, y) {
  // The fonts come first, because the status window, headers and prompts below keep pointers to
  // them.
  ScreenFonts_Copy(ownFonts, fonts[0], "q9menu1.fnt", 0, 3, 4096);
  ScreenFonts_Copy(ownFonts, fonts[1], "q9menu1.fnt", 1, 3, 4096);
  ScreenFonts_Copy(ownFonts, fonts[2], "q9font3.fnt", 2, 3, 4096);
  ScreenFonts_Copy(ownFonts, fonts[3], "q9font2.fnt", 0, 3, 4096);
  ScreenFonts_Copy(ownFonts, fonts[4], "q9symbol.fnt", 1, 3, 4096);
  fonts[4].spacing = 6;
  fonts[4].monospace = 1;
  ScreenFonts_Copy(ownFonts, fonts[5], "q9font1.fnt", 1, 3, 4096);

  trickDb = new CTrickDb();

  // The menus' looks.
  CFont q9font1, q9symbol, q9skata2;
  ScreenFonts_Copy(ownFonts, q9font1, "q9font1.fnt", 0, 3, 4096);
  ScreenFonts_Copy(ownFonts, q9symbol, "q9symbol.fnt", 0, 3, 4096);
  ScreenFonts_Copy(ownFonts, q9skata2, "q9skata2.fnt", 1, 3, 4096);
  const int grey[3] = {128, 128, 128}, orange[3] = {255, 96, 32}, red[3] = {145, 18, 15};
  const int light[3] = {192, 192, 192}, dim[3] = {64, 64, 64}, brown[3] = {96, 64, 16};
  // The looks by use: propsA for categories, propsB for the title, propsS for key symbols, propsD
  // for trick names, prices and the trick list's "Done", propsE for the combination list's "Done",
  // and propsF for an empty special.
  propsA = new CMenuProperties();
  SetProps(propsA, q9font1, 0, grey, grey);
  propsA->highlightedScale = propsA->normalScale = 4096;
  propsB = new CMenuProperties();
  SetProps(propsB, q9font1, 0, red, grey);
  propsB->highlightedScale = propsB->normalScale = 4096;
  propsS = new CMenuProperties();
  SetProps(propsS, q9symbol, 0, orange, orange);
  propsS->font.spacing = 6;
  propsS->font.monospace = 1;
  propsS->highlightedScale = propsS->normalScale = 4096;
  propsD = new CMenuProperties();
  SetProps(propsD, q9skata2, 1, light, grey);
  // SetProps has just put the normal grey into the font, so this orange has to follow it to take
  // effect.
  propsD->font.SetRGB(255, 96, 32);
  propsD->highlightedScale = propsD->normalScale = 4096;
  propsE = new CMenuProperties();
  SetProps(propsE, q9skata2, 1, light, grey);
  // The highlighted entry grows by about a fifth, 4900 against 4096; propsA, propsB, propsS and
  // propsD keep one size.
  propsE->highlightedScale = 4900;
  propsE->normalScale = 4096;
  propsF = new CMenuProperties();
  SetProps(propsF, q9skata2, 1, brown, dim);
  propsF->highlightedScale = 4900;
  propsF->normalScale = 4096;
  for (CFont* f : {&q9font1, &q9symbol, &q9skata2}) Menu_ReleaseFontCopy(f);

  leftCursor = new CBmpImage("q9arrow9.bmp", 1, 0, 0);
  leftCursor->hAlign = 2;
  leftCursor->vAlign = 1;
  rightCursor = new CBmpImage("q9arrow8.bmp", 1, 0, 0);
  rightCursor->hAlign = 0;
  rightCursor->vAlign = 1;

  status = new CTrickStatusWindow(&fonts[0], &fonts[2], 301, 161);
  AddElement(status);
  header1 = new CTextElement("Select key combo to modify", &fonts[1], 154, 58);
  header2 = new CTextElement("Select key combo to modify", &fonts[4], 154, 68);
  AddElement(header1);
  AddElement(header2);
  struct SPrompt {
    const char* picture;
    const char* text;
    int x;
  };
  const SPrompt kPrompts[4] = {{"q9prmpt5.bmp", "Select", 39},
                               {"q9prmpt3.bmp", "Remove trick", 134},
                               {"q9prmpt1.bmp", "Accept", 300},
                               {"q9prmpt2.bmp", "Back", 396}};
  for (int i = 0; i < 4; i++) {
    prompts[i] = new CButtonPrompt(kPrompts[i].picture, kPrompts[i].text, &fonts[3], kPrompts[i].x, 220,
                                   kPrompts[i].x, 260);
    AddElement(prompts[i]);
  }

  categoryMenu = new CScrollMenu(42, 77, 239, 147, 1, 3, 3, 1);
  categoryMenu->SetCursors(leftCursor, rightCursor, 5);
  categoryItems[categoryCount++] = new CTitleItem(TRICKCAT_TITLE, "Trick set up", propsB, 1);
  const struct {
    int id;
    const char* text;
  } kCategories[5] = {{TRICKCAT_FLIP, "Flip tricks"},
                      {TRICKCAT_GRAB, "Grab tricks"},
                      {TRICKCAT_LIP, "Lip tricks"},
                      {TRICKCAT_SPECIAL, "Specials"},
                      {TRICKCAT_CONTINUE, "Continue"}};
  for (const auto& c : kCategories) categoryItems[categoryCount++] = new CTextItem(c.id, c.text, propsA);
  for (int i = 0; i < categoryCount; i++) categoryMenu->AddItem(categoryItems[i]);
  categoryMenu->Layout();
  categoryMenu->HighlightFirst();
  state = STATE_CATEGORIES;
}

CTrickWindow::~CTrickWindow() {
  delete dialog;
  dialog = nullptr;
  // Goes before the properties and the trick database are deleted, since the items were built with
  // those properties.
  DeleteComboMenus();
  delete categoryMenu;
  categoryMenu = nullptr;
  for (int i = 0; i < categoryCount; i++) delete categoryItems[i];
  categoryCount = 0;
  for (CMenuProperties** p : {&propsA, &propsB, &propsS, &propsD, &propsE, &propsF}) {
    delete *p;
    *p = nullptr;
  }
  delete leftCursor;
  delete rightCursor;
  leftCursor = rightCursor = nullptr;
  delete trickDb;
  trickDb = nullptr;
  // The children use the fonts: they go before the copies and the fonts loaded here.
  DeleteChildren();
  for (CFont& f : fonts) Menu_ReleaseFontCopy(&f);
  ownFonts.UnloadAll();
}

int CTrickWindow::CurrentRow() const { return GSkaterManager.GetCurrentSkater(); }

SCharacterProgress* CTrickWindow::Record() const { return Career_GetProgress(CurrentRow()); }

bool CTrickWindow::Owned(int index) const {
  // The bounds are checked before the career lookup, and a skater without a record owns nothing.
  const SCharacterProgress* record = Record();
  return record && index >= 0 && index <= 255 && Career_HasTrick(record, index);
}

bool CTrickWindow::Affordable(int32_t price) const {
  const SCharacterProgress* record = Record();
  // Money equal to the price is enough; without a record nothing can be afforded, not even at
  // price 0.
  return record && record->moneyToSpend >= price;
}

void CTrickWindow::Play(int sound) {
  lastSound = sound;
  SFX_Play(sound, kVolume, 0);
}

int CTrickWindow::HighlightedId(CScrollMenu* menu) {
  if (!menu) return kDoneId;
  for (int i = 0; i < menu->itemCount; i++)
    if (menu->items[i] && menu->items[i]->highlighted) return menu->items[i]->id;
  return kDoneId;
}

int CTrickWindow::HighlightedCategoryBits() {
  // The category menu keeps its highlight while the later states run, so this still names the
  // category being edited there. It must not be rebuilt or moved meanwhile.
  const int id = HighlightedId(categoryMenu);
  return CategoryBits(id);
}

void CTrickWindow::HighlightFirst() {
  for (CScrollMenu* menu : {categoryMenu, comboMenu, trickMenu})
    if (menu) menu->HighlightFirst();
}

// A nonzero answer comes only from the category state: 1 for "Continue" and 2 for backing out. The
// deeper states return 0 and step back through the state instead.
int CTrickWindow::HandleInput() {
  switch (state) {
    case STATE_CATEGORIES: return InputCategories();
    case STATE_COMBOS: return InputCombos();
    case STATE_TRICKS: return InputTricks();
    case STATE_DIALOG: return InputDialog();
    default: QASSERT(0, "Unrecognized state %d\n", state); return 0;
  }
}

int CTrickWindow::InputCategories() {
  // The mask keeps the pad index at 0 or 1 whatever ActivePlayer holds.
  SPad& pad = Pads[ActivePlayer & 1];
  if (pad.buttons[PAD_UP].pressed || pad.buttons[PAD_DOWN].pressed) Play(kSoundMove);
  categoryMenu->HandleInput(Menu_GetDirection(ActivePlayer & 1));
  categoryMenu->UpdateItems();
  categoryMenu->Draw();
  if (pad.buttons[PAD_CROSS].pressed) {
    // Clearing the press keeps the state entered below, or another reader of the pad, from taking
    // the same press as its own.
    pad.buttons[PAD_CROSS].pressed = 0;
    Play(kSoundAccept);
    const int id = HighlightedId(categoryMenu);
    if (id >= TRICKCAT_FLIP && id <= TRICKCAT_SPECIAL) {
      // Both lists depend on the category, so they are built anew on each entry, while the
      // category is still highlighted.
      BuildComboMenus();
      state = STATE_COMBOS;
    } else if (id == TRICKCAT_CONTINUE) {
      return 1;
    } else {
      QASSERT(0, "Unrecognized item %d", id);
    }
  } else if (pad.buttons[PAD_TRIANGLE].pressed) {
    pad.buttons[PAD_TRIANGLE].pressed = 0;
    Play(kSoundAccept);
    return 2;
  }
  return 0;
}

// Writes the assigned trick beside each combination. InputCombos calls it on each pass, so an
// assignment or removal shows without rebuilding the menus.
void CTrickWindow::RefreshComboColumns() {
  const SCharacterProgress* record = Record();
  const bool special = HighlightedCategoryBits() == TRICKWIN_SPECIAL;
  for (int i = 0; i < comboCount; i++) {
    CMenuItem* item = comboItems[i];
    if (!item || item->id == kDoneId) continue;
    const char* name = "";
    CMenuProperties* props = propsD;
    if (special) {
      name = "Empty";
      props = propsF;
      // Specials are stored as pairs of combination and trick, so the record is searched for the
      // pair whose key is this item's row; 255 as the trick means that the pair is free.
      for (int s = 0; record && s < CAREER_SPECIAL_SLOTS; s++) {
        if (record->specialKeys[s] != item->id || record->specialTricks[s] == kNoTrick) continue;
        const int index = record->specialTricks[s];
        // An index beyond the database leaves the entry as "Empty" instead of reading past
        // mTricks.
        if (index < trickDb->GetNumTricks()) {
          name = trickDb->mTricks[index].name;
          props = propsD;
        }
      }
    } else if (LegalSlot(item->id) && record) {
      // Ordinary combinations need no search: the item id is the slot itself. A free slot shows a
      // blank name.
      const int index = record->trickSlots[item->id];
      if (index != kNoTrick && index < trickDb->GetNumTricks()) name = trickDb->mTricks[index].name;
    }
    item->SetColumn(name, 1, 152, props);
  }
}

void CTrickWindow::LogHighlights() {
  if (!ScreenTools_TakePress(ActivePlayer & 1, PAD_L1)) return;
  Log_Printf("Config = %d\n", HighlightedId(comboMenu));
  Log_Printf("Buy = %d\n", HighlightedId(trickMenu));
}

int CTrickWindow::InputCombos() {
  SPad& pad = Pads[ActivePlayer & 1];
  if (pad.buttons[PAD_UP].pressed || pad.buttons[PAD_DOWN].pressed) Play(kSoundMove);
  RefreshComboColumns();
  comboMenu->HandleInput(Menu_GetDirection(ActivePlayer & 1));
  comboMenu->UpdateItems();
  comboMenu->Draw();
  LogHighlights();
  const int id = HighlightedId(comboMenu);
  if (pad.buttons[PAD_CROSS].pressed) {
    pad.buttons[PAD_CROSS].pressed = 0;
    Play(kSoundAccept);
    // "Done" goes back to the categories; a combination opens the trick list, whose selectable
    // entries PrepareTrickList must first fit to that combination.
    if (id == kDoneId) {
      state = STATE_CATEGORIES;
    } else {
      state = STATE_TRICKS;
      PrepareTrickList();
    }
  } else if (pad.buttons[PAD_SQUARE].pressed) {
    pad.buttons[PAD_SQUARE].pressed = 0;
    // "Done" has no trick to remove, so it is refused here; RemoveTrick's special branch relies on
    // getting a real row.
    if (id == kDoneId) {
      Play(kSoundRefuse);
    } else {
      Play(kSoundRemove);
      RemoveTrick();
    }
  } else if (pad.buttons[PAD_TRIANGLE].pressed) {
    pad.buttons[PAD_TRIANGLE].pressed = 0;
    Play(kSoundAccept);
    state = STATE_CATEGORIES;
  }
  return 0;
}

int CTrickWindow::InputTricks() {
  SPad& pad = Pads[ActivePlayer & 1];
  if (pad.buttons[PAD_UP].pressed || pad.buttons[PAD_DOWN].pressed) Play(kSoundMove);
  trickMenu->HandleInput(Menu_GetDirection(ActivePlayer & 1));
  trickMenu->UpdateItems();
  trickMenu->Draw();
  LogHighlights();
  if (pad.buttons[PAD_CROSS].pressed) {
    pad.buttons[PAD_CROSS].pressed = 0;
    Play(kSoundAccept);
    const int id = HighlightedId(trickMenu);
    if (id == kDoneId) {
      state = STATE_COMBOS;
      return 0;
    }
    // The item id is the trick's key, not its index, so both the trick and its place in the
    // database are looked up. A key that is not found leaves the list as it is.
    const STrick* trick = trickDb->GetTrickByKey(static_cast<uint16_t>(id));
    const int t = trickDb->GetTrickIndex(static_cast<uint16_t>(id));
    if (!trick || t < 0) return 0;
    // An owned trick is assigned at once with no question and no payment.
    if (Owned(t)) {
      AssignTrick(t);
      state = STATE_COMBOS;
    } else if (!Affordable(trick->cost)) {
      // PrepareTrickList leaves tricks beyond the player's means selectable in the ordinary
      // categories, so the price is tested here. The state does not change and the player can
      // choose again.
      Play(kSoundRefuse);
    } else {
      QASSERT(dialog == nullptr, "Possible mem leak");
      delete dialog;
      char question[96];
      snprintf(question, sizeof question, "Spend $%d on %s?", trick->cost, trick->name);
      dialog = new CDialogBox(&fonts[5], question, 256, 120);
      // The trick and the price quoted in the question are kept, so InputDialog buys just what the
      // player was asked about.
      pendingTrick = t;
      pendingPrice = trick->cost;
      state = STATE_DIALOG;
    }
  } else if (pad.buttons[PAD_TRIANGLE].pressed) {
    pad.buttons[PAD_TRIANGLE].pressed = 0;
    Play(kSoundAccept);
    state = STATE_COMBOS;
  }
  return 0;
}

int CTrickWindow::InputDialog() {
  SPad& pad = Pads[ActivePlayer & 1];
  if (pad.buttons[PAD_UP].pressed || pad.buttons[PAD_DOWN].pressed) Play(kSoundMove);
  // Without a dialog there is nothing to answer, so control goes back to the trick list.
  if (!dialog) {
    state = STATE_TRICKS;
    return 0;
  }
  const int answer = dialog->HandleInput(Menu_GetDirection(ActivePlayer & 1), -1);
  if (answer == 1) {
    delete dialog;
    dialog = nullptr;
    state = STATE_COMBOS;
    SCharacterProgress* record = Record();
    // The trick is assigned only if the purchase succeeds. This comes before BuildComboMenus,
    // because AssignTrick takes its target from the highlight in the combination menu, which the
    // rebuild deletes.
    if (record && pendingTrick >= 0 && Career_BuyTrick(record, pendingTrick, pendingPrice)) AssignTrick(pendingTrick);
    pendingTrick = -1;
    // The purchase changes what is owned and how much money is left, so the "Available" texts and
    // selectable marks have to be made again.
    BuildComboMenus();
    Play(kSoundAccept);
    return 0;
  }
  // A refusal drops the pending trick and returns to the list with its highlight, where another
  // trick can be picked.
  if (answer == 2) {
    delete dialog;
    dialog = nullptr;
    pendingTrick = -1;
    state = STATE_TRICKS;
    Play(kSoundRemove);
    return 0;
  }
  dialog->UpdateItems();
  dialog->Draw();
  // Triangle cancels like the answer 2, but is read after the dialog has handled its input and
  // been drawn.
  if (ScreenTools_TakePress(ActivePlayer & 1, PAD_TRIANGLE)) {
    delete dialog;
    dialog = nullptr;
    pendingTrick = -1;
    state = STATE_TRICKS;
  }
  return 0;
}

// Each menu goes before the items it points to. The pointers and counts are reset, so a second
// call finds nothing to delete and a rebuild starts from empty lists.
void CTrickWindow::DeleteComboMenus() {
  delete trickMenu;
  trickMenu = nullptr;
  for (int i = 0; i < trickCount; i++) {
    delete trickItems[i];
    trickItems[i] = nullptr;
  }
  trickCount = 0;
  delete comboMenu;
  comboMenu = nullptr;
  for (int i = 0; i < comboCount; i++) {
    delete comboItems[i];
    comboItems[i] = nullptr;
  }
  comboCount = 0;
}

// Takes over the item: it is kept in items until DeleteComboMenus, or deleted here if the list is
// full. After false the caller must not use the pointer again.
bool CTrickWindow::AddListItem(CScrollMenu* menu, CMenuItem** items, int32_t* count, CMenuItem* item) {
  // The last slot stays free for "Done".
  const bool done = item->id == kDoneId;
  if (*count >= (done ? MENU_SLOTS : MENU_SLOTS - 1)) {
    QASSERT(0, "Too many menu items");
    delete item;
    return false;
  }
  items[(*count)++] = item;
  menu->AddItem(item);
  return true;
}

void CTrickWindow::AddSpecialCombos() {
  char symbols[8];
  for (int i = 0; i < TRICK_SPECIAL_ROWS && GSpecialTrickKeys[i][0] != 0; i++) {
    Trick_KeysToSymbols(GSpecialTrickKeys[i], symbols, sizeof symbols);
    // The item id is the table row, the same number that specialKeys holds and AssignTrick passes
    // on.
    AddListItem(comboMenu, comboItems, &comboCount, new CColumnItem(i, symbols, propsS, 2, nullptr, nullptr));
  }
}

void CTrickWindow::AddSlotCombos(int categoryBits) {
  // Brings the category bit down to the scale of the key table's high byte: flip 1024 becomes 4,
  // grab 512 becomes 2 and lip 0x4000 becomes 0x40.
  const int f = categoryBits >> 8;
  char symbols[8];
  for (int r = 0; r < TRICK_SLOT_LIMIT && r <= TRICK_SLOT_ROWS && GTrickSlotKeys[r][0] != 0; r++) {
    const int16_t* row = GTrickSlotKeys[r];
    const int g = (row[4] >> 8) & 0xFF;
    const int k = LastKey(row);
    bool fits;
    // Square and circle rows both carry 0x0600, so the bits alone cannot tell flips from grabs;
    // the last key decides. {2, U, SQ, 0, 0x0600, 3} has g = 6 and ends in square, so it goes into
    // the flip list and not the grab list.
    if (f & 4)
      fits = k == TRICKKEY_SQUARE && (g & 6);
    else if (f & 2)
      fits = k == TRICKKEY_CIRCLE && (g & 6);
    else if (f & 0x40)
      fits = k == TRICKKEY_TRIANGLE && (g & 0x40);
    else
      fits = k == TRICKKEY_TRIANGLE && (g & 8);
    if (!fits) continue;
    Trick_KeysToSymbols(row, symbols, sizeof symbols);
    AddListItem(comboMenu, comboItems, &comboCount, new CColumnItem(r, symbols, propsS, 2, nullptr, nullptr));
  }
}

void CTrickWindow::AddTrickItem(const STrick& trick) {
  // The index comes from the trick's address, so the argument must refer to an element of mTricks;
  // a copy would give a meaningless number.
  const int index = static_cast<int>(&trick - trickDb->mTricks);
  auto* item = new CColumnItem(trick.key, trick.name, propsD, 2, nullptr, nullptr);
  const bool owned = Owned(index);
  char price[16];
  // An owned trick shows no price, and neither does one that costs nothing.
  if (owned || trick.cost == 0)
    snprintf(price, sizeof price, "%s", "Available");
  else
    snprintf(price, sizeof price, "$%d", trick.cost);
  item->SetColumn(price, 1, 160, propsD);
  // A first setting from money and ownership; PrepareTrickList sets it again for the chosen
  // combination.
  item->selectable = owned || Affordable(trick.cost) ? 1 : 0;
  AddListItem(trickMenu, trickItems, &trickCount, item);
}

void CTrickWindow::BuildComboMenus() {
  // A rebuild after a purchase keeps the combination the player was on.
  const int keepCombo = comboMenu ? HighlightedId(comboMenu) : kDoneId;
  DeleteComboMenus();

  comboMenu = new CScrollMenu(42, 67, 224, 125, 0, 3, 6, 1);
  comboMenu->separator = 1;
  // This loop changes nothing: it asserts that each player's table, where there is one, is not the
  // same memory as the skater's original key table.
  for (int p = 0; p < 2 && GTricks; p++) {
    const uint8_t* table = p == 0 ? GPlayer1Tricks : GPlayer2Tricks;
    const uint8_t* raw = Tricks_KeyTable(GSkaterManager.GetSkater(p));
    QASSERT(!table || table != raw, "gtrickskeys no longer points to original trick data");
  }
  const int cb = HighlightedCategoryBits();
  if (cb == TRICKWIN_SPECIAL)
    AddSpecialCombos();
  else
    AddSlotCombos(cb);
  char done[32];
  snprintf(done, sizeof done, "            %s", "Done");
  AddListItem(comboMenu, comboItems, &comboCount, new CTextItem(kDoneId, done, propsE));
  comboMenu->Layout();
  // The first entry is the fallback; the kept combination replaces it only if the new list has an
  // item with that id.
  comboMenu->HighlightFirst();
  if (keepCombo != kDoneId)
    for (int i = 0; i < comboCount; i++)
      if (comboItems[i]->id == keepCombo) comboMenu->Highlight(keepCombo);

  trickMenu = new CScrollMenu(42, 77, 224, 115, 0, 3, 6, 1);
  trickMenu->separator = 1;
  const int row = CurrentRow();
  for (int i = 0; i < trickDb->GetNumTricks(); i++) {
    const STrick& trick = trickDb->mTricks[i];
    if (!Trick_IsAvailable(row, trick.flags)) {
      Log_Printf("%s was not available\n", trick.name);
      continue;
    }
    // The special bit takes precedence: a trick with 0x8400 appears under "Specials" and not in
    // the flip list, although it has the flip bit too.
    const bool fits = cb == TRICKWIN_SPECIAL ? (trick.flags & TRICKWIN_SPECIAL) != 0
                                             : (trick.flags & cb) && !(trick.flags & TRICKWIN_SPECIAL);
    if (fits) AddTrickItem(trick);
  }
  // The flip list goes on with the grab tricks and the grab list with the flip tricks.
  if (cb == TRICKWIN_FLIP || cb == TRICKWIN_GRAB) {
    const int other = cb == TRICKWIN_FLIP ? TRICKWIN_GRAB : TRICKWIN_FLIP;
    for (int i = 0; i < trickDb->GetNumTricks(); i++) {
      const STrick& trick = trickDb->mTricks[i];
      // Tricks that also carry the category's own bit were dealt with in the first pass; leaving
      // them out here keeps one with 0x0600 from being listed twice.
      if ((trick.flags & other) && !(trick.flags & cb) && !(trick.flags & TRICKWIN_SPECIAL)) AddTrickItem(trick);
    }
  }
  AddListItem(trickMenu, trickItems, &trickCount, new CTextItem(kDoneId, done, propsD));
  trickMenu->Layout();
  trickMenu->HighlightFirst();
}

void CTrickWindow::PrepareTrickList() {
  if (!trickMenu) return;
  // A special must match its button: tricks with the triangle flag go with combinations ending in
  // triangle, rows 0 to 11, and the others with rows 12 to 35. A trick also has to be owned or
  // affordable, and "Done" is passed over so that it stays open to choice.
  if (HighlightedCategoryBits() == TRICKWIN_SPECIAL) {
    const int combo = HighlightedId(comboMenu);
    const bool triangle =
        combo >= 0 && combo < TRICK_SPECIAL_ROWS && LastKey(GSpecialTrickKeys[combo]) == TRICKKEY_TRIANGLE;
    for (int i = 0; i < trickCount; i++) {
      CMenuItem* item = trickItems[i];
      if (item->id == kDoneId) continue;
      const STrick* trick = trickDb->GetTrickByKey(static_cast<uint16_t>(item->id));
      QASSERT(trick != nullptr, "Trick not found");
      if (!trick) {
        item->selectable = 0;
        continue;
      }
      const int index = static_cast<int>(trick - trickDb->mTricks);
      const bool mayBuy = Owned(index) || Affordable(trick->cost);
      item->selectable = mayBuy && ((trick->flags & TRICKWIN_TRIANGLE) != 0) == triangle ? 1 : 0;
    }
  } else {
    // In the ordinary categories each entry can be highlighted; InputTricks turns down what the
    // player cannot pay for.
    for (int i = 0; i < trickCount; i++) trickItems[i]->selectable = 1;
  }
  // The marks have just changed, so the old highlight might rest on an entry that can no longer be
  // selected.
  trickMenu->HighlightFirst();
}

void CTrickWindow::AssignTrick(int t) {
  Log_Printf("handling assigned trick\n");
  SCharacterProgress* record = Record();
  // The target is the combination still highlighted behind the trick list or the dialog, so
  // comboMenu must not have been rebuilt without its highlight.
  const int id = HighlightedId(comboMenu);
  if (!record) return;
  if (HighlightedCategoryBits() == TRICKWIN_SPECIAL) {
    if (id < 0 || id >= TRICK_SPECIAL_ROWS) return;
    // A failure leaves the trick unassigned, and the blinking "Specials used" line shows the
    // player why.
    if (Career_AssignSpecialTrick(record, id, t)) {
      Log_Printf("added special %d\n", t);
    } else {
      Play(kSoundRefuse);
      status->Blink();
      Log_Printf("too many specials\n");
    }
    return;
  }
  if (LegalSlot(id)) Career_SetTrickSlot(record, id, t);
}

void CTrickWindow::RemoveTrick() {
  SCharacterProgress* record = Record();
  const int id = HighlightedId(comboMenu);
  if (!record) return;
  if (HighlightedCategoryBits() == TRICKWIN_SPECIAL) {
    // Removing is assigning 255 to the same combination, through the same career call that adds a
    // special.
    const bool removed = Career_AssignSpecialTrick(record, id, kNoTrick);
    QASSERT(removed, "Special trick should have been removed properly");
    return;
  }
  if (LegalSlot(id)) Career_SetTrickSlot(record, id, kNoTrick);
}

int CTrickWindow::Update() {
  if (hidden) return 0;
  return CScreenWindow::Update();
}

void CTrickWindow::Draw(int x, int y) {
  if (hidden) return;
  // Both headers start hidden, and each state shows those it needs. The menus and the dialog are
  // not drawn here but by the input handlers.
  header1->hidden = 1;
  header2->hidden = 1;
  // The "Remove trick" prompt is sent to 260, below the 240 lines of the screen, and brought back
  // to 220 only while combinations are shown, where square removes a trick.
  prompts[1]->targetY = 260;
  if (state == STATE_COMBOS) {
    header1->SetText("Select key combo to modify");
    header1->hidden = 0;
    prompts[1]->targetY = 220;
    Gfx_AddFlatRect(42, 62, 224, 1, 64, 64, 128);
  } else if (state == STATE_TRICKS) {
    header1->SetText("Select new trick for");
    header1->hidden = 0;
    const int combo = HighlightedId(comboMenu);
    QASSERT(combo != kDoneId, "Invalid");
    char symbols[8] = " ";
    if (HighlightedCategoryBits() == TRICKWIN_SPECIAL) {
      if (combo >= 0 && combo < TRICK_SPECIAL_ROWS) Trick_KeysToSymbols(GSpecialTrickKeys[combo], symbols, sizeof symbols);
    } else if (combo >= 0 && combo < TRICK_SLOT_ROWS) {
      Trick_KeysToSymbols(GTrickSlotKeys[combo], symbols, sizeof symbols);
    }
    // A row that yields no letters is replaced by a blank, so the header gets a string with a
    // character in it.
    header2->SetText(symbols[0] ? symbols : " ");
    header2->hidden = 0;
    Gfx_AddFlatRect(42, 72, 224, 1, 64, 64, 128);
  } else if (state == STATE_DIALOG) {
    // Covers the full 512 by 240 area while the purchase question is open.
    Gfx_AddTransRect(0, 0, 512, 240, 32, 32, 32);
  }
  CScreenWindow::Draw(x, y);
}
