// The zone grid of the level: the ground plan (x and z) cut into square cells, each listing the
// environment items whose geometry reaches into it, and the line queries that walk it.
#pragma once
#include <cstdint>

class CItem;
struct SCollisionLine;

constexpr int ZONE_MAX_CELLS = 20;

struct SZoneGrid {
  int32_t valid;
  int32_t minX;  // 12 fraction bits
  int32_t minZ;
  int32_t maxX;
  int32_t maxZ;
  int32_t cellSize;  // (maxX - minX) / cellsX; cells are square
  int16_t cellsX;
  int16_t cellsZ;
  // Cell (x, z) at x x 20 + z: a null-terminated array of items, or null.
  CItem** cells[ZONE_MAX_CELLS * ZONE_MAX_CELLS];
};
extern SZoneGrid ZoneGrid;

// Builds the grid of environment slot 0 from a zone chunk of length bytes (tag 10 of the
// environment model file), resolving item indices against that slot's item array. Every count,
// bound and index is checked first; a bad chunk is logged and refused (the grid stays unbuilt).
void M3dZone_Build(int slot, uint8_t* chunk, int32_t length);
// Empties the line-query caches; for slot 0 the grid also becomes not valid and its cells
// empty.
void M3dZone_Clear(int slot);
void M3dZone_ClearAll();
// Runs a prepared line (and, with testObjects, the moving objects first); 1 with hitNormal
// filled when it hit something, else 0.
int M3dZone_CollideLine(SCollisionLine* line, int testObjects);
// M3dZone_CollideLine, then 0 whatever the result: callers read the line's hit item.
int M3dZone_QueryLine(SCollisionLine* line, int testObjects);
