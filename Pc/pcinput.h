// PC input: keyboard, mouse and joysticks mapped onto the pad word; control settings.
#pragma once
#include "platform/win32/win32.h"

void InitDirectInput(HWND window, HINSTANCE instance);
void PcInput_Release();
void PcInput_SetKeyPreset(int preset);
void PcInput_OnKeyDown(int virtualKey);
void PcInput_OnMouseButton(UINT message);
