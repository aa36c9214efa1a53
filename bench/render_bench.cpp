// The primitive renderer on the display device: one frame whose primitive area is full, drawn
// at 640 by 480 (about 23,000 small flat triangles, or about 2,900 PC polygons). Each frame is
// cleared, walked, ended and flipped, then the frame just shown is read back (a lock of the
// primary surface), so that its drawing has finished before the next frame starts. Each case
// runs batched (argument 1) and with one OpenGL draw per primitive (argument 0), with the same
// frame work in both. Counters: the OpenGL draws of one frame, and the processor time of one
// frame over all threads (the software rasteriser's threads included), which shows the drawing
// work apart from how busy the machine is.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>

#include "Pc/d3dfunc.h"
#include "Pc/d3dpoly.h"
#include "Pc/display.h"
#include "bench/benchsupport.h"
#include "core/init.h"
#include "core/memory.h"
#include "platform/ddraw/ddstats.h"
#include "platform/win32/window.h"
#include "render/dbuffer.h"
#include "render/ordertable.h"

namespace {

// The display, the pool and the renderer, once per process.
bool SetUpDisplay() {
  static bool ready = false;
  if (ready) return true;
  Mem_CreatePool();
  Init_SplitHeaps(16);
  // The display device of another benchmark of the process is used as it is.
  if (!pD3DDevice && !qvbench::OpenDisplay("QuarvelRenderBench")) return false;
  D3dpoly_Init();
  Db_Init(0, 0, 1);
  ready = true;
  return true;
}

uint32_t Random(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

// Fills the current buffer's primitive area with flat triangles of about 6 pixels, spread over
// the view table.
int FillFlatTriangles() {
  Db_BeginGameFrame();
  uint32_t seed = 99;
  int count = 0;
  while (SPrimFlatTri* p = Prim_Alloc<SPrimFlatTri>()) {
    memset(p, 0, sizeof(*p));
    p->hdr.code = PRIM_FLAT_TRI;
    p->hdr.r = Random(seed) & 255;
    p->hdr.g = Random(seed) & 255;
    p->hdr.b = Random(seed) & 255;
    int16_t x = Random(seed) % 630, y = Random(seed) % 470;
    p->xy0 = {x, y};
    p->xy1 = {int16_t(x + 6), y};
    p->xy2 = {x, int16_t(y + 6)};
    int view = Random(seed) % 4096;
    p->depth = Prim_ViewDepth(64, view);
    Prim_Link(&pDoubleBuffer->ViewOT[view], p);
    count++;
  }
  return count;
}

// The same with untextured PC polygons of four vertices, about 20 pixels across.
int FillPcPolygons() {
  Db_BeginGameFrame();
  uint32_t seed = 7;
  int count = 0;
  while (SPrimPcPoly* p = Prim_Alloc<SPrimPcPoly>()) {
    memset(p, 0, sizeof(*p));
    p->hdr.code = PRIM_PC_POLY;
    p->flags = PCPOLY_NO_FOG;
    p->count = 4;
    float x = float(Random(seed) % 620), y = float(Random(seed) % 460);
    int view = Random(seed) % 4096;
    float z = Prim_ViewDepth(64, view);
    uint32_t colour = 0xFF000000u | (Random(seed) & 0xFFFFFF);
    SPcPolyFlatVertex* v = p->Flat();
    v[0] = {x, y, z, 1.0f, colour};
    v[1] = {x + 20, y, z, 1.0f, colour};
    v[2] = {x + 20, y + 20, z, 1.0f, colour};
    v[3] = {x, y + 20, z, 1.0f, colour};
    Prim_Link(&pDoubleBuffer->ViewOT[view], p);
    count++;
  }
  return count;
}

void DrawFrame() {
  D3dfunc_BeginScene();
  D3dfunc_ClearViewport(255, 0, 0, 0);
  D3dpoly_DrawOTag(pDoubleBuffer->OT + (Db_GetOTLength() - 1));
  D3dfunc_EndSceneAndFlip();
  // After the flip the primary surface holds this frame.
  DDSURFACEDESC2 desc = {};
  desc.dwSize = sizeof(desc);
  if (pPrimarySurface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr) == DD_OK)
    pPrimarySurface->Unlock(nullptr);
}

// Processor time of the whole process (every thread), in milliseconds.
double ProcessCpuMs() {
  rusage use = {};
  getrusage(RUSAGE_SELF, &use);
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(use.ru_utime) + ms(use.ru_stime);
}

// Argument 1: batched in the layer; 0: one draw per DrawPrimitive call.
void Run(benchmark::State& state, int (*fill)()) {
  if (!SetUpDisplay()) {
    state.SkipWithError("no display device");
    return;
  }
  int count = fill();
  DDraw_SetBatching(static_cast<int>(state.range(0)));
  DrawFrame();
  int before = DDraw_DrawCallCount();
  DrawFrame();
  int draws = DDraw_DrawCallCount() - before;
  double cpu = ProcessCpuMs();
  for (auto _ : state) DrawFrame();
  cpu = ProcessCpuMs() - cpu;
  DDraw_SetBatching(1);
  state.counters["primitives"] = count;
  state.counters["draws_per_frame"] = draws;
  state.counters["cpu_ms_all_threads"] = cpu / static_cast<double>(state.iterations());
}

void BM_FrameFlatTriangles(benchmark::State& state) { Run(state, FillFlatTriangles); }
void BM_FramePcPolygons(benchmark::State& state) { Run(state, FillPcPolygons); }

BENCHMARK(BM_FrameFlatTriangles)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FramePcPolygons)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
