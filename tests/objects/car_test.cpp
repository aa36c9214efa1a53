// Cars: the start on the road, the drive along a segment and the step carried over a node,
// a loop of two nodes driven back and forth with eased turns, badly linked roads, the horn,
// knocking a skater over once per car, and landing on a roof.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "core/spool.h"
#include "core/spoolqueue.h"
#include "core/util.h"
#include "Pc/geom.h"
#include "objects/car.h"
#include "skater/physics.h"
#include "tests/objects/trig_fixture.h"
#include "tests/support/psxsupport.h"
#include "tools/psxwriter.h"

using namespace trigtest;
using namespace objtest;

namespace {

constexpr int32_t kRaised = -110 << 12;

class CarTest : public TrigTest {
 protected:
  void SetUp() override {
    TrigTest::SetUp();
    pSpoolTextureTable = &SpoolHeadlessTextureTable;
    Spool_Reset();
    Util_SeedRandom(UTIL_LEVEL_SEED);
    CarSoundVolume = 0;
  }
  void TearDown() override {
    Trig_UnloadFile();
    Spool_Reset();
    TrigTest::TearDown();
  }
  // Car nodes (kind, the road node it links to) first, then road points (position, link).
  struct Road {
    std::array<int32_t, 3> position;
    std::vector<uint16_t> links;
  };
  void Build(const std::vector<std::pair<int16_t, std::vector<uint16_t>>>& cars, const std::vector<Road>& roads) {
    trigw::File f;
    for (const auto& c : cars) f.nodes.push_back(trigw::Object(c.first, {1, 2}, {5, 5, 5}, c.second));
    for (const Road& r : roads) f.nodes.push_back(trigw::Point(3, r.position, r.links));
    ASSERT_TRUE(Install(f)) << Log();
  }
  CCar* Car(int node) { return static_cast<CCar*>(Trig_CreateObject(node)); }
  // A car model file whose one model has the box (max x, min x, max y, min y, max z, min z).
  void LoadModel(const char* name, std::array<int16_t, 6> box) {
    psxw::File f;
    psxw::Model small;
    small.checksum = 1;
    small.vertices = {{0, 0, 0}};
    for (int i = 0; i < 6; i++) small.box[i] = static_cast<int16_t>(box[i] / 4);
    psxw::Model m;
    m.checksum = 2;
    m.vertices = {{0, 0, 0}};
    for (int i = 0; i < 6; i++) m.box[i] = box[i];
    f.models = {small, m};
    ASSERT_GE(qvtest::LoadPsxIntoRegion(psxw::Build(f), name), 0) << Log();
  }
  static CVector At(const CItem* o) { return CVector{o->mPos[0], o->mPos[1], o->mPos[2]}; }
  // A skater on the ground at a place, standing still there since the last frame.
  CRuvak* SkaterAt(int n, int32_t x, int32_t y, int32_t z) {
    CRuvak* s = MakeSkater(n);
    s->mPos[0] = x, s->mPos[1] = y, s->mPos[2] = z;
    s->mPreviousPosition = At(s);
    s->mPhysicsState = PHYS_GROUND;
    return s;
  }
};

TEST_F(CarTest, ACarStartsOnItsRoadNode) {
  Build({{213, {3}}, {214, {3}}}, {{{0, 0, 0}, {}}, {{40, -10, 70}, {2}}});
  CCar* taxi = Car(0);
  ASSERT_NE(taxi, nullptr);
  EXPECT_EQ(taxi->mKind, 213);
  EXPECT_EQ(taxi->mRoadNode, 3);
  EXPECT_EQ(taxi->mPos[0], 40 << 12);
  EXPECT_EQ(taxi->mPos[1], (-10 << 12) + kRaised);
  EXPECT_EQ(taxi->mPos[2], 70 << 12);
  EXPECT_EQ(taxi->mHitValue, 60);
  EXPECT_EQ(taxi->mSpeed, 0x10000);
  EXPECT_EQ(taxi->mUpdatePeriod, 1);
  EXPECT_EQ(CarSoundVolume, 300);
  EXPECT_EQ(BaddyList, taxi);
  CCar* police = Car(1);
  EXPECT_EQ(police->mUpdatePeriod, 0);
  EXPECT_EQ(police->mVoice, -1);
  EXPECT_EQ(NumBaddies, 2);
}

TEST_F(CarTest, AStepThatCrossesANodeCarriesOnToTheNextSegment) {
  // Road 1 -> 2 -> 3 -> 1: ten units along x, then a thousand along z.
  Build({{213, {1}}}, {{{0, 0, 0}, {2}}, {{10, 0, 0}, {3}}, {{10, 0, 1000}, {1}}});
  CCar* car = Car(0);
  // The car gathers a unit of speed each frame: 1, 3, 6 and 10 units along the first segment.
  const int32_t expect[4] = {1, 3, 6, 10};
  for (int32_t x : expect) {
    car->Drive();
    EXPECT_EQ(car->mPos[0], x << 12);
    EXPECT_EQ(car->mRoadNode, 1);
  }
  // Five units of speed, less a sixteenth in the segment's last sixteenth: 4.6875 units go on
  // along z past the corner.
  car->Drive();
  EXPECT_EQ(car->mRoadNode, 2);
  EXPECT_EQ(car->mPos[0], 10 << 12);
  EXPECT_EQ(car->mPos[1], kRaised);
  EXPECT_EQ(car->mPos[2], 19200);
  EXPECT_EQ(car->mVelocity.z, 20480);
  EXPECT_EQ(car->mVelocity.x, 0);
}

TEST_F(CarTest, ALoopOfTwoNodesIsDrivenBackAndForthWithEasedTurns) {
  Build({{217, {1}}}, {{{0, 0, 0}, {2}}, {{300, 0, 0}, {1}}});
  CCar* car = Car(0);
  int changes = 0;
  int road = car->mRoadNode;
  for (int f = 0; f < 400; f++) {
    const int before = car->mAngles[1];
    car->Drive();
    ASSERT_GE(car->mPos[0], 0) << f;
    ASSERT_LE(car->mPos[0], 300 << 12) << f;
    ASSERT_EQ(car->mPos[1], kRaised);
    ASSERT_EQ(car->mPos[2], 0);
    // Heading along +x is yaw 3072, along -x 1024; a turn takes a quarter of what is left.
    const int target = GeomFloat_Atan2(car->mRoadNode == 1 ? -4096 : 4096, 0) & 4095;
    ASSERT_NEAR(target, car->mRoadNode == 1 ? 3072 : 1024, 1);
    const int left = ((target - before + 2048) & 4095) - 2048;
    const int turned = ((car->mAngles[1] - before + 2048) & 4095) - 2048;
    if (std::abs(left) < 128) ASSERT_EQ(car->mAngles[1], target) << f;
    else ASSERT_EQ(turned, left >> 2) << f;
    if (car->mRoadNode != road) changes++;
    road = car->mRoadNode;
  }
  EXPECT_GE(changes, 4);
  EXPECT_EQ(Log().find("car.cpp"), std::string::npos) << Log();
}

TEST_F(CarTest, BadlyLinkedRoadsAreReportedAndTheCarStops) {
  // Node 0 links nowhere; node 1 drives onto node 4, which links to a dead end (5).
  Build({{213, {}}, {213, {4}}}, {{{0, 0, 0}, {}}, {{0, 0, 0}, {}}, {{0, 0, 0}, {5}}, {{20, 0, 0}, {}}});
  CCar* lost = Car(0);
  EXPECT_TRUE(Logged("Incorrect car segment link"));
  lost->Drive();
  EXPECT_EQ(lost->mPos[0], 5 << 12);  // where its record put it
  CCar* car = Car(1);
  for (int f = 0; f < 20; f++) car->Drive();
  EXPECT_TRUE(Logged("Road must have exactly 1 link"));
  EXPECT_EQ(car->mPos[0], 20 << 12);
  EXPECT_EQ(car->mRoadEnded, 1);
  EXPECT_EQ(Count("Road must have exactly 1 link"), 1u);
}

TEST_F(CarTest, NodesOnTopOfOneAnotherDoNotHoldTheGame) {
  Build({{213, {1}}}, {{{7, 0, 7}, {2}}, {{7, 0, 7}, {1}}});
  CCar* car = Car(0);
  car->Drive();
  EXPECT_TRUE(Logged("road nodes in one step"));
  EXPECT_EQ(car->mPos[0], 7 << 12);
}

TEST_F(CarTest, TheHornSoundsOnceForASkaterAhead) {
  Build({{213, {1}}}, {{{0, 0, 0}, {2}}, {{3000, 0, 0}, {1}}});
  CCar* car = Car(0);
  CRuvak* s = SkaterAt(0, 500 << 12, kRaised, 100 << 12);
  car->Drive();
  EXPECT_EQ(car->mHornPlayed, 1);
  s->mPos[2] = 900 << 12;  // outside the quarter-turn cone
  car->Drive();
  EXPECT_EQ(car->mHornPlayed, 0);
  s->mPos[2] = 0;
  s->mPos[0] = 2600 << 12;  // too far
  car->Drive();
  EXPECT_EQ(car->mHornPlayed, 0);
}

TEST_F(CarTest, ASkaterIsKnockedOverOnceByTheSameCar) {
  LoadModel("c_taxi", {100, -100, 0, -150, 250, -250});
  Build({{213, {2}}, {213, {3}}}, {{{0, 0, 0}, {3}}, {{5000, 0, 0}, {2}}});
  CCar* first = Car(0);
  CCar* second = Car(1);
  ASSERT_NE(first->mRegion, 0xFF);
  CRuvak* s = SkaterAt(0, 0, kRaised, 0);
  first->Drive();
  EXPECT_EQ(s->mLastHitter, first);
  EXPECT_EQ(s->mBailing, 1);
  EXPECT_EQ(s->mVelocity.y, -0x16800);
  // Back on its feet at the same place: the same car does not hit it again.
  s->mBailing = 0;
  s->mPhysicsState = PHYS_GROUND;
  s->mVelocity = CVector{0, 0, 0};
  s->mPos[0] = s->mPreviousPosition.x = first->mPos[0];
  first->Drive();
  EXPECT_EQ(s->mVelocity.y, 0);
  EXPECT_EQ(s->mBailing, 0);
  // Another car does.
  for (int i = 0; i < 3; i++) s->mPos[i] = second->mPos[i];
  s->mPreviousPosition = At(s);
  second->Drive();
  EXPECT_EQ(s->mLastHitter, second);
  EXPECT_EQ(s->mBailing, 1);
}

TEST_F(CarTest, ASkaterMissesACarItsSweepDoesNotTouch) {
  LoadModel("c_taxi", {100, -100, 0, -150, 250, -250});
  Build({{213, {1}}}, {{{0, 0, 0}, {2}}, {{5000, 0, 0}, {1}}});
  CCar* car = Car(0);
  CRuvak* s = SkaterAt(0, 0, kRaised, 280 << 12);  // 30 units beside the box
  car->Drive();
  EXPECT_EQ(s->mLastHitter, nullptr);
  s->mPos[2] = 260 << 12;  // within the 20 units the sweep is grown by
  s->mPreviousPosition = At(s);
  car->Drive();
  EXPECT_EQ(s->mLastHitter, car);
}

TEST_F(CarTest, LandingOnARoof) {
  LoadModel("c_bus", {100, -100, 0, -600, 300, -300});
  LoadModel("c_taxi", {100, -100, 0, -150, 250, -250});
  Build({{215, {2}}, {213, {3}}}, {{{0, 0, 0}, {3}}, {{5000, 0, 0}, {2}}});
  CCar* bus = Car(0);
  CCar* taxi = Car(1);
  struct Case {
    CCar* car;
    int above;  // units above the car's origin
    bool plant;
  };
  // The bus roof counts from 0x64000 (100 units) above the bus's origin.
  for (const Case& c : {Case{bus, 101, true}, Case{bus, 99, false}, Case{taxi, 1, true}}) {
    GSkaters[0] = nullptr;
    MechList = nullptr;
    CRuvak* s = SkaterAt(0, c.car->mPos[0], c.car->mPos[1] - (c.above << 12), c.car->mPos[2]);
    s->mPhysicsState = PHYS_AIR;
    s->mVelocity = CVector{0x2000, 0x8000, 0};
    c.car->Drive();
    EXPECT_EQ(s->mLastHitter, c.car) << c.above;
    if (c.plant) {
      EXPECT_EQ(s->mVelocity.x, 0x1000) << c.above;
      EXPECT_EQ(s->mVelocity.y, 0x4000 - 0x1E000) << c.above;
      EXPECT_EQ(s->mBailing, 0) << c.above;
    } else {
      EXPECT_EQ(s->mVelocity.y, c.car->mVelocity.y - 0x16800) << c.above;
      EXPECT_EQ(s->mBailing, 1) << c.above;
    }
  }
}

}  // namespace
