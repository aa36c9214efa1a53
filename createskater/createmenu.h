// What the skater editor's windows share: the slot they work on, the pad presses they take,
// their fonts and menu looks.
#pragma once
#include <cstdint>

#include "frontend/menu.h"

class CFont;
class CBmpImage;

// The player whose choices the select screens are making (0 or 1).
extern int ActivePlayer;

// The custom slot the editor works on, 0 to 3.
int Create_CurrentCustomSlot();
// Clears a press of the pad's button and says whether there was one.
bool Create_TakePress(int pad, int button);
// A copy of a loaded font, loaded first when needed; 'loaded' is set when this call loaded it.
void Create_CopyScreenFont(CFont* to, const char* fileName, bool* loaded);
// Menu properties over a loaded font in the editor's orange.
CMenuProperties* Create_MenuProperties(const char* fileName, bool* loaded);
// Unloads a font this window loaded.
void Create_UnloadScreenFont(const char* fileName, bool loaded);
// The two arrow pictures beside a changing value.
void Create_LoadArrows(CBmpImage** left, CBmpImage** right);
// The editor windows' menu at (42, 47), 239 by 150, holding the items in order (stored into
// 'kept' as well), laid out with the first selectable item highlighted.
CScrollMenu* Create_BuildMenu(CMenuItem* const* items, CMenuItem** kept, int count);
// Deletes the menu, its items and its two properties records.
void Create_DeleteMenu(CScrollMenu* menu, CMenuItem** items, int count, CMenuProperties* itemProperties,
                       CMenuProperties* valueProperties);
// "Continue" as the windows show it, nine spaces in.
void Create_ContinueText(char* text, int size);
