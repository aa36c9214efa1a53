// Line queries against the level: the query record, its preparation, the option flags and face
// masks that choose which faces count, the item and face caches of the environment face test,
// the tests of moving objects, and the nearest object whose sphere a segment passes through.
#pragma once
#include <cstdint>

#include "core/vector.h"

class CItem;
class CGameObject;
struct SModel;
struct SModelFace;

struct SCollisionLine {
  CVector start;              // 12 fraction bits, filled by the caller
  CVector end;
  CVector boxMin;             // per-axis minimum and maximum of start and end
  CVector boxMax;
  int32_t hitDistance;        // whole units from start to the accepted hit
  int32_t length;             // whole units; 0 = nothing is tested
  int16_t rotation[3][3];     // world to line space: the line runs along +z
  CItem* hitItem;             // null = no hit
  CVector hitPoint;
  int16_t hitNormal[3];
  SModelFace* hitFace;
  int32_t hitModel;           // model of the last item whose face the line crossed
  uint8_t includeTriggers;    // trigger polygons are tested and fired
  uint8_t verticalUp;
  int16_t stamp;              // this query's collision stamp
  int32_t bestFraction;       // 16384 = the whole segment
};

// Option flags set around a query.
extern int ColijCameraOnly;
extern int ColijSkaterFaces;
extern int ColijToggleBit6;
extern int ColijLineOfSight;
extern int ColijTriggersOnly;
// Set while a line is tested against the moving objects of a list.
extern int ColijObjectCollision;

// The face masks of the running query, tested against a face's word at offset 12 (normal
// offset low, second flag word high): a face is skipped when (word AND ignore) is non-zero or
// (word OR require) is not all ones.
extern uint32_t ColijIgnoreMask;
extern uint32_t ColijRequireMask;
// The last accepted face hit: its normal in model space and the face.
extern int32_t ColijLastHitNormal[3];
extern SModelFace* ColijLastHitFace;

extern uint16_t ColijStamp;

// Second flag word bits of a face.
constexpr uint16_t FACE2_NOCOLLIDE = 0x0001;  // without FACE2_TRIGGER: not collidable
constexpr uint16_t FACE2_TRIGGER = 0x0002;    // a trigger polygon
constexpr uint16_t FACE2_CAMERA = 0x0010;
constexpr uint16_t FACE2_SKATER = 0x0020;
constexpr uint16_t FACE2_BIT6 = 0x0040;

// Cache sizes.
constexpr int COLIJ_ITEM_CACHE = 20;
constexpr int COLIJ_FACE_CACHE = 500;

struct SColijItemEntry {
  CItem* item;
  SModel* model;
  int32_t faceCount;
  int32_t faceStart;  // first face-cache entry
};

struct SColijFaceEntry {
  uint16_t flags;
  int32_t box[6];  // world min x, y, z, max x, y, z (12 fraction bits)
};

struct SColijCache {
  SColijItemEntry items[COLIJ_ITEM_CACHE];
  SColijFaceEntry faces[COLIJ_FACE_CACHE];
  int32_t oldest;          // -1 = empty
  int32_t nextFree;
  int32_t oldestFaceStart; // -1 = none
  int32_t nextFreeFace;
};
extern SColijCache ColijCache;

// Prepares a filled line: the results cleared, the length, the line-space rotation, the box and
// a new stamp.
void M3dColij_InitLine(SCollisionLine* line);
void M3dColij_NextStamp();
void M3dColij_ResetCaches();
// Derives ColijIgnoreMask and ColijRequireMask from the option flags.
void M3dColij_SetFaceMasks();
// Tests the items of one zone cell (null-terminated) against a prepared line.
void M3dColij_CollideCellItems(CItem** items, SCollisionLine* line);
// The face test of one item whose face boxes sit in a cache entry.
void linetothisitemcached(CItem* item, SCollisionLine* line, SColijItemEntry* entry);
int M3dColij_CacheHasRoom(int32_t faces);
void M3dColij_EvictOldestItem();
// Tests the moving objects of a list against a prepared line.
void M3dColij_CollideObjectList(CGameObject* list, SCollisionLine* line);
void M3dColij_CollideObjectArray(CGameObject** array, SCollisionLine* line);
void M3dColij_CollideObject(CGameObject* object, SCollisionLine* line);
// 1 with hitNormal filled when the line hit something, else 0.
int M3dColij_FinishHit(SCollisionLine* line);
// The nearest object of a list whose bounding sphere the segment passes through, or null.
CGameObject* M3dColij_FindObjectOnLine(const CVector& start, const CVector& end, CVector* hitPoint,
                                       CGameObject* list, CGameObject* skip, int32_t radiusScale);

