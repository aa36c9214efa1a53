/*
 * Registers a window class that leaves its messages to the default handler, and creates a
 * borderless popup of that class.
 */
#include "tests/support/testwindow.h"

#include "platform/win32/window.h"

namespace qvtest {

namespace {
LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}
}  // namespace

HWND MakeTestWindow(int width, int height) {
  WNDCLASSA c = {};
  c.lpfnWndProc = TestWindowProc;
  c.lpszClassName = "QuarvelDisplayTest";
  RegisterClassA(&c);  // a second registration fails harmlessly
  // Without WS_VISIBLE the window stays hidden until something shows it.
  return CreateWindowExA(0, "QuarvelDisplayTest", "Quarvel test", WS_POPUP, 0, 0, width, height,
                         nullptr, nullptr, nullptr, nullptr);
}

}  // namespace qvtest
