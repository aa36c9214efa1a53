/*
 * Shared pieces for the skater editor's menu screens: the current slot, button presses, fonts,
 * arrows, and building and deleting a menu. A screen loads its fonts through
 * Create_MenuProperties, builds its items with them, and on closing calls Create_DeleteMenu and
 * then Create_UnloadScreenFont with the flags it was given.
 */
#include "createskater/createmenu.h"

#include <cstdio>

#include "Pc/log.h"
#include "core/pad.h"
#include "createskater/custominfo.h"
#include "render/font.h"
#include "render/fontslots.h"
#include "render/image.h"
#include "skater/skatermanager.h"

// The shell owns this; until the shell is linked, player 1 makes the choices.
__attribute__((weak)) int ActivePlayer = 0;

int Create_CurrentCustomSlot() {
  const int slot = GSkaterManager.GetCurrentCustom();
  QASSERT(slot >= 0 && slot < CUSTOM_SLOTS, "Out of range custom skater %d", slot);
  return slot >= 0 && slot < CUSTOM_SLOTS ? slot : 0;
}

// Clears the press it reports, so later code in the same frame can't act on it again.
bool Create_TakePress(int pad, int button) {
  if (pad < 0 || pad > 1) pad = 0;
  SPadButton& b = Pads[pad].buttons[button];
  if (!b.pressed) return false;
  b.pressed = 0;
  return true;
}

// Sets loaded only when this call loaded the font itself; the caller must keep the flag for
// Create_UnloadScreenFont.
void Create_CopyScreenFont(CFont* to, const char* fileName, bool* loaded) {
  *loaded = !FontTools_IsLoaded(fileName);
  // A font already loaded is shared: loading it again would take a slot nobody frees.
  const CFont* font = *loaded ? FontTools_Load(fileName) : FontTools_Find(fileName);
  QASSERT(font, "Could not load font %s", fileName);
  if (!font) *loaded = false;
  if (font) Menu_CopyFont(to, font);
}

CMenuProperties* Create_MenuProperties(const char* fileName, bool* loaded) {
  auto* p = new CMenuProperties();
  Create_CopyScreenFont(&p->font, fileName, loaded);
  p->font.SetRGB(255, 96, 32);
  p->highlightedColour[0] = 255;
  p->highlightedColour[1] = 96;
  p->highlightedColour[2] = 32;
  return p;
}

void Create_UnloadScreenFont(const char* fileName, bool loaded) {
  if (loaded) FontTools_Unload(fileName);
}

void Create_LoadArrows(CBmpImage** left, CBmpImage** right) {
  *left = new CBmpImage("q9arrow6.bmp", 1, 0, 0);
  (*left)->hAlign = 2;
  (*left)->vAlign = 1;
  *right = new CBmpImage("q9arrow7.bmp", 1, 0, 0);
  (*right)->hAlign = 0;
  (*right)->vAlign = 1;
}

// The menu and the kept array point to the same items. Layout runs once all of them have been
// added.
CScrollMenu* Create_BuildMenu(CMenuItem* const* items, CMenuItem** kept, int count) {
  auto* menu = new CScrollMenu(42, 47, 239, 150, 0, 4, 0, 0);
  for (int i = 0; i < count; i++) {
    kept[i] = items[i];
    menu->AddItem(items[i]);
  }
  menu->Layout();
  menu->HighlightFirst();
  return menu;
}

// The menu goes first, while its items still exist, and the properties last, because the items
// were built with them. The items are deleted through the array, which is then nulled.
void Create_DeleteMenu(CScrollMenu* menu, CMenuItem** items, int count, CMenuProperties* itemProperties,
                       CMenuProperties* valueProperties) {
  delete menu;
  for (int i = 0; i < count; i++) {
    delete items[i];
    items[i] = nullptr;
  }
  delete itemProperties;
  delete valueProperties;
}

void Create_ContinueText(char* text, int size) { snprintf(text, static_cast<size_t>(size), "         %s", "Continue"); }
