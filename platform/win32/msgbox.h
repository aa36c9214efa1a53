// Message boxes: an SDL message box where a display is available, standard error
// otherwise (headless runs never block on a box).
#pragma once
#include "platform/win32/win32.h"

// Shows text with caption and waits for the button; answers the first button of the
// type (IDOK, or IDYES for MB_YESNO) when no display is available.
int MessageBoxA(HWND window, LPCSTR text, LPCSTR caption, UINT type);
