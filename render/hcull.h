// The horizontal cull grid: the environment items grouped into a 4 by 4 grid over the zone
// grid's ground plan, each group with a bounding sphere, so that whole groups could be culled
// at once. Nothing in the game builds or reads it.
#pragma once
#include <cstdint>

class CItem;

constexpr int HCULL_SIDE = 4;
constexpr int HCULL_CELLS = HCULL_SIDE * HCULL_SIDE;
// Centre of a cell without items.
constexpr int32_t HCULL_EMPTY_CENTRE = static_cast<int32_t>(0xDEADBEEFu);

struct SHcullCell {
  int32_t radius;     // 12 fraction bits
  int32_t centre[3];  // 12 fraction bits
  CItem* first;       // the cell's first item in the re-linked environment chain
  int32_t count;
};

// Cell index = column x 4 + row.
extern SHcullCell HcullCells[HCULL_CELLS];

// Groups the environment item chain by cell (re-linking the chain in cell order) and gives
// each cell its bounding sphere.
void Hcull_Build();
