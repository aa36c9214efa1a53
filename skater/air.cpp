#include "skater/air.h"

#include <cstdlib>

#include "Pc/geom.h"
#include "core/gamemain.h"
#include "core/pad.h"
#include "modes/career.h"
#include "render/hierarchy.h"
#include "skater/combo.h"
#include "skater/ground.h"
#include "skater/physics.h"
#include "skater/ruvak.h"

using namespace skaterphys;

int JumpChargeCap(CRuvak* s) { return 15 - (s->GetStat(STAT_OLLIE) + s->GetStat(STAT_AIR)) / 20; }

void Land(CRuvak* s, const int16_t normal[3]) {
  s->mCleanLanding = 0;
  s->mSloppyLanding = 0;
  const CVector n = Normal(normal);
  CVector v = ProjectOntoPlane(s->mVelocity, normal);
  if (Speed(v) > 122880) {
    CVector f = ProjectOntoPlane(s->mForward, normal);
    M3dUtils_ShrinkVector(&f);
    M3dUtils_ShrinkVector(&v);
    const int32_t d = std::abs(Geom_DotProduct(v, f));
    if (!s->mTouchedSurface) {
      if (d > 4033) s->mCleanLanding = 1;
      if (d < 2896) s->mSloppyLanding = 1;
    }
    if (!GCheatKidMode && d < 1638) {
      s->TryTurnAround();
      CVector moved = Pos(s) - s->mPosBeforeOld;
      if (std::abs(moved.x) + std::abs(moved.y) + std::abs(moved.z) > 0x8000) moved = moved / 16;
      M3dUtils_ShrinkVector(&moved);
      s->mForward = -moved;
      s->mUp = n;
      s->mSide = Cross(s->mForward, s->mUp);
      M3dUtils_ShrinkVector(&s->mSide);
      s->MatrixFromAxes();
      int32_t sideways = Geom_DotProduct(s->mVelocity, s->mSide);
      if (s->IsStance()) sideways = -sideways;
      StartBail(s, sideways > 0 ? 0 : 2, 0);
      s->mSidewaysLandings++;
    }
  }
  if (s->mBailing || s->mPhysicsState == PHYS_VERT || Career_IsCheatOn(CHEAT_MOON)) return;
  const int32_t fall = s->mFallDistance >> 12;
  const int32_t slack = s->mLandingSlack;
  const int charge = s->mPad && s->mPad->buttons[PAD_CROSS].held ? s->mJumpCharge : 0;
  if (fall > slack + (charge ? 660 - 60 * charge : 0)) {
    StartBail(s, 0, 0);
    s->mCleanLanding = 0;
    s->mSloppyLanding = 0;
  } else if (fall > slack) {
    AwardTrick(s, "BIG DROP", 100 * charge - 1100, 0, 0);
  }
}

// Until the air physics exists the skater flies by its velocity and nothing steers it.
void DoPhysicsInAir(CRuvak* skater) {
  skater->mPos[0] += (skater->mVelocity.x * GFrameTimeFactor) >> 8;
  skater->mPos[1] += (skater->mVelocity.y * GFrameTimeFactor) >> 8;
  skater->mPos[2] += (skater->mVelocity.z * GFrameTimeFactor) >> 8;
}

void CRuvak::UpdateSteering() {}
void CRuvak::HandleAnimEvents() {}
