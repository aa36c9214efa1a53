// The third-person camera of one player: it rides behind a tripod object (normally the
// player's skater) and turns towards a target object, lags behind sudden turns, pulls back
// with speed, looks down in vert air, closes in during tricks, steers clear of walls and
// ground, shakes on request and publishes a view record per player that the renderer, the
// effects and the small-font printer read.
//
// Positions have 12 fraction bits, angles are 4096 to the turn, orientations are quaternions
// with 4096 = 1.0; y points down.
#pragma once
#include <cstdint>

#include "core/quat.h"
#include "core/vector.h"
#include "objects/gameobject.h"

class CRuvak;

struct SViewCamera {
  int32_t position[3];              // the eye, whole world units
  int32_t lookAt[3];                // whole world units
  SMatrix orientation;              // camera axes in world space, the eye as translation
  int16_t viewRotation[3][3];       // world to camera: the transpose of the orientation
  int16_t scaledViewRotation[3][3]; // the view rotation with the aspect factors applied
};

extern SViewCamera GViewCameras[2];
// The player index of the camera that ran last.
extern int32_t GCurrentCameraIndex;

// The camera view settings shared by every camera: follow distance (whole units), pitch
// (angle) and height (whole units, negative = above). The view renderer writes them every
// frame that is not frozen; replay camera points set their own.
extern int32_t CamViewDistance;
extern int32_t CamViewPitch;
extern int32_t CamViewHeight;

// The record of the view being drawn (GCurrentCameraIndex, 0 when out of range).
SViewCamera& Cam_CurrentView();

// Cameras constructed less cameras destroyed.
extern int32_t CameraCount;

// Camera modes.
constexpr int32_t CAM_MODE_FOLLOW = 1;
constexpr int32_t CAM_MODE_FIXED_POINT = 2;
constexpr int32_t CAM_MODE_HEAT_INTRO = 23;
constexpr int32_t CAM_MODE_DEATH = 24;
constexpr int32_t CAM_MODE_TURNED_OVER = 25;

constexpr uint16_t CAMERA_KIND = 99;

enum EShakeType { SHAKE_BIG = 0, SHAKE_MEDIUM = 1, SHAKE_SMALL = 2 };

// A preset camera position of the tweak display (kept, never driven).
class CamPos {
 public:
  virtual ~CamPos() = default;

  uint8_t mFollow;
  CGameObject* mTripod;
  CVector mPosition;
  uint8_t mUseTripodRotation;
  CQuaternion mRotation{0, 0, 0, 4096};
  CVector mStickOffset;
  int16_t mStickLength;
  CQuaternion mSecond{0, 0, 0, 4096};
  CVector mSpare;
  const void* mCompare;
  CVector mSpare2;
  CQuaternion mResult{0, 0, 0, 4096};
  int32_t mEye[3];
  SMatrix mMatrix;
};

class CCamera : public CGameObject {
 public:
  CCamera(CGameObject* tripod, int16_t player = 0);
  ~CCamera() override;

  void AI() override;

  // Re-aims the camera straight behind the tripod at once.
  void Reset();
  // Reset, follow mode, then ten updates with the tripod's velocity zeroed.
  void ResetAfterDeath();
  // Starts a shake of that type; every scripted and environment object gets per-frame flag 2.
  void Shake(const CVector& source, int type);
  // frames 0: the zoom at once; else a ramp of that many frames. Gives the step or the zoom.
  int32_t SetZoom(uint16_t zoom, uint16_t frames);
  int32_t GetZoom() const { return mZoom; }
  void StartHeatIntro();
  bool InHeatIntro() const { return mMode == CAM_MODE_HEAT_INTRO; }
  // Writes the camera's view record (the record of GCurrentCameraIndex).
  void PublishView();
  // Turns the goal orientation away from ground, walls and obstacles ahead; holds the camera
  // steady while the skater stands still.
  void AvoidCollisions();

  // The script commands that act on a camera (opcode and first two operands).
  void ScriptCommand(int opcode, int16_t a, int16_t b);

  // The follow step with catch-up rate r (0..4096 per 30 Hz frame).
  void Follow(int32_t rate);
  void FollowHeading();
  void FreeHeading();
  void HeatIntroStep();
  void DeathCamStep();

  // A correction slot's value and previous value; "bad colcheck index" outside 0..4.
  int16_t& SlotValue(int slot);
  int16_t& SlotPrevious(int slot);
  int16_t SlotAverage(int slot);

  uint16_t mPlayer;
  CamPos mCamPos[4];
  // The tripod: the object the camera rides behind; null at a fixed camera point.
  CGameObject* mTripod;
  uint8_t mTrackTripod;
  CVector mPrevTripodPos;
  uint8_t mSnap;
  CVector mTripodPos;
  CGameObject* mTarget;
  uint8_t mTrackTarget;
  CVector mPrevTargetPos;
  CVector mTargetPos;
  int32_t mZoom;
  uint16_t mZoomFrames;
  int32_t mZoomStep;
  uint8_t mVertHold;
  int16_t mPitchBias;
  int16_t mVerticalLead;
  CQuaternion mCurrent{0, 0, 0, 4096};
  CQuaternion mGoal{0, 0, 0, 4096};
  CQuaternion mPrevious{0, 0, 0, 4096};
  CQuaternion mSpareOrientation{0, 0, 0, 4096};
  CQuaternion mHeld{0, 0, 0, 4096};
  uint8_t mHolding;
  uint8_t mSettled;
  int32_t mSideProbes;
  int32_t mStoredSetting1;
  int16_t mSidePush;
  int16_t mStoredSetting2;
  int16_t mForwardProbes;
  int16_t mShakeAmplitude[3];
  uint8_t mShakeDecay[3];
  int16_t mShakeFrequency[3];
  int32_t mMode;
  uint32_t mFrameCount;
  // Probe state: four correction slots (and a fifth, unused), the phase, the cycle count and
  // the ground distance.
  int16_t mSlotValue[5];
  int16_t mSlotPrevious[5];
  uint8_t mPhase;
  int32_t mCycleCount;
  int32_t mGroundDistance;
  uint32_t mIntroFrame;
  uint8_t mIntroSkip;
  CVector mIntroStart;
  uint32_t mDeathFrame;
  CVector mDeathEnd;
  CQuaternion mDeathStartOrientation{0, 0, 0, 4096};
  CVector mDeathStart;
  CQuaternion mDeathEndOrientation{0, 0, 0, 4096};
  int32_t mYawOffset;
  CVector mSmoothHeading;
  CVector mPrevSmoothHeading;
  int32_t mFollowDistance;
  uint8_t mVertHeadingOn;
  int32_t mCloseUpFrame;
  int32_t mCloseUpFall;
  int32_t mCloseUpSpeed;
  int32_t mCloseUpOverrun;
  int32_t mFramesSinceVert;
  int32_t mLeadSum;
  int32_t mLeadCount;
  int32_t mVertFrames;
  CVector mHeading;
  int32_t mSpeedValue;
  int32_t mSpeedHistory[6];
  int16_t mRollCorrection;
  CVector mEyeOffset;
  CQuaternion mSavedOrientation{0, 0, 0, 4096};
  CVector mSavedEyeOffset;
  int32_t mJumpBoostFrames;

  // Working values of the frame.
  int32_t mWorkDistance;
  int32_t mWorkPitch;
  CVector mLookOffset;
};

// The camera at the head of CameraList, or null.
CCamera* Camera_First();
// A level-script camera command (opcode, first and second operand) for the camera at the head
// of CameraList; nothing when there is none.
void Camera_DoScriptCommand(int opcode, int16_t a, int16_t b);

// The camera module's own generator (only the dynamic logo chooser draws from it).
void Camera_SeedRandom(int32_t seed);
int32_t Camera_Random(int32_t n);
