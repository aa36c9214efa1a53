// The physics frame: its fixed order through the object-list pass, state changes, the jump
// timer, braking and stopping, the speed limits, the run timer and the bump between skaters.
#include <cstring>

#include "objects/camera.h"
#include "skater/combo.h"
#include "tests/skater/skater_fixture.h"

namespace skatertest {

class PhysicsTest : public SkaterTest {
 protected:
  // One frame of play for the skaters, as the level loop runs it.
  void Frame() {
    UpdateObjectList(&MechList);
    GGameClock += 2;
  }
};

TEST_F(PhysicsTest, TheObjectListPassRunsOneFrameOfPhysics) {
  LoadFloor();
  GPlayerAutoKick[0] = 0;
  CRuvak* s = Make(0);
  Place(s, U(100, -30, 100));
  s->mVelocity = CVector{0, 0, -8 * 4096};
  s->mSpecial = 20000;
  s->mSpecialFill = 4095;
  s->mRunOut = 12;
  s->mStateTime = 0;
  Frame();
  // The ground step moved the skater by its velocity, and the frame kept where it started.
  EXPECT_EQ(s->mPos[2], (100 - 8) * 4096);
  EXPECT_EQ(s->mOldPos, U(100, -30, 100));
  EXPECT_EQ(s->mSnapPos, U(100, -30, 100));
  EXPECT_EQ(s->mStateTime, 4096);
  EXPECT_EQ(s->mSpecial, 20000 - 8192);
  EXPECT_EQ(s->mSpecialFill, 4095);  // below one point the meter never drains
  EXPECT_EQ(s->mRunOut, 7);
  EXPECT_EQ(s->mGravity.y, 13000);
  EXPECT_EQ(s->mLandingSlack, (80 + 200) * 1030 * 50 / 10000);  // Landing 50 and the special's 30
  EXPECT_EQ(s->mPrevVelocity, (CVector{0, 0, -8 * 4096}));
  EXPECT_EQ(s->mTint, 0x404040u);
  EXPECT_EQ(pCurrentSkater, nullptr);
  EXPECT_EQ(GCollisionSkater, nullptr);
  Frame();
  EXPECT_EQ(s->mPosBeforeOld, U(100, -30, 100));
  EXPECT_EQ(s->mOldPos, U(100, -30, 92));
  EXPECT_EQ(s->mSpecial, 0);  // 11808 - 8192 is below one point
  EXPECT_EQ(Log().find("mOldPos incorrect"), std::string::npos);
}

TEST_F(PhysicsTest, GravityFollowsStateAndCheats) {
  CRuvak* s = Make(0);
  Career_GetProgress(0)->stats[STAT_HANGTIME] = 5;
  s->mPhysicsState = PHYS_VERT;
  MainPhysicsLoop(s);
  EXPECT_EQ(s->mGravity.y, 11700);
  s->mPhysicsState = PHYS_AIR;
  s->mGravityPercent = 50;
  Career_SetCheat(CHEAT_SIM, 1, 0);
  MainPhysicsLoop(s);
  // Out of the air the percent goes back to 100 at the end of the frame; in it, it stays.
  EXPECT_EQ(s->mGravity.y, 6500 * 150 / 100);
  Career_SetCheat(CHEAT_SIM, 0, 0);
  Career_SetCheat(CHEAT_MOON, 1, 0);
  s->mPhysicsState = PHYS_GROUND;
  s->mGravityPercent = 100;
  MainPhysicsLoop(s);
  EXPECT_EQ(s->mGravity.y, 13000 * 50 / 100);
}

TEST_F(PhysicsTest, SetPhysicsStateRecordsThePreviousStateAndTheVertLaunch) {
  CRuvak* s = Make(0);
  s->mForward = CVector{0, -2048, -3547};
  SetPhysicsState(s, PHYS_VERT, __LINE__);
  EXPECT_EQ(s->mPhysicsState, PHYS_VERT);
  EXPECT_EQ(s->mPrevPhysicsState, PHYS_GROUND);
  EXPECT_EQ(s->mLaunchVector, (CVector{0, -2048 * 13000 / 4096, 3547 * 13000 / 4096}));
  // The matrix is rebuilt from the axes.
  EXPECT_EQ(s->mOrientation.m[1][2], -2048);
  SetPhysicsState(s, PHYS_AIR);
  EXPECT_EQ(s->mPrevPhysicsState, PHYS_VERT);
}

TEST_F(PhysicsTest, LeavingAWallRideStandsTheSkaterUpright) {
  CRuvak* s = Make(0);
  struct Case {
    bool stance;
    int anim;
    CVector side, up;
  } cases[] = {
      {false, 0, {0, 4096, 0}, {-4096, 0, 0}},
      {true, 0, {0, -4096, 0}, {4096, 0, 0}},
      {false, 35, {0, -4096, 0}, {4096, 0, 0}},
  };
  for (const Case& c : cases) {
    s->mPhysicsState = PHYS_WALLRIDE;
    s->mSide = CVector{-4096, 0, 0};
    s->mUp = CVector{0, -4096, 0};
    s->mDrawMode = static_cast<uint8_t>(c.stance ? SKATER_FLAG_STANCE : 0);
    s->mAnim = static_cast<uint16_t>(c.anim);
    SetPhysicsState(s, PHYS_AIR);
    EXPECT_EQ(s->mSide, c.side) << c.stance << " " << c.anim;
    EXPECT_EQ(s->mUp, c.up) << c.stance << " " << c.anim;
  }
  // Any other change leaves the axes alone.
  s->mPhysicsState = PHYS_WALLRIDE;
  const CVector side = s->mSide;
  SetPhysicsState(s, PHYS_GROUND);
  EXPECT_EQ(s->mSide, side);
}

TEST_F(PhysicsTest, AJumpBecomesAirAfterTwentyFiveTimeUnits) {
  CRuvak* s = Make(0);
  SetPhysicsState(s, PHYS_JUMP);
  s->mJumpStartTime = 100;
  s->mVelocity = CVector{0, -40000, 0};  // still rising
  for (int t : {100, 110, 125}) {
    GGameClock = t;
    DoPhysicsState(s);
    EXPECT_EQ(s->mPhysicsState, PHYS_JUMP) << t;
  }
  GGameClock = 126;
  DoPhysicsState(s);
  EXPECT_EQ(s->mPhysicsState, PHYS_AIR);
}

TEST_F(PhysicsTest, AirStartTimeIsKeptOnlyOffTheGround) {
  LoadFloor();
  CRuvak* s = Make(0);
  Place(s, U(100, -30, 100));
  GGameClock = 50;
  SetPhysicsState(s, PHYS_AIR);
  s->mSpinMomentum[1] = 77;
  MainPhysicsLoop(s);
  EXPECT_EQ(s->mAirStartTime, 50);
  GGameClock = 60;
  MainPhysicsLoop(s);
  EXPECT_EQ(s->mAirStartTime, 50);
  EXPECT_EQ(s->mSpinMomentum[1], 77);
  SetPhysicsState(s, PHYS_GROUND);
  s->mGravityPercent = 40;
  MainPhysicsLoop(s);
  EXPECT_EQ(s->mAirStartTime, 0);
  EXPECT_EQ(s->mGravityPercent, 100);
  EXPECT_EQ(s->mSpinMomentum[1], 0);
}

TEST_F(PhysicsTest, FreezeStopsTheHandlerAndTheIntegration) {
  LoadFloor();
  GPlayerAutoKick[0] = 0;
  CRuvak* s = Make(0);
  Place(s, U(100, -30, 100));
  s->mVelocity = U(0, 0, 3);
  s->mFrozen = 1;
  s->mBoostFrames = 2;
  MainPhysicsLoop(s);
  EXPECT_EQ(s->mPos[2], 100 * 4096);
  EXPECT_EQ(s->mVelocity, U(0, 0, 3));
  EXPECT_EQ(s->mAcceleration, (CVector{0, 0, 0}));
  EXPECT_EQ(s->mStateTime, 0);
  EXPECT_EQ(s->mBoostFrames, 1);
  s->mFrozen = 0;
  MainPhysicsLoop(s);
  EXPECT_EQ(s->mPos[2], 103 * 4096 + 2048);  // half the boost's push over the frame
  // The boost adds about a unit along the direction of travel (less a 32nd of rolling friction).
  EXPECT_EQ(s->mVelocity, (CVector{0, 0, 4 * 4096 - 4 * 4096 / 32}));
}

// --- braking ---

class BrakeTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    s = Make(0);
  }
  void HoldDown(bool on) { Pads[0].buttons[PAD_DOWN].held = on; }
  CRuvak* s = nullptr;
};

TEST_F(BrakeTest, HoldingBrakeOnLevelGroundStopsTheSkater) {
  s->mVelocity = CVector{0, 0, -81920};
  HoldDown(true);
  Brake(s);
  EXPECT_EQ(s->mVelocity.z, -81920 + 5120);  // a sixteenth a nominal frame
  EXPECT_EQ(s->mBrakeMode, 5);
  EXPECT_EQ(s->mKickTimer, 2);
  int frames = 0;
  while (s->mPhysicsState != PHYS_STOPPED && frames < 100) {
    Brake(s);
    frames++;
  }
  EXPECT_EQ(s->mPhysicsState, PHYS_STOPPED);
  EXPECT_EQ(s->mVelocity, (CVector{0, 0, 0}));
  EXPECT_LT(frames, 20);
  // Letting go rides on.
  HoldDown(false);
  Brake(s);
  EXPECT_EQ(s->mPhysicsState, PHYS_GROUND);
}

TEST_F(BrakeTest, StopSpeedGrowsOnSlopes) {
  struct Case {
    int16_t normalY;
    bool stops;
  } cases[] = {{-4096, true}, {-2710, true}, {-2709, false}, {-2000, false}};
  for (const Case& c : cases) {
    SetPhysicsState(s, PHYS_GROUND);
    s->mSurfaceNormal[1] = c.normalY;
    s->mVelocity = CVector{0, 0, -30000};
    HoldDown(true);
    Brake(s);
    EXPECT_EQ(s->mPhysicsState == PHYS_STOPPED, c.stops) << c.normalY;
    if (!c.stops) {
      EXPECT_EQ(s->mVelocity.z, -30000);  // already at or below the stop speed
    }
  }
}

TEST_F(BrakeTest, TheStickBrakesInProportion) {
  s->mVelocity = CVector{0, 0, 256000};
  s->mStickY = 64;
  Brake(s);
  EXPECT_EQ(s->mVelocity.z, 256000 - ((64 / 16) * 256000 / 128 * 256 >> 8));
  // Fast or crouched: the long brake animation.
  EXPECT_EQ(s->mBrakeMode, 1);
  EXPECT_EQ(s->mAnim, 131);
}

TEST_F(BrakeTest, NoBrakingWhileBusy) {
  s->mVelocity = CVector{0, 0, -81920};
  HoldDown(true);
  struct {
    int32_t CRuvak::*field;
  } busy[] = {{&CRuvak::mManual}, {&CRuvak::mBailing}, {&CRuvak::mR2GroundTrick}};
  for (auto b : busy) {
    s->*(b.field) = 1;
    s->mBrakeMode = 3;
    Brake(s);
    EXPECT_EQ(s->mBrakeMode, 0);
    EXPECT_EQ(s->mVelocity.z, -81920);
    s->*(b.field) = 0;
  }
  SetPhysicsState(s, PHYS_AIR);
  Brake(s);
  EXPECT_EQ(s->mVelocity.z, -81920);
}

TEST_F(BrakeTest, AFastBrakeRunsTheLongAnimationAndEndsCrouchedOrStanding) {
  s->mVelocity = CVector{0, 0, -200000};
  HoldDown(true);
  Brake(s);
  ASSERT_EQ(s->mBrakeMode, 1);
  EXPECT_EQ(s->mAnim, 131);
  s->mFrame = 10;
  HoldDown(false);
  Brake(s);  // released: back to the start of the animation
  EXPECT_EQ(s->mBrakeMode, 3);
  EXPECT_EQ(s->mDirection, -1);
  Brake(s);
  EXPECT_EQ(s->mBrakeMode, 3);  // still playing back
  s->mFinished = 1;
  s->mCrouch = 1;
  Brake(s);
  EXPECT_EQ(s->mBrakeMode, 4);
  EXPECT_EQ(s->mAnim, 8);
  EXPECT_EQ(s->mFrame, 19);
  EXPECT_EQ(s->mDirection, 1);
}

TEST_F(BrakeTest, BrakeModesRunTheirSequence) {
  s->mVelocity = CVector{0, 0, -81920};
  HoldDown(true);
  Brake(s);
  ASSERT_EQ(s->mBrakeMode, 5);
  HoldDown(false);
  Brake(s);  // released: the brake animation runs back
  EXPECT_EQ(s->mBrakeMode, 6);
  s->mFinished = 1;
  Brake(s);
  EXPECT_EQ(s->mBrakeMode, 4);
  EXPECT_EQ(s->mAnim, 0);
  Brake(s);
  EXPECT_EQ(s->mBrakeMode, 0);
  s->mBrakeMode = 9;
  s->mKickTimer = 0;
  Brake(s);
  EXPECT_EQ(s->mKickTimer, 0);
  EXPECT_NE(Log().find("Illegal Brake mode 9"), std::string::npos);
}

// --- speed ---

TEST_F(PhysicsTest, SpeedIsCappedAndDraggedAboveTheLimits) {
  CRuvak* s = Make(0);
  Career_GetProgress(0)->stats[STAT_SPEED] = 5;
  const int32_t hard = (50 + 500) * 184320 / 280;
  const int32_t soft = (50 + 390) * 184320 / 280;
  s->mVelocity = CVector{0, 0, hard * 2};
  s->CapSpeed();
  // Scaled to the limit (within the speed measure's rounding, a 64th of a unit), and being
  // above the lower limit as well it loses its drag share too.
  EXPECT_NEAR(s->mVelocity.z, hard - hard * 100 / 4096, 64);
  s->mVelocity = CVector{soft + 4096, 0, 0};
  s->CapSpeed();
  EXPECT_EQ(s->mVelocity.x, soft + 4096 - static_cast<int32_t>(int64_t{soft + 4096} * 100 / 4096));
  s->mVelocity = CVector{soft - 4096, 0, 0};
  s->CapSpeed();
  EXPECT_EQ(s->mVelocity.x, soft - 4096);
}

TEST_F(PhysicsTest, RollingFrictionWithoutAutoKick) {
  CRuvak* s = Make(0);
  GPlayerAutoKick[0] = 0;
  s->mVelocity = CVector{40000, 0, -3200};
  s->CapSpeed();
  EXPECT_EQ(s->mVelocity, (CVector{40000 - 1250, 0, -3200 + 100}));
  s->mVelocity = CVector{8000, 20, -40};
  s->CapSpeed();
  EXPECT_EQ(s->mVelocity, (CVector{6000, 0, -30}));
  s->mVelocity = CVector{100000, 0, 0};
  s->CapSpeed();
  EXPECT_EQ(s->mVelocity.x, 100000);
  // In HORSE the option of the player whose turn it is counts.
  GGameType = 7;
  GHorsePlayer = 1;
  s->mVelocity = CVector{8000, 0, 0};
  s->CapSpeed();
  EXPECT_EQ(s->mVelocity.x, 8000);
}

TEST_F(PhysicsTest, TopSpeedRisesWhileCrouchedAndEasesBack) {
  CRuvak* s = Make(0);
  // Holding jump crouches the skater; letting go stands it up.
  Pads[0].buttons[PAD_CROSS].held = 1;
  MainPhysicsLoop(s);
  EXPECT_EQ(s->mCrouch, 1);
  EXPECT_EQ(s->mTopSpeed, (50 + 220) * 184320 / 280);
  Pads[0].buttons[PAD_CROSS].held = 0;
  MainPhysicsLoop(s);
  EXPECT_EQ(s->mCrouch, 0);
  EXPECT_EQ(s->mTopSpeed, (50 + 220) * 184320 / 280 - 1);
}

// --- the run timer ---

TEST_F(PhysicsTest, TheRunEndsWhenTheClockPassesTheEndTime) {
  struct Case {
    int gameType;
    bool ends;
  } cases[] = {{0, true}, {1, true}, {2, false}, {4, false}, {7, true}};
  for (const Case& c : cases) {
    GGameType = c.gameType;
    GState = 0;
    CRuvak* s = Make(0);
    s->mEndOfRunTime = 500;
    GGameClock = 500;
    CheckTimeUp(s);
    EXPECT_EQ(GState, 0) << c.gameType;
    GGameClock = 501;
    CheckTimeUp(s);
    EXPECT_EQ(GState, c.ends ? 1 : 0) << c.gameType;
    delete s;
  }
  GState = 0;
}

TEST_F(PhysicsTest, ThePhysicsFrameChecksTheRunTimer) {
  CRuvak* s = Make(0);
  s->mEndOfRunTime = 3;
  Frame();
  Frame();
  EXPECT_EQ(GState, 0);
  Frame();
  EXPECT_EQ(GState, 1);
  GState = 0;
}

// --- the bump between skaters ---

TEST_F(PhysicsTest, HeadOnTheSlowerSkaterBails) {
  MakePair();
  Place(a, U(0, 0, 0));
  Place(b, U(40, 0, 0));
  a->mVelocity = U(6, 0, 0);
  b->mVelocity = U(-4, 0, 0);
  a->CollideWithOtherSkater();
  EXPECT_EQ(a->mBailing, 0);
  EXPECT_EQ(b->mBailing, 1);
  EXPECT_EQ(b->mPhysicsState, PHYS_AIR);
}

TEST_F(PhysicsTest, HeadOnAtEqualSpeedsTheSecondToRunBails) {
  MakePair();
  Place(a, U(0, 0, 0));
  Place(b, U(40, 0, 0));
  a->mVelocity = U(5, 0, 0);
  b->mVelocity = U(-5, 0, 0);
  // b heads MechList, so its frame runs first.
  Frame();
  EXPECT_EQ(b->mBailing, 0);
  EXPECT_EQ(a->mBailing, 1);
}

TEST_F(PhysicsTest, ASkaterRunIntoFromBehindBails) {
  MakePair();
  Place(a, U(0, 0, 0));
  Place(b, U(30, 0, 0));
  a->mVelocity = U(9, 0, 0);
  b->mVelocity = U(2, 0, 0);
  b->CollideWithOtherSkater();  // the one in front: the other comes at it
  EXPECT_EQ(b->mBailing, 1);
  EXPECT_EQ(a->mBailing, 0);
}

TEST_F(PhysicsTest, NoBumpApartFarOrWhileBailing) {
  MakePair();
  Place(a, U(0, 0, 0));
  Place(b, U(40, 0, 0));
  a->mVelocity = U(-5, 0, 0);
  b->mVelocity = U(5, 0, 0);
  a->CollideWithOtherSkater();
  EXPECT_EQ(a->mBailing + b->mBailing, 0);
  Place(b, U(61, 0, 0));
  a->mVelocity = U(5, 0, 0);
  b->mVelocity = U(-5, 0, 0);
  a->CollideWithOtherSkater();
  EXPECT_EQ(a->mBailing + b->mBailing, 0);
  Place(b, U(40, 0, 0));
  a->mBailing = 1;
  a->CollideWithOtherSkater();
  EXPECT_EQ(b->mBailing, 0);
  a->mOtherSkater = nullptr;
  a->CollideWithOtherSkater();
  EXPECT_NE(Log().find("No other player to collide with"), std::string::npos);
}

// --- bails and the upside-down rule ---

TEST_F(PhysicsTest, LyingUpsideDownForFiveFramesBails) {
  LoadPark();
  CRuvak* s = Make(0);
  Place(s, U(700, -70, 1700));  // on its head under the ceiling
  s->mCamera = new CCamera(s);
  for (int frame = 1; frame <= 5; frame++) {
    s->mUp = CVector{0, 4096, 0};
    s->mSide = CVector{4096, 0, 0};
    s->MatrixFromAxes();
    s->mOldPos = skaterphys::Pos(s);
    s->mEasedUp = s->mUp;  // settled against the ceiling
    s->mVelocity = CVector{0, -100, 0};
    DoPhysicsState(s);
    EXPECT_EQ(s->mBailing, frame == 5 ? 1 : 0) << frame;
  }
  EXPECT_EQ(s->mPhysicsState, PHYS_AIR);
  EXPECT_EQ(s->mVelocity.y, 0);
  EXPECT_EQ(s->mUpsideDownBailTimer, 40);
  EXPECT_EQ(s->mCamera->mMode, CAM_MODE_TURNED_OVER);
}

TEST_F(PhysicsTest, BailingDampsAndRecentPressesSpeedTheAnimation) {
  CRuvak* s = Make(0);
  s->mBailing = 1;
  s->mVelocity = CVector{8192, -4096, 8192};
  s->mAcceleration = CVector{100, 100, 100};
  s->mBailDamping = 4;
  GGameClock = 100;
  s->mPressRing[0] = SPressEntry{3, 95, 1};
  s->mPressRing[1] = SPressEntry{3, 98, 1};  // the same button again
  s->mPressRing[2] = SPressEntry{5, 90, 1};
  s->mPressRing[3] = SPressEntry{7, 70, 1};  // too old
  s->DampWhileBailing();
  EXPECT_EQ(s->mAcceleration, (CVector{0, 100, 0}));
  EXPECT_EQ(s->mVelocity, (CVector{8192 - 2048, 0, 8192 - 2048}));
  EXPECT_EQ(s->mSpeed, 0x10000 + 2 * 21845 / 3);
}

TEST_F(PhysicsTest, GapChecksAreCancelledByState) {
  CRuvak* s = Make(0);
  s->mGapSlots[0] = SGapSlot{0x1111, 1, 1};   // a ground gap
  s->mGapSlots[1] = SGapSlot{0x2222, 2, 32};  // an air gap
  s->mGapSlots[2] = SGapSlot{0x3333, 3, 16};  // a manual gap
  DoPhysicsState(s);
  EXPECT_EQ(s->mGapSlots[0].checksum, 0u);
  EXPECT_EQ(s->mGapSlots[1].checksum, 0x2222u);
  EXPECT_EQ(s->mGapSlots[2].checksum, 0x3333u);
  s->mBailing = 1;
  DoPhysicsState(s);
  for (const SGapSlot& g : s->mGapSlots) EXPECT_EQ(g.checksum, 0u);
}

TEST_F(PhysicsTest, PendingGapsAreLandedOrDroppedByState) {
  CRuvak* s = Make(0);
  auto pending = [](int gap) { return SPendingGap{gap, 7, "Gap", 100, 0}; };
  // In the air both wait.
  SetPhysicsState(s, PHYS_AIR);
  s->mPendingGaps[0] = pending(1);
  s->mPendingGaps[1] = pending(2);
  DoPhysicsState(s);
  EXPECT_EQ(s->mPendingGaps[0].gap, 1);
  EXPECT_EQ(s->mPendingGaps[1].gap, 2);
  // On a rail the rail's gap is landed, the manual's waits.
  SetPhysicsState(s, PHYS_RAIL);
  DoPhysicsState(s);
  EXPECT_EQ(s->mPendingGaps[0].gap, 1);
  EXPECT_EQ(s->mPendingGaps[1].gap, -1);
  // On the ground both go, landed by a manual or not.
  SetPhysicsState(s, PHYS_GROUND);
  s->mPendingGaps[1] = pending(2);
  DoPhysicsState(s);
  EXPECT_EQ(s->mPendingGaps[0].gap, -1);
  EXPECT_EQ(s->mPendingGaps[1].gap, -1);
}

TEST_F(PhysicsTest, R2OnTheGroundStartsTheGroundTrick) {
  LoadFloor();
  CRuvak* s = Make(0);
  Place(s, U(100, -30, 100));
  Pads[0].buttons[PAD_R2].pressed = 1;
  DoPhysicsState(s);
  EXPECT_EQ(Pads[0].buttons[PAD_R2].pressed, 0);
  EXPECT_EQ(s->mR2GroundTrick, 1);
  EXPECT_EQ(s->mAnim, 130);
  s->mAnim = 0;
  DoPhysicsState(s);
  EXPECT_EQ(s->mR2GroundTrick, 0);
}

TEST_F(PhysicsTest, ScriptSpinCountsTurnsOff) {
  CRuvak* s = Make(0);
  s->mScriptSpinTurns = 2;
  s->mScriptSpinRate = 1500;
  s->UpdateScriptSpin();
  s->UpdateScriptSpin();
  EXPECT_EQ(s->mScriptSpinTurns, 2);
  s->UpdateScriptSpin();  // 4500 passes 4096
  EXPECT_EQ(s->mScriptSpinTurns, 1);
  for (int i = 0; i < 3; i++) s->UpdateScriptSpin();
  EXPECT_EQ(s->mScriptSpinTurns, 0);
  EXPECT_EQ(s->mScriptSpinAngle, 0);
  EXPECT_EQ(s->mScriptSpinRate, 0);
}

TEST_F(PhysicsTest, AxesAndMatrixAreTheSameColumns) {
  CRuvak* s = Make(0);
  s->mSide = CVector{2896, 0, 2896};
  s->mUp = CVector{0, -4096, 0};
  s->mForward = CVector{-2896, 0, 2896};
  s->MatrixFromAxes();
  EXPECT_EQ(s->mOrientation.m[0][0], 2896);
  EXPECT_EQ(s->mOrientation.m[2][2], 2896);
  EXPECT_EQ(s->mOrientation.m[0][2], -2896);
  s->mSide = s->mUp = s->mForward = CVector{};
  s->AxesFromMatrix();
  EXPECT_EQ(s->mSide, (CVector{2896, 0, 2896}));
  EXPECT_EQ(s->mForward, (CVector{-2896, 0, 2896}));
  EXPECT_EQ(ReturnZero(), 0);
}

}  // namespace skatertest
