// The colour tables that shape every drawn colour: three gamma tables that turn the 8-bit
// r, g, b of a primitive into the parts of a packed ARGB colour with the display gamma
// applied, and four fog tables that blend a PC polygon's vertex colour towards the fog colour
// by depth.
#pragma once
#include <cstdint>

// Display gamma: 1.5 until the video settings set it.
extern float Gamma;
// Depth-to-fog factor (140 from program start; the level loop puts it back when a run ends).
extern uint32_t FogScale;
constexpr uint32_t FOG_SCALE_DEFAULT = 140;

// R[i] = a << 16, G[i] = a << 8, B[i] = a, with a the gamma-corrected value of i.
extern uint32_t D3dpolyGammaR[256];
extern uint32_t D3dpolyGammaG[256];
extern uint32_t D3dpolyGammaB[256];

// The colour the fog tables blend towards (starts white).
extern uint8_t FogColourR, FogColourG, FogColourB;

// Fog tables: row = input value 0..255, column = fog level 0..127. A fades towards 0, R, G and B
// towards the fog colour's channel.
constexpr int FOG_LEVELS = 128;
extern uint8_t FogTableA[256][FOG_LEVELS];
extern uint8_t FogTableR[256][FOG_LEVELS];
extern uint8_t FogTableG[256][FOG_LEVELS];
extern uint8_t FogTableB[256][FOG_LEVELS];

// Rebuilds the gamma tables from Gamma.
void D3dpoly_BuildGammaTables();
// Packed colour 0xRRGGBB, or -1 for white; rebuilds the fog tables when the colour changed.
void D3dpoly_SetFogColour(int32_t colour);
// Replaces a packed ARGB vertex colour by its fogged value at depth z.
void PcModel_FogColour(uint32_t* colour, float z);
