// Utilities: the random sequence, distances and angles, the view cone, sound volumes by
// position, the small arithmetic helpers and strings, the object box queries and the events.
#include "core/util.h"

#include <gtest/gtest.h>

#include "tests/render/colij_level.h"

#include <cstring>

#include "Pc/gte.h"
#include "Pc/timer.h"
#include "core/init.h"
#include "core/memory.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "core/spool.h"
#include "frontend/front.h"
#include "objects/camera.h"
#include "objects/gameobject.h"
#include "skater/physics.h"
#include "tests/support/testsupport.h"

namespace {

constexpr int32_t U = 4096;  // one world unit

CVector V(int32_t x, int32_t y, int32_t z) { return CVector{x * U, y * U, z * U}; }

TEST(UtilRandom, LevelSeedSequenceIsFrozen) {
  // Replays depend on this exact sequence after the level-start seed.
  Util_SeedRandom(UTIL_LEVEL_SEED);
  EXPECT_EQ(UtilRandom.w0, 314159265u);
  EXPECT_EQ(UtilRandom.w1, 312921176u);
  EXPECT_EQ(UtilRandom.w2, 178453311u);
  const int expected[] = {994, 630, 814, 5, 793, 863, 648, 914, 673, 199};
  for (int e : expected) EXPECT_EQ(Util_Random(1000), e);
  EXPECT_EQ(UtilRandom.w1, 0xE0C73317u);  // the last raw value
  // The same again after a new seed.
  Util_SeedRandom(UTIL_LEVEL_SEED);
  EXPECT_EQ(Util_Random(1000), 994);
}

TEST(UtilRandom, SmallRangesAndRangeBounds) {
  Util_SeedRandom(UTIL_LEVEL_SEED);
  for (int i = 0; i < 200; i++) {
    EXPECT_EQ(Util_Random(0), 0);
    EXPECT_EQ(Util_Random(1), 0);
    const int v = Util_Random(7);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 7);
  }
}

TEST(UtilDistance, Distances) {
  struct Case {
    CVector a, b;
    int32_t full, xz, approx;
  } cases[] = {
      {V(0, 0, 0), V(0, 0, 0), 0, 0, 0},
      {V(3, 4, 0), V(0, 0, 0), 5, 3, 5},       // approx: 4 + 1.5 + 0 = 5.5
      {V(1, 0, 0), V(0, 0, 0), 1, 1, 1},
      {V(1, 1, 1), V(0, 0, 0), 1, 1, 1},       // 4096 + 2048 + 1024 = 7168 >> 12
      {V(0, 0, -12), V(0, 5, 0), 13, 12, 14},  // 12 + 2.5
      {V(-100, 0, 0), V(100, 0, 0), 200, 200, 200},
      // Fractions are dropped per component before squaring: -0.5 becomes -1.
      {CVector{-2048, 0, 0}, V(0, 0, 0), 1, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Util_Distance(c.a, c.b), c.full);
    EXPECT_EQ(Util_DistanceXZ(c.a, c.b), c.xz);
    EXPECT_EQ(Util_ApproxDistance(c.a, c.b), c.approx);
  }
  // Every order of the three sizes gives the same estimate.
  const int32_t p[6][3] = {{1, 2, 3}, {1, 3, 2}, {2, 1, 3}, {2, 3, 1}, {3, 1, 2}, {3, 2, 1}};
  for (auto& q : p)
    EXPECT_EQ(Util_ApproxDistance(V(q[0] * 8, q[1] * 8, q[2] * 8), V(0, 0, 0)), 24 + 8 + 2);
}

TEST(UtilDistance, CosAngleBetween) {
  EXPECT_EQ(Util_CosAngleBetween(V(10, 0, 0), V(0, 0, 0), V(20, 0, 0)), 4096);
  EXPECT_EQ(Util_CosAngleBetween(V(10, 0, 0), V(0, 0, 0), V(0, 0, 10)), 0);
  EXPECT_LT(Util_CosAngleBetween(V(10, 0, 0), V(0, 0, 0), V(-10, 0, 0)), 0);
  EXPECT_EQ(Util_CosAngleBetween(V(50000, 0, 0), V(0, 0, 0), V(10, 0, 0)), 10000);
}

TEST(UtilAngles, AnglesToPoints) {
  struct Case {
    CVector to;
    int16_t pitch, yaw;
    int32_t h;
  } cases[] = {
      {V(0, 0, 0), 3072, 1024, 0},      // itself: pitch -1024 wrapped, yaw 1024
      {V(0, 0, -10), 0, 0, 10},         // yaw 0 faces negative z
      {V(0, 0, 10), 0, 2048, 10},
      {V(10, 0, 0), 0, 3072, 10},
      {V(-10, 0, 0), 0, 1024, 10},
      {V(0, 10, 0), 1024, 1024, 0},     // straight down
      {V(0, -10, 0), 3072, 1024, 0},    // straight up
      // The arctangent of a slope of 1 truncates to 511.
      {V(10, 0, -10), 0, 3585, 14},     // half way between -z and +x
      {V(0, 10, -10), 511, 0, 10},      // 45 degrees down
      {V(0, -10, -10), 3585, 0, 10},
  };
  for (const Case& c : cases) {
    CShortVector a{1, 1, 1};
    EXPECT_EQ(Util_GetAnglesTo(&a, V(0, 0, 0), c.to), c.h);
    EXPECT_EQ(a.x, c.pitch) << c.to.x << "," << c.to.y << "," << c.to.z;
    EXPECT_EQ(a.y, c.yaw) << c.to.x << "," << c.to.y << "," << c.to.z;
    EXPECT_EQ(a.z, 0);
  }
}

TEST(UtilAngles, VectorFromAnglesAndRotation) {
  CVector v;
  Util_VectorFromAngles(&v, 10, CShortVector{0, 0, 0});
  EXPECT_EQ(v, (CVector{0, 0, -10 * U}));
  // The sine table holds 4095 at the quarter turns (two pi taken at single precision).
  Util_VectorFromAngles(&v, 10, CShortVector{0, 3072, 0});  // yaw 3072 faces +x
  EXPECT_EQ(v, (CVector{10 * 4095, 0, 0}));
  Util_VectorFromAngles(&v, 10, CShortVector{1024, 0, 0});  // pitch 1024 looks down
  EXPECT_EQ(v, (CVector{0, 10 * 4095, 0}));
  Util_VectorFromAngles(&v, 10, CShortVector{0, 3072 + 4096, 0});  // masked
  EXPECT_EQ(v, (CVector{10 * 4095, 0, 0}));

  Util_RotateY(&v, CVector{10 * U, 7, 0}, 1024);
  EXPECT_EQ(v, (CVector{0, 7, -10 * 4095}));
  Util_RotateY(&v, CVector{10 * U, 0, 4 * U}, 0);
  EXPECT_EQ(v, (CVector{10 * U, 0, 4 * U}));
  Util_RotateY(&v, CVector{-1, 0, 0}, 0);  // (-1 >> 3) = -1: the shifts round down
  EXPECT_EQ(v, (CVector{-8, 0, 0}));
  Util_RotateYCoarse(&v, CVector{10 * U, 7, 0}, 1024);
  EXPECT_EQ(v, (CVector{0, 7, -10 * 4095}));

  Util_Normalize(&v, CVector{0, 0, 0});
  EXPECT_EQ(v, (CVector{0, 0, 0}));
  Util_Normalize(&v, CVector{2047, 0, 0});  // whole-unit length 0
  EXPECT_EQ(v, (CVector{0, 0, 0}));
  Util_Normalize(&v, V(0, -5, 0));
  EXPECT_EQ(v, (CVector{0, -4096, 0}));
}

TEST(UtilAngles, AngleStepWrapsAndLeavesZAlone) {
  CShortVector rest{5, 5, 5}, step{9, 9, 9};
  // 100 - 4000 = -3900, one turn up: 196; 1000 - 0 = 1000.
  Util_GetAngleStep(CShortVector{4000, 0, 0}, &rest, &step, CShortVector{100, 1000, 77}, 128);
  EXPECT_EQ(step.x, 98);
  EXPECT_EQ(step.y, 500);
  EXPECT_EQ(step.z, 9);
  EXPECT_EQ(rest, (CShortVector{5, 5, 5}));
  // -3000 wraps down to -3000 + 4096 = 1096... and 3000 to -1096.
  Util_GetAngleStep(CShortVector{0, 0, 0}, &rest, &step, CShortVector{3000, -3000, 0}, 256);
  EXPECT_EQ(step.x, -1096);
  EXPECT_EQ(step.y, 1096);
  // At the target: the rest is zeroed, the step untouched.
  Util_GetAngleStep(CShortVector{7, 8, 0}, &rest, &step, CShortVector{7, 8, 1}, 256);
  EXPECT_EQ(rest, (CShortVector{0, 0, 5}));
  EXPECT_EQ(step.x, -1096);
}

TEST(UtilAngles, ArcCos) {
  const int32_t cases[][2] = {{4096, 0},    {0, 1024},    {-4096, 2048}, {2048, 682},
                              {-2048, 1365}, {5000, 0},   {-9000, 2048}};
  for (auto& c : cases) EXPECT_EQ(Util_ArcCos(c[0]), c[1]) << c[0];
}

class UtilObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    Mem_CreatePool();
    Init_SplitHeaps(16);
    BaddyList = EnvironmentalObjectList = PowerUpList = SuspendedList = MechList = nullptr;
    GCollisionSkater = nullptr;
    EnviroItemChain = nullptr;
    GNumPlayers = 1;
    GGameType = 1;
  }
  void TearDown() override {
    EnviroItemChain = nullptr;
    memset(Regions, 0, sizeof(Regions));
    Mem_DestroyPool();
  }
  qvtest::ScratchDir dir;
  // A new object at the head of a list.
  CGameObject* Add(CGameObject** list, CVector pos) {
    CGameObject* o = new CGameObject;
    o->mPos[0] = pos.x;
    o->mPos[1] = pos.y;
    o->mPos[2] = pos.z;
    o->mNext = *list;
    *list = o;
    return o;
  }
};

class CCountingObject : public CGameObject {
 public:
  int Kill() override {
    kills++;
    return CGameObject::Kill();
  }
  int Hit(int value, const CVector& from, CGameObject* source) override {
    lastHit = value;
    hitSource = source;
    return 1;
  }
  int kills = 0;
  int lastHit = 0;
  CGameObject* hitSource = nullptr;
};

TEST_F(UtilObjects, ViewCone) {
  CGameObject* viewer = Add(&BaddyList, V(0, 0, 0));
  CGameObject* target = Add(&BaddyList, V(0, 0, 0));
  // The same position: 1, not 0, when the limits allow it (pitch 3072, yaw 1024 from here).
  viewer->mAngles[0] = 3072;
  viewer->mAngles[1] = 1024;
  EXPECT_EQ(Util_IsInViewCone(viewer, target, 0, 0, 0), 1);
  viewer->mAngles[0] = 0;
  viewer->mAngles[1] = 0;
  target->mPos[2] = -100 * U;
  EXPECT_EQ(Util_IsInViewCone(viewer, target, 10, 10, 200), 100);
  EXPECT_EQ(Util_IsInViewCone(viewer, target, 10, 10, 99), 0);  // too far
  target->mPos[0] = 100 * U;  // 45 degrees right: yaw 3585 (the arctangent truncates to 511)
  EXPECT_EQ(Util_IsInViewCone(viewer, target, 510, 10, 200), 0);
  EXPECT_EQ(Util_IsInViewCone(viewer, target, 511, 10, 200), 141);
  // A yaw of 4000 is 96 short of the turn: the difference wraps.
  viewer->mAngles[1] = 4000;
  target->mPos[0] = 0;
  EXPECT_EQ(Util_IsInViewCone(viewer, target, 96, 10, 200), 100);
  EXPECT_EQ(Util_IsInViewCone(viewer, target, 95, 10, 200), 0);
  target->mPos[1] = -100 * U;  // 45 degrees up
  EXPECT_EQ(Util_IsInViewCone(viewer, target, 96, 510, 200), 0);
  EXPECT_EQ(Util_IsInViewCone(viewer, target, 96, 511, 200), 100);
}

TEST_F(UtilObjects, KillInBoxCountsLiveObjectsAndKillsOrDeletes) {
  CCountingObject* inside = new CCountingObject;
  inside->mPos[0] = 10 * U;
  inside->mNext = BaddyList;
  BaddyList = inside;
  CGameObject* edge = Add(&BaddyList, V(20, 20, 20));  // bounds included
  Add(&BaddyList, V(21, 0, 0));                        // outside on x
  CGameObject* dead = Add(&BaddyList, V(0, 0, 0));
  dead->mStateFlags |= OBJ_DEAD;
  Add(&PowerUpList, V(5, 5, 5));
  Add(&SuspendedList, V(5, 5, 5));  // deleted, not killed
  EXPECT_EQ(Util_KillObjectsInBox(V(0, 0, 0), V(20, 20, 20)), 4);
  EXPECT_EQ(inside->kills, 1);
  EXPECT_TRUE(edge->mStateFlags & OBJ_DEAD);
  EXPECT_TRUE(PowerUpList->mStateFlags & OBJ_DEAD);
  SuspendedList = nullptr;
  // Killed objects are no longer live: a second pass treats none of them.
  EXPECT_EQ(Util_KillObjectsInBox(V(0, 0, 0), V(20, 20, 20)), 0);
}

TEST_F(UtilObjects, VisibilityInBox) {
  CGameObject* in = Add(&PowerUpList, V(5, 5, 5));
  CGameObject* outOne = Add(&SuspendedList, V(50, 5, 5));  // outside on x only
  CGameObject* outAll = Add(&EnvironmentalObjectList, V(50, 50, 50));
  CGameObject* baddy = Add(&BaddyList, V(5, 5, 5));       // not a list this query touches
  // An item of a loaded region, and one of a region in state 0.
  CItem* item = new CItem;
  CItem* loading = new CItem;
  item->mRegion = 1;
  loading->mRegion = 2;
  Regions[1].state = REGION_USABLE;
  item->mNext = loading;
  EnviroItemChain = item;

  // hide 0 sets both hide bits on the records inside.
  Util_SetVisibilityInBox(V(0, 0, 0), V(10, 10, 10), 0, 1);
  EXPECT_EQ(in->mRenderFlags, 0x41);
  EXPECT_EQ(item->mRenderFlags, 0x41);
  EXPECT_EQ(loading->mRenderFlags, 0);
  EXPECT_EQ(outOne->mRenderFlags, 0);
  EXPECT_EQ(baddy->mRenderFlags, 0);
  // Outside means outside on every axis.
  Util_SetVisibilityInBox(V(0, 0, 0), V(10, 10, 10), 0, 0);
  EXPECT_EQ(outAll->mRenderFlags, 0x41);
  EXPECT_EQ(outOne->mRenderFlags, 0);
  // hide 1 clears them again.
  Util_SetVisibilityInBox(V(0, 0, 0), V(10, 10, 10), 1, 1);
  EXPECT_EQ(in->mRenderFlags, 0);
  EXPECT_EQ(item->mRenderFlags, 0);

  // Two players, the second skater (head of MechList) running its queries: its bit only.
  CGameObject* second = Add(&MechList, V(0, 0, 0));
  CGameObject* first = new CGameObject;
  second->mNext = first;
  GNumPlayers = 2;
  GCollisionSkater = second;
  Util_SetVisibilityInBox(V(0, 0, 0), V(10, 10, 10), 0, 1);
  EXPECT_EQ(in->mRenderFlags, 0x40);
  GCollisionSkater = first;
  Util_SetVisibilityInBox(V(0, 0, 0), V(10, 10, 10), 0, 1);
  EXPECT_EQ(in->mRenderFlags, 0x41);
  in->mRenderFlags = 0;
  GGameType = 7;  // HORSE keeps both bits
  Util_SetVisibilityInBox(V(0, 0, 0), V(10, 10, 10), 0, 1);
  EXPECT_EQ(in->mRenderFlags, 0x41);
  EXPECT_EQ(Util_IsLevelItem(loading), 1);
  EXPECT_EQ(Util_IsLevelItem(in), 0);
}

TEST_F(UtilObjects, TargetSearches) {
  CGameObject* ahead = Add(&BaddyList, V(0, 0, -600));
  CGameObject* aside = Add(&BaddyList, V(100, 0, -800));  // yaw 4015: 81 off straight ahead
  CGameObject* hidden = Add(&BaddyList, V(0, 0, -200));
  hidden->mStateFlags &= ~OBJ_TARGETABLE;
  // Facing -z: the one straight ahead is the best facing one.
  EXPECT_EQ(Util_FindNearestFacing(V(0, 0, 0), CShortVector{0, 0, 0}, BaddyList, 1000, 200, 0),
            ahead);
  ahead->mFrameFlags = 0x8;  // masked out
  EXPECT_EQ(Util_FindNearestFacing(V(0, 0, 0), CShortVector{0, 0, 0}, BaddyList, 1000, 200, 0x8),
            aside);
  EXPECT_EQ(Util_FindNearestFacing(V(0, 0, 0), CShortVector{0, 0, 0}, BaddyList, 800, 200, 0x8),
            nullptr);  // too far
  // Within 400 units one is taken at once, whatever its direction and mask.
  EXPECT_EQ(Util_FindNearestFacing(V(0, 0, -250), CShortVector{0, 2048, 0}, BaddyList, 1000, 1, 0x8),
            ahead);

  CShortVector out{1, 2, 3};
  ahead->mFrameFlags = 0;
  // The one aside is 81 off, and 81 + 81 * 806 * 16 / 1000 is beyond the cone.
  EXPECT_EQ(Util_FindTargetInCone(&out, V(0, 0, 0), CShortVector{0, 0, 0}, 1000, 300, 300, 0, 0,
                                  BaddyList),
            ahead);
  EXPECT_EQ(out, (CShortVector{0, 0, 0}));
  // Aimed ahead of a moving target: 100 frames of (0, 0, 3) puts it 300 nearer.
  ahead->mVelocity = CVector{0, 0, 3 * U};
  aside->mStateFlags |= OBJ_DEAD;
  EXPECT_EQ(Util_FindTargetInCone(&out, V(0, 0, -299), CShortVector{0, 2048, 0}, 1000, 100, 100,
                                  100, 0, BaddyList),
            nullptr);  // the aim point lies behind
  EXPECT_EQ(out, (CShortVector{0, 2048, 0}));
  EXPECT_EQ(Util_FindTargetInCone(&out, V(0, 0, -301), CShortVector{0, 0, 0}, 1000, 100, 100,
                                  100, 0, BaddyList),
            nullptr);
  aside->mStateFlags &= ~OBJ_DEAD;
  ahead->mVelocity = CVector{0, 0, 0};

  CVector where;
  EXPECT_EQ(Util_FindObjectInRadius(0, V(0, 0, -230), &where, BaddyList, nullptr), hidden);
  EXPECT_EQ(Util_FindObjectInRadius(0, V(0, 0, -570), &where, BaddyList, nullptr), ahead);
  EXPECT_EQ(where, V(0, 0, -600));
  EXPECT_EQ(Util_FindObjectInRadius(0, V(0, 0, -570), &where, BaddyList, ahead), nullptr);
}

TEST_F(UtilObjects, HitsInRadiusFallOffWithDistance) {
  CCountingObject* a = new CCountingObject;
  CCountingObject* b = new CCountingObject;
  a->mPos[0] = 25 * U;
  b->mPos[0] = 150 * U;
  a->mNext = b;
  Util_HitObjectsInRadius(1000, a, V(0, 0, 0), 100, a, nullptr);
  EXPECT_EQ(a->lastHit, 750);
  EXPECT_EQ(a->hitSource, a);
  EXPECT_EQ(b->lastHit, 0);  // beyond the radius
}

TEST_F(UtilObjects, EventsMarkLiveObjects) {
  CGameObject* a = Add(&BaddyList, V(0, 0, 0));
  CGameObject* dead = Add(&BaddyList, V(0, 0, 0));
  dead->mStateFlags |= OBJ_DEAD;
  CGameObject* platform = Add(&EnvironmentalObjectList, V(0, 0, 0));
  Util_ClearEventTable();
  Util_AddEvent(V(1, 0, 0), 1, 2, 3, 10);
  Util_AddEvent(V(2, 0, 0), 1, 2, 3, 5);
  Util_AddEvent(V(3, 0, 0), 1, 2, 3, 20);
  EXPECT_EQ(UtilEventCount, 3);
  EXPECT_EQ(a->mFrameFlags, 4);
  EXPECT_EQ(platform->mFrameFlags, 4);
  EXPECT_EQ(dead->mFrameFlags, 0);
  // Full: the first slot with a lower priority is taken, or nothing.
  Util_AddEvent(V(4, 0, 0), 0, 0, 0, 8);
  EXPECT_EQ(UtilEvents[1].position, V(4, 0, 0));
  Util_AddEvent(V(5, 0, 0), 0, 0, 0, 8);
  EXPECT_EQ(UtilEvents[0].position, V(1, 0, 0));
  EXPECT_EQ(UtilEvents[2].position, V(3, 0, 0));
  Util_ClearEventTable();
  EXPECT_EQ(UtilEventCount, 0);
}

TEST(UtilQueries, NoLevelGeometryMeansClearAndNoGround) {
  EXPECT_EQ(Util_IsLineClear(V(0, 0, 0), V(100, 0, 0)), 1);
  EXPECT_EQ(Util_FindGroundY(V(0, 0, 0), 10, 100), -1);
  EXPECT_EQ(Util_FindObjectHitByLine(V(0, 0, 0), V(100, 0, 0), nullptr), nullptr);
}

class UtilVolumes : public ::testing::Test {
 protected:
  void SetUp() override {
    GCurrentCameraIndex = 0;
    GViewCameras[0] = SViewCamera{};
    GViewCameras[0].position[0] = 1000;  // the listener at (1000, 0, 0)
    for (int i = 0; i < 3; i++) GViewCameras[0].viewRotation[i][i] = 4096;
  }
};

TEST_F(UtilVolumes, ByDistanceAndDirection) {
  struct Case {
    CVector offset;
    uint32_t word;
  } cases[] = {
      {V(0, 0, 1024), 0x0FFF0FFF},  // at the near distance
      {V(0, 0, 0), 0x0FFF0FFF},
      {V(0, 0, 8192), 0},           // at the far distance
      {V(0, 0, -9000), 0},
      // 4096 away: v = 4096 * 4095 / 8192 = 2047. The arctangent and the table truncate, so
      // straight ahead is one step off centre and a quarter turn gives 4095 / 4096.
      {V(0, 0, 4096), (2047u << 16) | 2045u},       // ahead
      {V(4096, 0, 0), (2047u << 16) | 1u},          // right: nearly all in the second channel
      {V(-4096, 0, 0), (0u << 16) | 2047u},         // left: all in the first
      {V(0, 0, -4096), 0x80000000u | (1920u << 16) | 1918u},  // behind: less a sixteenth
      {V(0, 4096, 0), (2047u << 16) | 2047u},       // straight below: no direction
  };
  for (const Case& c : cases) {
    const CVector p = c.offset + V(1000, 0, 0);
    EXPECT_EQ(Util_GetPositionVolumes(p, 1024, 8192), c.word)
        << c.offset.x / U << "," << c.offset.y / U << "," << c.offset.z / U;
  }
  // The second view record when the second player's camera ran last.
  GViewCameras[1] = GViewCameras[0];
  GViewCameras[1].position[0] = 1000 + 4096;
  GCurrentCameraIndex = 1;
  EXPECT_EQ(Util_GetPositionVolumes(V(1000 + 4096, 0, 0), 1024, 8192), 0x0FFF0FFFu);
}

TEST(UtilSmall, ClampRampEase) {
  int32_t v = -5;
  Util_Clamp(&v, 0, 10);
  EXPECT_EQ(v, 0);
  v = 50;
  Util_Clamp(&v, 0, 10);
  EXPECT_EQ(v, 10);
  v = 5;
  Util_Clamp(&v, 10, 0);  // min first, then max
  EXPECT_EQ(v, 0);

  const int32_t ramp[][4] = {{-1, 10, 100, 0}, {0, 10, 100, 0},  {2, 10, 100, 40},
                             {5, 10, 100, 100}, {8, 10, 100, 40}, {10, 10, 100, 0},
                             // An odd period: h = 1, so the middle step is twice the peak.
                             {1, 3, 30, 60},    {2, 3, 30, 30},   {1, 2, 7, 7}};
  for (auto& r : ramp) EXPECT_EQ(Util_TriangleRamp(r[0], r[1], r[2]), r[3]) << r[0] << "/" << r[1];

  int32_t out = 0;
  EXPECT_EQ(Util_EaseValue(&out, 1000, 0, 0), 0);
  EXPECT_EQ(Util_EaseValue(&out, 1000, 0, 1024), 998);  // the quarter-turn sine is 4095
  EXPECT_EQ(out, 998);
  EXPECT_EQ(Util_EaseValue(&out, -1000, 0, 1024), -998);  // truncated toward zero
  EXPECT_EQ(Util_EaseValue(&out, 1000, 0, 512), 499);  // sin 45 = 2896: 707 * 2896 / 4096
  CVector e;
  Util_EaseVector(&e, V(0, 0, 0), V(10, 0, -10), 1024);
  EXPECT_EQ(e, (CVector{40940, 0, -40940}));
}

TEST(UtilSmall, Strings) {
  struct Case {
    const char* a;
    const char* b;
    int max;
    int equal;
  } cases[] = {
      {"Data", "dATa", 10, 1}, {"abc", "abd", 2, 1}, {"abc", "abd", 3, 0}, {"abc", "abd", 0, 0},
      {"abc", "ab", 0, 0},     {"", "", 0, 1},       {nullptr, nullptr, 0, 1},
      {"abc", nullptr, 0, 0},  {nullptr, "abc", 5, 0}, {"[", "{", 0, 0},  // only A-Z fold
  };
  for (const Case& c : cases)
    EXPECT_EQ(Util_StrEqualNoCase(c.a, c.b, c.max), c.equal)
        << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null") << " " << c.max;

  const char src[] = "one\0two";
  char dst[8] = "xxxxxxx";
  const char* next = Util_CopyString(src, dst);
  EXPECT_STREQ(dst, "one");
  EXPECT_STREQ(next, "two");
}

TEST(UtilSmall, ShuffleKeepsTheValues) {
  Util_SeedRandom(UTIL_LEVEL_SEED);
  int16_t v[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  Util_ShuffleShorts(v, 8);
  int seen = 0;
  for (int16_t x : v) seen |= 1 << x;
  EXPECT_EQ(seen, 0xFF);
}

TEST(UtilFrameHooks, FlashAndVBlank) {
  Util_StartScreenFlash(12, 2);
  EXPECT_EQ(UtilFlashFrames, 12);
  EXPECT_EQ(UtilFlashInitialFrames, 12);
  EXPECT_EQ(UtilFlashMode, 2);
  Util_StopScreenFlash();
  EXPECT_EQ(UtilFlashFrames, 0);
  EXPECT_EQ(UtilFlashInitialFrames, 12);

  // The console's handler, run by hand: both counters, the game one only while playing.
  const int32_t total = TotalVblanks.load(), game = GameVblanks.load();
  Util_VBlankHandler();
  GamePaused = 1;
  Util_VBlankHandler();
  GamePaused = 0;
  EXPECT_EQ(TotalVblanks.load(), total + 2);
  EXPECT_EQ(GameVblanks.load(), game + 1);

  UtilVBlankEffectsOn = 1;
  Util_StartScreenFlash(2, 0);
  SFXReverbTime = 1;
  Util_VBlankHandler();
  UtilVBlankEffectsOn = 0;
  EXPECT_EQ(UtilFlashFrames, 1);
  EXPECT_EQ(SFXReverbTime, 0);
  EXPECT_EQ(UtilBufferFrames[0] + UtilBufferFrames[1], 1);
}

}  // namespace

// Ground height and line of sight on a hand-built level with its zone grid.
class UtilGround : public colijtest::LevelTest {};

TEST_F(UtilGround, GroundOverFloorsNoFloorAndSteepFaces) {
  using colijtest::U;
  EXPECT_NEAR(Util_FindGroundY(U(256, -5, 256), 100, 100), 0, 64);
  // Over the stack the skater-only floor is skipped: the bit-6 floor below is the ground.
  EXPECT_NEAR(Util_FindGroundY(U(200, -100, 1700), 10, 100), -40 << 12, 64);
  EXPECT_EQ(Util_FindGroundY(U(1800, 0, 1000), 100, 100), -1);
  // Out of reach below.
  EXPECT_EQ(Util_FindGroundY(U(256, -50, 256), 10, 20), -1);
  // A steep slope is hit, but a face whose normal is not up enough is no ground.
  EXPECT_EQ(Util_FindGroundY(U(1150, 0, 1150), 200, 100), -1);
  // Line of sight: the floor blocks, the gap above it does not; bit-6 faces do not block.
  EXPECT_EQ(Util_IsLineClear(U(256, -100, 256), U(256, 100, 256)), 0);
  EXPECT_EQ(Util_IsLineClear(U(100, -100, 100), U(900, -100, 900)), 1);
  EXPECT_EQ(Util_IsLineClear(U(200, -45, 1700), U(200, -35, 1700)), 1);
  EXPECT_EQ(Util_IsLineClear(U(200, -25, 1700), U(200, -15, 1700)), 0);
}
