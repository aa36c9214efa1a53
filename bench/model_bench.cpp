// Set-up and fix-up of a large environment model file: about 20,000 textured quads in 200
// models with their items, 64 textures and a palette, checked, relocated, bound to texture
// nodes and fixed up in place, then cleared again.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/init.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "tools/psxwriter.h"

namespace {

void BM_SetupEnvironmentModelFile(benchmark::State& state) {
  Mem_CreatePool();
  Init_SplitHeaps(16);
  pSpoolTextureTable = &SpoolHeadlessTextureTable;
  Spool_Reset();
  const std::vector<uint8_t> bytes = psxw::Build(psxw::EnvironmentFile(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    state.PauseTiming();
    int row = Spool_NewRegion();
    strcpy(Regions[row].name, "env");
    Regions[row].image = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(bytes.size()), 1, 1, nullptr));
    memcpy(Regions[row].image, bytes.data(), bytes.size());
    Regions[row].imageSize = static_cast<uint32_t>(bytes.size());
    state.ResumeTiming();
    Spool_SetupRegion(row);
    benchmark::DoNotOptimize(Regions[row].state);
    state.PauseTiming();
    if (Regions[row].state != REGION_USABLE) state.SkipWithError("file refused");
    ClearRegion(row, 1);
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
  Spool_Reset();
  Mem_DestroyPool();
}
BENCHMARK(BM_SetupEnvironmentModelFile)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
