// Inside the platform layer only: the SDL window behind an HWND, for the display device.
#pragma once
#include "platform/win32/win32.h"

struct SDL_Window;

// The SDL window of a window made by CreateWindowExA, or null.
SDL_Window* Win32_GetSDLWindow(HWND window);
