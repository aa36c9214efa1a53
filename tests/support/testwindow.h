// A game window for display checks.
#pragma once
#include "platform/win32/win32.h"

namespace qvtest {

// A hidden window of the given size that the display layer can draw into.
HWND MakeTestWindow(int width, int height);

}  // namespace qvtest
