// The Windows entry: the window, the message pump, start-up and shutdown.
#pragma once
#include "platform/win32/win32.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
