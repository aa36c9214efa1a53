/*
 * Packs and unpacks resource data with two run-length codes and zlib, chosen through tables
 * indexed by the scheme number. The run-length coders share one template that differs in the width
 * of the count. The writer's side first asks for the best scheme, which tries each one and throws
 * the output away, and then compresses again with the chosen one. Buffers come from malloc and
 * pass to the caller, and a null result means failure, so even an empty result gets a real
 * allocation.
 */
#include "Pc/compress.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Pc/pack.h"

const RescompCompressor RescompCompressors[RESCOMP_NUM_SCHEMES] = {compressBIBD, compressWIBD,
                                                                   compressZLIB};
const RescompDecompressor RescompDecompressors[RESCOMP_NUM_SCHEMES] = {
    decompressBIBD, decompressWIBD, decompressZLIB};

bool RESCOMP_IsStoredScheme(int32_t scheme) {
  // RESCOMP_OPT lies between NONE and BIBD in number, so a single range test would wrongly let it
  // in.
  return scheme == RESCOMP_NONE || (scheme >= RESCOMP_BIBD && scheme <= RESCOMP_ZLIB);
}

namespace {

// Copies the emitted bytes into a buffer of exactly their size.
uint8_t* ExactCopy(const uint8_t* work, size_t used, int32_t* outSize) {
  // One byte is asked for when nothing was emitted, because malloc(0) may return null and would
  // look like a failure.
  uint8_t* copy = static_cast<uint8_t*>(malloc(used ? used : 1));
  if (!copy) return nullptr;
  memcpy(copy, work, used);
  if (outSize) *outSize = static_cast<int32_t>(used);
  return copy;
}

// Fills count bytes of value. Short runs, which dominate mixed data, are written as two
// 8-byte stores when there is room for them; later runs overwrite the excess.
inline void FillRun(uint8_t* out, size_t written, size_t count, size_t size, uint8_t value) {
  // Writing 16 bytes for a run of 3 spills 13 bytes past it. That is harmless inside DecodeRuns:
  // the next run starts at the true end, and the closing zero fill covers what no run reaches. The
  // room test keeps the spill within the buffer.
  if (count <= 16 && written + 16 <= size) {
    // The multiplication repeats the byte in all eight positions: 0x2A becomes 0x2A2A2A2A2A2A2A2A.
    uint64_t pattern = 0x0101010101010101ull * value;
    memcpy(out + written, &pattern, 8);
    memcpy(out + written + 8, &pattern, 8);
  } else {
    memset(out + written, value, count);
  }
}

// The common body of the two run-length decoders: runs of countBytes little-endian count
// bytes and one value byte. The output's end is set by size; a run that would pass it is cut
// there and later runs are ignored; bytes the runs do not reach are zero; a partial run at
// the end of the stored bytes is ignored.
template <int CountBytes>
uint8_t* DecodeRuns(const uint8_t* stored, int32_t storedSize, int32_t size) {
  if (size < 0 || storedSize < 0 || (storedSize > 0 && !stored)) return nullptr;
  const size_t total = static_cast<size_t>(size);
  uint8_t* out = static_cast<uint8_t*>(malloc(total ? total : 1));
  if (!out) return nullptr;
  constexpr size_t kRun = CountBytes + 1;
  const size_t end = static_cast<size_t>(storedSize);
  size_t written = 0;
  // With one count byte, the stored bytes 03 41 02 42 and size 6 decode to 41 41 41 42 42 00.
  for (size_t p = 0; p + kRun <= end; p += kRun) {
    size_t count = stored[p];
    if (CountBytes == 2) count |= static_cast<size_t>(stored[p + 1]) << 8;
    const uint8_t value = stored[p + CountBytes];
    // This test must come before FillRun, whose memset branch trusts the count to fit.
    if (written + count > total) {
      memset(out + written, value, total - written);
      written = total;
      break;
    }
    FillRun(out, written, count, total, value);
    written += count;
  }
  // Besides zeroing the unreached end, this wipes the excess that the last short run may have
  // written.
  if (written < total) memset(out + written, 0, total - written);
  return out;
}

// The common body of the two run-length coders (runs cut at maxRun + 1).
template <int CountBytes>
uint8_t* EncodeRuns(const uint8_t* data, int32_t size, int32_t* outSize) {
  // Empty input is refused because the coder needs a first byte to start its run;
  // RESCOMP_CompressResource then stores the entry uncompressed.
  if (size < 1 || !data) return nullptr;
  constexpr size_t kRun = CountBytes + 1;
  constexpr uint32_t kCut = CountBytes == 1 ? 256u : 65536u;
  // The worst case is data without repeats, where each input byte becomes a full run of kRun
  // bytes.
  uint8_t* work = static_cast<uint8_t*>(malloc(kRun * static_cast<size_t>(size)));
  if (!work) return nullptr;
  size_t used = 0;
  auto emit = [&](uint32_t length, uint8_t value) {
    work[used++] = static_cast<uint8_t>(length);
    if (CountBytes == 2) work[used++] = static_cast<uint8_t>(length >> 8);
    work[used++] = value;
  };
  uint8_t value = data[0];
  uint32_t length = 1;
  for (int32_t i = 1; i < size; ++i) {
    if (data[i] != value) {
      emit(length, value);
      value = data[i];
      length = 1;
    } else if (++length == kCut) {
      // The count field cannot hold kCut, so the run is written one shorter and the current byte
      // starts the next one. With one count byte, 300 equal bytes become runs of 255 and 45.
      emit(kCut - 1, value);
      length = 1;
    }
  }
  // The loop writes a run only when it ends or is cut, so the last one is still pending here.
  emit(length, value);
  uint8_t* copy = ExactCopy(work, used, outSize);
  free(work);
  return copy;
}

}  // namespace

uint8_t* decompressBIBD(const uint8_t* stored, int32_t storedSize, int32_t size, const char*) {
  return DecodeRuns<1>(stored, storedSize, size);
}

uint8_t* decompressWIBD(const uint8_t* stored, int32_t storedSize, int32_t size, const char*) {
  return DecodeRuns<2>(stored, storedSize, size);
}

uint8_t* decompressZLIB(const uint8_t* stored, int32_t storedSize, int32_t size, const char*) {
  if (size < 0 || storedSize < 0 || (storedSize > 0 && !stored)) return nullptr;
  uint8_t* out = static_cast<uint8_t*>(malloc(size ? static_cast<size_t>(size) : 1));
  if (!out) return nullptr;
  uLongf capacity = static_cast<uLongf>(size);
  int result = uncompress(out, &capacity, stored, static_cast<uLong>(storedSize));
  if (result == Z_OK) return out;
  free(out);
  switch (result) {
    case Z_BUF_ERROR:
      printf("decompressZLIB(): Decompressed data buffer is too small!\n");
      break;
    case Z_MEM_ERROR:
      printf("decompressZLIB(): Out of memory in ZLIB uncompress() routine!\n");
      break;
    case Z_DATA_ERROR:
      printf("decompressZLIB(): ZLIB uncompress() routine says data is invalid!\n");
      break;
    default:
      printf("decompressZLIB(): Unexpected rcode = %i\n", result);
      break;
  }
  return nullptr;
}

uint8_t* compressBIBD(const uint8_t* data, int32_t size, int32_t* outSize) {
  return EncodeRuns<1>(data, size, outSize);
}

uint8_t* compressWIBD(const uint8_t* data, int32_t size, int32_t* outSize) {
  return EncodeRuns<2>(data, size, outSize);
}

uint8_t* compressZLIB(const uint8_t* data, int32_t size, int32_t* outSize) {
  if (size < 0 || (size > 0 && !data)) return nullptr;
  // Half as much again leaves room for data that zlib cannot shrink. Tiny inputs still fail: 4
  // bytes get 6 bytes of room, which zlib's header and checksum use up, and the null return makes
  // the caller store the data as it is.
  const size_t capacity = static_cast<size_t>(size) * 3 / 2;
  uint8_t* work = static_cast<uint8_t*>(malloc(capacity ? capacity : 1));
  if (!work) return nullptr;
  uLongf used = static_cast<uLongf>(capacity);
  int result = compress(work, &used, data, static_cast<uLong>(size));
  if (result != Z_OK) {
    if (result == Z_BUF_ERROR)
      printf("compressZLIB(): Destination (compressed) buffer is not large enough!\n");
    else if (result == Z_MEM_ERROR)
      printf("compressZLIB(): Out of memory in ZLIB compress() routine!\n");
    else
      printf("compressZLIB(): Unexpected rcode = %i\n", result);
    free(work);
    return nullptr;
  }
  uint8_t* copy = ExactCopy(work, used, outSize);
  free(work);
  return copy;
}

uint8_t* RESCOMP_DecompressResource(const SPkrFileEntry* entry, uint8_t* stored, int freeInput) {
  if (entry->compression == RESCOMP_NONE) return stored;
  uint8_t* out = nullptr;
  if (entry->compression >= RESCOMP_BIBD && entry->compression <= RESCOMP_ZLIB)
    out = RescompDecompressors[entry->compression](stored, entry->storedSize, entry->size,
                                                   entry->name);
  // Reached for a refused scheme too, so with freeInput set the caller must not touch the stored
  // bytes after a null result.
  if (freeInput) free(stored);
  return out;
}

int32_t RESCOMP_CompressionSize(const uint8_t* data, int32_t size, int32_t scheme) {
  if (scheme < RESCOMP_NONE) return -1;
  if (scheme == RESCOMP_NONE || scheme == RESCOMP_OPT || scheme > RESCOMP_ZLIB) return size;
  // Preset to the plain size because a failing compressor leaves it untouched; such a scheme then
  // never beats NONE in RESCOMP_ChooseBestScheme.
  int32_t result = size;
  free(RescompCompressors[scheme](data, size, &result));
  return result;
}

int32_t RESCOMP_ChooseBestScheme(const uint8_t* data, int32_t size, int32_t* outBest) {
  int32_t best = RESCOMP_NONE;
  int32_t bestSize = size;
  for (int32_t scheme = RESCOMP_BIBD; scheme <= RESCOMP_ZLIB; ++scheme) {
    int32_t s = RESCOMP_CompressionSize(data, size, scheme);
    if (s < bestSize) {
      best = scheme;
      bestSize = s;
    }
  }
  if (outBest) *outBest = bestSize;
  return best;
}

uint8_t* RESCOMP_CompressResource(SPkrFileEntry* entry, uint8_t* data, int freeInput) {
  if (entry->compression == RESCOMP_OPT || entry->compression < RESCOMP_NONE ||
      entry->compression > RESCOMP_ZLIB) {
    printf("Error: RESCOMP_CompressResource(): compression = OPTIMAL!\n");
    entry->compression = RESCOMP_NONE;
  }
  if (entry->compression == RESCOMP_NONE) {
    entry->storedSize = entry->size;
    return data;
  }
  int32_t stored = entry->size;
  uint8_t* packed = RescompCompressors[entry->compression](data, entry->size, &stored);
  // The caller gets its own buffer back here and data is not freed even with freeInput set, so
  // comparing the returned pointer with data tells whether a new buffer exists.
  if (!packed) {
    entry->compression = RESCOMP_NONE;
    entry->storedSize = entry->size;
    return data;
  }
  entry->storedSize = stored;
  if (freeInput) free(data);
  return packed;
}
