// Pack benchmarks: run-length and ZLIB decoding of 2 MB of level-like data, and a lookup by
// name in a pack of 5,000 entries.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Pc/compress.h"
#include "Pc/pack.h"

namespace {

constexpr int32_t kSize = 2 * 1024 * 1024;

// Level-like bytes: records of small 16-bit coordinates and flags with zero padding, runs of
// zeros and of fill values between them.
std::vector<uint8_t> LevelData() {
  std::mt19937 rng(1234);
  std::vector<uint8_t> v;
  v.reserve(kSize);
  while (v.size() < static_cast<size_t>(kSize)) {
    switch (rng() % 4) {
      case 0:  // a run of zeros
        v.insert(v.end(), 8 + rng() % 200, 0);
        break;
      case 1:  // a run of one value (a filled texture area)
        v.insert(v.end(), 4 + rng() % 60, static_cast<uint8_t>(rng()));
        break;
      default:  // vertex records: x, y, z as small 16-bit values, a flag word
        for (int i = 0; i < 4; ++i) {
          int16_t c = static_cast<int16_t>(rng() % 512 - 256);
          v.push_back(static_cast<uint8_t>(c));
          v.push_back(static_cast<uint8_t>(c >> 8));
        }
        v.insert(v.end(), 4, 0);
        break;
    }
  }
  v.resize(kSize);
  return v;
}

const std::vector<uint8_t>& Data() {
  static std::vector<uint8_t> data = LevelData();
  return data;
}

std::vector<uint8_t> Stored(int32_t scheme) {
  int32_t size = 0;
  uint8_t* out = RescompCompressors[scheme](Data().data(), kSize, &size);
  std::vector<uint8_t> v(out, out + size);
  free(out);
  return v;
}

void Decode(benchmark::State& state, int32_t scheme) {
  const std::vector<uint8_t> stored = Stored(scheme);
  for (auto _ : state) {
    uint8_t* out = RescompDecompressors[scheme](stored.data(), static_cast<int32_t>(stored.size()),
                                                kSize, "bench");
    benchmark::DoNotOptimize(out);
    if (!out || memcmp(out, Data().data(), 64) != 0) state.SkipWithError("bad decode");
    free(out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kSize));
  state.counters["stored"] = static_cast<double>(stored.size());
}

void BM_DecodeBIBD(benchmark::State& state) { Decode(state, RESCOMP_BIBD); }
void BM_DecodeWIBD(benchmark::State& state) { Decode(state, RESCOMP_WIBD); }
void BM_DecodeZLIB(benchmark::State& state) { Decode(state, RESCOMP_ZLIB); }

// zlib's own uncompress on the same bytes into a buffer of the same size.
void BM_ZlibUncompress(benchmark::State& state) {
  const std::vector<uint8_t> stored = Stored(RESCOMP_ZLIB);
  for (auto _ : state) {
    uint8_t* out = static_cast<uint8_t*>(malloc(kSize));
    uLongf n = kSize;
    int rc = uncompress(out, &n, stored.data(), static_cast<uLong>(stored.size()));
    benchmark::DoNotOptimize(out);
    if (rc != Z_OK) state.SkipWithError("bad uncompress");
    free(out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kSize));
}

BENCHMARK(BM_DecodeBIBD);
BENCHMARK(BM_DecodeWIBD);
BENCHMARK(BM_DecodeZLIB);
BENCHMARK(BM_ZlibUncompress);

// 5,000 entries in 50 folders, entries in no particular order.
void BM_LookupByName(benchmark::State& state) {
  const int kFolders = 50, kPerFolder = 100;
  std::vector<SPkrDirEntry> dirs(kFolders);
  std::vector<SPkrFileEntry> files;
  const int32_t tableStart = PKR_HEADER_SIZE + 40 * kFolders;
  std::mt19937 rng(99);
  for (int f = 0; f < kFolders; ++f) {
    snprintf(dirs[f].name, sizeof(dirs[f].name), "data/level%02d/", (f * 37) % kFolders);
    dirs[f].first = tableStart + 48 * f * kPerFolder;
    dirs[f].count = kPerFolder;
    for (int i = 0; i < kPerFolder; ++i) {
      SPkrFileEntry e{};
      snprintf(e.name, sizeof(e.name), "OBJ%05u.PSX", static_cast<unsigned>(rng() % 100000));
      e.compression = RESCOMP_NONE;
      files.push_back(e);
    }
  }
  SPkrHeader h{{'P', 'K', 'R', '2'}, 1, kFolders, static_cast<int32_t>(files.size())};
  const char* path = "pack_bench.pkr";
  FILE* out = fopen(path, "wb");
  fwrite(&h, sizeof(h), 1, out);
  fwrite(dirs.data(), 40, dirs.size(), out);
  fwrite(files.data(), 48, files.size(), out);
  fclose(out);
  PKR_LoadPack(path);
  remove(path);
  // Queries in lower case, as the game's paths ask, half of them misses.
  std::vector<std::pair<std::string, std::string>> queries;
  for (int q = 0; q < 1024; ++q) {
    int f = static_cast<int>(rng() % kFolders);
    std::string folder = dirs[f].name;
    std::string name = q % 2 ? files[f * kPerFolder + rng() % kPerFolder].name : "obj_miss.psx";
    for (char& c : name) c = static_cast<char>(tolower(c));
    queries.emplace_back(folder, name);
  }
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const auto& q = queries[i++ & 1023];
    const SPkrFileEntry* e = PKR_FindResource(q.first.c_str(), q.second.c_str());
    benchmark::DoNotOptimize(e);
    hits += e != nullptr;
  }
  state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  PKR_UnloadPack(path);
}
BENCHMARK(BM_LookupByName);

}  // namespace
