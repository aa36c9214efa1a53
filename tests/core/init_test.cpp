// Start-up, the resets and the level teardown.
#include <gtest/gtest.h>

#include <string>

#include "core/init.h"
#include "core/memory.h"
#include "core/util.h"
#include "createskater/create.h"
#include "frontend/loadgame.h"
#include "render/image.h"
#include "objects/gameobject.h"
#include "objects/trigger.h"
#include "skater/video.h"
#include "tests/support/packwriter.h"
#include "tests/support/testsupport.h"

namespace {

class InitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pack is written before Init_AtStart, so that start-up runs with one in place.
    qvtest::WriteBytes(dir.file("Demo.pkr"), qvtest::BuildPackImage({{"data/", "a.txt", qvtest::Bytes("a")}}));
    Init_AtStart();
  }
  void TearDown() override { Mem_DestroyPool(); }
  std::string Log() { return qvtest::ReadFile(dir.file("QVPCERR.LOG")); }
  qvtest::ScratchDir dir;
};

// One object of each list, the CameraList one protected when asked.
void Populate(bool protectCamera) {
  // Three objects go into each of the seven lists, 21 in all, so a teardown has to go past the
  // head of each.
  CGameObject** lists[] = {&MechList, &CameraList, &BaddyList, &EnvironmentalObjectList,
                           &BackgroundList, &PowerUpList, &SuspendedList};
  for (CGameObject** list : lists)
    for (int i = 0; i < 3; i++) ObjectList_Insert(new CGameObject, list);
  // The second of the three is protected, so the cleanup has to unlink a neighbour on both sides
  // of it.
  if (protectCamera) Obj_Next(CameraList)->mStateFlags |= OBJ_PROTECTED;
}

TEST_F(InitTest, FirstHardResetWithNoLevelLogsTheHardCleanupAndNothingElse) {
  Init_HardReset();
  std::string log = Log();
  EXPECT_NE(log.find("\nDOING A HARD CLEANUP in Init_Cleanup\n"), std::string::npos);
  EXPECT_EQ(log.find("ASSERT!"), std::string::npos) << log;
}

TEST_F(InitTest, EveryCleanupDeletesUnprotectedObjectsAndReportsTheProtectedOne) {
  for (int type : {CLEANUP_HARD, CLEANUP_SOFT, CLEANUP_PARK}) {
    Populate(true);
    // Taken before the cleanup, which has to leave this object as the head and sole member of its
    // list.
    CGameObject* kept = Obj_Next(CameraList);
    Init_Cleanup(type);
    EXPECT_EQ(CameraList, kept) << type;
    EXPECT_EQ(Obj_Next(kept), nullptr) << type;
    for (CGameObject* head : {MechList, BaddyList, EnvironmentalObjectList, BackgroundList, PowerUpList, SuspendedList})
      EXPECT_EQ(head, nullptr) << type;
    // The cleanup spared it, so the test deletes it; otherwise the next round would start with
    // CameraList not empty.
    delete kept;
  }
  std::string log = Log();
  size_t n = 0;
  for (size_t at = log.find("ASSERT!"); at != std::string::npos; at = log.find("ASSERT!", at + 1)) n++;
  // One report for each of the three cleanup types.
  EXPECT_EQ(n, 3u) << log;
  EXPECT_NE(log.find("Leftover protected members of CameraList"), std::string::npos);
  EXPECT_EQ(log.find("Leftover protected members of MechList"), std::string::npos);
}

TEST_F(InitTest, WithoutProtectedObjectsTheTeardownLeavesNoObjectAndNoPoolBlock) {
  Init_HardReset();
  // Measured after a first hard reset, so what that reset itself allocates or frees does not
  // count. The comparison at the end is exact, so a single block left behind fails it.
  const int32_t freeBefore = Mem_GetFreeBytes(1);
  Populate(false);
  GPlayerCustomSkaters[0] = new CCustomSkater;
  GPlayerCustomSkaters[1] = new CCustomSkater;
  struct Picture : CBmpImage {};  // a picture with no texture
  PausedImage = new Picture;
  Video_AllocStreams();
  // A soft cleanup keeps what the level loaded.
  Init_Cleanup(CLEANUP_SOFT);
  EXPECT_NE(PausedImage, nullptr);
  EXPECT_NE(GPlayerCustomSkaters[0], nullptr);
  EXPECT_NE(GVInfo[0].pBlockStart, nullptr);
  Init_Cleanup(CLEANUP_HARD);
  EXPECT_EQ(PausedImage, nullptr);
  EXPECT_EQ(GPlayerCustomSkaters[1], nullptr);
  EXPECT_EQ(GVInfo[0].pBlockStart, nullptr);
  EXPECT_EQ(ObjectList_Count(MechList) + ObjectList_Count(CameraList) + ObjectList_Count(SuspendedList), 0);
  EXPECT_EQ(Mem_GetFreeBytes(1), freeBefore);
  EXPECT_EQ(Log().find("ASSERT!"), std::string::npos);
}

TEST_F(InitTest, AfterAnyCleanupTheLevelStateIsAsAtLevelStart) {
  // The first eight values after the level seed are the reference that each cleanup type has to
  // reproduce.
  Util_SeedRandom(UTIL_LEVEL_SEED);
  int expected[8];
  for (int& v : expected) v = Util_Random(1000);
  for (int type : {CLEANUP_HARD, CLEANUP_SOFT, CLEANUP_PARK}) {
    // Another seed and one extra draw move the generator off the level's sequence, and the
    // distance and water levels get other values, so a match shows that the cleanup itself set
    // them.
    Util_SeedRandom(7);
    Util_Random(5);
    SuspendDistance = 1;
    GWaterLevel[0] = GWaterLevel[1] = 0;
    Init_Cleanup(type);
    for (int v : expected) EXPECT_EQ(Util_Random(1000), v) << type;
    EXPECT_EQ(SuspendDistance, 13000);
    EXPECT_EQ(GWaterLevel[0], 0x7FFFFFFF);
    EXPECT_EQ(GWaterLevel[1], 0x7FFFFFFF);
  }
}

}  // namespace
