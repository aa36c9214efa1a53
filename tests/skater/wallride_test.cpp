// Wall rides and handplants: riding along a wall, over its top, onto a walkable bank and under
// an overhang, the held wall-ride animation frame, and the handplant's hold on rail catches.
#include <gtest/gtest.h>

#include "render/hierarchy.h"
#include "skater/wallride.h"
#include "tests/skater/skater_fixture.h"

namespace skatertest {

using skaterphys::Pos;

// Walls in a 4 x 4 grid of 512-unit cells over x, z 0..2048, all along z 1800 at y 0:
// - a plain wall (rideable, not walkable) over x 0..512, facing -z, from y 300 up to y -300;
// - a steep bank that can be walked on over x 1024..1536, leaning away from -z;
// - an overhang over x 1536..2048 that leans out over the skater, facing down and -z.
enum WallItem { kPlain, kBank, kOverhang, kWallItems };
constexpr int16_t kBankNormal[3] = {0, -1400, -3849};
constexpr int16_t kOverhangNormal[3] = {0, 3500, -2128};
inline std::vector<uint8_t> WallFile() {
  using colijtest::AddFace;
  std::vector<psxw::Model> m(kWallItems);
  AddFace(m[kPlain], {{0, 300, 1800}, {512, 300, 1800}, {512, -300, 1800}, {0, -300, 1800}}, {0, 0, -4096},
          FACE2_NOTWALKABLE);
  AddFace(m[kBank], {{1024, 300, 1800}, {1536, 300, 1800}, {1536, -300, 2018}, {1024, -300, 2018}},
          {kBankNormal[0], kBankNormal[1], kBankNormal[2]});
  AddFace(m[kOverhang], {{1536, 300, 1800}, {2048, 300, 1800}, {2048, -300, 813}, {1536, -300, 813}},
          {kOverhangNormal[0], kOverhangNormal[1], kOverhangNormal[2]}, FACE2_NOTWALKABLE);
  return GridLevelFile(m, 0x7400C000u, [](int x, int z) {
    std::vector<int32_t> cell;
    if (x == 0 && z == 3) cell.push_back(kPlain);
    if (x == 2 && z == 3) cell.push_back(kBank);
    if (x == 3 && z >= 1) cell.push_back(kOverhang);
    return cell;
  });
}

class WallRideTest : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    colijtest::LoadEnvironment(WallFile());
    s = Make(0);
    s->mPad = &Pads[0];
    GGameClock = 100;
  }
  // Riding a wall with the given normal at a point, facing along -x.
  void RideAt(const CVector& p, const int16_t normal[3]) {
    SetPhysicsState(s, PHYS_WALLRIDE);
    Place(s, p);
    s->mUp = skaterphys::Normal(normal);
    s->mForward = CVector{-4096, 0, 0};
    skaterphys::RebuildFromUp(s);
    s->mEasedUp = s->mUp;
    for (int i = 0; i < 3; i++) s->mSurfaceNormal[i] = normal[i];
    s->mUprightCount = 0;
  }
  CRuvak* s = nullptr;
};

constexpr int16_t kPlainNormal[3] = {0, 0, -4096};

TEST_F(WallRideTest, RidingAlongAWallFollowsItAndSlidesDown) {
  RideAt(U(200, 0, 1770), kPlainNormal);
  s->mVelocity = U(10, 0, 0);
  DoWallRide(s);
  EXPECT_EQ(s->mPhysicsState, PHYS_WALLRIDE);
  EXPECT_EQ(s->mPos[2], 1770 * 4096);  // held 30 units off the wall
  EXPECT_GT(s->mPos[0], 205 * 4096);
  // The wall gravity pulls down along the wall and is kept as the launch vector.
  EXPECT_EQ(s->mAcceleration, (CVector{0, 9000, 0}));
  EXPECT_EQ(s->mLaunchVector, (CVector{0, 9000, 0}));
  EXPECT_EQ(s->mVelocity.z, 0);
  // Sim mode pulls harder, moon physics less.
  for (auto [cheat, pull] : {std::pair{CHEAT_SIM, 13500}, std::pair{CHEAT_MOON, 4500}}) {
    Career_SetCheat(cheat, 1, 0);
    s->mOldPos = Pos(s);
    s->mAcceleration = CVector{0, 0, 0};
    DoWallRide(s);
    EXPECT_EQ(s->mAcceleration.y, pull);
    Career_SetCheat(cheat, 0, 0);
  }
}

TEST_F(WallRideTest, OverTheTopOfTheWallTheSkaterFlies) {
  RideAt(U(200, -330, 1770), kPlainNormal);
  s->mVelocity = U(10, 0, 0);
  s->mTrickInProgress = 1;
  s->mHalfTurns = 300;
  s->mOllieCount = 2;
  DoWallRide(s);
  EXPECT_EQ(s->mPhysicsState, PHYS_AIR);
  EXPECT_EQ(s->mAnim, 27);
  EXPECT_EQ(s->mLeftGround, 1);
  EXPECT_EQ(s->mTrickInProgress, 0);
  EXPECT_EQ(s->mHalfTurns, 0);
  EXPECT_EQ(s->mOllieCount, 0);
  EXPECT_EQ(s->mAcceleration.y, 9000);
  EXPECT_EQ(s->mUp, (CVector{0, -4096, 0}));  // stood upright again
  // Crouched: animation 26; bailing: the animation is left alone.
  RideAt(U(200, -330, 1770), kPlainNormal);
  s->mCrouch = 1;
  DoWallRide(s);
  EXPECT_EQ(s->mAnim, 26);
  RideAt(U(200, -330, 1770), kPlainNormal);
  s->mBailing = 1;
  s->RunAnim(46, 0, -1, -1);
  DoWallRide(s);
  EXPECT_EQ(s->mAnim, 46);
}

TEST_F(WallRideTest, AWalkableBankBecomesAGroundRide) {
  RideAt(U(1300, -10, 1881), kBankNormal);
  s->mVelocity = CVector{0, 0, 0};
  DoWallRide(s);
  EXPECT_EQ(s->mPhysicsState, PHYS_GROUND);
  EXPECT_EQ(s->mUp, skaterphys::Normal(kBankNormal));
  EXPECT_EQ(s->mBailing, 0);
}

TEST_F(WallRideTest, UnderAnOverhangTheSkaterDropsWithoutABail) {
  const CVector at = U(1800, 26, 1291);
  RideAt(at, kOverhangNormal);
  s->mVelocity = U(-5, 0, 0);
  DoWallRide(s);
  EXPECT_EQ(s->mPhysicsState, PHYS_AIR);
  EXPECT_EQ(s->mBailing, 0);
  EXPECT_EQ(s->mLeftGround, 1);
  EXPECT_EQ(Pos(s), at);  // back where the frame started
}

TEST_F(WallRideTest, TheEndedWallRideAnimationHoldsAPingPongFrame) {
  // 15 steps a second: a step each 4 time units, 7 up to 9 and back.
  const int expected[] = {7, 8, 9, 8, 7, 8};
  for (int i = 0; i < 6; i++) {
    GGameClock = i * 4;
    EXPECT_EQ(PingPong(7, 9, 15), expected[i]) << i;
  }
  EXPECT_EQ(PingPong(5, 5, 15), 5);    // no range
  EXPECT_EQ(PingPong(0, 10, 120), 0);  // faster than the clock: a step each time unit
  RideAt(U(200, 0, 1770), kPlainNormal);
  s->RunAnim(35, 0, -1, -1);
  s->mFinished = 1;
  GGameClock = 8;
  DoWallRide(s);
  EXPECT_EQ(s->mFrame, 9);
}

TEST_F(WallRideTest, AHandplantHoldsOffRailCatches) {
  SetPhysicsState(s, PHYS_HANDPLANT);
  s->mDontStickTimer = 0;
  MainPhysicsLoop(s);
  EXPECT_EQ(s->mDontStickTimer, 5);  // the rail catch does not run to count it down
  EXPECT_EQ(s->mPhysicsState, PHYS_HANDPLANT);
}

}  // namespace skatertest
