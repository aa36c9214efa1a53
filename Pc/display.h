// Display device set-up: DirectDraw, the display mode and the Direct3D device.
#pragma once
#include "platform/win32/win32.h"

void WINMAIN_InitDirectDraw(HWND window);
void WINMAIN_InitDirect3D(int createZBuffer);
