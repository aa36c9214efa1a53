#include "render/m3dcolij.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "Pc/geom.h"

int ColijCameraOnly;
int ColijSkaterFaces;
int ColijToggleBit6;
int ColijLineOfSight;
int ColijTriggersOnly;
int ColijObjectCollision;
uint32_t ColijIgnoreMask;
uint32_t ColijRequireMask = 0xFFFFFFFFu;
int32_t ColijLastHitNormal[3];
SModelFace* ColijLastHitFace;
uint16_t ColijStamp;

void M3dColij_NextStamp() {
  ColijStamp = static_cast<uint16_t>(ColijStamp + 1);
  if (ColijStamp == 0) ColijStamp = 1;
}

void M3dColij_InitLine(SCollisionLine* line) {
  line->hitDistance = line->bestFraction = INT_MAX;
  line->hitItem = nullptr;
  line->hitFace = nullptr;
  line->hitModel = -1;
  line->includeTriggers = line->verticalUp = 0;
  const int32_t dx = static_cast<int16_t>((line->end.x - line->start.x) >> 12);
  const int32_t dy = static_cast<int16_t>((line->end.y - line->start.y) >> 12);
  const int32_t dz = static_cast<int16_t>((line->end.z - line->start.z) >> 12);
  if (dx * dx + dz * dz > 0) {
    line->length = Geom_SquareRoot(dx * dx + dy * dy + dz * dz);
  } else {
    line->length = std::abs(dy);
    line->verticalUp = dy >= 0 ? 1 : 0;
  }
  line->boxMin = {std::min(line->start.x, line->end.x), std::min(line->start.y, line->end.y),
                  std::min(line->start.z, line->end.z)};
  line->boxMax = {std::max(line->start.x, line->end.x), std::max(line->start.y, line->end.y),
                  std::max(line->start.z, line->end.z)};
  M3dColij_NextStamp();
  line->stamp = static_cast<int16_t>(ColijStamp);
}

// No object is tested until the object queries are built: nothing is found.
CGameObject* M3dColij_FindObjectOnLine(const CVector&, const CVector&, CVector*, CGameObject*,
                                       CGameObject*, int32_t) {
  return nullptr;
}

void M3dColij_CollideObjectList(CGameObject*, SCollisionLine*) {}
