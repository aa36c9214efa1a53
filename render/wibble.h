// Texture wibble and colour pulse: two per-region animation packets of a model file that
// scroll and wobble the texture coordinates of chosen faces of environment items, and cycle
// entries of the region's colour table through keyed colours. Both rewrite the loaded data in
// place once per viewport, before the faces are drawn.
#pragma once
#include <cstdint>

// The game ticks of this viewport and the one before are the model renderer's (M3dTick,
// M3dPreviousTick, render/m3d.h), kept by M3d_BeginViewport.
// Wobble phase, set per wibble group.
extern int32_t M3dWobblePhase;

// Packet layouts.
constexpr uint32_t WIBBLE_GROUP_SIZE = 16;
constexpr uint32_t WIBBLE_FACE_SIZE = 16;
constexpr uint32_t PULSE_RECORD_HEADER = 4;
constexpr uint32_t PULSE_KEY_SIZE = 4;
// Render flag of an item outside the view at its last cull.
constexpr uint16_t ITEM_CULLED = 0x8000;

void M3d_UpdateTextureWibble(int region);
void M3d_UpdateColourPulse(int region);
// Wobble offsets of a vertex's four wibble bytes: of u (byte 2) and of v (byte 3).
int32_t M3d_WobbleU(const uint8_t* bytes);
int32_t M3d_WobbleV(const uint8_t* bytes);
