/*
 * Keeps a linked list of screen windows and draws them in two separate passes, one printing the
 * text and one linking the boxes into the order table. A window joins the list in its constructor
 * and leaves it in its destructor, so both passes reach every living window without registration.
 * Each line is one item word plus a flag byte that says how to read it and which colour to use.
 * Strings are held by pointer, so the caller must keep them alive and unchanged while a window
 * shows them.
 */
#include "render/textwindow.h"

#include <cstring>

#include "Pc/log.h"
#include "core/memory.h"
#include "render/dbuffer.h"
#include "render/font.h"
#include "render/m3d.h"
#include "render/rect.h"

CTextWindow* TextWindows = nullptr;

CTextWindow::CTextWindow(const char* titleText, int left, int top, int width, int height)
    : x(left), y(top), w(width), h(height), title(titleText) {
  memset(&box, 0, sizeof(box));
  box.hdr.r = box.hdr.g = box.hdr.b = 50;
  box.hdr.code = PRIM_FLAT_QUAD;
  const int16_t l = static_cast<int16_t>(Gfx_ScaleX(x)), r = static_cast<int16_t>(Gfx_ScaleX(x + w));
  const int16_t t = static_cast<int16_t>(Gfx_ScaleY(y)), b = static_cast<int16_t>(Gfx_ScaleY(y + h));
  // The corners run top left, top right, bottom left, bottom right, not round the edge.
  box.xy0 = {l, t};
  box.xy1 = {r, t};
  box.xy2 = {l, b};
  box.xy3 = {r, b};
  box.depth = PRIM_DEPTH_NONE;
  // A box lower than 8 has no lines (and never a negative count).
  lineCount = h >= 8 ? (h - 8) / 8 : 0;
  if (lineCount > 0) {
    // Pool blocks are 4-byte aligned; the items may hold pointers, so they start on 8 bytes.
    itemMemory = Mem_Alloc(lineCount * static_cast<int32_t>(sizeof(intptr_t)) + 8, 0, 1, nullptr);
    if (itemMemory)
      items = reinterpret_cast<intptr_t*>((reinterpret_cast<uintptr_t>(itemMemory) + 7) & ~uintptr_t{7});
    flags = static_cast<uint8_t*>(Mem_Alloc(lineCount, 0, 1, nullptr));
    // With either table absent the window has no lines, and the line checks then keep the null
    // pointers from being used.
    if (!items || !flags) lineCount = 0;
  }
  Clear();
  next = TextWindows;
  if (next) next->previous = this;
  TextWindows = this;
}

// Unlinks from both neighbours, moving the list head when this window is the newest.
CTextWindow::~CTextWindow() {
  if (previous)
    previous->next = next;
  else if (TextWindows == this)
    TextWindows = next;
  if (next) next->previous = previous;
  // The block's own address is freed, since items may have been rounded up past it.
  if (itemMemory) Mem_Free(itemMemory);
  if (flags) Mem_Free(flags);
}

bool CTextWindow::CheckLine(int line) const {
  QASSERT(line >= 0 && line < lineCount, "Bad line number");
  return line >= 0 && line < lineCount;
}

// Changes the item's kind but keeps its colour: flags of 2 become 6 for a number and return to 2
// for a string. Callers check the line first.
void CTextWindow::Put(int line, intptr_t item, bool number) {
  items[line] = item;
  flags[line] = static_cast<uint8_t>(number ? flags[line] | TEXTWINDOW_NUMBER_BIT : flags[line] & ~TEXTWINDOW_NUMBER_BIT);
}

void CTextWindow::SetLine(int line, const char* text) {
  if (CheckLine(line)) Put(line, reinterpret_cast<intptr_t>(text), false);
}

void CTextWindow::SetLineNumber(int line, int32_t number) {
  if (CheckLine(line)) Put(line, number, true);
}

// Copies upwards from the top so each line is read before it is overwritten. The last line keeps
// its old flags, so an item added there inherits the colour of the line that was last.
void CTextWindow::ScrollUp() {
  for (int i = 0; i + 1 < lineCount; i++) {
    items[i] = items[i + 1];
    flags[i] = flags[i + 1];
  }
}

void CTextWindow::ScrollDown() {
  for (int i = lineCount - 1; i > 0; i--) {
    items[i] = items[i - 1];
    flags[i] = flags[i - 1];
  }
}

void CTextWindow::AddAtBottom(const char* text) {
  if (lineCount == 0) return;
  ScrollUp();
  Put(lineCount - 1, reinterpret_cast<intptr_t>(text), false);
}

void CTextWindow::AddNumberAtBottom(int32_t number) {
  if (lineCount == 0) return;
  ScrollUp();
  Put(lineCount - 1, number, true);
}

void CTextWindow::AddAtTop(const char* text) {
  if (lineCount == 0) return;
  ScrollDown();
  Put(0, reinterpret_cast<intptr_t>(text), false);
}

void CTextWindow::AddNumberAtTop(int32_t number) {
  if (lineCount == 0) return;
  ScrollDown();
  Put(0, number, true);
}

void CTextWindow::SetLineColour(int line, int colour) {
  const bool lineOk = CheckLine(line);
  QASSERT(colour >= 0 && colour <= 3, "Bad colour number");
  if (!lineOk || colour < 0 || colour > 3) return;
  // The number bit is left as it was, so recolouring cannot turn a number into a pointer.
  flags[line] = static_cast<uint8_t>((flags[line] & ~TEXTWINDOW_COLOUR_BITS) | colour);
}

void CTextWindow::Clear() {
  for (int i = 0; i < lineCount; i++) {
    items[i] = 0;
    flags[i] = 0;
  }
}

const char* CTextWindow::LineText(int line) const {
  if (line < 0 || line >= lineCount || (flags[line] & TEXTWINDOW_NUMBER_BIT)) return nullptr;
  return reinterpret_cast<const char*>(items[line]);
}

// Zero also stands for a bad line or a string, so a caller that must tell them apart has to look
// at the flags.
int32_t CTextWindow::LineNumber(int line) const {
  if (line < 0 || line >= lineCount || !(flags[line] & TEXTWINDOW_NUMBER_BIT)) return 0;
  return static_cast<int32_t>(items[line]);
}

void TextWindow_PrintAll() {
  for (CTextWindow* win = TextWindows; win; win = win->next) {
    for (int i = 0; i < win->LineCount(); i++) {
      const uint8_t* c = win->colours[win->flags[i] & TEXTWINDOW_COLOUR_BITS];
      // Lines are 8 pixels apart with a 4-pixel margin: a window 48 high has 5 lines, starting at
      // y + 4 to y + 36.
      const int px = win->x + 7, py = win->y + 8 * i + 4;
      if (win->flags[i] & TEXTWINDOW_NUMBER_BIT)
        Font_PrintNumber(px, py, win->LineNumber(i), c[0], c[1], c[2], 0);
      else if (const char* text = win->LineText(i))
        Font_Print(px, py, text, c[0], c[1], c[2], 0);
    }
    if (win->title) Font_Print(win->x + 7, win->y - 7, win->title, 0, 100, 0, 0);
  }
}

void TextWindow_LinkAll() {
  if (!pDoubleBuffer || !pDoubleBuffer->OT) return;
  SOTEntry* table = pDoubleBuffer->CurrentViewOT ? pDoubleBuffer->CurrentViewOT : pDoubleBuffer->ViewOT;
  if (!table) return;
  // The depth follows the table chosen: the main table takes the no-depth value, a view table a
  // quarter of the viewport's near distance, or 0 without a viewport.
  const float depth = table == pDoubleBuffer->OT ? PRIM_DEPTH_NONE
                      : pCurrentViewport        ? pCurrentViewport->near * 0.25f
                                                : 0.0f;
  for (CTextWindow* win = TextWindows; win; win = win->next) {
    win->box.depth = depth;
    Prim_Link(&table[1], &win->box);
  }
}
