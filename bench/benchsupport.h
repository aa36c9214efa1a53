// Set-up shared by the benchmarks of the qv_bench binary.
#pragma once
#include <cstdlib>

#include "Pc/display.h"
#include "platform/win32/window.h"

namespace qvbench {

inline LRESULT CALLBACK BenchWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// A 640 by 480 window of the given class on the offscreen video driver with software OpenGL,
// and the display and the device on it. False when no device was made.
inline bool OpenDisplay(const char* className) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  WNDCLASSA c = {};
  c.lpfnWndProc = BenchWindowProc;
  c.lpszClassName = className;
  RegisterClassA(&c);
  HWND window = CreateWindowExA(0, className, "Quarvel bench", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                nullptr, nullptr);
  ScreenWidth = 640;
  ScreenHeight = 480;
  WINMAIN_InitDirectDraw(window);
  WINMAIN_InitDirect3D(1);
  return pD3DDevice != nullptr;
}

}  // namespace qvbench
