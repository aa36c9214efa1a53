/*
 * Precomputes gamma and fog as lookup tables, so that colouring a vertex costs table reads instead
 * of powers and blends. The gamma tables depend on Gamma and the fog tables on the fog colour, and
 * each set must be rebuilt after its input changes. PcModel_FogColour turns a depth into a fog
 * level and looks up all four channels at that level.
 */
#include "Pc/colourtab.h"

#include <cmath>

#include "Pc/log.h"

float Gamma = 1.5f;
uint32_t FogScale = FOG_SCALE_DEFAULT;

uint32_t D3dpolyGammaR[256];
uint32_t D3dpolyGammaG[256];
uint32_t D3dpolyGammaB[256];

uint8_t FogColourR = 255, FogColourG = 255, FogColourB = 255;
uint8_t FogTableA[256][FOG_LEVELS];
uint8_t FogTableR[256][FOG_LEVELS];
uint8_t FogTableG[256][FOG_LEVELS];
uint8_t FogTableB[256][FOG_LEVELS];

namespace {

uint8_t Clamp255(int value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

}  // namespace

void D3dpoly_BuildGammaTables() {
  const float exponent = 1.0f / Gamma;
  const float step = 0.003921569f;  // 1/255
  for (uint32_t i = 0; i < 256; i++) {
    float x = static_cast<float>(i) * step;
    // Adding 0.5 before truncating rounds to nearest: with Gamma 1.5, input 128 gives 161.06 and
    // is stored as 161.
    double a = std::trunc(std::pow(static_cast<double>(x), static_cast<double>(exponent)) * 255.0 + 0.5);
    uint32_t v = a > 255.0 ? 255u : a < 0.0 ? 0u : static_cast<uint32_t>(a);
    D3dpolyGammaR[i] = v << 16;
    D3dpolyGammaG[i] = v << 8;
    D3dpolyGammaB[i] = v;
  }
}

void D3dpoly_SetFogColour(int32_t colour) {
  int r = (colour >> 16) & 255;
  int g = (colour >> 8) & 255;
  int b = colour & 255;
  if (r == FogColourR && g == FogColourG && b == FogColourB) return;
  FogColourR = static_cast<uint8_t>(r);
  FogColourG = static_cast<uint8_t>(g);
  FogColourB = static_cast<uint8_t>(b);
  Log_Printf("\t\tNEW FOG COLOR: %i %i %i\r\n", r, g, b);
  const float step = 0.007874016f;  // 1/127
  const float start = 0.8f;
  const float range = 6.666668f;  // 1/0.15
  for (int j = 0; j < FOG_LEVELS; j++) {
    // Levels 0 to 101 give x = 0 (no fog) and levels 121 to 127 give x = 1 (fog colour alone),
    // with a linear ramp between.
    float x = (static_cast<float>(j) * step - start) * range;
    if (x < 0.0f) x = 0.0f;
    if (x > 1.0f) x = 1.0f;
    int fr = static_cast<int>(static_cast<float>(r) * x);
    int fg = static_cast<int>(static_cast<float>(g) * x);
    int fb = static_cast<int>(static_cast<float>(b) * x);
    float keep = 1.0f - x;
    for (int i = 0; i < 256; i++) {
      int base = static_cast<int>(keep * static_cast<float>(i));
      FogTableA[i][j] = Clamp255(base);
      FogTableR[i][j] = Clamp255(base + fr);
      FogTableG[i][j] = Clamp255(base + fg);
      FogTableB[i][j] = Clamp255(base + fb);
    }
  }
}

void PcModel_FogColour(uint32_t* colour, float z) {
  float f = static_cast<float>(FogScale) * z;
  if (!(f >= 0.0f)) f = 0.0f;  // also a NaN depth
  if (f > 1.0f) f = 1.0f;
  // Small depths get the most fog. With FogScale 140, z = 0.001 gives f = 0.14 and level 109,
  // where a channel of 100 under a fog channel of 255 becomes 61 + 99 = 160.
  int j = static_cast<int>((1.0f - f) * 127.0f);
  if (j > FOG_LEVELS - 1) j = FOG_LEVELS - 1;
  uint32_t c = *colour;
  *colour = static_cast<uint32_t>(FogTableA[c >> 24][j]) << 24 |
            static_cast<uint32_t>(FogTableR[(c >> 16) & 255][j]) << 16 |
            static_cast<uint32_t>(FogTableG[(c >> 8) & 255][j]) << 8 | FogTableB[c & 255][j];
}
