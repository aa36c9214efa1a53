/*
 * Each builder allocates a record, zeroes it, fills it in and links it into the given table entry.
 * DrawnReds is shared by all walks and RecordRed only appends, so old entries stay until a check
 * clears them.
 */
#include "tests/support/primscene.h"

#include <cstring>

namespace qvtest {

std::vector<int> DrawnReds;
void RecordRed(SPrimHeader* h) { DrawnReds.push_back(h->r); }

void LinkDrawMode(SOTEntry* entry, int mode) {
  auto* p = Prim_Alloc<SPrimDrawMode>();
  memset(p, 0, sizeof(*p));
  p->command = 0xE1000000u | (mode << 5);
  Prim_Link(entry, p);
}

void LinkDrawArea(SOTEntry* entry, int x, int y, int w, int h) {
  auto* p = Prim_Alloc<SPrimDrawArea>();
  memset(p, 0, sizeof(*p));
  p->command = 0xE3000000u;
  p->x = x;
  p->y = y;
  p->w = w;
  p->h = h;
  p->depth = -1.0f;
  Prim_Link(entry, p);
}

SPrimPcPoly* LinkRingPoly(SOTEntry* entry, int cx, int cy, int n, uint32_t flags, uint32_t colour) {
  auto* p = Prim_Alloc<SPrimPcPoly>();
  if (!p) return nullptr;
  memset(p, 0, sizeof(*p));
  p->hdr.code = PRIM_PC_POLY;
  Prim_Link(entry, p);
  p->flags = flags | PCPOLY_NO_FOG;
  p->count = n;
  // The table has six corners, so n must not exceed 6.
  static const float ring[6][2] = {{0, -15}, {13, -7}, {13, 8}, {0, 15}, {-13, 8}, {-13, -7}};
  SPcPolyFlatVertex* v = p->Flat();
  for (int i = 0; i < n; i++) {
    uint32_t c = colour;
    // The top byte is kept for every corner, but its bits also shift down: 0xFF123456 gives corner
    // 1 0xFFF12345.
    if (flags & PCPOLY_SHADED) c = (colour & 0xFF000000u) | ((colour >> (4 * i)) & 0xFFFFFF);
    v[i] = {cx + ring[i][0], cy + ring[i][1], 0.5f, 1.0f, c};
  }
  return p;
}

}  // namespace qvtest
