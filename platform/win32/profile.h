// Profile (INI) files: sections of key=value lines, matched without regard to case.
// Every write rewrites the file through a temporary file and a rename, so a failed or
// interrupted write leaves the old file whole. File names are host paths.
#pragma once
#include "platform/win32/win32.h"

// Copies the value of key in section into out (at most size - 1 characters, always ended),
// or the default (empty when null) when the file, the section or the key is missing.
// A null section lists the section names, a null key the keys of the section, each ended
// by a NUL with a second NUL at the end. Returns the number of characters copied, without
// the final NUL.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out,
                               DWORD size, LPCSTR fileName);

// Sets key in section to value, creating the file, the section and the key as needed.
// A null value deletes the key, a null key the whole section. A value ends at its first
// line break (a trailing newline ends the line in the file). With all three null it
// flushes the cache (there is none) and returns FALSE. Returns FALSE when the file could
// not be written; the old file is then unchanged.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
