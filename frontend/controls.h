// Finished controls built from the menus: the grid of cells the name entry uses, the name
// entry itself (a grid of letters, a title and the name typed so far), a menu made whole from
// arrays of texts and ids, a word-wrapped text box, a yes/no dialog box, a menu item that picks a
// colour from a table and a menu item into which text is typed on the keyboard.
#pragma once
#include <cstdint>

#include "core/base.h"
#include "frontend/menu.h"

class CFont;
class CBmpImage;

class CGridMenu : public CBase {
 public:
  CGridMenu(int x, int y, int columns, int rows, int columnGap, int rowGap, int zoom);
  // Frees the cell table; the items stay their owner's.
  ~CGridMenu() override;
  // Keys pick a cell by id and press cross; a moving mouse picks the cell under it. Never a hit.
  virtual bool MouseHit();

  // Cells fill row by row in the order items are added.
  void AddItem(CMenuItem* item);
  // The first row must be full: its items give the column widths.
  void Layout();
  void Draw();
  void UpdateItems();
  void HandleInput(int direction);
  int GetHighlightedId();
  void Highlight(int id);

  CMenuItem* Cell(int column, int row) const { return table[column + row * columnCount]; }

  int32_t columnCount, rowCount;
  CMenuItem** table = nullptr;
  int32_t cursorColumn = 0, cursorRow = 0;
  int32_t itemCount = 0;
  int32_t x, y;
  int32_t columnGap, rowGap;
  int32_t centreH = 1, centreV = 1;
  int32_t zoom;

 private:
  void* tableBlock = nullptr;  // the pool block the table sits in
  int CursorCell() const { return cursorColumn + cursorRow * columnCount; }
};

constexpr int NAME_LENGTH = 32;
constexpr int NAME_ITEM_SLOTS = 64;

class CNameControl : public CBase {
 public:
  CNameControl(CFont* font, int maximumLength, int nameX, int nameY, int gridX, int gridY, int minimumLength,
               int allowBlank, int allowDigits);
  ~CNameControl() override;
  void SetName(const char* text);
  char* GetName() { return name; }
  void SetTitle(const char* text, int x, int y);
  void Draw();
  // 1 the name is done, 2 back, 0 otherwise.
  int HandleInput(int direction);

  char name[NAME_LENGTH] = {};
  int32_t length = 0;
  int32_t nameX, nameY;
  int32_t limit;
  CGridMenu* grid = nullptr;
  CMenuItem* items[NAME_ITEM_SLOTS] = {};
  CMenuProperties* properties = nullptr;
  CFont* font = nullptr;
  int32_t minimumLength;
  char title[NAME_LENGTH + 1] = {};
  int32_t titleX = 0, titleY = 0;
  int32_t blink = 0;

 private:
  void AddEntry(const char* text, int id, int* count);
};

class CMenuHandler : public CBase {
 public:
  CMenuHandler() = default;
  ~CMenuHandler() override = default;
  virtual void HandleInput() {}
  virtual bool IsChosen() { return false; }
  virtual int GetId() { return chosenId; }

  CMenu* menu = nullptr;
  int32_t chosenId = -1;
};

constexpr int WRAPPER_ITEMS = 64;

class CMenuWrapper : public CMenuHandler {
 public:
  // Negative ids make titles (-1 a tall one). The font is a loaded one, found by name.
  CMenuWrapper(const char* const* texts, const int* ids, int count, const char* fontName, int scrolling);
  // Deletes its items, its menu and its properties.
  ~CMenuWrapper() override;
  void HandleInput() override;
  bool IsChosen() override;

  int32_t pad = 0;
  CMenuProperties* properties = nullptr;
  CMenuItem* items[WRAPPER_ITEMS] = {};
  int32_t count = 0;
};

constexpr int TEXTBOX_LINES = 8;
constexpr int TEXTBOX_LINE_LENGTH = 128;

class CTextBox : public CBase {
 public:
  // The text is centred on (x, y); "&" breaks a line.
  CTextBox(CFont* font, const char* text, int x, int y);
  ~CTextBox() override = default;
  virtual void Draw();
  // Word-wraps the text into lines at most 480 units wide.
  void SetText(const char* text);

  uint8_t backdrop = 0;
  int32_t x, y;
  CFont* font = nullptr;
  char lines[TEXTBOX_LINES][TEXTBOX_LINE_LENGTH] = {};
  int32_t lineCount = 0;
};

class CDialogBox : public CTextBox {
 public:
  CDialogBox(CFont* font, const char* text, int x, int y);
  ~CDialogBox() override;
  void Draw() override;
  virtual void UpdateItems();
  // 1 yes, 0 no.
  void Select(int yes);
  // For one pad (0 or 1) or both (-1): 1 yes, 2 no or back, 0 nothing.
  int HandleInput(int direction, int pad);

  CMenu* menu = nullptr;
  CTextItem* yesItem = nullptr;
  CTextItem* noItem = nullptr;
  CMenuProperties* properties = nullptr;
};

class CColorItem : public CTextItem {
 public:
  // The table holds count rows of hue, saturation and value (not owned); entry 0 is no colour.
  CColorItem(int id, const char* text, CMenuProperties* properties, const int (*table)[3], int count,
             CBmpImage* leftArrow, CBmpImage* rightArrow);
  ~CColorItem() override = default;
  void Draw() override;
  void Adjust(int direction) override;
  bool MouseHit() override;
  void SetIndex(int index);
  int GetIndex() const { return index; }
  // Stores the shown values and works out the swatch colour.
  void SetHsv(int h, int s, int v);
  void GetHsv(int* h, int* s, int* v);

  uint8_t swatch[3] = {255, 0, 255};
  int32_t index = 0;
  int32_t count = 0;
  const int (*table)[3] = nullptr;
  int32_t shownH = 0, shownS = 0, shownV = 0;
  CBmpImage* leftArrow = nullptr;
  CBmpImage* rightArrow = nullptr;
  int32_t blink = 30;
};

constexpr int TEXT_ENTRY_MAXIMUM = 30;

class CTextEntryItem : public CColumnItem {
 public:
  CTextEntryItem(int id, const char* text, CMenuProperties* properties, int columns);
  ~CTextEntryItem() override = default;
  // While highlighted, the keyboard edits the buffer; column 1 shows it with a blinking "_".
  void Update() override;
  // The caller's buffer holds at least maximum + 1 characters.
  void SetBuffer(char* buffer, int maximum, int typedX);

  char* buffer = nullptr;
  char displayed[40] = {};
  int32_t maximum = 16;
  uint8_t noBlanks = 0;
  uint8_t digitsOnly = 0;
  // Set for a secret (a password): shown as '*' and never logged.
  uint8_t masked = 0;
};
