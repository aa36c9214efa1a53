// The resource pack "PKR2": a flat archive of folders and files, each file stored whole,
// plain or compressed. The game only reads packs; one pack's tables are loaded at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "Pc/compress.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pack records are read in place");

// All integers of the file are 32-bit signed little-endian.
struct SPkrHeader {
  char magic[4];  // "PKR2"
  int32_t alignment;
  int32_t folderCount;
  int32_t fileCount;
};
static_assert(sizeof(SPkrHeader) == 16);
static_assert(offsetof(SPkrHeader, alignment) == 4 && offsetof(SPkrHeader, folderCount) == 8 &&
              offsetof(SPkrHeader, fileCount) == 12);

constexpr int PKR_NAME_SIZE = 32;

struct SPkrDirEntry {
  char name[PKR_NAME_SIZE];  // folder with its trailing separator, NUL-terminated
  int32_t first;             // absolute offset of the folder's first file entry
  int32_t count;
};
static_assert(sizeof(SPkrDirEntry) == 40);
static_assert(offsetof(SPkrDirEntry, first) == 32 && offsetof(SPkrDirEntry, count) == 36);

struct SPkrFileEntry {
  char name[PKR_NAME_SIZE];  // file name with extension, NUL-terminated
  int32_t compression;       // ERescompScheme of the stored bytes
  int32_t offset;            // absolute offset of the stored bytes
  int32_t size;              // size after decompression
  int32_t storedSize;        // bytes stored in the pack
};
static_assert(sizeof(SPkrFileEntry) == 48);
static_assert(offsetof(SPkrFileEntry, compression) == 32 && offsetof(SPkrFileEntry, offset) == 36 &&
              offsetof(SPkrFileEntry, size) == 40 && offsetof(SPkrFileEntry, storedSize) == 44);

constexpr int32_t PKR_HEADER_SIZE = 16;
constexpr int32_t PKR_MAX_ALIGNMENT = 2048;

// Loads the header and both tables of the pack (the same path, case counting, is kept).
int PKR_LoadPack(const char* path);
// Reads one resource whole into a new heap buffer (decompressed when asked), or null. The
// matching entry is copied to *entry when given. The caller frees the buffer with free().
uint8_t* PKR_ReadResource(const char* packPath, const char* folder, const char* name,
                          SPkrFileEntry* entry, int decompress);
void PKR_UnloadPack(const char* path);

// The entry of folder + name in the loaded tables (the first match of a linear search, names
// compared without case), or null.
const SPkrFileEntry* PKR_FindResource(const char* folder, const char* name);

// The loaded tables, read-only, for the tools and checks.
const char* PKR_LoadedPath();
const SPkrDirEntry* PKR_LoadedFolders(int32_t* count);
const SPkrFileEntry* PKR_LoadedFiles(int32_t* count);

// Shared by the reader and the pack editor.
// Compares two names as the pack orders and matches them: A to Z folded to lower case,
// bytes compared as unsigned values.
int PKR_CompareNoCase(const char* a, const char* b);
// Whether a fixed name field holds its NUL terminator.
bool PKR_NameTerminated(const char (&name)[PKR_NAME_SIZE]);
// Why the entry's stored bytes cannot be read from a file of fileSize bytes, or null when
// they can: the scheme, the offset and both sizes are checked.
const char* PKR_CheckEntry(const SPkrFileEntry& entry, int64_t fileSize);
// Opens a file named by a game path (backslashes or slashes) on the host.
FILE* PKR_OpenHostFile(const char* path, const char* mode);
