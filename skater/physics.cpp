/*
 * Runs one frame of a skater's physics, from timers, input and braking through the step for the
 * current state to the swept move and the final velocity. MainPhysicsLoop drives it and its order
 * matters: the axes are read from the matrix, mOldPos is saved, DoPhysicsState picks a new
 * position, and that position is then retried from mOldPos with collision before triggers are
 * touched and acceleration is added. The orientation is held twice, as the matrix and as the side,
 * up and forward axes, so code that edits the axes must write them back with MatrixFromAxes. State
 * changes go through SetPhysicsState, which does this itself. Vectors use 4096 = 1.0 and y grows
 * downward, so an upright up axis is (0, -4096, 0).
 */
#include "skater/physics.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Pc/geom.h"
#include "Pc/log.h"
#include "core/gamemain.h"
#include "core/gameservices.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "core/util.h"
#include "frontend/front.h"
#include "frontend/leveltable.h"
#include "modes/career.h"
#include "modes/netgame.h"
#include "modes/panel.h"
#include "modes/tag.h"
#include "objects/camera.h"
#include "objects/trigger.h"
#include "render/hierarchy.h"
#include "render/m3dcolij.h"
#include "render/m3dzone.h"
#include "skater/air.h"
#include "skater/combo.h"
#include "skater/grind.h"
#include "skater/ground.h"
#include "skater/ruvak.h"
#include "skater/trickinput.h"
#include "skater/wallride.h"

// The skater whose frame is running. MainPhysicsLoop sets it first and clears it last;
// TouchTriggers saves and restores it around its own query.
CGameObject* GCollisionSkater;
int32_t GPhysicsWallHit;
int32_t GPhysicsFloorHit;
int32_t GPhysicsUp[3] = {0, -4096, 0};

namespace {

constexpr int kGamePractice = 2;
constexpr int kGameSkate = 4;
constexpr int kGameHorse = 7;
constexpr int kGameTag = 9;
constexpr int kGameCareer = 1;

CVector Pos(const CRuvak* s) { return CVector{s->mPos[0], s->mPos[1], s->mPos[2]}; }
void SetPos(CRuvak* s, const CVector& v) {
  s->mPos[0] = v.x;
  s->mPos[1] = v.y;
  s->mPos[2] = v.z;
}

// Squaring with 4096 = 1.0 leaves the root 64 times too small, which the shift by 6 makes good.
// Results are therefore multiples of 64.
int32_t Speed(const CVector& v) { return Geom_SquareRoot(Geom_DotProduct(v, v)) << 6; }

// a x b with 4096 = 1.0.
CVector Cross(const CVector& a, const CVector& b) {
  // The products need 64 bits before the shift: two components of 65536 already multiply to 2^32.
  return CVector{static_cast<int32_t>((int64_t{a.y} * b.z - int64_t{a.z} * b.y) >> 12),
                 static_cast<int32_t>((int64_t{a.z} * b.x - int64_t{a.x} * b.z) >> 12),
                 static_cast<int32_t>((int64_t{a.x} * b.y - int64_t{a.y} * b.x) >> 12)};
}

// A line query from start to end against the level's zones.
bool QueryLine(const CVector& start, const CVector& end, SCollisionLine* line) {
  *line = SCollisionLine{};
  // The line was reset just above, so a hit left by an earlier query in a reused line can't be
  // taken for a new one.
  line->start = start;
  line->end = end;
  M3dColij_InitLine(line);
  M3dZone_QueryLine(line, 0);
  return line->hitItem != nullptr;
}

bool Crouched(const CRuvak* s) { return s->mCrouch != 0; }

// The skater's own animation start: full speed, then the animated object's.
void Run(CRuvak* s, int anim, int first = 0, int last = -1, int hold = -1) {
  s->mSpeed = 0x10000;
  s->RunAnim(anim, first, last, hold);
}

// Down counts on the buttons only without left or right, and on the stick only with no sideways
// tilt at all. Either source is enough by itself; no pad means no braking.
bool BrakeInput(const CRuvak* s) {
  if (!s->mPad) return false;
  const SPadButton* b = s->mPad->buttons;
  if (b[PAD_DOWN].held && !b[PAD_LEFT].held && !b[PAD_RIGHT].held) return true;
  return s->mStickY > 0 && s->mStickX == 0;
}

}  // namespace

int32_t Physics_Speed(const int32_t v[3]) { return Speed(CVector{v[0], v[1], v[2]}); }

int ReturnZero() { return 0; }

// --- axes ---

void CRuvak::AxesFromMatrix() {
  mSide = CVector{mOrientation.m[0][0], mOrientation.m[1][0], mOrientation.m[2][0]};
  mUp = CVector{mOrientation.m[0][1], mOrientation.m[1][1], mOrientation.m[2][1]};
  mForward = CVector{mOrientation.m[0][2], mOrientation.m[1][2], mOrientation.m[2][2]};
}

// Components are cut to 16 bits, so the axes have to be near unit length (4096) by now; a value
// past 32767 would wrap to the other sign.
void CRuvak::MatrixFromAxes() {
  const CVector* columns[3] = {&mSide, &mUp, &mForward};
  for (int c = 0; c < 3; c++) {
    mOrientation.m[0][c] = static_cast<int16_t>(columns[c]->x);
    mOrientation.m[1][c] = static_cast<int16_t>(columns[c]->y);
    mOrientation.m[2][c] = static_cast<int16_t>(columns[c]->z);
  }
}

// The axes are kept as side = forward x up, which makes the three columns a mirrored set. Negating
// the up column turns them into a proper rotation, the kind that angles can express.
void SetAnglesFromMatrix(CRuvak* s) {
  SMatrix m{};
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) m.m[r][c] = static_cast<int16_t>(c == 1 ? -s->mOrientation.m[r][c] : s->mOrientation.m[r][c]);
  CShortVector angles{};
  M3dUtils_MatrixToAngles(&angles, m);
  s->mAngles[0] = angles.x;
  s->mAngles[1] = angles.y;
  s->mAngles[2] = angles.z;
}

void CRuvak::UpdateScriptSpin() {
  if (mScriptSpinTurns == 0) return;
  const int32_t before = mScriptSpinAngle;
  mScriptSpinAngle += (mScriptSpinRate * GFrameTimeFactor) >> 8;
  // Multiples of 4096 crossed, counted with floor division so that both directions count.
  auto turn = [](int32_t a) { return a >= 0 ? a / 4096 : -((-a + 4095) / 4096); };
  // The turns left run down to 0 from either sign, one for each multiple of 4096 passed: an angle
  // going from 4000 to 4200 uses up one turn, from 4000 to 8200 two.
  int crossed = std::abs(turn(mScriptSpinAngle) - turn(before));
  while (crossed-- > 0 && mScriptSpinTurns != 0) mScriptSpinTurns += mScriptSpinTurns > 0 ? -1 : 1;
  if (mScriptSpinTurns == 0) {
    mScriptSpinAngle = 0;
    mScriptSpinRate = 0;
  }
}

// --- state changes ---

void SetPhysicsState(CRuvak* s, int state, int) {
  // Entering vert stores the forward axis with x and z reversed and y kept, lengthened from 4096
  // to 13000: facing (0, 0, 4096) gives (0, 0, -13000).
  if (state == PHYS_VERT) {
    s->mLaunchVector = CVector{-s->mForward.x * 13000 / 4096, s->mForward.y * 13000 / 4096,
                               -s->mForward.z * 13000 / 4096};
  }
  // Leaving a wall ride for the air rolls the skater a quarter turn about the forward axis, one
  // way or the other by stance, with animation 35 swapping the choice. The old side axis is copied
  // first because both branches overwrite it and still need it for the new up axis.
  if (s->mPhysicsState == PHYS_WALLRIDE && state == PHYS_AIR) {
    const CVector side = s->mSide;
    bool stance = s->IsStance();
    if (s->mAnim == 35) stance = !stance;
    if (!stance) {
      s->mSide = -s->mUp;
      s->mUp = side;
    } else {
      s->mSide = s->mUp;
      s->mUp = -side;
    }
  }
  s->MatrixFromAxes();
  s->mPrevPhysicsState = s->mPhysicsState;
  s->mPhysicsState = state;
}

void CheckTimeUp(CRuvak* s) {
  if (GGameType == kGamePractice || GGameType == kGameSkate) return;
  if (GGameClock <= s->mEndOfRunTime || GState != 0 || !NETGAME_MayEndRun()) return;
  // The range test on GLevel guards the table index. Failing it skips only the sound; the run
  // still ends.
  if (GGameType == kGameCareer && GLevel >= 0 && GLevel < LEVEL_TABLE_ROWS && GLevelTable[GLevel].competition)
    SFX_Play(160, 8192, 0);
  GameOver();
}

// --- braking ---

void Brake(CRuvak* s) {
  // Each condition here also ends a stop in progress: the skater goes back to PHYS_GROUND and the
  // mode to 0, so a bail or script can't leave him held in PHYS_STOPPED.
  const bool may = !s->mScript && !s->mR2GroundTrick && !s->mManual && !s->mBailing &&
                   (s->mPhysicsState == PHYS_GROUND || s->mPhysicsState == PHYS_STOPPED);
  if (!may) {
    if (s->mPhysicsState == PHYS_STOPPED) SetPhysicsState(s, PHYS_GROUND);
    s->mBrakeMode = 0;
    return;
  }
  const bool input = BrakeInput(s);
  if (s->mPhysicsState == PHYS_STOPPED && !input) SetPhysicsState(s, PHYS_GROUND);

  // The speed at which braking gives way grows with the slope. Flat ground (normal y -4096) gives
  // 0, raised to the minimum of 40960; a normal y of -2048 gives 2048 * 6144 / 208 = 60494. Only
  // the minimum allows PHYS_STOPPED below, so on steep ground the brake slows the skater but never
  // holds him.
  int32_t slope = -s->mSurfaceNormal[1];
  if (slope < 768) slope = 768;
  int32_t stop = (4096 - slope) * 6144 / 208;
  if (stop < 40960) stop = 40960;
  const int32_t v = Speed(s->mVelocity);

  if (s->mPhysicsState == PHYS_GROUND && input) {
    if (v > stop) {
      int32_t* c[3] = {&s->mVelocity.x, &s->mVelocity.y, &s->mVelocity.z};
      for (int32_t* p : c) {
        // The stick brakes in proportion to its tilt: at 64 it takes 4/128 of the velocity per
        // time unit (a factor of 256). The button takes a fixed 1/16.
        if (s->mStickY > 0)
          *p -= ((s->mStickY / 16) * *p / 128 * GFrameTimeFactor) >> 8;
        else
          *p -= ((*p >> 4) * GFrameTimeFactor) >> 8;
      }
    } else if (stop == 40960) {
      SetPhysicsState(s, PHYS_STOPPED);
      s->mVelocity = CVector{0, 0, 0};
    }
  }

  const bool keepsAnim = s->mAnim == 93 || s->mAnim == 95;
  // The mode runs 0 (idle), then 1 or 5 (slowing), 3 or 6 (ending animation) and 4 (held until
  // release). Modes 1 and 3 are for a crouched or fast skater, 5 and 6 for the rest.
  switch (s->mBrakeMode) {
    case 0:
      if (!input) return;
      if (v > stop) {
        if (Crouched(s) || v >= 196608) {
          if (!keepsAnim) Run(s, 131);
          s->mBrakeMode = 1;
        } else {
          if (!keepsAnim) Run(s, 49);
          s->mBrakeMode = 5;
        }
      }
      break;
    case 1:
    case 5:
      // The limit rises by 4096 with each animation frame, so a long brake ends at a higher speed:
      // with stop at 40960, frame 10 ends it below 81920. The animation then runs from the current
      // frame back to 0; the sound and dust need the brake to be still held.
      if (input && v >= stop + s->mFrame * 4096) break;
      {
        const int frame = s->mFrame;
        Run(s, s->mAnim, frame, 0);
        if (input) {
          if (s->mBrakeMode == 1) {
            SFX_Play(176 + Util_Random(2), 8192, 0);
            s->mDust.Start(s->mTerrain, DUST_BRAKE);
          } else if (frame > 4) {
            SFX_Play(2, 8192, 0);
          }
        }
        s->mBrakeMode = s->mBrakeMode == 1 ? 3 : 6;
      }
      break;
    case 3:
      if (s->AnimFinished()) {
        if (Crouched(s))
          Run(s, 8, 19, 26, 19);
        else
          Run(s, 8, 19, 0);
        s->mBrakeMode = 4;
      }
      break;
    case 4:
      if (!input) {
        s->mBrakeMode = 0;
        return;
      }
      break;
    case 6:
      if (s->AnimFinished()) {
        Run(s, 0);
        s->mBrakeMode = 4;
      }
      break;
    default:
      QASSERT(0, "Illegal Brake mode %d", s->mBrakeMode);
      return;
  }
  s->mKickTimer = 2;
}

// --- speed ---

void CRuvak::CapSpeed() {
  const int stat = GetStat(STAT_SPEED);
  const int32_t s = Speed(mVelocity);
  // At a stat of 0 the hard limit is 329142 and the soft one 256731. Above the hard limit the
  // velocity is scaled down to it; above the soft one it also loses 100/4096 per call, so a skater
  // over the hard limit takes both.
  const int32_t hard = (stat + 500) * 184320 / 280;
  const int32_t soft = (stat + 390) * 184320 / 280;
  if (s > hard) {
    mVelocity.x = static_cast<int32_t>(int64_t{mVelocity.x} * hard / s);
    mVelocity.y = static_cast<int32_t>(int64_t{mVelocity.y} * hard / s);
    mVelocity.z = static_cast<int32_t>(int64_t{mVelocity.z} * hard / s);
  }
  if (s > soft) {
    mVelocity.x -= static_cast<int32_t>(int64_t{mVelocity.x} * 100 / 4096);
    mVelocity.y -= static_cast<int32_t>(int64_t{mVelocity.y} * 100 / 4096);
    mVelocity.z -= static_cast<int32_t>(int64_t{mVelocity.z} * 100 / 4096);
  }
  int player = mPlayer == 1 ? 1 : 0;
  // In this game type the two auto-kick settings swap places when GHorsePlayer is 1.
  if (GGameType == kGameHorse) player = (player ^ GHorsePlayer) & 1;
  if (GPlayerAutoKick[player]) return;
  int32_t* c[3] = {&mVelocity.x, &mVelocity.y, &mVelocity.z};
  // Without auto-kick a slow skater is brought to rest. The snap to 0 under 16 is needed because
  // the division truncates: a component of 3 would lose 3 / 4 = 0 and never vanish.
  if (s <= 8191) {
    for (int32_t* p : c) {
      *p -= *p / 4;
      if (std::abs(*p) < 16) *p = 0;
    }
  } else if (s < 65536) {
    for (int32_t* p : c) *p -= *p / 32;
  }
}

// --- the other skater ---

void CRuvak::CollideWithOtherSkater() {
  CRuvak* other = mOtherSkater;
  QASSERT(other, "No other player to collide with");
  if (!other || mBailing || other->mBailing) return;
  const CVector d = Pos(other) - Pos(this);
  // Whole units, in 64 bits so that the squares of far-apart positions fit. Contact is closer than
  // 60 units.
  const int64_t dx = d.x >> 12, dy = d.y >> 12, dz = d.z >> 12;
  if (dx * dx + dy * dy + dz * dz >= 60 * 60) return;
  CVector n = Pos(other) - mOldPos;
  M3dUtils_ShrinkVector(&n);
  const int32_t a = Geom_DotProduct(mVelocity, n);
  const int32_t b = Geom_DotProduct(other->mVelocity, n);
  // a is this skater's speed toward the other, b the other's speed along the same direction, so b
  // > 0 means moving away. Nobody falls if they are parting. If only the other closes in, this one
  // bails; catching the other from behind bails the other; head-on, the slower one bails, and a
  // tie goes against the other.
  if (a <= 0 && b > 0) return;
  if (a <= 0) {
    StartBail(this, 0, 0);
  } else if (b > 0 || Speed(mVelocity) >= Speed(other->mVelocity)) {
    StartBail(other, 0, 0);
  } else {
    StartBail(this, 0, 0);
  }
}

// --- triggers ---

void CRuvak::TouchTriggers() {
  const CVector here = Pos(this);
  // Without movement there is no direction to normalize, and no trigger can have been crossed.
  if (here == mOldPos) return;
  CVector dir = here - mOldPos;
  M3dUtils_ShrinkVector(&dir);
  SCollisionLine line{};
  // The line starts 16 units behind the old position, so a trigger lying right at the start of the
  // move is still crossed.
  line.start = mOldPos - dir * 16;
  line.end = here;
  M3dColij_InitLine(&line);
  line.includeTriggers = 1;
  const int bit = 1 << (mPlayer == 1 ? 1 : 0);
  Trig_ClearTouchBits(bit);
  CGameObject* toucher = GCollisionSkater;
  GCollisionSkater = this;
  M3dZone_CollideLine(&line, 0);
  GCollisionSkater = toucher;
  Trig_RearmTriggers(bit);
}

// --- bailing ---

void CRuvak::DampWhileBailing() {
  if (!mBailing) return;
  mAcceleration.x = 0;
  mAcceleration.z = 0;
  mLipFlags[0] = mLipFlags[1] = 0;
  // Negative y is upward, so this takes away any rise.
  if ((mBailValue == 0 || mPhysicsState == PHYS_VERT) && mVelocity.y < 0) mVelocity.y = 0;
  // A damping of 0 means none and also keeps the division valid. Otherwise 1/mBailDamping of the
  // velocity goes per time unit, so larger values slow him less.
  if (mBailDamping) {
    mVelocity.x -= (mVelocity.x / mBailDamping * GFrameTimeFactor) >> 8;
    mVelocity.y -= (mVelocity.y / mBailDamping * GFrameTimeFactor) >> 8;
    mVelocity.z -= (mVelocity.z / mBailDamping * GFrameTimeFactor) >> 8;
  }
  // Distinct buttons pressed in the last 20 time units; an entry with button 0 is empty.
  int seen[PRESS_RING_SIZE];
  int g = 0;
  for (const SPressEntry& e : mPressRing) {
    if (e.button == 0 || !e.pressed || GGameClock - e.time >= 20) continue;
    bool dup = false;
    for (int k = 0; k < g; k++) dup = dup || seen[k] == e.button;
    if (!dup) seen[g++] = e.button;
  }
  // Mashing buttons speeds up the bail animation: three different buttons add 21845, a third of
  // normal speed. Repeats of one button count once.
  mSpeed = 0x10000 + g * 21845 / 3;
}

// --- the state handler ---

void DoPhysicsState(CRuvak* s) {
  // Each state has a bit, and an open gap is dropped once the skater is in a state whose bit is in
  // its flags. A manual uses 16 in place of 1, so a gap can tell it from plain riding. A bail
  // drops gaps with any flag set.
  uint32_t cancel;
  switch (s->mPhysicsState) {
    case PHYS_GROUND: cancel = s->mManual ? 16 : 1; break;
    case PHYS_AIR:
    case PHYS_VERT: cancel = 32; break;
    case PHYS_RAIL: cancel = 2; break;
    case PHYS_WALLRIDE: cancel = 4; break;
    default: cancel = 0; break;
  }
  if (s->mBailing) cancel = 0xFFFFFFFFu;
  for (SGapSlot& g : s->mGapSlots)
    if (g.checksum && (g.flags & cancel)) g = SGapSlot{};

  auto award = [s](SPendingGap& gap) {
    AwardTrick(s, gap.name, -gap.points, 2, gap.gap);
    Career_GapLanded(gap.gap);
    if (const uint16_t* links = Trig_GetLinksPointer(gap.node)) Trig_SendPulseToLinks(links);
    SFX_Play(161, 8192, 0);
  };
  // Pending slot 0 pays out for landing in a manual, slot 1 for landing on a rail; a gap of -1
  // marks an empty slot. Touching the ground empties all the slots, paid or not.
  if (s->mPhysicsState == PHYS_GROUND) {
    if (s->mManual && s->mPendingGaps[0].gap >= 0) award(s->mPendingGaps[0]);
    for (SPendingGap& g : s->mPendingGaps) g = SPendingGap{-1, 0, nullptr, 0, 0};
  } else if (s->mPhysicsState == PHYS_RAIL && s->mPendingGaps[1].gap >= 0) {
    award(s->mPendingGaps[1]);
    s->mPendingGaps[1] = SPendingGap{-1, 0, nullptr, 0, 0};
  }

  if (s->mAnim != 130) s->mR2GroundTrick = 0;

  switch (s->mPhysicsState) {
    case PHYS_GROUND: {
      s->mVert = 0;
      if (!s->mManual) s->mManualTrick = 0;
      s->mWallRideLock = 0;
      if (s->mBrakeMode == 0 && !s->mBailing && !s->mManual && s->mAnim != 130 && s->mPad &&
          s->mPad->buttons[PAD_R2].pressed) {
        // The press is used up here so that later code doesn't act on it again.
        s->mPad->buttons[PAD_R2].pressed = 0;
        SFX_Play(Util_Random(2) ? 175 : 174, 8192, 0);
        Run(s, 130);
        s->mR2GroundTrick = 1;
      }
      DoPhysicsOnGround(s);
      // An up axis y over 1000 means tipped more than about 14 degrees past horizontal. It must
      // last five ground steps in a row, since one better frame resets the count, before the
      // skater is thrown into the air and bailed.
      if (s->mPhysicsState == PHYS_GROUND && s->mUp.y > 1000) {
        if (++s->mUpsideDownFrames >= 5) {
          SetCameraMode(s->mCamera, CAM_MODE_TURNED_OVER);
          SetPhysicsState(s, PHYS_AIR);
          if (s->mVelocity.y < 0) s->mVelocity.y = 0;
          StartBail(s, 20, 0);
          s->mUpsideDownBailTimer = 40;
        }
      } else {
        s->mUpsideDownFrames = 0;
      }
      break;
    }
    case PHYS_AIR:
      DoPhysicsInAir(s);
      break;
    case PHYS_VERT:
      s->mVert = 1;
      DoPhysicsOnGround(s);
      break;
    case PHYS_JUMP:
      DoPhysicsInAir(s);
      if (s->mPhysicsState == PHYS_JUMP && GGameClock - s->mJumpStartTime > 25) SetPhysicsState(s, PHYS_AIR);
      break;
    case PHYS_RAIL:
      s->mVert = 0;
      DoPhysicsOnRail(s);
      break;
    case PHYS_WALLRIDE:
      s->mVert = 0;
      s->mWallRideLock = 0;
      DoWallRide(s);
      break;
    case PHYS_STOPPED:
      DoPhysicsOnGround(s);
      // The ground step still does its other work, but the position is put back so that a stopped
      // skater can't creep.
      SetPos(s, s->mOldPos);
      break;
    case PHYS_HANDPLANT:
      s->mVert = 0;
      DoHandplant(s);
      break;
    default:
      break;
  }
}

// --- the frame ---

void MainPhysicsLoop(CRuvak* s) {
  GCollisionSkater = s;
  s->mDust.Update(s);
  GPhysicsUp[0] = 0;
  GPhysicsUp[1] = -4096;
  GPhysicsUp[2] = 0;

  int32_t gravity = s->mGravityPercent * 130;
  // A hang time stat of 0 leaves gravity as it is (500 * 20 = 10000); at 100 the usual 13000
  // becomes 10400.
  if (s->mPhysicsState == PHYS_VERT) gravity = (500 - s->GetStat(STAT_HANGTIME)) * gravity * 20 / 10000;
  if (Career_IsCheatOn(CHEAT_SIM)) gravity = gravity * 150 / 100;
  if (Career_IsCheatOn(CHEAT_MOON)) gravity = gravity * 50 / 100;
  s->mGravity = CVector{0, gravity, 0};
  s->mLandingSlack = (s->GetStat(STAT_LANDING) + 200) * 1030 * 50 / 10000;

  s->mRunOut -= 5;
  if (s->mRunOut < 0) s->mRunOut = 0;
  for (int32_t* meter : {&s->mSpecialFill, &s->mSpecial}) {
    // A meter drains only once it has reached 4096, and drops straight to 0 when it falls below,
    // so a full meter works as a countdown.
    if (*meter >= 4096) {
      *meter -= 2 * GFrameTicksScaled;
      if (*meter < 4096) *meter = 0;
    }
  }

  const SPadButton* b = s->mPad ? s->mPad->buttons : nullptr;
  const bool up = b && (b[PAD_UP].held || s->mStickY < -40) && !b[PAD_LEFT].held && !b[PAD_RIGHT].held &&
                  s->mStickX >= -49 && s->mStickX <= 49;
  if (!up)
    s->mUpHeldTime = 0;
  else if (s->mUpHeldTime == 0)
    s->mUpHeldTime = GGameClock;

  s->mPrevVelocity = s->mVelocity;
  GPhysicsWallHit = 0;
  GPhysicsFloorHit = 0;

  Panel_SetPlayerNum(s == MechList ? 0 : 1);
  CheckTimeUp(s);
  s->UpdateScriptSpin();
  s->AxesFromMatrix();
  s->UpdateSteering();

  if (s->mPhysicsState != PHYS_AIR) {
    s->mLastHitter = nullptr;
    s->mUpsideDownBailTimer = 0;
  }
  // Rebuilt from zero each frame: the steps below add to it, and it goes into the velocity at the
  // end.
  s->mAcceleration = CVector{0, 0, 0};

  s->UpdatePushing();
  s->HandleAnimEvents();
  if (s->mPhysicsState != PHYS_WALLRIDE && (s->mAnim == 35 || s->mAnim == 36) && s->AnimFinished())
    Run(s, s->mPhysicsState == PHYS_GROUND ? 0 : 14);
  HandleTricks(s);
  Brake(s);
  if ((s->mAnim == 11 || s->mAnim == 12) && s->AnimFinished()) {
    if (Crouched(s))
      Run(s, 8, 19, 26, 19);
    else
      Run(s, 0);
  }

  s->mPrevPhysicsState = s->mPhysicsState;
  memcpy(s->mPrevMatrix, s->mOrientation.m, sizeof(s->mPrevMatrix));
  s->mPosBeforeOld = s->mOldPos;
  // This is the start point for the collision move, the trigger line and the stopped state's
  // reset, so nothing may move the skater between here and the state step, as the asserts check.
  s->mOldPos = Pos(s);
  s->UpdateStateSounds();
  QASSERT(Pos(s) == s->mOldPos, "mOldPos incorrect before main loop");

  const int speedStat = s->GetStat(STAT_SPEED);
  if (Crouched(s)) {
    s->mTopSpeed = (speedStat + 220) * 184320 / 280;
  } else if (s->mTopSpeed > (speedStat + 170) * 184320 / 280) {
    s->mTopSpeed -= 1;
  }

  if (s->mBoostFrames) {
    const int32_t speed = Speed(s->mVelocity);
    // Dividing by the speed in whole units gives a push of about 1.0 along the travel: at speed
    // 40960 the velocity is divided by 10. The test keeps the divisor from being 0.
    if (speed >= 4096) s->mAcceleration += s->mVelocity / (speed >> 12);
    s->mBoostFrames--;
  }

  UberFrig(s, s->mPos[0], s->mPos[1], s->mPos[2]);
  s->mSnapPos = Pos(s);
  QASSERT(Pos(s) == s->mOldPos, "mOldPos incorrect after UberFrig");

  if (!s->mBailing) {
    s->ClearBoardPartBits();
  } else if (s->mAnim == 46) {
    const int row = s->mSkaterId >= 0 && s->mSkaterId < 17 ? s->mSkaterId : 0;
    if (GSplatFrame[row] >= 0 && s->mFrame == GSplatFrame[row]) {
      s->QueueSplat(0, 100);
      s->mDust.Start(s->mTerrain, DUST_BAIL);
    }
  }

  if (!s->mFrozen) {
    DoPhysicsState(s);
    s->mStateTime += GFrameTicksScaled;
    s->DampWhileBailing();
  }

  if (s->mPhysicsState != PHYS_GROUND)
    s->mManual = 0;
  else if (!s->mManual)
    memset(s->mManualBalance, 0, sizeof(s->mManualBalance));

  if (GGameType == kGameTag && TagState == 2)
    Tag_CheckContact(s);
  else if (GSkaters[1])
    s->CollideWithOtherSkater();

  if (s->mPhysicsState == PHYS_GROUND || s->mPhysicsState == PHYS_STOPPED) {
    SCollisionLine line;
    // A tilted skater with something within 60 units along his up axis is set upright. Side comes
    // first, from the old forward, then forward from the new pair, because the old forward need
    // not be square to the new up. Shrinking restores the unit length that a skewed product lacks.
    if ((s->mUp.x || s->mUp.z) && QueryLine(Pos(s), Pos(s) + s->mUp * 60, &line)) {
      s->mUp = CVector{0, -4096, 0};
      s->mSide = Cross(s->mForward, s->mUp);
      M3dUtils_ShrinkVector(&s->mSide);
      s->mForward = Cross(s->mUp, s->mSide);
      M3dUtils_ShrinkVector(&s->mForward);
      s->MatrixFromAxes();
      s->AlignToSurface(line.hitNormal, 512);
      s->mUpsideDownFrames = 0;
    }
    int frames = 0;
    if (s->mAnim == 6 || s->mAnim == 7) frames = 22;
    if (s->mAnim == 9 || s->mAnim == 10) frames = 12;
    if (s->mTurnRate && frames) {
      const int sign = s->mTurnRate > 0 ? 1 : -1;
      const CVector start = Pos(s) + s->mUp * 100;
      // The sideways reach grows with the turn animation to 90 units: frame 11 of 22 probes 45. A
      // hit sets the frame back in proportion, so a wall at 30 units allows frame 7, and one
      // nearer than 60 also pushes the skater 2 units off it.
      const CVector end = start + s->mSide * (sign * s->mFrame * 90 / frames);
      if (QueryLine(start, end, &line)) {
        s->mFrame = static_cast<int16_t>(std::abs(line.hitDistance * frames / 90));
        if (line.hitDistance < 60)
          SetPos(s, Pos(s) + CVector{line.hitNormal[0] * 2, line.hitNormal[1] * 2, line.hitNormal[2] * 2});
      }
    }
  }

  if (!s->mNoMove && s->mPhysicsState != PHYS_HANDPLANT) {
    // The state step moved the skater without this sweep. Its result becomes the target and the
    // move is made again from the old position, so that walls in between can stop it.
    const CVector target = Pos(s);
    SetPos(s, s->mOldPos);
    s->MoveWithCollision(target.x, target.y, target.z);
  }
  if (s->mPhysicsState != PHYS_HANDPLANT) s->UpdateRailCatch();

  // Downward is positive, so the distance grows while he falls; any frame that isn't a fall, or is
  // in vert air, starts it over.
  if (s->mPhysicsState == PHYS_AIR && !s->mVert && s->mVelocity.y > 0)
    s->mFallDistance += s->mPos[1] - s->mOldPos.y;
  else
    s->mFallDistance = 0;

  s->TouchTriggers();

  if (s->mPhysicsState == PHYS_AIR || s->mPhysicsState == PHYS_VERT || s->mPhysicsState == PHYS_JUMP) {
    // Set on the first airborne frame and kept across changes between the three air states; 0
    // means not in the air.
    if (s->mAirStartTime == 0) s->mAirStartTime = GGameClock;
  } else {
    s->mAirStartTime = 0;
    // A changed gravity lasts only until the skater leaves the air states.
    s->mGravityPercent = 100;
    for (int32_t& m : s->mSpinMomentum) m = 0;
  }

  // Within about 22 degrees of upright.
  if (s->mUp.y < -3800) s->mLastUprightHeight = s->mPos[1];
  if (s->mPhysicsState == PHYS_GROUND) s->mLastGroundHeight = s->mPos[1];

  if (!s->mFrozen) {
    // Velocity takes the acceleration after the move and is limited straight away, so the next
    // frame starts from the limited value. A frozen skater drops the acceleration instead of
    // saving it up.
    s->mVelocity += CVector{(s->mAcceleration.x * GFrameTimeFactor) >> 8, (s->mAcceleration.y * GFrameTimeFactor) >> 8,
                            (s->mAcceleration.z * GFrameTimeFactor) >> 8};
    s->CapSpeed();
  } else {
    s->mAcceleration = CVector{0, 0, 0};
  }

  s->UpdateNollieStance();
  s->mWallProbe = 0;
  GCollisionSkater = nullptr;
}
