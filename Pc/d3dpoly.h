// The primitive renderer: draws ordering tables of display primitives through Direct3D with a
// cache of render states.
#pragma once
#include <cstdint>

#include "render/ordertable.h"

// Nodes of the software mode's reversed-table heap (176,000 bytes of two-word nodes): the most
// records one walk can draw in software mode.
constexpr int D3DPOLY_REVERSED_NODES = 176000 / 8;

// Handler of one command code (code AND 0xFC).
typedef void (*D3dpolyHandler)(SPrimHeader* record);
extern D3dpolyHandler D3dpolyHandlers[256];

// Cached render states; -1 is "unset" (after every frame start).
enum {
  D3DPOLY_UNSET = -1,
  // depth state
  D3DPOLY_DEPTH_OFF = 0,
  D3DPOLY_DEPTH_TEST = 1,        // test on, write off
  D3DPOLY_DEPTH_TEST_WRITE = 2,  // test and write
  // drawing mode
  D3DPOLY_UNTEXTURED = 0,
  D3DPOLY_TEXTURED = 1,
  // alpha operation and colour operation of stage 0
  D3DPOLY_OP_SELECTARG2 = 0,
  D3DPOLY_OP_MODULATE = 1,
  // shade mode
  D3DPOLY_SHADE_FLAT = 0,
  D3DPOLY_SHADE_GOURAUD = 1,
  // texture address mode
  D3DPOLY_WRAP = 0,
  D3DPOLY_CLAMP = 1,
};

struct SD3dpolyCache {
  int32_t blendType;  // 0, 1, 2 or 4
  int32_t depthState;
  int32_t colourKey;
  int32_t alphaOp;
  int32_t drawMode;
  int32_t shadeMode;
  int32_t colourOp;
  int32_t addressMode;
  const void* lastTexture;  // the surface last set on stage 0
};
extern SD3dpolyCache D3dpolyCache;

// Walk state: the current semi-transparency mode (kept across frames), the raw-texture flag of
// the record being drawn and the alpha word of its vertex colours.
extern int D3dpolySemiTransMode;
extern int D3dpolyRawTexture;
extern uint32_t D3dpolyAlpha;

void D3dpoly_Init();
void D3dpoly_BeginFrame();
void D3dpoly_EndFrame();
void D3dpoly_Shutdown();

// Prepares an ordering table: every entry i >= 1 links to entry i - 1, entry 0 to nothing.
// Returns the address one entry past the last.
SOTEntry* D3dpoly_ClearOTagR(SOTEntry* table, int count);

// Draws every record reached from the entry (callers pass the table's last entry).
void D3dpoly_DrawOTag(SOTEntry* start);

void D3dpoly_SetViewport(int x, int y, int width, int height);
void D3dpoly_ApplyDrawArea(SPrimDrawArea* area);

// The colour tables (gamma and fog).
void D3dpoly_BuildGammaTables();
void D3dpoly_SetFogColour(int32_t colour);
void PcModel_FogColour(uint32_t* colour, float z);
extern uint32_t D3dpolyGammaR[256];
extern uint32_t D3dpolyGammaG[256];
extern uint32_t D3dpolyGammaB[256];
