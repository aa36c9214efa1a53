// Win32 calls of the PC input layer outside DirectInput: the system cursor and the
// millisecond tick count. Weak definitions in win32input.cpp; the window layer's own
// definitions replace them when it provides them.
#pragma once
#include "platform/win32/win32.h"

BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);
DWORD GetTickCount();
