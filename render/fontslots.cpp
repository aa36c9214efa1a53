/*
 * Keeps fonts in a fixed table searched by name and works out glyph numbers and widths for their
 * characters. A load reads the file into a temporary buffer, builds a CFont from it and enters
 * font and name at the same index of two parallel arrays; finding and unloading then go by that
 * name. The glyph and cell functions branch on the font's mapping mode and treat escape characters
 * as taking no room. FitText cuts a string in place until it measures short enough.
 */
#include "render/fontslots.h"

#include <cstdio>
#include <cstring>

#include "Pc/log.h"
#include "core/fileio.h"
#include "core/memory.h"
#include "render/font.h"

CFont* FontSlots[FONT_SLOTS];
char FontSlotNames[FONT_SLOTS][FONT_SLOT_NAME];

namespace {

int FindSlot(const char* name) {
  for (int i = 0; i < FONT_SLOTS; i++)
    if (strcmp(FontSlotNames[i], name) == 0) return i;
  return -1;
}

// Mode 0 punctuation in glyph order from 36; each needs a font of at least its glyph + 1.
constexpr char kPunctuation[] = "?!:.,-%+'#/$_";

// Both letter cases share glyphs 0 to 25 and digits follow from 26, so '7' gives 33. A result of
// -2 means the mode has no glyph for the character.
int Mode0(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= '0' && c <= '9') return 26 + (c - '0');
  // strchr also matches the terminator of the string, so without this test character 0 would come
  // out as glyph 49.
  if (c == 0) return -2;
  if (const char* at = strchr(kPunctuation, c)) return 36 + static_cast<int>(at - kPunctuation);
  return -2;
}

}  // namespace

// ---- Slots ----

CFont* FontTools_Load(const char* name) {
  const int32_t size = FileIO_Open(name);
  QASSERT(size > 40, "unlikely font file size");
  QASSERT(size != 0, "File not found");
  if (size <= 0 || size > FILEIO_MAX_FILE_SIZE) {
    Log_Printf("Font %s refused: no file of a usable size\r\n", name);
    return nullptr;
  }
  auto* buffer = static_cast<uint8_t*>(Mem_Alloc(size, 0, 1, nullptr));
  QASSERT(buffer != nullptr, "Out of memory");
  if (!buffer) return nullptr;
  FileIO_Load(buffer);
  // The load must be synchronised before the CFont constructor reads the buffer.
  FileIO_Sync();
  int slot = -1;
  for (int i = 0; i < FONT_SLOTS && slot < 0; i++)
    if (!FontSlots[i]) slot = i;
  CFont* font = nullptr;
  if (slot < 0) {
    QASSERT(0, "out of font slots");
  } else {
    font = new CFont(buffer, size, name);
    if (!font->Valid()) {
      delete font;
      font = nullptr;
    } else {
      FontSlots[slot] = font;
      // Lookups compare the whole name with this field, so a name has to fit in 15 characters plus
      // the terminator to be found again.
      snprintf(FontSlotNames[slot], FONT_SLOT_NAME, "%s", name);
    }
  }
  Mem_Free(buffer);
  return font;
}

bool FontTools_IsLoaded(const char* name) {
  // The pointer is tested along with the name because unloading clears the pointer and leaves the
  // name in place.
  for (int i = 0; i < FONT_SLOTS; i++)
    if (FontSlots[i] && strcmp(FontSlotNames[i], name) == 0) return true;
  return false;
}

CFont* FontTools_Find(const char* name) {
  int slot = FindSlot(name);
  if (slot < 0) {
    QASSERT(0, "Font %s is not loaded", name);
    return nullptr;
  }
  return FontSlots[slot];
}

void FontTools_Unload(const char* name) {
  int slot = FindSlot(name);
  if (slot < 0) {
    QASSERT(0, "Font %s is not loaded", name);
    return;
  }
  delete FontSlots[slot];
  FontSlots[slot] = nullptr;
}

void FontTools_ClearSlots() {
  // Forgets the fonts without deleting them; a font whose memory is still wanted back has to be
  // unloaded by name first.
  for (int i = 0; i < FONT_SLOTS; i++) FontSlots[i] = nullptr;
}

// ---- Mapping, escapes and cells ----

int Font_EscapeCode(unsigned char c) {
  switch (c) {
    case '~': return 248;
    case '|': return 249;
    case '^': return 250;
    case '<': return 251;
    case '{': return 252;
    case '[': return 253;
    case '>':
    case ']':
    case '}': return 254;
    default: return 0;
  }
}

int Font_GlyphIndex(const CFont* font, unsigned char c) {
  const int n = font->glyphCount;
  int g = -2;  // not covered
  if (c == ' ' && font->mapping >= 0 && font->mapping <= 2) return -1;
  switch (font->mapping) {
    case 0:
      g = Mode0(c);
      break;
    case 1:
      if (c >= '0' && c <= '9')
        g = c - '0';
      else if (c == ':')
        g = 10;
      break;
    case 2:
      // Lower case has its own glyphs here, following '_' at 48: 'a' is 97 - 48 = 49 and 'z' is
      // 74.
      g = (c >= 'a' && c <= 'z') ? c - 48 : Mode0(c);
      break;
    default:
      QASSERT(0, "Unrecognized char mapping");
      break;
  }
  // A glyph the font does not have is not covered either.
  if (g >= 0 && g < n) return g;
  // An uncovered character that is no escape gives n, one past the indices accepted above, so
  // callers must expect that value.
  return Font_EscapeCode(c) ? -1 : n;
}

int Font_MonospaceCell(const CFont* font, unsigned char c) {
  if (Font_EscapeCode(c) || !font->Valid()) return 0;
  if (font->mapping == 1 && c == ':') {
    // The colon keeps its own width beside the digits; the index falls back to glyphCount just as
    // in Font_GlyphIndex.
    const int g = font->glyphCount > 10 ? 10 : font->glyphCount;
    return (font->glyphs[g].width + font->spacing) * font->scale >> 12;
  }
  if (font->mapping >= 0 && font->mapping <= 2) return (font->glyphs[0].width + font->spacing) * font->scale >> 12;
  QASSERT(0, "Unrecognized char mapping");
  return 0;
}

int Font_MonospaceWidth(const CFont* font, const char* text) {
  // Cells are rounded down one by one before adding: three cells of 4.5 pixels give 12, not 13.
  int total = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++)
    total += Font_MonospaceCell(font, *p);
  return total;
}

// ---- Shortening ----

void CFont::FitText(char* text, int maxWidth) {
  if (!text) return;
  const size_t length = strlen(text);
  QASSERT(length < 128, "Text too long");
  // With at most 127 characters left, the text, three dots and the terminator take 131 bytes and
  // fit in measured.
  if (length >= 128) text[127] = 0;
  if (GetTextWidth(text) < maxWidth) return;
  char measured[132];
  for (;;) {
    snprintf(measured, sizeof(measured), "%s...", text);
    if (GetTextWidth(measured) <= maxWidth) break;
    const size_t n = strlen(text);
    if (n <= 3) {
      QASSERT(0, "is max width really small?");
      break;
    }
    // Four bytes are copied, terminator included, so the text loses one character per pass:
    // "ABCDEFGH" becomes "ABCD...", then "ABC...". The n <= 3 exit above keeps n - 4 from going
    // negative and ends the loop.
    memcpy(text + n - 4, "...", 4);
  }
}
