// Line queries per second on a level of 20,000 floor faces: 200 items of 10 x 10 quads of 32
// units, in a 20 x 20 zone grid over 6400 x 6400 units. Ground drops (vertical lines of 200
// units) and sloping lines of about 300 units across the level.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/init.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "objects/gameobject.h"
#include "render/m3dcolij.h"
#include "render/m3dzone.h"
#include "tools/psxwriter.h"

namespace {

constexpr int kTile = 320;  // units covered by one item

psxw::Model Floor(uint32_t checksum) {
  psxw::Model m;
  m.checksum = checksum;
  for (int c = 0; c <= 10; c++)
    for (int r = 0; r <= 10; r++) m.vertices.push_back(psxw::Vertex{int16_t(c * 32), 0, int16_t(r * 32), 0});
  m.normals = {{0, -4096, 0, 0}};
  for (int c = 0; c < 10; c++)
    for (int r = 0; r < 10; r++) {
      psxw::Face f;
      f.flags = 0x0080;
      // Wound so that a line from above passes inside: (c, r), (c, r+1), (c+1, r), (c+1, r+1).
      f.vertex[0] = uint8_t(c * 11 + r);
      f.vertex[1] = uint8_t(c * 11 + r + 1);
      f.vertex[2] = uint8_t((c + 1) * 11 + r);
      f.vertex[3] = uint8_t((c + 1) * 11 + r + 1);
      m.faces.push_back(f);
    }
  m.box[0] = m.box[4] = kTile;
  m.radius = 460 << 12;
  return m;
}

std::vector<uint8_t> Level() {
  psxw::File f;
  f.models = {Floor(0x7400F000u)};
  psxw::ZoneGrid g;
  g.maxX = g.maxZ = 6400 << 12;
  g.cellsX = g.cellsZ = 20;
  g.cells.assign(20, std::vector<std::vector<int32_t>>(20));
  for (int i = 0; i < 200; i++) {
    const int x = i % 20, z = i / 20;  // tiles over 20 x 10 cells
    f.items.push_back(psxw::Item{0, (x * kTile) << 12, 0, (z * kTile) << 12, 0});
    g.cells[z][x].push_back(i);
  }
  f.chunks = {psxw::ZoneChunk(g)};
  return psxw::Build(f);
}

class Level_ {
 public:
  Level_() {
    Mem_CreatePool();
    Init_SplitHeaps(16);
    pSpoolTextureTable = &SpoolHeadlessTextureTable;
    Spool_Reset();
    const std::vector<uint8_t> bytes = Level();
    row = Spool_NewRegion();
    strcpy(Regions[row].name, "level");
    Regions[row].image = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(bytes.size()), 1, 1, nullptr));
    memcpy(Regions[row].image, bytes.data(), bytes.size());
    Regions[row].imageSize = static_cast<uint32_t>(bytes.size());
    EnviroSlots[0].region = row;
    Spool_SetupRegion(row);
    EnviroSlots[0].modelChecksums = Regions[row].modelChecksums;
    AttachNewEnviro(row);
    M3dColij_ResetCaches();
    EnvironmentalObjectList = nullptr;
  }
  ~Level_() {
    M3dZone_ClearAll();
    Spool_Reset();
    Mem_DestroyPool();
  }
  int row;
};

uint32_t Next(uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  return (seed >> 8) & 0xFFFF;
}

// One line through the zone grid of the level; true when it met an item.
bool LineHits(const CVector& start, const CVector& end) {
  SCollisionLine line{};
  line.start = start;
  line.end = end;
  M3dColij_InitLine(&line);
  M3dZone_QueryLine(&line, 1);
  return line.hitItem != nullptr;
}

void ReportHits(benchmark::State& state, int64_t hits) {
  state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}

void BM_GroundDrops(benchmark::State& state) {
  Level_ level;
  uint32_t seed = 1;
  int64_t hits = 0;
  for (auto _ : state) {
    const int x = Next(seed) % 6400, z = Next(seed) % 3200;
    hits += LineHits(CVector{x << 12, -100 << 12, z << 12}, CVector{x << 12, 100 << 12, z << 12});
  }
  ReportHits(state, hits);
}
BENCHMARK(BM_GroundDrops);

void BM_SlopingLines(benchmark::State& state) {
  Level_ level;
  uint32_t seed = 7;
  int64_t hits = 0;
  for (auto _ : state) {
    const int x = Next(seed) % 6000 + 200, z = Next(seed) % 2800 + 200;
    const int dx = int(Next(seed) % 400) - 200, dz = int(Next(seed) % 400) - 200;
    hits += LineHits(CVector{x << 12, -100 << 12, z << 12}, CVector{(x + dx) << 12, 60 << 12, (z + dz) << 12});
  }
  ReportHits(state, hits);
}
BENCHMARK(BM_SlopingLines);

// A skater's queries: ground drops along a path, so the items met stay in the caches.
void BM_GroundDropsAlongAPath(benchmark::State& state) {
  Level_ level;
  int step = 0;
  int64_t hits = 0;
  for (auto _ : state) {
    const int x = (step * 3) % 6400, z = 1600 + (step / 2133) % 1000;
    step++;
    hits += LineHits(CVector{x << 12, -100 << 12, z << 12}, CVector{x << 12, 100 << 12, z << 12});
  }
  ReportHits(state, hits);
}
BENCHMARK(BM_GroundDropsAlongAPath);

}  // namespace
