// Grinding: catching a rail from the air, sliding along its segments, the corners and ends
// that throw the skater off, balance, the ledge drop, walls on the rail, the locks against
// catching again, the rail time of a second grind and the grind trick a catch starts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/memory.h"
#include "modes/career.h"
#include "objects/trigger.h"
#include "render/hierarchy.h"
#include "skater/grind.h"
#include "skater/rail.h"
#include "tests/skater/rail_fixture.h"
#include "tests/skater/skater_fixture.h"
#include "tools/trigwriter.h"

namespace {

using skatertest::Place;
using skatertest::U;

using skatertest::RailNode;

class GrindTest : public skatertest::SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    LoadPark();
    GPlayerAutoKick[0] = 1;
    s = Make(0);
    s->mPad = &Pads[0];
    s->mComboOpen = 1;
    GCheatPerfectBalance = 1;
    GGameClock = 100;
  }
  void TearDown() override {
    GCheatPerfectBalance = 0;
    Rail_DeleteAll();
    Trig_UnloadFile();
    SkaterTest::TearDown();
  }
  // Node 0 is a restart point; the rail nodes follow from node 1.
  void Install(std::vector<trigw::Node> rails) {
    skatertest::InstallNodes(std::move(rails));
    Rail_SetupRails();
  }
  void Hold(int button, bool held = true) { hold[button] = held; }
  // One frame: the pad records as the pad reader builds them, the physics, two ticks.
  void Frame() {
    for (int b = 0; b < PAD_NUM_BUTTONS; b++) {
      SPadButton& r = Pads[0].buttons[b];
      r.held = hold[b] ? 1 : 0;
      r.framesReleased = hold[b] ? 0 : r.framesReleased + 1;
    }
    MainPhysicsLoop(s);
    GGameClock += 2;
  }
  // Flying over a point at a velocity, facing the way it moves, with the grind button held.
  void FlyOver(const CVector& to, const CVector& velocity) {
    SetPhysicsState(s, PHYS_AIR);
    s->mGrinding = s->mNoMove = 0;
    s->mTrickInProgress = 0;
    s->mBailing = 0;
    Place(s, to);
    s->mOldPos = to - velocity;
    s->mVelocity = velocity;
    CVector back = -velocity;
    back.y = 0;
    M3dUtils_ShrinkVector(&back);
    s->mForward = back;
    s->mUp = CVector{0, -4096, 0};
    skaterphys::RebuildFromUp(s);
    Hold(PAD_TRIANGLE);
    Pads[0].buttons[PAD_TRIANGLE].held = 1;
  }
  // The same with no lock left from an earlier grind.
  void FlyOverFresh(const CVector& to, const CVector& velocity) {
    FlyOver(to, velocity);
    s->mLastLeftRail = 0;
    s->mRailRecatchLock = 0;
    s->mDontStickTimer = 0;
  }
  bool Logged(const std::string& text) { return Log().find(text) != std::string::npos; }
  CRuvak* s = nullptr;
  bool hold[PAD_NUM_BUTTONS] = {};
};

TEST_F(GrindTest, ACatchPutsTheSkaterOnTheRailAndItSlidesToTheEnd) {
  // A straight rail over the floor along x, 50 units up, in two segments.
  Install({RailNode({100, -50, 200}, {2}, 0x0002), RailNode({300, -50, 200}, {3}, 0x0002),
           RailNode({500, -50, 200}, {})});
  FlyOver(U(200, -60, 200), U(10, 0, 1));
  Frame();
  ASSERT_EQ(s->mPhysicsState, PHYS_RAIL);
  EXPECT_EQ(s->mGrinding, 1);
  EXPECT_EQ(s->mNoMove, 1);
  EXPECT_EQ(s->mRailCandidate, 0);
  EXPECT_EQ(s->mPos[1], (-50 - 25) * 4096);  // 25 units above the rail
  EXPECT_EQ(s->mPos[2], 200 * 4096);
  // Along the rail: the approach's own speed plus the catch's push of 7.5 units (the frame's
  // air gravity still joins it at the end of the frame).
  EXPECT_EQ(s->mVelocity.y, 13000);
  EXPECT_EQ(s->mVelocity.z, 0);
  EXPECT_EQ(s->mVelocity.x, 10 * 4096 + 30720);
  EXPECT_EQ(s->mLastLeftRail, 1);
  EXPECT_EQ(s->mLastGroundRail, 1);

  // The skater slides along, over the middle node, facing back along its travel.
  int lastX = s->mPos[0];
  bool onSecond = false;
  for (int i = 0; i < 40 && s->mPhysicsState == PHYS_RAIL; i++) {
    Frame();
    if (s->mPhysicsState != PHYS_RAIL) break;
    EXPECT_GT(s->mPos[0], lastX);
    EXPECT_EQ(s->mPos[1], (-50 - 25) * 4096);
    EXPECT_EQ(s->mForward, (CVector{-4096, 0, 0}));
    EXPECT_EQ(s->mUp, (CVector{0, -4096, 0}));
    EXPECT_EQ(s->mLastGrindTime, GGameClock - 2);
    lastX = s->mPos[0];
    onSecond = onSecond || s->mCurrentRailSegemnt == 2;
  }
  EXPECT_TRUE(onSecond);
  // Off the end: into the air with the locks against sticking again.
  EXPECT_EQ(s->mPhysicsState, PHYS_AIR);
  EXPECT_EQ(s->mGrinding, 0);
  EXPECT_EQ(s->mNoMove, 0);
  EXPECT_EQ(s->mLeftGround, 1);
  EXPECT_EQ(s->mTrickInProgress, 0);
  EXPECT_EQ(s->mAnim, 14);
  EXPECT_EQ(s->mDontStickTimer, 4);  // 5, counted once by the same frame's catch
  EXPECT_EQ(s->mRailRecatchLock, 14);
  EXPECT_GT(s->mPos[0], 480 * 4096);
}

TEST_F(GrindTest, ASharpCornerThrowsTheSkaterOffButAGentleOneIsFollowed) {
  struct Case {
    const char* what;
    std::array<int32_t, 3> corner;
    bool followed;
  } cases[] = {
      {"a bend of 30 degrees", {473, -50, 300}, true},
      {"a bend of 90 degrees", {300, -50, 400}, false},
  };
  for (const Case& c : cases) {
    Install({RailNode({100, -50, 200}, {2}), RailNode({300, -50, 200}, {3}), RailNode(c.corner, {})});
    FlyOverFresh(U(200, -60, 200), U(10, 0, 1));
    Frame();
    ASSERT_EQ(s->mPhysicsState, PHYS_RAIL) << c.what << Log();
    bool reachedSecond = false;
    for (int i = 0; i < 12 && s->mPhysicsState == PHYS_RAIL; i++) {
      Frame();
      reachedSecond = reachedSecond || (s->mPhysicsState == PHYS_RAIL && s->mCurrentRailSegemnt == 2);
    }
    EXPECT_EQ(reachedSecond, c.followed) << c.what;
    if (!c.followed) {
      EXPECT_EQ(s->mPhysicsState, PHYS_AIR) << c.what;
      EXPECT_EQ(s->mBailing, 0) << c.what;  // a corner ends the grind, never with a bail
      EXPECT_LE(s->mPos[0], 310 * 4096) << c.what;
    }
    Rail_DeleteAll();
    Trig_UnloadFile();
  }
}

TEST_F(GrindTest, LocksAgainstCatchingAgain) {
  Install({RailNode({100, -50, 200}, {2}), RailNode({500, -50, 200}, {})});
  // While the stick timer runs nothing is caught; it logs and counts down.
  FlyOver(U(300, -60, 250), U(0, 0, 10));
  s->mDontStickTimer = 2;
  Frame();
  EXPECT_EQ(s->mPhysicsState, PHYS_AIR);
  EXPECT_EQ(s->mDontStickTimer, 1);
  EXPECT_TRUE(Logged("mDon't StickTimer = 2\n")) << Log();
  // The rail just left, while the re-catch lock runs.
  FlyOver(U(300, -60, 200), U(0, 0, 10));
  s->mDontStickTimer = 0;
  s->mLastLeftRail = 1;
  s->mRailRecatchLock = 3;
  Frame();
  EXPECT_EQ(s->mPhysicsState, PHYS_AIR);
  EXPECT_EQ(s->mRailRecatchLock, 2);
  // The grind lock, bailing and a vert ride down each stop the catch.
  struct Case {
    const char* what;
    int32_t CRuvak::*field;
    int state;
    int32_t vy;
  } cases[] = {
      {"grind lock", &CRuvak::mGrindLock, PHYS_AIR, 0},
      {"bailing", &CRuvak::mBailing, PHYS_AIR, 0},
      {"moving down in vert", nullptr, PHYS_VERT, 4096},
  };
  s->mRailRecatchLock = 0;
  for (const Case& c : cases) {
    FlyOver(U(300, -60, 200), U(0, c.vy / 4096, 10));
    SetPhysicsState(s, c.state);
    if (c.field) s->*c.field = GGameClock;
    s->UpdateRailCatch();
    EXPECT_NE(s->mPhysicsState, PHYS_RAIL) << c.what;
    EXPECT_EQ(s->mRailCandidate, 0) << c.what;
    if (c.field) s->*c.field = 0;
  }
  // Without an open combo the catch is not taken.
  FlyOver(U(300, -60, 200), U(0, 0, 10));
  s->mComboOpen = 0;
  s->UpdateRailCatch();
  EXPECT_EQ(s->mPhysicsState, PHYS_AIR);
  s->mComboOpen = 1;
  s->UpdateRailCatch();
  EXPECT_EQ(s->mPhysicsState, PHYS_RAIL);
}

TEST_F(GrindTest, ACatchMidTrickBailsUnlessTheLandingWindowAllowsIt) {
  Install({RailNode({100, -50, 200}, {2}), RailNode({500, -50, 200}, {})});
  // The running animation ends at frame 20; the skater is at frame 16.
  struct Case {
    int window;
    bool bails;
  } cases[] = {{0, true}, {3, true}, {4, false}};
  for (const Case& c : cases) {
    FlyOver(U(300, -60, 200), U(0, 0, 10));
    s->mBailing = 0;
    s->mComboOpen = 1;  // a bail of the case before closed it
    s->mTrickInProgress = 1;
    s->mScriptEnded = 0;
    s->mTrickAwarded = 0;
    s->mRailBailKind = 7;
    s->mLandingWindow = c.window;
    s->mFrame = 16;
    s->mEndFrame = 20;
    s->mDirection = 1;
    const int before = s->mMidTrickCatches;
    s->UpdateRailCatch();
    EXPECT_EQ(s->mBailing != 0, c.bails) << c.window;
    EXPECT_EQ(s->mPhysicsState == PHYS_RAIL, !c.bails) << c.window;
    EXPECT_EQ(s->mMidTrickCatches - before, c.bails ? 1 : 0) << c.window;
    EXPECT_EQ(s->mRailBailKind, c.bails ? 0 : 7) << c.window;
    if (!c.bails) {
      EXPECT_EQ(s->mTrickAwarded, 1);
    }
    s->mGrinding = s->mNoMove = 0;
  }
  // A script spin far from a whole turn counts as a trick still running.
  FlyOver(U(300, -60, 200), U(0, 0, 10));
  s->mBailing = 0;
  s->mTrickInProgress = 0;
  s->mLandingWindow = 0;
  s->mScriptSpinTurns = 1;
  s->mScriptSpinRate = 100;
  s->mScriptSpinAngle = 2048;
  s->UpdateRailCatch();
  EXPECT_EQ(s->mBailing, 1);
}

TEST_F(GrindTest, TheSameRailAgainStartsWithMoreRailTime) {
  Install({RailNode({100, -50, 200}, {2}), RailNode({500, -50, 200}, {}), RailNode({100, -50, 400}, {4}),
           RailNode({500, -50, 400}, {})});
  auto catchAt = [&](int z) {
    FlyOver(U(300, -60, z), U(0, 0, 10));
    s->mDontStickTimer = 0;
    s->mRailRecatchLock = 0;  // the rail left last is kept
    s->mStateTime = 123456;
    s->UpdateRailCatch();
    EXPECT_EQ(s->mPhysicsState, PHYS_RAIL);
  };
  catchAt(200);
  EXPECT_EQ(s->mStateTime, 0);  // a new rail: ten frames off a fresh start
  EXPECT_EQ(s->mLastLeftRail, 1);
  catchAt(200);
  EXPECT_EQ(s->mStateTime, 0x28000);
  catchAt(400);
  EXPECT_EQ(s->mStateTime, 0);
  EXPECT_EQ(s->mLastLeftRail, 3);
}

TEST_F(GrindTest, GrindTrickNumbers) {
  struct Case {
    bool side, crosses, along, stance;
    int direction;
    bool flip;
    int trick;
  } cases[] = {
      {false, false, true, false, 0, false, 2},
      {false, false, true, false, 0, true, 14},  // crossing and stance toggled
      {false, false, true, false, 8, false, 130},
      {true, true, false, true, 3, false, 1 + 4 + 48 + 8},
      {true, true, true, true, 8, false, 143},  // the largest number a catch can give
  };
  for (const Case& c : cases)
    EXPECT_EQ(Grind_TrickNumber(c.side, c.crosses, c.along, c.stance, c.direction, c.flip), c.trick) << c.trick;
  // The pad directions: down wins over up and right over left.
  struct Dir {
    int buttons[2];
    int code;
  } dirs[] = {{{PAD_UP, -1}, 1}, {{PAD_DOWN, PAD_UP}, 2}, {{PAD_LEFT, -1}, 3}, {{PAD_RIGHT, PAD_LEFT}, 4},
              {{PAD_UP, PAD_LEFT}, 5}, {{PAD_UP, PAD_RIGHT}, 6}, {{PAD_DOWN, PAD_LEFT}, 7}, {{PAD_DOWN, PAD_RIGHT}, 8}};
  for (const Dir& d : dirs) {
    memset(Pads, 0, sizeof(Pads));
    for (int b : d.buttons)
      if (b >= 0) Pads[0].buttons[b].held = 1;
    EXPECT_EQ(Grind_DirectionCode(s), d.code);
  }
  memset(Pads, 0, sizeof(Pads));
  s->mStickX = -60;
  EXPECT_EQ(Grind_DirectionCode(s), 3);
}

TEST_F(GrindTest, TheCatchSetsTheGrindFlags) {
  Install({RailNode({100, -50, 200}, {2}), RailNode({500, -50, 200}, {})});
  // Crossing the rail at a right angle from its -z side: the board lies across the rail.
  FlyOver(U(300, -60, 200), U(0, 0, 10));
  s->UpdateRailCatch();
  ASSERT_EQ(s->mPhysicsState, PHYS_RAIL);
  const uint32_t across = s->mGrindFlags;
  EXPECT_FALSE((across >> GRINDFLAG_ALONG) & 1);
  EXPECT_FALSE((across >> GRINDFLAG_LEDGE) & 1);
  // Flying along the rail: the board lies along it.
  s->mGrinding = s->mNoMove = 0;
  s->mLastGroundRail = 0;
  FlyOver(U(300, -60, 200), U(10, 0, 1));
  s->UpdateRailCatch();
  ASSERT_EQ(s->mPhysicsState, PHYS_RAIL);
  EXPECT_TRUE((s->mGrindFlags >> GRINDFLAG_ALONG) & 1);
}

TEST_F(GrindTest, LosingBalanceBailsWithTheRailBailKind) {
  GCheatPerfectBalance = 0;
  Install({RailNode({100, -50, 200}, {2}), RailNode({900, -50, 200}, {})});
  FlyOver(U(200, -60, 200), U(10, 0, 1));
  Frame();
  ASSERT_EQ(s->mPhysicsState, PHYS_RAIL);
  s->mRailBailKind = 9;
  s->mRailBalance = 3990;
  s->mRailBalanceSpeed = 200;
  Frame();
  EXPECT_EQ(s->mBailing, 1);
  EXPECT_EQ(s->mRailBails, 1);
  EXPECT_EQ(s->mRailBailKind, 0);
  EXPECT_EQ(s->mGrinding, 0);
  EXPECT_EQ(s->mRailBalance, 0);  // the next grind starts level
}

TEST_F(GrindTest, TheBalanceAnswersThePadOnceItWasLetGo) {
  GCheatPerfectBalance = 0;
  Install({RailNode({100, -50, 200}, {2}), RailNode({900, -50, 200}, {})});
  FlyOver(U(200, -60, 200), U(10, 0, 1));
  Hold(PAD_RIGHT);
  Frame();
  ASSERT_EQ(s->mPhysicsState, PHYS_RAIL);
  EXPECT_EQ(s->mInputReleased, 0);
  // Held since before the catch: right does not push the balance yet.
  s->mRailBalanceSpeed = 100;
  Frame();
  EXPECT_EQ(s->mInputReleased, 0);
  Hold(PAD_RIGHT, false);
  Frame();
  EXPECT_EQ(s->mInputReleased, 1);
  // Now left takes 20 a frame off the balance speed (with the rail flip), and right adds it.
  ASSERT_EQ(s->mRailFlip, 1);
  s->mRailBalanceSpeed = 10;
  s->mRailBalance = 0;
  Hold(PAD_LEFT);
  Frame();
  EXPECT_EQ(s->mRailBalanceSpeed, -10);  // the random wander of so slow a speed is nothing
  // The balance follows the speed of the frame before.
  Hold(PAD_LEFT, false);
  Hold(PAD_RIGHT);
  s->mRailBalance = 0;
  Frame();
  EXPECT_LT(s->mRailBalance, 0);
  EXPECT_EQ(s->mRailBalanceSpeed, 10);
  GCheatPerfectBalance = 1;
  Frame();
  EXPECT_EQ(s->mRailBalance, 0);
}

TEST_F(GrindTest, AWallAcrossTheRailEndsTheGrindFromTheThirdFrameOn) {
  // A rail along z at x 200 that runs into the park's wall at z 1536.
  Install({RailNode({200, -50, 1000}, {2}), RailNode({200, -50, 1700}, {})});
  FlyOver(U(200, -60, 1100), U(1, 0, 10));
  Frame();
  ASSERT_EQ(s->mPhysicsState, PHYS_RAIL);
  for (int i = 0; i < 60 && s->mPhysicsState == PHYS_RAIL; i++) Frame();
  EXPECT_EQ(s->mPhysicsState, PHYS_AIR);
  EXPECT_TRUE(Logged("Hit wall on rail, so leaving it\n"));
  EXPECT_LT(s->mPos[2], 1536 * 4096);
  EXPECT_EQ(s->mLastWallRideTime, GGameClock - 2);
}

TEST_F(GrindTest, ATrickObjectOnTheRailJoinsTheComboItems) {
  // Rail node 1 links to trick object node 3, named by the checksum of the park's floor.
  trigw::Node trick = trigw::Point(TRIG_TRICKOB, {0, 0, 0});
  trick.checksum = 0x7200C000;
  Install({RailNode({100, -50, 200}, {2, 3}), RailNode({500, -50, 200}, {}), trick});
  FlyOver(U(200, -60, 200), U(10, 0, 1));
  Frame();
  ASSERT_EQ(s->mPhysicsState, PHYS_RAIL);
  Frame();
  ASSERT_EQ(s->mTrickItemCount, 1);
  EXPECT_EQ(s->mTrickItems[0], Spool_FindItemByChecksum(0x7200C000));
  Frame();
  EXPECT_EQ(s->mTrickItemCount, 1);  // once per combo
  // A node that is not a rail's is reported.
  s->CreditRailTrickObject(3);
  EXPECT_TRUE(Logged("Node 3 not Raildef"));
}

TEST_F(GrindTest, LosingBalanceOnALedgeDropsOntoItsTopOnOneSide) {
  // A rail along the floor's edge at x 1024, the floor on its -x side.
  Install({RailNode({1024, -5, 600}, {2}), RailNode({1024, -5, 1400}, {})});
  struct Case {
    int32_t balance;
    bool drops;
  } cases[] = {{4100, true}, {-4100, false}};
  for (const Case& c : cases) {
    GCheatPerfectBalance = 1;
    FlyOverFresh(U(1020, -25, 700), U(1, 0, 10));
    Frame();
    ASSERT_EQ(s->mPhysicsState, PHYS_RAIL);
    ASSERT_EQ(s->mLedgeSide, 1);
    GCheatPerfectBalance = 0;
    s->mRailBalance = c.balance;
    s->mRailBalanceSpeed = 0;
    Frame();
    if (c.drops) {
      EXPECT_EQ(s->mPhysicsState, PHYS_GROUND);
      EXPECT_EQ(s->mBailing, 0);
      EXPECT_EQ(s->mGrinding, 0);
      EXPECT_EQ(s->mSurfaceNormal[1], -4096);  // the floor's top is the ground now
      EXPECT_EQ(s->mUprightCount, 0);
      EXPECT_TRUE(Logged("Hit something below the ledge\n"));
    } else {
      EXPECT_EQ(s->mBailing, 1);
      EXPECT_EQ(s->mRailBails, 1);
    }
  }
}

TEST_F(GrindTest, AQueuedGrindTrickIsTakenWhilePressedRecently) {
  Install({RailNode({100, -50, 200}, {2}), RailNode({500, -50, 200}, {})});
  struct Case {
    const char* what;
    int age;
    int mayOverride;
    bool taken;
  } cases[] = {
      {"pressed just now", 5, 0, true},
      {"pressed 30 time units ago", 30, 0, false},
      {"one that gives way to a catch off the lip", 5, 1, false},
  };
  for (const Case& c : cases) {
    FlyOver(U(300, -60, 200), U(0, 0, 10));
    s->mQueuedGrindTrick = 1234;
    s->mQueuedGrindTime = GGameClock - c.age;
    s->mQueuedGrindOverride = c.mayOverride;
    s->mTrickButton = 0;
    s->UpdateRailCatch();
    ASSERT_EQ(s->mPhysicsState, PHYS_RAIL) << c.what;
    EXPECT_EQ(s->mTrickButton, c.taken ? 12 : 0) << c.what;
    EXPECT_EQ(s->mQueuedGrindTrick, c.taken ? 0 : 1234) << c.what;
    if (c.taken) {
      EXPECT_EQ(s->mTrickPressTime, GGameClock - c.age) << c.what;
    }
  }
}

TEST_F(GrindTest, LeavingTheRailRunsTheExitScript) {
  static const uint8_t exitScript[] = {7};
  Install({RailNode({100, -50, 200}, {2}), RailNode({500, -50, 200}, {})});
  FlyOver(U(450, -60, 200), U(10, 0, 1));
  Frame();
  ASSERT_EQ(s->mPhysicsState, PHYS_RAIL);
  s->mExitScript = exitScript;
  s->mRailOllieScript = exitScript;
  for (int i = 0; i < 10 && s->mPhysicsState == PHYS_RAIL; i++) Frame();
  EXPECT_EQ(s->mPhysicsState, PHYS_AIR);
  EXPECT_EQ(s->mExitScript, nullptr);
  EXPECT_EQ(s->mRailOllieScript, nullptr);
  EXPECT_EQ(s->mScript, exitScript);  // started in place of the falling animation
  EXPECT_NE(s->mAnim, 14);
}

TEST_F(GrindTest, AHandplantOnARailAwardsTheGapNamedByItsTrickObject) {
  static const SGapRecord gaps[] = {{0, 0, 3003, 100, "Other Gap"}, {0, 0, 3007, 300, "Rail Gap"}, {0, 0, -1, 0, ""}};
  GGapTable = gaps;
  trigw::Node trick = trigw::Point(TRIG_TRICKOB, {0, 0, 0});
  trick.checksum = 0xAB;
  // Rail 1 -> 2 -> 3; node 1 links to the trick object 4, whose checksum names the command
  // point 5 and its gap command.
  Install({RailNode({100, -50, 200}, {2, 4}), RailNode({300, -50, 200}, {3}), RailNode({500, -50, 200}, {}),
           trick, trigw::CommandPoint(0xAB, {}, trigw::Commands().W(201).L(0).W(3007))});
  Trig_ParseNodes();
  s->mCurrentRail = 1;
  s->mCurrentRailSegemnt = 2;  // the walk goes back to node 1
  const int landed = CareerGapsLanded;
  s->mComboOpen = 1;
  s->AwardRailGap();
  EXPECT_EQ(CareerGapsLanded, landed + 1);
  EXPECT_EQ(s->mTrickAwarded, 1);
  // A rail without a trick object awards nothing.
  s->mTrickAwarded = 0;
  s->mCurrentRailSegemnt = 3;
  Rail_DeleteAll();
  Trig_UnloadFile();
  Install({RailNode({100, -50, 200}, {2}), RailNode({500, -50, 200}, {})});
  s->mCurrentRailSegemnt = 1;
  s->AwardRailGap();
  EXPECT_EQ(CareerGapsLanded, landed + 1);
  EXPECT_EQ(s->mTrickAwarded, 0);
  GGapTable = nullptr;
}

TEST_F(GrindTest, InGraffitiGamesTheTrickObjectOfAnEarlierNodeCounts) {
  trigw::Node trick = trigw::Point(TRIG_TRICKOB, {0, 0, 0});
  trick.checksum = 0x7200C000;
  Install({RailNode({100, -50, 200}, {2, 4}), RailNode({300, -50, 200}, {3}), RailNode({500, -50, 200}, {}), trick});
  s->mCurrentRail = 1;
  s->CreditRailTrickObject(2);
  EXPECT_EQ(s->mTrickItemCount, 0);
  GGameType = 8;
  s->CreditRailTrickObject(2);
  EXPECT_EQ(s->mTrickItemCount, 1);
  GGameType = 0;
  // A trick object whose checksum names no level item is reported.
  Rail_DeleteAll();
  Trig_UnloadFile();
  trick.checksum = 0x1234;
  Install({RailNode({100, -50, 200}, {2, 3}), RailNode({500, -50, 200}, {}), trick});
  s->CreditRailTrickObject(1);
  EXPECT_TRUE(Logged("RAIL at node 1 HAS INVALID CHECKSUM FOR TRICKOB"));
}

TEST_F(GrindTest, TheRailSoundVariantThrowsSparks) {
  Install({RailNode({100, -50, 200}, {2}), RailNode({900, -50, 200}, {})});
  FlyOver(U(200, -60, 200), U(10, 0, 1));
  Frame();
  ASSERT_EQ(s->mPhysicsState, PHYS_RAIL);
  const int before = NumBits;
  Frame();
  EXPECT_EQ(NumBits, before);
  s->mRailSoundVariant = 1;
  Frame();
  EXPECT_EQ(NumBits, before + 9);
}

TEST_F(GrindTest, RidingBackTowardTheRailsStartStepsBackOverItsNodes) {
  Install({RailNode({100, -50, 200}, {2}), RailNode({300, -50, 200}, {3}), RailNode({500, -50, 200}, {})});
  FlyOver(U(400, -60, 200), U(-10, 0, 1));
  Frame();
  ASSERT_EQ(s->mPhysicsState, PHYS_RAIL);
  EXPECT_EQ(s->mCurrentRailSegemnt, 2);
  bool backOnFirst = false;
  int lastX = s->mPos[0];
  for (int i = 0; i < 40 && s->mPhysicsState == PHYS_RAIL; i++) {
    Frame();
    if (s->mPhysicsState != PHYS_RAIL) break;
    EXPECT_LT(s->mPos[0], lastX);
    EXPECT_EQ(s->mForward, (CVector{4096, 0, 0}));
    lastX = s->mPos[0];
    backOnFirst = backOnFirst || s->mCurrentRailSegemnt == 1;
  }
  EXPECT_TRUE(backOnFirst);
  // Past the start node there is no segment before it: off the rail, without a bail.
  EXPECT_EQ(s->mPhysicsState, PHYS_AIR);
  EXPECT_EQ(s->mBailing, 0);
  EXPECT_LT(s->mPos[0], 120 * 4096);
}

}  // namespace
