// Fuzz target: the pack reader (tables, lookups, reads) and each decompressor.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Pc/compress.h"
#include "Pc/pack.h"
#include "Pc/packedit.h"

namespace {

void FuzzDecompressor(int scheme, const uint8_t* data, size_t size) {
  if (size < 3) return;
  // The claimed size: up to 1 MB, from two bytes scaled.
  const int32_t claimed = (data[0] | (data[1] << 8)) * 16;
  uint8_t* out = RescompDecompressors[scheme](data + 2, static_cast<int32_t>(size - 2), claimed, "F");
  if (out) {
    volatile uint8_t sink = claimed ? out[claimed - 1] : 0;
    (void)sink;
  }
  free(out);
}

void FuzzPack(const uint8_t* data, size_t size) {
  FILE* f = fopen("fuzz.pkr", "wb");
  if (!f) return;
  fwrite(data, 1, size, f);
  fclose(f);
  PKR_UnloadPack(PKR_LoadedPath());
  if (PKR_LoadPack("fuzz.pkr")) {
    int32_t folders = 0, files = 0;
    const SPkrDirEntry* d = PKR_LoadedFolders(&folders);
    PKR_LoadedFiles(&files);
    int reads = 0;
    for (int32_t i = 0; i < folders && reads < 32; ++i) {
      const int32_t first = (d[i].first - 40 * folders) / 48;
      const SPkrFileEntry* e = PKR_LoadedFiles(nullptr);
      for (int32_t j = 0; j < d[i].count && reads < 32; ++j, ++reads) {
        std::string folder = d[i].name, name = e[first + j].name;
        SPkrFileEntry entry;
        free(PKR_ReadResource("fuzz.pkr", folder.c_str(), name.c_str(), &entry, 1));
        free(PKR_ReadResource("fuzz.pkr", folder.c_str(), name.c_str(), nullptr, 0));
        free(PKR_ReadResourceFromFile("fuzz.pkr", folder.c_str(), name.c_str(), nullptr, 1));
      }
    }
    PKR_FindResource("data/", "missing.bin");
  }
  free(PKR_ReadResource("fuzz.pkr", "data/", "a.bin", nullptr, 1));
  // The editor reads a pack's tables too; an edit is dropped without writing.
  if (PKR_BeginEdit("fuzz.pkr", 0)) PKR_AbandonEdit();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] { return freopen("/dev/null", "w", stdout) != nullptr; }();
  (void)quiet;
  if (size == 0) return 0;
  // First byte: 'P' (as in "PKR2") fuzzes the pack file; 0, 1, 2 a decompressor.
  if (data[0] == 'P') {
    FuzzPack(data, size);
  } else if (data[0] < RESCOMP_NUM_SCHEMES) {
    FuzzDecompressor(data[0], data + 1, size - 1);
  }
  return 0;
}
