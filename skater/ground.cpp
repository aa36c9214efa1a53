#include "skater/ground.h"

#include "core/gamemain.h"
#include "skater/ruvak.h"

// Until the ground physics exists the skater rolls on in a straight line: the step moves it by
// its velocity, nothing snaps it to the ground, and moves meet no geometry.
void DoPhysicsOnGround(CRuvak* skater) {
  skater->mPos[0] += (skater->mVelocity.x * GFrameTimeFactor) >> 8;
  skater->mPos[1] += (skater->mVelocity.y * GFrameTimeFactor) >> 8;
  skater->mPos[2] += (skater->mVelocity.z * GFrameTimeFactor) >> 8;
}

void UberFrig(CRuvak*, int32_t, int32_t, int32_t) {}

void CRuvak::MoveWithCollision(int32_t x, int32_t y, int32_t z) {
  mPos[0] = x;
  mPos[1] = y;
  mPos[2] = z;
}

void CRuvak::UpdatePushing() {}
void CRuvak::AlignToSurface(const int16_t normal[3], int) {
  for (int i = 0; i < 3; i++) mSurfaceNormal[i] = normal[i];
}
