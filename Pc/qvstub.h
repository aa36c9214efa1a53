// The game's own low-level routines on top of the coprocessor emulation: fixed-point sine and
// cosine, loaders for coprocessor registers, the view cull of object lists, the projection of
// line segments for effects, and the quick rejection and face tests of the line queries.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/vector.h"

class CItem;
struct SModel;
struct SCollisionLine;
struct SViewCamera;
struct SOTEntry;

// trunc(sin(a) * 4096) and trunc(cos(a) * 4096), a = (angle AND 0xFFF) / 4096 of a turn
// (with two pi taken at single precision), read from tables made on first use.
int32_t Qvstub_FixedSin(int32_t angle);
int32_t Qvstub_FixedCos(int32_t angle);

// Register loaders.
void Qvstub_LoadShortMatrix(const SShortMatrix& m);
void Qvstub_SetTranslationFromWorld(const CVector& v);
void Qvstub_SetBackColour(const CVector& v);
// The point through a hierarchy matrix a and then the object's matrix b; the result is left
// in GteMAC and GteIR.
void Qvstub_TransformPointTwoStage(const CShortVector& point, const SShortMatrix& a,
                                   const SMatrix& b);

// Render flags of an item that the cull and the collision pre-tests read or write.
constexpr uint16_t RF_HIDE_A = 0x0001;
constexpr uint16_t RF_ANIMATED = 0x0002;
constexpr uint16_t RF_NOCOLLIDE = 0x0020;
constexpr uint16_t RF_HIDE_B = 0x0040;
constexpr uint16_t RF_SCALED = 0x0200;
constexpr uint16_t RF_ALWAYS_CULLED = 0x1000;
constexpr uint16_t RF_NO_FAR = 0x2000;
constexpr uint16_t RF_CULLED = 0x8000;

// Rendering support.
void Qvstub_ClearOrderTableStub(SOTEntry* table, int count);
// Marks each object of the list (walked through its next links) culled or not for the
// current view.
void Qvstub_CullObjectList(CItem* list, uint16_t mask);

// A line segment of an effect: two world positions in, the projection out.
struct SProjectedSegment {
  CVector end[2];       // 12 fraction bits
  uint32_t screen[2];   // x in the low 16 bits, y in the high 16 bits
  int32_t zero;
  int32_t one;          // 4096
  int32_t depth[2];     // view depth of each end
};
static_assert(sizeof(SProjectedSegment) == 48);
static_assert(offsetof(SProjectedSegment, screen) == 24 && offsetof(SProjectedSegment, depth) == 40);

// Projects both ends relative to the camera's eye with the rotation loaded in the coprocessor;
// returns the ordering-table entry (the nearer depth >> 2, at most 4095, can be negative).
int32_t Qvstub_ProjectSegment(SProjectedSegment* segment, const SViewCamera* camera);

// Collision support. Segment bounds and boxes are whole units; flags bit 1 x, 2 y, 4 z.
void Qvstub_SortSegment(CVector* min, CVector* max, int32_t* flags);
void Qvstub_SegmentToUnits(const SCollisionLine* line, CVector* outStart, CVector* outEnd,
                           int32_t* flags);
void Qvstub_PrepareModelBox(const SModel* model, const CVector& segMin, const CVector& segMax,
                            const CVector& offset, int32_t flags, CVector* outMin,
                            CVector* outMax);
// 1 when the segment may hit the box, 0 for a miss.
int Qvstub_SegmentHitsBox(const CVector& segMin, const CVector& segMax, const CVector& boxMin,
                          const CVector& boxMax, const CVector& direction);
// Stamp every object that the line cannot hit.
void Qvstub_CollideSegmentObjectList(CItem* list, int unused, const SCollisionLine* line,
                                     uint16_t stamp);
void Qvstub_CollideSegmentObjectArray(CItem** array, int unused, const SCollisionLine* line,
                                      uint16_t stamp);

// A model vertex carried into line space with its side code.
struct SClassifiedVertex {
  int16_t x;
  int16_t y;
  int16_t z;
  uint16_t code;
};
static_assert(sizeof(SClassifiedVertex) == 8);

// Carries every vertex of the model into line space (GteLightMatrix and GteTranslation hold
// the transform) and codes its side; returns the AND of the codes with 0x60F.
uint16_t Qvstub_ClassifyVertices(const SModel* model, SClassifiedVertex* out, int32_t range,
                                 const CShortVector& origin);
// Tests the model's faces against the line (which runs along z from 0 to its length in line
// space) and records the nearest hit in the line.
void Qvstub_RayHitFaces(SModel* model, const SClassifiedVertex* verts, SCollisionLine* line,
                        CItem* object);

// Routines never carried over from the console; each logs that it was called.
void Qvstub_UnimplementedModelDraw(void* a, void* b, void* c);
void Qvstub_Unimplemented1488();
void Qvstub_Unimplemented1500();
void Qvstub_Unimplemented1506();
void Qvstub_Unimplemented1546();
void Qvstub_Unimplemented1558();
int Qvstub_Unimplemented1603();
int Qvstub_Unimplemented1610();
int Qvstub_Unimplemented1617();
int Qvstub_Unimplemented1624();
int Qvstub_Unimplemented1631();
int Qvstub_Unimplemented1638();
int Qvstub_Unimplemented1645();
int Qvstub_Unimplemented1652();
void Qvstub_Nothing();
