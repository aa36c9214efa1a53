// The player's camera: construction and view records, following a moving skater, speed and
// pull-back, zoom ramps, shakes, the heat intro and the death cam, wall rides, script commands
// and the camera's own random numbers.
#include "objects/camera.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "Pc/geom.h"
#include "core/util.h"
#include "frontend/leveltable.h"
#include "modes/contest.h"
#include "skater/video.h"
#include "tests/objects/camera_fixture.h"

using namespace camtest;

namespace {

// The camera's forward axis (the third column of its view matrix), 4096 = 1.0.
CVector Forward(const SViewCamera& v) {
  return CVector{v.orientation.m[0][2], v.orientation.m[1][2], v.orientation.m[2][2]};
}

bool SameQuat(const CQuaternion& a, const CQuaternion& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

}  // namespace

TEST_F(CameraTest, ConstructionBindsThePlayerByPadAndPublishes) {
  CRuvak* s = Skater(1, U(100, -20, 300));
  GCurrentCameraIndex = 1;
  CCamera* c = new CCamera(s, 0);
  EXPECT_EQ(c->mPlayer, 1);
  EXPECT_EQ(c->mKind, 99);
  EXPECT_EQ(c->mRenderFlags, ITEM_HIDE);
  EXPECT_EQ(CameraList, c);
  EXPECT_EQ(CameraCount, 1);
  EXPECT_FALSE(c->mStateFlags & OBJ_SUSPENDABLE);
  EXPECT_EQ(c->GetZoom(), 12);
  EXPECT_EQ(c->mMode, CAM_MODE_FOLLOW);
  EXPECT_TRUE(c->mTripodPos == U(100, -20, 300));
  EXPECT_EQ(c->mTarget, s);
  EXPECT_EQ(CamViewDistance, 386);
  EXPECT_EQ(CamViewPitch, 118);
  EXPECT_EQ(CamViewHeight, -140);
  EXPECT_FALSE(c->InHeatIntro());
  // A tripod without a pad keeps the given player and says so.
  CGameObject* bare = new CGameObject;
  CCamera* other = new CCamera(bare, 1);
  EXPECT_EQ(other->mPlayer, 1);
  EXPECT_NE(Log().find("camera can't find pad number!, CCamera constructor"), std::string::npos);
  EXPECT_EQ(CameraCount, 2);
  delete other;
  EXPECT_EQ(CameraCount, 1);
  EXPECT_EQ(CameraList, c);
  delete bare;
}

TEST_F(CameraTest, EachPlayersCameraWritesItsOwnViewRecord) {
  CRuvak* a = Skater(0, U(500, 0, 500));
  CRuvak* b = Skater(1, U(900, 0, 900));
  CCamera* ca = new CCamera(a, 0);
  CCamera* cb = new CCamera(b, 1);
  GViewCameras[0] = SViewCamera{};
  GViewCameras[1] = SViewCamera{};
  cb->AI();
  EXPECT_EQ(GCurrentCameraIndex, 1);
  EXPECT_EQ(GViewCameras[1].lookAt[0], 900);
  EXPECT_EQ(GViewCameras[0].lookAt[0], 0);
  ca->AI();
  EXPECT_EQ(GCurrentCameraIndex, 0);
  EXPECT_EQ(GViewCameras[0].lookAt[0], 500);
  EXPECT_EQ(GViewCameras[0].lookAt[1], CamViewHeight);
  EXPECT_EQ(&Cam_CurrentView(), &GViewCameras[0]);
}

TEST_F(CameraTest, FollowsBehindAMovingSkater) {
  CRuvak* s = Skater(0, U(1000, 0, 1000));
  CCamera* c = new CCamera(s, 0);
  CamViewDistance = 290;
  CamViewPitch = 150;
  CamViewHeight = -108;
  // No lag during the first 11 updates.
  for (int i = 0; i < 11; i++) {
    Ride(s, c, 1, CVector{0, 0, -40960});
    EXPECT_TRUE(SameQuat(c->mCurrent, c->mGoal)) << i;
  }
  Ride(s, c, 40, CVector{0, 0, -40960});
  // 10 units a frame reads as speed 6: the follow distance settles at (d + 24 + 290) / 2.
  EXPECT_EQ(c->mSpeedValue, 6);
  EXPECT_EQ(c->mFollowDistance, 313);
  const CVector cam = Pos(c), skater = Pos(s);
  // Behind the skater (it rides along -z), above it, in line with it.
  EXPECT_GT(cam.z - skater.z, 200 * 4096);
  EXPECT_LT(cam.y, skater.y);
  EXPECT_LT(std::abs(cam.x - skater.x), 4096);
  const int32_t distance = Util_Distance(c->mTripodPos, cam);
  EXPECT_NEAR(distance, 313, 2);
  // The view looks along the motion, at the skater lifted by the height.
  const SViewCamera& v = GViewCameras[0];
  const CVector f = Forward(v);
  EXPECT_LT(f.z, -3500);
  EXPECT_GT(f.y, 0);  // tilted down (y points down)
  EXPECT_EQ(v.lookAt[2], c->mTargetPos.z >> 12);
  EXPECT_EQ(v.lookAt[1], (c->mTargetPos.y >> 12) + CamViewHeight);
  EXPECT_EQ(v.orientation.t[0], v.position[0]);
  EXPECT_EQ(v.orientation.t[2], v.position[2]);

  // A turn to +x: the camera swings round behind the new heading.
  Ride(s, c, 60, CVector{40960, 0, 0});
  const CVector turned = Forward(GViewCameras[0]);
  EXPECT_GT(turned.x, 3500);
  EXPECT_LT(Pos(c).x, Pos(s).x - 200 * 4096);
}

TEST_F(CameraTest, TrackedPositionsSmoothOrSnap) {
  CRuvak* s = Skater(0, U(0, 0, 0));
  CCamera* c = new CCamera(s, 0);
  s->mPos[0] = 300 << 12;
  c->AI();
  EXPECT_EQ(c->mTripodPos.x, 200 << 12);  // (2 x 300 + 0) / 3
  EXPECT_EQ(c->mPrevTripodPos.x, 0);
  EXPECT_EQ(c->mTargetPos.x, 200 << 12);
  c->mSnap = 1;
  s->mPos[0] = 600 << 12;
  c->AI();
  EXPECT_EQ(c->mTripodPos.x, 600 << 12);
  // The follow camera keeps the snap flag (only a fixed point's look clears it).
  EXPECT_EQ(c->mSnap, 1);
  // Paused: the tracking runs, nothing else.
  GamePaused = 1;
  const uint32_t frames = c->mFrameCount;
  c->AI();
  EXPECT_EQ(c->mFrameCount, frames);
}

TEST_F(CameraTest, ZoomRampsAndWritesTheProjection) {
  CRuvak* s = Skater(0, U(0, 0, 0));
  CCamera* c = new CCamera(s, 0);
  EXPECT_EQ(c->SetZoom(256, 10), 24);
  for (int i = 0; i < 10; i++) {
    c->AI();
    EXPECT_EQ(Viewports[0].projection, 12 + 24 * (i + 1));
  }
  c->AI();
  EXPECT_EQ(c->GetZoom(), 252);  // the remainder of the division is lost
  EXPECT_EQ(c->SetZoom(40, 0), 40);
  c->AI();
  EXPECT_EQ(Viewports[0].projection, 40);
  // Without a viewport the camera says so and goes on.
  pCurrentViewport = nullptr;
  c->AI();
  EXPECT_NE(Log().find("NULL pCurrentViewport in Camera::AI()"), std::string::npos);
  pCurrentViewport = reinterpret_cast<SViewport*>(-1);
  c->AI();
  EXPECT_NE(Log().find("-1 pCurrentViewport in Camera::AI()"), std::string::npos);
}

TEST_F(CameraTest, ShakeDecaysAndMarksTheScriptedObjects) {
  CRuvak* s = Skater(0, U(1000, 0, 1000));
  CCamera* c = new CCamera(s, 0);
  objtest::CTraced* baddy = new objtest::CTraced(&BaddyList, 1);
  objtest::CTraced* env = new objtest::CTraced(&EnvironmentalObjectList, 2);
  objtest::CTraced* power = new objtest::CTraced(&PowerUpList, 3);
  c->Shake(CVector{}, SHAKE_BIG);
  EXPECT_EQ(baddy->mFrameFlags & 2, 2);
  EXPECT_EQ(env->mFrameFlags & 2, 2);
  EXPECT_EQ(power->mFrameFlags & 2, 0);
  // The x amplitude falls 25, 22, ... 1 and is 0 on the ninth frame, when z is 23.
  for (int f = 1; f <= 9; f++) {
    Ride(s, c, 1, CVector{});
    EXPECT_EQ(c->mShakeAmplitude[0], f < 9 ? 25 - 3 * f : 0) << f;
  }
  EXPECT_EQ(c->mShakeAmplitude[2], 23);
  EXPECT_EQ(c->mShakeAmplitude[1], 0);

  // The shake turns the published view: compare with an unshaken twin.
  CRuvak* s2 = Skater(1, U(1000, 0, 1000));
  CCamera* still = new CCamera(s2, 1);
  CCamera* shaken = new CCamera(s, 0);
  for (int i = 0; i < 14; i++) {
    still->AI();
    shaken->AI();
  }
  shaken->Shake(CVector{}, SHAKE_SMALL);
  EXPECT_EQ(shaken->mShakeAmplitude[2], 25);
  GLevelFrameCount = 1;  // sin(600) is well away from 0
  still->AI();
  shaken->AI();
  EXPECT_FALSE(SameQuat(still->mCurrent, shaken->mCurrent));

  // An unknown type only reports.
  shaken->Shake(CVector{}, 7);
  EXPECT_NE(Log().find("Unknown EShakeType!"), std::string::npos);
  EXPECT_EQ(shaken->mShakeAmplitude[2], 22);
  delete baddy;
  delete env;
  delete power;
}

TEST_F(CameraTest, HeatIntroWithCrossHeldFinishesAfter22Frames) {
  GLevel = 0;
  GLevelTable[0].heatIntroPoint[0] = 1500;
  GLevelTable[0].heatIntroPoint[1] = -300;
  GLevelTable[0].heatIntroPoint[2] = 1500;
  GLevelTable[0].heatIntroAngles[1] = 1024;
  GContest.mHeat = 2;
  GContest.mCurrent = 1;
  CRuvak* s = Skater(0, U(1000, 0, 1000));
  CCamera* c = new CCamera(s, 0);
  c->StartHeatIntro();
  EXPECT_TRUE(c->InHeatIntro());
  EXPECT_STREQ(GContest.mCaption, "Marseille France - HEAT 3");
  GVInfo[0].VMode = 0;
  Pads[0].buttons[PAD_CROSS].held = 1;
  for (int i = 0; i < 22; i++) {
    UpdateObjectList(&CameraList);
    ASSERT_TRUE(c->InHeatIntro()) << i;
    EXPECT_EQ(c->mIntroFrame, 6u * (i + 1));
  }
  EXPECT_EQ(GVInfo[0].VMode, 0);
  UpdateObjectList(&CameraList);
  EXPECT_FALSE(c->InHeatIntro());
  EXPECT_EQ(c->mMode, CAM_MODE_FOLLOW);
  EXPECT_EQ(GVInfo[0].VMode, 1);  // the run is recorded from here
  Pads[0].buttons[PAD_CROSS].held = 0;
}

TEST_F(CameraTest, HeatIntroTravelsFromThePointToBehindTheSkater) {
  GLevel = 0;
  GLevelTable[0].heatIntroPoint[0] = 2300;
  GLevelTable[0].heatIntroPoint[1] = -500;
  GLevelTable[0].heatIntroPoint[2] = 700;
  GContest.mHeat = 0;
  GContest.mCurrent = 0;
  CRuvak* s = Skater(0, U(1000, 0, 1000));
  CCamera* c = new CCamera(s, 0);
  c->StartHeatIntro();
  EXPECT_STREQ(GContest.mCaption, "Marseille France - HEAT 1");
  c->AI();
  // Frame 0: the camera starts (all but the division's remainder) at the intro point.
  EXPECT_NEAR(c->mPos[0] >> 12, 2300, 1);
  EXPECT_NEAR(c->mPos[1] >> 12, -500, 1);
  EXPECT_NEAR(c->mPos[2] >> 12, 700, 1);
  EXPECT_EQ(s->mVelocity.x, 0);
  const CVector start = c->mIntroStart;
  // Half the working distance behind the skater.
  EXPECT_NEAR(Util_Distance(start, c->mTripodPos), c->mWorkDistance / 2, 2);
  for (int i = 0; i < 130; i++) c->AI();
  EXPECT_EQ(c->mIntroFrame, 131u);
  EXPECT_TRUE(c->InHeatIntro());
  EXPECT_NEAR(c->mPos[0], start.x, 4096 * 20);
  c->AI();
  EXPECT_FALSE(c->InHeatIntro());
}

TEST_F(CameraTest, DeathCamRunsOnceFromTheSkater) {
  CRuvak* s = Skater(0, U(800, -40, 600));
  CCamera* c = new CCamera(s, 0);
  Camera_DoScriptCommand(160, CAM_MODE_DEATH, 0);
  EXPECT_EQ(c->mMode, CAM_MODE_DEATH);
  c->AI();
  EXPECT_TRUE(c->mDeathStart == U(800, -40, 600));
  // Towards the (unset) end position, 30/130 of the way at frame 0.
  const CVector step = (c->mDeathEnd - c->mDeathStart) / 130;
  EXPECT_EQ(c->mPos[0], c->mDeathStart.x + step.x * 30);
  for (int i = 1; i < 31; i++) c->AI();
  EXPECT_EQ(c->mDeathFrame, 31u);
  EXPECT_EQ(c->mMode, CAM_MODE_DEATH);
  c->AI();
  EXPECT_EQ(c->mMode, CAM_MODE_FOLLOW);
  // The frame is never reset: a second death cam ends at once.
  Camera_DoScriptCommand(160, CAM_MODE_DEATH, 0);
  c->AI();
  EXPECT_EQ(c->mMode, CAM_MODE_FOLLOW);
  // On a tripod that is not a skater it says so.
  CGameObject* bare = new CGameObject;
  CCamera* other = new CCamera(bare, 0);
  other->mMode = CAM_MODE_DEATH;
  other->AI();
  EXPECT_NE(Log().find("Death cam tripod is not a skater"), std::string::npos);
  delete other;
  delete bare;
}

TEST_F(CameraTest, UnknownModeOnlyReports) {
  CRuvak* s = Skater(0, U(0, 0, 0));
  CCamera* c = new CCamera(s, 0);
  c->mMode = 9;
  c->AI();
  EXPECT_NE(Log().find("Unknown camera mode in switch!"), std::string::npos);
  EXPECT_EQ(c->mMode, 9);
}

TEST_F(CameraTest, TurnedOverInTheAirAndBack) {
  CRuvak* s = Skater(0, U(1000, -100, 1000));
  CCamera* c = new CCamera(s, 0);
  Ride(s, c, 15, CVector{0, 0, -20480});
  s->mPhysicsState = PHYS_AIR;
  s->mUp = CVector{0, 4096, 0};
  Ride(s, c, 1, CVector{0, 0, -20480});
  EXPECT_EQ(c->mMode, CAM_MODE_TURNED_OVER);
  s->mUp = CVector{0, -4096, 0};
  s->mPhysicsState = PHYS_GROUND;
  Ride(s, c, 1, CVector{0, 0, -20480});
  EXPECT_EQ(c->mMode, CAM_MODE_FOLLOW);
}

TEST_F(CameraTest, WallRideFreezesTheViewRelativeToTheSkater) {
  CRuvak* s = Skater(0, U(1000, 0, 1000));
  CCamera* c = new CCamera(s, 0);
  Ride(s, c, 20, CVector{0, 0, -20480});
  s->mPhysicsState = PHYS_WALLRIDE;
  Ride(s, c, 1, CVector{0, 0, -20480});
  const SViewCamera first = GViewCameras[0];
  const CVector offset{first.position[0] - (c->mTripodPos.x >> 12), first.position[1] - (c->mTripodPos.y >> 12),
                       first.position[2] - (c->mTripodPos.z >> 12)};
  Ride(s, c, 10, CVector{20480, -8192, 0});
  const SViewCamera& now = GViewCameras[0];
  EXPECT_NEAR(now.position[0] - (c->mTripodPos.x >> 12), offset.x, 1);
  EXPECT_NEAR(now.position[1] - (c->mTripodPos.y >> 12), offset.y, 1);
  EXPECT_NEAR(now.position[2] - (c->mTripodPos.z >> 12), offset.z, 1);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_EQ(now.orientation.m[i][j], first.orientation.m[i][j]);
  s->mPhysicsState = PHYS_GROUND;
  Ride(s, c, 10, CVector{20480, 0, 0});
  EXPECT_NE(GViewCameras[0].orientation.m[0][2], first.orientation.m[0][2]);
}

TEST_F(CameraTest, ScriptCommandsSetTheFirstCamera) {
  Camera_DoScriptCommand(153, 0, 0);  // no camera: nothing happens
  CRuvak* s = Skater(0, U(0, 0, 0));
  CCamera* c = new CCamera(s, 0);
  Camera_DoScriptCommand(153, 0, 0);
  Camera_DoScriptCommand(154, 7, 0);
  Camera_DoScriptCommand(164, 300, 0);
  Camera_DoScriptCommand(165, 9, 0);
  Camera_DoScriptCommand(168, 40, 0);
  Camera_DoScriptCommand(172, 2, 0);
  Camera_DoScriptCommand(130, 5, 5);
  Camera_DoScriptCommand(167, 100, 0);
  EXPECT_EQ(c->mSideProbes, 0);
  EXPECT_EQ(c->mStoredSetting1, 7);
  EXPECT_EQ(c->mSidePush, 300);
  EXPECT_EQ(c->mStoredSetting2, 9);
  EXPECT_EQ(c->mPitchBias, 40);
  EXPECT_EQ(c->mVerticalLead, 2);
  EXPECT_EQ(c->GetZoom(), 100);
  EXPECT_EQ(c->mMode, CAM_MODE_FOLLOW);
  CGameObject* elsewhere = new CGameObject;
  c->mTarget = elsewhere;
  Camera_DoScriptCommand(173, 0, 0);
  EXPECT_EQ(c->mTarget, s);
  delete elsewhere;
}

TEST_F(CameraTest, PitchBiasAndVerticalLeadFollowTheRise) {
  CRuvak* s = Skater(0, U(1000, 0, 1000));
  CCamera* c = new CCamera(s, 0);
  Ride(s, c, 14, CVector{0, 0, -20480});
  c->mPitchBias = 40;
  s->mVelocity = CVector{0, -8192, 0};
  c->AI();
  EXPECT_EQ(c->mWorkPitch, CamViewPitch - 40);
  s->mVelocity = CVector{0, 8192, 0};
  c->AI();
  EXPECT_EQ(c->mWorkPitch, CamViewPitch - 20);
  // The lead raises the tracked height while the skater rises off the ground.
  c->mVerticalLead = 3;
  s->mFreeFrames = 1;
  s->mVelocity = CVector{0, -8192, 0};
  const int32_t before = (Pos(s).y * 2 + c->mTripodPos.y) / 3;
  c->AI();
  EXPECT_EQ(c->mLeadCount, 1);
  EXPECT_EQ(c->mLeadSum, 6);  // (8192 >> 12) x 3
  EXPECT_EQ(c->mTripodPos.y, before + 6);
  s->mFreeFrames = 0;
  c->AI();
  EXPECT_EQ(c->mLeadSum, 0);
  EXPECT_EQ(c->mLeadCount, 0);
}

TEST_F(CameraTest, ResetAimsStraightBehindTheTripod) {
  CRuvak* s = Skater(0, U(1000, 0, 1000));
  CCamera* c = new CCamera(s, 0);
  Ride(s, c, 30, CVector{40960, 0, 0});
  s->mPos[0] = 500 << 12;
  s->mPos[2] = 1500 << 12;
  c->ResetAfterDeath();
  EXPECT_EQ(s->mVelocity.x, 0);
  EXPECT_EQ(c->mMode, CAM_MODE_FOLLOW);
  EXPECT_TRUE(c->mTripodPos == Pos(s));
  // The skater faces +z: its forward is -z, so the camera sits at larger z.
  EXPECT_GT(c->mPos[2], s->mPos[2] + 200 * 4096);
  EXPECT_LT(Forward(GViewCameras[0]).z, -3500);
}

TEST_F(CameraTest, RandomNumbersRepeatFromTheirSeed) {
  Camera_SeedRandom(0x9F6AD);
  EXPECT_EQ(Camera_Random(100), 5);
  EXPECT_EQ(Camera_Random(100), 24);
  EXPECT_EQ(Camera_Random(100), 4);
  Camera_SeedRandom(0x9F6AD);
  EXPECT_EQ(Camera_Random(100), 5);
  for (int i = 0; i < 200; i++) {
    const int32_t v = Camera_Random(7);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 7);
  }
}

TEST_F(CameraTest, TrickCloseUpInVertComesCloserAndReturns) {
  CRuvak* s = Skater(0, U(1000, -100, 1000));
  CCamera* c = new CCamera(s, 0);
  Ride(s, c, 20, CVector{0, 0, -40960});
  ASSERT_EQ(c->mSpeedValue, 6);
  const int32_t height = CamViewHeight * 4096;
  // Up a vert face with a trick running: the look point drops with the square of the frame.
  s->mPhysicsState = PHYS_VERT;
  s->mUp = CVector{0, 0, -4096};
  s->mTrickInProgress = 1;
  for (int b = 0; b < 7; b++) {
    Ride(s, c, 1, CVector{0, -20480, 0});
    EXPECT_EQ(c->mLookOffset.y, height + b * b * 6 * 8000 / 30) << b;
    EXPECT_EQ(c->mCloseUpFrame, b + 1);
  }
  for (int i = 1; i <= 3; i++) {
    Ride(s, c, 1, CVector{0, -20480, 0});
    EXPECT_EQ(c->mLookOffset.y, height + 6 * 392000 / 30);
    EXPECT_EQ(c->mCloseUpOverrun, i);
  }
  // Back on the ground it returns from the seventh frame's amount down to none.
  s->mPhysicsState = PHYS_GROUND;
  s->mUp = CVector{0, -4096, 0};
  s->mTrickInProgress = 0;
  for (int b = 7; b >= 0; b--) {
    Ride(s, c, 1, CVector{0, 0, -40960});
    EXPECT_EQ(c->mLookOffset.y, height + b * b * 6 * 8000 / 30) << b;
  }
  EXPECT_EQ(c->mCloseUpFrame, 0);
  EXPECT_EQ(c->mCloseUpFall, 0);
  Ride(s, c, 1, CVector{0, 0, -40960});
  EXPECT_EQ(c->mLookOffset.y, height);
}
