// The per-object queries that run many times a frame: distances, angles to a point and the
// random generator.
#include <benchmark/benchmark.h>

#include "core/util.h"

namespace {

// Must stay a power of two, because the loops wrap their index with a mask: (1023 + 1) & 1023 is
// 0.
constexpr int kPoints = 1024;
CVector gPoints[kPoints];

// Refills the shared table from a fixed seed, so each benchmark that calls it measures the same
// points. x and z span about 8.4 million either side of zero; y keeps four bits fewer and spans
// about 524,000.
void MakePoints() {
  uint32_t seed = 4321;
  for (CVector& p : gPoints) {
    seed = seed * 1103515245u + 12345u;
    p.x = static_cast<int32_t>(seed >> 8) - (1 << 23);
    seed = seed * 1103515245u + 12345u;
    p.y = static_cast<int32_t>(seed >> 12) - (1 << 19);
    seed = seed * 1103515245u + 12345u;
    p.z = static_cast<int32_t>(seed >> 8) - (1 << 23);
  }
}

// Each point is paired with its successor, so the inputs change on every iteration.
void BM_Distance(benchmark::State& state) {
  MakePoints();
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Util_Distance(gPoints[i], gPoints[(i + 1) & (kPoints - 1)]));
    i = (i + 1) & (kPoints - 1);
  }
}
BENCHMARK(BM_Distance);

void BM_ApproxDistance(benchmark::State& state) {
  MakePoints();
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Util_ApproxDistance(gPoints[i], gPoints[(i + 1) & (kPoints - 1)]));
    i = (i + 1) & (kPoints - 1);
  }
}
BENCHMARK(BM_ApproxDistance);

void BM_GetAnglesTo(benchmark::State& state) {
  MakePoints();
  int i = 0;
  CShortVector a;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Util_GetAnglesTo(&a, gPoints[i], gPoints[(i + 1) & (kPoints - 1)]));
    i = (i + 1) & (kPoints - 1);
  }
}
BENCHMARK(BM_GetAnglesTo);

// Seeding once, outside the loop, starts each run at the same place in the sequence.
void BM_Random(benchmark::State& state) {
  Util_SeedRandom(UTIL_LEVEL_SEED);
  for (auto _ : state) benchmark::DoNotOptimize(Util_Random(1000));
}
BENCHMARK(BM_Random);

}  // namespace
