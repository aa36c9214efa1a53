// Fonts: proportional text from font files (".fnt"), each glyph a screen image with its own
// 4-bit texture and one shared 16-colour palette, with alignment, scale, letter spacing, colour
// escapes, a drop shadow and a per-glyph hook for text effects; and the small-font printer,
// which queues short strings and numbers during a frame, on the screen or at world points, and
// draws them at once with the level's small sprite font.
#pragma once
#include <cstdint>

#include "core/base.h"

class CSlicedImage;

// What a text effect bound to a font offers it for every glyph drawn.
class CFontTransform {
 public:
  virtual ~CFontTransform() = default;
  // May move the glyph's position (12 fraction bits).
  virtual void MoveGlyph(int32_t* x, int32_t* y) = 0;
  // May change the glyph's colour.
  virtual void GetRGB(int32_t* red, int32_t* green, int32_t* blue) = 0;
  // After the glyph: the positions before and after MoveGlyph.
  virtual void Draw(int32_t xBefore, int32_t yBefore, int32_t xAfter, int32_t yAfter) = 0;
};

struct SFontGlyph {
  CSlicedImage* image;
  int32_t width, height, yOffset;
};

// The font file's fixed parts.
constexpr int32_t FONT_HEADER_BYTES = 4;
constexpr int32_t FONT_GLYPH_RECORD_BYTES = 16;
constexpr int32_t FONT_COLOUR_BYTES = 32;
// Limits of a glyph a font file may hold (an image is below 640 x 480) and of the glyph count.
constexpr int32_t FONT_MAX_GLYPHS = 1024;
constexpr int32_t FONT_MAX_GLYPH_WIDTH = 639;
constexpr int32_t FONT_MAX_GLYPH_HEIGHT = 479;

class CFont : public CBase {
 public:
  // An empty font (for fonts embedded in other objects): palette id -1.
  CFont();
  // Builds the font from a font file image of size bytes; a damaged image is logged under the
  // name and leaves the font without glyphs (Valid() false).
  CFont(const uint8_t* image, int32_t size, const char* name = nullptr);
  // Releases the glyphs and the palette row.
  ~CFont() override;

  // Slot 1: draws the text; back != 0 puts the glyphs behind the current view. Returns the last
  // character read (0).
  virtual int Print(int x, int y, const char* text, int back);

  int GetTextWidth(const char* text);
  int GetAscent(const char* text);
  int GetDescent(const char* text);
  int GetTextHeight(const char* text) { return GetDescent(text) + GetAscent(text); }
  void SetRGB(int r, int g, int b) {
    red = r;
    green = g;
    blue = b;
  }
  void SetTransform(CFontTransform* effect) { transform = effect; }
  CFontTransform* GetTransform() const { return transform; }
  // Shortens a writable text (under 128 characters) in place to fit maxWidth, ending in "...".
  void FitText(char* text, int maxWidth);

  bool Valid() const { return glyphs != nullptr && glyphCount > 0; }
  // Checks a font file image; false (and a log line naming it) when it is damaged.
  static bool CheckImage(const uint8_t* image, int32_t size, const char* name);

  int32_t hAlign = 0;  // 0 x is the left edge, 1 centred on x, 2 right edge at x
  int32_t vAlign = 0;  // 0 y is the top, 1 centred, 2 bottom, 3 y is the baseline
  int32_t spacing = 4;
  int32_t spare = 4;
  int32_t red = 128, green = 128, blue = 128;
  bool doublePass = false;
  bool dropShadow = true;
  int32_t shadowX = 4, shadowY = 4;
  int32_t mapping = 0;
  int32_t monospace = 0;
  int32_t scale = 4096;
  SFontGlyph* glyphs = nullptr;  // glyphCount + 1 entries: the last is the missing glyph
  int32_t glyphCount = 0;
  int32_t paletteId = -1;
  CFontTransform* transform = nullptr;
  uint8_t savedRed = 0, savedGreen = 0, savedBlue = 0;

 private:
  void* glyphMemory = nullptr;  // the pool block the glyph table sits in

  void Build(const uint8_t* image, int32_t size);
  void MakeGlyph(int index, const uint8_t* pixels, int rowWords, int width, int height, int yOffset,
                 const uint16_t* colours);
  // Runs a colour escape on the font colour.
  void RunEscape(int code);
};

// ---- The small-font printer ----

constexpr int FONT_QUEUE_LENGTH = 100;
constexpr int FONT_NUMBER_BUFFER = 512;

struct SFontQueueEntry {
  int32_t end;  // 1 ends the queue
  int16_t x, y;
  const char* text;
  int32_t colour;  // red | green << 8 | blue << 16, code 0x2C on top
  uint8_t world;
  uint8_t large;
  int32_t position[3];  // world point, 12 fraction bits
};

extern SFontQueueEntry FontQueue[FONT_QUEUE_LENGTH + 1];
extern int FontQueueCount;
extern char FontNumberBuffer[FONT_NUMBER_BUFFER];
// The frame entries of the sprite sequence "Fontsmll" (frame count in the int32 before).
extern uint8_t* SmallFont;

void Font_Init();
void Font_ResetQueue();
void Font_Print(int x, int y, const char* text, int red, int green, int blue, uint8_t large);
void Font_PrintNumber(int x, int y, int32_t number, int red, int green, int blue, uint8_t large);
void Font_PrintAt(const int32_t* position, const char* text, int red, int green, int blue, uint8_t large);
void Font_PrintNumberAt(const int32_t* position, int32_t number, int red, int green, int blue, uint8_t large);
void Font_Display();
// The small font's frame for a character, -1 for a 5-pixel space.
int Font_SmallFrame(unsigned char c);
