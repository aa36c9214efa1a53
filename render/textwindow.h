// Text windows: a grey box on the screen with a green title and a column of lines, each a
// string or a number in one of four colours, printed with the small-font printer. Lines can be
// scrolled in from the top or the bottom. Nothing in the game makes a window.
#pragma once
#include <cstdint>

#include "core/base.h"
#include "render/ordertable.h"

constexpr uint8_t TEXTWINDOW_COLOUR_BITS = 0x03;
constexpr uint8_t TEXTWINDOW_NUMBER_BIT = 0x04;

class CTextWindow : public CBase {
 public:
  // The box at (x, y) of w x h in the 512 x 240 screen, (h - 8) / 8 lines; linked at the head
  // of the window list. Its line tables come from the pool (fatal when it is full).
  CTextWindow(const char* title, int x, int y, int w, int h);
  ~CTextWindow() override;

  // Lines 0 to LineCount() - 1 ("Bad line number").
  void SetLine(int line, const char* text);
  void SetLineNumber(int line, int32_t number);
  // Every line moves up one (line 0 is lost); the last line gets the item.
  void AddAtBottom(const char* text);
  void AddNumberAtBottom(int32_t number);
  // Every line moves down one (the last is lost); line 0 gets the item.
  void AddAtTop(const char* text);
  void AddNumberAtTop(int32_t number);
  // Colour 0 to 3 of the colour table ("Bad line number", "Bad colour number").
  void SetLineColour(int line, int colour);
  void Clear();
  void SetTitle(const char* text) { title = text; }

  int LineCount() const { return lineCount; }
  // A line's item: the string (null for a number or an empty line) or the number.
  const char* LineText(int line) const;
  int32_t LineNumber(int line) const;
  uint8_t LineFlags(int line) const { return flags[line]; }

  SPrimFlatQuad box;  // colour (50, 50, 50), corners scaled to the window
  int32_t x, y, w, h;
  // One item per line: a string pointer or a number, as the flags say.
  intptr_t* items = nullptr;
  uint8_t* flags = nullptr;  // bits 0-1 colour, bit 2 the item is a number
  uint8_t colours[4][3] = {{70, 70, 0}, {255, 255, 255}, {0, 255, 0}, {0, 0, 0}};
  const char* title;
  CTextWindow* next = nullptr;
  CTextWindow* previous = nullptr;

 private:
  int32_t lineCount;
  void* itemMemory = nullptr;  // the pool block the items sit in
  bool CheckLine(int line) const;
  void Put(int line, intptr_t item, bool number);
  void ScrollUp();
  void ScrollDown();
};

// The window list, newest first.
extern CTextWindow* TextWindows;

// Queues every window's lines and then its title with the small-font printer.
void TextWindow_PrintAll();
// Links every window's box into entry 1 of the current view table.
void TextWindow_LinkAll();
