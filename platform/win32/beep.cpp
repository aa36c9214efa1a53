/*
 * Counts alert requests in an atomic, so threads may call together.
 */
#include "platform/win32/beep.h"

#include <atomic>

namespace {
std::atomic<int> gBeeps{0};
}

BOOL WINAPI MessageBeep(UINT) {
  gBeeps++;
  return TRUE;
}

int Win32_BeepCount() { return gBeeps.load(); }
