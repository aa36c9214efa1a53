/*
 * Converts palette colours to fixed-point HSV and back so that clothes can be recoloured.
 * CreateColor_PaletteToHsv takes a copy of the original colours once, and
 * CreateColor_RecolorPalette computes each new palette from that copy, so repeated changes don't
 * build up rounding errors or shifts. The arithmetic is all integer, and the shifts are placed so
 * that products fit in 32 bits.
 */
#include "createskater/createcolor.h"

#include "Pc/log.h"
#include "Pc/psxlib.h"
#include "render/palette.h"

namespace {

// 32-bit products and shifts that wrap the way the console's registers did.
int32_t Mul32(int32_t a, int32_t b) {
  // The product is taken unsigned because signed overflow is undefined in C++.
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
int32_t Add32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Bit 0 of the flags marks a 16-colour palette.
int PaletteColours(const SPalNode* palette) { return (palette->flags & 1) ? 16 : 256; }

}  // namespace

uint8_t CreateColor_Min3(uint8_t a, uint8_t b, uint8_t c) {
  uint8_t m = a < b ? a : b;
  return m < c ? m : c;
}

uint8_t CreateColor_Max3(uint8_t a, uint8_t b, uint8_t c) {
  uint8_t m = a > b ? a : b;
  return m > c ? m : c;
}

// The largest component picks the third of the circle and the difference of the other two the
// place in it. For (0, 200, 100) green leads: 2 + 100/200 = 2.5, times 60 is 150 degrees, with
// saturation 1.0 and value 200 x 4096.
void CreateColor_RgbToHsv(uint8_t r, uint8_t g, uint8_t b, int32_t* h, int32_t* s, int32_t* v) {
  QASSERT(h, "No pointer to H");
  QASSERT(s, "No pointer to S");
  QASSERT(v, "No pointer to V");
  if (!h || !s || !v) return;
  const int32_t mn = CreateColor_Min3(r, g, b);
  const int32_t mx = CreateColor_Max3(r, g, b);
  *v = mx * 4096;
  // Black returns early, as the saturation below divides by the maximum.
  if (mx == 0) {
    *s = 0;
    *h = 0;
    return;
  }
  const int32_t d = mx - mn;
  *s = (d * CREATECOLOR_ONE) / mx;
  int32_t n, base;
  if (r == mx) {
    n = g - b;
    base = 0;
  } else if (g == mx) {
    n = b - r;
    base = 2;
  } else {
    n = r - g;
    base = 4;
  }
  int32_t hue = d == 0 ? 0 : (n * CREATECOLOR_ONE) / d + base * CREATECOLOR_ONE;
  hue *= 60;
  // Reds that lean to blue come out negative: (200, 0, 100) gives -30, which becomes 330 degrees.
  if (hue < 0) hue += CREATECOLOR_FULL_CIRCLE;
  *h = hue;
}

void CreateColor_HsvToRgb(int32_t h, int32_t s, int32_t v, uint8_t* r, uint8_t* g, uint8_t* b) {
  QASSERT(r, "No pointer to R");
  QASSERT(g, "No pointer to G");
  QASSERT(b, "No pointer to B");
  if (!r || !g || !b) return;
  // One circle is added below zero and at most two are taken off above. A coloured input still
  // outside 0 to 360 hits the default case, which leaves the outputs untouched, so callers should
  // set them first.
  if (h < 0) {
    h = Add32(h, CREATECOLOR_FULL_CIRCLE);
    QASSERT(h >= 0, "Bad hue value %d", h >> 20);
  }
  for (int i = 0; i < 2 && h >= CREATECOLOR_FULL_CIRCLE; i++) h -= CREATECOLOR_FULL_CIRCLE;
  if (v < 0) v = 0;
  if (v > 0xFFFFF) v = 0xFFFFF;
  // Full saturation is held just under 1.0, and value likewise, so that value >> 12 stays within a
  // byte.
  if (s >= CREATECOLOR_ONE) s = 0xFFFFF;
  if (s <= 0) {
    const uint8_t grey = static_cast<uint8_t>(v >> 12);
    *r = *g = *b = grey;
    return;
  }
  const int32_t hs = h / 60;
  const int32_t sector = hs >> 20;
  const int32_t f = hs & 0xFFFFF;
  const int32_t vb = v >> 12;
  const int32_t v10 = v >> 10;
  // p, q and t are the value times 1 - s, 1 - s x f and 1 - s x (1 - f). Factors drop to 10 bits
  // before each product to stay within 32 bits. Hue 150, saturation 1.0 and value 200 x 4096 give
  // sector 2, p = 0 and t = 100, so (0, 200, 100) again.
  const int32_t p = (((CREATECOLOR_ONE - s) >> 10) * v10) >> 12;
  const int32_t q = (((CREATECOLOR_ONE - (s >> 10) * (f >> 10)) >> 10) * v10) >> 12;
  const int32_t t = (((CREATECOLOR_ONE - (s >> 10) * ((CREATECOLOR_ONE - f) >> 10)) >> 10) * v10) >> 12;
  int32_t rr, gg, bb;
  switch (sector) {
    case 0: rr = vb, gg = t, bb = p; break;
    case 1: rr = q, gg = vb, bb = p; break;
    case 2: rr = p, gg = vb, bb = t; break;
    case 3: rr = p, gg = q, bb = vb; break;
    case 4: rr = t, gg = p, bb = vb; break;
    case 5: rr = vb, gg = p, bb = q; break;
    default:
      QASSERT(0, "Unknown color sector %d", sector);
      return;
  }
  *r = static_cast<uint8_t>(rr);
  *g = static_cast<uint8_t>(gg);
  *b = static_cast<uint8_t>(bb);
}

void CreateColor_PaletteToHsv(const SPalNode* palette, SHsvEntry* hsv) {
  if (!palette || !hsv) return;
  uint16_t colours[256] = {};
  Pal_GetColours(palette, colours);
  const int n = PaletteColours(palette);
  for (int i = 0; i < n; i++) {
    const int32_t c = colours[i];
    // Each 5-bit channel becomes the top bits of a byte, so 31 turns into 248; red sits in the
    // lowest bits.
    const uint8_t r = static_cast<uint8_t>((c << 3) & 0xFF);
    const uint8_t g = static_cast<uint8_t>(((c >> 5) << 3) & 0xFF);
    const uint8_t b = static_cast<uint8_t>(((c >> 10) << 3) & 0xFF);
    CreateColor_RgbToHsv(r, g, b, &hsv[i].h, &hsv[i].s, &hsv[i].v);
    hsv[i].transparency = c & 0x8000;
  }
}

void CreateColor_GetHsvEntry(int n, const SHsvEntry* hsv, int32_t* hue, int32_t* saturation,
                             int32_t* value) {
  QASSERT(hsv, "No source palette");
  if (!hsv) return;
  *hue = hsv[n].h >> 20;
  *saturation = Mul32(hsv[n].s, 255) >> 20;
  *value = Mul32(hsv[n].v, 255) >> 20;
}

void CreateColor_RecolorPalette(SPalNode* palette, const SHsvEntry* hsv, int32_t hueOffset,
                                int32_t saturationScale, int32_t valueScale, int32_t limit) {
  QASSERT(palette, "Need rectangle of palette");
  QASSERT(hsv, "No source palette to modify");
  if (!palette || !hsv) return;
  // The arguments count by their low 16 bits, so a hue offset may be negative.
  const int32_t hueStep = Mul32(static_cast<int16_t>(hueOffset), CREATECOLOR_ONE);
  // A scale of 128 gives a factor of 1024, which undoes the >> 10 applied to the colour below; 64
  // gives 512, half the strength.
  const int32_t satFactor = (Mul32(static_cast<int16_t>(saturationScale), CREATECOLOR_ONE) / 128) >> 10;
  const int32_t valFactor = (Mul32(static_cast<int16_t>(valueScale), CREATECOLOR_ONE) / 128) >> 10;
  const int n = PaletteColours(palette);
  uint16_t words[256];
  for (int i = 0; i < n; i++) {
    int32_t h = hsv[i].h, s = hsv[i].s, v = hsv[i].v;
    if (i < limit) {
      h = Add32(h, hueStep);
      s = Mul32(satFactor, s >> 10);
      v = Mul32(valFactor, v >> 10);
    }
    uint8_t r = 0, g = 0, b = 0;
    CreateColor_HsvToRgb(h, s, v, &r, &g, &b);
    int32_t red5 = r >> 3;
    // At least one step of red keeps the word from being 0, which the PlayStation GPU treats as
    // fully transparent. Black is therefore stored as 1.
    if (red5 == 0) red5 = 1;
    words[i] = static_cast<uint16_t>(red5 | (g >> 3) << 5 | (b >> 3) << 10 | (hsv[i].transparency & 0x8000));
  }
  Pal_SetColours(palette, words);
  PsxLib_WaitDrawDone(0);
}
