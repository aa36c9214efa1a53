#include "skater/skateranim.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Pc/geom.h"
#include "Pc/log.h"
#include "core/gamemain.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "core/spool.h"
#include "frontend/front.h"
#include "modes/career.h"
#include "render/m3d.h"
#include "render/model.h"
#include "skater/combo.h"
#include "skater/ground.h"
#include "skater/ruvak.h"
#include "skater/trickscript.h"
#include "skater/video.h"

using namespace skaterphys;

namespace {

constexpr int kGameHorse = 7;
constexpr int kHoldFrame = 19;
// Vertices that never move with their part: references to another part's vertex and
// screen-offset vertices.
constexpr uint8_t kFixedVertex = 0x12;
// The pivot of the visual spin, above the feet.
constexpr int32_t kPivot = 70;

bool OnGroundOrStopped(const CRuvak* s) { return s->mPhysicsState == PHYS_GROUND || s->mPhysicsState == PHYS_STOPPED; }
bool Crouched(const CRuvak* s) { return s->mCrouch != 0; }

// The crouch from its hold frame: up to 26 and back to hold 19.
void CrouchHold(CRuvak* s) { s->RunAnim(8, kHoldFrame, 26, kHoldFrame); }

// The idle roll, or the crouch hold while crouched.
void IdleOrCrouch(CRuvak* s) {
  if (Crouched(s))
    CrouchHold(s);
  else
    s->RunAnim(0);
}

void SetBoardOffset(CRuvak* s, int32_t offset) {
  s->mNollie[0] = offset;
  s->mPartOffset = offset;
}

void StopVoice(int32_t& voice) {
  if (voice == -1) return;
  SFX_Stop(voice);
  voice = -1;
}

// The roll sound of each terrain with its volume and pitch percent.
struct SRollSound {
  int sound;
  int volume;
  int pitch;
};
SRollSound RollSound(int terrain) {
  switch (terrain) {
    case 1: return {73, 100, 100};
    case 2: return {1, 100, 100};
    case 3: return {33, 100, 100};
    case 4: return {169, 100, 100};
    case 5: return {61, 40, 150};
    case 6: return {72, 100, 100};
    case 8: return {57, 100, 100};
    case 12: return {55, 100, 100};
    case 13: return {56, 100, 100};
    case 14: return {105, 100, 100};
    case 15: return {119, 100, 100};
    default: return {0, 100, 100};
  }
}

// The grind loop of a rail kind, -1 for an unknown kind.
int GrindSound(int kind, bool variant) {
  switch (kind) {
    case 0: return variant ? 206 : 11;
    case 1: return variant ? 12 : 209;
    case 2: return variant ? 207 : 211;
    case 3: return variant ? 208 : 212;
    default: return -1;
  }
}

// Per region: the board offset the region's board vertices hold, and the image it was
// applied to (a region loaded again starts from 0).
struct SRegionOffset {
  const uint8_t* image;
  int32_t offset;
};
SRegionOffset RegionOffsets[MAXPSXS];

// The weight tables by part id, for a positive (custom weight) and a negative (Kid mode)
// percent.
constexpr int16_t WeightTable[20] = {100, 100, 20, 100, 100, 20, 100, 100, 100, 20,
                                     100, 100, 20, 100, 100, 10, 0,   0,   0,   0};
constexpr int16_t KidWeightTable[20] = {80,  100, 100, 100, 100, 100, 100, 80,  80,  100,
                                        100, 100, 100, 100, 100, 250, 190, 190, 190, 0};

int16_t Scaled(int16_t v, int32_t perMille) { return static_cast<int16_t>(int64_t{v} * perMille / 1000); }

}  // namespace

// --- starting animations ---

void CRuvak::RunAnim(int anim, int first, int last, int hold) {
  ApplyPendingTurns();
  // A skater whose model came without an animation table plays none.
  if (AnimCount() == 0) return;
  mSpeed = 0x10000;
  mBalanceMode = 0;
  CSuper::RunAnim(anim, first, last, hold);
}

void CRuvak::ApplyPendingTurns() {
  // Past frame 15 the ground trick has turned the board round: once.
  if (mAnim == 130 && mFrame > 15 && mR2GroundTrick) {
    mR2GroundTrick = 0;
    mDrawMode ^= SKATER_FLAG_STANCE;
  }
  if (mPendingStanceFlip) {
    mPendingStanceFlip = 0;
    mFlipGrind = 0;
    mDrawMode ^= SKATER_FLAG_STANCE;
  }
  if (mPendingTurnAround) {
    // A half turn without a change of stance: facing and side reversed, up kept.
    mPendingTurnAround = 0;
    mFlipGrind = 0;
    mForward = -mForward;
    mSide = -mSide;
    for (int r = 0; r < 3; r++) {
      mOrientation.m[r][0] = static_cast<int16_t>(-mOrientation.m[r][0]);
      mOrientation.m[r][2] = static_cast<int16_t>(-mOrientation.m[r][2]);
    }
  }
}

// --- the animation that follows ---

void CRuvak::UpdateAnimTransitions() {
  if (mBailing) return;
  const bool crouched = Crouched(this);

  // The crouch and standing up from it.
  if (crouched && mAnim == 0) {
    RunAnim(8, 0, 26, kHoldFrame);
  } else if (!crouched && mAnim == 8) {
    if (HoldFrame() > 0)
      RunAnim(8, kHoldFrame, 0);
    else if (mFrame == 0)
      RunAnim(0);
  }

  const bool scriptless = mScriptFlag == 0;
  if (mManual && scriptless) {
    if (!mFinished || mAnimMode == ANIM_PINGPONG) return;
    QASSERT(OnGroundOrStopped(this), "not on ground whilst doing manual anim");
    const int side = mManualBalance[4];
    if (side == 1 || side == 2) {
      StartCombo(this);
      AwardTrick(this, side == 1 ? "MANUAL" : "NOSE MANUAL", 100, 1, -1);
    }
    // The pose is held, rocking between frame 5 and the frame the animation ended on.
    mAnimMode = ANIM_PINGPONG;
    mPingPongFirst = 5;
    mPingPongLast = mFrame;
    mPingPongStart = mFrame;
    mDirection = -1;
    mFinished = 0;
    mBalanceMode = 3;
    return;
  }
  if (!AnimOver()) return;

  switch (mAnim) {
    case 4:
    case 175:
      if (!crouched) RunAnim(14);
      break;
    case 5:
    case 25:
      IdleOrCrouch(this);
      break;
    case 8:
      QASSERT(0, "Crouch anim should never end\n");
      if (mFrame == 0) RunAnim(0);
      break;
    case 14:
      RunAnim(14);
      break;
    case 34: case 48: case 123: case 124: case 125: case 126: case 147: case 148: case 149:
    case 151: case 152: case 168: case 181:
      // The end of a trick's pose: back through the crouch.
      if (crouched)
        CrouchHold(this);
      else
        RunAnim(8, kHoldFrame, 0);
      break;
    case 130:
      // The next animation takes the trick's change of stance first.
      if (crouched)
        RunAnim(8, 0, 26, kHoldFrame);
      else
        RunAnim(0);
      mR2GroundTrick = 0;
      break;
    case 162:
    case 163:
      SetBoardOffset(this, mFrame > 0 ? BOARD_OFFSET_NOLLIE : 0);
      IdleOrCrouch(this);
      break;
    case 0:
      IdleOrCrouch(this);
      break;
    default:
      if ((mPhysicsState == PHYS_AIR || mPhysicsState == PHYS_VERT) && scriptless) RunAnim(14);
      break;
  }
}

// --- the turn lean ---

void CRuvak::UpdateLean() {
  const int64_t full = (mStickY > 30 || Held(this, PAD_DOWN)) ? 368640 : 184320;
  const int a = mAnim;
  if (mLean == 0) {
    if (a == 6 || a == 7) RunAnim(0);
    if (a == 9 || a == 10) CrouchHold(this);
    return;
  }
  if (a != 0 && (a < 6 || a > 10)) return;
  const bool second = (mLean > 0) != IsStance();
  const int64_t lean = std::abs(int64_t{mLean});
  // Turning with the stick pulled down crouches the lean as the jump's crouch does.
  if (!Crouched(this) && !mCrouchTurn) {
    const int anim = second ? 7 : 6;
    const int target = static_cast<int>(std::min<int64_t>(22, lean * 22 / full));
    const int frame = StepFrameTowards(a == anim ? mFrame : 0, target);
    RunAnim(anim, frame, frame);
    return;
  }
  const int anim = second ? 10 : 9;
  const int last = anim == 9 ? 15 : 12;
  const int target = static_cast<int>(std::min<int64_t>(last, lean * last / full));
  int frame;
  if (a == anim)
    frame = StepFrameTowards(mFrame, target);
  else if (a == anim - 3)
    frame = target;  // from the standing lean on the same side: at once
  else
    frame = StepFrameTowards(0, target);
  RunAnim(anim, frame, frame);
  if (frame == last) PlayLeanSlideSound();
}

// --- the nollie stance ---

void CRuvak::UpdateNollieStance() {
  if (OnGroundOrStopped(this) && mPhysicsState == mNollieState) {
    if (mNollieStateFrames < 2) mNollieStateFrames++;
  } else {
    mNollieStateFrames = 0;
  }
  mNollieState = mPhysicsState;
  if (mNollieStateFrames >= 2) mNollie[2] = mNollie[3] = 0;

  SPadButton* l2 = mPad ? &mPad->buttons[PAD_L2] : nullptr;
  if (!OnGroundOrStopped(this) || mBailing || mManual || mR2GroundTrick) {
    mNollie[1] = 0;
    SetBoardOffset(this, 0);
    if (l2) l2->pressed = 0;
    return;
  }
  if (!l2 || !l2->pressed) return;
  l2->pressed = 0;
  mNollie[1] = !mNollie[1];
  const int anim = Crouched(this) ? 163 : 162;
  if (mNollie[1]) {
    RunAnim(anim);
  } else {
    // Out of the stance: the shift played back from its end.
    RunAnim(anim, -1, 0);
    SetBoardOffset(this, 0);
  }
}

// --- the display rotation ---

void ApplyDisplayRotation(CRuvak* s) {
  if (!s) return;
  s->mDisplayMatrix = s->mOrientation;
  s->mDisplayPos = Pos(s);
  s->mDisplaySaved = 1;

  const bool scriptSpin = s->mScriptSpinTurns != 0;
  if (scriptSpin || s->mSpinMomentum[0] || s->mSpinMomentum[2]) {
    const int32_t x = (scriptSpin ? s->mScriptSpinAngle : s->mSpinMomentum[0]) & 0xFFF;
    const int32_t z = s->mSpinMomentum[2] & 0xFFF;
    SMatrix spin{};
    GeomFloat_AnglesToMatrixYXZ(CShortVector{static_cast<int16_t>(x), 0, static_cast<int16_t>(z)}, &spin);
    const CVector up{s->mOrientation.m[0][1], s->mOrientation.m[1][1], s->mOrientation.m[2][1]};
    const CVector pivot = Pos(s) + up * kPivot;
    SMatrix turned{};
    GeomFloat_MulRotation(&turned, &s->mOrientation, &spin);
    memcpy(s->mOrientation.m, turned.m, sizeof turned.m);
    const CVector newUp{s->mOrientation.m[0][1], s->mOrientation.m[1][1], s->mOrientation.m[2][1]};
    SetPos(s, pivot - newUp * kPivot);
  }
  if (s->mManualBalance[0] != 0) {
    GeomFloat_RotateMatrixX((s->mManualBalance[0] / 10 * 80 / 100) & 0xFFF, &s->mOrientation);
    s->AxesFromMatrix();
  }
  M3d_CalcObjectMatrix(s);
}

void UndoDisplayRotation(CRuvak* s) {
  if (!s || !s->mDisplaySaved) return;
  s->mOrientation = s->mDisplayMatrix;
  SetPos(s, s->mDisplayPos);
  s->mDisplaySaved = 0;
  s->AxesFromMatrix();
}

// --- model parts ---

int GetPartIndex(CRuvak* s, int partId) {
  if (!s) return 0;
  // A model without a part render order draws each part in its own id's place.
  if (!s->mUseAnimOrder) return partId >= 0 && partId < SUPER_PARTS ? partId : 0;
  for (int i = 0; i < SUPER_PARTS; i++)
    if (s->mRenderOrder[i] == partId) return i;
  QASSERT(0, "Part %d not found", partId);
  return 0;
}

void OffsetModelParts(CRuvak* s, int32_t offset) {
  if (!s || s->mRegion >= MAXPSXS) return;
  SRegionOffset& r = RegionOffsets[s->mRegion];
  const uint8_t* image = Regions[s->mRegion].image;
  if (r.image != image) r = SRegionOffset{image, 0};
  if (!image || r.offset == offset) return;
  const int32_t change = offset - r.offset;
  r.offset = offset;
  const int models = Spool_ModelCount(s->mRegion);
  for (int k = 0; k < 3; k++) {
    const int part = s->mPartIndex[k];
    if (part < 0 || part >= models) continue;
    SModel* m = Spool_Model(s->mRegion, part);
    if (!m) continue;
    SModelVertex* v = m->Vertices();
    for (int i = 0; i < m->vertexCount; i++)
      if (!(v[i].flags & kFixedVertex)) v[i].z = static_cast<int16_t>(v[i].z + change);
  }
}

// The renderer hands each skater's offset before drawing it: every skater's model is brought
// to it, so that whichever skater is drawn next holds the offset it was given.
void OffsetModelParts(int32_t offset) {
  for (CRuvak* s : GSkaters)
    if (s) OffsetModelParts(s, offset);
}

void ApplyWeight(CSuper* object, int percent, int undo) {
  if (!object || object->mRegion >= MAXPSXS) return;
  const int16_t* table = percent < 0 ? KidWeightTable : WeightTable;
  const int models = std::min(Spool_ModelCount(object->mRegion), SUPER_PARTS);
  for (int i = 0; i < models; i++) {
    const int t = object->mUseAnimOrder ? object->mRenderOrder[i] : i;
    if (t < 0 || t >= 20) continue;
    int32_t f = 1000 + table[t] * (std::abs(percent) - 100) * 10 / 100;
    if (f <= 0) continue;
    if (undo) f = 1000000 / f;
    if (f == 1000) continue;
    SModel* m = Spool_Model(object->mRegion, i);
    if (!m) continue;
    SModelVertex* v = m->Vertices();
    for (int k = 0; k < m->vertexCount; k++) {
      if (v[k].flags & kFixedVertex) continue;
      v[k].x = Scaled(v[k].x, f);
      v[k].z = Scaled(v[k].z, f);
      if (percent < 0 && t == 15) v[k].y = Scaled(v[k].y, f);
    }
  }
}

// --- pad rumble ---

int Skater_RumblePad(const CRuvak* s) {
  if (!s) return -1;
  int player = s->mPlayer;
  // HORSE: one skater serves both players; the rumble goes to the one whose turn it is.
  if (GGameType == kGameHorse) player ^= GHorsePlayer;
  if (player < 0 || player > 1) return -1;
  if (!GPlayerVibration[player] || Video_IsPlayback()) return -1;
  return player;
}

void VibratePad(CRuvak* s, int frames, int motor, int power) {
  const int pad = Skater_RumblePad(s);
  if (pad >= 0) Pad_SetMotor(pad, frames, motor, power);
}

// --- state sounds ---

void CRuvak::UpdateStateSounds() {
  int32_t& wallRide = mVoices[0];
  int32_t& grind = mVoices[1];
  int32_t& roll = mVoices[2];
  int32_t& wind = mVoices[3];
  const int state = mPhysicsState;

  if (state == PHYS_WALLRIDE) {
    if (wallRide == -1) wallRide = SFX_Play(15, 8192, 0);
  } else {
    StopVoice(wallRide);
  }

  if (state == PHYS_RAIL) {
    if (grind == -1) {
      const int sound = GrindSound(mRailKind, mRailSoundVariant != 0);
      QASSERT(sound >= 0, "Unknown rail type");
      if (sound >= 0) grind = SFX_Play(sound, 8192, 0);
    }
  } else {
    StopVoice(grind);
  }

  const int32_t k = GetStat(STAT_SPEED) + 500;
  const int32_t volumeScale = std::max<int32_t>(1, k * 184320 / 4480);
  const int32_t pitchScale = std::max<int32_t>(1, k * 184320 / 280);

  if (state == PHYS_GROUND || state == PHYS_STOPPED) {
    if (roll != -1 && (mTerrain != mRollTerrain || mBailing)) StopVoice(roll);
    if (roll == -1 && !mBailing) {
      const SRollSound r = RollSound(mTerrain);
      mRollTerrain = mTerrain;
      mRollVolumePercent = r.volume;
      mRollPitchPercent = r.pitch;
      roll = SFX_Play(r.sound, 8192, 0);
    }
    if (roll != -1) {
      const int64_t g = Geom_SquareRoot(Geom_DotProduct(mVelocity, mVelocity));
      const int32_t volume = static_cast<int32_t>(g * 0x1FA00 / volumeScale * mRollVolumePercent / 100);
      const int64_t pitch = std::min<int64_t>(1023, std::max<int64_t>(700, g * 0x20000 / pitchScale));
      mLastPitch = static_cast<int32_t>(pitch * mRollPitchPercent / 100);
      SFX_SetVolume(roll, volume, volume);
      SFX_SetPitch(roll, mLastPitch);
    }
  } else {
    StopVoice(roll);
  }

  if (state == PHYS_AIR || state == PHYS_VERT || state == PHYS_HANDPLANT) {
    if (wind != -1) {
      mWindVolume -= mWindVolume / 32;
      SFX_SetVolume(wind, mWindVolume, mWindVolume);
    } else {
      const int64_t speed = state == PHYS_HANDPLANT ? 300000 : Speed(mVelocity);
      mWindVolume = static_cast<int32_t>(((speed * 200 / volumeScale) & 0xFFFF) * 2 / 3);
      mLastPitch = static_cast<int32_t>(std::clamp<int64_t>(speed * 2048 / pitchScale, 400, 1023));
      wind = SFX_Play(7, mWindVolume, 0);
      SFX_SetPitch(wind, mLastPitch);
    }
  } else {
    StopVoice(wind);
  }
}
