// File access: the game's data files by name, looked up first in the loaded resource
// packages and then in the resource pack under "data\" plus an optional sub-folder. A file
// is opened, then loaded step by step (so a loading screen can animate), one at a time.
#pragma once
#include <cstdint>

// 0 idle, 4 while a load is pending.
extern int FileIOLoadState;
// Set while the spooler owns the file layer (owned by the spooler).
extern int SpoolerBusy;

constexpr int FILEIO_MAX_SUBDIR = 15;
constexpr int FILEIO_MAX_PATH = 55;
constexpr int32_t FILEIO_MAX_FILE_SIZE = 1999999;
// Consecutive failed reads of one load after which the load is given up as fatal.
constexpr int FILEIO_MAX_READ_RETRIES = 100;

void FileIO_Init();
// Size of the named file in bytes, or -1 when it cannot be opened.
int32_t FileIO_Open(const char* name);
// Starts loading the open file into destination (4-byte aligned).
void FileIO_Load(void* destination);
void FileIO_Continue();
void FileIO_Sync();
// A new pool block holding the file (direction 0 top, 1 bottom of heap 1); free with Mem_Free.
void* FileIO_OpenLoad(const char* name, int direction);
bool FileIO_Exists(const char* name);
void FileIO_SetSubDir(const char* text);
const char* FileIO_GetSubDir();
void FileIO_SetReadChunk(int amount);
int FileIO_GetReadChunk();
void FileIO_AllocBuffer();
void FileIO_FreeBuffer();
void FileIO_Close();
uint32_t FileIO_HashName(const char* name);

// The stop for a data file the game cannot do without: names the file in the log, then ends
// the program with a failure code.
[[noreturn]] void FileIO_FatalMissing(const char* name);

// Text helpers of the file parsers.
char* Str_FindNoCase(const char* text, const char* pattern);
void Str_ToLower(char* text);
bool Str_IsBlank(const char* text);
