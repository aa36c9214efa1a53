// Inside the platform layer only: the one table from SDL scancodes to DirectInput key codes.
#pragma once
#include <cstdint>

// DirectInput scan code (DIK_ value) of an SDL scancode; 0 for keys DirectInput has no code for.
uint8_t DInput_ScancodeToDIK(int sdlScancode);
// The SDL scancode of a DirectInput scan code; 0 (SDL_SCANCODE_UNKNOWN) when there is none.
int DInput_DIKToScancode(uint8_t dik);
