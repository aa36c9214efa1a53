// Two-player network games.
#pragma once
#include "platform/win32/win32.h"

void NETGAME_Init(HINSTANCE instance);
void NETGAME_Close();
