// Host files: integer handles 0..9 over resources of the data pack (read-only, held in
// memory) and plain files in the program folder. Also the one place where the game's
// Windows-style paths become host paths.
#pragma once
#include <cstdint>
#include <string>

constexpr int PC_MAX_HANDLES = 10;

// The data pack, as a host path: DataPath + "\\" + "demo.pkr", mapped.
extern char PackPath[256];

int PCinit();
void PCunloadPack();
void PCinitHook();

// mode 0: a resource of the data pack; mode 1: a program-folder file for reading and
// appending, created when missing; mode 2: an existing program-folder file for reading and
// writing. The third argument is not used. Returns a handle 0..9, or -1.
int PCopen(const char* name, int mode, int unused);
int PCcreate(const char* name);
int PClseek(int handle, int offset, int origin);
int PCread(int handle, void* buffer, int length);
int PCwrite(int handle, const void* data, int length);
int PCclose(int handle);
int PCdelete(const char* name);
int PCfindFreeHandle();

// Turns a Windows-style path that the program itself built (a settled folder, the options
// file) into a host path: backslashes become '/', then each component is matched without
// regard to case against what exists (an exact match first). Components that match
// nothing are kept as written, so a new file keeps the case it was given.
std::string PC_HostPath(const char* path);

// True when a name that came from data, a save or a peer stays inside its folder: not
// empty, not absolute, no drive or stream colon, no ".." component, no device name (CON,
// NUL, COM1...), no control character, and no separator at all when it must be a bare
// file name. Refusals are logged.
bool PC_IsSafeName(const char* name, bool bareName);

// folder + "\\" + name as a host path; false (with a log line) when the name would leave
// the folder.
bool PC_HostPathIn(const char* folder, const char* name, bool bareName, std::string& out);
