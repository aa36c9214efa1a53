// Debugger output: standard error here.
#pragma once
#include "platform/win32/win32.h"

void OutputDebugStringA(LPCSTR text);
