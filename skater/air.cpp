#include "skater/air.h"

#include "core/gamemain.h"
#include "skater/ruvak.h"

// Until the air physics exists the skater flies by its velocity and nothing steers it.
void DoPhysicsInAir(CRuvak* skater) {
  skater->mPos[0] += (skater->mVelocity.x * GFrameTimeFactor) >> 8;
  skater->mPos[1] += (skater->mVelocity.y * GFrameTimeFactor) >> 8;
  skater->mPos[2] += (skater->mVelocity.z * GFrameTimeFactor) >> 8;
}

void CRuvak::UpdateSteering() {}
void CRuvak::HandleAnimEvents() {}
