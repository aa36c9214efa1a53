// Files and folders: the current folder and drive types.
#pragma once
#include "platform/win32/win32.h"

// Copies the current folder (a host path) into buffer. Returns its length without the
// NUL; when the buffer is too small, the size it needs with the NUL, leaving the buffer
// untouched; 0 on failure.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);

// The kind of drive that holds root ("X:", "X:\\" or a folder; null is the current
// folder). There are no drive letters and no CD-ROM drives on this host: a drive letter
// has no root folder, an existing folder is a fixed drive.
UINT GetDriveTypeA(LPCSTR root);
