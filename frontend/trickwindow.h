// The trick configuration window: which trick each key combination performs for the current
// character, and buying tricks with the character's career money. Four states: pick a trick
// category, pick a key combination of it, pick the trick for it (buying it when needed), and
// the purchase question. Every change goes straight into the character's progress record.
#pragma once
#include <cstdint>

#include "frontend/controls.h"
#include "frontend/menu.h"
#include "frontend/playerui.h"
#include "frontend/screenelement.h"
#include "frontend/skaterpreview.h"
#include "render/font.h"

class CTrickDb;
struct SCharacterProgress;

// Rows of six: key count (0 ends a table), three key codes, category flags, a grouping value.
constexpr int TRICK_KEY_ROW_WORDS = 6;
constexpr int TRICK_SLOT_ROWS = 30;
constexpr int TRICK_SPECIAL_ROWS = 36;
// The trick slots of a progress record a walk over the slot table may reach.
constexpr int TRICK_SLOT_LIMIT = 43;

// Key codes of the trick input.
enum {
  TRICKKEY_UP = 1,
  TRICKKEY_DOWN = 2,
  TRICKKEY_LEFT = 3,
  TRICKKEY_RIGHT = 4,
  TRICKKEY_UP_LEFT = 5,
  TRICKKEY_UP_RIGHT = 6,
  TRICKKEY_DOWN_LEFT = 7,
  TRICKKEY_DOWN_RIGHT = 8,
  TRICKKEY_CIRCLE = 9,
  TRICKKEY_SQUARE = 10,
  TRICKKEY_CROSS = 11,
  TRICKKEY_TRIANGLE = 12,
};

// Trick flag bits the window reads.
constexpr uint16_t TRICKWIN_GRAB = 0x0200;
constexpr uint16_t TRICKWIN_FLIP = 0x0400;
constexpr uint16_t TRICKWIN_TRIANGLE = 0x0800;  // a special that needs a triangle combination
constexpr uint16_t TRICKWIN_LIP = 0x4000;
constexpr uint16_t TRICKWIN_SPECIAL = 0x8000;

// The key combination of each trick slot (row r is slot r), then the end row.
extern const int16_t GTrickSlotKeys[TRICK_SLOT_ROWS + 1][TRICK_KEY_ROW_WORDS];
// The special combinations (row i is special key i), then the end row.
extern const int16_t GSpecialTrickKeys[TRICK_SPECIAL_ROWS + 1][TRICK_KEY_ROW_WORDS];

// A row's keys as letters of the symbol font; unknown codes are left out.
void Trick_KeysToSymbols(const int16_t* row, char* out, int size);
// Whether a trick with these flags may be offered to roster row `row`: tricks of hidden
// characters wait until that character is available.
bool Trick_IsAvailable(int row, int flags);

// Category ids of the category menu.
enum {
  TRICKCAT_TITLE = 4,
  TRICKCAT_FLIP = 5,
  TRICKCAT_GRAB = 6,
  TRICKCAT_GRIND = 7,
  TRICKCAT_LIP = 8,
  TRICKCAT_SPECIAL = 9,
  TRICKCAT_CONTINUE = 10,
};

// The cash and the number of specials in use; the count blinks when a special is refused.
class CTrickStatusWindow : public CScreenWindow {
 public:
  CTrickStatusWindow(CFont* labelFont, CFont* amountFont, int x, int y);
  ~CTrickStatusWindow() override = default;
  int Update() override;
  // Hides the specials count three times for ten frames.
  void Blink();

  CTextElement* cashLabel = nullptr;
  CMoneyElement* cash = nullptr;
  CTextElement* specialsLabel = nullptr;
  CTextElement* specialsCount = nullptr;
  int32_t blinkCounter = 0;
  int32_t blinks = 0;
};

class CTrickWindow : public CScreenWindow {
 public:
  enum { STATE_CATEGORIES = 0, STATE_COMBOS = 1, STATE_TRICKS = 2, STATE_DIALOG = 3 };
  enum { FONT_COUNT = 6 };

  CTrickWindow(int x, int y);
  ~CTrickWindow() override;
  // 1 "Continue" chosen, 2 backed out of the category menu, else 0.
  int HandleInput();
  int Update() override;
  void Draw(int x, int y) override;
  // Highlights the first selectable item of each of the menus that exist.
  void HighlightFirst();

  int InputCategories();
  int InputCombos();
  int InputTricks();
  int InputDialog();
  // Rebuilds the key-combination menu and the trick list for the highlighted category.
  void BuildComboMenus();
  void AddSpecialCombos();
  void AddSlotCombos(int categoryBits);
  // Entering the trick list: which tricks may be chosen for the highlighted combination.
  void PrepareTrickList();
  // Puts trick index t on the highlighted combination.
  void AssignTrick(int t);
  void RemoveTrick();
  // The trick flag bit of a category id (0 for an unknown one).
  static int CategoryBits(int id);

  // The character the window works on and its progress record.
  int CurrentRow() const;
  SCharacterProgress* Record() const;
  int HighlightedCategoryBits();

  CFont fonts[FONT_COUNT];  // F1..F6
  CScreenFonts ownFonts;    // fonts this window had to load itself
  CTrickDb* trickDb = nullptr;
  CScrollMenu* categoryMenu = nullptr;
  CScrollMenu* comboMenu = nullptr;
  CScrollMenu* trickMenu = nullptr;
  CMenuItem* categoryItems[MENU_SLOTS] = {};
  CMenuItem* comboItems[MENU_SLOTS] = {};
  CMenuItem* trickItems[MENU_SLOTS] = {};
  int32_t categoryCount = 0, comboCount = 0, trickCount = 0;
  CMenuProperties* propsA = nullptr;  // categories
  CMenuProperties* propsB = nullptr;  // the title
  CMenuProperties* propsS = nullptr;  // key combinations
  CMenuProperties* propsD = nullptr;  // trick names
  CMenuProperties* propsE = nullptr;  // "Done"
  CMenuProperties* propsF = nullptr;  // "Empty"
  CDialogBox* dialog = nullptr;
  CBmpImage* leftCursor = nullptr;
  CBmpImage* rightCursor = nullptr;
  CTrickStatusWindow* status = nullptr;
  CTextElement* header1 = nullptr;
  CTextElement* header2 = nullptr;
  CButtonPrompt* prompts[4] = {};
  int32_t state = STATE_CATEGORIES;
  // The trick of an open purchase question: its index and price.
  int32_t pendingTrick = -1;
  int32_t pendingPrice = 0;
  // The last sound the window played (what a refusal sounded like).
  int32_t lastSound = -1;

 private:
  void Play(int sound);
  // The highlighted item's id of a menu, -1 without one.
  static int HighlightedId(CScrollMenu* menu);
  void DeleteComboMenus();
  // Adds an item to one of the rebuilt menus; refuses it past the room left for "Done".
  bool AddListItem(CScrollMenu* menu, CMenuItem** items, int32_t* count, CMenuItem* item);
  void AddTrickItem(const struct STrick& trick);
  bool Owned(int index) const;
  bool Affordable(int32_t price) const;
  void RefreshComboColumns();
  void LogHighlights();
};
