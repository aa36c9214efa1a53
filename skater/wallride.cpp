#include "skater/wallride.h"

#include <cstring>

#include "Pc/geom.h"
#include "Pc/log.h"
#include "core/gamemain.h"
#include "modes/career.h"
#include "render/hierarchy.h"
#include "render/m3dcolij.h"
#include "skater/combo.h"
#include "skater/grind.h"
#include "skater/ground.h"
#include "skater/physics.h"
#include "skater/ruvak.h"

using namespace skaterphys;

namespace {

constexpr int32_t kUnit = 4096;

CVector WallGravity() {
  int32_t g = 9000;
  if (Career_IsCheatOn(CHEAT_SIM)) g = g * 150 / 100;
  if (Career_IsCheatOn(CHEAT_MOON)) g = g * 50 / 100;
  return CVector{0, g, 0};
}

// Onto the face a line met, following its normal: the upright counter runs while the normal
// stays the same and the up axis eases toward it.
void RideOnto(CRuvak* s, const SCollisionLine& line) {
  StepOnto(s, line);
  if (memcmp(line.hitNormal, s->mSurfaceNormal, sizeof(s->mSurfaceNormal)) == 0) {
    s->mUprightCount++;
  } else {
    s->mUprightCount = 0;
    memcpy(s->mSurfaceNormal, line.hitNormal, sizeof(s->mSurfaceNormal));
  }
  s->EaseUpAxis();
}

// A walkable face under the wheels: the ride becomes a ground ride (no landing check).
void OntoGround(CRuvak* s, const SCollisionLine& line) {
  SetPhysicsState(s, PHYS_GROUND);
  s->AxesFromMatrix();
  CVector f = ProjectOntoPlane(s->mForward, line.hitNormal);
  M3dUtils_ShrinkVector(&f);
  s->mForward = f;
  s->mUp = Normal(line.hitNormal);
  RebuildFromUp(s);
}

}  // namespace

int PingPong(int low, int high, int rate) {
  const int d = high - low;
  if (d <= 0) return low;
  int step = rate > 0 ? 60 / rate : 60;
  if (step <= 0) step = 1;
  const int t = (GGameClock / step) % (2 * d);
  return t <= d ? low + t : high + d - t;
}

void DoWallRide(CRuvak* s) {
  const CVector gravity = WallGravity();
  AddBalancePoints(s, 10);
  if ((s->mAnim == 35 || s->mAnim == 36) && s->AnimFinished()) s->mFrame = static_cast<int16_t>(PingPong(7, 9, 15));

  QASSERT(Pos(s) == s->mOldPos, "mOldPos incorrect?");
  Skater_PositionStep(s);
  if (!s->mScriptSpinTurns && !s->mSpinInput) {
    s->Carve(4);
    s->Rotate((s->mCarveAmount * GFrameTimeFactor) >> 8, true, 0);
  }

  // The movement line: a floor or a face that is not a wall ahead.
  const CVector from = s->mOldPos, to = Pos(s);
  if (from != to) {
    const int minLength = s->mBailing ? 100 : 30;
    CVector end = to;
    if (Speed(to - from) < minLength * kUnit) end = from + WithLength(to - from, minLength * kUnit);
    SCollisionLine line;
    if (SkaterLine(from, end, &line)) {
      const SSkaterFace f = Skater_FaceBits(line.hitFace);
      if (f.special || !f.vert) {
        RideOnto(s, line);
        if (f.walkable) {
          OntoGround(s, line);
          return;
        }
      }
    }
  }

  // The wall beside the skater.
  s->AxesFromMatrix();
  const CVector p = Pos(s);
  SCollisionLine line;
  if (SkaterLine(p + s->mUp * 70, p - s->mUp * 58, &line) && Skater_FaceBits(line.hitFace).rideable) {
    const SSkaterFace f = Skater_FaceBits(line.hitFace);
    if (line.hitDistance <= 116) {
      s->mJumpRamp = f.jumpRamp;
      RideOnto(s, line);
      if (f.walkable) {
        OntoGround(s, line);
      } else if (line.hitNormal[1] > 3277) {
        // Under an overhang the wall cannot hold the skater.
        SetPos(s, s->mOldPos);
        SetPhysicsState(s, PHYS_AIR);
        s->mLeftGround = 1;
        s->mAcceleration += gravity;
        s->AlignToSurface(line.hitNormal, 200);
        Mech_PlayBailSounds(s);
      }
    }
    const CVector along = ProjectOntoPlane(gravity, line.hitNormal);
    s->mAcceleration += along;
    s->mLaunchVector = along;
    memcpy(s->mSurfaceNormal, line.hitNormal, sizeof(s->mSurfaceNormal));
    s->mVelocity = ProjectVelocityOntoPlane(s->mVelocity, line.hitNormal);
    return;
  }

  // Off the end or over the top of the wall.
  SetPhysicsState(s, PHYS_AIR);
  StartCombo(s);
  s->mHalfTurns = 0;
  s->mOllieCount = 0;
  s->mTrickInProgress = 0;
  s->mLeftGround = 1;
  s->mManual = 0;
  if (!s->mBailing) Run(s, s->mCrouch ? 26 : 27);
  s->mAcceleration += gravity;
}

void DoHandplant(CRuvak* s) {
  // No rail is caught while the hand is planted; the trick script moves and ends the plant.
  s->mDontStickTimer = 5;
}
