// Rolling on the ground: flat and sloped faces, vert, pushing, walls, leaving the ground, the
// snap back onto the ground, the moves against the world and manual balance.
#include <cstdlib>

#include "Pc/geom.h"
#include "render/m3dcolij.h"
#include "skater/air.h"
#include "tests/skater/skater_fixture.h"

namespace skatertest {

using skaterphys::Pos;
using skaterphys::Speed;

class GroundTest : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    LoadPark();
    GPlayerAutoKick[0] = 0;
    s = Make(0);
  }
  void Frames(int n) {
    for (int i = 0; i < n; i++) {
      MainPhysicsLoop(s);
      GGameClock += 2;
    }
  }
  CRuvak* s = nullptr;
};

TEST_F(GroundTest, RollsStraightOnTheFlatAndSlowsByRollingFriction) {
  Place(s, U(100, -30, 100));
  s->mVelocity = U(0, 0, 5);
  Frames(10);
  EXPECT_EQ(s->mPhysicsState, PHYS_GROUND);
  EXPECT_EQ(s->mPos[1], -30 * 4096);
  EXPECT_EQ(s->mPos[0], 100 * 4096);
  EXPECT_GT(s->mPos[2], 130 * 4096);
  EXPECT_LT(s->mVelocity.z, 5 * 4096);
  EXPECT_GT(s->mVelocity.z, 3 * 4096);
  EXPECT_EQ(s->mUp, (CVector{0, -4096, 0}));
  EXPECT_EQ(Log().find("mOldPos incorrect"), std::string::npos);
}

TEST_F(GroundTest, SideSlipIsRemoved) {
  Place(s, U(100, -30, 100));
  s->mVelocity = U(3, 0, 5);
  Frames(1);
  EXPECT_EQ(s->mVelocity.x, 0);
}

TEST_F(GroundTest, ASlopePullsTheSkaterDownhillAndStandsItOnTheFace) {
  // On the slope at x 1300: the face is at y -69 there.
  Place(s, U(1300, -69 - 30, 256));
  // Facing uphill, so that it rolls back along its facing axis.
  s->mForward = CVector{4096, 0, 0};
  s->mSide = CVector{0, 0, -4096};
  s->MatrixFromAxes();
  Frames(30);
  EXPECT_EQ(s->mPhysicsState, PHYS_GROUND);
  EXPECT_LT(s->mVelocity.x, -4096);  // rolling back toward x 1024
  EXPECT_LT(s->mPos[0], 1300 * 4096);
  // The up axis has eased onto the slope's normal.
  EXPECT_NEAR(s->mUp.x, kSlopeNormal[0], 8);
  EXPECT_NEAR(s->mUp.y, kSlopeNormal[1], 8);
  // The slope force is kept as the launch vector, along the face.
  EXPECT_LT(s->mLaunchVector.x, 0);
  EXPECT_EQ(Geom_DotProduct(s->mLaunchVector, CVector{kSlopeNormal[0], kSlopeNormal[1], 0}) / 64, 0);
}

TEST_F(GroundTest, SquarePushesTheSkaterAlong) {
  Place(s, U(100, -30, 100));
  Pads[0].buttons[PAD_SQUARE].held = 1;
  Frames(1);
  EXPECT_EQ(s->mAnim, 1);
  EXPECT_EQ(s->mSpeed, 81920);
  EXPECT_EQ(s->mKickTimer, 20);
  EXPECT_LT(s->mTopSpeed, SKATER_START_TOP_SPEED);
  Frames(40);
  // Facing -z, the skater travels +z.
  EXPECT_GT(s->mVelocity.z, 4096);
  EXPECT_GT(s->mPos[2], 110 * 4096);
  EXPECT_EQ(s->mPhysicsState, PHYS_GROUND);
}

TEST_F(GroundTest, AutoKickPushesWithoutSquare) {
  GPlayerAutoKick[0] = 1;
  Place(s, U(100, -30, 100));
  Frames(30);
  EXPECT_GT(s->mVelocity.z, 4096);
}

TEST_F(GroundTest, RidingHeadOnIntoAWallStopsAndSlams) {
  Place(s, U(200, -30, 1500));
  // Travelling +z (against the facing axis) into the wall at z 1536.
  s->mVelocity = U(0, 0, 12);
  Frames(4);
  EXPECT_LT(s->mPos[2], 1536 * 4096);
  EXPECT_EQ(s->mAnim, 12);
}

TEST_F(GroundTest, RidingOffTheFloorLeavesTheGround) {
  // Off the floor's edge at x 1024 over the empty cell x 1024..1536, z 512..1024.
  Place(s, U(1010, -30, 800));
  s->mForward = CVector{-4096, 0, 0};
  s->mSide = CVector{0, 0, 4096};
  s->MatrixFromAxes();
  s->mVelocity = U(8, 0, 0);
  Frames(3);
  EXPECT_EQ(s->mPhysicsState, PHYS_AIR);
  EXPECT_EQ(s->mLeftGround, 1);
  EXPECT_EQ(s->mAnim, 27);
}

TEST_F(GroundTest, NoGroundBelowPutsTheSkaterBackAndTurnsItBack) {
  Place(s, U(1100, -30, 800));
  s->mSnapPos = U(1100, -30, 800);
  s->mVelocity = U(-8, 0, 2);
  // Far past the edge: nothing below within 8000 units, nor at the old x or z.
  s->mPos[0] = 1400 * 4096;
  s->mPos[2] = 900 * 4096;
  UberFrig(s, s->mPos[0], s->mPos[1], s->mPos[2]);
  EXPECT_EQ(Pos(s), U(1100, -30, 800));
  EXPECT_EQ(s->mOldPos, U(1100, -30, 800));
  EXPECT_EQ(s->mVelocity, (CVector{4 * 4096, 0, -4096}));
}

TEST_F(GroundTest, UberFrigLiftsASkaterThatSankIntoTheFloor) {
  struct Case {
    CVector at, snap, expect;
  } cases[] = {
      // Over the floor: only the height above it is noted.
      {U(100, -50, 100), U(0, 0, 0), U(100, -50, 100)},
      // Sunk 50 units: put 30 units above the floor.
      {U(100, 50, 100), U(0, 0, 0), U(100, -30, 100)},
      // Off the floor in x only: x comes back from the last snapped position.
      {U(1100, -30, 700), U(1000, -30, 600), U(1000, -30, 700)},
  };
  for (const Case& c : cases) {
    Place(s, c.at);
    s->mSnapPos = c.snap;
    UberFrig(s, c.at.x, c.at.y, c.at.z);
    EXPECT_EQ(Pos(s), c.expect);
    EXPECT_EQ(s->mOldPos, c.expect);
  }
  Place(s, U(100, -50, 100));
  UberFrig(s, s->mPos[0], s->mPos[1], s->mPos[2]);
  EXPECT_NEAR(s->mHeightAboveGround, 20, 1);
}

TEST_F(GroundTest, MoveWithCollisionSlidesAlongWhatBlocksIt) {
  struct Case {
    CVector from, to, expect;
  } cases[] = {
      {U(100, -30, 100), U(120, -30, 110), U(120, -30, 110)},  // free
      {U(200, -30, 1500), U(210, -30, 1560), U(210, -30, 1500)},  // the wall blocks z only
      {U(100, -30, 100), U(100, 20, 100), U(100, -30, 100)},     // the floor blocks everything
  };
  for (const Case& c : cases) {
    Place(s, c.from);
    s->MoveWithCollision(c.to.x, c.to.y, c.to.z);
    EXPECT_EQ(Pos(s), c.expect);
  }
  // While the wall probe moved the skater this frame the move is taken as it is.
  Place(s, U(100, -30, 100));
  s->mWallProbe = 1;
  s->MoveWithCollision(100 * 4096, 20 * 4096, 100 * 4096);
  EXPECT_EQ(Pos(s), U(100, 20, 100));
}

TEST_F(GroundTest, RidingOntoAVertFaceEntersVertOrHopsWithUpHeld) {
  struct Case {
    int upHeldFor;  // time units up has been held, -1 not held
    int state;
  } cases[] = {{-1, PHYS_VERT}, {2, PHYS_VERT}, {6, PHYS_AIR}};
  for (const Case& c : cases) {
    SetPhysicsState(s, PHYS_GROUND);
    s->mAnim = 0;
    Place(s, U(1030, -60, 1200));
    s->mForward = CVector{-4096, 0, 0};
    s->mSide = CVector{0, 0, 4096};
    s->mUp = s->mEasedUp = CVector{0, -4096, 0};
    s->mSurfaceNormal[0] = s->mSurfaceNormal[2] = 0;
    s->mSurfaceNormal[1] = -4096;
    s->MatrixFromAxes();
    s->mVelocity = U(6, 0, 0);
    GGameClock = 100;
    s->mUpHeldTime = c.upHeldFor < 0 ? 0 : GGameClock - c.upHeldFor;
    DoPhysicsState(s);
    EXPECT_EQ(s->mPhysicsState, c.state) << c.upHeldFor;
    EXPECT_EQ(s->mAnim, 14) << c.upHeldFor;
  }
}

TEST_F(GroundTest, ManualBalanceTipsOverAndBails) {
  struct Case {
    int side;        // 1 manual, 2 nose manual
    int32_t angle;   // balance angle before the frame
    int32_t speed;
    bool bails;
    bool ends;
  } cases[] = {
      {1, 100, 10, false, false},
      {1, 4500, 10, true, false},    // fell backwards in a manual
      {1, -4500, -10, false, true},  // fell forwards in a manual: the manual just ends
      {2, -4500, -10, true, false},  // fell forwards in a nose manual
  };
  for (const Case& c : cases) {
    Place(s, U(100, -30, 100));
    s->mBailing = 0;
    s->mManual = 1;
    s->mManualBalance[0] = c.angle;
    s->mManualBalance[1] = c.speed;
    s->mManualBalance[2] = 0;
    s->mManualBalance[4] = c.side;
    s->UpdateManualBalance();
    EXPECT_EQ(s->mBailing != 0, c.bails) << c.angle;
    EXPECT_EQ(s->mManual == 0, c.bails || c.ends) << c.angle;  // a bail drops the manual too
    if (c.bails || c.ends) {
      EXPECT_EQ(s->mManualBalance[0], 0);
    }
    SetPhysicsState(s, PHYS_GROUND);
  }
}

TEST_F(GroundTest, ManualBalanceAnswersThePad) {
  Place(s, U(100, -30, 100));
  s->mManual = 1;
  s->mManualBalance[1] = 1000;
  s->mInputReleased = 1;
  Pads[0].buttons[PAD_UP].held = 1;
  s->UpdateManualBalance();
  EXPECT_EQ(s->mManualBalance[1], 1000 - 20);
  Pads[0].buttons[PAD_UP].held = 0;
  Pads[0].buttons[PAD_DOWN].held = 1;
  s->UpdateManualBalance();
  EXPECT_EQ(s->mManualBalance[1], 1000);
  // The perfect-balance cheat holds the angle.
  GCheatPerfectBalance = 1;
  s->mManualBalance[0] = 3000;
  s->UpdateManualBalance();
  EXPECT_EQ(s->mManualBalance[0], 0);
  GCheatPerfectBalance = 0;
}

}  // namespace skatertest

namespace skatertest {

TEST_F(GroundTest, TheItemUnderTheBoardJoinsTheCombosRiddenItems) {
  Place(s, U(100, -30, 100));
  s->mVelocity = U(0, 0, 5);
  Frames(3);
  ASSERT_EQ(s->mTrickItemCount, 1);
  CItem* floor = s->mTrickItems[0];
  ASSERT_NE(floor, nullptr);
  // Rolling on, the list restarts each frame; during a manual it keeps what was ridden.
  s->mTrickItems[0] = nullptr;
  s->mTrickItemCount = 0;
  Frames(1);
  EXPECT_EQ(s->mTrickItemCount, 1);
  EXPECT_EQ(s->mTrickItems[0], floor);
  // An item is counted once; the 41st distinct item takes the first slot.
  s->AddTrickItem(floor);
  EXPECT_EQ(s->mTrickItemCount, 1);
  // Only the pointers are kept: stand-ins for forty more items do.
  auto other = [](int i) { return reinterpret_cast<CItem*>(uintptr_t{0x10000} + 64 * uintptr_t(i)); };
  for (int i = 0; i < 40; i++) s->AddTrickItem(other(i));
  EXPECT_EQ(s->mTrickItemCount, 41);
  EXPECT_EQ(s->mTrickItems[0], other(39));
  s->AddTrickItem(nullptr);
  EXPECT_NE(Log().find("Adding NULL pItem to trick item list"), std::string::npos);
  EXPECT_EQ(s->mTrickItemCount, 41);
}

TEST_F(GroundTest, SpinsInVertAndTheAirSlowWithEachSpinDone) {
  struct Case {
    int ollieCount;
    int32_t turn;
  } cases[] = {{0, 160 * 350 * 25 / 10000}, {2, 160 * 350 * 25 / 10000 * 82 / 100}, {11, 140 * 1 / 100}, {15, 0}};
  for (const Case& c : cases) {
    s->mOllieCount = c.ollieCount;
    EXPECT_EQ(Skater_SpinTurn(s, 160), c.turn) << c.ollieCount;
  }
}

}  // namespace skatertest
