// Steering, jumping, flying and landing: ollies and their height and air time, late ollies,
// spins, the landing checks, walls met in the air and the turn rate on the ground.
#include <cstdlib>

#include "Pc/geom.h"
#include "Pc/qvstub.h"
#include "render/hierarchy.h"
#include "render/m3dcolij.h"
#include "skater/air.h"
#include "tests/skater/skater_fixture.h"

namespace skatertest {

using skaterphys::Pos;
using skaterphys::Speed;

// A level with a ledge, in a 4 x 4 grid of 512-unit cells over x, z 0..2048:
// - an upper floor over x 0..1024 at y 0: z 0..512 is a jump ramp, z 512..2048 plain;
// - a lower floor over x 1024..2048 at y 300, 300 units below the upper one;
// - a wall neither walkable nor rideable across x 0..1024 at z 1800, facing -z;
// - a rideable wall across x 1024..2048 at z 1800, facing -z, up to y -300.
enum AirItem { kUpper, kRamp, kLower, kPlainWall, kRideWall, kAirItems };
inline std::vector<uint8_t> AirParkFile() {
  using colijtest::AddFace;
  std::vector<psxw::Model> m(kAirItems);
  AddFace(m[kUpper], {{0, 0, 512}, {0, 0, 2048}, {1024, 0, 2048}, {1024, 0, 512}}, colijtest::kUp);
  AddFace(m[kRamp], {{0, 0, 0}, {0, 0, 512}, {1024, 0, 512}, {1024, 0, 0}}, colijtest::kUp, FACE2_JUMPRAMP);
  AddFace(m[kLower], {{1024, 300, 0}, {1024, 300, 2048}, {2048, 300, 2048}, {2048, 300, 0}}, colijtest::kUp);
  AddFace(m[kPlainWall], {{0, 0, 1800}, {1024, 0, 1800}, {1024, -300, 1800}, {0, -300, 1800}}, {0, 0, -4096},
          FACE2_NOTWALKABLE | FACE2_NOTRIDEABLE);
  AddFace(m[kRideWall], {{1024, 300, 1800}, {2048, 300, 1800}, {2048, -300, 1800}, {1024, -300, 1800}},
          {0, 0, -4096}, FACE2_NOTWALKABLE);
  return GridLevelFile(m, 0x7300C000u, [](int x, int z) {
    std::vector<int32_t> cell{x < 2 ? (z == 0 ? kRamp : kUpper) : kLower};
    if (z == 3) cell.push_back(x < 2 ? kPlainWall : kRideWall);
    return cell;
  });
}

class AirTest : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    colijtest::LoadEnvironment(AirParkFile());
    // The tricks' animations run up to 216.
    std::vector<animw::Animation> anims(240);
    for (animw::Animation& an : anims) an.frames = 30;
    animTable = animw::Packet(anims);
    Regions[kAnimRegion].image = animTable.data();
    Regions[kAnimRegion].imageSize = static_cast<uint32_t>(animTable.size());
    Regions[kAnimRegion].animTable = animTable.data();
    GPlayerAutoKick[0] = 0;
    s = Make(0);
  }
  // Holds or lets go of a button from the next frame on.
  void Hold(int button, bool held = true) { hold[button] = held; }
  // One frame: the pad's records as the pad reader builds them, the physics, two ticks.
  void Frame() {
    FeedPad(Pads[0], hold);
    MainPhysicsLoop(s);
    GGameClock += 2;
  }
  void Frames(int n) {
    for (int i = 0; i < n; i++) Frame();
  }
  void Face(const CVector& forward) {
    s->mForward = forward;
    s->mUp = CVector{0, -4096, 0};
    skaterphys::RebuildFromUp(s);
  }
  // Tap or charge an ollie standing on the upper floor; gives the height risen and the frames
  // spent off the ground.
  void Ollie(int holdFrames, int* rise, int* airFrames) {
    Hold(PAD_CROSS);
    Frames(holdFrames);
    Hold(PAD_CROSS, false);
    int top = s->mPos[1];
    *airFrames = 0;
    do {
      Frame();
      if (s->mPos[1] < top) top = s->mPos[1];
      ++*airFrames;
    } while (s->mPhysicsState != PHYS_GROUND && *airFrames < 100);
    *rise = (-30 * 4096 - top) / 4096;
  }
  CRuvak* s = nullptr;
  bool hold[PAD_NUM_BUTTONS] = {};
};

// --- ollies ---

TEST_F(AirTest, ATappedOllieIsUnchargedAndLandsBackOnTheGround) {
  Place(s, U(300, -30, 1000));
  Hold(PAD_CROSS);
  Frame();
  // Holding jump crouches and arms the jump.
  EXPECT_EQ(s->mJumpArmed, 1);
  EXPECT_EQ(s->mCrouch, 1);
  EXPECT_EQ(s->mAnim, 8);
  EXPECT_EQ(s->mJumpCharge, 0);
  Hold(PAD_CROSS, false);
  Frame();
  EXPECT_EQ(s->mPhysicsState, PHYS_AIR);
  EXPECT_EQ(s->mAnim, 4);
  EXPECT_EQ(s->mJumpCount, 1);
  EXPECT_EQ(s->mPartialJumps, 1);
  // The uncharged impulse, then one frame of gravity.
  EXPECT_EQ(s->mVelocity.y, -90624 + 13000);
  int airFrames = 1;
  int top = s->mPos[1];
  while (s->mPhysicsState != PHYS_GROUND && airFrames < 100) {
    Frame();
    if (s->mPos[1] < top) top = s->mPos[1];
    airFrames++;
  }
  // Rises about 88 units (seven frames of 22 units less gravity; the rolling friction below
  // 16 units a frame trims the top) and comes down about 17 frames later.
  EXPECT_NEAR((-30 * 4096 - top) / 4096, 85, 4);
  EXPECT_NEAR(airFrames, 16, 1);
  EXPECT_EQ(s->mBailing, 0);
  Frames(2);
  EXPECT_EQ(s->mPhysicsState, PHYS_GROUND);
  EXPECT_NEAR(s->mPos[1], -30 * 4096, 4096);
  EXPECT_EQ(s->mLeftGround, 0);
  EXPECT_EQ(s->mAnim, 5);  // the landing
  EXPECT_EQ(s->mVelocity.y, 0);
}

TEST_F(AirTest, AFullyChargedOllieGoesTwiceAsHigh) {
  int tapRise, tapAir, fullRise, fullAir;
  Place(s, U(300, -30, 1000));
  Ollie(1, &tapRise, &tapAir);
  Frames(3);
  EXPECT_EQ(s->mPartialJumps, 1);
  Place(s, U(300, -30, 1000));
  // Charging for M = 10 frames beyond the first; holding on changes nothing.
  Ollie(14, &fullRise, &fullAir);
  EXPECT_EQ(s->mJumpCount, 2);
  EXPECT_EQ(s->mPartialJumps, 1);
  EXPECT_NEAR(fullRise, 177, 5);  // eleven frames of 32 units less gravity
  EXPECT_GT(fullRise, 2 * tapRise - 5);
  EXPECT_GT(fullAir, tapAir + 5);
  EXPECT_EQ(s->mBailing, 0);
}

TEST_F(AirTest, JumpImpulseFollowsStatsAndCharge) {
  EXPECT_EQ(JumpChargeCap(s), 10);
  EXPECT_EQ(JumpImpulse(s, 0), -90624);
  EXPECT_EQ(JumpImpulse(s, 10), -131172);
  // From a tilted face the Air stat and the other constants count.
  s->mUp = CVector{0, -2000, 3574};
  const int32_t tilted = JumpImpulse(s, 0);
  EXPECT_EQ(tilted, 3 * ((((-900 - 50) * 3000 / 10000) * 1024 / 10)));
  // Far above where it last stood upright the launch grows.
  s->mLastUprightHeight = 600 * 4096;
  s->mLastGroundHeight = 0;
  EXPECT_EQ(JumpImpulse(s, 0), (tilted * (600 - 300) / 200) * 150 / 100);
}

TEST_F(AirTest, KidModeChargesAtOnce) {
  GCheatKidMode = 1;
  Place(s, U(300, -30, 1000));
  Hold(PAD_CROSS);
  Frame();
  EXPECT_EQ(s->mJumpCharge, JumpChargeCap(s));
  GCheatKidMode = 0;
}

TEST_F(AirTest, AfterTheRunNoOllieFires) {
  Place(s, U(300, -30, 1000));
  Hold(PAD_CROSS);
  Frame();
  GState = 1;
  Hold(PAD_CROSS, false);
  Frame();
  EXPECT_EQ(s->mPhysicsState, PHYS_GROUND);
  EXPECT_EQ(s->mJumpArmed, 0);
  EXPECT_EQ(s->mAnim, 0);
  EXPECT_EQ(s->mJumpCount, 0);
}

TEST_F(AirTest, AJumpRampOllieIsAJump) {
  Place(s, U(300, -30, 300));
  GGameClock = 100;
  Hold(PAD_CROSS);
  Frame();
  EXPECT_EQ(s->mJumpRamp, 1);
  Hold(PAD_CROSS, false);
  Frame();
  EXPECT_EQ(s->mPhysicsState, PHYS_JUMP);
  EXPECT_EQ(s->mJumpStartTime, 102);
}

TEST_F(AirTest, ALateOllieOffALedgeFiresOnlyWithinTwentyTimeUnits) {
  struct Case {
    int after;  // time units in the air before letting go
    bool fires;
  } cases[] = {{8, true}, {20, true}, {24, false}};
  for (const Case& c : cases) {
    SetPhysicsState(s, PHYS_GROUND);
    s->mJumpCount = 0;
    s->mAirStartTime = 0;
    Place(s, U(1000, -30, 800));
    Face(CVector{-4096, 0, 0});
    s->mVelocity = U(8, 0, 0);
    for (int b = 0; b < PAD_NUM_BUTTONS; b++) Pads[0].buttons[b] = SPadButton{};
    Hold(PAD_CROSS);
    int frames = 0;
    while (s->mPhysicsState == PHYS_GROUND && frames++ < 20) Frame();
    ASSERT_EQ(s->mPhysicsState, PHYS_AIR) << c.after;
    EXPECT_EQ(s->mAnim, 26) << c.after;  // rolled off crouched
    while (GGameClock - s->mAirStartTime < c.after) Frame();
    Hold(PAD_CROSS, false);
    const int32_t vy = s->mVelocity.y;
    Frame();
    EXPECT_EQ(s->mJumpCount, c.fires ? 1 : 0) << c.after;
    EXPECT_EQ(s->mVelocity.y < vy, c.fires) << c.after;
    EXPECT_EQ(s->mJumpArmed, 0) << c.after;
  }
}

TEST_F(AirTest, UpPressesMakeANoComplyOrABonelessAndNollieStanceANollie) {
  struct Case {
    int upPresses;
    bool nollieStance;
    int anim;
    int32_t extraLift;
  } cases[] = {
      {0, false, 4, 0},
      {1, false, 216, 0},
      {2, false, 145, -20480},
      {0, true, 175, 0},
  };
  for (const Case& c : cases) {
    SetPhysicsState(s, PHYS_GROUND);
    Place(s, U(300, -30, 1000));
    s->mVelocity = CVector{0, 0, 0};
    s->mNollie[1] = c.nollieStance;
    s->mNollie[2] = s->mTrickAwarded = 0;
    memset(s->mPressRing, 0, sizeof(s->mPressRing));
    Hold(PAD_CROSS);
    Frame();
    for (int i = 0; i < c.upPresses; i++) s->mPressRing[i] = SPressEntry{1, GGameClock - 15 + 10 * i};
    s->mPressIndex = c.upPresses;
    Hold(PAD_CROSS, false);
    Frame();
    EXPECT_EQ(s->mAnim, c.anim) << c.upPresses << c.nollieStance;
    EXPECT_EQ(s->mVelocity.y, -90624 + c.extraLift + 13000) << c.upPresses << c.nollieStance;
    EXPECT_EQ(s->mTrickAwarded, c.anim != 4) << c.upPresses;
    EXPECT_EQ(s->mNollie[2], c.nollieStance ? 1 : 0);
    // A boneless uses up its two presses.
    for (int i = 0; i < c.upPresses; i++) EXPECT_EQ(s->mPressRing[i].button, c.upPresses == 2 ? 0 : 1) << c.upPresses;
    s->mNollie[1] = 0;
    Frames(20);
  }
}

TEST_F(AirTest, JumpsOffAWallOrARail) {
  // A wallie: full charge, a kick off the wall and an extra lift.
  GGameClock = 1000;
  Place(s, U(1500, 100, 1770));
  SetPhysicsState(s, PHYS_WALLRIDE);
  // Riding the wall: the up axis is the wall's normal.
  s->mForward = CVector{-4096, 0, 0};
  s->mUp = CVector{0, 0, -4096};
  skaterphys::RebuildFromUp(s);
  s->mEasedUp = s->mUp;
  s->mSurfaceNormal[0] = s->mSurfaceNormal[1] = 0;
  s->mSurfaceNormal[2] = -4096;
  Hold(PAD_CROSS);
  Frame();
  EXPECT_EQ(s->mJumpArmed, 1);
  ASSERT_EQ(s->mPhysicsState, PHYS_WALLRIDE);
  const int32_t before = s->mVelocity.y;
  const int32_t lift = JumpImpulse(s, JumpChargeCap(s));
  Hold(PAD_CROSS, false);
  Frame();
  EXPECT_EQ(s->mPhysicsState, PHYS_AIR);
  EXPECT_EQ(s->mWallie, 1);
  EXPECT_EQ(s->mVelocity.y, before + lift - 61440 + 13000);
  EXPECT_EQ(s->mVelocity.z, -2 * 4096);
  EXPECT_EQ(s->mPartialJumps, 0);

  // Off a rail: facing along it, not grinding, a short lock against catching it again.
  for (int b = 0; b < PAD_NUM_BUTTONS; b++) Pads[0].buttons[b] = SPadButton{};
  Place(s, U(300, -60, 1000));
  SetPhysicsState(s, PHYS_RAIL);
  s->mNoMove = s->mGrinding = 1;
  s->mVelocity = U(6, 0, 0);
  // The jump was armed on the rail; the frame that lets go of it jumps off.
  s->mJumpArmed = 1;
  Hold(PAD_CROSS, false);
  Frame();
  EXPECT_EQ(s->mPhysicsState, PHYS_AIR);
  EXPECT_EQ(s->mNoMove, 0);
  EXPECT_EQ(s->mGrinding, 0);
  // Both locks start at 5 and the rail catch of the same frame counts them down once.
  EXPECT_EQ(s->mDontStickTimer, 4);
  EXPECT_EQ(s->mRailRecatchLock, 4);
  EXPECT_EQ(s->mForward, (CVector{-4096, 0, 0}));
  EXPECT_EQ(s->mUp, (CVector{0, -4096, 0}));
  EXPECT_EQ(s->mVelocity.x, 6 * 4096);  // along the rail at its speed
}

TEST_F(AirTest, LandingWithJumpHeldCrouchesAndArmsTheNextOllie) {
  Place(s, U(300, -30, 1000));
  Hold(PAD_CROSS);
  Frame();
  Hold(PAD_CROSS, false);
  Frame();
  ASSERT_EQ(s->mPhysicsState, PHYS_AIR);
  Frames(5);
  Hold(PAD_CROSS);
  int frames = 0;
  while (s->mPhysicsState != PHYS_GROUND && frames++ < 40) Frame();
  Frame();
  EXPECT_EQ(s->mAnim, 25);  // the crouched landing
  EXPECT_EQ(s->mJumpArmed, 1);
  EXPECT_EQ(s->mCrouch, 1);
  EXPECT_GT(s->mJumpCharge, 0);
}

TEST_F(AirTest, AScriptSpinTurnsTheSkaterByItsRemainingAmount) {
  SetPhysicsState(s, PHYS_AIR);
  s->mSpinRemaining[1] = 1000;
  s->mSpinRate[1] = -300;
  s->mSpinRemaining[0] = 100;
  s->mSpinRate[0] = 300;
  const CVector before = s->mForward;
  for (int i = 0; i < 4; i++) s->UpdateSteering();
  EXPECT_EQ(s->mSpinRemaining[1], 0);
  EXPECT_EQ(s->mSpinMomentum[1], -1000);
  EXPECT_EQ(s->mSpinMomentum[0], 100);
  // Only the turn about the up axis moves the skater.
  EXPECT_NEAR(Geom_DotProduct(s->mForward, before), Qvstub_FixedCos(1000), 8);
  EXPECT_EQ(s->mUp, (CVector{0, -4096, 0}));
}

// --- spins and steering in the air ---

TEST_F(AirTest, L2AndR2QueueHalfTurns) {
  Place(s, U(1500, -2000, 1000));
  SetPhysicsState(s, PHYS_AIR);
  for (int i = 0; i < 3; i++) {
    Pads[0].buttons[PAD_L2].pressed = 1;
    Frame();
  }
  EXPECT_EQ(s->mSpinInput, -3);
  EXPECT_EQ(s->mTurnRate, 0);
  // R2 drops the three and queues one the other way.
  Pads[0].buttons[PAD_R2].pressed = 1;
  Frame();
  EXPECT_EQ(s->mSpinInput, 1);
  const CVector before = s->mForward;
  int frames = 0;
  while (s->mSpinInput != 0 && frames++ < 40) Frame();
  // From -450 of the left turns the accumulator needs 2498 more: 17 frames of 150.
  EXPECT_EQ(frames, 16);
  EXPECT_EQ(s->mOllieCount, 1);
  EXPECT_EQ(s->mPad->buttons[PAD_R2].pressed, 0);
  EXPECT_NE(s->mForward, before);
  // Back on the ground the queue empties.
  s->mSpinInput = 2;
  SetPhysicsState(s, PHYS_GROUND);
  s->UpdateSteering();
  EXPECT_EQ(s->mSpinInput, 0);
}

TEST_F(AirTest, AirTurnsAnswerL1AtOnceAndTheDirectionsAfterAMoment) {
  Place(s, U(1500, -2000, 1000));
  SetPhysicsState(s, PHYS_AIR);
  Hold(PAD_L1);
  Frame();
  EXPECT_EQ(s->mTurnRate, -409600);
  Frame();
  EXPECT_EQ(s->mTurnRate, -655360);
  // 160 x 350 x 25 / 10000 = 140 angle units a frame.
  const int32_t before = s->mHalfTurns;
  Frame();
  EXPECT_EQ(s->mHalfTurns - before, -140);
  Hold(PAD_L1, false);
  Frame();
  EXPECT_EQ(s->mTurnRate, 0);
  // A direction waits 8 time units (four frames) before it turns the skater.
  Hold(PAD_RIGHT);
  int rates[6];
  for (int& r : rates) {
    Frame();
    r = s->mTurnRate;
  }
  EXPECT_EQ(rates[2], 0);
  EXPECT_EQ(rates[3], 40960);
  EXPECT_EQ(rates[4], 81920);
  // The spin lock holds the pad's turns off.
  s->mSpinLock = 1;
  Frame();
  EXPECT_EQ(s->mTurnRate, 0);
}

TEST_F(AirTest, PitchTipsAboutAPivotAndNeverPastLevel) {
  Place(s, U(1500, -2000, 1000));
  SetPhysicsState(s, PHYS_AIR);
  s->mGravityPercent = 0;  // hanging in the air
  Hold(PAD_UP);
  Frame();
  EXPECT_EQ(s->mPitchRate, -20);
  // 20 units a frame tip the skater a quarter turn in 51 frames; it goes no further.
  const CVector pivot = Pos(s) + s->mUp * 70;
  Frames(20);
  EXPECT_LT(s->mUp.y, -3000);
  EXPECT_GT(s->mUp.y, -3600);
  // Tipped about a point 70 units above the feet.
  const CVector moved = Pos(s) + s->mUp * 70 - pivot;
  EXPECT_LT(std::abs(moved.z), 4096);
  Frames(50);
  EXPECT_LT(s->mUp.y, 1);
  EXPECT_GT(s->mUp.y, -300);
  EXPECT_EQ(s->mPhysicsState, PHYS_AIR);
  Hold(PAD_UP, false);
  Hold(PAD_SQUARE);
  Hold(PAD_DOWN);
  Frame();
  EXPECT_EQ(s->mPitchRate, 0);  // a grab button held: no pitch
}

TEST_F(AirTest, RightingAfterAFallAndLevellingTheRoll) {
  SetPhysicsState(s, PHYS_AIR);
  s->mForward = CVector{0, 0, -4096};
  s->mSide = CVector{4096, 0, 0};
  s->mUp = CVector{0, 4096, 0};
  s->MatrixFromAxes();
  int steps = 0;
  while (s->mUp.y != -4096 && steps++ < 40) s->RightAfterFall();
  EXPECT_EQ(steps, 16);
  EXPECT_EQ(s->mUp, (CVector{0, -4096, 0}));
  // A roll of the up axis is taken back 11 units a frame.
  s->mUp = skaterphys::RotateAbout(CVector{0, -4096, 0}, s->mForward, 300);
  skaterphys::RebuildFromUp(s);
  const int32_t roll = std::abs(s->mUp.x);
  s->LevelRollInAir();
  EXPECT_LT(std::abs(s->mUp.x), roll);
  // 11 units of a 4096 turn move the up axis 69 / 4096 of the way.
  EXPECT_NEAR(std::abs(s->mUp.x), roll - 69, 10);
}

// --- landing ---

TEST_F(AirTest, LandingSidewaysFastBailsAndCleanOrSloppyIsNoted) {
  struct Case {
    int speed;   // units a frame, along +z
    int angle;   // the board's angle off the travel, in 4096ths of a turn
    bool touched;
    bool bails, clean, sloppy;
  } cases[] = {
      {31, 796, false, true, false, true},   // 70 degrees at 31: bails
      {29, 796, false, false, false, false}, // at 29 the landing is not judged
      {31, 0, false, false, true, false},
      {31, 569, false, false, false, true},  // 50 degrees: sloppy
      {31, 0, true, false, false, false},    // after touching a wall neither is noted
  };
  const int16_t floor[3] = {0, -4096, 0};
  for (const Case& c : cases) {
    SetPhysicsState(s, PHYS_GROUND);
    s->mBailing = 0;
    s->mSidewaysLandings = 0;
    s->mFallDistance = 0;
    Place(s, U(300, -30, 1000));
    s->mPosBeforeOld = U(300, -30, 1000 - 2 * c.speed);
    Face(CVector{Qvstub_FixedSin(c.angle), 0, -Qvstub_FixedCos(c.angle)});
    s->mVelocity = U(0, 0, c.speed);
    s->mTouchedSurface = c.touched;
    Land(s, floor);
    EXPECT_EQ(s->mBailing != 0, c.bails) << c.speed << " " << c.angle;
    EXPECT_EQ(s->mCleanLanding != 0, c.clean) << c.speed << " " << c.angle;
    EXPECT_EQ(s->mSloppyLanding != 0, c.sloppy) << c.speed << " " << c.angle;
    EXPECT_EQ(s->mSidewaysLandings, c.bails ? 1 : 0);
    if (c.bails) {
      // Turned to face back along its path.
      EXPECT_EQ(s->mForward, (CVector{0, 0, -4096}));
    }
  }
  // Kid mode never bails a sideways landing.
  GCheatKidMode = 1;
  SetPhysicsState(s, PHYS_GROUND);
  s->mBailing = 0;
  Face(CVector{Qvstub_FixedSin(796), 0, -Qvstub_FixedCos(796)});
  s->mVelocity = U(0, 0, 31);
  Land(s, floor);
  EXPECT_EQ(s->mBailing, 0);
  GCheatKidMode = 0;
}

TEST_F(AirTest, AFallTooHighBailsUnlessTheJumpButtonCushionsIt) {
  const int slack = (50 + 200) * 1030 * 50 / 10000;
  struct Case {
    int fall;
    int charge;  // 0: the jump button is up
    bool moon;
    bool bails;
  } cases[] = {
      {slack - 1, 0, false, false}, {slack + 1, 0, false, true},  {slack + 100, 1, false, false},
      {slack + 100, 10, false, true}, {slack + 61, 10, false, true}, {slack + 60, 10, false, false},
      {slack + 500, 0, true, false},
  };
  const int16_t floor[3] = {0, -4096, 0};
  for (const Case& c : cases) {
    SetPhysicsState(s, PHYS_GROUND);
    s->mBailing = 0;
    s->mLandingSlack = slack;
    s->mFallDistance = c.fall * 4096;
    s->mVelocity = CVector{0, 0, 0};
    Pads[0].buttons[PAD_CROSS].held = c.charge ? 1 : 0;
    s->mJumpCharge = c.charge;
    Career_SetCheat(CHEAT_MOON, c.moon, 0);
    Land(s, floor);
    EXPECT_EQ(s->mBailing != 0, c.bails) << c.fall << " " << c.charge;
  }
  Career_SetCheat(CHEAT_MOON, 0, 0);
}

TEST_F(AirTest, ADropFromHighUpBailsOnTouchdown) {
  struct Case {
    int height;  // units above the lower floor
    bool bails;
  } cases[] = {{800, false}, {2400, true}};
  for (const Case& c : cases) {
    SetPhysicsState(s, PHYS_AIR);
    s->mBailing = 0;
    s->mFallDistance = 0;
    Place(s, U(1500, 300 - c.height, 1000));
    s->mVelocity = CVector{0, 0, 0};
    int frames = 0;
    while (s->mPhysicsState == PHYS_AIR && !s->mBailing && frames++ < 200) Frame();
    EXPECT_EQ(s->mBailing != 0, c.bails) << c.height;
    if (!c.bails) {
      EXPECT_EQ(s->mPhysicsState, PHYS_GROUND);
      EXPECT_NEAR(s->mPos[1], 270 * 4096, 4096);
    }
  }
}

TEST_F(AirTest, ASteepLandingPitchesTheSkaterOver) {
  struct Case {
    CVector up;
    int32_t vy;
    bool bails;
  } cases[] = {
      {{0, -4096, 0}, 200000, false},
      {{0, -1000, 3972}, 100000, false},  // leaning, but landing gently
      {{0, -1000, 3972}, 200000, true},
      {{0, 0, 4096}, 0, true},            // on its back
  };
  const int16_t floor[3] = {0, -4096, 0};
  for (const Case& c : cases) {
    SetPhysicsState(s, PHYS_GROUND);
    s->mBailing = 0;
    s->mUp = c.up;
    s->mForward = CVector{4096, 0, 0};
    s->mVelocity = CVector{0, c.vy, 0};
    s->CheckSteepLanding(floor);
    EXPECT_EQ(s->mBailing != 0, c.bails) << c.up.y << " " << c.vy;
    if (c.bails) {
      EXPECT_EQ(s->mForward, -c.up);
      EXPECT_EQ(s->mUp, (CVector{4096, 0, 0}));
      EXPECT_EQ(s->mVelocity, (CVector{40960, 0, 0}));
    }
  }
}

TEST_F(AirTest, LandingMidTrickBails) {
  struct Case {
    int trick, ended, turns, angle, rate;
    bool bails;
  } cases[] = {
      {1, 1, 0, 0, 0, false}, {1, 0, 0, 0, 0, true},      {0, 0, 1, 200, 50, false},
      {0, 0, 1, 400, 50, true}, {0, 0, 1, 4000, -50, false}, {0, 0, 1, 3700, -50, true},
  };
  for (const Case& c : cases) {
    SetPhysicsState(s, PHYS_GROUND);
    s->mBailing = 0;
    s->mMidTrickLandings = 0;
    s->mTrickInProgress = c.trick;
    s->mScriptEnded = c.ended;
    s->mScriptSpinTurns = c.turns;
    s->mScriptSpinAngle = c.angle;
    s->mScriptSpinRate = c.rate;
    s->CheckLandingMidTrick();
    EXPECT_EQ(s->mBailing != 0, c.bails) << c.trick << c.ended << " " << c.angle;
    EXPECT_EQ(s->mMidTrickLandings, c.bails ? 1 : 0);
  }
}

TEST_F(AirTest, EnteringVertFromTheAir) {
  struct Case {
    int jumpRamp;
    int upHeldFor;  // -1 not held
    int state;
  } cases[] = {{1, -1, PHYS_VERT}, {0, 3, PHYS_VERT}, {0, -1, PHYS_AIR}, {1, 10, PHYS_AIR}};
  SCollisionLine hit{};
  hit.hitNormal[0] = -3970;
  hit.hitNormal[1] = -1006;
  for (const Case& c : cases) {
    SetPhysicsState(s, PHYS_JUMP);
    GGameClock = 100;
    s->mJumpRamp = c.jumpRamp;
    s->mUpHeldTime = c.upHeldFor < 0 ? 0 : GGameClock - c.upHeldFor;
    s->mVelocity = U(10, -10, 0);
    s->EnterVertFromAir(hit);
    EXPECT_EQ(s->mPhysicsState, c.state) << c.jumpRamp << " " << c.upHeldFor;
    // Up held pushes the skater off the face.
    EXPECT_EQ(s->mVelocity.x > 10 * 4096, c.state == PHYS_AIR && c.upHeldFor >= 0);
    if (c.state == PHYS_AIR) {
      EXPECT_EQ(s->mJumpRamp, 0);
    }
  }
}

// --- walls met in the air ---

TEST_F(AirTest, AWallThatCannotBeRiddenBouncesTheSkater) {
  GGameClock = 1000;
  SetPhysicsState(s, PHYS_AIR);
  Place(s, U(300, -100, 1790));
  s->mVelocity = U(0, 0, 12);
  Frame();
  EXPECT_EQ(s->mPhysicsState, PHYS_AIR);
  EXPECT_LT(s->mPos[2], 1800 * 4096);
  EXPECT_EQ(s->mLeftGround, 1);
  EXPECT_LT(s->mVelocity.z, 8192);
}

TEST_F(AirTest, HoldingGrindIntoARideableWallStartsAWallRide) {
  struct Case {
    CVector velocity;
    bool grindHeld;
    int state;
    bool bails;
  } cases[] = {
      {U(8, 0, 6), true, PHYS_WALLRIDE, false},
      {U(0, 0, 10), true, PHYS_AIR, true},  // head-on
      {U(8, 0, 6), false, PHYS_AIR, false}, // grind let go long ago: a bounce
  };
  for (const Case& c : cases) {
    GGameClock = 1000;
    SetPhysicsState(s, PHYS_AIR);
    s->mBailing = 0;
    s->mLastWallRideTime = 0;
    Place(s, U(1500, 100, 1795));
    Face(CVector{-4096, 0, 0});
    s->mVelocity = c.velocity;
    for (int b = 0; b < PAD_NUM_BUTTONS; b++) Pads[0].buttons[b] = SPadButton{};
    Hold(PAD_TRIANGLE, c.grindHeld);
    Pads[0].buttons[PAD_TRIANGLE].framesReleased = c.grindHeld ? 0 : 40;
    Frame();
    EXPECT_EQ(s->mPhysicsState, c.state) << c.velocity.z << c.grindHeld;
    EXPECT_EQ(s->mBailing != 0, c.bails) << c.velocity.z << c.grindHeld;
    EXPECT_LT(s->mPos[2], 1800 * 4096);
    if (c.state == PHYS_WALLRIDE) {
      EXPECT_EQ(s->mUp, (CVector{0, 0, -4096}));
      EXPECT_TRUE(s->mAnim == 35 || s->mAnim == 36);
      EXPECT_EQ(s->mLastWallRideTime, 1000);
      EXPECT_EQ(s->mVelocity.z, 0);
    }
  }
  EXPECT_NE(Log().find("...............New Bail..............\n"), std::string::npos) << Log();
}

// --- steering on the ground ---

TEST_F(AirTest, GroundTurnRateBuildsUpToItsLimitAndEasesOff) {
  Place(s, U(300, -30, 600));
  s->mVelocity = U(0, 0, 10);
  Hold(PAD_RIGHT);
  Frame();
  EXPECT_EQ(s->mTurnRate, 15360);
  EXPECT_EQ(s->mLean, 15360);
  Frames(14);
  EXPECT_EQ(s->mTurnRate, 184320);
  // The skater turned and its velocity turned with it: it still travels against its facing.
  EXPECT_NE(s->mVelocity.x, 0);
  CVector dir = s->mVelocity;
  M3dUtils_ShrinkVector(&dir);
  EXPECT_LT(Geom_DotProduct(dir, s->mForward), -4000);
  Hold(PAD_RIGHT, false);
  Frame();
  EXPECT_EQ(s->mTurnRate, 184320 - 184320 / 4);
  Frames(20);
  EXPECT_EQ(s->mTurnRate, 0);
  // Crouched turns are sharper: twice the step up to twice the limit.
  Hold(PAD_LEFT);
  Hold(PAD_DOWN);
  Frame();
  EXPECT_EQ(s->mTurnRate, -30720);
  EXPECT_EQ(s->mCrouchTurn, 1);
  Frames(20);
  EXPECT_EQ(s->mTurnRate, -368640);
  Hold(PAD_LEFT, false);
  Hold(PAD_DOWN, false);
  Frame();
  EXPECT_EQ(s->mTurnRate, -368640 + 368640 / 4);
}

TEST_F(AirTest, TheSkaterLeansIntoItsTurns) {
  Place(s, U(300, -30, 600));
  s->mVelocity = U(0, 0, 10);
  s->mAnim = 0;
  Hold(PAD_RIGHT);
  int frames[14];
  for (int& f : frames) {
    Frame();
    f = s->mFrame;
  }
  EXPECT_EQ(s->mAnim, 7);
  // The frame follows the growing lean, one to five frames at a time, to the full 22.
  for (int i = 1; i < 14; i++) {
    EXPECT_GE(frames[i], frames[i - 1]);
    EXPECT_LE(frames[i] - frames[i - 1], 5);
  }
  EXPECT_EQ(frames[13], 22);
  // Pressing down crouches the lean: the crouched lean on the same side, at its frame at once.
  Hold(PAD_DOWN);
  Frame();
  EXPECT_EQ(s->mAnim, 10);
  Frames(20);
  EXPECT_EQ(s->mFrame, 12);
  EXPECT_EQ(s->mLeanSlidePlayed, 1);  // the slide sound at the full crouched lean
  // Letting go of the turn stands the skater up again.
  Hold(PAD_RIGHT, false);
  Hold(PAD_DOWN, false);
  Frame();
  EXPECT_EQ(s->mAnim, 7);
  Frames(25);
  EXPECT_EQ(s->mTurnRate, 0);
  EXPECT_EQ(s->mAnim, 0);
  EXPECT_EQ(s->mLeanSlidePlayed, 0);
}

TEST_F(AirTest, TheStickSteersTowardATargetRate) {
  Place(s, U(300, -30, 600));
  s->mStickX = 64;
  const int32_t target = 184320 * 64 / 128;
  int32_t last = 0;
  for (int i = 0; i < 20; i++) {
    Frame();
    EXPECT_LE(s->mTurnRate, target);
    EXPECT_GE(s->mTurnRate, last);
    last = s->mTurnRate;
  }
  EXPECT_EQ(s->mTurnRate, target);
  EXPECT_EQ(s->mTurnInput, 1);
  s->mStickX = -64;
  Frames(20);
  EXPECT_EQ(s->mTurnRate, -target);
}

TEST_F(AirTest, BoardTurningSetsTheGroundTurnStep) {
  Place(s, U(300, -30, 600));
  for (int turning : {0, 1, 2}) {
    s->mBoardTurning = static_cast<int8_t>(turning);
    s->mTurnRate = 0;
    Pads[0].buttons[PAD_RIGHT].held = 1;
    s->UpdateSteering();
    EXPECT_EQ(s->mTurnRate, (turning == 0 ? 60 : turning == 1 ? 120 : 180) * 256);
  }
}

}  // namespace skatertest
