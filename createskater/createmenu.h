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
