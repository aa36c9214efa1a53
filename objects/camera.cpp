/*
 * Drives the chase camera: an AI call smooths the tracked positions, builds a goal orientation
 * from the tripod's motion, bends it away from obstacles, eases the current orientation towards it
 * and publishes a view. FollowHeading or FreeHeading must set mGoal before Follow, which pitches
 * it, lets AvoidCollisions correct it and then slerps from the last orientation. Positions have 12
 * fraction bits, angles run 4096 to a turn and y grows downwards. The heat intro and death modes
 * place the camera themselves and share only the publishing step.
 */
#include "objects/camera.h"

#include <cstdio>
#include <cstdlib>

#include "Pc/geom.h"
#include "Pc/gte.h"
#include "Pc/log.h"
#include "Pc/qvstub.h"
#include "Pc/timer.h"
#include "core/gamemain.h"
#include "core/pad.h"
#include "core/util.h"
#include "frontend/front.h"
#include "frontend/leveltable.h"
#include "modes/contest.h"
#include "parkeditor/editorglobal.h"
#include "render/m3d.h"
#include "render/m3dcolij.h"
#include "render/m3dzone.h"
#include "skater/ruvak.h"
#include "skater/video.h"

SViewCamera GViewCameras[2];
int32_t GCurrentCameraIndex;

// An index other than 1 gives view 0, so the reference stays inside the array. PublishView picks
// its view by the same rule.
SViewCamera& Cam_CurrentView() { return GViewCameras[GCurrentCameraIndex == 1 ? 1 : 0]; }

int32_t CamViewDistance = 386;
int32_t CamViewPitch = 118;
int32_t CamViewHeight = -140;
int32_t CameraCount;

namespace {

// The constructor's view settings: height, pitch, distance.
constexpr int16_t kStartViewSettings[3] = {-140, 118, 386};

const CQuaternion kIdentity{0, 0, 0, 4096};

// a (x) b, the Hamilton product with a on the left.
CQuaternion Mul(const CQuaternion& a, const CQuaternion& b) {
  CQuaternion out;
  // Quaternion products do not commute: Mul(turn, goal) and Mul(goal, turn) turn about different
  // axes, and AvoidCollisions uses both forms.
  Quat_Multiply(&out, b, a);
  return out;
}
CQuaternion RotX(int32_t a) {
  CQuaternion q;
  Quat_RotationX(&q, a);
  return q;
}
CQuaternion RotY(int32_t a) {
  CQuaternion q;
  Quat_RotationY(&q, a);
  return q;
}
CQuaternion RotZ(int32_t a) {
  CQuaternion q;
  Quat_RotationZ(&q, a);
  return q;
}
CQuaternion Slerp(const CQuaternion& p, const CQuaternion& q, int32_t t) {
  CQuaternion out;
  Quat_Slerp(p, q, t, &out);
  return out;
}
SMatrix ToMatrix(const CQuaternion& q) {
  SMatrix m;
  Quat_ToMatrix(q, &m);
  return m;
}
CVector Apply(const SMatrix& m, const CVector& v) {
  CVector out;
  GeomFloat_ApplyMatrix(&m, v, &out);
  return out;
}
// Scales a quaternion to length 4096.
void NormaliseQuat(CQuaternion* q) {
  const int32_t len = Geom_SquareRoot(q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w);
  // A zero quaternion has no direction to keep, so it is left as it is instead of being divided by
  // zero.
  if (len <= 0) return;
  q->x = q->x * 4096 / len;
  q->y = q->y * 4096 / len;
  q->z = q->z * 4096 / len;
  q->w = q->w * 4096 / len;
}
CVector PositionOf(const CItem* o) { return CVector{o->mPos[0], o->mPos[1], o->mPos[2]}; }

// (a x b) of two short vectors through the coprocessor's outer product, unshifted.
CVector OuterNoShift(const CVector& a, const CVector& b) {
  // One operand goes on the diagonal of the rotation matrix and the other into IR, so a rotation
  // loaded there before is lost. Components are cut to 16 bits, which vectors of length 4096 fit.
  // The product of two such vectors is up to 4096 x 4096 long, which is why callers shift it down
  // by 12.
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) GteRotation[i][j] = 0;
  GteRotation[0][0] = static_cast<int16_t>(a.x);
  GteRotation[1][1] = static_cast<int16_t>(a.y);
  GteRotation[2][2] = static_cast<int16_t>(a.z);
  GteIR[0] = static_cast<int16_t>(b.x);
  GteIR[1] = static_cast<int16_t>(b.y);
  GteIR[2] = static_cast<int16_t>(b.z);
  Gte_OuterProductNoShift();
  return CVector{GteMAC[0], GteMAC[1], GteMAC[2]};
}

// A rotation with the given columns (each 4096 long), as a quaternion.
CQuaternion FromColumns(const CVector& c0, const CVector& c1, const CVector& c2) {
  SMatrix m{};
  const CVector* c[3] = {&c0, &c1, &c2};
  for (int j = 0; j < 3; j++) {
    m.m[0][j] = static_cast<int16_t>(c[j]->x);
    m.m[1][j] = static_cast<int16_t>(c[j]->y);
    m.m[2][j] = static_cast<int16_t>(c[j]->z);
  }
  CQuaternion q{0, 0, 0, 4096};
  Quat_FromMatrix(&m, &q);
  return q;
}

// Scales a slerp rate by the frame time: a factor of 256 leaves it unchanged, and 512 turns 311
// into 622.
int32_t Weight(int32_t rate) { return rate * GFrameTimeFactor / 256; }

// What the camera reads of its tripod. A tripod that is no skater (the park editor's bare
// object) stands upright on the ground with every flag clear.
struct STripodInfo {
  CRuvak* skater;
  int32_t state;
  CVector up;
  SMatrix matrix;
  int32_t vert, bailing, launched, trick;
};
STripodInfo TripodInfo(CGameObject* tripod) {
  STripodInfo t{};
  // The cast of a null tripod is null too, so a camera without a tripod gets the same upright
  // defaults as one on a bare object.
  t.skater = dynamic_cast<CRuvak*>(tripod);
  t.state = PHYS_GROUND;
  t.up = CVector{0, -4096, 0};
  Geom_IdentityRotation(&t.matrix);
  if (t.skater) {
    t.state = t.skater->mPhysicsState;
    t.up = t.skater->mUp;
    t.matrix = t.skater->mOrientation;
    t.vert = t.skater->mVert;
    t.bailing = t.skater->mBailing;
    t.launched = t.skater->mLaunch;
    t.trick = t.skater->mTrickInProgress;
  }
  return t;
}

// Runs one of the camera's own lines (camera-only faces, objects included); gives the hit
// distance in whole units, or -1 when clear, and the line's length (at least 1).
// A level without a zone grid (a bare sample level) has nothing to hit: the lines are clear.
int32_t CameraLine(const CVector& a, const CVector& b, bool cameraOnly, int32_t* length) {
  if (length) *length = 1;
  if (!ZoneGrid.valid) return -1;
  SCollisionLine line{};
  line.start = a;
  line.end = b;
  M3dColij_InitLine(&line);
  // The flag is global to the line queries, so it is cleared right after this one; left set, it
  // would change the queries that follow.
  if (cameraOnly) ColijCameraOnly = 1;
  M3dZone_QueryLine(&line, 1);
  ColijCameraOnly = 0;
  if (length) *length = line.length == 0 ? 1 : line.length;
  // A hit at the very start has distance 0, so callers must test for >= 0 and not for non-zero.
  return line.hitItem ? line.hitDistance : -1;
}

// (((L - d) x 4096 / L)^2) >> 12: 4096 for a hit at the start of the line.
int32_t Closeness(int32_t length, int32_t distance) {
  // The length must not be 0, which CameraLine sees to. A hit at 200 on a line of 800 gives 600 x
  // 4096 / 800 = 3072, squared and shifted 2304, so the push rises steeply as the obstacle gets
  // near.
  const int32_t f = (length - distance) * 4096 / length;
  return (f * f) >> 12;
}

// The camera module's generator.
struct SCameraRandom {
  int32_t a, b, c;
} CamRandom;

}  // namespace

// The first object of the camera list when it is a camera (checks may put others there).
CCamera* Camera_First() { return dynamic_cast<CCamera*>(CameraList); }

// The two fixed words are restored along with the seed, so the same seed gives the same sequence
// again.
void Camera_SeedRandom(int32_t seed) {
  CamRandom.a = 0x12B9B0A1;
  CamRandom.b = 0x0AA2FB3F;
  CamRandom.c = seed;
}

int32_t Camera_Random(int32_t n) {
  SCameraRandom& r = CamRandom;
  // The sums are done unsigned because they are meant to wrap, which signed arithmetic may not do.
  // The new a and b are each made from their own old value and d, so d must be ready first.
  const int32_t d = static_cast<int32_t>(static_cast<uint32_t>(r.b) +
                                         static_cast<uint32_t>(r.a) * static_cast<uint32_t>(r.c));
  r.c = d;
  r.a = static_cast<int32_t>((static_cast<uint32_t>(r.a) ^ static_cast<uint32_t>(d)) +
                             static_cast<uint32_t>(d >> 4));
  r.b = static_cast<int32_t>(static_cast<uint32_t>(r.b) + static_cast<uint32_t>(d >> 3) - 0x10101010u);
  // The low 16 bits act as a fraction of n: for n = 10 and low bits 0x8000 the result is 5. A
  // positive n gives 0 to n - 1, and the 64-bit product keeps a large n from overflowing.
  return static_cast<int32_t>((static_cast<int64_t>(n) * (d & 0xFFFF)) >> 16);
}

CCamera::CCamera(CGameObject* tripod, int16_t player) {
  QASSERT(tripod, "Bad tripod passed to camera");
  mTripod = tripod;
  mTarget = tripod;
  mTrackTripod = 1;
  mTrackTarget = 1;
  if (tripod) {
    mTripodPos = mPrevTripodPos = PositionOf(tripod);
    mTargetPos = mPrevTargetPos = PositionOf(tripod);
  }
  mZoom = 12;
  mSideProbes = -1;
  mStoredSetting1 = -1;
  mSidePush = 512;
  mStoredSetting2 = 784;
  mForwardProbes = 1384;
  mMode = CAM_MODE_FOLLOW;
  mFollowDistance = 0;
  // A large count keeps a new camera out of the window of 2 to 19 frames in which Follow turns
  // quickly after vert.
  mFramesSinceVert = 1000;
  mHeading = CVector{0, 0, 4096};
  mPlayer = static_cast<uint16_t>(player);
  const CRuvak* skater = dynamic_cast<const CRuvak*>(tripod);
  const SPad* pad = skater ? skater->mPad : nullptr;
  // The skater's pad decides the player and overrides the argument, which counts only when neither
  // pad matches.
  if (pad == &Pads[0]) {
    mPlayer = 0;
  } else if (pad == &Pads[1]) {
    mPlayer = 1;
  } else {
    Log_Printf("camera can't find pad number!, CCamera constructor\n");
  }
  // These settings are globals, so making a camera resets them for the other player's camera as
  // well.
  CamViewHeight = kStartViewSettings[0];
  CamViewPitch = kStartViewSettings[1];
  CamViewDistance = kStartViewSettings[2];
  mKind = CAMERA_KIND;
  mRenderFlags = ITEM_HIDE;
  PublishView();
  ObjectList_Insert(this, &CameraList);
  CameraCount++;
  mStateFlags &= static_cast<uint16_t>(~OBJ_SUSPENDABLE);
  mCollisionRadius = 0;
}

CCamera::~CCamera() {
  ObjectList_Unlink(this, &CameraList);
  CameraCount--;
}

int16_t& CCamera::SlotValue(int slot) {
  QASSERT(slot >= 0 && slot < 5, "bad colcheck index");
  // A bad slot lands on slot 4, which AvoidCollisions does not use, so it cannot disturb the
  // corrections in slots 0 to 3.
  return mSlotValue[slot >= 0 && slot < 5 ? slot : 4];
}
int16_t& CCamera::SlotPrevious(int slot) {
  QASSERT(slot >= 0 && slot < 5, "bad colcheck index");
  return mSlotPrevious[slot >= 0 && slot < 5 ? slot : 4];
}
int16_t CCamera::SlotAverage(int slot) {
  // Averaging the last two probe results spreads a sudden change over two updates of the slot: 0
  // followed by 300 gives 150 first.
  return static_cast<int16_t>((SlotPrevious(slot) + SlotValue(slot)) >> 1);
}

void CCamera::AI() {
  // PublishView chooses the view to write by this index, so it must be set before any path below
  // publishes.
  GCurrentCameraIndex = mPlayer;
  if (mTrackTripod && mTripod) {
    mPrevTripodPos = mTripodPos;
    const CVector p = PositionOf(mTripod);
    // Two thirds of the new position and one third of the old: from 0 towards 300 the first step
    // is 200. The motion the heading uses is the difference between these smoothed positions, and
    // mSnap makes them jump instead.
    mTripodPos = mSnap ? p : (p * 2 + mPrevTripodPos) / 3;
  }
  if (mTrackTarget && mTarget) {
    mPrevTargetPos = mTargetPos;
    const CVector p = PositionOf(mTarget);
    mTargetPos = mSnap ? p : (p * 2 + mPrevTargetPos) / 3;
  }
  // The work values start afresh from the settings in each call, so the pitch bias and the
  // close-up offsets below do not pile up from frame to frame.
  mWorkDistance = CamViewDistance;
  mWorkPitch = CamViewPitch;
  mLookOffset = CVector{0, CamViewHeight * 4096, 0};
  if (GamePaused) return;

  mFrameCount++;
  if (mZoomFrames > 0) {
    mZoom += mZoomStep;
    mZoomFrames--;
  }
  QASSERT(pCurrentViewport, "NULL pCurrentViewport in Camera::AI()");
  QASSERT(pCurrentViewport != reinterpret_cast<SViewport*>(-1), "-1 pCurrentViewport in Camera::AI()");
  if (pCurrentViewport && pCurrentViewport != reinterpret_cast<SViewport*>(-1))
    pCurrentViewport->projection = static_cast<uint16_t>(mZoom);

  CShortVector angles{};
  Util_GetAnglesTo(&angles, PositionOf(this), mTargetPos);
  mAngles[0] = angles.x;
  mAngles[1] = angles.y;
  mAngles[2] = angles.z;

  // The tracked tripod height follows upward motion by the vertical lead.
  CRuvak* skater = dynamic_cast<CRuvak*>(mTripod);
  if (skater && skater->mFreeFrames != 0 && mVerticalLead != 0) {
    // The count rises on frames of upward motion and falls on the others, so the lead is applied
    // only while the rise outweighs the fall. The sum grows by whole units of speed times the
    // lead: 10 units up with a lead of 100 adds 1000.
    mLeadCount += mTripod->mVelocity.y < 0 ? 1 : -1;
    mLeadSum += (-(mTripod->mVelocity.y) >> 12) * mVerticalLead;
    if (mLeadCount > 0) mTripodPos.y += mLeadSum;
  } else {
    mLeadSum = 0;
    mLeadCount = 0;
  }
  if (mTripod && mPitchBias != 0) {
    if (mTripod->mVelocity.y < 0) mWorkPitch -= mPitchBias;
    if (mTripod->mVelocity.y > 0) mWorkPitch -= mPitchBias / 2;
    // The mask brings a negative pitch back into one turn: 118 - 200 = -82 becomes 4014.
    mWorkPitch &= 4095;
  }

  const STripodInfo info = TripodInfo(mTripod);
  auto modeOne = [&] {
    // Upright is up.y = -4096, so a value above 100 means the skater is upside down in the air.
    if (mTripod && info.state == PHYS_AIR && info.up.y > 100) mMode = CAM_MODE_TURNED_OVER;
    // AvoidCollisions set mSettled in an earlier frame when the camera had come to rest. The
    // heading then restarts from the skater's orientation, in both smoothing values, so that no
    // old motion is blended in.
    if (mSettled) {
      mHeading = Apply(info.matrix, CVector{0, 0, -4096});
      mSmoothHeading = mPrevSmoothHeading = mHeading * 4096;
    }
    FollowHeading();
  };
  switch (mMode) {
    case CAM_MODE_FOLLOW:
      modeOne();
      break;
    case CAM_MODE_TURNED_OVER: {
      FollowHeading();
      // Follow runs here and again after the switch, so this mode takes two easing steps in a
      // frame.
      Follow(711);
      const STripodInfo now = TripodInfo(mTripod);
      if (now.state != PHYS_AIR && !now.bailing && now.up.y < 0) mMode = CAM_MODE_FOLLOW;
      modeOne();
      break;
    }
    case CAM_MODE_FIXED_POINT:
      FreeHeading();
      break;
    case CAM_MODE_HEAT_INTRO:
      // The step has set position and orientation itself, so the view is published at once; going
      // on to Follow would overwrite both.
      HeatIntroStep();
      PublishView();
      return;
    case CAM_MODE_DEATH:
      DeathCamStep();
      PublishView();
      return;
    default:
      QASSERT(0, "Unknown camera mode in switch!");
      break;
  }

  const bool moved = mTripodPos != mPrevTripodPos;
  int32_t rate;
  if (info.bailing) {
    rate = 311;
  } else if (mSettled) {
    // The fast rate lasts for one frame, since the flag is used up here. It swings the camera in
    // behind a skater that has come to rest.
    rate = 711;
    mSettled = 0;
  } else if (!moved || mSpeedValue < 4 || (info.state == PHYS_AIR && mFrameCount > 17)) {
    rate = 151;
  } else {
    rate = 311;
  }
  Follow(rate);

  // Follow has moved the camera, so the angles taken at the top no longer fit.
  Util_GetAnglesTo(&angles, PositionOf(this), mTargetPos);
  mAngles[0] = angles.x;
  mAngles[1] = angles.y;
  mAngles[2] = angles.z;

  if (mShakeAmplitude[0] || mShakeAmplitude[1] || mShakeAmplitude[2]) {
    const int32_t f = GLevelFrameCount;
    int32_t s[3];
    for (int i = 0; i < 3; i++)
      s[i] = Qvstub_FixedSin((mShakeFrequency[i] * f) & 4095) * mShakeAmplitude[i] / 4096;
    // The shake goes on after the easing and stays in mCurrent, so the next Follow eases away from
    // the shaken orientation.
    mCurrent = Mul(Mul(Mul(RotZ(s[2]), RotX(s[0])), mCurrent), RotY(s[1]));
    for (int i = 0; i < 3; i++) {
      const int32_t old = mShakeAmplitude[i];
      int32_t now = old < 0 ? old + mShakeDecay[i] : old - mShakeDecay[i];
      // The decay stops at zero instead of crossing it: 25 with a decay of 3 falls to 1 after
      // eight frames and to 0 on the ninth.
      if ((old < 0 && now > 0) || (old > 0 && now < 0)) now = 0;
      mShakeAmplitude[i] = static_cast<int16_t>(now);
    }
  }
  PublishView();
}

// The goal orientation from the heading along the tripod's motion: a look along the motion,
// straight down in vert air, smoothed over two frames.
void CCamera::FollowHeading() {
  if (!mTripod) return;
  const STripodInfo info = TripodInfo(mTripod);
  const CVector motion = mTripodPos - mPrevTripodPos;
  if (info.bailing) {
    mVertHold = 0;
    mCloseUpFrame = 0;
    mVertHeadingOn = 0;
  }
  // While turned over, the skater's own up would flip the view, so the world's up is used instead.
  const CVector up = mMode == CAM_MODE_TURNED_OVER ? CVector{0, -4096, 0} : info.up;
  const int32_t tilt = Geom_DotProduct(CVector{0, 4096, 0}, up);
  CShortVector angles{};
  Util_GetAnglesTo(&angles, CVector{0, 0, 0}, motion);
  CVector dir;
  Util_VectorFromAngles(&dir, 4096, angles);

  mFramesSinceVert++;
  const int32_t s = info.state;
  // The hold outlives the vert surface only through the air, vert and jump states; landing in
  // another state ends it.
  if (s != PHYS_AIR && s != PHYS_VERT && s != PHYS_JUMP) mVertHold = 0;
  // A tilt below 3572 of 4096 means the skater leans more than about 29 degrees from upright. Once
  // the vert heading is on, being in the air is enough to keep it.
  const bool vert = (std::abs(tilt) < 3572 && (s == PHYS_VERT || s == PHYS_HANDPLANT || mVertHold)) ||
                    (mVertHeadingOn && s == PHYS_AIR);
  if (vert) {
    mVertHold = 1;
    // This changes the skater, not the camera: a launched vert air is counted once, on the frame
    // the heading turns on.
    if (!mVertHeadingOn && info.launched && info.skater) info.skater->mVertAirCount++;
    mVertFrames++;
    // The first three frames still look along the motion; from the fourth the heading is straight
    // down, as +y is down.
    mHeading = mVertFrames < 4 ? dir : CVector{0, 4096 * 4096, 0};
    mVertHeadingOn = 1;
    mFramesSinceVert = 0;
  } else {
    const int32_t steep = std::abs(Geom_DotProduct(dir, up)) / 4096 * 4096;
    // Motion under 5 units is too short to give a steady direction, and motion within about 61
    // degrees of the up axis says little about where the skater is going, so both keep the old
    // heading. The heading is 4096 x 4096 long, and 8192000 is just under half of that.
    if (motion.Length() >= 5 && steep <= 8192000) mHeading = dir;
    mVertFrames = 0;
    if (std::abs(tilt) < 3572 && mVertHeadingOn) mFramesSinceVert = 0;
    mVertHeadingOn = 0;
  }

  mPrevSmoothHeading = mSmoothHeading;
  if (motion != CVector{0, 0, 0} && !mSettled)
    mSmoothHeading = (mPrevSmoothHeading + mHeading) >> 1;
  // In the first 12 frames the heading comes from the skater's forward axis whatever the motion,
  // and both smoothing values are overwritten so that nothing earlier lingers.
  if (info.skater && (info.skater == GSkaters[0] || info.skater == GSkaters[1]) && mFrameCount <= 12) {
    const CVector start = -info.skater->mForward * 4096;
    mHeading = mSmoothHeading = mPrevSmoothHeading = start;
  }

  // The smoothed heading is fed back, so a frame without a new direction goes on from it.
  mHeading = mSmoothHeading;
  const CVector h = mHeading >> 12;
  const CVector down = -up;
  // The second product leaves forward at right angles to down, so the heading's part along the up
  // axis drops out. A heading parallel to down would give a zero side, one more reason to keep
  // steep motion out.
  const CVector side = OuterNoShift(down, h) >> 12;
  const CVector forward = OuterNoShift(side, down) >> 12;
  mGoal = FromColumns(side, down, forward);
  mGoal = Mul(RotY(mYawOffset), mGoal);
}

// The heading of a fixed camera point or a free tripod: no vert heading, no start-up seeding.
void CCamera::FreeHeading() {
  const STripodInfo info = TripodInfo(mTripod);
  // Without a tripod the motion is zero, so the heading stays as it was.
  const CVector motion = mTripod ? mTripodPos - mPrevTripodPos : CVector{0, 0, 0};
  if (info.bailing) {
    mVertHold = 0;
    mCloseUpFrame = 0;
  }
  mVertHeadingOn = 0;
  const CVector up = mTripod ? info.up : CVector{0, -4096, 0};
  CShortVector angles{};
  Util_GetAnglesTo(&angles, CVector{0, 0, 0}, motion);
  CVector dir;
  Util_VectorFromAngles(&dir, 4096, angles);
  const int32_t steep = std::abs(Geom_DotProduct(dir, up)) / 4096 * 4096;
  if (motion.Length() >= 5 && steep <= 8192000) mHeading = dir;
  mPrevSmoothHeading = mSmoothHeading;
  if (motion != CVector{0, 0, 0}) mSmoothHeading = (mPrevSmoothHeading + mHeading) >> 1;
  mHeading = mSmoothHeading;
  const CVector h = mHeading >> 12;
  const CVector down = -up;
  const CVector side = OuterNoShift(down, h) >> 12;
  const CVector forward = OuterNoShift(side, down) >> 12;
  mGoal = FromColumns(side, down, forward);
  mGoal = Mul(RotY(mYawOffset), mGoal);
}

void CCamera::Follow(int32_t rate) {
  mPrevious = mCurrent;
  if (!mTripod) {
    // A fixed camera point looking at the target.
    CVector dir;
    Util_Normalize(&dir, mTargetPos - mTripodPos);
    // A look within about 7 degrees of vertical is nearly parallel to the y axis and would give a
    // product close to zero, so the x axis stands in for it.
    const CVector aux = std::abs(Geom_DotProduct(dir, CVector{0, 4096, 0})) >= 4064
                            ? CVector{4096, 0, 0}
                            : CVector{0, 4096, 0};
    CVector side = OuterNoShift(aux, dir) >> 12;
    GeomFloat_NormalizeVector(side, &side);
    const CVector down = OuterNoShift(dir, side) >> 12;
    CQuaternion look = FromColumns(side, down, dir);
    NormaliseQuat(&look);
    if (mSnap) {
      mCurrent = look;
      mSnap = 0;
    } else {
      // Goes about half of the remaining way in each call, without the frame-time scaling of
      // Weight.
      mCurrent = Slerp(mPrevious, look, 2047);
    }
    NormaliseQuat(&mCurrent);
    mPos[0] = mTripodPos.x;
    mPos[1] = mTripodPos.y;
    mPos[2] = mTripodPos.z;
    return;
  }
  const STripodInfo info = TripodInfo(mTripod);
  const CVector old = PositionOf(this);

  // Speed is sampled only on the ground and on rails, so in the air the distance keeps to the
  // speed at take-off.
  if (info.state == PHYS_GROUND || info.state == PHYS_RAIL) {
    for (int i = 5; i > 0; i--) mSpeedHistory[i] = mSpeedHistory[i - 1];
    CVector v = mTripod->mVelocity;
    // The cap of 100 units bounds the speed value at 60 and keeps the product with 3600 below
    // within 32 bits.
    if (v.Length() > 100) v = CVector{409600, 0, 0};
    mSpeedHistory[0] = Geom_SquareRoot(Geom_DotProduct(v, v)) * 64;
  }
  int32_t sum = 0;
  for (int32_t s : mSpeedHistory) sum += s;
  // Six entries of 10 units (40960) give 1204 after the division by 34, then 36120, then 24636,
  // and a speed value of 6.
  mSpeedValue = ((((sum / 6 / 34) * 60 / 2) * 3600 / 5278) >> 12);

  // Each call halves the gap to the work distance plus four times the speed, so at 386 and speed 6
  // it settles at about 410.
  mFollowDistance = (mFollowDistance + 4 * mSpeedValue + mWorkDistance) >> 1;
  int32_t back = -(mFollowDistance * 4096);

  if (mVertFrames > 3) {
    // Tilt down over the lip unless that view is blocked.
    const CQuaternion g = Mul(RotX(-450), mGoal);
    const CVector end = mTripodPos + Apply(ToMatrix(g), CVector{0, 0, -(mWorkDistance * 4096)});
    // A negative result means the line is clear; a blocked view leaves the goal untilted.
    if (CameraLine(mTripodPos, end, true, nullptr) < 0) mGoal = g;
  }

  if ((mVertHeadingOn && info.trick) || mCloseUpFrame > 0) {
    // The trick close-up: nearer and lower, growing with the square of the frame.
    AvoidCollisions();
    int32_t b = mCloseUpFrame;
    if (b == 0) mCloseUpSpeed = mSpeedValue;
    if (mCloseUpSpeed > 30) mCloseUpSpeed = 30;
    bool amounts = false;
    if (!mVertHeadingOn || (mVertHold && info.state != PHYS_AIR && info.state != PHYS_VERT)) {
      if (b < 1) {
        b = 0;
      } else if (mCloseUpFall == 0) {
        if (b > 7) b = 7;
        // The way out retraces the way in: starting at 7, the count becomes 8 and is lowered to 7
        // below, so the next frame uses 6, and so on down to 0.
        mCloseUpFall = b + 1;
      } else {
        b = mCloseUpFall - 1;
      }
      if (b == 0) {
        mCloseUpFall = 1;
        // The increment at the end of this branch turns -1 into 0, which ends the close-up.
        mCloseUpFrame = -1;
        mCloseUpOverrun = 0;
      }
      mCloseUpFall--;
      amounts = true;
    } else {
      mCloseUpFall = 0;
      if (b >= 7) {
        // These are the amounts of the formula below at b = 7 (49 x 8000 and 49 x 18000), so the
        // close-up holds where its growth ends.
        mLookOffset.y += mCloseUpSpeed * 392000 / 30;
        back += mCloseUpSpeed * 882000 / 30;
        mCloseUpOverrun++;
      } else if (b >= 0) {
        mCloseUpOverrun = 0;
        amounts = true;
      }
    }
    if (amounts) {
      mLookOffset.y += b * b * mCloseUpSpeed * 8000 / 30;
      // The distance is negative, so adding to it brings the camera nearer.
      back += b * b * mCloseUpSpeed * 18000 / 30;
    }
    mCurrent = Slerp(mPrevious, mGoal, Weight(222));
    mCloseUpFrame++;
  } else {
    bool boost = false;
    if (mJumpBoostFrames > 0) {
      mJumpBoostFrames--;
      boost = true;
    }
    // The pitch goes on before the probes because AvoidCollisions takes their directions from
    // mGoal.
    mGoal = Mul(RotX(mWorkPitch), mGoal);
    AvoidCollisions();
    if (info.launched) {
      if (info.state == PHYS_JUMP) {
        boost = true;
        mJumpBoostFrames = 20;
      } else if (info.state == PHYS_AIR) {
        mGoal = Mul(RotX(200), mGoal);
      }
    }
    int32_t weight;
    if (mFramesSinceVert > 1 && mFramesSinceVert < 20)
      weight = Weight(711);
    else if (boost)
      weight = Weight((20 - mJumpBoostFrames) * 260 / 20 + 51);
    else
      weight = Weight(rate);
    mCurrent = Slerp(mPrevious, mGoal, weight);
  }
  // During start-up the goal is taken over whole, so the camera does not swing in from an
  // unrelated orientation.
  if (mFrameCount < 12) mCurrent = mPrevious = mGoal;

  const SMatrix m = ToMatrix(mCurrent);
  const CVector pos = mTripodPos + Apply(m, CVector{0, 0, back});
  mPos[0] = pos.x;
  mPos[1] = pos.y;
  mPos[2] = pos.z;
  // The height offset is turned with the view and kept apart from mPos; PublishView adds it to get
  // the eye.
  mEyeOffset = Apply(m, mLookOffset);
  mVelocity = pos - old;
}

void CCamera::PublishView() {
  SViewCamera& view = GViewCameras[GCurrentCameraIndex == 1 ? 1 : 0];
  const CRuvak* skater = dynamic_cast<const CRuvak*>(mTripod);
  CVector eye;
  if (skater && skater->mPhysicsState == PHYS_WALLRIDE) {
    // The view stays fixed relative to the skater for the whole wall ride.
    eye = (mTripodPos + mSavedEyeOffset) >> 12;
    mCurrent = mSavedOrientation;
  } else {
    eye = (PositionOf(this) + mEyeOffset) >> 12;
    // Saved on each publish outside a wall ride, so the last view before the ride is the one that
    // gets frozen.
    mSavedOrientation = mCurrent;
    mSavedEyeOffset = eye * 4096 - mTripodPos;
  }
  const CVector look = (mTargetPos + mLookOffset) >> 12;
  view.position[0] = eye.x;
  view.position[1] = eye.y;
  view.position[2] = eye.z;
  view.lookAt[0] = look.x;
  view.lookAt[1] = look.y;
  view.lookAt[2] = look.z;
  Quat_ToMatrix(mCurrent, &view.orientation);
  GeomFloat_SetTranslation(&view.orientation, eye);
}

void CCamera::Reset() {
  const STripodInfo info = TripodInfo(mTripod);
  mHeading = Apply(info.matrix, CVector{0, 0, -4096});
  mSmoothHeading = mPrevSmoothHeading = mHeading * 4096;
  if (mTripod) mTripodPos = mPrevTripodPos = PositionOf(mTripod);
  GCurrentCameraIndex = mPlayer;
  FollowHeading();
  // Current, previous and held orientation must agree, or the next Follow would ease in from the
  // old view.
  mCurrent = mPrevious = mHeld = mGoal;
  mHolding = 1;
  mSettled = 0;
  PublishView();
}

void CCamera::ResetAfterDeath() {
  Reset();
  mMode = CAM_MODE_FOLLOW;
  // Ten updates with the velocity held at zero let the smoothed positions and the orientation
  // settle before the view is seen.
  for (int i = 0; i < 10; i++) {
    if (mTripod) mTripod->mVelocity = CVector{0, 0, 0};
    AI();
  }
  if (mTripod) mTripod->mVelocity = CVector{0, 0, 0};
}

void CCamera::Shake(const CVector&, int type) {
  struct SShake {
    int16_t amplitude[3];
    uint8_t decay[3];
    int16_t frequency[3];
  };
  // The columns are pitch, yaw and roll. A frequency of 600 repeats about every 7 frames, and a
  // new shake replaces what is left of the last one.
  static constexpr SShake kShakes[3] = {{{25, 0, 50}, {3, 0, 3}, {600, 0, 600}},
                                        {{0, 0, 30}, {3, 0, 3}, {600, 0, 600}},
                                        {{0, 0, 25}, {3, 0, 3}, {600, 0, 600}}};
  if (type >= 0 && type < 3) {
    for (int i = 0; i < 3; i++) {
      mShakeAmplitude[i] = kShakes[type].amplitude[i];
      mShakeDecay[i] = kShakes[type].decay[i];
      mShakeFrequency[i] = kShakes[type].frequency[i];
    }
  } else {
    QASSERT(0, "Unknown EShakeType!");
  }
  for (CGameObject* o = BaddyList; o; o = Obj_Next(o)) o->mFrameFlags |= 2;
  for (CGameObject* o = EnvironmentalObjectList; o; o = Obj_Next(o)) o->mFrameFlags |= 2;
}

int32_t CCamera::SetZoom(uint16_t zoom, uint16_t frames) {
  if (frames == 0) {
    mZoom = zoom;
    mZoomFrames = 0;
    return mZoom;
  }
  // From 12 to 100 in 8 frames the step is 11, and AI adds it once per frame. The return value is
  // this step, but the zoom itself when frames is 0.
  mZoomStep = (int32_t{zoom} - mZoom) / frames;
  mZoomFrames = frames;
  return mZoomStep;
}

void CCamera::StartHeatIntro() {
  mIntroFrame = 0;
  mMode = CAM_MODE_HEAT_INTRO;
  if (GContest.mHeat == 0 && GContest.mCurrent == 0) GContest.Reset();
  // The caption is taken down while its buffer is rewritten and points to it again once the text
  // is complete.
  GContest.mCaption = nullptr;
  GContest.mCaption2 = 0;
  const SLevelInfo& row = GLevelTable[GLevel >= 0 && GLevel < LEVEL_TABLE_ROWS ? GLevel : 0];
  snprintf(GContest.mCaptionBuffer, sizeof(GContest.mCaptionBuffer), "%.63s %.63s - HEAT %d", row.name,
           row.location ? row.location : "", (GContest.mHeat & 0xFF) + 1);
  GContest.mCaption = GContest.mCaptionBuffer;
}

void CCamera::HeatIntroStep() {
  const SLevelInfo& row = GLevelTable[GLevel >= 0 && GLevel < LEVEL_TABLE_ROWS ? GLevel : 0];
  if (mIntroFrame == 0) {
    // Settle the follow camera behind player 1's skater rolling forward, then start half as
    // far back.
    mMode = CAM_MODE_FOLLOW;
    CRuvak* s = GSkaters[0];
    // The velocity is lent to the skater so that the camera has motion to follow, and is zeroed
    // again after the ten updates.
    if (s) s->mVelocity = s->mForward * 20;
    for (int i = 0; i < 10; i++) UpdateObjectList(&CameraList);
    if (s) s->mVelocity = CVector{0, 0, 0};
    mMode = CAM_MODE_HEAT_INTRO;
    mFollowDistance = mWorkDistance / 2;
    const SMatrix m = ToMatrix(mCurrent);
    const CVector pos = mTripodPos + Apply(m, CVector{0, 0, -(mWorkDistance / 2) * 4096});
    mPos[0] = pos.x;
    mPos[1] = pos.y;
    mPos[2] = pos.z;
    mEyeOffset = Apply(m, mLookOffset);
    mIntroStart = pos;
  }
  const CQuaternion intro =
      Mul(Mul(RotZ(row.heatIntroAngles[2]), RotX(row.heatIntroAngles[0])), RotY(row.heatIntroAngles[1]));
  // The blend reaches the follow goal at frame 130; frame 65 gives 2048, half way.
  mCurrent = Slerp(intro, mGoal, static_cast<int32_t>(mIntroFrame) * 4096 / 130);
  if (mIntroFrame > 130) {
    Video_Start(GSkaters[0], 1, 1, 0x7FFFFFFF);
    mMode = CAM_MODE_FOLLOW;
    return;
  }
  GContest.DrawHeatBanner();
  const CVector p{row.heatIntroPoint[0] * 4096, row.heatIntroPoint[1] * 4096, row.heatIntroPoint[2] * 4096};
  const CVector step = (p - mIntroStart) / 130;
  const int32_t f = static_cast<int32_t>(mIntroFrame);
  // The path is counted back from its end: frame 0 is at about the intro point and frame 130
  // exactly at mIntroStart, so the rounding of the division falls on the far end and not on the
  // hand-over to the follow camera.
  mPos[0] = mIntroStart.x + step.x * 130 - step.x * f;
  mPos[1] = mIntroStart.y + step.y * 130 - step.y * f;
  mPos[2] = mIntroStart.z + step.z * 130 - step.z * f;
  if (Pads[0].buttons[PAD_CROSS].held || Pads[1].buttons[PAD_CROSS].held) mIntroSkip = 1;
  // Once cross has been held, the flag stays set and the intro runs six frames at a time, even
  // after the button is let go.
  mIntroFrame += mIntroSkip ? 6 : 1;
}

void CCamera::DeathCamStep() {
  if (mDeathFrame == 0) {
    QASSERT(mTripod, "Death cam has no tripod");
    QASSERT(mTripod && (mTripod == GSkaters[0] || mTripod == GSkaters[1]), "Death cam tripod is not a skater");
    if (mTripod) {
      mPos[0] = mTripod->mPos[0];
      mPos[1] = mTripod->mPos[1];
      mPos[2] = mTripod->mPos[2];
      mDeathStart = PositionOf(mTripod);
    }
  }
  // The two orientations and mDeathEnd are inputs of the shot and must be set before its first
  // frame.
  mCurrent = Slerp(mDeathStartOrientation, mDeathEndOrientation, static_cast<int32_t>(mDeathFrame) * 4096 / 30);
  if (mDeathFrame < 31) {
    const CVector step = (mDeathEnd - mDeathStart) / 130;
    const int32_t f = static_cast<int32_t>(mDeathFrame);
    mPos[0] = mDeathStart.x + step.x * 30 - f * step.x;
    mPos[1] = mDeathStart.y + step.y * 30 - f * step.y;
    mPos[2] = mDeathStart.z + step.z * 30 - f * step.z;
    mDeathFrame++;
  } else {
    mMode = CAM_MODE_FOLLOW;
  }
}

void CCamera::ScriptCommand(int opcode, int16_t a, int16_t b) {
  switch (opcode) {
    // Zero turns the side probes off, and another value leaves them on.
    case 153: mSideProbes = a; break;
    case 154: mStoredSetting1 = a; break;
    case 160: mMode = a; break;
    case 164: mSidePush = a; break;
    case 165: mStoredSetting2 = a; break;
    case 167: SetZoom(static_cast<uint16_t>(a), static_cast<uint16_t>(b)); break;
    case 168: mPitchBias = a; break;
    case 172: mVerticalLead = a; break;
    case 173: mTarget = mTripod; break;
    default: break;  // 130, 135, 143-146 and 161 are accepted without effect
  }
}

void Camera_DoScriptCommand(int opcode, int16_t a, int16_t b) {
  // Only the first camera in the list obeys, and without one the command is dropped.
  if (CCamera* camera = Camera_First()) camera->ScriptCommand(opcode, a, b);
}

void CCamera::AvoidCollisions() {
  // Follow copies the goal outright in these first frames, so there is nothing to steer yet.
  if (GamePaused || GameFrozen || mFrameCount <= 12) return;
  const STripodInfo info = TripodInfo(mTripod);
  const SMatrix m = ToMatrix(mGoal);
  const CVector cam = PositionOf(this);
  const int32_t d = mWorkDistance;

  // The ground and side probes take turns, one per call, to spread the cost of the line queries:
  // sides in phases 0 and 1, ground in phase 2.
  mPhase++;
  if (mPhase > 2) {
    mPhase = 0;
    mCycleCount++;
  }

  if (mPhase == 2) {
    // Ground: tilt down when the camera comes near the floor, or flies over nothing.
    SlotPrevious(2) = SlotValue(2);
    const int32_t hit = CameraLine(cam, cam + CVector{0, 3000 * 4096, 0}, false, nullptr);
    if (hit >= 0) {
      mGroundDistance = hit;
      int32_t v = 0;
      if (hit < 120) {
        const int32_t f = (120 - hit) * 4096 / 120;
        // At 60 units above the floor f is 2048, its square shifted is 1024 and the tilt 128,
        // about 11 degrees.
        v = (((f * f) >> 12) * 512) >> 12;
      }
      SlotValue(2) = static_cast<int16_t>(v);
    } else {
      if (info.state == PHYS_AIR && !info.vert) SlotValue(2) = 512;
      mGroundDistance = -1;
    }
    if (info.vert) {
      int32_t length = 1;
      // On vert the floor is the ramp, so the probe runs along the camera's own down axis and
      // replaces the result from straight below.
      const int32_t vhit = CameraLine(cam, cam + Apply(m, CVector{0, 2 * d * 4096, 0}), true, &length);
      SlotValue(2) = 0;
      if (vhit >= 0) {
        mGroundDistance = vhit;
        SlotValue(2) = static_cast<int16_t>((Closeness(length, vhit) * 300) >> 12);
      } else {
        // A distance that is not negative keeps the hold further down from being dropped for lack
        // of ground.
        mGroundDistance = d;
      }
    }
  }

  const CVector side = Apply(m, CVector{-2 * d * 4096, 0, 0});
  if ((mPhase == 0 || mPhase == 1) && mSideProbes != 0) {
    const int slot = mPhase;
    const CVector s = slot == 0 ? side : -side;
    SlotPrevious(slot) = SlotValue(slot);
    CVector a, b;
    // Odd cycles probe sideways from the camera; even ones run from the tripod past the midpoint
    // between the two, which also finds walls beside the line of sight.
    if (mCycleCount & 1) {
      a = cam;
      b = cam + s;
    } else {
      a = mTripodPos;
      b = ((cam + mTripodPos) >> 1) + s;
    }
    int32_t length = 1;
    const int32_t hit = CameraLine(a, b, true, &length);
    int32_t v = 0;
    if (hit >= 0) {
      // With a push of 512 a closeness of 2304 gives 288. The second side is negated, so walls on
      // both sides work against each other.
      v = (Closeness(length, hit) * mSidePush) >> 12;
      if (slot == 1) v = -v;
    }
    SlotValue(slot) = static_cast<int16_t>(v);
  }

  if (mCloseUpFrame < 1 && !info.vert && mForwardProbes != 0) {
    // Obstacles ahead swing the camera round them.
    const CVector f = Apply(m, CVector{0, 0, -d * 4096});
    const CVector r = Apply(m, CVector{100 * 4096, 0, 0});
    SlotPrevious(3) = SlotValue(3);
    int32_t la = 1, lb = 1;
    const int32_t ha = CameraLine(mTripodPos + r / 2, mTripodPos + f * 2 - r, true, &la);
    const int32_t hb = CameraLine(mTripodPos - r / 2, mTripodPos + f * 2 + r, true, &lb);
    int32_t a = ha >= 0 ? Closeness(la, ha) : 0;
    int32_t b = hb >= 0 ? Closeness(lb, hb) : 0;
    if (info.state == PHYS_RAIL) a = b = 0;
    int32_t swing = 1384;
    int32_t v = 0;
    if (a || b) {
      // The side probes choose the direction of the swing and the crossing lines its size. Without
      // a stronger side there is no swing: a second line at 2304 gives -778 when slot 1 pushes
      // harder, and 0 when the sides are equal.
      const int32_t avg0 = SlotAverage(0), avg1 = SlotAverage(1);
      if (avg1 != 0 && -avg1 > avg0) {
        swing = (b * 1384) >> 12;
        v = -swing;
      }
      if (avg0 != 0 && avg0 > -avg1) v = (swing * a) >> 12;
    }
    SlotValue(3) = static_cast<int16_t>(v);
  } else if (mCloseUpFrame >= 1 || info.vert) {
    // Clearing both values stops the swing at once; clearing one would leave half of it in the
    // average.
    SlotValue(3) = 0;
    SlotPrevious(3) = 0;
  }

  const int16_t avg0 = SlotAverage(0), avg1 = SlotAverage(1), avg2 = SlotAverage(2), avg3 = SlotAverage(3);
  if (avg2) mGoal = Mul(RotX(avg2), mGoal);
  if (avg0) mGoal = Mul(RotY(avg0), mGoal);
  if (avg1) mGoal = Mul(RotY(avg1), mGoal);
  // This turn is on the right of the product, unlike the three above, so it acts in a different
  // frame; swapping the operands would change the axis of the swing.
  if (avg3) mGoal = Mul(mGoal, RotY(avg3));

  if (mHolding) {
    const CVector up = Apply(m, CVector{0, 4096, 0});
    const CVector ahead = Apply(ToMatrix(mHeld), CVector{0, 0, 4096});
    // The two axes are at right angles while goal and held view agree, so a product above 1900
    // means they have tilted apart by more than about 28 degrees.
    if (mGroundDistance < 0 || std::abs(Geom_DotProduct(up, ahead)) > 1900) mHolding = 0;
  }
  mSettled = 0;

  const bool moved = mTripodPos != mPrevTripodPos;
  if (mSpeedValue >= 4 && moved && !info.bailing) {
    mHolding = 0;
    return;
  }
  // Standing, bailing or slow: hold the camera still.
  if (!mHolding && mGroundDistance >= 0) {
    mHeld = Slerp(mCurrent, mGoal, Weight(1536));
    mHolding = 1;
  }
  if (GState == 0 && mHolding) {
    if (avg0 == 0 && avg1 == 0 && avg3 == 0) {
      // Tells the next AI call to restart the heading behind the skater and turn there quickly.
      if (info.state != PHYS_HANDPLANT && !info.bailing) mSettled = 1;
      if (!CustomParkLevel) mHeld = Slerp(mCurrent, mGoal, Weight(1511));
    }
    // The held view replaces the goal with its corrections, so a push from a single side has to be
    // applied again below.
    mGoal = mHeld;
    if (avg1 && !avg0 && !avg3)
      mGoal = Mul(RotY(avg1), mGoal);
    else if (avg0 && !avg1 && !avg3)
      mGoal = Mul(RotY(avg0), mGoal);
  }
}
