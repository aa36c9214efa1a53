#include "tests/support/testwindow.h"

#include <SDL2/SDL.h>

#include <cstdio>

struct SDL_Window;

// Until the window layer makes windows, a test window's handle is its SDL window.
__attribute__((weak)) SDL_Window* Win32_GetSDLWindow(HWND window) {
  return reinterpret_cast<SDL_Window*>(window);
}

namespace qvtest {

HWND MakeTestWindow(int width, int height) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    fprintf(stderr, "test window: %s\n", SDL_GetError());
    return nullptr;
  }
  SDL_Window* w = SDL_CreateWindow("Quarvel test", 0, 0, width, height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!w) fprintf(stderr, "test window: %s\n", SDL_GetError());
  return reinterpret_cast<HWND>(w);
}

}  // namespace qvtest
