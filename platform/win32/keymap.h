// Inside the platform layer only: SDL keys as Windows virtual keys.
#pragma once

// The virtual-key code of an SDL key (keycode first, the scancode for letters and digits of
// other layouts), or 0 for a key without one.
int Win32_VirtualKeyFromSDL(int sdlKeycode, int sdlScancode);
