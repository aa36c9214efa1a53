// Inside the platform layer only: what an HWND holds.
#pragma once
#include <string>

#include "platform/win32/win32.h"

struct SDL_Window;

struct HWND__ {
  SDL_Window* sdlWindow = nullptr;
  WNDPROC windowProc = nullptr;
  std::string className;
  DWORD style = 0;
  bool destroying = false;
};
