// The pool allocator under a level-load pattern: about a thousand live blocks, loaded data
// of mixed sizes from the bottom and objects from the top, with allocate/free churn.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "core/init.h"
#include "core/memory.h"

namespace {

struct Slot {
  void* p;
  int direction;
};

int32_t LevelBlockSize(std::mt19937& rng, int direction) {
  if (direction == 0) return 16 + static_cast<int32_t>(rng() % 480);  // objects
  uint32_t r = rng() % 100;                                             // loaded data
  if (r < 70) return 16 + static_cast<int32_t>(rng() % 1024);
  if (r < 95) return 1024 + static_cast<int32_t>(rng() % 8192);
  return 8192 + static_cast<int32_t>(rng() % 32768);
}

void* Allocate(std::mt19937& rng, int direction) {
  return Mem_Alloc(LevelBlockSize(rng, direction), direction, 1, nullptr);
}

std::vector<Slot> LoadLevel(std::mt19937& rng, int blocks) {
  std::vector<Slot> live;
  live.reserve(blocks);
  for (int i = 0; i < blocks; i++) {
    int direction = rng() % 5 < 3 ? 1 : 0;
    live.push_back({Allocate(rng, direction), direction});
  }
  return live;
}

// Steady state: a level's worth of blocks stays live while single blocks are freed and
// replaced at random.
void BM_MemLevelChurn(benchmark::State& state) {
  Mem_CreatePool();
  Init_SplitHeaps(16);
  std::mt19937 rng(7);
  std::vector<Slot> live = LoadLevel(rng, static_cast<int>(state.range(0)));
  int64_t ops = 0;
  for (auto _ : state) {
    Slot& slot = live[rng() % live.size()];
    Mem_Free(slot.p);
    slot.p = Allocate(rng, slot.direction);
    benchmark::DoNotOptimize(slot.p);
    ops += 2;
  }
  state.counters["allocs+frees/s"] = benchmark::Counter(static_cast<double>(ops), benchmark::Counter::kIsRate);
  state.counters["free_blocks"] = [] {
    int n = 0;
    for (MemBlock* b = MemFreeList[1]; b; b = b->next.get()) n++;
    return n;
  }();
  state.counters["heap1_used"] = MemBytesInUse[1];
  Mem_DestroyPool();
}
BENCHMARK(BM_MemLevelChurn)->Arg(1000);

// Whole levels: load about a thousand blocks, then free them all in random order.
void BM_MemLevelLoadUnload(benchmark::State& state) {
  Mem_CreatePool();
  Init_SplitHeaps(16);
  std::mt19937 rng(11);
  int64_t ops = 0;
  for (auto _ : state) {
    std::vector<Slot> live = LoadLevel(rng, static_cast<int>(state.range(0)));
    std::shuffle(live.begin(), live.end(), rng);
    for (Slot& slot : live) Mem_Free(slot.p);
    ops += 2 * static_cast<int64_t>(live.size());
  }
  state.counters["allocs+frees/s"] = benchmark::Counter(static_cast<double>(ops), benchmark::Counter::kIsRate);
  Mem_DestroyPool();
}
BENCHMARK(BM_MemLevelLoadUnload)->Arg(1000);

}  // namespace
