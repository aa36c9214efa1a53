/*
 * Moves the skater over ground and vert faces and supplies the vector, line and axis helpers of
 * skaterphys. DoPhysicsOnGround steps the position, turns the skater, tests the path from mOldPos
 * for walls, probes for a surface under the board and then applies slope force and friction. The
 * probe decides whether the skater stays, enters vert or goes to the air through LeaveGround.
 * mSurfaceNormal and mUprightCount tie the steps together: they record which surface is ridden and
 * how far the up axis has eased onto it. Pushing, carving and the manual's balance build on the
 * same state, and UberFrig recovers a skater with no ground below.
 */
#include "skater/ground.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Pc/geom.h"
#include "Pc/log.h"
#include "Pc/qvstub.h"
#include "core/gamemain.h"
#include "core/gameservices.h"
#include "core/memory.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "core/util.h"
#include "frontend/front.h"
#include "modes/career.h"
#include "objects/bit.h"
#include "objects/spark.h"
#include "render/hierarchy.h"
#include "render/m3dcolij.h"
#include "render/m3dzone.h"
#include "render/model.h"
#include "skater/air.h"
#include "skater/combo.h"
#include "skater/physics.h"
#include "skater/ruvak.h"
#include "skater/skateranim.h"
#include "skater/trickinput.h"

namespace skaterphys {

CVector Pos(const CRuvak* s) { return CVector{s->mPos[0], s->mPos[1], s->mPos[2]}; }
void SetPos(CRuvak* s, const CVector& v) {
  s->mPos[0] = v.x;
  s->mPos[1] = v.y;
  s->mPos[2] = v.z;
}
// The dot product is scaled down by 4096, so its root is 64 times too small and the shift restores
// it: a vector of length 4096 gives 4096, root 64, shifted back to 4096. Results come in steps of
// 64.
int32_t Speed(const CVector& v) { return Geom_SquareRoot(Geom_DotProduct(v, v)) << 6; }
CVector Cross(const CVector& a, const CVector& b) {
  return CVector{static_cast<int32_t>((int64_t{a.y} * b.z - int64_t{a.z} * b.y) >> 12),
                 static_cast<int32_t>((int64_t{a.z} * b.x - int64_t{a.x} * b.z) >> 12),
                 static_cast<int32_t>((int64_t{a.x} * b.y - int64_t{a.y} * b.x) >> 12)};
}
CVector Normal(const int16_t n[3]) { return CVector{n[0], n[1], n[2]}; }

// Rodrigues' rotation with 4096 units to a turn; k has to be of length 4096. Turning the x axis by
// 1024 about the y axis leaves just the cross product, which is minus z.
CVector RotateAbout(const CVector& v, const CVector& k, int32_t angle) {
  const int64_t c = Qvstub_FixedCos(angle), sn = Qvstub_FixedSin(angle);
  const CVector kv = Cross(k, v);
  const int64_t kd = Geom_DotProduct(k, v);
  auto axis = [&](int64_t vi, int64_t kvi, int64_t ki) {
    return static_cast<int32_t>((vi * c + kvi * sn + ((ki * kd) >> 12) * (4096 - c)) >> 12);
  };
  return CVector{axis(v.x, kv.x, k.x), axis(v.y, kv.y, k.y), axis(v.z, kv.z, k.z)};
}

CVector WithLength(const CVector& v, int32_t length) {
  const int32_t old = Speed(v);
  // A zero vector has no direction to stretch and comes back unchanged, which also avoids the
  // division by zero.
  if (old == 0) return v;
  return CVector{static_cast<int32_t>(int64_t{v.x} * length / old), static_cast<int32_t>(int64_t{v.y} * length / old),
                 static_cast<int32_t>(int64_t{v.z} * length / old)};
}

bool SkaterLine(const CVector& start, const CVector& end, SCollisionLine* line, bool skipVert, bool reportTriggers) {
  *line = SCollisionLine{};
  line->start = start;
  line->end = end;
  line->includeTriggers = reportTriggers ? 1 : 0;
  M3dColij_InitLine(line);
  // A level without a zone grid has nothing to ride on.
  if (!ZoneGrid.valid) return false;
  // The query reads these two settings from globals, so the previous values are put back for other
  // users of the collision code.
  const int skater = ColijSkaterFaces, toggle = ColijToggleBit6;
  ColijSkaterFaces = 1;
  ColijToggleBit6 = skipVert ? 1 : 0;
  M3dZone_QueryLine(line, 0);
  ColijSkaterFaces = skater;
  ColijToggleBit6 = toggle;
  return line->hitItem != nullptr && line->hitFace != nullptr;
}

bool Held(const CRuvak* s, int button) { return s->mPad && s->mPad->buttons[button].held; }

// The up axis is kept exactly. The side axis comes from the old forward axis, then forward is
// rebuilt square to both, so forward is the axis that gives way.
void RebuildFromUp(CRuvak* s) {
  s->mSide = Cross(s->mForward, s->mUp);
  M3dUtils_ShrinkVector(&s->mSide);
  s->mForward = Cross(s->mUp, s->mSide);
  M3dUtils_ShrinkVector(&s->mForward);
  s->MatrixFromAxes();
}

// The skater's position rides 30 units off the surface, and the normal has length 4096.
void StepOnto(CRuvak* s, const SCollisionLine& line) { SetPos(s, line.hitPoint + Normal(line.hitNormal) * 30); }

void Run(CRuvak* s, int anim, int first, int last, int hold) {
  // A skater whose model came without an animation table plays none.
  if (s->AnimCount() == 0) return;
  // Resets the playing speed to normal. A caller that wants another rate has to set mSpeed after
  // this call, as UpdatePushing does with 81920.
  s->mSpeed = 0x10000;
  s->RunAnim(anim, first, last, hold);
}

}  // namespace skaterphys

using namespace skaterphys;

// Bouncy level objects react to the skater's new position, linked when the platforms provide it.
QV_WEAK void Platform_KnockBouncyObjects(CRuvak* skater);

namespace {

constexpr int kGameHorse = 7;

// A speed stat of 100 gives 490 * 184320 / 280 = 322560, or 78.75 units.
int32_t CruiseSpeed(CRuvak* s) { return (s->GetStat(STAT_SPEED) + 390) * 184320 / 280; }

bool AutoKick(const CRuvak* s) {
  int player = s->mPlayer;
  if (GGameType == kGameHorse) player ^= GHorsePlayer;
  return GPlayerAutoKick[player & 1] != 0;
}

// The upright counter follows the ground normal: counted up while it stays the same, reset
// (with the new normal stored) when it changes.
void TrackNormal(CRuvak* s, const int16_t n[3]) {
  if (memcmp(n, s->mSurfaceNormal, sizeof(s->mSurfaceNormal)) == 0) {
    s->mUprightCount++;
  } else {
    s->mUprightCount = 0;
    memcpy(s->mSurfaceNormal, n, sizeof(s->mSurfaceNormal));
  }
}

// A wall met by the ground movement: back to mOldPos, maybe a slam, then aligned to it.
void HitWall(CRuvak* s, const SCollisionLine& line, int32_t minSpeed) {
  SetPos(s, s->mOldPos);
  int tilt = 0;
  const CVector n = Normal(line.hitNormal);
  // The forward axis points against the travel, so a large positive dot means a head-on hit,
  // within 45 degrees of the wall's normal. Animation 12 already running stops a second slam from
  // starting.
  if (s->mAnim != 12 && !s->mBailing && !s->mSlamLock && Geom_DotProduct(n, s->mForward) >= 2897 &&
      Speed(s->mVelocity) >= minSpeed) {
    s->EndManual();
    CancelTricks(s);
    Run(s, 12);
    Mech_PlayBailSounds(s);
    tilt = 200;
  }
  s->AlignToSurface(line.hitNormal, tilt);
  s->mTouchedSurface = 1;
}

// Step 10 of the ground step: the line the skater moved along this frame.
void MovementTest(CRuvak* s, bool vert) {
  const CVector from = s->mOldPos, to = Pos(s);
  if (from == to) return;
  const int minLength = s->mBailing ? 100 : 30;
  CVector end = to;
  const CVector d = to - from;
  // Slow movement is stretched to at least 30 units, or 100 in a bail, so that a wall just ahead
  // is found before the skater is inside it.
  if (Speed(d) < minLength * 4096) end = from + WithLength(d, minLength * 4096);
  SCollisionLine line;
  if (!SkaterLine(from, end, &line)) return;
  const SSkaterFace f = Skater_FaceBits(line.hitFace);
  if (!f.walkable && !f.rideable && !f.vert) {
    HitWall(s, line, 0);
    return;
  }
  // Plain vert faces are left to the ground probe, which handles the change to PHYS_VERT.
  if (f.vert && !f.special) return;
  const CVector n = Normal(line.hitNormal);
  const int32_t dot = Geom_DotProduct(n, Normal(s->mSurfaceNormal));
  // The new surface stands 60 to 120 degrees from the current one. If its normal points mainly up
  // (negative y) it is a floor to step onto, otherwise a wall.
  if (dot >= -2047 && dot <= 2047) {
    if (std::abs(n.x) < -n.y && std::abs(n.z) < -n.y) {
      StepOnto(s, line);
      s->mUprightCount = 0;
      memcpy(s->mSurfaceNormal, line.hitNormal, sizeof(s->mSurfaceNormal));
      s->EaseUpAxis();
      if (vert) {
        s->mUp = n;
        // EaseUpAxis does nothing above 24, so the up axis just set is not eased again.
        s->mUprightCount = 25;
        RebuildFromUp(s);
      }
      SetPhysicsState(s, PHYS_GROUND);
    } else {
      HitWall(s, line, 7 * 4096);
    }
    return;
  }
  // The line may have been stretched, so a gently angled face counts only when the skater really
  // went past it this step.
  if (Speed(line.hitPoint - from) < Speed(to - from)) {
    StepOnto(s, line);
    TrackNormal(s, line.hitNormal);
    s->EaseUpAxis();
  }
}

void LandOnFace(CRuvak* s, const SCollisionLine& line) {
  Land(s, line.hitNormal);
  SetPhysicsState(s, PHYS_GROUND);
  s->mQueuedGroundTrick = 0;
  s->mLandTime = GGameClock;
  // Button presses made in the air are dropped here together with the queued ground trick.
  memset(s->mPressRing, 0, sizeof(s->mPressRing));
}

// Step 12: the ground probe under the board.
void GroundProbe(CRuvak* s, bool vert) {
  SCollisionLine line;
  const CVector p = Pos(s);
  // Reaches from 70 units above the skater to 186 below, along the skater's own up axis, so it
  // works on slopes and vert alike.
  if (!SkaterLine(p + s->mUp * 70, p - s->mUp * 186, &line)) {
    s->LeaveGround();
    return;
  }
  const SSkaterFace f = Skater_FaceBits(line.hitFace);
  if (!f.walkable && !f.rideable && !f.vert) {
    s->LeaveGround();
    return;
  }
  s->mTerrain = f.terrain;
  const CVector n = Normal(line.hitNormal);
  // Needs the previous normal, so it is taken before TrackNormal stores the new one below.
  const int32_t lastDot = Geom_DotProduct(n, Normal(s->mSurfaceNormal));

  // Distances count from 70 units above the skater, who rides 30 above the surface, so normal
  // riding measures 100. An mRunOut of 0 therefore allows a gap of 16 units, and vert allows 60.
  int32_t allowed = s->mRunOut + 116;
  if (vert) {
    s->mRunOut = 20;
    allowed = 160;
  }
  if (line.hitDistance > allowed && Held(s, PAD_UP) && lastDot >= 0 && lastDot <= 3800) allowed *= 2;
  if (line.hitDistance > allowed) {
    s->mJumpRamp = f.jumpRamp;
    s->LeaveGround();
    return;
  }
  s->mJumpRamp = f.jumpRamp;
  const CVector before = Pos(s);
  const CVector target = line.hitPoint + s->mUp * 30;
  s->MoveWithCollision(target.x, target.y, target.z);
  // A correction of less than one unit is undone, so rounding does not make the skater creep or
  // jitter.
  if (Speed(Pos(s) - before) < 4096) SetPos(s, before);

  const int32_t upHeld = s->mUpHeldTime ? GGameClock - s->mUpHeldTime : 0;
  if (f.vert) {
    if (s->mPhysicsState == PHYS_VERT) {
      CVector v = s->mVelocity, nn = n;
      M3dUtils_ShrinkVector(&v);
      M3dUtils_ShrinkVector(&nn);
      // The angle between velocity and normal, less a quarter turn: near 0 when moving along the
      // face, negative when moving away from it. Changes of one sign add up, a change of 3 or more
      // the other way starts over, and a total beyond a quarter turn sends the skater to the air.
      const int32_t a = Util_ArcCos(Geom_DotProduct(v, nn)) - 1023;
      if (std::abs(a) < 3 || (a < 0) == (s->mVertAngle < 0))
        s->mVertAngle += a;
      else
        s->mVertAngle = a;
      if (s->mVertAngle < -1024) SetPhysicsState(s, PHYS_AIR);
    } else if (s->mUpHeldTime == 0 || upHeld < 5 || f.special || s->mBailing) {
      Run(s, 14);
      StartCombo(s);
      s->mHalfTurns = 0;
      s->mOllieCount = 0;
      SetPhysicsState(s, PHYS_VERT);
    } else {
      const int32_t speed = Speed(s->mVelocity);
      // Taking away a quarter of the speed along the normal pushes the skater toward the far side
      // of the face. At 40960 with n.x at 4096, x loses 10240, or 2.5 units.
      s->mVelocity.x -= static_cast<int32_t>(int64_t{n.x} * (speed / 4) / 4096);
      s->mVelocity.z -= static_cast<int32_t>(int64_t{n.z} * (speed / 4) / 4096);
      s->mVelocity.y /= 2;
      s->mHalfTurns = 0;
      s->mOllieCount = 0;
      SetPhysicsState(s, PHYS_AIR);
      StartCombo(s);
      s->mJumpRamp = 0;
      Run(s, 14);
    }
  } else if (f.walkable) {
    if (s->mPhysicsState == PHYS_STOPPED) {
      s->mVelocity = CVector{0, 0, 0};
    } else if (s->mPhysicsState != PHYS_GROUND) {
      LandOnFace(s, line);
    } else if (lastDot >= 0 && lastDot <= 3000 && Geom_DotProduct(s->mForward, n) > 0 && s->mVelocity.y >= 0) {
      // Over a crest: the new face falls away in front of the skater.
      s->LeaveGround();
    }
    if (!vert) {
      // The item under the board joins this combo's ridden items.
      if (!s->mManual) s->mTrickItemCount = 0;
      if (line.hitItem) s->AddTrickItem(line.hitItem);
    }
  } else if (f.rideable) {
    s->LeaveGround();
  }
  // LeaveGround may have run above, and a skater in the air no longer follows the surface.
  if (s->mPhysicsState != PHYS_AIR) {
    TrackNormal(s, line.hitNormal);
    s->EaseUpAxis();
  }
}

void SlopeForce(CRuvak* s, bool vert) {
  // The ground probe may have just put the skater in the air, so free-fall gravity applies in the
  // same step.
  if (s->mPhysicsState == PHYS_AIR) {
    int32_t g = 6500;
    if (Career_IsCheatOn(CHEAT_SIM)) g = g * 150 / 100;
    if (Career_IsCheatOn(CHEAT_MOON)) g = g * 50 / 100;
    s->mAcceleration.y += g;
    return;
  }
  const CVector force = vert ? s->mGravity : CVector{0, 6500, 0};
  // Only the part of gravity along the surface acts. On level ground nothing is left; on a 45
  // degree slope about 3250 remains on the horizontal axis and 3250 on y.
  const CVector p = ProjectOntoPlane(force, s->mSurfaceNormal);
  s->mAcceleration += p;
  // Kept for Carve and UpdatePushing, which read it as the pull of the slope.
  if (!vert) s->mLaunchVector = p;
  s->mVelocity = ProjectVelocityOntoPlane(s->mVelocity, s->mSurfaceNormal);
}

void Friction(CRuvak* s) {
  if (s->mPhysicsState != PHYS_GROUND || s->mBailing) return;
  const int32_t sideways = Geom_DotProduct(s->mVelocity, s->mSide);
  // All sideways speed is removed, so the board rolls along its length and does not slide.
  s->mVelocity -= CVector{static_cast<int32_t>(int64_t{s->mSide.x} * sideways / 4096),
                          static_cast<int32_t>(int64_t{s->mSide.y} * sideways / 4096),
                          static_cast<int32_t>(int64_t{s->mSide.z} * sideways / 4096)};
  const int32_t along = Geom_DotProduct(s->mVelocity, s->mForward);
  const CVector f{static_cast<int32_t>(int64_t{s->mForward.x} * along / 4096),
                  static_cast<int32_t>(int64_t{s->mForward.y} * along / 4096),
                  static_cast<int32_t>(int64_t{s->mForward.z} * along / 4096)};
  // Each call takes k / 4096 of the forward speed as deceleration, and the calls add up: 8 is
  // about 0.2 percent, 180 about 4.4.
  auto lose = [&](int32_t k) { s->mAcceleration -= f * k / 4096; };
  if (!s->mFast && AutoKick(s)) lose(8);
  if (s->mTerrain == 5 || s->mTerrain == 6) lose(120);
  if (s->mTerrain == 3) lose(180);
  if (s->mManual) lose(s->mManualFriction);
}

}  // namespace

SSkaterFace Skater_FaceBits(const SModelFace* face) {
  SSkaterFace f{};
  // No face gives all bits clear, which callers treat as neither ground nor vert. Two of the flag
  // bits mean "not", so a face with a zero flag word is walkable and rideable.
  if (!face) return f;
  const uint16_t w = face->flags2;
  f.vert = (w & FACE2_VERT) != 0;
  f.walkable = (w & FACE2_NOTWALKABLE) == 0;
  f.rideable = (w & FACE2_NOTRIDEABLE) == 0;
  f.special = (face->Flags() & FACE_SPECIAL) != 0;
  f.jumpRamp = (w & FACE2_JUMPRAMP) != 0;
  f.terrain = (w >> FACE2_TERRAIN_SHIFT) & 15;
  return f;
}

CVector ProjectOntoPlane(const CVector& v, const int16_t normal[3]) {
  const CVector n = Normal(normal);
  const int64_t d = Geom_DotProduct(v, n);
  return v - CVector{static_cast<int32_t>(n.x * d / 4096), static_cast<int32_t>(n.y * d / 4096),
                     static_cast<int32_t>(n.z * d / 4096)};
}

// The direction bends into the plane but the speed is kept. Only a velocity square to the surface
// is lost, since its projection has no direction left.
CVector ProjectVelocityOntoPlane(const CVector& v, const int16_t normal[3]) {
  return WithLength(ProjectOntoPlane(v, normal), Speed(v));
}

void Skater_PositionStep(CRuvak* s) {
  const int32_t f = GFrameTimeFactor;
  const int32_t f2 = f * f / 256;
  // Velocity times the frame factor plus half the acceleration times its square, with 256 as the
  // nominal frame. At a factor of 128 a velocity of 4096 moves the skater 2048. The velocity
  // itself is not changed here.
  for (int i = 0; i < 3; i++) {
    const int32_t v = (&s->mVelocity.x)[i], a = (&s->mAcceleration.x)[i];
    s->mPos[i] += ((v * f) >> 8) + ((a * f2) >> 8) / 2;
  }
  if (Platform_KnockBouncyObjects) Platform_KnockBouncyObjects(s);
}

void Skater_CountHalfTurns(CRuvak* s, int32_t amount) {
  s->mHalfTurns += amount;
  // Each half turn beyond 2048 is taken off and the rest is kept for later: 2500 counts one and
  // leaves 452. Exactly 2048 is not yet counted. With mHalfTurnBlock set, the turn is used up
  // without counting.
  while (s->mHalfTurns > 2048 || s->mHalfTurns < -2048) {
    s->mHalfTurns += s->mHalfTurns > 0 ? -2048 : 2048;
    if (!s->mHalfTurnBlock) s->mOllieCount++;
  }
}

void DoPhysicsOnGround(CRuvak* s) {
  // A level without a zone grid has no ground to follow: the skater keeps its course.
  if (!ZoneGrid.valid) {
    Skater_PositionStep(s);
    return;
  }
  s->mFlipGrind = 0;
  s->mTouchedSurface = 0;
  const bool vert = s->mPhysicsState == PHYS_VERT;
  // A queued ground trick waits until more than 20 ticks after the landing.
  if (GGameClock - s->mLandTime > 20 && GState != 1) s->StartPendingGroundTrick(1);
  if (s->mPhysicsState == PHYS_GROUND) {
    s->mScriptSpinAngle = 0;
    s->mVertAngle = 0;
  }
  s->TerrainEffects();
  QASSERT(Pos(s) == s->mOldPos, "mOldPos incorrect?");

  Skater_PositionStep(s);

  if (!vert && !s->mBailing && s->TryTurnAround() && s->mPhysicsState == PHYS_GROUND) {
    if (GGameClock - s->mLandTime > 5 && s->mManual) {
      s->EndManual();
      Run(s, 5);
    }
  }

  // A spin and a carve would both turn the skater, so any spin stops the carve.
  if (s->mScriptSpinTurns || s->mSpinInput || s->mSpinLock) s->mCarveCounter = 0;

  int32_t t = s->mTurnRate >> 12;
  if (vert) t = Skater_SpinTurn(s, t);
  s->mCarveAmount = 0;
  if (s->mCarveCounter) {
    if (t == 0) {
      s->Carve(40);
    } else {
      // With no steering the carve goes on unchanged. Steering runs the counter down, by 1 a step
      // while square or circle is held and by 3 otherwise.
      s->mCarveCounter -= (Held(s, PAD_SQUARE) || Held(s, PAD_CIRCLE)) ? 1 : 3;
      if (s->mCarveCounter < 0) s->mCarveCounter = 0;
    }
    t += s->mCarveAmount;
  }
  const int32_t turn = (t * GFrameTimeFactor) >> 8;
  // Off vert the velocity turns with the board; on vert the board spins while the path stays the
  // same.
  s->Rotate(turn, !vert, 0);
  if (!s->mManual) Skater_CountHalfTurns(s, turn);

  // Needs both mOldPos and the stepped position, so it runs before the probe, which moves the
  // skater again.
  MovementTest(s, vert);

  s->mFast = Speed(s->mVelocity) > CruiseSpeed(s);
  s->AxesFromMatrix();

  const int stateBefore = s->mPhysicsState;
  // The state at the start also counts, because the movement test may have changed it and the
  // probe would then use the shorter ground distance.
  GroundProbe(s, vert || stateBefore == PHYS_VERT);
  SlopeForce(s, s->mPhysicsState == PHYS_VERT);
  Friction(s);

  if (s->mPhysicsState == PHYS_GROUND || s->mPhysicsState == PHYS_STOPPED) {
    if (s->mManual) s->UpdateManualBalance();
    s->PushOutOfWalls();
  }
}

void CRuvak::LeaveGround() {
  // The combo and the turn counts began when the skater entered vert, so leaving it changes just
  // the state.
  if (mPhysicsState == PHYS_VERT) {
    SetPhysicsState(this, PHYS_AIR);
    return;
  }
  SetPhysicsState(this, PHYS_AIR);
  StartCombo(this);
  mHalfTurns = 0;
  mOllieCount = 0;
  mTrickInProgress = 0;
  mLeftGround = 1;
  mR2GroundTrick = 0;
  if (!mBailing) {
    if (mManual && mExitScript) {
      RunExitScript(this);
    } else {
      mScriptFlag = 0;
      Run(this, mCrouch ? 26 : 27);
    }
  }
  // Cleared last, because the choice of exit script above depends on it.
  mManual = 0;
}

void CRuvak::MoveWithCollision(int32_t x, int32_t y, int32_t z) {
  // ProbeWall has already tested the way to a spot beside a wall when it sets this flag, so the
  // move is taken as given.
  if (mWallProbe) {
    SetPos(this, CVector{x, y, z});
    return;
  }
  const CVector from = Pos(this), to{x, y, z};
  SCollisionLine line;
  if (from == to || !SkaterLine(from, to, &line, false, false)) {
    SetPos(this, to);
    return;
  }
  // A blocked move slides along the obstacle: the first three tries give up one axis, the last
  // three keep just one. If all are blocked, the skater stays put.
  const CVector tries[6] = {{from.x, to.y, to.z}, {to.x, to.y, from.z}, {to.x, from.y, to.z},
                            {to.x, from.y, from.z}, {from.x, from.y, to.z}, {from.x, to.y, from.z}};
  for (const CVector& t : tries) {
    if (t == from) continue;
    if (!SkaterLine(from, t, &line, false, false)) {
      SetPos(this, t);
      return;
    }
  }
}

bool CRuvak::ProbeWall(int side, int length, bool react) {
  SCollisionLine line;
  const CVector start = Pos(this) + mUp * 30;
  if (!SkaterLine(start, start + mSide * (side * length), &line)) return false;
  const CVector n = Normal(line.hitNormal);
  const int32_t d = Geom_DotProduct(n, mUp);
  // Accepts just surfaces standing nearly along the up axis, within about 15 degrees, so floors
  // and slopes are not pushed against.
  if (d < -1023 || d > 1023) return false;
  SetPos(this, mOldPos);
  int tilt = 0;
  if (react && mAnim != 12 && !mBailing && !mSlamLock && Speed(mVelocity) >= 7 * 4096 &&
      Geom_DotProduct(n, mForward) > 2896) {
    EndManual();
    CancelTricks(this);
    Run(this, 12);
    Mech_PlayBailSounds(this);
    tilt = 200;
  }
  AlignToSurface(line.hitNormal, tilt);
  // The room test starts one unit out from the position, along the wall's normal. Without room for
  // the whole push the call gives false, although the skater is already back at mOldPos.
  const CVector from = Pos(this) + n, to = Pos(this) + n * length;
  if (SkaterLine(from, to, &line)) return false;
  SetPos(this, to);
  mWallProbe = 1;
  return true;
}

void CRuvak::PushOutOfWalls() {
  const int length = mBailing ? 70 : 10;
  const CVector before = Pos(this);
  bool left = ProbeWall(-1, length, true);
  bool right = ProbeWall(1, length, true);
  // A push away from the right wall may bring the left one into reach, so the left side is tried
  // again. If both sides push, the gap is too narrow to settle in and the position from before is
  // restored.
  if (!left && right) left = ProbeWall(-1, length, true);
  if (left && right) SetPos(this, before);
}

void CRuvak::Rotate(int32_t a, bool carry, int32_t offset) {
  if (a == 0 || mBailing) return;
  AxesFromMatrix();
  mForward = RotateAbout(mForward, mUp, a);
  mSide = RotateAbout(mSide, mUp, a);
  M3dUtils_ShrinkVector(&mForward);
  M3dUtils_ShrinkVector(&mSide);
  MatrixFromAxes();
  // offset is the part of the turn that the velocity does not follow. The speed is set again
  // afterwards because the fixed-point rotation loses a little.
  if (carry && (a - offset) != 0) {
    const int32_t speed = Speed(mVelocity);
    mVelocity = WithLength(RotateAbout(mVelocity, mUp, a - offset), speed);
  }
}

void CRuvak::AlignToSurface(const int16_t normal[3], int tilt) {
  const CVector n = Normal(normal);
  const int32_t into = Geom_DotProduct(mVelocity, n);
  if (into < 0) {
    // Motion into the surface is removed and replaced by a small drift off it, 205 / 4096 or about
    // 0.05 units.
    mVelocity = ProjectOntoPlane(mVelocity, normal) + n * 205 / 4096;
  }
  AxesFromMatrix();
  if (Geom_DotProduct(mForward, n) <= 0) return;
  // Pitch: the facing axis laid into the surface, the up axis made square to it again.
  CVector f = ProjectOntoPlane(mForward, normal);
  // Facing square into the surface there is no direction along it to pitch to.
  if (Speed(f) < 4096) return;
  M3dUtils_ShrinkVector(&f);
  const int32_t uf = Geom_DotProduct(mUp, f);
  CVector u = mUp - CVector{static_cast<int32_t>(int64_t{f.x} * uf / 4096), static_cast<int32_t>(int64_t{f.y} * uf / 4096),
                            static_cast<int32_t>(int64_t{f.z} * uf / 4096)};
  M3dUtils_ShrinkVector(&u);
  // Roll about the facing axis, the board's underside toward the surface.
  const int32_t roll = tilt == 0 ? 999 : 1024 - tilt;
  const CVector a = RotateAbout(u, f, roll), b = RotateAbout(u, f, -roll);
  mUp = Geom_DotProduct(a, n) >= Geom_DotProduct(b, n) ? a : b;
  M3dUtils_ShrinkVector(&mUp);
  mForward = f;
  mSide = Cross(mForward, mUp);
  M3dUtils_ShrinkVector(&mSide);
  mForward = Cross(mUp, mSide);
  M3dUtils_ShrinkVector(&mForward);
  MatrixFromAxes();
  AxesFromMatrix();
}

void CRuvak::Carve(int threshold) {
  if (mBailing) return;
  mCarveAmount = 0;
  if (mLaunchVector == CVector{0, 0, 0}) return;
  const int32_t g = Geom_SquareRoot(Geom_DotProduct(mLaunchVector, mLaunchVector));
  // The turn grows with the square of the slope's pull and shrinks with speed. A 45 degree slope
  // gives g of 71 and d of 5; with a threshold of 40 and a cruise speed of 322560 that becomes 7
  // at a standstill and 2 at cruise speed.
  int32_t d = (g * 3200 / 13000) * (g * 64) / 13000;
  const int32_t cruise = CruiseSpeed(this);
  int32_t speed = Speed(mVelocity);
  if (speed > cruise) speed = cruise;
  if (cruise > 0) d = static_cast<int32_t>(int64_t{d} * (int64_t{cruise} + threshold * 4096 - speed) / cruise);
  // The side is remembered for 10 ticks, which stops the carve from flipping back and forth around
  // the balance point.
  if (GGameClock - mCarveTime > 10) mCarveSide = 0;
  CVector sideOnPlane = ProjectOntoPlane(mSide, mSurfaceNormal);
  M3dUtils_ShrinkVector(&sideOnPlane);
  // Despite its name this vector runs across the slope, square to the pull, so the dot below is 0
  // when the side axis points straight up or down the slope.
  CVector downhill = Cross(mLaunchVector, Normal(mSurfaceNormal));
  M3dUtils_ShrinkVector(&downhill);
  const int32_t dot = Geom_DotProduct(sideOnPlane, downhill);
  if (dot >= 42) {
    if (mCarveSide != 2) {
      mCarveAmount = -d;
      mCarveSide = 1;
      mCarveTime = GGameClock;
    }
  } else if (dot <= -42) {
    if (mCarveSide != 1) {
      mCarveAmount = d;
      mCarveSide = 2;
      mCarveTime = GGameClock;
    }
  } else {
    mCarveSide = 0;
  }
}

void CRuvak::EaseUpAxis() {
  // While the normal stays the same, each step covers a quarter of the remaining way; step 24 sets
  // it exactly and later steps leave the axis alone. TrackNormal restarts the count when the
  // surface changes.
  if (mUprightCount > 24) return;
  const CVector n = Normal(mSurfaceNormal);
  if (mUprightCount == 24)
    mUp = n;
  else
    mUp = mEasedUp + (n - mEasedUp) / 4;
  M3dUtils_ShrinkVector(&mUp);
  RebuildFromUp(this);
  mEasedUp = mUp;
}

void CRuvak::TerrainEffects() {
  const int32_t s = Speed(mVelocity);
  const int t = mTerrain;
  if (t != 3 && t != 5 && t != 6) return;
  if (NumBits < 250 && s > 65536) {
    Bit_SetEmitDirection(CShortVector{mAngles[0], mAngles[1], mAngles[2]});
    Bit_SetEmitSpread(CShortVector{512, 4096, 0});
    Bit_SetSparkSize(1);
    if (t == 3) Bit_SetSparkStartRGB(128, 64, 32);
    if (t == 5) Bit_SetSparkStartRGB(2, 160, 32);
    if (t == 6) Bit_SetSparkStartRGB(160, 160, 160);
    for (int i = 0; i < 6; i++) {
      // Memory is checked before each spark, so the burst stops early when little is left.
      if (Mem_GetFreeBytes(1) <= 10000) break;
      CSpark* spark = new CSpark(Pos(this), 20, 0, s >> 16);
      spark->mVel += mVelocity;
    }
  }
  if (s > 65536) {
    const int power = t == 3 ? 16320 : t == 5 ? 9600 : 4480;
    int div = s >> 12;
    if (div > 64) div = 64;
    // Speed is above 16 units here, so div runs from 16 to 64 and cannot be zero. On terrain 3 the
    // value falls from 1020 to 255 as speed rises.
    VibratePad(this, 8, 1, power / div);
  }
}

void CRuvak::UpdatePushing() {
  if (mManual || mBrakeMode || !ZoneGrid.valid) return;
  // A kick plays as animation 1, then 3, then the riding animation 0, each starting when the one
  // before has finished.
  if (mAnim == 1 && AnimFinished()) {
    Run(this, 3);
    mSpeed = 81920;
  } else if ((mAnim == 3 || mAnim == 94) && AnimFinished()) {
    Run(this, 0);
  }
  if (mPhysicsState != PHYS_GROUND) return;
  if (mKickTimer > 0) mKickTimer--;
  const bool square = Held(this, PAD_SQUARE);
  const bool autoKick = AutoKick(this);
  if (!(square || autoKick) || mCrouchTurn) return;

  const int32_t speed = Speed(mVelocity);
  int32_t along = 0;
  if (speed > 0) {
    CVector dir = mVelocity;
    M3dUtils_ShrinkVector(&dir);
    along = Geom_DotProduct(mLaunchVector, dir);
  }
  // A negative value means the slope pulls against the motion; beyond 1228 it counts as too steep
  // to coast or to kick by button.
  const bool notSteep = along >= -1228;
  const bool kickAnim = mAnim == 0 || mAnim == 5 || mAnim == 6 || mAnim == 7;
  auto startKick = [&](int bonus) {
    mKickTimer = 20;
    mKickSound = 1;
    // The kick's bonus sets the speed it can reach. With a stat of 100, a bonus of 170 gives
    // 177737, about 43 units, and 220 gives 210651, about 51.
    mTopSpeed = (GetStat(STAT_SPEED) + bonus) * 184320 / 280;
    Run(this, 1, 0);
    mSpeed = 81920;
  };
  if (mKickTimer == 0) {
    // When the skater is fast enough, crouching or in animation 94, just the wait starts again.
    if ((notSteep && speed > mTopSpeed / 2) || mCrouch || mAnim == 94) {
      mKickTimer = 20;
    } else if (kickAnim) {
      startKick(170);
    }
  }
  if (speed < mTopSpeed && mPhysicsState != PHYS_VERT) {
    int k = 0;
    if (mAnim == 2 || mAnim == 3) {
      if (mFrame >= 11 && mFrame <= 15) k = square ? 8 : 4;
      if (mFrame > 10 && mKickSound) {
        SFX_Play(34, 8192, 0);
        mKickSound = 0;
      }
    } else if (mAnim == 94) {
      if (mFrame >= 16 && mFrame <= 19) k = 8;
    } else if (!(speed < 19969 && mForward.y >= 500)) {
      k = 1;
    }
    // Subtracted because the forward axis points against the travel.
    mAcceleration -= mForward * k;
  }
  if (autoKick) return;
  // kickAnim was read before the timed kick above, so with square held this one still replaces its
  // top speed with the higher one.
  if (square && notSteep && !mCrouch && mPhysicsState == PHYS_GROUND && kickAnim) startKick(220);
}

void CRuvak::StartPendingGroundTrick(int onGround) {
  if (mBailing || mR2GroundTrick || mManual || mPhysicsState == PHYS_VERT) return;
  if (mQueuedGroundTrick) {
    Log_Printf("Doing manual ground = %d\n", onGround);
    if (onGround) {
      mHalfTurns = 0;
      mOllieCount = 0;
    }
    mStartedOnGround = onGround;
    mManualFriction = 20;
    StartGroundTrick(this, mQueuedGroundTrick);
    mQueuedGroundTrick = 0;
    mTrickQueueHead = 0;
    mTrickQueueCount = 0;
    memset(mPressRing, 0, sizeof(mPressRing));
  }
  // Reached by a manual that StartGroundTrick has just begun; other ground tricks end here.
  if (!mManual) return;
  // The manual's balance: angle, speed, time, tick, side.
  int32_t& angle = mManualBalance[0];
  int32_t& speed = mManualBalance[1];
  const int32_t time = mManualBalance[2];
  int32_t& tick = mManualBalance[3];
  const int32_t side = mManualBalance[4];
  const int m = GetStat(STAT_MANUALS);
  mInputReleased = 0;
  mManualStartPos = Pos(this);
  // The start speed is at least 0.3 of the stat, toward the manual's side. With m = 100 it is 30,
  // then 30 * 50 / 100 * 60 / 80 = 11 at time 0.
  const int32_t push = m * 3000 / 10000;
  if (side == 2) {
    if (speed > -push) speed = -push;
  } else {
    if (speed < push) speed = push;
  }
  speed = speed * ((200 - m) * 5000 / 10000) / 100 * ((time >> 12) + 60) / ((m * 6000 + 200000) / 10000);
  // What is left of tick goes onto the angle. It falls by 200 a step from 4000, so a manual begun
  // after 10 steps of the last one starts 2000 further out, half the limit.
  const int32_t magnitude = std::abs(angle) + tick;
  angle = speed < 0 ? -magnitude : magnitude;
  tick = 4000;
}

void CRuvak::UpdateManualBalance() {
  int32_t& angle = mManualBalance[0];
  int32_t& speed = mManualBalance[1];
  int32_t& time = mManualBalance[2];
  int32_t& tick = mManualBalance[3];
  const int32_t side = mManualBalance[4];
  const int m = GetStat(STAT_MANUALS);
  tick -= 200;
  if (tick < 0) tick = 0;
  AddBalancePoints(this);
  time += GFrameTicksScaled;

  const int32_t div = (m * 6000 + 200000) / 10000;
  // The lean feeds itself and speeds up with time. With m = 100 and time 0, an angle of 610 grows
  // by 610 / 61 * 30 / 80 = 3 at a nominal frame.
  angle += ((angle / ((m * 3300 + 280000) / 10000)) * ((time >> 12) + 30) / div * GFrameTimeFactor) >> 8;
  angle += (speed * ((time >> 12) + 30) / div * GFrameTimeFactor) >> 8;
  if (GCheatPerfectBalance) angle = 0;

  const bool up = Held(this, PAD_UP) || mStickY < -40;
  const bool down = Held(this, PAD_DOWN) || mStickY > 40;
  // Steering counts only after up and down have been let go once, so the press that began the
  // manual does not upset it.
  if (!Held(this, PAD_UP) && mStickY >= -40 && mStickY <= 40 && !Held(this, PAD_DOWN)) mInputReleased = 1;
  if (mInputReleased && (up || down)) {
    const int32_t step = (20 * GFrameTimeFactor) >> 8;
    if (up) speed -= step;
    if (down) speed += step;
  } else if (std::abs(speed) < (200 - m) * 1000 / 10000) {
    const int range = (800000 - 3300 * m) / 10000;
    speed = (range > 0 ? Util_Random(range) : 0) + (3300 * m - 800000) / 20000;
  } else {
    speed += Util_Random(4) - 2;
  }

  if (std::abs(angle) > 4000) {
    const int kind = mLandingBailKind ? mLandingBailKind : 6;
    // Past the limit toward the manual's own side the skater bails. Past it the other way the
    // board just comes down and the ride goes on, through the exit script if there is one.
    if (side != 2 && angle > 0) {
      StartBail(this, kind, 0);
    } else if (side == 2 && angle < 0) {
      StartBail(this, mLandingBailKind, 0);
    } else {
      EndManual();
      if (mExitScript)
        RunExitScript(this);
      else
        Run(this, 5);
    }
    angle = 0;
  }
}

void CRuvak::PlayLeanSlideSound() {
  if (mLeanSlidePlayed || !mCrouchTurn) return;
  // The lean calls this at its full frame.
  if (mAnim != 9 && mAnim != 10) return;
  const int32_t vx = mVelocity.x >> 12, vz = mVelocity.z >> 12;
  // Both values are in whole units, so a skater who is almost still makes no sound. The flag below
  // keeps it to one sound until it is cleared.
  if (vx >= -1 && vx <= 1 && vz >= -1 && vz <= 1) return;
  SFX_Play(232, 8192, 0);
  mLeanSlidePlayed = 1;
}

void UberFrig(CRuvak* s, int32_t x, int32_t y, int32_t z) {
  if (s->mNoMove) return;
  SCollisionLine line;
  const CVector p{x, y, z};
  if (SkaterLine(p, p + CVector{0, 8000 * 4096, 0}, &line)) {
    // With ground below, nothing is moved; the height and the lighting are brought up to date. The
    // 30 is the riding height.
    s->mHeightAboveGround = line.hitDistance - 30;
    s->UpdateLighting(line);
    return;
  }
  // The skater may have slipped under a surface, so the search starts 300 units above. mOldPos
  // moves as well, or the next movement test would run a line back through the floor.
  if (SkaterLine(p - CVector{0, 300 * 4096, 0}, p + CVector{0, 100 * 4096, 0}, &line)) {
    const CVector at = line.hitPoint - CVector{0, 30 * 4096, 0};
    SetPos(s, at);
    s->mOldPos = at;
    return;
  }
  const CVector snap = s->mSnapPos;
  // Puts back one axis at a time, x first and then z, so that motion along the other axis is kept
  // where there is ground.
  if (SkaterLine(CVector{snap.x, y, z}, CVector{snap.x, y + 400 * 4096, z}, &line)) {
    s->mPos[0] = snap.x;
    s->mOldPos.x = snap.x;
    return;
  }
  if (SkaterLine(CVector{x, y, snap.z}, CVector{x, y + 400 * 4096, snap.z}, &line)) {
    s->mPos[2] = snap.z;
    s->mOldPos.z = snap.z;
    return;
  }
  // No ground anywhere near: back to the last snapped spot, turned back at half the speed.
  SetPos(s, snap);
  s->mOldPos = snap;
  s->mVelocity.x = -s->mVelocity.x / 2;
  s->mVelocity.z = -s->mVelocity.z / 2;
}
