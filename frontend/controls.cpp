/*
 * Implements the front-end's reusable controls: a grid menu, name entry, a menu wrapper, text and
 * dialog boxes, a colour picker and a typed text field. Their owners call the input and draw
 * methods repeatedly, and the controls that read a pad button clear the press they act on. Name
 * entry is built on the grid: a typed key moves the grid's cursor to the matching cell and injects
 * a cross press, so typing and picking share one path. The menus hold pointers to items that the
 * enclosing control creates and deletes.
 */
#include "frontend/controls.h"

#include <cstdio>
#include <cstring>

#include "Pc/log.h"
#include "Pc/pcinput.h"
#include "Pc/timer.h"
#include "core/memory.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "createskater/createcolor.h"
#include "frontend/mouse.h"
#include "render/font.h"
#include "render/fontslots.h"
#include "render/image.h"
#include "render/rect.h"

namespace {
constexpr int KEY_BACKSPACE = 14;
constexpr int KEY_SPACE = 57;
constexpr int KEY_LEFT = 203;
constexpr int KEY_UP = 200;
constexpr int KEY_DOWN = 208;
constexpr int KEY_END = 207;
constexpr int KEY_DELETE = 211;

// Menu entry ids of the name grid's special cells.
constexpr int NAME_END = -1;
// Negative, so these cannot collide with the other cells, whose ids are their character codes.
constexpr int NAME_DELETE = -2;
constexpr int NAME_SPACE = -3;
}  // namespace

// ---- The grid menu ----

CGridMenu::CGridMenu(int px, int py, int columns, int rows, int cGap, int rGap, int z) {
  // At least one column and one row, or the remainders in HandleInput would divide by zero.
  columnCount = columns < 1 ? 1 : columns;
  rowCount = rows < 1 ? 1 : rows;
  x = px;
  y = py;
  columnGap = cGap;
  rowGap = rGap;
  zoom = z;
  // Pool blocks are 4-byte aligned; the table holds pointers, so it starts on 8 bytes.
  const int32_t bytes = static_cast<int32_t>(sizeof(CMenuItem*)) * columnCount * rowCount;
  // Rounding up to 8 moves the start by at most 7 bytes, which the 8 extra bytes cover. The
  // original address is kept in tableBlock because Mem_Free needs it.
  tableBlock = Mem_Alloc(bytes + 8, 0, 1, nullptr);
  table = reinterpret_cast<CMenuItem**>((reinterpret_cast<uintptr_t>(tableBlock) + 7) & ~uintptr_t{7});
  // A null entry means an empty cell; the methods below test for it before use.
  memset(table, 0, static_cast<size_t>(bytes));
}

// Frees the table but not the items, which remain their creator's to delete.
CGridMenu::~CGridMenu() {
  if (tableBlock) Mem_Free(tableBlock);
  tableBlock = nullptr;
  table = nullptr;
}

// Cells fill row by row: with 8 columns, the ninth item goes to column 0 of row 1.
void CGridMenu::AddItem(CMenuItem* item) {
  QASSERT(itemCount < columnCount * rowCount, "Out of menu slots");
  if (itemCount >= columnCount * rowCount) return;
  table[itemCount++] = item;
}

// Call it once the items are in: column widths come from row 0 and row heights from column 0, and
// other cells do not widen or heighten the grid.
void CGridMenu::Layout() {
  int32_t totalHeight = 0, totalWidth = 0;
  for (int r = 0; r < rowCount; r++)
    if (CMenuItem* first = Cell(0, r)) totalHeight += first->height + rowGap;
  for (int c = 0; c < columnCount; c++)
    if (CMenuItem* item = Cell(c, 0)) totalWidth += item->width + columnGap;
  // The sum counts a gap after the last row too, so one is taken off before centring.
  const int32_t top = centreV ? y - (totalHeight - rowGap) / 2 : y;
  const int32_t left = centreH ? x - (totalWidth - columnGap) / 2 : x;
  int32_t runningY = top;
  for (int r = 0; r < rowCount; r++) {
    int32_t runningX = left;
    for (int c = 0; c < columnCount; c++) {
      CMenuItem* header = Cell(c, 0);
      const int32_t columnWidth = header ? header->width : 0;
      if (CMenuItem* item = Cell(c, r)) {
        // Justification 1 centres the item on the column's left edge, other values within the
        // column. With runningX 100, a column 20 wide and an item 12 wide, that gives x 94 or 104.
        const int32_t itemX =
            item->justification == 1 ? runningX - item->width / 2 : runningX + columnWidth / 2 - item->width / 2;
        item->SetPosition(itemX, runningY);
        item->zoomFlag = zoom;
      }
      runningX += columnWidth + columnGap;
    }
    if (CMenuItem* first = Cell(0, r)) runningY += first->height + rowGap;
  }
  // The highlight starts on the first selectable item from the cursor on.
  const int cells = columnCount * rowCount;
  int cell = CursorCell();
  for (int n = 0; n < cells; n++, cell = (cell + 1) % cells) {
    if (table[cell] && table[cell]->selectable) {
      cursorColumn = cell % columnCount;
      cursorRow = cell / columnCount;
      table[cell]->SetHighlight(1);
      return;
    }
  }
  QASSERT(0, "Could not find any selectable items");
}

void CGridMenu::Draw() {
  for (int cell = columnCount * rowCount - 1; cell >= 0; cell--)
    if (table[cell]) table[cell]->Draw();
  Gfx_AddTransRect(0, 0, 512, 240, 8, 8, 8);
}

void CGridMenu::UpdateItems() {
  for (int cell = 0; cell < columnCount * rowCount; cell++)
    if (table[cell]) table[cell]->Update();
}

void CGridMenu::HandleInput(int direction) {
  const int before = CursorCell();
  // The old highlight is dropped before the mouse, the keyboard or the direction moves the cursor,
  // so that one cell ends up highlighted.
  if (table[before]) table[before]->SetHighlight(0);
  MouseHit();
  // Repeats the step past empty cells, wrapping within the row or column. With 29 items in 8
  // columns, right from cell 28 passes 29, 30 and 31 and lands on 24. Without a direction the loop
  // ends at once.
  for (int n = 0; n < columnCount * rowCount; n++) {
    if (direction == MENU_LEFT)
      cursorColumn = (cursorColumn + columnCount - 1) % columnCount;
    else if (direction == MENU_RIGHT)
      cursorColumn = (cursorColumn + 1) % columnCount;
    else if (direction == MENU_UP)
      cursorRow = (cursorRow + rowCount - 1) % rowCount;
    else if (direction == MENU_DOWN)
      cursorRow = (cursorRow + 1) % rowCount;
    else
      break;
    if (table[CursorCell()]) break;
  }
  const int cell = CursorCell();
  if (table[cell]) {
    table[cell]->SetHighlight(1);
    // The zoom starts when the cursor really moved, not on each call.
    if (cell != before) table[cell]->zoomCounter = 4;
  }
}

// Turns a key into the id of its cell, or finds the cell under the pointer, and moves the cursor
// there. The result is in the cursor; the return value is always false.
bool CGridMenu::MouseHit() {
  const int key = PcInput_FindPressedKey(0);
  int keyId = 0;
  if (key == KEY_BACKSPACE || key == KEY_DELETE)
    keyId = NAME_DELETE;
  else if (key == KEY_SPACE)
    keyId = NAME_SPACE;
  else if (key == KEY_END)
    keyId = NAME_END;
  else if (key != 0)
    keyId = PcInput_KeyToChar(key);
  if (!key && !MouseMoved) return false;
  // The pointer selects a cell if it has moved and either hovering is on or a button is held; a
  // key match does not need this.
  const bool mayMove = MouseMoved && (MouseHover || MouseButton);
  for (int cell = 0; cell < columnCount * rowCount; cell++) {
    CMenuItem* item = table[cell];
    if (!item) continue;
    // With no key, keyId is 0; the first test keeps an item whose id is 0 from matching then.
    const bool keyHit = key != 0 && item->id == keyId;
    if (keyHit || (item->MouseHit() && item->selectable && mayMove)) {
      cursorColumn = cell % columnCount;
      cursorRow = cell / columnCount;
      item->mouseMask = PADBIT_CROSS;
      // The injected cross makes a typed key act like choosing the cell with the pad.
      if (key) PcInput_InjectPadBits(PADBIT_CROSS);
    }
  }
  return false;
}

// Goes by the items' highlight flags, not by the cursor, so Layout or Highlight must have set one
// first.
int CGridMenu::GetHighlightedId() {
  for (int cell = 0; cell < columnCount * rowCount; cell++)
    if (table[cell] && table[cell]->highlighted) return table[cell]->id;
  QASSERT(0, "No menu item highlighted");
  return -1;
}

// The first cell with the id wins. If there is none, the highlight goes back to the cell that had
// it.
void CGridMenu::Highlight(int id) {
  if (table[CursorCell()]) table[CursorCell()]->SetHighlight(0);
  for (int cell = 0; cell < columnCount * rowCount; cell++) {
    if (table[cell] && table[cell]->id == id) {
      cursorColumn = cell % columnCount;
      cursorRow = cell / columnCount;
      table[cell]->SetHighlight(1);
      return;
    }
  }
  QASSERT(0, "requested item does not exist");
  if (table[CursorCell()]) table[CursorCell()]->SetHighlight(1);
}

// ---- The name control ----

CNameControl::CNameControl(CFont* f, int maximumLength, int nx, int ny, int gridX, int gridY, int minimum,
                           int allowBlank, int allowDigits) {
  QASSERT(f != nullptr, "No font specified");
  font = f;
  // The limit includes the terminator: a maximum of 8 gives 9, and typing stops at limit - 1 = 8
  // characters.
  limit = maximumLength + 1;
  QASSERT(limit <= NAME_LENGTH, "Too many characters allowed in name control");
  if (limit > NAME_LENGTH) limit = NAME_LENGTH;
  // Leaves room for at least one character and its terminator.
  if (limit < 2) limit = 2;
  nameX = nx;
  nameY = ny;
  minimumLength = minimum;
  strcpy(name, "EMPTY");
  length = 0;

  properties = new CMenuProperties();
  properties->CopyFont(f);
  properties->font.hAlign = 0;
  properties->font.scale = 4096;
  properties->highlightedScale = 4900;
  properties->normalScale = 4096;

  // The 40 cells are enough for the fullest set: 26 letters, 10 digits and 3 special entries make
  // 39.
  grid = new CGridMenu(gridX, gridY, 8, 5, 40, 8, 1);
  int count = 0;
  char letter[2] = {0, 0};
  for (char c = 'A'; c <= 'Z'; c++) {
    letter[0] = c;
    AddEntry(letter, c, &count);
  }
  if (allowDigits) {
    for (char c = '0'; c <= '9'; c++) {
      letter[0] = c;
      AddEntry(letter, c, &count);
    }
  }
  if (allowBlank) AddEntry("SPC", NAME_SPACE, &count);
  AddEntry("DEL", NAME_DELETE, &count);
  AddEntry("END", NAME_END, &count);

  grid->Layout();
  // Comes after the entries are added, because SetName highlights the END cell. That replaces the
  // highlight Layout had put on A.
  SetName("EMPTY");
  SetTitle("", nameX, nameY - 15);
  blink = 0;
}

void CNameControl::AddEntry(const char* text, int id, int* count) {
  QASSERT(*count < 40, "Too many entries in grid");
  if (*count >= 40) return;
  auto* item = new CTextItem(id, text, properties);
  // Each item is stored twice: here for deletion, and in the grid for layout and input.
  items[*count] = item;
  grid->AddItem(item);
  (*count)++;
}

CNameControl::~CNameControl() {
  // The grid goes first, while the items it points to still exist.
  delete grid;
  grid = nullptr;
  for (CMenuItem*& item : items) {
    delete item;
    item = nullptr;
  }
  delete properties;
  properties = nullptr;
}

void CNameControl::SetName(const char* text) {
  QASSERT(text != nullptr, "no name");
  if (!text) return;
  const int textLength = static_cast<int>(strlen(text));
  QASSERT(textLength <= NAME_LENGTH && textLength <= limit, "name too long %s (limit = %d)", text, limit);
  snprintf(name, sizeof(name), "%s", text);
  grid->Highlight(NAME_END);
  length = static_cast<int32_t>(strlen(name));
  // A name set here keeps at most limit - 2 characters, one fewer than can be typed: with limit 9
  // it is cut to 7, and an eighth can still be added.
  if (length > limit - 2) length = limit - 2;
  name[length] = 0;
  QASSERT(length > minimumLength, "Too few characters in default name %s %d %d", name, length, minimumLength);
}

void CNameControl::SetTitle(const char* text, int tx, int ty) {
  QASSERT(text != nullptr, "no name");
  if (!text) return;
  QASSERT(strlen(text) <= NAME_LENGTH, "Name too long");
  snprintf(title, sizeof(title), "%s", text);
  titleX = tx;
  titleY = ty;
}

void CNameControl::Draw() {
  if (++blink > 20) blink = 0;
  const bool cursorOn = blink > 10;
  if (font) {
    if (title[0]) font->Print(titleX, titleY, title, 0);
    // Centres the slots, 20 apart, on nameX. With limit 9 there are 8 slots, from nameX - 70 to
    // nameX + 70.
    const int first = nameX - (limit - 2) * 10;
    for (int i = 0; i < limit - 1; i++) {
      const int slotX = first + i * 20;
      if (i < length) {
        const char c[2] = {name[i], 0};
        if (c[0] != ' ') font->Print(slotX, nameY, c, 0);
      }
      // The dash under the next free slot blinks and the others are steady. A full name has no
      // free slot, so none blinks.
      if (i != length || cursorOn) font->Print(slotX, nameY + 10, "-", 0);
    }
  }
  grid->Draw();
}

// Answers 0 to go on, 1 when the name is accepted and 2 on triangle. The grid handles its input
// first, so a cross acts on the cell just moved to.
int CNameControl::HandleInput(int direction) {
  if (direction != MENU_NONE) SFX_Play(287, 8192, 0);
  grid->HandleInput(direction);
  SPadButton& cross = Pads[0].buttons[PAD_CROSS];
  SPadButton& triangle = Pads[0].buttons[PAD_TRIANGLE];
  if (cross.pressed) {
    cross.pressed = 0;
    const int id = grid->GetHighlightedId();
    bool allowed;
    if (id == NAME_DELETE) {
      allowed = length > 0;
    } else if (id == NAME_END) {
      // A name made of blanks alone is refused, whatever its length.
      bool letters = false;
      for (int i = 0; i < length; i++)
        if (name[i] != ' ') letters = true;
      allowed = letters && length >= minimumLength;
    } else {
      allowed = length < limit - 1;
    }
    // A refused press is still used up; it plays a different sound and the entry goes on.
    if (!allowed) {
      SFX_Play(189, 8192, 0);
      return 0;
    }
    SFX_Play(180, 8192, 0);
    if (id == NAME_DELETE) {
      name[--length] = 0;
    } else if (id == NAME_END) {
      while (length > 0 && name[length - 1] == ' ') name[--length] = 0;
      Log_Printf("Name selected = [%s]\n", name);
      return 1;
    } else {
      QASSERT(length < limit - 1, "Bad index");
      // Letter and digit ids are the characters themselves; the space cell alone needs
      // translating.
      name[length] = id == NAME_SPACE ? ' ' : static_cast<char>(id);
      name[++length] = 0;
    }
    return 0;
  }
  if (triangle.pressed) {
    SFX_Play(176, 8192, 0);
    triangle.pressed = 0;
    return 2;
  }
  return 0;
}

// ---- The menu wrapper ----

CMenuWrapper::CMenuWrapper(const char* const* texts, const int* ids, int n, const char* fontName, int scrolling) {
  if (scrolling)
    menu = new CScrollMenu(80, 60, 352, 120, 1, 4, 0, 0);
  else
    menu = new CMenu(0, 0, 512, 256, 1, 1, 4, 0);
  menu->backdrop = 1;

  properties = new CMenuProperties();
  properties->CopyFont(FontTools_Find(fontName));
  properties->font.shadowX = 2;
  properties->font.shadowY = 2;
  const bool inGameFont = fontName && strcmp(fontName, "ingame1.fnt") == 0;
  properties->highlightedScale = inGameFont ? 4900 : 3675;
  properties->normalScale = inGameFont ? 4096 : 3072;

  QASSERT(n <= WRAPPER_ITEMS, "too many items in menu wrapper");
  // The count is held to the items array; the caller's texts and ids must have at least that many
  // entries.
  count = n < 0 ? 0 : n > WRAPPER_ITEMS ? WRAPPER_ITEMS : n;
  for (int i = 0; i < count; i++) {
    // A negative id makes a title line instead of a choice.
    if (ids[i] < 0)
      items[i] = new CTitleItem(ids[i], texts[i], properties, ids[i] == -1);
    else
      items[i] = new CTextItem(ids[i], texts[i], properties);
    menu->AddItem(items[i]);
  }
  // Starts on the first real choice, skipping titles at the top. A list of titles alone gets no
  // highlight here.
  for (int i = 0; i < count; i++) {
    if (ids[i] >= 0) {
      menu->Highlight(ids[i]);
      break;
    }
  }
  pad = 0;
  menu->Layout();
}

CMenuWrapper::~CMenuWrapper() {
  for (CMenuItem*& item : items) {
    delete item;
    item = nullptr;
  }
  delete menu;
  menu = nullptr;
  delete properties;
  properties = nullptr;
}

// Moves the highlight but does not report a choice; call IsChosen as well for that.
void CMenuWrapper::HandleInput() {
  const int direction = Menu_GetDirection(pad);
  if (direction == MENU_UP || direction == MENU_DOWN) SFX_Play(144, 8192, 0);
  menu->HandleInput(direction);
  menu->UpdateItems();
}

// True means the menu is over, not that something was picked: triangle also answers true, with
// chosenId -1. Cross or start wins if pressed together with triangle.
bool CMenuWrapper::IsChosen() {
  SPad& p = Pads[pad];
  SPadButton& cross = p.buttons[PAD_CROSS];
  SPadButton& start = p.buttons[PAD_START];
  SPadButton& triangle = p.buttons[PAD_TRIANGLE];
  if (cross.pressed || start.pressed) {
    cross.pressed = 0;
    start.pressed = 0;
    chosenId = menu->GetHighlightedId();
    SFX_Play(145, 8192, 0);
    return true;
  }
  if (triangle.pressed) {
    triangle.pressed = 0;
    chosenId = -1;
    SFX_Play(147, 8192, 0);
    return true;
  }
  return false;
}

// ---- The text box ----

CTextBox::CTextBox(CFont* f, const char* text, int px, int py) {
  QASSERT(text != nullptr, "No text");
  QASSERT(f != nullptr, "No font");
  // Set before SetText, which measures words with this font and produces no lines without one.
  font = f;
  x = px;
  y = py;
  SetText(text ? text : "");
  backdrop = 0;
}

// Breaks the text into lines no wider than 480, adding words while they fit. An ampersand forces a
// new line, so "A&B" gives two lines and "A&&B" three with an empty one between. Text beyond the
// last line is dropped, and an empty text still counts as one line.
void CTextBox::SetText(const char* text) {
  memset(lines, 0, sizeof(lines));
  lineCount = 0;
  if (!text || !font) return;
  int line = 0;
  const char* p = text;
  while (*p) {
    if (*p == '&') {
      p++;
      if (line + 1 >= TEXTBOX_LINES) {
        QASSERT(0, "Too many lines of text");
        break;
      }
      line++;
      continue;
    }
    const char* start = p;
    while (*p && *p != ' ' && *p != '&') p++;
    size_t wordLength = static_cast<size_t>(p - start);
    if (*p == ' ') p++;
    // A word too long for a line is cut to fit; the rest of it is skipped, not carried to the next
    // line.
    if (wordLength > TEXTBOX_LINE_LENGTH - 1) wordLength = TEXTBOX_LINE_LENGTH - 1;
    char word[TEXTBOX_LINE_LENGTH];
    memcpy(word, start, wordLength);
    word[wordLength] = 0;
    // Repeated spaces give empty words. The pointer is already past the space, so skipping them
    // cannot loop forever.
    if (wordLength == 0) continue;
    // Holds a full line, a space, a full word and the terminator, so the join is not cut before
    // its length is tested.
    char candidate[2 * TEXTBOX_LINE_LENGTH + 1];
    snprintf(candidate, sizeof(candidate), "%s%s%s", lines[line], lines[line][0] ? " " : "", word);
    // A word on an empty line stays there, however wide.
    if (!lines[line][0] || (strlen(candidate) < TEXTBOX_LINE_LENGTH && font->GetTextWidth(candidate) <= 480)) {
      if (strlen(candidate) < TEXTBOX_LINE_LENGTH) snprintf(lines[line], TEXTBOX_LINE_LENGTH, "%s", candidate);
      else snprintf(lines[line], TEXTBOX_LINE_LENGTH, "%s", word);
      continue;
    }
    if (line + 1 >= TEXTBOX_LINES) {
      QASSERT(0, "Too many lines of text");
      break;
    }
    line++;
    snprintf(lines[line], TEXTBOX_LINE_LENGTH, "%s", word);
  }
  lineCount = line + 1;
}

void CTextBox::Draw() {
  if (!font || lineCount < 1) return;
  const int textHeight = font->GetTextHeight(lines[0]);
  const int lineHeight = textHeight * 3 / 2;
  // Centres the lines on y: with text height 10 and three lines, the line height is 15 and the
  // lines stand at y - 15, y and y + 15.
  const int firstY = y - lineHeight * (lineCount - 1) / 2;
  int widest = 0;
  for (int i = 0; i < lineCount; i++) {
    font->Print(x, firstY + i * lineHeight, lines[i], 0);
    const int w = font->GetTextWidth(lines[i]);
    if (w > widest) widest = w;
  }
  // Comes after the lines because its width is that of the widest one, found while printing them.
  if (backdrop)
    Gfx_AddTransRect(x - widest / 2 - 4, firstY - font->GetAscent(lines[0]) - 4, widest + 8,
                     lineHeight * lineCount - textHeight / 2 + 8, 32, 32, 32);
}

// ---- The dialog box ----

CDialogBox::CDialogBox(CFont* f, const char* text, int px, int py) : CTextBox(f, text, px, py) {
  properties = new CMenuProperties();
  properties->CopyFont(f);
  properties->font.scale = 4096;
  properties->highlightedScale = 4900;
  properties->normalScale = 4096;
  menu = new CMenu(0, py + 20, 512, py + 60, 1, 0, 3, 1);
  yesItem = new CTextItem(1, "yes", properties);
  noItem = new CTextItem(0, "no", properties);
  menu->AddItem(yesItem);
  menu->AddItem(noItem);
  menu->Layout();
  // The answer starts on no, so a hasty cross does not confirm.
  menu->Highlight(0);
}

CDialogBox::~CDialogBox() {
  delete menu;
  menu = nullptr;
  delete yesItem;
  yesItem = nullptr;
  delete noItem;
  noItem = nullptr;
  delete properties;
  properties = nullptr;
}

void CDialogBox::Select(int yes) { menu->Highlight(yes ? 1 : 0); }

void CDialogBox::UpdateItems() { menu->UpdateItems(); }

// Answers 0 for nothing yet, 1 for yes and 2 for no or triangle. Pad -1 listens to both pads, the
// first one winning; the direction comes from the caller and is not tied to either.
int CDialogBox::HandleInput(int direction, int pad) {
  if (direction == MENU_UP || direction == MENU_DOWN) SFX_Play(287, 8192, 0);
  menu->HandleInput(direction);
  for (int p = 0; p < 2; p++) {
    if (pad != -1 && p != pad) continue;
    SPadButton& cross = Pads[p].buttons[PAD_CROSS];
    SPadButton& triangle = Pads[p].buttons[PAD_TRIANGLE];
    if (cross.pressed) {
      SFX_Play(180, 8192, 0);
      cross.pressed = 0;
      return yesItem->highlighted ? 1 : 2;
    }
    if (triangle.pressed) {
      SFX_Play(176, 8192, 0);
      triangle.pressed = 0;
      return 2;
    }
  }
  return 0;
}

void CDialogBox::Draw() {
  menu->Draw();
  CTextBox::Draw();
  Gfx_AddTransRect(0, 0, 512, 240, 32, 32, 32);
}

// ---- The colour item ----

CColorItem::CColorItem(int itemId, const char* text, CMenuProperties* p, const int (*t)[3], int n,
                       CBmpImage* left, CBmpImage* right)
    : CTextItem(itemId, text, p) {
  // The table is kept by pointer, not copied, so it must outlive the item.
  table = t;
  count = n;
  leftArrow = left;
  rightArrow = right;
  // Set before SetHsv, which reads the index to choose the colour's source.
  index = 0;
  SetHsv(0, 128, 128);
  blink = 30;
}

// Entry 0 uses the given hue with 128 for both factors. Other entries bring their own hue and
// scale the given s and v: with s 128, a table saturation of 64 gives 64 * 64 * 128 = 524288, half
// of the 1048576 that 128 gives.
void CColorItem::SetHsv(int h, int s, int v) {
  shownH = h;
  shownS = s;
  shownV = v;
  int hue = h, entryS = 128, entryV = 128;
  if (index != 0 && table && index > 0 && index < count) {
    hue = table[index][0];
    entryS = table[index][1];
    entryV = table[index][2];
  }
  CreateColor_HsvToRgb(hue * (1 << 20), 64 * entryS * s, 20 * entryV * v, &swatch[0], &swatch[1], &swatch[2]);
}

void CColorItem::Draw() {
  Gfx_AddDrawArea(0, 0, 512, 240, 0);
  if (selectable) Gfx_AddFlatRect(x + 120, y, 80, 8, swatch[0], swatch[1], swatch[2]);
  CTextItem::Draw();
  // The count runs from 30 down to 1, so the arrows show for 15 frames and are hidden for 15.
  if (highlighted && blink > 15) {
    if (leftArrow) leftArrow->Draw(x + 114, y + height / 2, 0);
    if (rightArrow) rightArrow->Draw(x + 206, y + height / 2, 0);
  }
  if (--blink < 1) blink = 30;
  Gfx_AddDrawArea(0, 0, 512, 240, 0);
}

// Changes the index alone; the swatch keeps its old colour until SetHsv is called. Adding count -
// 1 steps left without going negative, so 0 wraps to the last entry.
void CColorItem::Adjust(int direction) {
  if (count < 1) return;
  if (direction == MENU_LEFT) index = (index + count - 1) % count;
  if (direction == MENU_RIGHT) index = (index + 1) % count;
}

// The row reacts from x up to x + 226. A click within 10 of the left arrow is sent as a left
// press, any other click in the row as a right press. Pointing without a click also answers true.
bool CColorItem::MouseHit() {
  const int rightX = x + 206;
  if (!Mouse_InRect(x, y, 512, height) || MouseX >= rightX + 20) return false;
  if (MouseClicked) {
    uint16_t bits = PADBIT_RIGHT;
    if (MouseX >= x + 114 - 10 && MouseX <= x + 114 + 10) bits = PADBIT_LEFT;
    PcInput_InjectPadBits(bits);
  }
  return true;
}

void CColorItem::SetIndex(int i) {
  QASSERT(i >= 0 && i < count, "Val is out of range");
  if (i < 0 || i >= count) return;
  index = i;
}

void CColorItem::GetHsv(int* h, int* s, int* v) {
  QASSERT(h != nullptr, "No pointer to H");
  QASSERT(s != nullptr, "No pointer to S");
  QASSERT(v != nullptr, "No pointer to V");
  if (!h || !s || !v) return;
  // Entry 0 has no table colour, and -1 in all three tells the caller so; test for it before using
  // the values.
  if (index == 0 || !table) {
    *h = *s = *v = -1;
    return;
  }
  *h = table[index][0];
  *s = table[index][1];
  *v = table[index][2];
}

// ---- The text entry item ----

CTextEntryItem::CTextEntryItem(int itemId, const char* text, CMenuProperties* p, int columns)
    : CColumnItem(itemId, text, p, columns, nullptr, nullptr) {
  // The parameter hides the member of the same name, hence this->.
  if (columnCount > 1) this->columns[1].x = 100;
}

// The buffer stays the caller's and is edited in place. It needs maxLength + 1 bytes, because
// Update writes a terminator at the maximum.
void CTextEntryItem::SetBuffer(char* b, int maxLength, int typedX) {
  buffer = b;
  maximum = maxLength;
  if (columnCount > 1) columns[1].x = typedX;
}

void CTextEntryItem::Update() {
  if (!buffer) return;
  if (maximum > TEXT_ENTRY_MAXIMUM) maximum = TEXT_ENTRY_MAXIMUM;
  if (maximum < 0) maximum = 0;
  // Text already in the buffer is cut to the maximum, even when the item is not highlighted.
  if (static_cast<int>(strlen(buffer)) > maximum) buffer[maximum] = 0;
  if (highlighted) {
    const int key = PcInput_FindPressedKey(0);
    // Acts when the key changes, so holding one types a single character. Releasing it reads as 0,
    // which lets the same key type again.
    if (key != LastEntryKey) {
      LastEntryKey = key;
      int textLength = static_cast<int>(strlen(buffer));
      // Left does the same as backspace, since there is no cursor to move within the text.
      if (key == KEY_BACKSPACE || key == KEY_LEFT) {
        if (textLength > 0) buffer[textLength - 1] = 0;
      } else if (key != 0) {
        const int c = PcInput_KeyToChar(key);
        const bool letter = c >= 'A' && c <= 'Z';
        const bool digit = c >= '0' && c <= '9';
        // Capitals, digits, the point and the blank are accepted. The two flags below narrow this:
        // digitsOnly still lets the point through but not the blank.
        bool allowed = letter || digit || c == '.' || c == ' ';
        if (noBlanks && c == ' ') allowed = false;
        if (digitsOnly && !digit && c != '.') allowed = false;
        if (allowed && textLength < maximum) {
          buffer[textLength++] = static_cast<char>(c);
          buffer[textLength] = 0;
          // Masked text is logged as a single star, so that what was typed does not appear in the
          // log.
          Log_Printf("%3d %s\n", textLength, masked ? "*" : buffer);
        }
      }
    }
  }
  buffer[maximum] = 0;
  // The cursor is on for 16 vblanks and off for 16, and hidden while up or down is held.
  const bool cursor = highlighted && !(TotalVblanks & 16) && !PcInput_IsKeyDown(KEY_UP) && !PcInput_IsKeyDown(KEY_DOWN);
  if (masked) {
    // Stops two short of the array's size, leaving room for the cursor and the terminator.
    const size_t n = strlen(buffer) < sizeof(displayed) - 2 ? strlen(buffer) : sizeof(displayed) - 2;
    memset(displayed, '*', n);
    snprintf(displayed + n, sizeof(displayed) - n, "%s", cursor ? "_" : "");
  } else {
    snprintf(displayed, sizeof(displayed), "%s%s", buffer, cursor ? "_" : "");
  }
  if (columnCount > 1) SetColumn(displayed, 1, columns[1].x, columns[1].properties);
}
