// Colour conversion between RGB bytes and fixed-point HSV, and the palette recolouring of a
// created skater's clothes. H, S and V carry 20 fraction bits: H in degrees (a full circle is
// 360 << 20), S from 0 to 1.0, V the brightness as a fraction of 256 (a maximum component m
// gives m x 4096).
#pragma once
#include <cstdint>

struct SPalNode;

constexpr int32_t CREATECOLOR_ONE = 0x100000;
constexpr int32_t CREATECOLOR_FULL_CIRCLE = 360 * CREATECOLOR_ONE;

// One palette colour in HSV; the fourth word keeps bit 15 of the palette's colour word.
struct SHsvEntry {
  int32_t h;
  int32_t s;
  int32_t v;
  int32_t transparency;
};
static_assert(sizeof(SHsvEntry) == 16);

// The HSV copy of a palette: one entry per colour, in palette order.
constexpr int CREATECOLOR_HSV_ENTRIES = 256;

uint8_t CreateColor_Min3(uint8_t a, uint8_t b, uint8_t c);
uint8_t CreateColor_Max3(uint8_t a, uint8_t b, uint8_t c);
void CreateColor_RgbToHsv(uint8_t r, uint8_t g, uint8_t b, int32_t* h, int32_t* s, int32_t* v);
void CreateColor_HsvToRgb(int32_t h, int32_t s, int32_t v, uint8_t* r, uint8_t* g, uint8_t* b);
// Fills hsv (256 entries) from the 16 or 256 colours of the palette.
void CreateColor_PaletteToHsv(const SPalNode* palette, SHsvEntry* hsv);
// Entry n in whole degrees, saturation 0..255 and value 0..255.
void CreateColor_GetHsvEntry(int n, const SHsvEntry* hsv, int32_t* hue, int32_t* saturation,
                             int32_t* value);
// Rewrites the palette from hsv: colours below limit get the hue offset (degrees) and the
// saturation and value scales (128 = unchanged); the others keep their stored colour.
void CreateColor_RecolorPalette(SPalNode* palette, const SHsvEntry* hsv, int32_t hueOffset,
                                int32_t saturationScale, int32_t valueScale, int32_t limit);
