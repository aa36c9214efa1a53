/*
 * Builds and runs lists of menu items: texts, columns, numbers, choices, titles and sliders, held
 * by a plain or a scrolling menu. A menu is filled with AddItem and positioned by Layout; after
 * that, directions go to HandleInput, which adjusts the highlighted item or moves the highlight,
 * and Draw paints the result. Items share the font inside their properties, so each draw sets
 * scale and colour before printing. Mouse clicks are turned into pad bits instead of acting
 * directly. Primitives linked later are drawn earlier, which decides the order of clip areas and
 * backdrops.
 */
#include "frontend/menu.h"

#include <cstdio>
#include <cstring>

#include "Pc/log.h"
#include "Pc/pcinput.h"
#include "Pc/timer.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "frontend/mouse.h"
#include "modes/career.h"
#include "render/image.h"
#include "render/rect.h"

// ---- Directions ----

namespace {
// Returns at most one direction and uses up only that press; others wait for a later call. The
// index itself is the answer, so the button table must keep the order of the MENU_ direction
// values.
int PadDirection(int pad) {
  static const int buttons[4] = {PAD_LEFT, PAD_RIGHT, PAD_UP, PAD_DOWN};
  for (int d = 0; d < 4; d++) {
    SPadButton& b = Pads[pad].buttons[buttons[d]];
    if (b.pressed) {
      b.pressed = 0;
      return d;
    }
  }
  return MENU_NONE;
}
}  // namespace

// A pad number other than 0 or 1 reads both pads. Both presses are used up then, though only one
// is returned, and the second pad wins.
int Menu_GetDirection(int pad) {
  if (pad == 0 || pad == 1) return PadDirection(pad);
  const int first = PadDirection(0);
  const int second = PadDirection(1);
  return second != MENU_NONE ? second : first;
}

// Here the first pad wins, and a press on the second stays pending until the first has none.
int Menu_GetAnyDirection() {
  const int first = PadDirection(0);
  return first != MENU_NONE ? first : PadDirection(1);
}

// A shallow copy: the glyph pointer and palette id are shared with the source. The copy has to go
// through Menu_ReleaseFontCopy before it is destroyed, and a new field in CFont needs a line here.
void Menu_CopyFont(CFont* to, const CFont* from) {
  if (!to || !from) return;
  to->hAlign = from->hAlign;
  to->vAlign = from->vAlign;
  to->spacing = from->spacing;
  to->spare = from->spare;
  to->red = from->red;
  to->green = from->green;
  to->blue = from->blue;
  to->doublePass = from->doublePass;
  to->dropShadow = from->dropShadow;
  to->shadowX = from->shadowX;
  to->shadowY = from->shadowY;
  to->mapping = from->mapping;
  to->monospace = from->monospace;
  to->scale = from->scale;
  to->glyphs = from->glyphs;
  to->glyphCount = from->glyphCount;
  to->paletteId = from->paletteId;
  to->transform = from->transform;
  to->savedRed = from->savedRed;
  to->savedGreen = from->savedGreen;
  to->savedBlue = from->savedBlue;
}

void Menu_ReleaseFontCopy(CFont* font) {
  if (!font) return;
  // The glyphs and palette row belong to the loaded font.
  font->glyphs = nullptr;
  font->glyphCount = 0;
  font->paletteId = -1;
}

// This body runs before the font member's own destructor, which therefore no longer sees the
// borrowed glyphs.
CMenuProperties::~CMenuProperties() { Menu_ReleaseFontCopy(&font); }

// ---- Items ----

void CMenuItem::Adjust(int) { Log_Printf("Highlighted is %d\n", highlighted); }

// A click inside the item injects its mask as pad bits, so it is handled like a button. An item
// with a zero mask still reports the hit but presses nothing.
bool CMenuItem::HitItem(uint16_t extraBits) {
  if (!Mouse_InRect(x, y, width, height)) return false;
  if (MouseClicked && mouseMask != 0) PcInput_InjectPadBits(static_cast<uint16_t>(mouseMask | extraBits));
  return true;
}

bool CMenuItem::MouseHit() { return HitItem(); }

namespace {
// Copies a menu text into a fixed buffer; a text that does not fit is reported and cut.
void CopyText(char* to, const char* text, const char* message) {
  if (!text) text = "";
  const size_t length = strlen(text);
  QASSERT(length < MENU_TEXT_LENGTH, "%s", message);
  // Leaves room for the terminator, so at most MENU_TEXT_LENGTH - 1 characters are kept.
  const size_t n = length < MENU_TEXT_LENGTH ? length : MENU_TEXT_LENGTH - 1;
  memcpy(to, text, n);
  to[n] = 0;
}

void SetColour(CFont& font, const int32_t* c) { font.SetRGB(c[0], c[1], c[2]); }
}  // namespace

CTextItem::CTextItem(int itemId, const char* t, CMenuProperties* p) {
  id = itemId;
  selectable = 1;
  textKind = 1;
  properties = p;
  QASSERT(p != nullptr, "No properties");
  if (p) p->font.scale = p->highlightedScale;
  CTextItem::SetText(t);
}

void CTextItem::SetText(const char* t) {
  CopyText(text, t, "String too long for menu");
  QASSERT(properties != nullptr, "No properties");
  if (!properties) return;
  // Measured at the highlighted scale, so the layout already has room for the item when it is
  // highlighted.
  properties->font.scale = properties->highlightedScale;
  width = properties->font.GetTextWidth(text);
  // The height comes from a fixed letter, so rows with the same properties are equally tall
  // whatever their text, even when it is empty.
  height = properties->font.GetTextHeight("A");
}

// Changes the shared font in place, so it must run before each print; another item with the same
// properties may have left its own look there.
void CTextItem::SetLook(CMenuProperties* p) {
  CFont& font = p->font;
  font.scale = p->normalScale;
  if (!selectable) {
    SetColour(font, p->disabledColour);
  } else if (!highlighted) {
    SetColour(font, p->normalColour);
  } else {
    SetColour(font, p->highlightedColour);
    if (zoomFlag) {
      QASSERT(zoomCounter >= 0 && zoomCounter <= 4, "Scale out of range");
      // The counter runs from 4 to 0, so a newly highlighted item starts large and shrinks back.
      // With scales 100 and 140 it goes through 140, 130, 120, 110 and 100. Without the zoom flag
      // the item stays at the highlighted scale.
      font.scale = p->normalScale + zoomCounter * (p->highlightedScale - p->normalScale) / 4;
    } else {
      font.scale = p->highlightedScale;
    }
  }
}

void CTextItem::Draw() {
  if (!properties) return;
  CFont& font = properties->font;
  QASSERT(justification == 0 || justification == 1, "unsupported text justification");
  font.hAlign = justification;
  font.vAlign = 1;
  SetLook(properties);
  font.Print(justification == 1 ? x + width / 2 : x, y + height / 2, text, 0);
  // The zoom advances with each draw, not with each update.
  if (zoomCounter > 0) zoomCounter--;
}

// ---- Column items ----

CColumnItem::CColumnItem(int itemId, const char* t, CMenuProperties* p, int count, CBmpImage* left,
                         CBmpImage* right)
    : CTextItem(itemId, t, p) {
  QASSERT(count >= 1 && count <= 3, "Bad column count");
  // The count is forced into 1 to 3, the size of the column array, because MouseHit indexes the
  // last column without a check.
  columnCount = count < 1 ? 1 : count > 3 ? 3 : count;
  CopyText(columns[0].text, t, "String too long");
  for (int i = 0; i < 3; i++) {
    columns[i].x = 0;
    columns[i].properties = p;
  }
  leftArrow = left;
  rightArrow = right;
}

// The column's x is relative to the item. The item's width is not measured again, and null
// properties make Draw fall back to the item's own.
void CColumnItem::SetColumn(const char* t, int column, int cx, CMenuProperties* p) {
  QASSERT(column >= 0 && column < columnCount, "Invalid column");
  if (column < 0 || column >= columnCount) return;
  CopyText(columns[column].text, t, "String too long");
  columns[column].x = cx;
  columns[column].properties = p;
}

void CColumnItem::Draw() {
  // Centring follows the alignment stored in the item's font here, not the item's justification.
  const bool centred = properties && properties->font.hAlign == 1;
  for (int i = 0; i < columnCount; i++) {
    CMenuProperties* p = columns[i].properties ? columns[i].properties : properties;
    if (!p) continue;
    p->font.vAlign = 1;
    SetLook(p);
    const int w = p->font.GetTextWidth(columns[i].text);
    p->font.Print(centred ? x + columns[i].x + w / 2 : x + columns[i].x, y + height / 2, columns[i].text, 0);
  }
  // Stepped once after the loop, so all columns of one draw show the same zoom.
  if (zoomCounter > 0) zoomCounter--;
  // The arrows blink: they show for 29 of every 60 vblanks, 10 pixels either side of column 1's
  // text. Their positions are stored for MouseHit.
  if (highlighted && columnCount > 1 && GameVblanks % 60 > 30) {
    CMenuProperties* p = columns[1].properties ? columns[1].properties : properties;
    const int start = x + columns[1].x;
    const int end = start + (p ? p->font.GetTextWidth(columns[1].text) : 0);
    const int middle = y + height / 2;
    if (leftArrow) {
      leftArrowX = start - 10;
      leftArrow->Draw(leftArrowX, middle, 0);
    }
    if (rightArrow) {
      rightArrowX = end + 10;
      rightArrow->Draw(rightArrowX, middle, 0);
    }
  }
}

bool CColumnItem::MouseHit() {
  const int lastX = x + columns[columnCount - 1].x;
  // The sensitive area spans the row but ends 20 pixels past the start of the last column.
  if (!Mouse_InRect(x, y, 512, height) || MouseX >= lastX + 20) return false;
  MouseColumn = columnCount - 1;
  // Picks the column before the first one that starts at or beyond the mouse. With columns at 0,
  // 100 and 200, a mouse at 150 gives column 1, and one at 210 keeps the last, column 2.
  for (int i = 0; i + 1 < columnCount; i++) {
    if (x + columns[i + 1].x >= MouseX) {
      MouseColumn = i;
      break;
    }
  }
  if (MouseClicked) {
    uint16_t bits = static_cast<uint16_t>(mouseMask);
    // A click within 10 pixels of an arrow replaces the item's own mask. The stored positions stay
    // valid while the arrows are blinked off, so the click works then too.
    if (MouseX >= leftArrowX - 10 && MouseX <= leftArrowX + 10)
      bits = PADBIT_LEFT;
    else if (MouseX >= rightArrowX - 10 && MouseX <= rightArrowX + 10)
      bits = PADBIT_RIGHT;
    if (bits) PcInput_InjectPadBits(bits);
  }
  return true;
}

// ---- Value items ----

CValueItem::CValueItem(int itemId, const char* t, int v, int lo, int hi, int valueX, CMenuProperties* p,
                       CMenuProperties* valueProperties, CBmpImage* left, CBmpImage* right)
    : CColumnItem(itemId, t, p, 2, left, right) {
  QASSERT(lo <= hi, "min value is out of range");
  QASSERT(v >= lo && v <= hi, "value is out of range");
  value = v;
  minimum = lo;
  maximum = hi;
  char number[16];
  // The number lives in column 1, which is why the base is built with two columns.
  snprintf(number, sizeof(number), "%d", value);
  SetColumn(number, 1, valueX, valueProperties);
}

// The limits are applied here, so callers may step the value freely and then call this.
void CValueItem::Show() {
  if (value < minimum) value = minimum;
  if (value > maximum) value = maximum;
  snprintf(columns[1].text, MENU_TEXT_LENGTH, "%d", value);
}

void CValueItem::Adjust(int direction) {
  if (direction == MENU_LEFT) {
    // Restarts the hold delay, so a press that is kept down does not repeat at once.
    leftRepeat = 15;
    value--;
  } else if (direction == MENU_RIGHT) {
    rightRepeat = 15;
    value++;
  }
  Show();
}

// Counts calls while a direction is held on the first pad: the first repeat comes on the 16th
// call, as 15 runs below zero, and later ones every fourth call, from 3. Releasing the button
// restores the long delay.
void CValueItem::RepeatAdjust() {
  if (!highlighted) return;
  if (Pads[0].buttons[PAD_LEFT].held) {
    if (--leftRepeat < 0) {
      value--;
      leftRepeat = 3;
    }
  } else {
    leftRepeat = 15;
  }
  if (Pads[0].buttons[PAD_RIGHT].held) {
    if (--rightRepeat < 0) {
      value++;
      rightRepeat = 3;
    }
  } else {
    rightRepeat = 15;
  }
  Show();
}

// ---- Titles ----

CTitleItem::CTitleItem(int itemId, const char* t, CMenuProperties* p, int tall) : CTextItem(itemId, t, p) {
  selectable = 0;
  // The text height is kept before the row grows, so the extra space of a tall title falls below
  // the text. A height of 20 becomes a row of 30 with the text still centred at 10.
  textHeight = height;
  if (tall) height = height * 3 / 2;
}

// Sets its own look because SetLook would give a title the disabled colour, as it is not
// selectable.
void CTitleItem::Draw() {
  if (!properties) return;
  CFont& font = properties->font;
  QASSERT(justification == 0 || justification == 1, "unsupported text justification");
  font.hAlign = justification;
  font.vAlign = 1;
  font.scale = properties->normalScale;
  SetColour(font, properties->highlightedColour);
  font.Print(justification == 1 ? x + width / 2 : x, y + textHeight / 2, text, 0);
}

// ---- Choice items ----

CChoiceItem::CChoiceItem(int itemId, CMenuProperties* p, const char* const* t, int count, int current) {
  id = itemId;
  selectable = 1;
  textKind = 0;
  properties = p;
  QASSERT(p != nullptr, "No properties");
  textCount = count < 0 ? 0 : count > CHOICE_TEXTS ? CHOICE_TEXTS : count;
  for (int i = 0; i < textCount; i++) {
    // Slightly larger than a menu text, so that one too long still arrives too long at CopyText
    // and is reported there.
    char text[MENU_TEXT_LENGTH + 2];
    snprintf(text, sizeof(text), i + 1 < textCount ? "%s " : "%s", t && t[i] ? t[i] : "");
    CopyText(texts[i], text, "String too long for menu");
  }
  state = current;
  if (!p) return;
  p->font.scale = p->highlightedScale;
  for (int i = 0; i < textCount; i++) {
    width += p->font.GetTextWidth(texts[i]);
    const int h = p->font.GetTextHeight(texts[i]);
    if (h > height) height = h;
  }
}

void CChoiceItem::Draw() {
  if (!properties) return;
  CFont& font = properties->font;
  font.hAlign = 0;
  font.vAlign = 1;
  font.scale = highlighted ? properties->highlightedScale : properties->normalScale;
  int startX = x;
  // The stored width belongs to the highlighted scale, so it is brought down to the normal one for
  // centring. A width of 140 at scales 100 and 140 counts as 100 and starts 50 left of the middle,
  // whether highlighted or not.
  if (justification == 1)
    startX = x + width / 2 - (width * properties->normalScale / properties->highlightedScale) / 2;
  for (int i = 0; i < textCount; i++) {
    const int32_t* colour = properties->disabledColour;
    // Only the label and the chosen entry are lit; the other choices take the disabled colour.
    if (selectable && (i == 0 || i == state))
      colour = highlighted ? properties->highlightedColour : properties->normalColour;
    SetColour(font, colour);
    font.Print(startX, y + height / 2, texts[i], 0);
    startX += font.GetTextWidth(texts[i]);
  }
}

// Cycles through the choices without ever landing on the label: with four texts, right from 3 goes
// to 1 and left from 1 goes to 3.
void CChoiceItem::Adjust(int direction) {
  if (direction == MENU_RIGHT) {
    if (++state > textCount - 1) state = 1;
  } else if (direction == MENU_LEFT) {
    if (--state < 1) state = textCount - 1;
  }
}

// ---- Bars of dots ----

CDotsBar::CDotsBar(CBmpImage* picture, int v, int maxValue) {
  QASSERT(picture != nullptr, "No dots sprite");
  dots = picture;
  value = base = v;
  maximum = maxValue;
  if (dots) dots->tinted = true;
}

void CDotsBar::SetValues(int b, int v) {
  base = b;
  value = v;
}

// Draws the whole picture three times, each clipped to its own span at 12 pixels a unit. With base
// 3, value 5 and maximum 10 the spans are 36, 24 and 60 pixels wide: steady, pulsing and dark.
void CDotsBar::DrawDots(int x, int y) {
  // Linked first and so applied last, this gives the full screen back to whatever is drawn after
  // the dots.
  Gfx_AddDrawArea(0, 0, 512, 240, 0);
  if (dots) {
    // Folds the pulse into a rise and fall between 0 and 15, which makes the grey run from 64 to
    // 128. A pulse of 20 folds to 10 and gives 106.
    const int d = pulse > 15 ? 30 - pulse : pulse;
    const int pulseGrey = 64 + d * 64 / 15;
    const int spans[3][3] = {{0, base, 128}, {base, value, pulseGrey}, {value, maximum, 32}};
    for (const auto& span : spans) {
      const uint8_t grey = static_cast<uint8_t>(span[2]);
      dots->red = dots->green = dots->blue = grey;
      dots->Draw(x, y, 0);
      // Linked after the picture, so drawn before it: the clip of this span.
      Gfx_AddDrawArea(x + span[0] * 12, 0, (span[1] - span[0]) * 12, 240, 0);
    }
  }
  Gfx_AddDrawArea(0, 0, 512, 240, 0);
  StepPulse();
}

// ---- Sliders ----

CSliderItem::CSliderItem(int itemId, const char* t, CMenuProperties* p, CBmpImage* picture, int v,
                         CBmpImage* left, CBmpImage* right)
    : CDotsBar(picture, v, 10), CTextItem(itemId, t, p) {
  leftArrow = left;
  rightArrow = right;
}

void CSliderItem::Draw() {
  DrawDots(x + 100, y + 2);
  CTextItem::Draw();
  if (highlighted && pulse > 15) {
    // The dots cover x + 100 to x + 220 with a maximum of 10, so each arrow sits 6 pixels outside
    // them. MouseHit repeats these offsets and must change with them.
    if (leftArrow) leftArrow->Draw(x + 94, y + height / 2, 0);
    if (rightArrow) rightArrow->Draw(x + maximum * 12 + 106, y + height / 2, 0);
  }
  // DrawDots has already stepped the pulse, so it is stepped twice for each slider drawn.
  StepPulse();
  Gfx_AddDrawArea(0, 0, 512, 240, 0);
}

void CSliderItem::Adjust(int direction) {
  if (direction == MENU_LEFT) {
    // The value can be lowered only to the base, so just the points added above it can be taken
    // back. The career stat and the shown value must move together.
    if (value > base) {
      SFX_Play(144, 8192, 0);
      Career_LowerStat(id);
      value--;
    } else {
      SFX_Play(146, 8192, 0);
    }
  } else if (direction == MENU_RIGHT) {
    // The career code decides whether the stat may rise, and the value follows only when it
    // agrees. No separate test against the maximum is made before the assertion below.
    if (Career_RaiseStat(id, Career_GetStatPointCost())) {
      SFX_Play(144, 8192, 0);
      value++;
    } else {
      SFX_Play(146, 8192, 0);
    }
  }
  QASSERT(value >= base && value <= maximum, "value is out of range");
}

bool CSliderItem::MouseHit() {
  const int rightX = x + maximum * 12 + 106;
  if (!Mouse_InRect(x, y, 512, height) || MouseX >= rightX + 20) return false;
  if (MouseClicked) {
    uint16_t bits = static_cast<uint16_t>(mouseMask);
    if (MouseX >= x + 94 - 10 && MouseX <= x + 94 + 10)
      bits = PADBIT_LEFT;
    else if (MouseX >= rightX - 10 && MouseX <= rightX + 10)
      bits = PADBIT_RIGHT;
    if (bits) PcInput_InjectPadBits(bits);
  }
  return true;
}

// ---- The plain menu ----

CMenu::CMenu(int px, int py, int w, int h, int cH, int cV, int gap, int z) {
  x = px;
  y = py;
  width = w;
  height = h;
  centreH = cH;
  centreV = cV;
  spacing = gap;
  zoom = z;
}

// The alignment is set on the caller's pictures themselves, so it also affects other uses of the
// same pictures.
void CMenu::SetCursors(CBmpImage* left, CBmpImage* right, int gap) {
  leftCursor = left;
  rightCursor = right;
  cursorGap = gap;
  if (left) {
    left->hAlign = 2;
    left->vAlign = 1;
  }
  if (right) {
    right->hAlign = 0;
    right->vAlign = 1;
  }
}

// Space kept left of the items in a menu that is not centred: a gap of 4 and a cursor 10 wide give
// 24.
int32_t CMenu::LeftIndent() const { return cursorGap + (leftCursor ? 2 * leftCursor->GetWidth() : 0); }

void CMenu::AddItem(CMenuItem* item) {
  QASSERT(itemCount < MENU_SLOTS, "Out of menu slots");
  if (itemCount >= MENU_SLOTS || !item) return;
  items[itemCount++] = item;
  // An item that already has a mask keeps it; the others answer a click as cross.
  if (item->mouseMask == 0) item->mouseMask = PADBIT_CROSS;
}

void CMenu::Layout() {
  if (itemCount < 1) return;
  int32_t total = 0, widest = 0;
  for (int i = 0; i < itemCount; i++) {
    total += items[i]->height + spacing;
    if (items[i]->width > widest) widest = items[i]->width;
  }
  // The menu shrinks to its contents. With height 200, a total of 120 and y at 20, y becomes 60
  // and height 120; a second call with the same items finds no difference and leaves the menu in
  // place.
  if (centreV) y += (height - total) / 2;
  height = total;
  if (centreH) x += width / 2 - widest / 2;
  width = widest;
  const int32_t indent = LeftIndent();
  int32_t runningY = y;
  for (int i = 0; i < itemCount; i++) {
    CMenuItem* item = items[i];
    item->justification = centreH;
    item->SetPosition(centreH ? x + width / 2 - item->width / 2 : x + indent, runningY);
    item->zoomFlag = zoom;
    runningY += item->height + spacing;
  }
  if (highlightedIndex < 0 || highlightedIndex >= itemCount) highlightedIndex = 0;
  // Looks for the next selectable item. If there is none, two full rounds end on the starting
  // item, which is highlighted all the same.
  for (int n = 0; n < 2 * itemCount && !items[highlightedIndex]->selectable; n++)
    highlightedIndex = (highlightedIndex + 1) % itemCount;
  items[highlightedIndex]->SetHighlight(1);
}

int CMenu::HandleInput(int direction) {
  if (itemCount < 1) return 0;
  CMenuItem* current = items[highlightedIndex];
  if (direction == MENU_LEFT || direction == MENU_RIGHT) current->Adjust(direction);
  current->SetHighlight(0);
  int index = highlightedIndex;
  if (direction == MENU_UP || direction == MENU_DOWN) {
    // Going up is written as adding itemCount - 1, which keeps the index from going negative: with
    // five items, 0 moves to 4. With nothing else selectable, the loop comes back to where it
    // began.
    const int step = direction == MENU_UP ? itemCount - 1 : 1;
    for (int n = 0; n < itemCount; n++) {
      index = (index + step) % itemCount;
      if (items[index]->selectable) break;
    }
  }
  items[index]->SetHighlight(1);
  // Starts the zoom only when the highlight has really moved.
  if (index != highlightedIndex) items[index]->zoomCounter = 4;
  highlightedIndex = index;
  // The mouse is handled after the pad, so a moving mouse has the last word on the highlight.
  return MouseHit();
}

void CMenu::UpdateItems() {
  for (int i = 0; i < itemCount; i++) items[i]->Update();
}

void CMenu::DrawCursors(int cursorY) {
  CMenuItem* h = items[highlightedIndex];
  if (leftCursor) leftCursor->Draw(h->x - cursorGap, cursorY, 0);
  if (rightCursor) rightCursor->Draw(h->x + h->width + cursorGap, cursorY, 0);
}

// Called after the items are linked, so the rectangle is painted behind them.
void CMenu::DrawBackdrop() {
  if (backdrop) Gfx_AddTransRect(x, y - 2, width, height + 3, 60, 60, 60);
}

void CMenu::Draw() {
  if (itemCount < 1) return;
  CMenuItem* h = items[highlightedIndex];
  DrawCursors(h->y + h->height / 2);
  // Items are linked from last to first and so painted from first to last. Unused slots are
  // expected to be null.
  for (int i = MENU_SLOTS - 1; i >= 0; i--)
    if (items[i]) items[i]->Draw();
  DrawBackdrop();
}

bool CMenu::MouseHit() {
  // A resting mouse must not pull the highlight back from where the pad has moved it.
  const bool mayMove = MouseMoved && (MouseHover || MouseButton);
  for (int i = 0; i < itemCount; i++) {
    CMenuItem* item = items[i];
    // The item's own test comes first in the condition because it also handles clicks, which must
    // work even when the mouse has not moved.
    if (item->MouseHit() && item->selectable && mayMove) Highlight(item->id);
  }
  return Mouse_InRect(x, y, width, height);
}

// Relies on the items' flags rather than the index, and gives -1 when none is set.
int CMenu::GetHighlightedId() {
  for (CMenuItem* item : items)
    if (item && item->highlighted) return item->id;
  QASSERT(0, "No menu item highlighted");
  return -1;
}

void CMenu::Highlight(int itemId) {
  if (itemCount < 1) return;
  items[highlightedIndex]->SetHighlight(0);
  int found = -1;
  for (int i = 0; i < itemCount && found < 0; i++)
    if (items[i]->id == itemId) found = i;
  QASSERT(found >= 0, "requested item does not exist");
  // An unknown id keeps the highlight where it was.
  if (found >= 0) highlightedIndex = found;
  items[highlightedIndex]->SetHighlight(1);
}

void CMenu::HighlightFirst() {
  if (itemCount > 0 && highlightedIndex < itemCount) items[highlightedIndex]->SetHighlight(0);
  for (int i = 0; i < itemCount; i++) {
    if (items[i]->selectable) {
      highlightedIndex = i;
      items[i]->SetHighlight(1);
      return;
    }
  }
  QASSERT(items[0] != nullptr, "First menu item does not exist");
  // With no selectable item, the first one is highlighted anyway, so that there is always an index
  // to draw the cursors at.
  highlightedIndex = 0;
  if (items[0]) items[0]->SetHighlight(1);
}

// ---- The scrolling menu ----

CScrollMenu::CScrollMenu(int px, int py, int w, int windowHeight, int cH, int step, int gap, int z) {
  x = px;
  y = py;
  width = w;
  height = windowHeight;
  centreH = cH;
  scrollStep = step;
  spacing = gap;
  zoom = z;
  // The window's top and bottom are measured within the list, not on the screen, and their
  // distance equals the height.
  windowBottom = windowHeight;
}

void CScrollMenu::AddItem(CMenuItem* item) {
  QASSERT(itemCount < MENU_SLOTS, "Out of menu slots");
  if (itemCount >= MENU_SLOTS || !item) return;
  // Offsets use the heights known at this moment: rows of 20 with a spacing of 5 start at 0, 25
  // and 50. An item that changes height later does not move those after it here.
  offsets[itemCount] = itemCount == 0 ? 0 : offsets[itemCount - 1] + items[itemCount - 1]->height + spacing;
  items[itemCount++] = item;
  item->mouseMask = PADBIT_CROSS;
}

void CScrollMenu::Layout() {
  if (itemCount < 1) return;
  const int32_t indent = LeftIndent();
  int32_t running = 0;
  for (int i = 0; i < itemCount; i++) {
    CMenuItem* item = items[i];
    item->justification = centreH;
    // Subtracting the window's top turns a list position into a screen position. The menu's own x
    // and y stay untouched, so this can be repeated every frame.
    item->SetPosition(centreH ? x + width / 2 - item->width / 2 : x + indent, y - windowTop + running);
    item->zoomFlag = zoom;
    running += item->height + spacing;
  }
  if (highlightedIndex < 0 || highlightedIndex >= itemCount) highlightedIndex = 0;
  if (!items[highlightedIndex]->selectable) highlightedIndex = (highlightedIndex + 1) % itemCount;
  items[highlightedIndex]->SetHighlight(1);
  // Done once, because it changes the height it starts from. The window ends with the row that
  // reaches the asked height: for 90 and rows of 20 plus 5, the sums 25, 50, 75 and 100 give 95. A
  // shorter list leaves the height alone.
  if (!laidOut) {
    // The window shows a whole number of rows.
    int32_t sum = 0;
    for (int i = 0; i < itemCount; i++) {
      sum += items[i]->height + spacing;
      if (sum >= height) {
        height = windowBottom = sum - spacing;
        break;
      }
    }
    laidOut = 1;
  }
}

void CScrollMenu::UpdateItems() {
  // The mouse is read here, since this menu's HandleInput does not do it.
  MouseHit();
  if (itemCount > 0) {
    const int32_t top = offsets[highlightedIndex];
    const int32_t bottom = top + items[highlightedIndex]->height;
    if (top < windowTop) {
      windowTop -= scrollStep;
      windowBottom -= scrollStep;
      if (windowTop < top) {
        windowTop = top;
        windowBottom = top + height;
      }
    } else if (bottom > windowBottom) {
      windowTop += scrollStep;
      windowBottom += scrollStep;
      if (windowBottom > bottom) {
        windowBottom = bottom;
        windowTop = bottom - height;
      }
    }
  }
  // The items have to be placed again because the window may have moved.
  Layout();
  for (int i = 0; i < itemCount; i++) items[i]->Update();
}

// Unlike the plain menu, the highlight does not wrap: at either end it stays where it is.
int CScrollMenu::HandleInput(int direction) {
  if (itemCount < 1) return 0;
  CMenuItem* current = items[highlightedIndex];
  current->SetHighlight(0);
  if (direction == MENU_LEFT || direction == MENU_RIGHT) current->Adjust(direction);
  int index = highlightedIndex;
  if (direction == MENU_UP) {
    for (int i = highlightedIndex - 1; i >= 0; i--)
      if (items[i]->selectable) {
        index = i;
        break;
      }
  } else if (direction == MENU_DOWN) {
    for (int i = highlightedIndex + 1; i < itemCount; i++)
      if (items[i]->selectable) {
        index = i;
        break;
      }
  }
  items[index]->SetHighlight(1);
  if (index != highlightedIndex) items[index]->zoomCounter = 4;
  highlightedIndex = index;
  return 0;
}

void CScrollMenu::Draw() {
  if (itemCount < 1) return;
  CMenuItem* h = items[highlightedIndex];
  int cursorY = h->y + h->height / 2;
  // The highlighted item may still be scrolling into view, so its cursors are held within the
  // window's edges.
  if (cursorY < y) cursorY = y;
  if (cursorY > y + height - 1) cursorY = y + height - 1;
  DrawCursors(cursorY);
  // Linked before the items and so applied after them: it lifts their clipping again. The cursors,
  // linked earlier still, are therefore not clipped to the window.
  Gfx_AddDrawArea(0, 0, 512, 240, 0);
  for (int i = MENU_SLOTS - 1; i >= 0; i--) {
    CMenuItem* item = items[i];
    // Skips items more than a window's height above or below the top edge; the clip area hides the
    // rest of what lies outside.
    if (!item || item->y < y - height || item->y > y + height) continue;
    item->Draw();
    // Linked ahead of the clip area below, so the line is cut at the window's edge like its item.
    if (separator) Gfx_AddFlatRect(item->x, item->y + item->height + 2, width, 1, 64, 64, 128);
    // Linked after the item, so drawn before it: the item is clipped to the window.
    Gfx_AddDrawArea(x, y, width, height, 0);
  }
  DrawBackdrop();
}
