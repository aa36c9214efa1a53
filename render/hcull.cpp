/*
 * Sorts the environment item chain into a square ground grid and wraps the items of each cell in a
 * sphere. One pass counts items per cell, a second places them in cell order and relinks the
 * chain, and a last one walks each cell's stretch of the new chain. Positions and ZoneGrid must
 * not change in between, since the first two passes work out the cell separately and have to
 * agree.
 */
#include "render/hcull.h"

#include <algorithm>
#include <cstring>

#include "Pc/geom.h"
#include "Pc/log.h"
#include "core/memory.h"
#include "core/spool.h"
#include "objects/item.h"
#include "render/m3dzone.h"
#include "render/model.h"

SHcullCell HcullCells[HCULL_CELLS];

namespace {

// The grid column of a coordinate over [lo, hi]; a coordinate past the grid is reported and
// kept in the border cell, so its count lands in the table.
int GridIndex(int32_t v, int32_t lo, int32_t hi) {
  // 64-bit steps keep the product from overflowing. Over 0 to 8000, 5000 gives 5000 * 4 / 8000 =
  // 2, while 8000 itself gives 4 and is clamped to 3.
  const int64_t span = static_cast<int64_t>(hi) - lo;
  int64_t i = span > 0 ? (static_cast<int64_t>(v) - lo) * HCULL_SIDE / span : 0;
  QASSERT(i <= 3 && i >= 0, "object outside cull grid");
  return static_cast<int>(std::clamp<int64_t>(i, 0, HCULL_SIDE - 1));
}

int CellOf(const CItem* item) {
  const int column = GridIndex(item->mPos[0], ZoneGrid.minX, ZoneGrid.maxX);
  const int row = GridIndex(item->mPos[2], ZoneGrid.minZ, ZoneGrid.maxZ);
  return column * HCULL_SIDE + row;
}

}  // namespace

void Hcull_Build() {
  QASSERT(0, "Shouldn't call me!!!");
  memset(HcullCells, 0, sizeof HcullCells);

  int32_t total = 0;
  for (CItem* item = EnviroItemChain; item; item = item->mNext) {
    HcullCells[CellOf(item)].count++;
    total++;
  }

  // A counting sort of the chain by cell, keeping the chain's order within a cell.
  if (total > 0) {
    auto** sorted = static_cast<CItem**>(Mem_Alloc(total * static_cast<int32_t>(sizeof(CItem*)), 1, 0, nullptr));
    if (sorted) {
      int32_t place[HCULL_CELLS];
      int32_t at = 0;
      for (int c = 0; c < HCULL_CELLS; c++) {
        // Running totals give the start of each cell's stretch: counts 2, 0, 3 start at 0, 2, 2.
        place[c] = at;
        at += HcullCells[c].count;
      }
      for (CItem* item = EnviroItemChain; item; item = item->mNext) sorted[place[CellOf(item)]++] = item;
      at = 0;
      for (int c = 0; c < HCULL_CELLS; c++) {
        HcullCells[c].first = HcullCells[c].count ? sorted[at] : nullptr;
        at += HcullCells[c].count;
      }
      for (int32_t i = 0; i < total; i++) sorted[i]->mNext = i + 1 < total ? sorted[i + 1] : nullptr;
      EnviroItemChain = sorted[0];
      Mem_Free(sorted);
    }
  }

  for (SHcullCell& cell : HcullCells) {
    // A null first with a nonzero count means the sort buffer was refused; such a cell is treated
    // as empty.
    if (!cell.count || !cell.first) {
      cell.centre[0] = cell.centre[1] = cell.centre[2] = HCULL_EMPTY_CENTRE;
      cell.radius = 0;
      continue;
    }
    int32_t lo[3], hi[3];
    for (int a = 0; a < 3; a++) lo[a] = hi[a] = cell.first->mPos[a];
    int32_t largest = 0;
    CItem* item = cell.first;
    // The count must bound this walk, because the chain runs on into the next occupied cell.
    for (int32_t n = 0; n < cell.count && item; n++, item = item->mNext) {
      for (int a = 0; a < 3; a++) {
        lo[a] = std::min(lo[a], item->mPos[a]);
        hi[a] = std::max(hi[a], item->mPos[a]);
      }
      if (const SModel* model = Spool_GetItemModel(item)) largest = std::max(largest, model->radius);
    }
    int64_t sum = 0;
    for (int a = 0; a < 3; a++) {
      cell.centre[a] = static_cast<int32_t>((static_cast<int64_t>(lo[a]) + hi[a]) / 2);
      // Half extents are squared in whole units; 3, 0 and 4 sum to 25, and the root 5 goes back to
      // 12 fraction bits below.
      const int64_t half = ((static_cast<int64_t>(hi[a]) - lo[a]) / 2) >> 12;
      sum += half * half;
    }
    const int32_t root = Geom_SquareRoot(static_cast<int32_t>(std::min<int64_t>(sum, 0x7FFFFFFF)));
    cell.radius = largest + 4096 * root;
  }
}
