// The bit renderer: Bit_DrawAll (objects/bit.h) turns every live bit into primitive records for
// the viewport being drawn, list by list, and links them into the current view's ordering
// table. The helpers below are what every list pass shares: the view of the pass, projection
// of world points, the ordering-table index of a depth, taking, giving back and linking records,
// and texture words.
//
// Draw order of the lists: SpecialDisplayList, GlowList, GPolyLineList, PolyLineList,
// FlatBitList, GlassList, GLineList, QuadBitList, ChunkBitList, PixelList, Linked2EndedBitList.
// A pass returns false when the primitive area is exhausted; Bit_DrawAll then draws nothing
// more this viewport.
#pragma once
#include <cstdint>

#include "core/vector.h"
#include "render/ordertable.h"

struct STextureNode;

// What the pass reads of the current view camera and viewport, set up by Bit_DrawAll.
struct SBitView {
  int32_t eye[3];      // the camera's eye, whole units
  int32_t nearZ;       // viewport near and far distances
  int32_t farZ;
  int32_t h;           // projection distance
  int32_t centreX;     // screen centre
  int32_t centreY;
  SOTEntry* table;     // the current view's ordering table
  bool mainTable;      // the table is the frame's main table (depth -1.0, no depth test)
};
extern SBitView BitView;

// A projected point: view-space x, y and depth z (whole units) and the screen point.
struct SBitPoint {
  int32_t vx, vy, vz;
  int16_t sx, sy;
};

// Projects a world point with 12 fraction bits.
void BitRender_Project(const CVector& p, SBitPoint* out);
// Projects a world point already in whole units (chunk corners).
void BitRender_ProjectUnits(const CVector& p, SBitPoint* out);

inline bool BitRender_InDepthRange(int32_t z) { return z >= BitView.nearZ && z <= BitView.farZ; }

// Ordering-table index of a view depth less a depth bias; the subtraction wraps, so a depth
// below the bias lands far back.
inline int BitRender_Index(int32_t z, int32_t bias = 0) { return ((z - bias) >> 2) & 0xFFF; }

// The float depth of a record linked at index i of the current table.
inline float BitRender_Depth(int index) {
  return BitView.mainTable ? PRIM_DEPTH_NONE : Prim_ViewDepth(static_cast<uint16_t>(BitView.nearZ), index);
}

// Takes a record from the primitive area (null when the area is exhausted).
template <typename T>
inline T* BitRender_Take() {
  return Prim_Alloc<T>();
}
// Gives a record taken last back to the area.
inline void BitRender_GiveBack(void* record) { pNextPrim = static_cast<uint8_t*>(record); }
// True when n more bytes fit before the end of the area.
inline bool BitRender_Room(int32_t n) {
  return pNextPrim && pNextPrim <= GPolyBufferEnd && (GPolyBufferEnd + PRIM_MAX_RECORD_SIZE) - pNextPrim >= n;
}

// Sets the record's depth for index i and links it at the head of entry i of the current table.
template <typename T>
inline void BitRender_Link(T* record, int index) {
  record->depth = BitRender_Depth(index);
  Prim_Link(&BitView.table[index & 0xFFF], record);
}

// Texture words of a texture record into a textured quad or triangle; the record becomes the
// primitive's texture node.
void BitRender_SetTexture(SPrimTexQuad* quad, const STextureNode* node);
void BitRender_SetTexture(SPrimTexTri* tri, const STextureNode* node);

// The additive draw-mode record (semi-transparency mode 1, texture page 0, no texture).
constexpr uint32_t BIT_ADDITIVE_DRAW_MODE = 0xE1000620u;
void BitRender_SetAdditive(SPrimDrawMode* mode);

// The list passes, in draw order. Each draws the bits of its list and returns false when the
// primitive area ran out.
bool BitRender_SpecialDisplay();
bool BitRender_Glows();
bool BitRender_GPolyLines();
bool BitRender_PolyLines();
bool BitRender_FlatBits();
bool BitRender_Glass();
bool BitRender_GLines();
bool BitRender_QuadBits();
bool BitRender_ChunkBits();
bool BitRender_Pixels();
bool BitRender_Linked2Ended();
