// The system's alert sound.
#pragma once
#include "platform/win32/win32.h"

// Plays the alert sound of the given kind. This machine has no system sounds: the request is
// counted (for checks) and answered as delivered, as on a machine with its sounds muted.
BOOL WINAPI MessageBeep(UINT type);
// Alert sounds requested since start-up.
int Win32_BeepCount();
