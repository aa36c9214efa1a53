// The end of the process.
#pragma once
#include "platform/win32/win32.h"

// Ends the process at once with the exit code (of which the host keeps the low 8 bits):
// closes SDL (giving back the display), flushes the standard streams and leaves without
// running any further program code (no static destructors, no exit handlers).
[[noreturn]] void ExitProcess(UINT exitCode);
