// Menus: lists of choices laid out on the 512 x 240 menu screen, a plain one that lays out and
// can centre up to 96 items and a scrolling one that shows a window of its rows and glides
// toward the highlighted one. Items share the look of their menu through one properties
// record: text lines, titles, multi-column lines, numbers, on/off style choices and bars of
// dots. A screen owns its menus and their items and calls them from its own update and draw.
// Also the turning of pad presses into a menu direction.
#pragma once
#include <cstdint>

#include "core/base.h"
#include "render/font.h"

class CBmpImage;

// Menu directions.
enum { MENU_NONE = -1, MENU_LEFT = 0, MENU_RIGHT = 1, MENU_UP = 2, MENU_DOWN = 3 };

// The first pressed direction of a pad (0 or 1; -1 both, pad 2's winning), its press cleared.
int Menu_GetDirection(int pad);
// Pad 1's direction, else pad 2's.
int Menu_GetAnyDirection();

// Copies a loaded font's settings and glyphs into a font of a screen's own; the copy shares the
// glyphs and must be released with Menu_ReleaseFontCopy before it is destroyed.
void Menu_CopyFont(CFont* to, const CFont* from);
void Menu_ReleaseFontCopy(CFont* font);

constexpr int MENU_TEXT_LENGTH = 32;
constexpr int MENU_SLOTS = 96;

class CMenuProperties : public CBase {
 public:
  CMenuProperties() = default;
  ~CMenuProperties() override;
  // Takes a loaded font's settings into the embedded font.
  void CopyFont(const CFont* loaded) { Menu_CopyFont(&font, loaded); }

  CFont font;
  int32_t highlightedScale = 4900;
  int32_t normalScale = 4096;
  int32_t highlightedColour[3] = {182, 132, 36};
  int32_t normalColour[3] = {122, 122, 122};
  int32_t disabledColour[3] = {64, 64, 64};
};

class CMenuItem : public CBase {
 public:
  CMenuItem() = default;
  ~CMenuItem() override = default;
  virtual void SetPosition(int x, int y) {}
  virtual void Draw() {}
  virtual void SetHighlight(int flag) { highlighted = static_cast<uint8_t>(flag); }
  virtual void SetState(int value) { state = value; }
  // Left or right on the highlighted item.
  virtual void Adjust(int direction);
  // Per-frame work.
  virtual void Update() {}
  virtual bool MouseHit();
  virtual void SetText(const char* text) {}
  virtual void SetColumn(const char* text, int column, int x, CMenuProperties* properties) {}

  int16_t mouseMask = 0;
  int32_t id = 0;
  uint8_t selectable = 0;
  uint8_t textKind = 0;  // 1 for text items, 0 for choice items; nothing reads it
  uint8_t highlighted = 0;
  int32_t state = 0;
  int32_t width = 0, height = 0;
  int32_t x = 0, y = 0;
  int32_t zoomCounter = 0;  // 0..4
  int32_t zoomFlag = 0;
  int32_t justification = 0;  // 0 left, 1 centred

 protected:
  // The item's rectangle test: a click injects the mask (with extra bits).
  bool HitItem(uint16_t extraBits = 0);
};

class CPlainItem : public CMenuItem {
 public:
  CPlainItem() = default;
  ~CPlainItem() override = default;
};

class CTextItem : public CMenuItem {
 public:
  CTextItem(int id, const char* text, CMenuProperties* properties);
  ~CTextItem() override = default;
  void SetPosition(int px, int py) override {
    x = px;
    y = py;
  }
  void Draw() override;
  bool MouseHit() override { return HitItem(); }
  // Copies the text and measures it at the highlighted scale.
  void SetText(const char* text) override;
  const char* Text() const { return text; }

  char text[MENU_TEXT_LENGTH] = {};
  CMenuProperties* properties = nullptr;

 protected:
  // Sets the properties' font colour and scale for the item's look.
  void SetLook(CMenuProperties* p);
};

struct SMenuColumn {
  char text[MENU_TEXT_LENGTH];
  int32_t x;
  CMenuProperties* properties;  // null: the item's
};

class CColumnItem : public CTextItem {
 public:
  CColumnItem(int id, const char* text, CMenuProperties* properties, int columns, CBmpImage* leftArrow,
              CBmpImage* rightArrow);
  ~CColumnItem() override = default;
  void Draw() override;
  bool MouseHit() override;
  void SetColumn(const char* text, int column, int x, CMenuProperties* properties) override;

  int32_t columnCount = 1;
  SMenuColumn columns[3] = {};
  CBmpImage* leftArrow = nullptr;
  CBmpImage* rightArrow = nullptr;
  // Where the arrows were last drawn (for the mouse), -1000 before.
  int32_t leftArrowX = -1000, rightArrowX = -1000;
};

class CValueItem : public CColumnItem {
 public:
  CValueItem(int id, const char* text, int value, int minimum, int maximum, int valueX, CMenuProperties* properties,
             CMenuProperties* valueProperties, CBmpImage* leftArrow, CBmpImage* rightArrow);
  ~CValueItem() override = default;
  void Adjust(int direction) override;
  int GetValue() const { return value; }
  // Once a frame from the screen: a held direction steps again after 16 calls, then every 4.
  void RepeatAdjust();

  int32_t value, minimum, maximum;
  int32_t leftRepeat = 15, rightRepeat = 15;

 private:
  void Show();
};

class CTitleItem : public CTextItem {
 public:
  CTitleItem(int id, const char* text, CMenuProperties* properties, int tall);
  ~CTitleItem() override = default;
  void Draw() override;

  int32_t textHeight;
};

constexpr int CHOICE_TEXTS = 6;

class CChoiceItem : public CPlainItem {
 public:
  // Text 0 is the label, texts 1 and on the choices; current is the chosen one.
  CChoiceItem(int id, CMenuProperties* properties, const char* const* texts, int count, int current);
  ~CChoiceItem() override = default;
  void SetPosition(int px, int py) override {
    x = px;
    y = py;
  }
  void Draw() override;
  void Adjust(int direction) override;
  bool MouseHit() override { return HitItem(0x2000); }

  char texts[CHOICE_TEXTS][MENU_TEXT_LENGTH] = {};
  int32_t textCount = 0;
  CMenuProperties* properties = nullptr;
};

class CDotsBar : public CBase {
 public:
  // The picture holds a row of dots 12 units apart; it is not owned.
  CDotsBar(CBmpImage* dots, int value, int maximum);
  ~CDotsBar() override = default;
  virtual bool MouseHit() { return false; }
  void SetValues(int base, int value);
  void SetValue(int v) { base = value = v; }
  void DrawDots(int x, int y);

  int32_t value, base, maximum;
  CBmpImage* dots = nullptr;
  int32_t pulse = 30;

 protected:
  void StepPulse() {
    if (--pulse < 1) pulse = 30;
  }
};

class CSliderItem : public CDotsBar, public CTextItem {
 public:
  using CTextItem::operator new;
  using CTextItem::operator delete;
  // A bar of 10 dots; the item id is the stat the bar stands for.
  CSliderItem(int id, const char* text, CMenuProperties* properties, CBmpImage* dots, int value,
              CBmpImage* leftArrow, CBmpImage* rightArrow);
  ~CSliderItem() override = default;
  void Draw() override;
  void Adjust(int direction) override;
  bool MouseHit() override;

  CBmpImage* leftArrow = nullptr;
  CBmpImage* rightArrow = nullptr;
};

class CMenu : public CBase {
 public:
  CMenu(int x, int y, int width, int height, int centreH, int centreV, int spacing, int zoom);
  ~CMenu() override = default;
  // Cursor pictures beside the highlighted item (not owned), gap units away.
  virtual void SetCursors(CBmpImage* left, CBmpImage* right, int gap);
  virtual void Layout();
  virtual void Draw();
  virtual void UpdateItems();
  // Answers whether the mouse is over the menu.
  virtual int HandleInput(int direction);
  virtual void AddItem(CMenuItem* item);
  virtual bool MouseHit();

  int GetHighlightedId();
  void Highlight(int id);
  void HighlightFirst();

  uint8_t backdrop = 0;
  CBmpImage* leftCursor = nullptr;
  CBmpImage* rightCursor = nullptr;
  int32_t cursorGap = 0;
  CMenuItem* items[MENU_SLOTS] = {};
  int32_t itemCount = 0;
  int32_t highlightedIndex = 0;
  int32_t x, y, width, height;  // a scrolling menu's height is its window height
  int32_t zoom;
  int32_t centreH;
  int32_t centreV = 0;
  int32_t spacing;

 protected:
  CMenu() = default;
  int32_t LeftIndent() const;
  // The cursors beside the highlighted item, at that height.
  void DrawCursors(int cursorY);
  void DrawBackdrop();
};

class CScrollMenu : public CMenu {
 public:
  CScrollMenu(int x, int y, int width, int windowHeight, int centreH, int scrollStep, int spacing, int zoom);
  ~CScrollMenu() override = default;
  void Layout() override;
  void Draw() override;
  void UpdateItems() override;
  int HandleInput(int direction) override;
  void AddItem(CMenuItem* item) override;

  uint8_t separator = 0;
  int32_t offsets[MENU_SLOTS] = {};
  int32_t scrollStep;
  int32_t windowTop = 0;
  int32_t windowBottom;
  uint8_t laidOut = 0;
};
