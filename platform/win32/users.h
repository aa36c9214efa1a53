// The user's and the computer's names (for the network player name).
#pragma once
#include "platform/win32/win32.h"

#define MAX_COMPUTERNAME_LENGTH 15

// The login name of the process's user. size: in, the buffer's size; out, the characters
// written including the NUL, or on failure the size needed.
BOOL GetUserNameA(LPSTR buffer, LPDWORD size);
// The host name up to its first dot, in capitals, at most MAX_COMPUTERNAME_LENGTH characters.
// size: in, the buffer's size; out, the characters written without the NUL, or on failure
// the size needed.
BOOL GetComputerNameA(LPSTR buffer, LPDWORD size);
