// Line queries against a small hand-built level: hits with their point, normal, face and
// distance; misses; the option flags; trigger polygons; moving objects; the caches; the
// sphere query.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "core/init.h"
#include "core/util.h"
#include "objects/trigger.h"
#include "objects/gameobject.h"
#include "render/model.h"
#include "tests/render/colij_level.h"
#include "tools/trigwriter.h"

using namespace colijtest;

namespace {

SCollisionLine Query(CVector a, CVector b, int triggers = 0) {
  SCollisionLine line = Line(a, b);
  line.includeTriggers = static_cast<uint8_t>(triggers);
  M3dZone_QueryLine(&line, 1);
  return line;
}

}  // namespace

TEST(ColijInit, LineSpaceRunsAlongZ) {
  // The rotation carries the direction onto +z with the length; the box spans both ends.
  const CVector dirs[] = {U(300, 0, 0), U(0, 0, -200), U(120, -50, 90), U(-70, 30, -40),
                          U(0, 250, 0), U(0, -250, 0), U(1, 1000, 0)};
  for (const CVector& d : dirs) {
    SCollisionLine line = Line(U(10, 20, 30), U(10, 20, 30) + d);
    const int32_t v[3] = {d.x >> 12, d.y >> 12, d.z >> 12};
    int32_t r[3];
    for (int i = 0; i < 3; i++)
      r[i] = (line.rotation[i][0] * v[0] + line.rotation[i][1] * v[1] + line.rotation[i][2] * v[2]) >> 12;
    EXPECT_NEAR(r[0], 0, 1) << d.x << "," << d.y << "," << d.z;
    EXPECT_NEAR(r[1], 0, 1);
    EXPECT_NEAR(r[2], line.length, 1);
    EXPECT_EQ(line.hitItem, nullptr);
    EXPECT_EQ(line.hitModel, -1);
    EXPECT_EQ(line.hitDistance, INT_MAX);
    EXPECT_EQ(line.bestFraction, INT_MAX);
    EXPECT_EQ(line.stamp, static_cast<int16_t>(ColijStamp));
    EXPECT_EQ(line.verticalUp, (v[0] == 0 && v[2] == 0 && v[1] >= 0) ? 1 : 0);
  }
  SCollisionLine line = Line(U(0, 0, 0), U(30, 40, 0));
  EXPECT_EQ(line.length, 50);
  EXPECT_EQ(line.boxMin.y, 0);
  EXPECT_EQ(line.boxMax.y, 40 << 12);
}

TEST(ColijInit, StampWrapResetsEnvironmentStamps) {
  Mem_CreatePool();
  Init_SplitHeaps(16);
  CItem* item = new CItem[2];
  item[0].mNext = &item[1];
  item[0].mCollisionStamp = item[1].mCollisionStamp = 77;
  EnviroItemChain = &item[0];
  ColijStamp = 0xFFFF;
  M3dColij_NextStamp();
  EXPECT_EQ(ColijStamp, 1);
  EXPECT_EQ(item[0].mCollisionStamp, 0);
  EXPECT_EQ(item[1].mCollisionStamp, 0);
  EnviroItemChain = nullptr;
  item[0].mNext = nullptr;
  delete[] item;
  Mem_DestroyPool();
}

TEST_F(LevelTest, FloorHitPointNormalFaceAndDistance) {
  SCollisionLine line = Line(U(256, -100, 256), U(256, 100, 256));
  EXPECT_EQ(M3dZone_CollideLine(&line, 1), 1);
  ASSERT_EQ(line.hitItem, ItemAt(kFloor));
  EXPECT_EQ(line.hitPoint.x, 256 << 12);
  EXPECT_EQ(line.hitPoint.y, 0);
  EXPECT_EQ(line.hitPoint.z, 256 << 12);
  EXPECT_EQ(line.hitNormal[0], 0);
  EXPECT_EQ(line.hitNormal[1], -4096);
  EXPECT_EQ(line.hitNormal[2], 0);
  EXPECT_EQ(line.hitFace, Spool_GetItemModel(ItemAt(kFloor))->FirstFace());
  EXPECT_EQ(line.hitDistance, 100);
  EXPECT_EQ(line.bestFraction, 8192);
  EXPECT_EQ(line.hitModel, kFloor);
  // The query form answers 0 whatever it found.
  SCollisionLine again = Line(U(256, -100, 256), U(256, 100, 256));
  EXPECT_EQ(M3dZone_QueryLine(&again, 1), 0);
  EXPECT_EQ(again.hitItem, ItemAt(kFloor));
}

TEST_F(LevelTest, WallHitAcrossCells) {
  // Along x, then diagonally from cell (2, 0) into (3, 0).
  SCollisionLine a = Query(U(1400, -100, 256), U(1700, -100, 256));
  ASSERT_EQ(a.hitItem, ItemAt(kWall));
  EXPECT_NEAR(a.hitPoint.x, 1536 << 12, 64);
  EXPECT_EQ(a.hitPoint.y, -100 << 12);
  EXPECT_EQ(a.hitNormal[0], -4096);
  EXPECT_NEAR(a.hitDistance, 136, 1);
  SCollisionLine b = Query(U(1300, -100, 100), U(1700, -100, 400));
  ASSERT_EQ(b.hitItem, ItemAt(kWall));
  EXPECT_NEAR(b.hitPoint.x, 1536 << 12, 64);
  EXPECT_NEAR(b.hitPoint.z, 277 << 12, 4096);
  EXPECT_NEAR(b.hitDistance, 295, 1);
}

TEST_F(LevelTest, Misses) {
  struct Case {
    const char* what;
    CVector a, b;
  } cases[] = {
      {"beside the wall", U(1400, -100, 700), U(1700, -100, 700)},
      {"from behind the wall", U(1700, -100, 256), U(1400, -100, 256)},
      {"short of the wall", U(1400, -100, 256), U(1535, -100, 256)},
      {"in the floor's plane", U(100, 0, 100), U(900, 0, 900)},
      {"from below the floor", U(256, 100, 256), U(256, -100, 256)},
      {"both ends in the floor's whole unit", U(256, 0, 256) + CVector{0, 100, 0},
       U(256, 0, 256) + CVector{0, 3000, 0}},
      {"outside the grid", U(-300, -100, 256), U(-100, 100, 256)},
      {"over no floor", U(1800, -100, 1000), U(1800, 100, 1000)},
      {"a point", U(256, 0, 256), U(256, 0, 256)},
  };
  for (const Case& c : cases) {
    SCollisionLine line = Query(c.a, c.b);
    EXPECT_EQ(line.hitItem, nullptr) << c.what;
    EXPECT_EQ(line.hitDistance, INT_MAX) << c.what;
  }
}

TEST_F(LevelTest, WholeUnitEndsAndEdges) {
  // One unit above the floor down to its plane hits (g = 4096, e = 0).
  SCollisionLine down = Query(U(500, -1, 500), U(500, 0, 500));
  EXPECT_EQ(down.hitItem, ItemAt(kFloor));
  EXPECT_EQ(down.hitPoint.y, 0);
  // Exactly on the floor's edge x = 0 (the grid's edge too) and on its corner.
  EXPECT_EQ(Query(U(0, -10, 512), U(0, 10, 512)).hitItem, ItemAt(kFloor));
  EXPECT_EQ(Query(U(0, -10, 0), U(0, 10, 0)).hitItem, ItemAt(kFloor));
  // A vertical line at maxX tests the last column: the corner floor reaches x = 2048.
  EXPECT_EQ(Query(U(2048, -10, 50), U(2048, 10, 50)).hitItem, ItemAt(kCorner));
  EXPECT_EQ(Query(U(1950, -10, 10), U(1950, 10, 10)).hitItem, ItemAt(kCorner));
  // Just outside the triangle's slanted edge.
  EXPECT_EQ(Query(U(1960, -10, 100), U(1960, 10, 100)).hitItem, nullptr);
}

TEST_F(LevelTest, OptionFlagsChooseFaces) {
  // Down through the stack: skater bit at -50, bit 6 at -40, trigger at -30, camera bit at
  // -20, plain at -10.
  struct Case {
    int camera, skater, toggle, sight, triggersOnly, includeTriggers;
    int expectY;  // 1 = no hit
  } cases[] = {
      {0, 0, 0, 0, 0, 0, -40}, {0, 1, 0, 0, 0, 0, -50}, {0, 0, 0, 1, 0, 0, -20},
      {0, 0, 1, 1, 0, 0, -40}, {0, 0, 1, 0, 0, 0, -20}, {1, 0, 0, 0, 0, 0, -20},
      {1, 1, 0, 0, 0, 0, -20}, {0, 0, 0, 1, 0, 1, -20}, {0, 0, 0, 1, 1, 1, 1},
      {0, 0, 0, 1, 1, 0, 1},
  };
  for (const Case& c : cases) {
    ColijCameraOnly = c.camera;
    ColijSkaterFaces = c.skater;
    ColijToggleBit6 = c.toggle;
    ColijLineOfSight = c.sight;
    ColijTriggersOnly = c.triggersOnly;
    SCollisionLine line = Query(U(200, -100, 1700), U(200, 100, 1700), c.includeTriggers);
    const std::string what = "camera " + std::to_string(c.camera) + " skater " +
                             std::to_string(c.skater) + " toggle " + std::to_string(c.toggle) +
                             " sight " + std::to_string(c.sight) + " triggers-only " +
                             std::to_string(c.triggersOnly);
    if (c.expectY == 1) {
      EXPECT_EQ(line.hitItem, nullptr) << what;
    } else {
      EXPECT_EQ(line.hitItem, ItemAt(kStack)) << what;
      EXPECT_NEAR(line.hitPoint.y, c.expectY << 12, 64) << what;
    }
  }
  ColijCameraOnly = ColijSkaterFaces = ColijToggleBit6 = ColijLineOfSight = ColijTriggersOnly = 0;
}

TEST_F(LevelTest, TriggerPolygonFiresWithoutStoppingTheLine) {
  // Trigger entries for the two trigger polygons' checksums: item trigger nodes 0 and 1.
  trigw::File tf;
  tf.nodes = {trigw::ItemTrigger(static_cast<int32_t>(Checksum(kTrigger)), {}),
              trigw::ItemTrigger(static_cast<int32_t>(Checksum(kStack)), {})};
  const std::vector<uint8_t> bytes = trigw::Build(tf);
  uint8_t* image = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(bytes.size()), 0, 1, nullptr));
  memcpy(image, bytes.data(), bytes.size());
  ASSERT_TRUE(Trig_InstallImage(image, static_cast<int32_t>(bytes.size()), "colij"));
  Trig_ParseNodes();
  STrigEntry* polygon = nullptr;
  STrigEntry* stackFloor = nullptr;
  for (STrigEntry* e = pTrigEntries; e; e = e->next) (e->node == 0 ? polygon : stackFloor) = e;
  ASSERT_TRUE(polygon && stackFloor);

  // Tested only with includeTriggers; it never stops the line.
  SCollisionLine off = Query(U(1700, -100, 1700), U(1700, -100, 1900));
  EXPECT_EQ(off.hitItem, nullptr);
  EXPECT_EQ(off.hitModel, -1);
  EXPECT_EQ(polygon->touched, 0);

  ColijTriggersOnly = 1;
  EnviroRecycleIndex = 0;
  SCollisionLine on = Query(U(1700, -100, 1700), U(1700, -100, 1900), 1);
  EXPECT_EQ(on.hitItem, nullptr);
  EXPECT_EQ(on.hitModel, kTrigger);
  EXPECT_EQ(ColijTriggersOnly, 0);
  EXPECT_EQ(EnviroRecycleIndex, 1);
  // Fired for skater 1 (no current skater counts as the first).
  EXPECT_EQ(polygon->touched, 1);
  EXPECT_EQ(polygon->fired, 1);
  EXPECT_EQ(stackFloor->touched, 0);

  // Through the stack's trigger floor with line of sight: the camera floor below stops it.
  ColijLineOfSight = 1;
  SCollisionLine stack = Query(U(200, -100, 1700), U(200, 100, 1700), 1);
  ColijLineOfSight = 0;
  EXPECT_EQ(stack.hitItem, ItemAt(kStack));
  EXPECT_NEAR(stack.hitPoint.y, -20 << 12, 64);
  EXPECT_EQ(stackFloor->touched, 1);
  Trig_UnloadFile();
}

TEST_F(LevelTest, TiesKeepTheFirstFace) {
  // Two identical floor faces in one model: the first in face order wins.
  psxw::File f = LevelFile();
  colijtest::AddFace(f.models[kFloor], {{0, 0, 0}, {0, 0, 1024}, {1024, 0, 1024}, {1024, 0, 0}}, kUp);
  ClearRegion(row, 1);
  row = LoadEnvironment(psxw::Build(f));
  SCollisionLine line = Query(U(300, -10, 300), U(300, 10, 300));
  ASSERT_EQ(line.hitItem, ItemAt(kFloor));
  EXPECT_EQ(line.hitFace, Spool_GetItemModel(ItemAt(kFloor))->FirstFace());
}

TEST_F(LevelTest, SharedItemTestedOncePerQuery) {
  // The floor lies in four cells; a diagonal over them caches and tests it once.
  SCollisionLine line = Query(U(100, -10, 100), U(900, 10, 900));
  EXPECT_EQ(line.hitItem, ItemAt(kFloor));
  EXPECT_EQ(ColijCache.oldest, 0);
  EXPECT_EQ(ColijCache.nextFree, 1);
  EXPECT_EQ(ColijCache.nextFreeFace, 1);
  // Met again: the cached entry answers the same.
  SCollisionLine again = Query(U(100, -10, 100), U(900, 10, 900));
  EXPECT_EQ(again.hitPoint.x, line.hitPoint.x);
  EXPECT_EQ(ColijCache.nextFree, 1);
}

TEST_F(LevelTest, AReloadedEnvironmentIsNotAnsweredFromTheCaches) {
  EXPECT_EQ(Query(U(256, -10, 256), U(256, 10, 256)).hitItem, ItemAt(kFloor));
  EXPECT_EQ(ColijCache.nextFree, 1);
  // The same file with the floor moved down 500 units, loaded in its place.
  psxw::File f = LevelFile();
  f.items[kFloor].y = 500 << 12;
  ClearRegion(row, 1);
  EXPECT_EQ(ColijCache.oldest, -1);
  int again = qvtest::PlacePsxInRegion(psxw::Build(f), "level");
  EnviroSlots[0].region = again;
  Spool_SetupRegion(again);
  AttachNewEnviro(again);
  row = again;
  SCollisionLine line = Query(U(256, 400, 256), U(256, 600, 256));
  ASSERT_EQ(line.hitItem, ItemAt(kFloor));
  EXPECT_NEAR(line.hitPoint.y, 500 << 12, 64);
}

TEST_F(LevelTest, SteepSlopeNormal) {
  SCollisionLine slope = Query(U(1150, -200, 1150), U(1150, 100, 1150));
  EXPECT_EQ(slope.hitItem, ItemAt(kSlope));
  EXPECT_EQ(slope.hitNormal[0], -3547);
  EXPECT_EQ(slope.hitNormal[1], -2048);
  EXPECT_NEAR(slope.hitPoint.y, -86 << 12, 4096);
}

TEST_F(LevelTest, CacheEvictionKeepsAnswersRight) {
  // Forty items of 60 faces each pass through the 20-entry, 500-face caches.
  psxw::File f;
  psxw::Model big;
  for (int i = 0; i < 60; i++)
    colijtest::AddFace(big, {{i * 4, 0, 0}, {i * 4, 0, 4}, {i * 4 + 4, 0, 4}, {i * 4 + 4, 0, 0}},
                       kUp);
  FitBox(big);
  big.checksum = 0x7200D000u;
  f.models = {big};
  psxw::ZoneGrid g;
  g.maxX = g.maxZ = 4096 << 12;
  g.cellsX = g.cellsZ = 1;
  g.cells = {{{}}};
  for (int i = 0; i < 40; i++) {
    f.items.push_back(psxw::Item{0, 0, 0, (i * 16) << 12, 0});
    g.cells[0][0].push_back(i);
  }
  f.chunks = {psxw::ZoneChunk(g)};
  ClearRegion(row, 1);
  row = LoadEnvironment(psxw::Build(f));
  ASSERT_TRUE(ZoneGrid.valid);
  for (int round = 0; round < 3; round++)
    for (int i = 0; i < 40; i++) {
      const int face = (i * 37 + round * 11) % 60;
      SCollisionLine line = Query(U(face * 4 + 2, -10, i * 16 + 2), U(face * 4 + 2, 10, i * 16 + 2));
      ASSERT_EQ(line.hitItem, ItemAt(i)) << round << " " << i;
      EXPECT_EQ(line.hitFace, reinterpret_cast<SModelFace*>(
                                  reinterpret_cast<uint8_t*>(Spool_GetItemModel(ItemAt(i))->FirstFace()) +
                                  16 * face));
      EXPECT_LE(ColijCache.nextFreeFace, COLIJ_FACE_CACHE);
    }
  EXPECT_EQ(Log().find("Assert"), std::string::npos) << Log();
}

TEST(ColijSphere, FindObjectOnLine) {
  Mem_CreatePool();
  Init_SplitHeaps(16);
  auto make = [](int x, int y, int z, int radius) {
    CGameObject* o = new CGameObject;
    o->mPos[0] = x << 12;
    o->mPos[1] = y << 12;
    o->mPos[2] = z << 12;
    o->mCollisionRadius = static_cast<int16_t>(radius);
    return o;
  };
  CGameObject* far = make(300, 0, 0, 20);
  CGameObject* near = make(100, 5, 0, 20);
  CGameObject* off = make(200, 100, 0, 20);
  CGameObject* around = make(0, 0, 0, 30);
  far->mNext = near;
  near->mNext = off;
  CVector hit{};
  EXPECT_EQ(M3dColij_FindObjectOnLine(U(0, 0, 0) + CVector{0, 0, 0}, U(400, 0, 0), &hit, far,
                                      nullptr, 4096),
            near);
  EXPECT_EQ(hit.x, 100 << 12);
  EXPECT_EQ(M3dColij_FindObjectOnLine(U(0, 0, 0), U(400, 0, 0), &hit, far, near, 4096), far);
  near->mStateFlags |= OBJ_DEAD;
  EXPECT_EQ(M3dColij_FindObjectOnLine(U(0, 0, 0), U(400, 0, 0), &hit, far, nullptr, 4096), far);
  // A half-size radius misses the offset sphere; a zero-length segment finds nothing.
  EXPECT_EQ(M3dColij_FindObjectOnLine(U(200, 85, -50), U(200, 85, 50), &hit, off, nullptr, 2048),
            nullptr);
  EXPECT_EQ(M3dColij_FindObjectOnLine(U(200, 85, -50), U(200, 85, 50), &hit, off, nullptr, 4096),
            off);
  EXPECT_EQ(M3dColij_FindObjectOnLine(U(1, 1, 1), U(1, 1, 1), &hit, far, nullptr, 4096), nullptr);
  // From inside a sphere: a negative distance and a hit point behind the start.
  EXPECT_EQ(M3dColij_FindObjectOnLine(U(10, 0, 0), U(100, 0, 0), &hit, around, nullptr, 4096),
            around);
  EXPECT_EQ(hit.x, 0);
  EXPECT_EQ(M3dColij_FindObjectOnLine(U(20, 0, 0), U(100, 0, 0), &hit, around, nullptr, 4096),
            around);
  EXPECT_LT(hit.x, 20 << 12);
  delete far;
  delete near;
  delete off;
  delete around;
  Mem_DestroyPool();
}
