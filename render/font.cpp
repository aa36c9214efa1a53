/*
 * Turns font files into drawable glyph images and prints text with them, and separately queues
 * short strings for a small sprite font. A CFont checks its file image first, then builds a
 * palette row, one image per glyph and an extra missing glyph; Print measures the text, finds the
 * baseline and draws glyph by glyph. The small-font calls fill FontQueue during a frame,
 * Font_Display turns the entries into textured quads, and Font_ResetQueue empties the queue and
 * the number buffer together. The queue keeps text pointers, not copies, so a string must stay
 * alive until it has been displayed.
 */
#include "render/font.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Pc/display.h"
#include "Pc/gte.h"
#include "Pc/log.h"
#include "Pc/texture.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/texnode.h"
#include "objects/camera.h"
#include "render/dbuffer.h"
#include "render/fontslots.h"
#include "render/image.h"
#include "render/m3d.h"
#include "render/ordertable.h"
#include "render/palette.h"

namespace {

int32_t Rd32(const uint8_t* p) {
  // Assembled byte by byte as little-endian, so p needs no alignment.
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Bytes of one glyph's pixel block in the file: padded to a multiple of 4.
int64_t GlyphBlockBytes(int64_t rowWords, int64_t height) {
  // A word holds four 4-bit pixels. Rows of 3 words and a height of 5 make 15 words, or 30 bytes,
  // padded to 32. The 64-bit sum keeps the size checks from overflowing.
  const int64_t words = rowWords * height;
  return 2 * words + ((words & 1) ? 2 : 0);
}

bool Refuse(const char* name, const char* why) {
  Log_Printf("Font %s refused: %s\r\n", name ? name : "(unnamed)", why);
  return false;
}

}  // namespace

// ---- Font file ----

bool CFont::CheckImage(const uint8_t* image, int32_t size, const char* name) {
  if (!image || size < FONT_HEADER_BYTES + FONT_COLOUR_BYTES) return Refuse(name, "too short for its header");
  const int32_t count = Rd32(image);
  if (count < 1 || count > FONT_MAX_GLYPHS) return Refuse(name, "an unusable glyph count");
  // The running offset walks the file in the order Build reads it: header, records, colours, then
  // one padded pixel block per glyph. Build has no bounds checks of its own, so a change to its
  // layout must be made here too.
  int64_t at = FONT_HEADER_BYTES + static_cast<int64_t>(count) * FONT_GLYPH_RECORD_BYTES + FONT_COLOUR_BYTES;
  if (at > size) return Refuse(name, "glyph records past its end");
  for (int32_t i = 0; i < count; i++) {
    const uint8_t* r = image + FONT_HEADER_BYTES + i * FONT_GLYPH_RECORD_BYTES;
    const int32_t rowWords = Rd32(r), height = Rd32(r + 4), yOffset = Rd32(r + 8), width = Rd32(r + 12);
    if (width < 1 || width > FONT_MAX_GLYPH_WIDTH || height < 1 || height > FONT_MAX_GLYPH_HEIGHT)
      return Refuse(name, "a glyph of an unusable size");
    // The row must cover the width in whole groups of four pixels: a width of 9 needs at least 3
    // words. MakeGlyph relies on this when it copies rows.
    if (rowWords < (width + 3) / 4 || rowWords > (FONT_MAX_GLYPH_WIDTH + 3) / 4)
      return Refuse(name, "a glyph row length that does not fit its width");
    if (yOffset < -FONT_MAX_GLYPH_HEIGHT || yOffset > FONT_MAX_GLYPH_HEIGHT)
      return Refuse(name, "a glyph offset out of range");
    at += GlyphBlockBytes(rowWords, height);
    if (at > size) return Refuse(name, "glyph pixels past its end");
  }
  return true;
}

CFont::CFont() { paletteId = -1; }

CFont::CFont(const uint8_t* image, int32_t size, const char* name) {
  if (CheckImage(image, size, name)) Build(image, size);
}

void CFont::Build(const uint8_t* image, int32_t size) {
  (void)size;  // checked by CheckImage
  const int32_t n = Rd32(image);
  // Pool blocks are 4-byte aligned; the table holds pointers, so it starts on 8 bytes.
  const size_t bytes = (n + 1) * sizeof(SFontGlyph);
  // The 8 spare bytes leave room for rounding up: a block at 0x1004 puts the table at 0x1008. The
  // original pointer is kept because that is the one to give back to Mem_Free.
  glyphMemory = Mem_Alloc(static_cast<int32_t>(bytes + 8), 0, 1, nullptr);
  if (!glyphMemory) return;
  glyphs = reinterpret_cast<SFontGlyph*>((reinterpret_cast<uintptr_t>(glyphMemory) + 7) & ~uintptr_t{7});
  // Cleared so that every image pointer starts out null.
  memset(glyphs, 0, (n + 1) * sizeof(SFontGlyph));
  glyphCount = n;

  // One 16-colour row; a font without one (the area is full) frees none later.
  const int row = Pal_Alloc16();
  // The id packs the column in units of 16 into the low 6 bits and the row above them. With Pal16X
  // 320 and row + Pal16Y equal to 3 it is 20 | 192 = 212.
  paletteId = row > 0 ? (((Pal16X >> 4) & 63) | ((row + Pal16Y) << 6)) : -1;
  uint16_t colours[16];
  const uint8_t* c = image + FONT_HEADER_BYTES + n * FONT_GLYPH_RECORD_BYTES;
  for (int i = 0; i < 16; i++) {
    colours[i] = static_cast<uint16_t>(c[2 * i] | c[2 * i + 1] << 8);
    // The mask ignores the top bit, so 0x7C1F and 0xFC1F both become 0. This has to precede the
    // conversion below, which changes the colour format being compared.
    if ((colours[i] & 0x7FFF) == 0x7C1F) colours[i] = 0;  // magenta is transparent
  }
  ConvertColoursToTextureFormat(colours, 16);

  const uint8_t* pixels = c + FONT_COLOUR_BYTES;
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* r = image + FONT_HEADER_BYTES + i * FONT_GLYPH_RECORD_BYTES;
    const int32_t rowWords = Rd32(r), height = Rd32(r + 4), yOffset = Rd32(r + 8), width = Rd32(r + 12);
    MakeGlyph(i, pixels, rowWords, width, height, yOffset, colours);
    pixels += GlyphBlockBytes(rowWords, height);
  }
  // The missing glyph: glyph 0's size, every byte 0x12.
  const uint8_t* r0 = image + FONT_HEADER_BYTES;
  const int32_t rowWords0 = Rd32(r0);
  std::vector<uint8_t> fill(static_cast<size_t>(GlyphBlockBytes(rowWords0, glyphs[0].height)), 0x12);
  // Stored at index n, just past the file's own glyphs, which is why the table has n + 1 entries
  // and the destructor's loop includes glyphCount.
  MakeGlyph(n, fill.data(), rowWords0, glyphs[0].width, glyphs[0].height, glyphs[0].yOffset, colours);
}

void CFont::MakeGlyph(int index, const uint8_t* pixels, int rowWords, int width, int height, int yOffset,
                      const uint16_t* colours) {
  SFontGlyph& g = glyphs[index];
  g.width = width;
  g.height = height;
  g.yOffset = yOffset;
  // The texture reads rows of whole 4-pixel groups; the file's rows may be longer.
  const int rowBytes = TextureSourceRowBytes(width, 16);
  // Pixels go into a heap copy of their own, so the texture does not depend on the file image or
  // on the temporary fill of the missing glyph. The copy passes to the texture through the
  // ownership flag, or is freed here if no texture was made.
  auto* copy = static_cast<uint8_t*>(calloc(static_cast<size_t>(rowBytes) * height, 1));
  for (int y = 0; y < height; y++)
    memcpy(copy + static_cast<size_t>(y) * rowBytes, pixels + static_cast<size_t>(y) * rowWords * 2,
           static_cast<size_t>(rowBytes));
  D3DTexture* texture = CreateTextureFromPixels(copy, width, height, colours, 16, nullptr);
  if (texture)
    texture->flags |= D3DTEX_OWNS_PIXELS;
  else
    free(copy);
  // The image is constructed with a null first argument and gets its texture by way of this
  // global, so it has to be set before the constructor and Commit run.
  PendingImageTexture = texture;
  auto* image = new CSlicedImage(nullptr, width, height, 0, 0, 4, paletteId);
  image->Commit();
  image->Upload();
  image->hAlign = image->vAlign = 0;
  image->tinted = true;
  g.image = image;
}

CFont::~CFont() {
  // A font that was never built holds neither a palette row nor a table, so there is nothing to
  // release.
  if (glyphs) {
    if (paletteId != -1) Pal_Free16(static_cast<uint16_t>(paletteId));
    for (int32_t i = 0; i <= glyphCount; i++) delete glyphs[i].image;
    Mem_Free(glyphMemory);
    glyphMemory = nullptr;
    glyphs = nullptr;
  }
}

// ---- Measuring and printing ----

int CFont::GetTextWidth(const char* text) {
  // Scale 4096 means 1.0. Two glyphs 10 wide with spacing 4 measure 28, or 14 at scale 2048; the
  // spacing after the last glyph is included. Colour escapes add nothing, and other characters
  // without a glyph count as a space as wide as glyph 0, without spacing. Print advances by the
  // same rules.
  if (!Valid() || !text) return 0;
  int total = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
    int g = Font_GlyphIndex(this, *p);
    if (g >= 0)
      total += glyphs[g].width + spacing;
    else if (!Font_EscapeCode(*p))
      total += glyphs[0].width;
  }
  return total * scale >> 12;
}

int CFont::GetAscent(const char* text) {
  if (!Valid() || !text) return 0;
  int best = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
    int g = Font_GlyphIndex(this, *p);
    // yOffset is the distance from a glyph's top down to the baseline, so the largest one decides
    // how far the text rises.
    if (g >= 0 && glyphs[g].yOffset > best) best = glyphs[g].yOffset;
  }
  return best * scale >> 12;
}

int CFont::GetDescent(const char* text) {
  if (!Valid() || !text) return 0;
  int best = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
    int g = Font_GlyphIndex(this, *p);
    // What lies below the baseline: a glyph 12 high with yOffset 9 reaches down 3. Glyphs that end
    // above the baseline leave the result at 0.
    if (g >= 0 && glyphs[g].height - glyphs[g].yOffset > best) best = glyphs[g].height - glyphs[g].yOffset;
  }
  return best * scale >> 12;
}

void CFont::RunEscape(int code) {
  // Only one colour is remembered. Two colour escapes in a row save the first escape's colour over
  // the original, so 254 then returns to the first. Escapes change the font's own colour, which
  // therefore outlasts the Print call unless 254 restores it.
  auto save = [this]() {
    savedRed = static_cast<uint8_t>(red);
    savedGreen = static_cast<uint8_t>(green);
    savedBlue = static_cast<uint8_t>(blue);
  };
  switch (code) {
    case 248: save(); SetRGB(64, 128, 64); break;
    case 249: save(); SetRGB(128, 64, 64); break;
    case 251: save(); SetRGB(64, 64, 64); break;
    case 252: save(); SetRGB(255, 128, 0); break;
    case 253: save(); SetRGB(0, 128, 255); break;
    case 254: SetRGB(savedRed, savedGreen, savedBlue); break;
    default: break;  // 250: nothing
  }
}

int CFont::Print(int x, int y, const char* text, int back) {
  if (!Valid() || !text) return 0;
  if (scale == 0 && !monospace) return 0;
  const int w = monospace ? Font_MonospaceWidth(this, text) : GetTextWidth(text);
  int startX = x;
  if (hAlign == 1)
    startX = x - w / 2;
  else if (hAlign == 2)
    startX = x - w;
  // Ascent and height are already scaled pixels, so they combine directly with y; a vAlign of 3
  // passes all the cases below and keeps y as the baseline.
  const int ascent = GetAscent(text), height = GetTextHeight(text);
  int baseline = y;
  if (vAlign == 0)
    baseline = y + ascent;
  else if (vAlign == 1)
    baseline = y + ascent - height / 2;
  else if (vAlign == 2)
    baseline = y + ascent - height;
  // From here on positions carry 12 fraction bits, so scaled advances add up without rounding at
  // each glyph.
  int32_t fx = startX * 4096;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  for (; *p; p++) {
    const int g = Font_GlyphIndex(this, *p);
    if (g < 0) {
      if (int code = Font_EscapeCode(*p))
        RunEscape(code);
      else
        fx += glyphs[0].width * scale;
      continue;
    }
    const SFontGlyph& glyph = glyphs[g];
    CSlicedImage* image = glyph.image;
    // Set again for every glyph: a repeated character uses the same image object, and the passes
    // below leave their own blending and colour on it.
    image->scale = scale;
    image->semiTransparent = false;
    image->semiTransMode = 1;
    int32_t r = red, gr = green, b = blue;
    int32_t px = fx, py = baseline * 4096 - glyph.yOffset * scale;
    // Kept for the effect's Draw call, which receives the position from before the move as well as
    // the final one.
    const int32_t beforeX = px, beforeY = py;
    if (transform) {
      transform->GetRGB(&r, &gr, &b);
      transform->MoveGlyph(&px, &py);
    }
    image->red = static_cast<uint8_t>(r);
    image->green = static_cast<uint8_t>(gr);
    image->blue = static_cast<uint8_t>(b);
    if (monospace) {
      const int cell = Font_MonospaceCell(this, *p);
      // Pushes the glyph to the right edge of its cell: at scale 4096, a width of 12 in a cell of
      // 20 moves it 8 pixels.
      px += cell * 4096 - glyph.width * scale;
      fx += cell * 4096;
    } else {
      fx += (glyph.width + spacing) * scale;
    }
    image->Draw(px >> 12, py >> 12, back);
    if (doublePass) {
      image->semiTransparent = true;
      image->semiTransMode = 2;
      image->Draw(px >> 12, py >> 12, back);
    }
    if (dropShadow) {
      image->semiTransparent = true;
      image->semiTransMode = 2;
      image->red = image->green = image->blue = 255;
      // The offset shrinks with the text: a shadowX of 4 at scale 2048 is 2 pixels.
      image->Draw((px + shadowX * scale) >> 12, (py + shadowY * scale) >> 12, back);
    }
    if (transform) transform->Draw(beforeX, beforeY, px, py);
  }
  return *p;
}

// ---- The small-font printer ----

SFontQueueEntry FontQueue[FONT_QUEUE_LENGTH + 1];
int FontQueueCount = 0;
char FontNumberBuffer[FONT_NUMBER_BUFFER];
uint8_t* SmallFont = nullptr;

namespace {

int gNumberWrite = 0;

// Frames the small font needs: letters, punctuation and digits.
constexpr int SMALL_FONT_FRAMES = 41;

int32_t Colour(int r, int g, int b) {
  return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16 | static_cast<int32_t>(static_cast<uint32_t>(PRIM_TEX_QUAD) << 24);
}

SFontQueueEntry* Queue(const char* text, int r, int g, int b, uint8_t large) {
  // At most 99 entries are accepted, so the end mark written after the newest one lands at index
  // 99 at the latest.
  if (FontQueueCount >= FONT_QUEUE_LENGTH - 1) {
    QASSERT(0, "Run out of string buffers");
    return nullptr;
  }
  SFontQueueEntry* e = &FontQueue[FontQueueCount++];
  e->end = 0;
  e->text = text;
  e->colour = Colour(r, g, b);
  e->large = large;
  e->world = 0;
  FontQueue[FontQueueCount].end = 1;
  return e;
}

// Writes the digits of a number into the number buffer; the text, or null when it is full.
const char* WriteNumber(int32_t number) {
  const int start = gNumberWrite;
  char digits[12];
  int n = 0;
  // Negating in unsigned arithmetic also handles the lowest int32, whose magnitude 2147483648 does
  // not fit a signed value.
  uint32_t magnitude = number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
  do {
    // Digits come out last first and are written back in reverse: -42 is collected as '2', '4' and
    // stored as '-', '4', '2' and a zero, four bytes in all.
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  auto put = [](char ch) {
    if (gNumberWrite >= FONT_NUMBER_BUFFER) {
      QASSERT(0, "Number string buffer overflow");
      return false;
    }
    FontNumberBuffer[gNumberWrite++] = ch;
    return true;
  };
  bool ok = true;
  if (number < 0) ok = put('-');
  while (ok && n) ok = put(digits[--n]);
  if (ok) ok = put(0);
  if (!ok) {
    // Gives back the bytes of the unfinished number, so a shorter one may still fit.
    gNumberWrite = start;
    return nullptr;
  }
  return FontNumberBuffer + start;
}

}  // namespace

void Font_Init() { SmallFont = Spool_FindSequence("Fontsmll"); }

void Font_ResetQueue() {
  FontQueueCount = 0;
  FontQueue[0].end = 1;
  gNumberWrite = 0;
}

void Font_Print(int x, int y, const char* text, int red, int green, int blue, uint8_t large) {
  if (SFontQueueEntry* e = Queue(text, red, green, blue, large)) {
    e->x = static_cast<int16_t>(x);
    e->y = static_cast<int16_t>(y);
  }
}

void Font_PrintNumber(int x, int y, int32_t number, int red, int green, int blue, uint8_t large) {
  // Checked before the digits are written, so a number that cannot be queued takes no room in the
  // number buffer.
  if (FontQueueCount >= FONT_QUEUE_LENGTH - 1) {
    QASSERT(0, "Run out of string buffers");
    return;
  }
  if (const char* text = WriteNumber(number)) Font_Print(x, y, text, red, green, blue, large);
}

void Font_PrintAt(const int32_t* position, const char* text, int red, int green, int blue, uint8_t large) {
  if (SFontQueueEntry* e = Queue(text, red, green, blue, large)) {
    // Queue has marked the entry as screen text; this flag makes Font_Display project the copied
    // point and ignore x and y.
    e->world = 1;
    for (int i = 0; i < 3; i++) e->position[i] = position[i];
  }
}

void Font_PrintNumberAt(const int32_t* position, int32_t number, int red, int green, int blue, uint8_t large) {
  if (FontQueueCount >= FONT_QUEUE_LENGTH - 1) {
    QASSERT(0, "Run out of string buffers");
    return;
  }
  if (const char* text = WriteNumber(number)) Font_PrintAt(position, text, red, green, blue, large);
}

int Font_SmallFrame(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= '0' && c <= '9') return 31 + (c - '0');
  switch (c) {
    case '.': return 26;
    case ',': return 27;
    case '?': return 28;
    case '!': return 29;
    case '-': return 30;
    // Shares the dash's frame; Font_Display tells the two apart by drawing the underscore lower.
    case '_': return 30;
    default: return -1;
  }
}

void Font_Display() {
  QASSERT(SmallFont != nullptr, "Called Font_Display before font loaded");
  if (!SmallFont || !pDoubleBuffer || !pDoubleBuffer->OT) return;
  const int32_t frames = Rd32(SmallFont - 4);
  SViewCamera& camera = Cam_CurrentView();
  memcpy(GteRotation, camera.viewRotation, sizeof(GteRotation));
  for (int e = 0; e < FONT_QUEUE_LENGTH && !FontQueue[e].end; e++) {
    const SFontQueueEntry& entry = FontQueue[e];
    if (!entry.text) continue;
    int x = entry.x, y = entry.y;
    int32_t depth = 0;
    if (entry.world) {
      if (!pCurrentViewport) continue;
      for (int i = 0; i < 3; i++) GteTranslation[i] = 0;
      for (int i = 0; i < 3; i++)
        GteV0[i] = static_cast<int16_t>((entry.position[i] >> 12) - camera.position[i]);
      Gte_TransformProjectV0();
      depth = GteScreenZ[0];
      if (depth < pCurrentViewport->near || depth > pCurrentViewport->far) continue;
      x = GteScreenXY[1].x;
      y = GteScreenXY[1].y;
    }
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(entry.text); *p; p++) {
      const int f = Font_SmallFrame(*p);
      // A character unknown to the font, or a frame the loaded sequence does not have, leaves a
      // 5-pixel gap.
      if (f < 0 || f >= frames) {
        x += 5;
        continue;
      }
      const uint8_t* frame = SmallFont + 8 * f;
      PoolOffset<STextureNode> link;
      memcpy(&link, frame + 4, 4);
      const STextureNode* node = link.get();
      if (!node) {
        x += 5;
        continue;
      }
      auto* quad = Prim_Alloc<SPrimTexQuad>();
      // With the primitive buffer full, the rest of this string and the entries after it are
      // dropped for the frame.
      if (!quad) return;
      uint8_t uRight = node->u1, vBottom = node->v2;
      int a = uRight - node->u0, b = vBottom - node->v0;
      if (entry.large) {
        uRight--;
        vBottom--;
        // Large text is stretched by 220/128, so a size of 8 becomes 13. The size was taken before
        // the texture edges were pulled in by one.
        a = a * 220 / 128;
        b = b * 220 / 128;
      }
      // Narrow glyphs get a pixel of air on both sides: one 3 wide is drawn at x + 1 and advances
      // x by 8 in all, while one 8 wide advances it by 11.
      if (a < 4) x += 1;
      int top = y;
      if (*p == '_')
        top += 5;
      else if (f == 30)
        top += 2;
      // Text is laid out on a 512 by 240 grid and scaled here: x 100 on a screen 640 wide becomes
      // 125.
      const int16_t x0 = static_cast<int16_t>(x * ScreenWidth >> 9), x1 = static_cast<int16_t>((x + a) * ScreenWidth >> 9);
      const int16_t y0 = static_cast<int16_t>(top * ScreenHeight / 240), y1 = static_cast<int16_t>((top + b) * ScreenHeight / 240);
      quad->xy0 = {x0, y0};
      quad->xy1 = {x1, y0};
      quad->xy2 = {x0, y1};
      quad->xy3 = {x1, y1};
      quad->uv0 = {node->u0, node->v0};
      quad->uv1 = {uRight, node->v0};
      quad->uv2 = {node->u0, vBottom};
      quad->uv3 = {uRight, vBottom};
      quad->clut = node->paletteId;
      quad->tpage = node->texturePage;
      quad->pad2 = quad->pad3 = 0;
      Prim_SetCommandWord(quad, static_cast<uint32_t>(entry.colour));
      quad->node.set(node);
      if (entry.world && pDoubleBuffer->CurrentViewOT) {
        // The key is the depth rounded down to the step of the ordering table, so both agree:
        // depth 1003 gives key 1000 and entry 250. A key of 0 would divide by zero, hence the
        // separate case.
        const int32_t key = depth & 0x3FFC;
        quad->depth = key ? static_cast<float>(pCurrentViewport->near) / static_cast<float>(key)
                          : static_cast<float>(pCurrentViewport->near);
        Prim_Link(&pDoubleBuffer->CurrentViewOT[(depth >> 2) & 4095], quad);
      } else {
        quad->depth = PRIM_DEPTH_NONE;
        Prim_Link(&pDoubleBuffer->OT[0], quad);
      }
      x = x + a + 3 + (a < 4 ? 1 : 0);
    }
  }
}
