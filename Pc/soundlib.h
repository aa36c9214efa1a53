// The sound library on DirectSound.
#pragma once
#include "platform/win32/win32.h"

void Soundlib_Init(HWND window);
