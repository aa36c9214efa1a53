// The shell's "open" of a document or web address.
#pragma once
#include "platform/win32/win32.h"

// Result codes of ShellExecuteA at or below 32 (above 32 is success).
#define SE_ERR_FNF 2
#define SE_ERR_NOASSOC 31

// Opens the file or address with the desktop's handler: the "open" verb (or none) starts the
// opener program on the address as its one argument and does not wait for it. The opener is
// the setting QUARVEL_OPENER in the environment, "xdg-open" when it is not set; no command
// line is built, so the address cannot change what runs. Returns a value above 32 once the
// opener has started, SE_ERR_FNF when it cannot be started, SE_ERR_NOASSOC for any other verb.
HINSTANCE ShellExecuteA(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT showCommand);
