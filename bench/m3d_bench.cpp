// The model and mesh renderers drawing one object of 3,600 faces (a bumped 16 x 16 vertex
// sheet, its quads and triangles in ten layers) into a view table: transform, per-face colour,
// culling and linking, plain and with per-vertex lighting.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Pc/pcmesh.h"
#include "core/init.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "objects/camera.h"
#include "objects/item.h"
#include "render/m3d.h"
#include "render/model.h"
#include "render/ordertable.h"
#include "tools/psxwriter.h"

namespace {

// Builds a one-model file in memory, loads it as a region and draws an object that refers to it,
// over and over. Each pass clears the view table and rewinds the record area, then brackets the
// draw between the begin and end viewport calls. The distance the record pointer has moved tells
// how much was emitted, which can be compared with the model's face count. The plain and lit runs
// share all of this and differ just in the object's render flags.
psxw::File SheetFile() {
  psxw::Model m;
  // 16 x 16 gives 256 vertices, the most that the 8-bit face indices can address; a larger N would
  // wrap them.
  const int N = 16;
  for (int j = 0; j < N; j++)
    for (int i = 0; i < N; i++) {
      int16_t x = static_cast<int16_t>((i - N / 2) * 40);
      int16_t y = static_cast<int16_t>((j - N / 2) * 40);
      int16_t z = static_cast<int16_t>(30 * std::sin(i * 0.7) * std::cos(j * 0.5));
      m.vertices.push_back({x, y, z, 0});
      // Every normal points along -z whatever the bump, with 4096 as one, and there is one normal
      // for each vertex.
      m.normals.push_back({0, 0, -4096, 0});
    }
  for (int layer = 0; layer < 10; layer++)
    for (int j = 0; j + 1 < N; j++)
      for (int i = 0; i + 1 < N; i++) {
        // a and b are neighbours in a row, c and d the ones below in the next: i = j = 14 gives
        // 238, 239, 254 and 255.
        uint8_t a = static_cast<uint8_t>(j * N + i), b = static_cast<uint8_t>(a + 1);
        uint8_t c = static_cast<uint8_t>(a + N), d = static_cast<uint8_t>(c + 1);
        psxw::Face f;
        f.colour[0] = static_cast<uint8_t>(25 * layer);
        f.colour[1] = static_cast<uint8_t>(8 * i);
        f.colour[2] = static_cast<uint8_t>(8 * j);
        // Layers 0, 3, 6 and 9 hold 225 quads each, the other six 450 triangles each: 900 + 2,700
        // = 3,600 faces.
        if (layer % 3 == 0) {
          f.vertex[0] = a, f.vertex[1] = b, f.vertex[2] = c, f.vertex[3] = d;
          m.faces.push_back(f);
        } else {
          // Triangles repeat their third index in the fourth place. Both halves share the diagonal
          // a-d and run the same way round, so culling treats them alike.
          f.flags = 0x0010;
          f.vertex[0] = a, f.vertex[1] = b, f.vertex[2] = d, f.vertex[3] = d;
          m.faces.push_back(f);
          f.vertex[0] = a, f.vertex[1] = d, f.vertex[2] = c, f.vertex[3] = c;
          m.faces.push_back(f);
        }
      }
  // The farthest corner is about 453 units from the origin (320 by 320, plus the bump), so 500
  // encloses the sheet.
  m.radius = 500 << 12;
  m.lodDistance = 30000;
  psxw::File file;
  file.models = {m};
  file.items = {psxw::Item{0, 0, 0, 0, 0}};
  return file;
}

void DrawSheet(benchmark::State& state, uint16_t renderFlags) {
  Mem_CreatePool();
  Init_SplitHeaps(16);
  pSpoolTextureTable = &SpoolHeadlessTextureTable;
  Spool_Reset();
  const std::vector<uint8_t> bytes = psxw::Build(SheetFile());
  int row = Spool_NewRegion();
  strcpy(Regions[row].name, "sheet");
  Regions[row].image = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(bytes.size()), 1, 1, nullptr));
  memcpy(Regions[row].image, bytes.data(), bytes.size());
  Regions[row].imageSize = static_cast<uint32_t>(bytes.size());
  Spool_SetupRegion(row);
  const int faces = Spool_Model(row, 0) ? Spool_Model(row, 0)->faceCount : 0;

  M3dAspectX = M3dAspectY = 4096;
  M3dScreenWidth = 640;
  M3dScreenHeight = 480;
  M3dFogEnd = 8192;
  const int areaSize = 2 << 20;
  auto* table = static_cast<SOTEntry*>(Mem_Alloc(4096 * sizeof(SOTEntry), 1, 1, nullptr));
  auto* area = static_cast<uint8_t*>(Mem_Alloc(areaSize, 1, 1, nullptr));
  SViewCamera& cam = GViewCameras[0];
  memset(&cam, 0, sizeof cam);
  for (int i = 0; i < 3; i++) cam.orientation.m[i][i] = 4096;
  GCurrentCameraIndex = 0;
  SViewport vp{640, 480, 0, 0, 16, 0, 4096, 0, 0, 0};
  CItem* object = new CItem;
  object->mRegion = static_cast<uint8_t>(row);
  object->mPos[2] = 900 << 12;
  object->mRenderFlags = renderFlags;
  object->mAngles[0] = 200;
  object->mAngles[1] = 300;
  int64_t built = 0;
  for (auto _ : state) {
    memset(table, 0, 4096 * sizeof(SOTEntry));
    pNextPrim = area;
    // The limit stops one largest record short of the real end, leaving room for a record begun
    // just below it.
    GPolyBufferEnd = area + areaSize - PRIM_MAX_RECORD_SIZE;
    M3d_BeginViewport(&cam, &vp, table);
    M3d_RenderObjectList(object);
    M3d_EndViewport();
    // Bytes written become a count by dividing by the size of one polygon record, so the figure
    // assumes records of that type.
    built += (pNextPrim - area) / static_cast<int64_t>(sizeof(SPrimPcPoly));
    benchmark::DoNotOptimize(table[0]);
  }
  state.counters["faces"] = faces;
  state.counters["records/frame"] = static_cast<double>(built) / static_cast<double>(state.iterations());
  state.counters["faces/s"] = benchmark::Counter(static_cast<double>(faces) * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
  // The object goes before its region and the pool are torn down.
  delete object;
  pNextPrim = GPolyBufferEnd = nullptr;
  Spool_Reset();
  Mem_DestroyPool();
}

void BM_M3dDrawSheet(benchmark::State& state) { DrawSheet(state, 0); }
void BM_M3dDrawSheetLit(benchmark::State& state) { DrawSheet(state, 0x0080 | 0x0400); }
BENCHMARK(BM_M3dDrawSheet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_M3dDrawSheetLit)->Unit(benchmark::kMicrosecond);

}  // namespace
