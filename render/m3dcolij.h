// Line queries against the level: the query record, its preparation, and the option flags and
// face masks that choose which faces count.
#pragma once
#include <cstdint>

#include "core/vector.h"

class CItem;
class CGameObject;
struct SModelFace;

struct SCollisionLine {
  CVector start;              // 12 fraction bits, filled by the caller
  CVector end;
  CVector boxMin;             // per-axis minimum and maximum of start and end
  CVector boxMax;
  int32_t hitDistance;        // whole units from start to the accepted hit
  int32_t length;             // whole units; 0 = nothing is tested
  int16_t rotation[3][3];     // world to line space
  CItem* hitItem;             // null = no hit
  CVector hitPoint;
  int16_t hitNormal[3];
  SModelFace* hitFace;
  int32_t hitModel;           // model of the last item whose face the line crossed
  uint8_t includeTriggers;    // trigger polygons are tested and fired
  uint8_t verticalUp;
  int16_t stamp;              // this query's collision stamp
  int32_t bestFraction;
};

// Option flags set around a query.
extern int ColijCameraOnly;
extern int ColijSkaterFaces;
extern int ColijToggleBit6;
extern int ColijLineOfSight;
extern int ColijTriggersOnly;
// Set while a line is tested against the moving objects of a list.
extern int ColijObjectCollision;

// The face masks of the running query, tested against a face's word at offset 12: a face is
// skipped when (word AND ignore) is non-zero or (word OR require) is not all ones.
extern uint32_t ColijIgnoreMask;
extern uint32_t ColijRequireMask;
// The last accepted face hit: its normal in model space and the face.
extern int32_t ColijLastHitNormal[3];
extern SModelFace* ColijLastHitFace;

extern uint16_t ColijStamp;

// Prepares a filled line: the results cleared, the length, the box and a new stamp.
void M3dColij_InitLine(SCollisionLine* line);
void M3dColij_NextStamp();
// The nearest object of a list whose bounding sphere the segment passes through, or null.
CGameObject* M3dColij_FindObjectOnLine(const CVector& start, const CVector& end, CVector* hitPoint,
                                       CGameObject* list, CGameObject* skip, int32_t radiusScale);
// Tests the moving objects of a list against a prepared line.
void M3dColij_CollideObjectList(CGameObject* list, SCollisionLine* line);
