#include "skater/air.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Pc/geom.h"
#include "Pc/log.h"
#include "core/gamemain.h"
#include "core/gameservices.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "core/util.h"
#include "modes/career.h"
#include "objects/camera.h"
#include "render/hierarchy.h"
#include "render/m3dcolij.h"
#include "render/m3dzone.h"
#include "skater/combo.h"
#include "skater/ground.h"
#include "skater/physics.h"
#include "skater/ruvak.h"
#include "skater/skateranim.h"

using namespace skaterphys;

// Until the panel provides them: an empty trick stack and no combo score.
QV_WEAK int Skater_TopTrickSpins(CRuvak*) { return -1; }
QV_WEAK int Skater_ComboScore(CRuvak*) { return 0; }

// Until the trick scripts run, starting one marks it as the running script.
QV_WEAK void StartTrickScript(CRuvak* s, const uint8_t* script) {
  s->mTrickInProgress = 1;
  s->mScriptFlag = 1;
  s->mScriptEnded = 0;
  s->mExitScript = nullptr;
  s->mRailOllieScript = nullptr;
  s->mScriptReturn = nullptr;
  s->mScript = script;
  s->mLandingBailKind = 0;
  s->mSpeed = 0x10000;
  s->mTrickPoints = 123;
  s->mTrickName = "Trick";
  s->mQueuedGroundTrick = 0;
}

namespace {

// Direction inputs: the pad's buttons or the stick beyond 40.
bool UpInput(const CRuvak* s) { return Held(s, PAD_UP) || s->mStickY < -40; }
bool DownInput(const CRuvak* s) { return Held(s, PAD_DOWN) || s->mStickY > 40; }

// Time up has been held for, -1 when it is not held.
int32_t UpHeldFor(const CRuvak* s) { return s->mUpHeldTime ? GGameClock - s->mUpHeldTime : -1; }

bool OnGround(const CRuvak* s) { return s->mPhysicsState == PHYS_GROUND || s->mPhysicsState == PHYS_STOPPED; }

// Turns the skater about its up axis without touching its velocity (spins in the air and the
// script's spin momentum; the pivot on the up axis stays where it is).
void Yaw(CRuvak* s, int32_t angle) {
  if (angle == 0) return;
  s->AxesFromMatrix();
  s->mForward = RotateAbout(s->mForward, s->mUp, angle);
  s->mSide = RotateAbout(s->mSide, s->mUp, angle);
  M3dUtils_ShrinkVector(&s->mForward);
  M3dUtils_ShrinkVector(&s->mSide);
  s->MatrixFromAxes();
}

int64_t Dot64(const CVector& a, const CVector& b) {
  return (int64_t{a.x} * b.x + int64_t{a.y} * b.y + int64_t{a.z} * b.z) >> 12;
}

// The script's spin momentum: per axis a remaining amount turned at a rate; only the turn about
// the up axis moves the skater, the others are shown by the display rotation.
void ScriptSpinMomentum(CRuvak* s) {
  for (int i = 0; i < 3; i++) {
    int32_t& r = s->mSpinRemaining[i];
    if (r == 0) continue;
    const int32_t rate = s->mSpinRate[i];
    const int32_t step = (std::abs(rate) * GFrameTimeFactor) >> 8;
    int32_t turn;
    if (r < step) {
      turn = rate < 0 ? -r : r;
      r = 0;
    } else {
      r -= step;
      turn = (rate * GFrameTimeFactor) >> 8;
    }
    s->mSpinMomentum[i] += turn;
    if (i == 1) Yaw(s, turn);
  }
}

// L2 and R2 queue half turns in the air and in vert; true while one is turning.
bool HalfTurnSpins(CRuvak* s) {
  if (s->mPhysicsState != PHYS_AIR && s->mPhysicsState != PHYS_VERT) {
    s->mSpinInput = 0;
    return false;
  }
  if (!s->mSpinLock && s->mPad) {
    SPadButton& l2 = s->mPad->buttons[PAD_L2];
    SPadButton& r2 = s->mPad->buttons[PAD_R2];
    if (l2.pressed) {
      l2.pressed = 0;
      if (s->mSpinInput > 0) s->mSpinInput = 0;
      s->mSpinInput--;
    }
    if (r2.pressed) {
      r2.pressed = 0;
      if (s->mSpinInput < 0) s->mSpinInput = 0;
      s->mSpinInput++;
    }
  }
  if (s->mSpinInput == 0) return false;
  const int dir = s->mSpinInput > 0 ? 1 : -1;
  const int32_t step = dir * ((150 * GFrameTimeFactor) >> 8);
  Yaw(s, step);
  s->mHalfTurns += step;
  if (s->mHalfTurns >= 2048 || s->mHalfTurns <= -2048) {
    s->mHalfTurns -= dir * 2048;
    s->mSpinInput -= dir;
    if (!s->mHalfTurnBlock) s->mOllieCount++;
  }
  return true;
}

void TurnRate(CRuvak* s) {
  s->mTurnInput = 0;
  int32_t& rate = s->mTurnRate;
  bool left, right;
  int32_t e, h;
  if (!OnGround(s)) {
    const bool l1 = Held(s, PAD_L1), r1 = Held(s, PAD_R1);
    const bool l = Held(s, PAD_LEFT), r = Held(s, PAD_RIGHT);
    if (!l && !r) s->mAirTurnStart = GGameClock;
    // A direction only turns the skater in the air once it has been held a moment.
    const bool settled = GGameClock - s->mAirTurnStart >= 8;
    left = (l && settled) || l1;
    right = (r && settled) || r1;
    e = ((l1 || r1 ? 409600 : 40960) * GFrameTimeFactor) >> 8;
    if (s->mSpinLock) left = right = false;
    h = 655360;
    s->mCrouchTurn = 0;
    if (!left && !right && s->mStickX >= -19 && s->mStickX <= 19) {
      rate = 0;
      s->mLean = 0;
      return;
    }
  } else {
    left = Held(s, PAD_LEFT);
    right = Held(s, PAD_RIGHT);
    const int turning = s->mBoardTurning;
    e = ((turning == 0 ? 60 : turning == 1 ? 120 : 180) * 256 * GFrameTimeFactor) >> 8;
    if (s->mStickY > 30 || Held(s, PAD_DOWN)) {
      s->mCrouchTurn = 1;
      e *= 2;
      h = 368640;
      const int32_t speed = Speed(s->mVelocity);
      if (speed >= 4096) s->mAcceleration -= s->mVelocity / (speed >> 12);
    } else {
      s->mCrouchTurn = 0;
      h = 184320;
    }
    if (!left && !right) s->mLeanSlidePlayed = 0;
  }

  const int axis = s->mStickX;
  if (axis < -25 || axis > 25 || left) {
    if (left) {
      rate = std::max(rate - e, -h);
    } else if (right) {
      rate = std::min(rate + e, h);
    } else {
      // The stick sets a target rate; the rate closes on it faster the further away it is.
      const int32_t o = std::clamp(static_cast<int32_t>(int64_t{h} * axis / 128), -h, h);
      const int32_t u = std::max<int32_t>(1, (h >> 12) / 2);
      if (rate < o) {
        rate = static_cast<int32_t>(std::min<int64_t>(rate + e + int64_t{e} * ((o - rate) >> 12) / u, o));
      } else if (rate > o) {
        rate = static_cast<int32_t>(std::max<int64_t>(rate - (int64_t{e} * ((rate - o) >> 12) / u + e), o));
      }
    }
    s->mTurnInput = 1;
  } else if (right) {
    rate = std::min(rate + e, h);
  } else {
    rate -= s->mCrouchTurn ? rate / 2 : rate / 4;
    if (rate >= -2048 && rate <= 2047) rate = 0;
  }
  s->mLean = rate;
}

// Up and down tip the skater forward and back in the air, the same way on screen whichever way
// the skater faces its camera.
void Pitch(CRuvak* s) {
  s->mPitchRate = 0;
  if (s->mPhysicsState != PHYS_AIR || Held(s, PAD_SQUARE) || Held(s, PAD_CIRCLE)) return;
  const int32_t p = (20 * GFrameTimeFactor) >> 8;
  if (UpInput(s))
    s->mPitchRate = -p;
  else if (DownInput(s))
    s->mPitchRate = p;
  if (s->mPitchRate && s->mCamera) {
    const CVector cam{s->mCamera->mPos[0], s->mCamera->mPos[1], s->mCamera->mPos[2]};
    if (Dot64(s->mForward, Pos(s) - cam) > 0) s->mPitchRate = -s->mPitchRate;
  }
}

void PitchInAir(CRuvak* s) {
  s->AxesFromMatrix();
  const CVector pivot = Pos(s) + s->mUp * 70;
  CVector f = RotateAbout(s->mForward, s->mSide, s->mPitchRate);
  CVector u = RotateAbout(s->mUp, s->mSide, s->mPitchRate);
  M3dUtils_ShrinkVector(&f);
  M3dUtils_ShrinkVector(&u);
  // Never past level: the up axis keeps pointing up.
  if (u.y >= 1) return;
  s->mForward = f;
  s->mUp = u;
  s->MatrixFromAxes();
  SetPos(s, pivot - u * 70);
}

// Up presses in the press ring: the newest within 20 time units and one more within 35 of it.
void FindUpPresses(const CRuvak* s, int* first, int* second) {
  *first = *second = -1;
  for (int k = 1; k <= PRESS_RING_SIZE; k++) {
    const int i = (s->mPressIndex - k + 2 * PRESS_RING_SIZE) % PRESS_RING_SIZE;
    const SPressEntry& e = s->mPressRing[i];
    if (e.button == 0) continue;
    if (*first < 0) {
      if (GGameClock - e.time > 20) break;
      if (e.button == 1) *first = i;
    } else {
      if (s->mPressRing[*first].time - e.time > 35) break;
      if (e.button == 1) {
        *second = i;
        break;
      }
    }
  }
  QASSERT(!(*second >= 0 && *first < 0), "Second up press without a first");
}

void UsePress(CRuvak* s, int index) {
  if (index >= 0) s->mPressRing[index].button = 0;
}

// The skater lands or rides onto what the air movement met.
void LandOnHit(CRuvak* s, const SCollisionLine& line, const SSkaterFace& f) {
  const bool inJump = s->mPhysicsState == PHYS_JUMP;
  StepOnto(s, line);
  if (s->mBailing || !f.vert) {
    s->mTurnRate = 0;
    s->mQueuedGrindTrick = 0;
  }
  if (inJump && GGameClock - s->mJumpStartTime <= 30) return;
  s->mTerrain = f.terrain;
  SetPhysicsState(s, PHYS_GROUND);
  if (!s->mBailing) {
    Land(s, line.hitNormal);
    s->CheckSteepLanding(line.hitNormal);
    s->CheckLandingMidTrick();
    s->StartPendingGroundTrick(0);
  }
  s->mLandTime = GGameClock;
}

// A wall that cannot be ridden now: the skater bounces off it.
void WallBounce(CRuvak* s, const SCollisionLine& line, const SSkaterFace& f) {
  if (f.terrain == 7) SFX_Play(53, 8192, 0);
  if (f.terrain == 9) SFX_Play(40, 8192, 0);
  if (s->mDontStickTimer) {
    s->mDontStickTimer = 10;
    s->Rotate(Util_Random(2) ? -256 : 256, true, 0);
  }
  s->mSurfaceNormal[0] = s->mSurfaceNormal[2] = 0;
  s->mSurfaceNormal[1] = -4096;
  const CVector n = Normal(line.hitNormal);
  SetPos(s, line.hitPoint + n);
  SetPhysicsState(s, PHYS_AIR);
  s->mLeftGround = 1;
  s->AlignToSurface(line.hitNormal, 0);
  s->mVelocity += n / 4;
  if (Util_Random(3) == 0) {
    s->mVelocity.x += Util_Random(16384) - 8192;
    s->mVelocity.z += Util_Random(16384) - 8192;
  }
}

// A rideable wall met with the grind button down: a wall ride, or a bail when the approach is
// wrong or a trick is still running.
void TryWallRide(CRuvak* s, const SCollisionLine& line) {
  const CVector n = Normal(line.hitNormal);
  CVector hv{s->mVelocity.x, 0, s->mVelocity.z}, hn{n.x, 0, n.z};
  M3dUtils_ShrinkVector(&hv);
  M3dUtils_ShrinkVector(&hn);
  const int32_t headOn = std::abs(Geom_DotProduct(hv, hn));
  if (n.y > 3277 || headOn > 3546 || s->mUp.y >= -1500) {
    Log_Printf("...............New Bail..............\n");
    SetPos(s, s->mOldPos);
    StartBail(s, 0, 0);
    return;
  }
  if (!s->mTrickInProgress || s->mScriptEnded) {
    s->mTrickEnded = 1;
  } else {
    StartBail(s, 0, 0);
    s->mMidTrickLandings++;
  }
  if (s->mBailing) {
    SetPos(s, s->mOldPos);
    return;
  }
  QASSERT(s->mPhysicsState != PHYS_WALLRIDE, "Entering wallride, when already in it");
  SetPhysicsState(s, PHYS_WALLRIDE);
  AwardTrick(s, "WALL RIDE", 500, 1, -1);
  SFX_Play(179, 8192, 0);
  s->mLastWallRideTime = GGameClock;
  StepOnto(s, line);
  s->TryTurnAround();
  s->AxesFromMatrix();
  CVector f = ProjectOntoPlane(s->mForward, line.hitNormal);
  M3dUtils_ShrinkVector(&f);
  s->mForward = f;
  s->mUp = n;
  s->mSide = Cross(s->mForward, s->mUp);
  M3dUtils_ShrinkVector(&s->mSide);
  s->MatrixFromAxes();
  s->mVelocity = ProjectOntoPlane(s->mVelocity, line.hitNormal);
  memcpy(s->mSurfaceNormal, line.hitNormal, sizeof(s->mSurfaceNormal));
  s->mEasedUp = n;
  s->mUprightCount = 0;
  s->mScriptFlag = 0;
  // The animation by stance and by which way along the wall the skater travels.
  const int32_t along = Geom_DotProduct(s->mVelocity, Cross(CVector{0, -4096, 0}, n));
  if (s->IsStance())
    Run(s, along < 0 ? 36 : 35);
  else
    Run(s, along < 0 ? 35 : 36);
}

// Step 7 of the air step: the movement line and what it met.
void AirCollision(CRuvak* s) {
  const CVector from = s->mOldPos, to = Pos(s);
  SCollisionLine line;
  bool hit = from != to && SkaterLine(from, to, &line);
  if (hit && s->mPhysicsState != PHYS_JUMP) {
    const SSkaterFace f = Skater_FaceBits(line.hitFace);
    // A plain vert face is passed through from the air: it is ridden only from the ground.
    if (f.vert && !f.special) hit = SkaterLine(from, to, &line, true);
  }
  if (!hit) {
    s->mAcceleration += s->mGravity;
    return;
  }
  const SSkaterFace f = Skater_FaceBits(line.hitFace);
  const bool walkable = f.walkable && !(f.vert && f.special);
  const bool inJump = s->mPhysicsState == PHYS_JUMP;
  const SPadButton* grind = s->mPad ? &s->mPad->buttons[PAD_TRIANGLE] : nullptr;
  const bool grindLetGo = !grind || (!grind->held && grind->framesReleased >= 20);
  const bool land = walkable || !f.rideable || s->mBailing || grindLetGo || GGameClock - s->mLastWallRideTime <= 40;
  if (!land) {
    TryWallRide(s, line);
    return;
  }
  if (walkable || (f.vert && inJump)) {
    LandOnHit(s, line, f);
  } else if (f.vert) {
    s->EnterVertFromAir(line);
    if (s->mPhysicsState == PHYS_VERT) StepOnto(s, line);
  } else {
    WallBounce(s, line, f);
    return;
  }
  s->mJumpRamp = f.jumpRamp;
  if (s->mPhysicsState != PHYS_AIR) {
    s->mVelocity = ProjectOntoPlane(s->mVelocity, line.hitNormal);
    memcpy(s->mSurfaceNormal, line.hitNormal, sizeof(s->mSurfaceNormal));
    s->mUprightCount = 0;
    s->EaseUpAxis();
  }
}

}  // namespace

int JumpChargeCap(CRuvak* s) { return 15 - (s->GetStat(STAT_OLLIE) + s->GetStat(STAT_AIR)) / 20; }

int32_t JumpImpulse(CRuvak* s, int charge) {
  const int m = std::max(1, JumpChargeCap(s));
  const bool upright = std::abs(s->mUp.y) >= 2500;
  const int stat = s->GetStat(upright ? STAT_OLLIE : STAT_AIR);
  const int k1 = upright ? 540 : 900, k2 = upright ? 5000 : 3000;
  const int32_t a = (stat + k1) * k2 / 10000 - (stat * 3300 + 1470000) / 10000;
  const int32_t b = ((-k1 - stat) * k2 / 10000) * 1024 / 10;
  int32_t w = 3 * (b - (a * charge * 1024 / 10) / m);
  if (!upright) {
    // From a tilted face high above where the skater last stood upright: a bigger launch.
    const int32_t drop = (s->mLastUprightHeight - s->mLastGroundHeight) / 4096;
    if (drop > 500) w = (w * (std::min(drop, 700) - 300) / 200) * 150 / 100;
  }
  return w;
}

int32_t Skater_SpinTurn(CRuvak* s, int32_t t) {
  int spins = Skater_TopTrickSpins(s);
  if (spins < 0) spins = s->mOllieCount;
  // Past eleven spins the factor would turn the skater the other way: it stops at nothing.
  const int factor = std::max(0, 100 - 9 * spins);
  return t * (s->GetStat(STAT_SPIN) + 300) * 25 / 10000 * factor / 100;
}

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
      // Landed sideways: the skater is turned to face back along its path and knocked down.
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
  const int charge = Held(s, PAD_CROSS) ? s->mJumpCharge : 0;
  if (fall > slack + (charge ? 660 - 60 * charge : 0)) {
    StartBail(s, 0, 0);
    s->mCleanLanding = 0;
    s->mSloppyLanding = 0;
  } else if (fall > slack) {
    AwardTrick(s, "BIG DROP", 100 * charge - 1100, 0, -1);
  }
}

void CRuvak::CheckSteepLanding(const int16_t normal[3]) {
  if (mBailing || mPhysicsState == PHYS_VERT) return;
  const int32_t u = Geom_DotProduct(mUp, Normal(normal));
  if (u >= 2000 || mUp.y < -1999 || (mVelocity.y <= 150000 && u >= 200)) return;
  StartBail(this, 3, 0);
  // Pitched a quarter turn onto the face, sliding on along the old facing.
  const CVector facing = mForward;
  mForward = -mUp;
  mUp = facing;
  MatrixFromAxes();
  mVelocity = CVector{facing.x * 10, 0, facing.z * 10};
}

void CRuvak::CheckLandingMidTrick() {
  if (mBailing || GCheatKidMode) return;
  const bool spinning = mScriptSpinTurns != 0;
  if (!mTrickInProgress && !spinning) return;
  bool bail = false;
  if (spinning) {
    const int32_t a = mScriptSpinAngle & 0xFFF;
    bail = mScriptSpinRate > 0 ? a > 300 : a < 3796;
  }
  if (mTrickInProgress && !mScriptEnded) bail = true;
  if (!bail) return;
  StartBail(this, mLandingBailKind, 0);
  mLandingBailKind = 0;
  mMidTrickLandings++;
}

void CRuvak::EnterVertFromAir(const SCollisionLine& hit) {
  const SSkaterFace f = Skater_FaceBits(hit.hitFace);
  const int32_t up = UpHeldFor(this);
  if ((mJumpRamp && up < 0) || (up >= 0 && up < 5) || f.special) {
    SetPhysicsState(this, PHYS_VERT);
    return;
  }
  SetPhysicsState(this, PHYS_AIR);
  if (up >= 0) {
    const int32_t speed = Speed(mVelocity);
    mVelocity.x -= static_cast<int32_t>(int64_t{hit.hitNormal[0]} * (speed / 4) / 4096);
    mVelocity.z -= static_cast<int32_t>(int64_t{hit.hitNormal[2]} * (speed / 4) / 4096);
  }
  mJumpRamp = 0;
  if (!(mLeftGround && mTrickInProgress)) {
    StartCombo(this);
    Run(this, 14);
    mLeftGround = 1;
  }
}

void CRuvak::RightAfterFall() {
  AxesFromMatrix();
  mUp.y -= 500;
  if (mUp.y < -3596) mUp = CVector{0, -4096, 0};
  RebuildFromUp(this);
}

void CRuvak::LevelRollInAir() {
  AxesFromMatrix();
  CVector r = Cross(mForward, CVector{0, -4096, 0});
  if (Speed(r) < 4096) return;  // facing straight up or down: no roll to speak of
  M3dUtils_ShrinkVector(&r);
  const int32_t roll = Geom_DotProduct(mUp, r);
  if (roll > -42 && roll < 42) return;
  // Turn about the facing axis the way that brings the roll back toward level.
  const int32_t rate = Geom_DotProduct(Cross(mForward, mUp), r);
  int32_t a = 11;
  if ((roll > 0) == (rate > 0)) a = -a;
  mUp = RotateAbout(mUp, mForward, a);
  mSide = RotateAbout(mSide, mForward, a);
  M3dUtils_ShrinkVector(&mUp);
  M3dUtils_ShrinkVector(&mSide);
  MatrixFromAxes();
}

void DoPhysicsInAir(CRuvak* s) {
  QASSERT(s->mPhysicsState != PHYS_VERT, "P_O_I in DoPhysicsInAir");
  QASSERT(Pos(s) == s->mOldPos, "mOldPos wrong at start of DoInAirPhysics");
  if (s->mUpsideDownBailTimer > 0 && !s->mVert) {
    s->RightAfterFall();
    s->mUpsideDownBailTimer--;
  }
  Skater_PositionStep(s);
  if (s->mPitchRate) PitchInAir(s);

  const int32_t spin = (Skater_SpinTurn(s, s->mTurnRate >> 12) * GFrameTimeFactor) >> 8;
  s->Rotate(spin, false, 0);
  if (!s->mBailing) Skater_CountHalfTurns(s, spin);

  if (!s->mVert) s->LevelRollInAir();
  AirCollision(s);

  // Rising off a jump ramp: a vert face just under the board takes the skater into vert.
  if (s->mPhysicsState == PHYS_JUMP && s->mVelocity.y < 0 && GGameClock - s->mJumpStartTime <= 29 && !s->mBailing) {
    SCollisionLine line;
    const CVector p = Pos(s);
    if (SkaterLine(p, p - s->mUp * 128, &line) && Skater_FaceBits(line.hitFace).vert) s->EnterVertFromAir(line);
  }
}

void CRuvak::UpdateSteering() {
  ScriptSpinMomentum(this);
  if (HalfTurnSpins(this)) {
    mTurnRate = 0;
    mPitchRate = 0;
    return;
  }
  TurnRate(this);
  UpdateLean();
  Pitch(this);
}

void CRuvak::FireJump() {
  const int m = std::max(1, JumpChargeCap(this));
  int charge = mJumpCharge;
  const int from = mPhysicsState;
  mJumpArmed = 0;
  mLeftGround = 1;
  mFlipGrind = 0;
  mJumpSpeed = Speed(mVelocity);
  mWallie = 0;
  bool railOllie = false;

  if (from == PHYS_RAIL) {
    mScriptFlag = 0;
    mDontStickTimer = 5;
    mRailRecatchLock = 5;
    mGrinding = 0;
    mNoMove = 0;
    mTrickInProgress = 0;
    // On a rail the skater moves along it: its travel direction is the way it faces.
    if (Speed(mVelocity) > 0) {
      CVector travel = -mVelocity;
      M3dUtils_ShrinkVector(&travel);
      mForward = travel;
    }
    mUp = CVector{0, -4096, 0};
    RebuildFromUp(this);
    const int64_t along = Geom_DotProduct(mVelocity, mForward);
    mVelocity = CVector{static_cast<int32_t>(mForward.x * along / 4096), static_cast<int32_t>(mForward.y * along / 4096),
                        static_cast<int32_t>(mForward.z * along / 4096)};
    if (Held(this, PAD_RIGHT))
      Rotate(200, true, 0);
    else if (Held(this, PAD_LEFT))
      Rotate(-200, true, 0);
  }
  if (from == PHYS_WALLRIDE) {
    AwardTrick(this, "WALLIE", 200, 1, -1);
    mWallie = 1;
    charge = m;
    mAcceleration += Normal(mSurfaceNormal) * 2;
    mVelocity.y -= 61440;
  }
  if (from == PHYS_RAIL && mRailOllieScript) {
    StartTrickScript(this, mRailOllieScript);
    mRailOllieScript = nullptr;
    railOllie = true;
  }

  mVelocity.y += JumpImpulse(this, charge);
  mJumpCount++;
  if (charge < m) mPartialJumps++;
  mHalfTurns = 0;
  mOllieCount = 0;

  if (mPhysicsState != PHYS_VERT) {
    if ((from == PHYS_GROUND || from == PHYS_STOPPED) && mJumpRamp) {
      SetPhysicsState(this, PHYS_JUMP);
      mJumpStartTime = GGameClock;
    } else {
      SetPhysicsState(this, PHYS_AIR);
    }
  }
  if (mManual) {
    mTrickInProgress = 0;
    mScriptFlag = 0;
    if (mRailOllieScript) {
      StartTrickScript(this, mRailOllieScript);
      mRailOllieScript = nullptr;
      railOllie = true;
    }
  }

  mNollie[2] = 0;
  if (!mScriptFlag) {
    int first, second;
    FindUpPresses(this, &first, &second);
    const bool nollieStance = mNollie[1] != 0;
    if (nollieStance || (!mManual && first >= 0 && !mWallie)) {
      StartCombo(this);
      mHalfTurns = 0;
      mOllieCount = 0;
      if (first >= 0 && second >= 0) {
        mVelocity.y -= 20480;
        AwardTrick(this, "BONELESS", 250, 0, -1);
        Run(this, 145, 5);
        SFX_Play(180, 8192, 0);
        UsePress(this, first);
        UsePress(this, second);
      } else if (nollieStance) {
        Run(this, 175);
        UsePress(this, first);
        mNollie[2] = 1;
        if (RidesSwitch()) mNollie[3] = 1;
      } else {
        AwardTrick(this, "NO COMPLY", 200, 0, -1);
        Run(this, 216);
      }
      mTrickAwarded = 1;
    } else {
      StartCombo(this);
      Run(this, 4);
    }
  }
  if (!railOllie) Mech_LandSoundA(mTerrain);
  mLastJumpTime = GGameClock;
}

void CRuvak::HandleAnimEvents() {
  if (mBailing) return;
  const bool ground = OnGround(this);

  // The first frame back on the ground after being off it.
  if (ground && mLeftGround && mPrevPhysicsState != PHYS_GROUND) {
    if (!mManual) mScriptFlag = 0;
    mLeftGround = 0;
    Mech_LandSoundB(mTerrain);
    VibratePad(this, 2, 1, 255);
    if (!mManual) {
      if (mCrouch)
        Run(this, 25, 3);
      else
        Run(this, 5, 0);
      CheckLandingMidTrick();
    }
    mBoostFrames += std::min(20, Skater_ComboScore(this) / 100);
    if (!mManual) {
      LandCombo(this);
      mDust.Start(mTerrain, DUST_LAND);
    }
    mTrickInProgress = 0;
  }
  UpdateAnimTransitions();

  // The jump button: held it charges (and crouches on the ground), let go it fires.
  SPadButton* jump = mPad ? &mPad->buttons[PAD_CROSS] : nullptr;
  const int m = JumpChargeCap(this);
  if (jump && jump->held) {
    if (GCheatKidMode)
      mJumpCharge = m;
    else if (jump->framesHeld > 1 && mJumpCharge < m)
      mJumpCharge++;
    const bool locked = mJumpLock != 0;
    if (ground && !locked) {
      mJumpArmed = 1;
      if (!mCrouch && std::abs(mTurnRate) < 40960) {
        mTurnRate = 0;
        if (!mManual) Run(this, 8, 0, 26, 19);
      }
    } else if (mPhysicsState == PHYS_RAIL && !locked) {
      mJumpArmed = 1;
    } else if (mPhysicsState == PHYS_WALLRIDE) {
      if (locked) return;
      mJumpArmed = 1;
    }
    if (!locked) mCrouch = 1;
    return;
  }
  mJumpLock = 0;
  mCrouch = 0;
  if (mJumpArmed) {
    // A late ollie after rolling off an edge has 20 time units.
    if (mAirStartTime && GGameClock - mAirStartTime > 20) {
      mJumpArmed = 0;
    } else if (GState == 1 && !mNoMove && !mGrinding && mPhysicsState != PHYS_WALLRIDE && !mManual) {
      mJumpArmed = 0;
      Run(this, 0);
    } else {
      FireJump();
    }
  }
  mJumpCharge = 0;
}
