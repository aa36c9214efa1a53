// The resource pack "PKR2": a flat archive of folders and files.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int PKR_NAME_SIZE = 32;

struct SPkrFileEntry {
  char name[PKR_NAME_SIZE];  // file name with extension, NUL-terminated
  int32_t compression;       // scheme of the stored bytes
  int32_t offset;            // absolute offset of the stored bytes
  int32_t size;              // size after decompression
  int32_t storedSize;        // bytes stored in the pack
};
static_assert(sizeof(SPkrFileEntry) == 48);
static_assert(offsetof(SPkrFileEntry, compression) == 32 && offsetof(SPkrFileEntry, offset) == 36 &&
              offsetof(SPkrFileEntry, size) == 40 && offsetof(SPkrFileEntry, storedSize) == 44);

// Loads the tables of the pack at path; 1 when loaded, 0 otherwise.
int PKR_LoadPack(const char* path);
// One resource whole in a new heap buffer (decompressed when asked), or null; the entry
// is copied to *entry when given. The caller frees the buffer with free().
uint8_t* PKR_ReadResource(const char* packPath, const char* folder, const char* name,
                          SPkrFileEntry* entry, int decompress);
void PKR_UnloadPack(const char* path);
