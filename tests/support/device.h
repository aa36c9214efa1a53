// The display device brought up headless for checks that draw or make textures.
#pragma once
#include <cstdint>

#include "Pc/display.h"

namespace qvtest {

// Makes a fresh memory pool with its split heaps, sets the screen size the game draws for,
// opens a hidden window of the given size and brings up the display and 3D device with a
// depth buffer. Returns whether a 3D device came up.
bool OpenTestDevice(int screenWidth, int screenHeight, int windowWidth, int windowHeight);
inline bool OpenTestDevice(int width, int height) { return OpenTestDevice(width, height, width, height); }

// Chooses the texture format and lets textures take any size from 1 to 2048, square or not.
void AllowAnyTextureSize();

// The 16-bit pixel at (x, y) of a locked surface, read back for checks.
uint16_t PixelOf(IDirectDrawSurface7* s, int x, int y);

}  // namespace qvtest
