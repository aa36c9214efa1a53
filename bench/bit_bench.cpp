// The effect bits of a busy frame: 250 sparks, 60 smoke puffs and a 16-link ribbon chain,
// stepped by the update pass and drawn into a view table, as one frame of play does.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Pc/gte.h"
#include "core/gamemain.h"
#include "core/init.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "core/util.h"
#include "objects/bit.h"
#include "objects/camera.h"
#include "objects/spark.h"
#include "objects/spritebit.h"
#include "render/dbuffer.h"
#include "render/m3d.h"
#include "render/ordertable.h"
#include "tools/psxwriter.h"

namespace {

// Times the effect system by creating a fixed population once, then repeating the same update,
// delete and draw sequence on each pass. The sprites come from a small model file built in memory,
// so its region is set up before the effects that name them are made. Drawing works through
// globals for the view table, record area and viewport, which are aimed at storage owned by this
// run and put back or cleared before the pool goes.
CVector V(int x, int y, int z) { return CVector{x << 12, y << 12, z << 12}; }

void BM_BitFrame(benchmark::State& state) {
  Mem_CreatePool();
  Init_SplitHeaps(16);
  pSpoolTextureTable = &SpoolHeadlessTextureTable;
  Spool_Reset();
  psxw::File f;
  f.palettes256 = {psxw::Palette{0x91, std::vector<uint16_t>(256, 0x7FFF)}};
  f.textures = {0x700};
  f.records = {psxw::TextureRecord{0, 256, 0x91, 0, 32, 32, {}}};
  // The name must match the "SMOKE" given to the puffs and the ribbon chain below.
  f.chunks = {psxw::SequenceChunk({{"SMOKE", {{static_cast<int32_t>(0x2020F0F0), 0}, {static_cast<int32_t>(0x2020F0F0), 0}}}})};
  const std::vector<uint8_t> bytes = psxw::Build(f);
  int row = Spool_NewRegion();
  strcpy(Regions[row].name, "sprites");
  Regions[row].image = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(bytes.size()), 1, 1, nullptr));
  memcpy(Regions[row].image, bytes.data(), bytes.size());
  Regions[row].imageSize = static_cast<uint32_t>(bytes.size());
  Spool_SetupRegion(row);
  Bit_InitSystem();
  Util_SeedRandom(UTIL_LEVEL_SEED);
  GFrameTimeFactor = 256;

  const int areaSize = 1 << 20;
  auto* table = static_cast<SOTEntry*>(Mem_Alloc(4096 * sizeof(SOTEntry), 1, 1, nullptr));
  auto* area = static_cast<uint8_t*>(Mem_Alloc(areaSize, 1, 1, nullptr));
  // Benchmarks in one binary share these globals, so the old contents and pointer are kept for the
  // end.
  SDoubleBuffer saved = DoubleBuffers[0];
  SDoubleBuffer* savedPointer = pDoubleBuffer;
  pDoubleBuffer = &DoubleBuffers[0];
  pDoubleBuffer->OT = nullptr;
  pDoubleBuffer->CurrentViewOT = table;
  SViewCamera& cam = GViewCameras[0];
  memset(&cam, 0, sizeof cam);
  for (int i = 0; i < 3; i++) cam.scaledViewRotation[i][i] = 4096;
  GCurrentCameraIndex = 0;
  SViewport vp{640, 480, 0, 0, 16, 8000, 4096, 320, 320, 240};
  pCurrentViewport = &vp;
  GteProjection = 320;
  GteScreenOffset[0] = 320;
  GteScreenOffset[1] = 240;

  Bit_SetEmitSpread(CShortVector{4096, 4096, 0});
  std::vector<CSpark*> sparks;
  for (int i = 0; i < 250; i++) {
    CSpark* s = new CSpark(V(0, 0, 800), 6, 300, 30);
    s->mLife = 0xFFFF;  // they stay for the whole run
    sparks.push_back(s);
  }
  for (int i = 0; i < 60; i++) {
    CSmokePuff* p = new CSmokePuff(V(-300 + 10 * i, -50, 900), CVector{0, -200, 0}, "SMOKE", 300, 0, 0);
    p->SetGrey(100);
  }
  CRibbonChain* chain = new CRibbonChain(V(0, 0, 700), 16, 2, "SMOKE", "SMOKE", 100, 1);
  int step = 0;
  int64_t records = 0;
  for (auto _ : state) {
    // The point sweeps x from -160 to 155 and jumps back after 64 steps, while y climbs from 0 to
    // 45 every 16: step 17 gives (-75, 3, 700).
    chain->AddPoint(V((step % 64) * 5 - 160, (step % 16) * 3, 700));
    step++;
    Bit_UpdateAll();
    Bit_DeleteDead();
    memset(table, 0, 4096 * sizeof(SOTEntry));
    // Each frame reuses the area from its start, so the table must be cleared too, or it would
    // keep links to overwritten records.
    pNextPrim = area;
    GPolyBufferEnd = area + areaSize - PRIM_MAX_RECORD_SIZE;
    Bit_DrawAll();
    records += pNextPrim - area;
    benchmark::DoNotOptimize(table[0]);
  }
  state.counters["bits"] = NumBits;
  state.counters["bytes/frame"] = static_cast<double>(records) / static_cast<double>(state.iterations());
  // The effects are cleared while the region and the pool still exist.
  Bit_CleanupLevel();
  // vp is a local, so the global must not outlive it.
  pCurrentViewport = nullptr;
  DoubleBuffers[0] = saved;
  pDoubleBuffer = savedPointer;
  pNextPrim = GPolyBufferEnd = nullptr;
  Spool_Reset();
  Mem_DestroyPool();
}
BENCHMARK(BM_BitFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
