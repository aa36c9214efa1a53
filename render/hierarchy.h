// Geometry between animated models and the code that moves things: hook points fixed to a
// part of an animated model, matrix to angles, the closest points of two segments, the vector
// normaliser, and a per-instance part hierarchy with its own matrix stack.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/vector.h"
#include "render/anim.h"

class CItem;

// A hook point: a point in a part's model units (1/16 world unit) and the part it is on.
struct SHook {
  int16_t x;
  int16_t y;
  int16_t z;
  uint16_t part;
};
static_assert(sizeof(SHook) == 8);
static_assert(offsetof(SHook, part) == 6);

// One link of an instance hierarchy's link table.
struct SHierarchyLink {
  int16_t part;
  int16_t parentId;
  int16_t offset[3];
  int16_t parentIndex;  // filled in by M3dUtils_InitHierarchy, -1 for none
};
static_assert(sizeof(SHierarchyLink) == 12);

constexpr int HIERARCHY_STACK_DEPTH = 5;
constexpr int16_t PART_UNSET = static_cast<int16_t>(0x8000);

// The object's region takes table + 4 as its hook table.
void M3dUtils_SetHookTable(SAnimState* object, void* table);
// The part transform of part p that both hook queries use; null when refused.
const SShortMatrix* M3dUtils_PartTransform(SAnimState* object, int part);
// World position (12 fraction bits) of hook number hook of the region's hook table; false
// (out untouched) when refused.
bool M3dUtils_GetHookPosition(CVector* out, SAnimState* object, int hook);
bool M3dUtils_GetDynamicHookPosition(CVector* out, SAnimState* object, const SHook* hook);

// Points an animated object's model at a part order table (ten int32, one row per roster
// skater).
void M3dUtils_SetPartOrderTable(CItem* object, const int32_t* table);

// Three angles in 4096ths of a turn of a row-major rotation.
void M3dUtils_MatrixToAngles(CShortVector* out, const SMatrix& m);
// Closest points of segments a0-a1 and b0-b1 (12 fraction bits) with their parameters
// (4096ths); gives the whole-unit distance between the two points.
int32_t M3dUtils_SegmentClosestPoints(const CVector& a0, const CVector& a1, const CVector& b0,
                                      const CVector& b1, CVector* pointA, int32_t* tA,
                                      CVector* pointB, int32_t* tB);
// Normalises in place to length 4096; a zero vector becomes (4096, 0, 0).
void M3dUtils_ShrinkVector(CVector* v);

// The instance hierarchy. table: a 32-bit header (second 16-bit word = link count), then the
// links. Gives false (logged) for a table that does not fit tableSize bytes.
bool M3dUtils_InitHierarchy(SAnimState* object, uint8_t* table, uint32_t tableSize);
void M3dUtils_FreeHierarchy(SAnimState* object);
// Part transforms from the links' own angles and offsets composed down the hierarchy; parts
// no link reaches take the animation's transform.
void M3dUtils_CalcPartMatrices(SAnimState* object);
// A point in part space through the part transform, the object's angles and its position
// into the world (12 fraction bits).
bool M3dUtils_PartPointToWorld(CVector* out, SAnimState* object, int part, const CShortVector& point,
                               const CShortVector& angles);
