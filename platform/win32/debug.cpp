/*
 * Passes debug text to standard error unchanged, ignoring null.
 */
#include "platform/win32/debug.h"

#include <cstdio>

void OutputDebugStringA(LPCSTR text) {
  if (text) fputs(text, stderr);
}
