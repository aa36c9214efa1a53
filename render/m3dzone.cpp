#include "render/m3dzone.h"

#include <cstdlib>
#include <cstring>

#include "Pc/geom.h"
#include "Pc/log.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "objects/gameobject.h"
#include "objects/item.h"
#include "render/m3dcolij.h"

SZoneGrid ZoneGrid;

namespace {

// The cell lists: item pointers do not fit the chunk's 32-bit entries, so the lists live in a
// pool block of their own, on an 8-byte boundary (pool blocks start 4 bytes past one).
void* CellBlock;

void FreeCells() {
  if (CellBlock) Mem_Free(CellBlock);
  CellBlock = nullptr;
}

int32_t Rd32(const uint8_t* p) {
  int32_t v;
  memcpy(&v, p, 4);
  return v;
}

int16_t Rd16(const uint8_t* p) {
  int16_t v;
  memcpy(&v, p, 2);
  return v;
}

bool Refuse(const char* why) {
  Log_Printf("Zone grid refused: %s\n", why);
  return false;
}

// Checks a chunk against its length and the item count; gives the number of list entries
// (items plus terminators) the cells need.
bool CheckChunk(const uint8_t* chunk, int32_t length, int32_t itemCount, int64_t* entries) {
  if (!chunk || length < 20) return Refuse("chunk shorter than its header");
  const int32_t minX = Rd32(chunk), minZ = Rd32(chunk + 4);
  const int32_t maxX = Rd32(chunk + 8), maxZ = Rd32(chunk + 12);
  const int16_t cellsX = Rd16(chunk + 16), cellsZ = Rd16(chunk + 18);
  if (cellsX > ZONE_MAX_CELLS) {
    QASSERT(0, "ZONE WIDTH TOO LARGE");
    return Refuse("more than 20 cells in x");
  }
  if (cellsZ > ZONE_MAX_CELLS) {
    QASSERT(0, "ZONE HEIGHT\tTOO LARGE");
    return Refuse("more than 20 cells in z");
  }
  if (cellsX < 1 || cellsZ < 1) return Refuse("no cells");
  if (maxX <= minX || maxZ <= minZ) return Refuse("empty bounds");
  const int64_t size = (int64_t{maxX} - minX) / cellsX;
  if (size < 1 || size > INT32_MAX) return Refuse("cell size out of range");
  int64_t p = 20, total = 0;
  for (int c = 0; c < cellsX * cellsZ; c++) {
    if (p + 16 > length) return Refuse("cell record outside the chunk");
    const int32_t count = Rd32(chunk + p + 8);
    if (count < 0 || count > (length - p - 16) / 4) return Refuse("cell item count outside the chunk");
    for (int32_t i = 0; i < count; i++) {
      const int32_t index = Rd32(chunk + p + 12 + 4 * int64_t{i});
      if (index < 0 || index >= itemCount) return Refuse("item index outside the item array");
    }
    if (Rd32(chunk + p + 12 + 4 * int64_t{count}) != 0) return Refuse("cell list not ended by 0");
    p += 16 + 4 * int64_t{count};
    total += count + 1;
  }
  *entries = total;
  return true;
}

}  // namespace

void M3dZone_Clear(int slot) {
  // The caches hold the environment's items and their face boxes: a cleared environment's
  // items must not be met there again (new items may take their addresses).
  M3dColij_ResetCaches();
  if (slot != 0) return;
  ZoneGrid.valid = 0;
  for (CItem**& cell : ZoneGrid.cells) cell = nullptr;
  FreeCells();
}

void M3dZone_ClearAll() { M3dZone_Clear(0); }

void M3dZone_Build(int slot, uint8_t* chunk, int32_t length) {
  if (slot != 0) {
    QASSERT(0, "EnvIndex not zero");
    Refuse("not environment slot 0");
    return;
  }
  M3dZone_Clear(0);
  const int region = EnviroSlots[0].region;
  const bool haveRegion = region >= 0 && region < MAXPSXS;
  const int32_t itemCount = haveRegion && Regions[region].items ? Regions[region].itemCount : 0;
  int64_t entries = 0;
  if (!CheckChunk(chunk, length, itemCount, &entries)) return;
  CItem* items = haveRegion ? Regions[region].items : nullptr;

  const int64_t bytes = entries * int64_t{sizeof(CItem*)} + 8;
  if (bytes > INT32_MAX / 2) {
    Refuse("too many cell entries");
    return;
  }
  CellBlock = Mem_Alloc(static_cast<int32_t>(bytes) + 4, 1, 0, nullptr);
  if (!CellBlock) {
    Refuse("no memory for the cell lists");
    return;
  }
  uintptr_t at = (reinterpret_cast<uintptr_t>(CellBlock) + 7) & ~uintptr_t{7};
  CItem** list = reinterpret_cast<CItem**>(at);

  ZoneGrid.minX = Rd32(chunk);
  ZoneGrid.minZ = Rd32(chunk + 4);
  ZoneGrid.maxX = Rd32(chunk + 8);
  ZoneGrid.maxZ = Rd32(chunk + 12);
  ZoneGrid.cellsX = Rd16(chunk + 16);
  ZoneGrid.cellsZ = Rd16(chunk + 18);
  ZoneGrid.cellSize = static_cast<int32_t>((int64_t{ZoneGrid.maxX} - ZoneGrid.minX) / ZoneGrid.cellsX);
  const uint8_t* p = chunk + 20;
  for (int z = 0; z < ZoneGrid.cellsZ; z++)
    for (int x = 0; x < ZoneGrid.cellsX; x++) {
      const int32_t count = Rd32(p + 8);
      ZoneGrid.cells[x * ZONE_MAX_CELLS + z] = list;
      for (int32_t i = 0; i < count; i++) *list++ = &items[Rd32(p + 12 + 4 * i)];
      *list++ = nullptr;
      p += 16 + 4 * count;
    }
  ZoneGrid.valid = 1;
}

namespace {

void TestCell(int cx, int cz, SCollisionLine* line) {
  M3dColij_CollideCellItems(ZoneGrid.cells[cx * ZONE_MAX_CELLS + cz], line);
}

bool Inside(int cx, int cz) {
  return cx >= 0 && cx < ZoneGrid.cellsX && cz >= 0 && cz < ZoneGrid.cellsZ;
}

void WalkCells(SCollisionLine* line) {
  const SZoneGrid& g = ZoneGrid;
  int32_t x0 = line->start.x, z0 = line->start.z, x1 = line->end.x, z1 = line->end.z;
  if ((x0 < g.minX && x1 < g.minX) || (x0 > g.maxX && x1 > g.maxX) ||
      (z0 < g.minZ && z1 < g.minZ) || (z0 > g.maxZ && z1 > g.maxZ))
    return;
  const int32_t size = g.cellSize;
  if (x0 == x1 && z0 == z1) {
    int cx = (x0 - g.minX) / size, cz = (z0 - g.minZ) / size;
    if (cx == g.cellsX) cx--;
    if (cz == g.cellsZ) cz--;
    if (!Inside(cx, cz)) {
      QASSERT(0, "Zone index out of range");
      return;
    }
    TestCell(cx, cz, line);
    return;
  }
  // Clip the x-z projection to the grid rectangle. A clip that leaves no extent along the
  // clipped axis means the projection lies wholly outside.
  auto clip = [](int32_t& a, int32_t& other, int32_t aFar, int32_t otherFar, int32_t edge) {
    if (aFar == a) return false;
    other += Geom_MulDiv(otherFar - other, edge - a, aFar - a);
    a = edge;
    return true;
  };
  if (x0 < g.minX && !clip(x0, z0, x1, z1, g.minX)) return;
  if (x1 < g.minX && !clip(x1, z1, x0, z0, g.minX)) return;
  if (x0 > g.maxX && !clip(x0, z0, x1, z1, g.maxX)) return;
  if (x1 > g.maxX && !clip(x1, z1, x0, z0, g.maxX)) return;
  if (z0 < g.minZ && !clip(z0, x0, z1, x1, g.minZ)) return;
  if (z1 < g.minZ && !clip(z1, x1, z0, x0, g.minZ)) return;
  if (z0 > g.maxZ && !clip(z0, x0, z1, x1, g.maxZ)) return;
  if (z1 > g.maxZ && !clip(z1, x1, z0, x0, g.maxZ)) return;
  // A projection that passes outside a corner is still wholly outside after clipping.
  if (x0 < g.minX || x1 < g.minX || x0 > g.maxX || x1 > g.maxX) return;

  const int64_t adx = std::llabs(int64_t{x1} - x0), adz = std::llabs(int64_t{z1} - z0);
  const int sx = x1 >= x0 ? 1 : -1, sz = z1 >= z0 ? 1 : -1;
  int cx = (x0 - g.minX) / size, cz = (z0 - g.minZ) / size;
  int64_t rx = (x0 - g.minX) % size, rz = (z0 - g.minZ) % size;
  int ex = (x1 - g.minX) / size, ez = (z1 - g.minZ) / size;
  if (cx == g.cellsX) {
    cx--;
    rx += size;
  }
  if (cz == g.cellsZ) {
    cz--;
    rz += size;
  }
  if (ex == g.cellsX) ex--;
  if (ez == g.cellsZ) ez--;
  const int64_t rxs = static_cast<int64_t>(static_cast<double>(adz) * rx / size);
  const int64_t rzs = static_cast<int64_t>(static_cast<double>(adx) * rz / size);
  int64_t e = (x0 < x1 ? rxs - adz : -rxs) + (z0 < z1 ? adx - rzs : rzs);
  // Each step moves one cell further along x or z, so the walk leaves the grid within
  // cellsX + cellsZ steps.
  for (int steps = 0; steps <= 2 * ZONE_MAX_CELLS + 2; steps++) {
    if (cx == ex && cz == ez) break;
    if (cx < 0) return;
    if (cx >= g.cellsX || cz < 0 || cz >= g.cellsZ) break;
    TestCell(cx, cz, line);
    // A segment with no x extent never steps in x (on a cell edge the tie would otherwise
    // leave its column).
    if (e >= 0 && adx != 0) {
      cx += sx;
      e -= adz;
    } else {
      cz += sz;
      e += adx;
    }
  }
  if (Inside(cx, cz)) TestCell(cx, cz, line);
}

}  // namespace

int M3dZone_CollideLine(SCollisionLine* line, int testObjects) {
  QASSERT(ZoneGrid.valid, "No zone information");
  M3dColij_SetFaceMasks();
  if (testObjects) M3dColij_CollideObjectList(EnvironmentalObjectList, line);
  if (ZoneGrid.valid) WalkCells(line);
  return M3dColij_FinishHit(line);
}

int M3dZone_QueryLine(SCollisionLine* line, int testObjects) {
  M3dZone_CollideLine(line, testObjects);
  return 0;
}
