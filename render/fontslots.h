// Font slots: font files are read once into one of eight slots and shared by name. Also how a
// font turns a character into a glyph (three mapping modes), the in-text colour escapes, the
// fixed-cell widths and the shortening of a text to a width.
#pragma once
#include <cstdint>

class CFont;

constexpr int FONT_SLOTS = 8;
constexpr int FONT_SLOT_NAME = 16;

extern CFont* FontSlots[FONT_SLOTS];
extern char FontSlotNames[FONT_SLOTS][FONT_SLOT_NAME];

CFont* FontTools_Load(const char* name);
bool FontTools_IsLoaded(const char* name);
CFont* FontTools_Find(const char* name);
void FontTools_Unload(const char* name);
void FontTools_ClearSlots();

// The glyph index of a character, or -1 when it is not drawn (a space or an escape).
int Font_GlyphIndex(const CFont* font, unsigned char c);
// The escape code of a character (248-254), or 0.
int Font_EscapeCode(unsigned char c);
// The fixed cell of a character in monospace, in pixels at the font's scale.
int Font_MonospaceCell(const CFont* font, unsigned char c);
int Font_MonospaceWidth(const CFont* font, const char* text);
