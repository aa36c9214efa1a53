// Display primitives and ordering tables: the record kinds every builder writes, their command
// codes, the ordering-table entries, linking and the primitive area's write pointer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/memory.h"

struct STextureNode;

// ---------------------------------------------------------------------------------------------
// Links. Every 32-bit address field of a record (the `next` word, an ordering-table link, the
// texture-node pointer) is a pool offset (PoolOffset, core/memory.h): the primitive areas, the
// tables and the loaded data all live in the pool. 0 is "none" and ends a walk.

// True when the whole record [target, target + size) lies in the pool, so that a link to it is
// representable.
inline bool PrimLink_InPool(const void* target, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(target);
  return MemoryPool && p > MemoryPool && p + size <= MemoryPool + MEM_POOL_SIZE;
}

// ---------------------------------------------------------------------------------------------
// Command codes. Below 0x80 the two low bits are flags.

enum EPrimCode : uint8_t {
  PRIM_FLAT_TRI = 0x20,
  PRIM_TEX_TRI = 0x24,
  PRIM_FLAT_QUAD = 0x28,
  PRIM_TEX_QUAD = 0x2C,
  PRIM_GOURAUD_TRI = 0x30,
  PRIM_GOURAUD_TEX_TRI = 0x34,
  PRIM_GOURAUD_QUAD = 0x38,
  PRIM_GOURAUD_TEX_QUAD = 0x3C,
  PRIM_LINE = 0x40,
  PRIM_POLYLINE3 = 0x48,
  PRIM_POLYLINE4 = 0x4C,
  PRIM_GOURAUD_LINE = 0x50,
  PRIM_TILE = 0x60,
  PRIM_TILE1 = 0x68,
  PRIM_TILE8 = 0x70,
  PRIM_TILE16 = 0x78,
  PRIM_PC_POLY = 0xB0,
  PRIM_LIBRARY = 0xE0,
  PRIM_DRAW_MODE = 0xE1,
  PRIM_DRAW_AREA = 0xE3,
};

constexpr uint8_t PRIM_FLAG_RAW = 0x01;       // textured kinds: white vertex colour
constexpr uint8_t PRIM_FLAG_SEMITRANS = 0x02;  // semi-transparent

enum ESemiTransMode {
  SEMITRANS_AVERAGE = 0,
  SEMITRANS_ADD = 1,
  SEMITRANS_SUBTRACT = 2,
  SEMITRANS_ADD_QUARTER = 3,
};

// ---------------------------------------------------------------------------------------------
// Records. Field order and widths are the console drawing packets' with the float depth (and
// for textured kinds the texture-node link) appended.

struct SPrimXY {
  int16_t x, y;
};
struct SPrimUV {
  uint8_t u, v;
};
struct SPrimRGB {
  uint8_t r, g, b, pad;
};

struct SPrimHeader {
  PoolOffset<SPrimHeader> next;  // the next record of the walk, or the entry that follows
  uint8_t r, g, b;
  uint8_t code;
};

// The second 32-bit word (colour bytes and code, or a command word with the code on top).
inline uint32_t Prim_CommandWord(const void* record) {
  uint32_t word;
  memcpy(&word, static_cast<const uint8_t*>(record) + 4, 4);
  return word;
}
inline void Prim_SetCommandWord(void* record, uint32_t word) {
  memcpy(static_cast<uint8_t*>(record) + 4, &word, 4);
}

struct SPrimFlatTri {
  SPrimHeader hdr;
  SPrimXY xy0, xy1, xy2;
  float depth;
};

struct SPrimTexTri {
  SPrimHeader hdr;
  SPrimXY xy0;
  SPrimUV uv0;
  uint16_t clut;
  SPrimXY xy1;
  SPrimUV uv1;
  uint16_t tpage;
  SPrimXY xy2;
  SPrimUV uv2;
  uint16_t pad2;
  float depth;
  PoolOffset<STextureNode> node;
};

struct SPrimFlatQuad {
  SPrimHeader hdr;
  SPrimXY xy0, xy1, xy2, xy3;
  float depth;
};

struct SPrimTexQuad {
  SPrimHeader hdr;
  SPrimXY xy0;
  SPrimUV uv0;
  uint16_t clut;
  SPrimXY xy1;
  SPrimUV uv1;
  uint16_t tpage;
  SPrimXY xy2;
  SPrimUV uv2;
  uint16_t pad2;
  SPrimXY xy3;
  SPrimUV uv3;
  uint16_t pad3;
  float depth;
  PoolOffset<STextureNode> node;
};

struct SPrimGouraudTri {
  SPrimHeader hdr;  // colour of vertex 0
  SPrimXY xy0;
  SPrimRGB rgb1;
  SPrimXY xy1;
  SPrimRGB rgb2;
  SPrimXY xy2;
  float depth;
};

struct SPrimGouraudTexTri {
  SPrimHeader hdr;
  SPrimXY xy0;
  SPrimUV uv0;
  uint16_t clut;
  SPrimRGB rgb1;
  SPrimXY xy1;
  SPrimUV uv1;
  uint16_t tpage;
  SPrimRGB rgb2;
  SPrimXY xy2;
  SPrimUV uv2;
  uint16_t pad2;
  float depth;
  PoolOffset<STextureNode> node;
};

struct SPrimGouraudQuad {
  SPrimHeader hdr;
  SPrimXY xy0;
  SPrimRGB rgb1;
  SPrimXY xy1;
  SPrimRGB rgb2;
  SPrimXY xy2;
  SPrimRGB rgb3;
  SPrimXY xy3;
  float depth;
};

struct SPrimGouraudTexQuad {
  SPrimHeader hdr;
  SPrimXY xy0;
  SPrimUV uv0;
  uint16_t clut;
  SPrimRGB rgb1;
  SPrimXY xy1;
  SPrimUV uv1;
  uint16_t tpage;
  SPrimRGB rgb2;
  SPrimXY xy2;
  SPrimUV uv2;
  uint16_t pad2;
  SPrimRGB rgb3;
  SPrimXY xy3;
  SPrimUV uv3;
  uint16_t pad3;
  float depth;
  PoolOffset<STextureNode> node;
};

struct SPrimLine {
  SPrimHeader hdr;
  SPrimXY xy0, xy1;
  float depth;
};

struct SPrimPolyLine3 {
  SPrimHeader hdr;
  SPrimXY xy0, xy1, xy2;
  uint32_t terminator;
  float depth;
};

struct SPrimPolyLine4 {
  SPrimHeader hdr;
  SPrimXY xy0, xy1, xy2, xy3;
  uint32_t terminator;
  float depth;
};

struct SPrimGouraudLine {
  SPrimHeader hdr;
  SPrimXY xy0;
  SPrimRGB rgb1;
  SPrimXY xy1;
  float depth;
};

struct SPrimTile {
  SPrimHeader hdr;
  SPrimXY xy;
  int16_t w, h;  // width and height (ignored by codes 0x68, 0x70, 0x78)
  float depth;
};

struct SPrimDrawMode {
  PoolOffset<SPrimHeader> next;
  uint32_t command;  // 0xE1 in the top byte, semi-transparency mode in bits 5-6
  float depth;
  PoolOffset<STextureNode> node;
};

struct SPrimDrawArea {
  PoolOffset<SPrimHeader> next;
  uint32_t command;  // 0xE3000000
  int16_t x, y, w, h;  // 512 x 240 units
  float depth;
};

// A vertex of a PC polygon, with texture coordinates; an untextured polygon packs its vertices
// with the first five fields only.
struct SPcPolyVertex {
  float x, y, z, rhw;
  uint32_t colour;  // ARGB
  float u, v;
};
struct SPcPolyFlatVertex {
  float x, y, z, rhw;
  uint32_t colour;
};

constexpr uint32_t PCPOLY_SEMITRANS = 0x40;
constexpr uint32_t PCPOLY_MODE_MASK = 0x180;
constexpr uint32_t PCPOLY_WRAP = 0x20;
constexpr uint32_t PCPOLY_SHADED = 0x008 | 0x800;
constexpr uint32_t PCPOLY_NO_FOG = 0x80000000u;
constexpr int PCPOLY_MAX_VERTICES = 6;

struct SPrimPcPoly {
  SPrimHeader hdr;
  uint32_t flags;
  float depth;    // depth key
  PoolOffset<STextureNode> node;  // null: untextured
  int32_t count;  // 3 to 6
  uint32_t vertices[PCPOLY_MAX_VERTICES * 7];

  SPcPolyVertex* Textured() { return reinterpret_cast<SPcPolyVertex*>(vertices); }
  SPcPolyFlatVertex* Flat() { return reinterpret_cast<SPcPolyFlatVertex*>(vertices); }
};

// Ordering-table entry: shaped like a record header whose command word is zero.
struct SOTEntry {
  PoolOffset<SPrimHeader> link;
  uint32_t zero;
};

#define QV_PRIM_CHECK(type, size) static_assert(sizeof(type) == (size), #type " size")
QV_PRIM_CHECK(SPrimHeader, 8);
QV_PRIM_CHECK(SPrimFlatTri, 24);
QV_PRIM_CHECK(SPrimTexTri, 40);
QV_PRIM_CHECK(SPrimFlatQuad, 28);
QV_PRIM_CHECK(SPrimTexQuad, 48);
QV_PRIM_CHECK(SPrimGouraudTri, 32);
QV_PRIM_CHECK(SPrimGouraudTexTri, 48);
QV_PRIM_CHECK(SPrimGouraudQuad, 40);
QV_PRIM_CHECK(SPrimGouraudTexQuad, 60);
QV_PRIM_CHECK(SPrimLine, 20);
QV_PRIM_CHECK(SPrimPolyLine3, 28);
QV_PRIM_CHECK(SPrimPolyLine4, 32);
QV_PRIM_CHECK(SPrimGouraudLine, 24);
QV_PRIM_CHECK(SPrimTile, 20);
QV_PRIM_CHECK(SPrimDrawMode, 16);
QV_PRIM_CHECK(SPrimDrawArea, 20);
QV_PRIM_CHECK(SPcPolyVertex, 28);
QV_PRIM_CHECK(SPcPolyFlatVertex, 20);
QV_PRIM_CHECK(SPrimPcPoly, 192);
QV_PRIM_CHECK(SOTEntry, 8);
#undef QV_PRIM_CHECK
static_assert(offsetof(SPrimHeader, code) == 7);
static_assert(offsetof(SPrimTexTri, tpage) == 22 && offsetof(SPrimTexTri, depth) == 32 &&
              offsetof(SPrimTexTri, node) == 36);
static_assert(offsetof(SPrimTexQuad, tpage) == 22 && offsetof(SPrimTexQuad, depth) == 40);
static_assert(offsetof(SPrimGouraudTexTri, tpage) == 26 && offsetof(SPrimGouraudTexTri, node) == 44);
static_assert(offsetof(SPrimGouraudTexQuad, tpage) == 26 && offsetof(SPrimGouraudTexQuad, xy3) == 44 &&
              offsetof(SPrimGouraudTexQuad, depth) == 52 && offsetof(SPrimGouraudTexQuad, node) == 56);
static_assert(offsetof(SPrimGouraudQuad, xy3) == 32 && offsetof(SPrimGouraudQuad, depth) == 36);
static_assert(offsetof(SPrimPolyLine4, terminator) == 24 && offsetof(SPrimPolyLine4, depth) == 28);
static_assert(offsetof(SPrimTile, w) == 12 && offsetof(SPrimTile, depth) == 16);
static_assert(offsetof(SPrimDrawArea, x) == 8 && offsetof(SPrimDrawArea, h) == 14 &&
              offsetof(SPrimDrawArea, depth) == 16);
static_assert(offsetof(SPrimPcPoly, flags) == 8 && offsetof(SPrimPcPoly, node) == 16 &&
              offsetof(SPrimPcPoly, count) == 20 && offsetof(SPrimPcPoly, vertices) == 24);

// The largest record; the primitive area's end keeps room for one.
constexpr int32_t PRIM_MAX_RECORD_SIZE = sizeof(SPrimPcPoly);

// ---------------------------------------------------------------------------------------------
// The primitive area of the current display buffer.

// Next free byte of the current primitive area.
extern uint8_t* pNextPrim;
// The last address at which a record may start.
extern uint8_t* GPolyBufferEnd;

// Takes a record of type T at pNextPrim and advances the pointer; null (and nothing moves) when
// the pointer is already past GPolyBufferEnd: the primitive is dropped.
template <typename T>
inline T* Prim_Alloc() {
  if (!pNextPrim || pNextPrim > GPolyBufferEnd) return nullptr;
  T* record = reinterpret_cast<T*>(pNextPrim);
  pNextPrim += sizeof(T);
  return record;
}

// Links a record at the head of an ordering-table entry: of two records at one entry the one
// linked later is drawn first.
// A record outside the pool cannot be linked; it is reported and left out, so the entry's
// chain stays whole.
inline void Prim_Link(SOTEntry* entry, void* record) {
  if (!PrimLink_InPool(record, sizeof(SPrimHeader))) {
    PoolOffset_Outside(record);
    return;
  }
  auto* header = static_cast<SPrimHeader*>(record);
  header->next = entry->link;
  entry->link.set(header);
}

// The depth a builder writes for view index i of a view table: near / (4 i), or near itself
// when that divisor is not positive. Larger is nearer.
inline float Prim_ViewDepth(uint16_t nearDistance, int viewIndex) {
  int d = 4 * viewIndex;
  if (d <= 0) return static_cast<float>(nearDistance);
  return static_cast<float>(nearDistance) / static_cast<float>(d);
}

// Depth of a record drawn without a depth test (the front entry, 2D overlays).
constexpr float PRIM_DEPTH_NONE = -1.0f;
