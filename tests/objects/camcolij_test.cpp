// The camera's collision avoidance against a small built level: the ground line, the side
// lines (camera faces only, the left one first), the forward swing, and holding still while
// the skater stands.
#include <gtest/gtest.h>

#include "parkeditor/editorglobal.h"
#include "tests/objects/camera_fixture.h"

using namespace camtest;

namespace {

CVector Forward(const SViewCamera& v) {
  return CVector{v.orientation.m[0][2], v.orientation.m[1][2], v.orientation.m[2][2]};
}

bool SameQuat(const CQuaternion& a, const CQuaternion& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

class AvoidTest : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    LoadLevel();
    skater = Skater(0, U(1000, -100, 710));
    camera = new CCamera(skater, 0);
    camera->mFrameCount = 20;
    camera->mWorkDistance = 290;
    camera->mGoal = CQuaternion{0, 0, 0, 4096};
    camera->mCurrent = CQuaternion{0, 0, 0, 4096};
    camera->mTripodPos = Pos(skater);
    Moving();
  }
  // A quarter unit higher than y: the line queries give whole-unit hit distances from a
  // fraction of the line, so the floor then reads as -y units away.
  void At(int x, int y, int z) {
    camera->mPos[0] = x << 12;
    camera->mPos[1] = (y << 12) - 1024;
    camera->mPos[2] = z << 12;
  }
  // The skater rides on: no holding.
  void Moving() {
    camera->mSpeedValue = 6;
    camera->mPrevTripodPos = camera->mTripodPos - CVector{0, 0, 4096 * 10};
  }
  void Standing() {
    camera->mSpeedValue = 0;
    camera->mPrevTripodPos = camera->mTripodPos;
  }
  // The next AvoidCollisions runs this phase.
  void NextPhase(int phase, int cycle) {
    camera->mPhase = static_cast<uint8_t>(phase == 0 ? 2 : phase - 1);
    camera->mCycleCount = phase == 0 ? cycle - 1 : cycle;
  }
  CRuvak* skater = nullptr;
  CCamera* camera = nullptr;
};

}  // namespace

TEST_F(AvoidTest, GroundLineTiltsNearTheFloor) {
  struct Case {
    int y;
    int state;
    int vert;
    int value;
    int distance;
  };
  // 60 units up: ((60 x 4096 / 120)^2 >> 12) x 512 >> 12 = 128. 200 up: clear of it.
  const Case cases[] = {{-60, PHYS_GROUND, 0, 128, 60},
                        {-200, PHYS_GROUND, 0, 0, 200},
                        {-119, PHYS_AIR, 0, 0, 119},
                        {-30, PHYS_AIR, 0, 288, 30}};
  for (const Case& k : cases) {
    At(1000, k.y, 1000);
    skater->mPhysicsState = k.state;
    skater->mVert = k.vert;
    camera->mSlotValue[2] = camera->mSlotPrevious[2] = 0;
    NextPhase(2, 0);
    camera->AvoidCollisions();
    EXPECT_EQ(camera->mPhase, 2);
    EXPECT_EQ(camera->SlotValue(2), k.value) << k.y;
    EXPECT_EQ(camera->mGroundDistance, k.distance) << k.y;
  }
}

TEST_F(AvoidTest, OnVertTheLineAlongTheCamerasDownAxisCountsCameraFacesOnly) {
  // The goal rolled a quarter turn: the camera's down axis points along -x, at the camera
  // wall 60 units away. Closeness (520 / 580)^2 = 3291, x 300 >> 12 = 241.
  skater->mVert = 1;
  skater->mPhysicsState = PHYS_VERT;
  At(660, -100, 1000);
  Quat_RotationZ(&camera->mGoal, -1024);
  SMatrix m;
  Quat_ToMatrix(camera->mGoal, &m);
  ASSERT_LT(m.m[0][1], -4090);
  NextPhase(2, 0);
  camera->AvoidCollisions();
  EXPECT_NEAR(camera->mGroundDistance, 60, 1);  // the query's whole units
  EXPECT_EQ(camera->SlotValue(2), 241);
  // The same way at the wall the camera does not see: clear, the ground distance is D.
  Quat_RotationZ(&camera->mGoal, 1024);
  At(1340, -100, 1000);
  NextPhase(2, 0);
  camera->AvoidCollisions();
  EXPECT_EQ(camera->mGroundDistance, 290);
  EXPECT_EQ(camera->SlotValue(2), 0);
}

TEST_F(AvoidTest, OverNothingInTheAirTheCameraTiltsDown) {
  At(3000, -100, 3000);
  skater->mPhysicsState = PHYS_AIR;
  NextPhase(2, 0);
  camera->AvoidCollisions();
  EXPECT_EQ(camera->SlotValue(2), 512);
  EXPECT_EQ(camera->mGroundDistance, -1);
  // On the ground over nothing the value stays what it was.
  skater->mPhysicsState = PHYS_GROUND;
  camera->mSlotValue[2] = 77;
  NextPhase(2, 1);
  camera->AvoidCollisions();
  EXPECT_EQ(camera->SlotValue(2), 77);
  EXPECT_EQ(camera->SlotPrevious(2), 77);
}

TEST_F(AvoidTest, LeftWallTurnsTheGoalByHalfItsValueUntilTheNextLeftProbe) {
  // Facing +z, the left line runs 580 units along -x from x 1000 and meets the camera wall at
  // x 600 after 400: closeness ((180 x 4096 / 580)^2) >> 12 = 394, x 512 >> 12 = 49.
  At(1000, -100, 1000);
  NextPhase(0, 1);
  camera->AvoidCollisions();
  EXPECT_EQ(camera->SlotValue(0), 49);
  EXPECT_EQ(camera->SlotAverage(0), 24);
  CQuaternion expected;
  Quat_RotationY(&expected, 24);
  EXPECT_TRUE(SameQuat(camera->mGoal, expected));
  // The right and ground phases keep the left average; the right line's way to x 1580 crosses
  // only the wall the camera does not see.
  for (int phase = 1; phase <= 2; phase++) {
    camera->mGoal = CQuaternion{0, 0, 0, 4096};
    camera->AvoidCollisions();
    EXPECT_EQ(camera->mPhase, phase);
    EXPECT_EQ(camera->SlotAverage(0), 24);
    EXPECT_EQ(camera->SlotValue(1), 0);
  }
  // Switched off, the side lines do not run.
  camera->mSideProbes = 0;
  camera->mSlotValue[0] = camera->mSlotPrevious[0] = 0;
  camera->AvoidCollisions();
  EXPECT_EQ(camera->mPhase, 0);
  EXPECT_EQ(camera->SlotValue(0), 0);
}

TEST_F(AvoidTest, EvenCyclesProbeFromTheSkater) {
  // From the skater at x 1000 to the midpoint less 580 in x: the wall is met all the same.
  At(1000, -100, 1000);
  NextPhase(0, 2);
  camera->AvoidCollisions();
  EXPECT_EQ(camera->mCycleCount, 2);
  EXPECT_GT(camera->SlotValue(0), 0);
  // Camera at x 1300: the right line from the skater reaches 1580 past the plain wall only.
  At(1300, -100, 1000);
  NextPhase(1, 2);
  camera->AvoidCollisions();
  EXPECT_EQ(camera->SlotValue(1), 0);
}

TEST_F(AvoidTest, ForwardSwingActsOffARailOnly) {
  // The skater near the camera wall: line A (x 710 to 560 along -z) crosses it, B does not.
  skater->mPos[0] = 660 << 12;
  camera->mTripodPos = Pos(skater);
  Moving();
  At(660, -300, 1000);
  camera->mSlotValue[0] = camera->mSlotPrevious[0] = 40;
  NextPhase(2, 0);
  camera->AvoidCollisions();
  const int16_t swing = camera->SlotValue(3);
  EXPECT_GT(swing, 0);
  skater->mPhysicsState = PHYS_RAIL;
  camera->mGoal = CQuaternion{0, 0, 0, 4096};
  NextPhase(2, 1);
  camera->AvoidCollisions();
  EXPECT_EQ(camera->SlotValue(3), 0);
  EXPECT_EQ(camera->SlotPrevious(3), swing);
  // In a close-up the slot is cleared.
  camera->mCloseUpFrame = 2;
  NextPhase(2, 2);
  camera->AvoidCollisions();
  EXPECT_EQ(camera->SlotValue(3), 0);
  EXPECT_EQ(camera->SlotPrevious(3), 0);
}

TEST_F(AvoidTest, StandingStillHoldsAndSettles) {
  At(1200, -200, 1000);  // out of the side lines' reach
  Standing();
  CQuaternion goal;
  Quat_RotationY(&goal, 300);
  camera->mGoal = goal;
  NextPhase(2, 0);
  camera->AvoidCollisions();
  EXPECT_TRUE(camera->mHolding);
  EXPECT_TRUE(camera->mSettled);
  EXPECT_TRUE(SameQuat(camera->mGoal, camera->mHeld));
  // Held between the current and the goal orientation.
  EXPECT_GT(camera->mHeld.y, 0);
  EXPECT_LT(camera->mHeld.y, goal.y);
  // Each frame the hold drifts on towards the goal (the follow step has reached the hold).
  const CQuaternion first = camera->mHeld;
  camera->mCurrent = camera->mHeld;
  camera->mGoal = goal;
  camera->AvoidCollisions();
  EXPECT_GT(camera->mHeld.y, first.y);
  // Moving again ends the hold.
  Moving();
  camera->AvoidCollisions();
  EXPECT_FALSE(camera->mHolding);
  EXPECT_FALSE(camera->mSettled);
  // Bailing is no settling.
  Standing();
  skater->mBailing = 1;
  camera->AvoidCollisions();
  EXPECT_TRUE(camera->mHolding);
  EXPECT_FALSE(camera->mSettled);
}

TEST_F(AvoidTest, InAUserParkTheHoldDoesNotDrift) {
  CustomParkLevel = 1;
  At(1200, -200, 1000);
  Standing();
  CQuaternion goal;
  Quat_RotationY(&goal, 300);
  camera->mGoal = goal;
  NextPhase(2, 0);
  camera->AvoidCollisions();
  ASSERT_TRUE(camera->mHolding);
  const CQuaternion first = camera->mHeld;
  for (int i = 0; i < 3; i++) {
    camera->mCurrent = camera->mHeld;
    camera->mGoal = goal;
    camera->AvoidCollisions();
    EXPECT_TRUE(SameQuat(camera->mHeld, first));
  }
  CustomParkLevel = 0;
}

TEST_F(AvoidTest, NothingDuringTheFirstFramesOrWhilePaused) {
  At(1000, -60, 1000);
  NextPhase(2, 0);
  camera->mFrameCount = 12;
  camera->AvoidCollisions();
  EXPECT_EQ(camera->mPhase, 1);
  camera->mFrameCount = 13;
  GameFrozen = 1;
  camera->AvoidCollisions();
  EXPECT_EQ(camera->mPhase, 1);
  GameFrozen = 0;
  camera->AvoidCollisions();
  EXPECT_EQ(camera->mPhase, 2);
  EXPECT_EQ(camera->SlotValue(2), 128);
}

TEST_F(AvoidTest, SlotIndexOutsideTheSlotsReports) {
  camera->SlotValue(5) = 3;
  EXPECT_NE(Log().find("bad colcheck index"), std::string::npos);
  EXPECT_EQ(camera->SlotValue(0), 0);
}

TEST_F(CameraTest, VertAirLooksStraightDown) {
  CRuvak* s = Skater(0, U(1000, -100, 1000));
  CCamera* c = new CCamera(s, 0);
  Ride(s, c, 14, CVector{0, 0, -20480});
  // Up a vert face: the skater's up axis lies flat.
  s->mPhysicsState = PHYS_VERT;
  s->mUp = CVector{0, 0, -4096};
  s->mLaunch = 1;
  Ride(s, c, 1, CVector{0, -20480, 0});
  EXPECT_TRUE(c->mVertHeadingOn);
  EXPECT_EQ(s->mVertAirCount, 1);
  EXPECT_EQ(c->mFramesSinceVert, 0);
  s->mPhysicsState = PHYS_AIR;
  Ride(s, c, 7, CVector{0, -20480, 0});
  EXPECT_EQ(s->mVertAirCount, 1);  // counted once per vert entry
  EXPECT_EQ(c->mVertFrames, 8);
  // From the fourth vert frame the heading is straight down, blended in over the frames.
  EXPECT_GT(c->mHeading.y, 3500 * 4096);
  EXPECT_GT(Forward(GViewCameras[0]).y, 0);
  // Back on the ground the vert heading ends.
  s->mPhysicsState = PHYS_GROUND;
  s->mUp = CVector{0, -4096, 0};
  Ride(s, c, 1, CVector{0, 0, -20480});
  EXPECT_FALSE(c->mVertHeadingOn);
  EXPECT_EQ(c->mVertFrames, 0);
}
