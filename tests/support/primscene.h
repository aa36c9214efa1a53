// Small builders of primitive records for the renderer checks, each linked into one entry of
// an ordering table.
#pragma once
#include <cstdint>
#include <vector>

#include "render/ordertable.h"

namespace qvtest {

// A record seen through its header.
inline SPrimHeader* Head(void* record) { return static_cast<SPrimHeader*>(record); }

// Records drawn by a table walk, by their red byte: RecordRed is the handler that notes them.
extern std::vector<int> DrawnReds;
void RecordRed(SPrimHeader* h);

// A draw-mode record selecting the semi-transparency mode.
void LinkDrawMode(SOTEntry* entry, int mode);

// A draw-area record clipping what follows to x, y, w, h.
void LinkDrawArea(SOTEntry* entry, int x, int y, int w, int h);

// An untextured, unfogged PC polygon of n corners (up to six) on a ring of radius 15 round
// cx, cy. Shaded polygons take corner i's colour from colour shifted right by 4 * i.
SPrimPcPoly* LinkRingPoly(SOTEntry* entry, int cx, int cy, int n, uint32_t flags, uint32_t colour);

}  // namespace qvtest
