/*
 * Runs the scripted objects of a level that move, turn, scale, sound, break and bounce. Each frame
 * AI steps the scaling, runs the script unless a wait is pending, steers towards the target and
 * lets Physics integrate the result. Once a script makes the object bouncy, AI hands the rest of
 * the frame to BounceStep, which stays idle until Platform_KnockBouncyObjects finds the skater's
 * path touching the object and calls Knock. The bounce ends in Settle and, after a short
 * countdown, Kill. Positions carry 12 fraction bits and angles have 4096 steps per turn.
 */
#include "objects/platform.h"

#include <cstdlib>

#include "Pc/geom.h"
#include "Pc/log.h"
#include "core/gamemain.h"
#include "core/sfx.h"
#include "core/spool.h"
#include "core/util.h"
#include "objects/item.h"
#include "objects/shatter.h"
#include "objects/trigcmd.h"
#include "objects/trigger.h"
#include "render/m3dcolij.h"
#include "render/m3dzone.h"
#include "render/model.h"
#include "skater/physics.h"
#include "skater/ruvak.h"
#include "skater/skateranim.h"

// 8 whole units a frame, added every frame; y grows downwards.
CVector GravityVector = {0, 0x8000, 0};

namespace {

CVector Position(const CItem* item) { return CVector{item->mPos[0], item->mPos[1], item->mPos[2]}; }

void SetPosition(CItem* item, const CVector& p) {
  item->mPos[0] = p.x;
  item->mPos[1] = p.y;
  item->mPos[2] = p.z;
}

// A turn wrapped into -2048..2048.
int32_t WrapTurn(int32_t a) {
  a &= 4095;
  return a > 2048 ? a - 4096 : a;
}

int16_t S16(int32_t v) { return static_cast<int16_t>(v); }

// Horizontal whole-unit length.
int32_t FlatLength(const CVector& v) { return CVector{v.x, 0, v.z}.Length(); }

}  // namespace

// ---- Life cycle ----

void CPlatform::Setup() {
  mCreator = pCurrentSkater;
  SetPSX(GTrackName);
  ObjectList_Insert(this, &EnvironmentalObjectList);
  // 0x0111 contains ITEM_HIDE, so the object starts hidden until script word 0x212F has chosen a
  // model, and ITEM_PLATFORM, which Platform_KnockBouncyObjects tests.
  mRenderFlags = static_cast<uint16_t>((mRenderFlags & ~ITEM_ANIMATED) | 0x0111);
  mBounceType = 402;
  mSoundPeriod = -1;
  mAttributes[0] = 32;
}

CPlatform::CPlatform(const void* record, int node) {
  Setup();
  // The record is 12 bytes of position, then 6 of angles, then the script words.
  mScriptPos = static_cast<const uint16_t*>(ReadAngles(ReadPosition(record)));
  mNode = static_cast<int16_t>(node);
  mRunning = 1;
}

CPlatform::CPlatform(const CVector& position) {
  Setup();
  SetPosition(this, position);
}

CPlatform* CPlatform::CPlatformAt(const CVector& position) { return new CPlatform(position); }

CPlatform::~CPlatform() {
  ObjectList_Unlink(this, &EnvironmentalObjectList);
  StopLoop();
}

void CPlatform::StopLoop() {
  if (mLoopVoice) SFX_Stop(mLoopVoice);
  mLoopVoice = 0;
}

int CPlatform::Hit(int value, const CVector&, CGameObject*) {
  mByteVar2D++;  // the hit count
  // Needs this attribute set and some strength left, so a broken object does not shatter twice.
  // With 10 left, a hit of 4 flashes it white and a further 6 breaks it.
  if (mAttributes[1] != 0 && mHitValue > 0) {
    mHitValue = S16(mHitValue - value);
    if (mHitValue > 0) {
      SetColourFade(3, 255, 255, 255);
    } else {
      // Kill only marks the object; a list pass deletes it later, so it can still be handed to
      // Shatter_Object.
      Kill();
      Shatter_Object(this, 0, 1);
    }
  }
  return 1;
}

// ---- Moving ----

void CPlatform::SetTarget(const CVector& target) {
  mReserved[0] = target.x;
  mReserved[1] = target.y;
  mReserved[2] = target.z;
}

void CPlatform::MoveTo(const CVector& target) {
  // A repeat of the stored target is ignored, so it does not restart a finished move.
  if (target == Target()) return;
  SetTarget(target);
  mScriptFlags |= PLATFORM_MOVING;
}

void CPlatform::MoveToIn(const CVector& target, int frames) {
  MoveTo(target);
  if (frames > 0) mVelocity = (target - Position(this)) / frames;
}

void CPlatform::ScriptEnded() {}

// ---- The script ----

void CPlatform::ScaleChange(int axisMask) {
  const int16_t delta = S16(NextWord());
  const int16_t frames = S16(NextWord());
  if (!(mRenderFlags & ITEM_SCALED)) {
    mRenderFlags |= ITEM_SCALED;
    for (int16_t& s : mScale) s = 4096;
  }
  // delta is a percentage of full size: 50 over 10 frames gives a step of 204, while 0 frames adds
  // all 2048 in one go.
  const int32_t step = frames != 0 ? delta * 4096 / (frames * 100) : delta * 4096 / 100;
  for (int i = 0; i < 3; i++) {
    if (!(axisMask & (1 << i))) continue;
    mScaleFrames[i] = frames;
    mScaleStep[i] = S16(step);
    mScale[i] = S16(mScale[i] + step);
  }
}

// Has to follow a change of mModel, because the collision flag belongs to the model; without a
// model the object stays open to collision.
void CPlatform::TakeModelCollision() {
  const SModel* model = Spool_GetItemModel(this);
  if (model && (model->flags & MF_NOCOLLIDE))
    mRenderFlags |= ITEM_NEVER_COLLIDED;
  else
    mRenderFlags &= static_cast<uint16_t>(~ITEM_NEVER_COLLIDED);
}

// Each case must read exactly its own operands, even unused ones as in 0x4303, or the next operand
// would be taken for a command. The result is 0 for the commands after which the script must not
// go on.
int CPlatform::DoScriptCommand(uint16_t word) {
  switch (word) {
    case 0x4205:
      Kill();
      return 0;
    case 0x4220: {
      const int32_t x = NextLong(), y = NextLong(), z = NextLong();
      MoveTo(CVector{x, y, z} << 12);
      return 1;
    }
    case 0x4221: {
      const int node = ReadOperand();
      CVector p;
      if (Trig_GetPosition(&p, node)) MoveTo(p);
      return 1;
    }
    case 0x4222: {
      const int32_t x = NextLong(), y = NextLong(), z = NextLong();
      MoveTo(Position(this) + (CVector{x, y, z} << 12));
      return 1;
    }
    case 0x4300:
      StepBack();  // halts here for good
      return 0;
    case 0x4301:
      mRenderFlags |= ITEM_HIDE;
      Kill();
      Shatter_Object(this, 0, 0);
      return 0;
    case 0x4302:
      for (int32_t& v : mCommandValues) v = S16(NextWord()) * 2048;
      mScriptFlags |= PLATFORM_FLAG_4302;
      return 1;
    case 0x4303:
      NextWord();
      return 1;
    case 0x4304:
      ScaleChange(7);
      return 1;
    case 0x4305:
      if (NextWord())
        mRenderFlags |= ITEM_DARK_PASS;
      else
        mRenderFlags &= static_cast<uint16_t>(~ITEM_DARK_PASS);
      return 1;
    case 0x4306:
    case 0x4307:
    case 0x4308:
      ScaleChange(1 << (word - 0x4306));
      return 1;
    case 0x4309: {
      mBounceType = S16(NextWord());
      if (mBounceType)
        mScriptFlags |= PLATFORM_BOUNCY;
      else
        mScriptFlags &= ~PLATFORM_BOUNCY;
      // Full box sizes, upper bound less lower, from which BounceStep works out how far the turned
      // box reaches; 0 without a model.
      const SModel* model = Spool_GetItemModel(this);
      for (int i = 0; i < 3; i++)
        mBoxExtent[i] = model ? static_cast<uint16_t>(model->box[2 * i] - model->box[2 * i + 1]) : 0;
      return 1;
    }
    case 0x4507: {
      const int id = S16(NextWord());
      StopLoop();
      mLoopVoice = SFX_Play(id, 8192, 0);
      mSoundPeriod = -1;
      return 1;
    }
    case 0x4508: {
      const int id = S16(NextWord());
      const int period = S16(NextWord());
      StopLoop();
      mSoundPeriod = period;
      mLoopVoice = SFX_PlayPositional(id, Position(this), 0);
      return 1;
    }
    case 0x4509:
      StopLoop();
      return 1;
    default:
      return CBaddy::DoScriptCommand(word);
  }
}

void CPlatform::SetScriptVariable(uint16_t word) {
  switch (word) {
    case 0x2123:
      mGravity = static_cast<uint8_t>(NextWord());
      return;
    case 0x2124:
      mModel = NextWord();
      TakeModelCollision();
      return;
    case 0x2127:
      mAngularVelocity.x = ReadValue();
      mAngularVelocity.y = ReadValue();
      mAngularVelocity.z = ReadValue();
      return;
    case 0x2128:
      mAngularAcceleration.x = ReadValue();
      mAngularAcceleration.y = ReadValue();
      mAngularAcceleration.z = ReadValue();
      return;
    case 0x212F: {
      const uint32_t checksum = static_cast<uint32_t>(NextLong());
      mModel = static_cast<uint16_t>(Spool_GetModel(checksum, mRegion));
      TakeModelCollision();
      mRenderFlags &= static_cast<uint16_t>(~ITEM_HIDE);
      return;
    }
    case 0x2134:
      mVelocity.x = ReadValue() << 12;
      mVelocity.y = ReadValue() << 12;
      mVelocity.z = ReadValue() << 12;
      return;
    case 0x2137:
      mAngles[0] = ReadValue();
      mAngles[1] = ReadValue();
      mAngles[2] = ReadValue();
      return;
    default:
      CBaddy::SetScriptVariable(word);
      return;
  }
}

int16_t CPlatform::GetScriptVariable(uint16_t word) {
  switch (word) {
    case 0x2200:
      QASSERT(0, "V_NOT_TROD_UPON_TIMER has been removed");
      return 0;
    default:
      return CBaddy::GetScriptVariable(word);
  }
}

// ---- The frame step ----

// Turns the roll towards the target roll (the bank of a steered platform).
void CPlatform::LevelRoll(int16_t targetRoll) {
  // The acceleration is an eighth of the shortest turn: from roll 4000 to 0 the difference wraps
  // to 96 and gives 12.
  const int32_t r = WrapTurn(targetRoll - mAngles[2]);
  if (r == 0)
    mAngularVelocity.z = 0;
  else
    mAngularAcceleration.z = S16((r * 32) >> 8);
}

// The velocity is changed before the position takes it, while the angles take the spin before its
// acceleration is added. Straight movers skip the decay. An unknown mode leaves the object
// unmoved.
void CPlatform::Physics() {
  mMotionScratch = CShortVector{0, 0, 0};
  const int mode = mAttributes[2];
  if (mode != PLATFORM_STRAIGHT && mode != PLATFORM_STEERED_BANKING && mode != PLATFORM_STEERED) {
    QASSERT(0, "unknown type in platform physics");
    return;
  }
  mVelocity += mAcceleration;
  if (mode != PLATFORM_STRAIGHT) mVelocity.Decay(mVelocityDecay);
  mVelocity.ZeroSmall();
  SetPosition(this, Position(this) + mVelocity);
  for (int i = 0; i < 3; i++) mAngles[i] = S16((mAngles[i] + (&mAngularVelocity.x)[i]) & 4095);
  mAngularVelocity += mAngularAcceleration;
  if (mode != PLATFORM_STRAIGHT) mAngularVelocity.Decay(mAngularDecay);
  mAngularVelocity.ZeroSmall();
}

void CPlatform::AI() {
  for (int i = 0; i < 3; i++)
    if (mScaleFrames[i] > 0) {
      mScaleFrames[i]--;
      mScale[i] = S16(mScale[i] + mScaleStep[i]);
    }
  mAcceleration = CVector{0, 0, 0};
  // Copied before the bit is cleared, so the signal stays visible for this frame and is counted
  // once.
  mSignal = mFrameFlags;
  if (mFrameFlags & 1) {
    mByteVar2C++;  // the signal count
    mFrameFlags &= static_cast<uint16_t>(~1);
  }
  if (mScriptFlags & PLATFORM_BOUNCY) {
    BounceStep();
    return;
  }

  if (mRunning) {
    if (mWaitFrames > 0)
      mWaitFrames--;
    else
      RunScript(mScriptPos);
  } else {
    ScriptEnded();
  }

  const int mode = mAttributes[2];
  const CVector position = Position(this);
  if (mScriptFlags & PLATFORM_MOVING) {
    const CVector target = Target();
    const int32_t d = (target - position).Length();
    // Within mAttributes[0] units, one frame's travel for a straight mover, the object is put
    // right on the target, which avoids overshooting it. The plain steered mode keeps its velocity
    // and runs on as it decays.
    if (d <= static_cast<uint16_t>(mAttributes[0])) {
      SetPosition(this, target);
      if (mode == PLATFORM_STRAIGHT || mode == PLATFORM_STEERED_BANKING) mVelocity = CVector{0, 0, 0};
      mScriptFlags &= ~PLATFORM_MOVING;
    } else if (mode == PLATFORM_STRAIGHT) {
      CShortVector heading{};
      Util_GetAnglesTo(&heading, position, target);
      Util_VectorFromAngles(&mVelocity, static_cast<uint16_t>(mAttributes[0]), heading);
    } else {
      CShortVector heading{};
      Util_GetAnglesTo(&heading, position, target);
      // Nearer targets get a larger rate: 8 at 1000 units and the limit of 256 from 31 units
      // inwards. At 3000 units the quotient 2 is raised to 4. d cannot be 0 here, because it is
      // larger than an unsigned value.
      int32_t rate = 8160 / d;
      if (rate > 256) rate = 256;
      if (rate < -256) rate = -256;
      if (rate >= 1 && rate <= 3) rate = 4;
      if (rate >= -3 && rate <= -1) rate = -4;
      const CShortVector angles{mAngles[0], mAngles[1], mAngles[2]};
      Util_GetAngleStep(angles, &mAngularVelocity, &mAngularAcceleration, heading, rate);
      // Keeps the model level; the climb of the heading goes into the acceleration alone.
      mAngles[0] = 0;
      Util_VectorFromAngles(&mAcceleration, static_cast<uint16_t>(mAttributes[0]), heading);
      if (mode == PLATFORM_STEERED_BANKING) {
        int32_t b = 0;
        if (mScriptFlags & PLATFORM_BOUNCING) {
          b = (heading.y - mAngles[1]) & 4095;
          if (b > 2048) b -= 4096;
          if (b < -1024) b = -1024;
          if (b > 1024) b = 1024;
        }
        // Half the yaw error, leaning the opposite way and at most an eighth of a turn: an error
        // of 600 gives -300, passed as 3796.
        LevelRoll(S16((-b >> 1) & 4095));
      }
    }
  } else if (mode == PLATFORM_STEERED_BANKING) {
    LevelRoll(0);
  }

  if (mGravity) mAcceleration += GravityVector;
  Physics();

  // 0 is excluded as well as -1 because it would be a division by zero.
  if (mSoundPeriod != -1 && mSoundPeriod != 0 && GLevelFrameCount % mSoundPeriod == 0)
    SFX_UpdatePositional(mLoopVoice, Position(this));
}

// ---- Bouncy objects ----

void CPlatform::Knock(CRuvak* skater, const CVector& skaterVelocity) {
  if (!(mScriptFlags & PLATFORM_BOUNCY) || (mScriptFlags & PLATFORM_BOUNCING)) return;
  const int32_t speed = FlatLength(skaterVelocity);
  mRenderFlags |= ITEM_NEVER_COLLIDED;
  mScriptFlags |= PLATFORM_BOUNCING;
  mBounceCount = 0;
  mBounceTarget.y = S16(Util_Random(4096));
  // A draw of 0 or 1 gives a quarter turn back or forward from the present angle.
  mBounceTarget.x = S16(Util_Random(2) * 2048 + mAngles[0] - 1024);
  mBounceTarget.z = S16(Util_Random(2) * 2048 + mAngles[2] - 1024);
  auto kickHard = [&]() {
    if (skater) VibratePad(skater, 2, 1, 180);
    mVelocity = CVector{skaterVelocity.x * 3 / 2, -0x50000, skaterVelocity.z * 3 / 2};
    // A half turn about one axis and none about the other would be upside down, so the other axis
    // takes its present angle instead.
    if (std::abs(mBounceTarget.x) == 2048 && mBounceTarget.z == 0) mBounceTarget.z = mAngles[2];
    if (mBounceTarget.x == 0 && std::abs(mBounceTarget.z) == 2048) mBounceTarget.x = mAngles[0];
  };
  switch (mBounceType) {
    case 1:
    case 3:
      SFX_Play(mBounceType == 1 ? 104 : 60, 8192, 0);
      if (skater) {
        Mech_PlayBailSounds(skater);
        VibratePad(skater, 6, 1, 120);
      }
      if (speed < 18) {
        // A slow knock topples it by a quarter turn.
        mBounceTarget.y = S16(Util_Random(1024) + mAngles[1] - 512);
        // Rounds to the nearest quarter turn: 700 becomes 1024, and 3800 passes the full turn and
        // becomes 0.
        mBounceTarget.x = S16((mAngles[0] + 512) & 0xC00);
        mBounceTarget.z = S16((mAngles[2] + 512) & 0xC00);
      }
      mVelocity = CVector{skaterVelocity.x, speed >= 40 ? -0x40000 : -0x20000, skaterVelocity.z};
      break;
    case 2:
      SFX_Play(106, 8192, 0);
      kickHard();
      break;
    case 4:
      if (skater) Mech_PlayBailSounds(skater);
      SFX_Play(82, 8192, 0);
      kickHard();
      break;
    case 5:
      kickHard();
      break;
    default:
      QASSERT(0, "unknown bouncy platform type");
      mVelocity = CVector{skaterVelocity.x, -0x40000, skaterVelocity.z};
      break;
  }
}

void CPlatform::Settle() {
  mAngles[0] = mBounceTarget.x;
  mAngles[2] = mBounceTarget.z;
  // Starts the ten frames after which BounceStep kills the object.
  mSettle = 10;
  mScriptFlags &= ~PLATFORM_BOUNCING;
}

void CPlatform::BounceSound() {
  int id = -1;
  switch (mBounceType) {
    case 1: id = 102; break;
    case 2: id = 106; break;
    case 3: id = 69; break;
    case 4: id = 80; break;
    case 5: id = 83; break;
    default: return;
  }
  if (mBounceType != 3) id += Util_Random(2);
  SFX_Play(id, 8192, 0);
}

void CPlatform::BounceStep() {
  // Tested before PLATFORM_BOUNCING, which Settle has already cleared; the other way round the
  // countdown would not run.
  if (mSettle > 0) {
    if (--mSettle == 0) Kill();
    return;
  }
  if (!(mScriptFlags & PLATFORM_BOUNCING)) return;

  // Spin towards the target angles, never slower than 40 while far from them.
  mBounceTarget.WrapAngles();
  const int16_t* target = &mBounceTarget.x;
  int16_t* spin = &mAngularVelocity.x;
  for (int i = 0; i < 3; i++) {
    // A 32nd of the way per frame: 640 off gives 20, raised to 40, while 30 off gives 0 and the
    // rest is left to Settle.
    int32_t s = (target[i] - mAngles[i]) >> 5;
    if (s >= -1 && s <= 1) s = 0;
    if (std::abs(s) < 40 && std::abs(mAngles[i] - target[i]) > 40) s = s < 0 ? -40 : 40;
    spin[i] = S16(s);
    mAngles[i] = S16((mAngles[i] + s) & 4095);
  }
  Geom_AnglesToMatrix(CShortVector{mAngles[0], mAngles[1], mAngles[2]}, &mOrientation);
  const int16_t(&m1)[3] = mOrientation.m[1];
  // Half the height of the turned box, in position units. Upright, with row {0, 4096, 0} and a box
  // 100 high, it is 204800, or 50 units.
  const int32_t reach = (std::abs(m1[0]) * mBoxExtent[0] + std::abs(m1[1]) * mBoxExtent[1] +
                         std::abs(m1[2]) * mBoxExtent[2]) >> 1;

  CVector v = mVelocity + CVector{0, 0x8000, 0};
  v.Decay(SDecayShifts{6, 6, 6});
  v.ZeroSmall();
  const CVector position = Position(this);
  CVector next = position + v;
  const int32_t hspeed = FlatLength(v);

  // Each hit bends the path and the next pass tries the new end point; only a pass without a hit
  // stores position and velocity. After three hits both keep their old values until the next
  // frame.
  for (int pass = 0; pass < 3; pass++) {
    SCollisionLine line{};
    line.start = position;
    line.end = next;
    M3dColij_InitLine(&line);
    M3dZone_QueryLine(&line, 0);
    if (!line.hitItem && v.y > 0) {
      // Falling: make sure the box does not sink into the ground below the next point.
      line = SCollisionLine{};
      line.start = CVector{next.x, next.y - reach, next.z};
      line.end = CVector{next.x, next.y + reach, next.z};
      M3dColij_InitLine(&line);
      M3dZone_QueryLine(&line, 0);
    }
    if (!line.hitItem) {
      SetPosition(this, next);
      mVelocity = v;
      return;
    }

    if (mBounceCount < 5) BounceSound();
    mBounceCount++;
    const CVector n{line.hitNormal[0], line.hitNormal[1], line.hitNormal[2]};
    // Mirrors v in the surface: falling at 10 units on level ground turns into rising at 10,
    // before the decay below.
    const int32_t twice = 2 * Geom_DotProduct(v, n);
    v.x -= Geom_FixedMul(twice, n.x);
    v.y -= Geom_FixedMul(twice, n.y);
    v.z -= Geom_FixedMul(twice, n.z);

    SDecayShifts shifts{2, 0, 2};
    // A rebound of 12 units a frame or more brings a new random yaw; the first hit also shifts
    // pitch and roll.
    if (std::abs(v.y) > 0xBFFF) {
      shifts = SDecayShifts{3, 2, 3};
      mBounceTarget.y = S16(Util_Random(4096));
      if (mBounceCount == 1) {
        const bool upright = mBounceType == 2 || mBounceType == 4;
        mBounceTarget.x = S16(mBounceTarget.x + Util_Random(2) * 2048 - 1024);
        if (upright && ((mBounceTarget.x == 2048 && mBounceTarget.z == 0) ||
                        (mBounceTarget.x == 0 && mBounceTarget.z == 2048)))
          mBounceTarget.x = S16(Util_Random(2) * 2048 - 1024);
        mBounceTarget.z = S16(mBounceTarget.z + Util_Random(3) * 1024 - 1024);
        if (upright && ((std::abs(mBounceTarget.x) == 2048 && mBounceTarget.z == 0) ||
                        (mBounceTarget.x == 0 && std::abs(mBounceTarget.z) == 2048)))
          mBounceTarget.z = S16(Util_Random(2) * 2048 - 1024);
        // hspeed was taken before the hit. A slow object drops the tumble chosen above and lies
        // down on the nearest quarter turn.
        if (hspeed < 18) {
          mBounceTarget.y = S16(Util_Random(1024) + mAngles[1] - 512);
          mBounceTarget.x = S16((mAngles[0] + 512) & 0xC00);
          mBounceTarget.z = S16((mAngles[2] + 512) & 0xC00);
        }
      }
    }
    v.Decay(shifts);
    v.ZeroSmall();
    if (mBounceCount > 18) {
      Settle();
      return;
    }
    // Moves the end point out along the normal by reach, so that the box rests on the surface
    // instead of sinking into it.
    next = CVector{line.hitPoint.x + Geom_FixedMul(n.x, reach), line.hitPoint.y + Geom_FixedMul(n.y, reach),
                   line.hitPoint.z + Geom_FixedMul(n.z, reach)};
  }
  if (mBounceCount >= 19) Settle();
}

// Tests the box swept by the skater from the previous position to the present one, grown by 20
// units each way, so a fast skater does not skip over an object between frames.
void Platform_KnockBouncyObjects(CRuvak* skater) {
  if (!skater) return;
  constexpr int32_t GROW = 81920;
  CVector lo = skater->mPreviousPosition, hi = lo;
  const int32_t now[3] = {skater->mPos[0], skater->mPos[1], skater->mPos[2]};
  int32_t* l = &lo.x;
  int32_t* h = &hi.x;
  for (int i = 0; i < 3; i++) {
    if (now[i] < l[i]) l[i] = now[i];
    if (now[i] > h[i]) h[i] = now[i];
    l[i] -= GROW;
    h[i] += GROW;
  }
  for (CGameObject* o = EnvironmentalObjectList; o;) {
    CGameObject* next = Obj_Next(o);
    CPlatform* p = static_cast<CPlatform*>(o);
    if ((o->mRenderFlags & ITEM_PLATFORM) && (p->mScriptFlags & PLATFORM_BOUNCY)) {
      // Set again on every call, because a model change by script can clear it.
      o->mRenderFlags |= ITEM_NEVER_COLLIDED;
      const SModel* model = (p->mScriptFlags & PLATFORM_BOUNCING) ? nullptr : Spool_GetItemModel(o);
      if (model) {
        bool overlap = true;
        for (int i = 0; i < 3 && overlap; i++) {
          const int32_t bmin = o->mPos[i] + model->box[2 * i + 1] * 4096;
          const int32_t bmax = o->mPos[i] + model->box[2 * i] * 4096;
          overlap = bmax >= l[i] && bmin <= h[i];
        }
        if (overlap) p->Knock(skater, skater->mVelocity);
      }
    }
    o = next;
  }
}
