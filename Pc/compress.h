// The compression schemes of the resource pack: NONE, BIBD and WIBD (run-length codes) and
// ZLIB, with the choice of the smallest scheme for a resource.
#pragma once
#include <cstdint>

struct SPkrFileEntry;

enum ERescompScheme : int32_t {
  RESCOMP_NONE = -2,
  RESCOMP_OPT = -1,  // never stored: asks the writer to pick the smallest scheme
  RESCOMP_BIBD = 0,
  RESCOMP_WIBD = 1,
  RESCOMP_ZLIB = 2,
};
constexpr int RESCOMP_NUM_SCHEMES = 3;

// Compressors: (data, size, out stored size or null) -> new heap buffer holding exactly the
// compressed bytes, or null. The stored size goes to the out argument on success.
using RescompCompressor = uint8_t* (*)(const uint8_t* data, int32_t size, int32_t* outSize);
// Decompressors: (stored bytes, stored size, size, name) -> new heap buffer of size bytes, or null.
using RescompDecompressor = uint8_t* (*)(const uint8_t* stored, int32_t storedSize, int32_t size,
                                         const char* name);

uint8_t* compressBIBD(const uint8_t* data, int32_t size, int32_t* outSize);
uint8_t* compressWIBD(const uint8_t* data, int32_t size, int32_t* outSize);
uint8_t* compressZLIB(const uint8_t* data, int32_t size, int32_t* outSize);
uint8_t* decompressBIBD(const uint8_t* stored, int32_t storedSize, int32_t size, const char* name);
uint8_t* decompressWIBD(const uint8_t* stored, int32_t storedSize, int32_t size, const char* name);
uint8_t* decompressZLIB(const uint8_t* stored, int32_t storedSize, int32_t size, const char* name);

// Indexed by scheme id 0..2.
extern const RescompCompressor RescompCompressors[RESCOMP_NUM_SCHEMES];
extern const RescompDecompressor RescompDecompressors[RESCOMP_NUM_SCHEMES];

// True for the schemes a pack may store: NONE, BIBD, WIBD, ZLIB.
bool RESCOMP_IsStoredScheme(int32_t scheme);

// Decompresses the stored bytes of an entry. NONE hands back the input itself (the flag is
// ignored); otherwise a new buffer of the entry's size or null, and the input is freed when
// freeInput is set, whatever the result. A scheme outside the table is refused (null).
uint8_t* RESCOMP_DecompressResource(const SPkrFileEntry* entry, uint8_t* stored, int freeInput);

// Size the scheme yields for the data: -1 below NONE, size for NONE, the compressed size
// otherwise (size when the compressor fails).
int32_t RESCOMP_CompressionSize(const uint8_t* data, int32_t size, int32_t scheme);
// The smallest of NONE, BIBD, WIBD, ZLIB (strictly smaller wins; ties keep the earlier one).
int32_t RESCOMP_ChooseBestScheme(const uint8_t* data, int32_t size, int32_t* outBest);
// Makes the stored bytes of the entry's data (entry size bytes) under the entry's scheme and
// sets its stored size; falls back to NONE (returning data) when compression is not possible.
uint8_t* RESCOMP_CompressResource(SPkrFileEntry* entry, uint8_t* data, int freeInput);
