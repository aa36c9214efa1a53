// The level loop: the restart in place, the level states that end a run, frame timing, the
// pads of a one-player frame and the attract-mode demos.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/gamemain.h"
#include "core/init.h"
#include "core/memory.h"
#include "core/fileio.h"
#include "core/pad.h"
#include "frontend/front.h"
#include "frontend/loadgame.h"
#include "modes/card.h"
#include "modes/career.h"
#include "objects/camera.h"
#include "objects/gameobject.h"
#include "objects/trigger.h"
#include "render/rect.h"
#include "Pc/d3dpoly.h"
#include "Pc/timer.h"
#include "skater/ruvak.h"
#include "skater/video.h"
#include "tests/core/gamemain_fixture.h"

namespace {

// Counts its AI calls; kills itself at a chosen call.
class CCounter : public CGameObject {
 public:
  explicit CCounter(CGameObject** list, int killAt = 0) : mKillAt(killAt) { ObjectList_Insert(this, list); }
  void AI() override {
    if (++mCalls == mKillAt) Kill();
  }
  int mCalls = 0;
  int mKillAt;
};

int ObjectsLeft() {
  return ObjectList_Count(MechList) + ObjectList_Count(CameraList) + ObjectList_Count(BaddyList) +
         ObjectList_Count(EnvironmentalObjectList) + ObjectList_Count(BackgroundList) +
         ObjectList_Count(PowerUpList) + ObjectList_Count(SuspendedList);
}

// Enter starts the level from the loading screen; in the first run start (P) pauses, down
// picks "Retry" and Enter takes it, so the level restarts in place once.
class RestartTest : public qvtest::GameFixture {
  std::string Script() override {
    return "2 key 28 down\n20 key 28 up\n100 key 25 down\n101 key 25 up\n110 key 208 down\n111 key 208 up\n"
           "120 key 28 down\n121 key 28 up\n";
  }
};

TEST_F(RestartTest, RestartInPlaceRebuildsSkatersAndNodesWithoutReloadingThenTearsEverythingDown) {
  // As the shell leaves it between games: no display buffers, the file layer's buffer.
  Db_FreeBuffers();
  FileIO_AllocBuffer();
  D3dpoly_Init();  // the pause menu's text is drawn through the PC records
  const int32_t freeBefore = Mem_GetFreeBytes(1);
  GameRun_SetFrameLimit(300);
  LaunchGame(0);
  std::string log = Log();
  // One load, two parses of the nodes (the load's and the restart's), one restart.
  EXPECT_EQ(LoadGameCount, 1);
  EXPECT_EQ(TrigParseCount, 2);
  EXPECT_EQ(Count(log, "\nENDCODE_TWEAKJUMP\n"), 1);
  size_t restart = log.find("\nENDCODE_TWEAKJUMP\n");
  size_t exit = log.find("not .... ENDCODE_TWEAKJUMP, exiting LaunchGame\n");
  ASSERT_NE(restart, std::string::npos);
  ASSERT_NE(exit, std::string::npos);
  EXPECT_LT(restart, exit);
  EXPECT_NE(log.find("Getting video MM from career", restart), std::string::npos);
  // The only assertions are those of the loading screen's and HUD's fonts and pictures that
  // the sample data set does not hold yet.
  for (size_t at = log.find("ASSERT!"); at != std::string::npos; at = log.find("ASSERT!", at + 1)) {
    std::string line = log.substr(at, log.find('\n', at) - at);
    EXPECT_TRUE(line.find("PClseek failed for ") != std::string::npos ||
                line.find("unlikely font file size") != std::string::npos ||
                line.find(" is not loaded") != std::string::npos)
        << line;
  }
  // The second run went its 300 frames at two ticks each: 256 a frame. The first frame counts
  // from two ticks before the start, so the first three frames have a factor of 8 / 6.
  EXPECT_EQ(GFrameTimeFactor, 256);
  EXPECT_EQ(GFrameTicksScaled, 2 * 2048);
  EXPECT_EQ(GGameClock, (3 * 2 * 341 + 297 * 2 * 256) / 256);
  EXPECT_EQ(GLevelState, 8);
  // Nothing of the game is left: no object, no skater, no pool block.
  EXPECT_EQ(ObjectsLeft(), 0);
  EXPECT_EQ(GSkaters[0], nullptr);
  EXPECT_EQ(RuvakCount, 0);
  EXPECT_EQ(pItemsObject, nullptr);
  EXPECT_EQ(Mem_GetFreeBytes(1), freeBefore);
  EXPECT_EQ(GNumPlayers, 1);
}

class LevelLoopTest : public qvtest::GameFixture {};

TEST_F(LevelLoopTest, DeadHeadOfMechListEndsTheRunBeforeThatFrameIsDrawn) {
  GNumPlayers = 1;
  Video_AllocStreams();
  CreateSkaters();
  CCounter* cameraWatch = new CCounter(&CameraList);
  CCounter* killer = new CCounter(&MechList, 5);
  ASSERT_EQ(MechList, killer);
  RunLevel();
  EXPECT_EQ(GLevelState, 2);
  EXPECT_EQ(killer->mCalls, 5);
  EXPECT_TRUE(killer->IsDead());
  // Ten settling passes of the cameras at the start, then one per drawn frame: four.
  EXPECT_EQ(cameraWatch->mCalls, 10 + 4);
  EXPECT_EQ(GGameClock, (3 * 2 * 341 + 2 * 256) / 256);
  Init_HardReset();
  EXPECT_EQ(ObjectsLeft(), 0);
}

TEST_F(LevelLoopTest, FrameLimitLeavesTheLevelAndTheFrameCountsFromTheStart) {
  GNumPlayers = 1;
  Video_AllocStreams();
  CreateSkaters();
  GameRun_SetFrameLimit(30);
  RunLevel();
  EXPECT_EQ(GLevelState, 8);
  EXPECT_EQ(GLevelFrameCount, 30);
  EXPECT_EQ(TotalVblanks.load(), 60);
}

TEST_F(LevelLoopTest, OnePlayerFrameClearsPadTwoButItsSelect) {
  for (int players : {1, 2}) {
    GNumPlayers = players;
    Pads[1].buttons[PAD_SELECT].held = 1;
    Pads[1].buttons[PAD_CROSS].held = 1;
    UpdateFrame();
    EXPECT_EQ(Pads[1].buttons[PAD_SELECT].held, 1) << players;
    EXPECT_EQ(Pads[1].buttons[PAD_CROSS].held, players == 2 ? 1 : 0) << players;
  }
}

TEST(FrameTiming, FactorFollowsTheLastThreeFrames) {
  struct Case {
    std::vector<int> steps;  // game ticks of each frame
    int paused;              // the last frame is paused
    int factor, ticksScaled, history[3];
  };
  const Case cases[] = {
      {{2, 2, 2}, 0, 256, 2 * 2048, {2, 2, 2}},     // 30 frames a second
      {{4, 4, 4}, 0, 512, 4 * 2048, {4, 4, 4}},     // 15 a second
      {{1, 1, 1}, 0, 128, 2048, {1, 1, 1}},
      {{0, 0, 0}, 0, 42, 0, {0, 0, 0}},             // no time: the sum counts as 1
      {{9, 9, 9}, 0, 640, 9 * 2048, {9, 9, 9}},     // limited to 15 ticks
      {{2, 2, 7}, 1, 256, 7 * 2048, {2, 2, 2}},     // paused: history and factor stay
  };
  for (const Case& c : cases) {
    GamePaused = 0;
    GameVblanks = 100;
    ResetFrameTiming();  // the last tick seen is 98
    GameVblanks = 98;
    GFrameTimeFactor = 256;
    for (size_t i = 0; i < c.steps.size(); i++) {
      if (c.paused && i + 1 == c.steps.size()) GamePaused = 1;
      GameVblanks += c.steps[i];
      UpdateFrameTiming();
    }
    EXPECT_EQ(GFrameTimeFactor, c.factor);
    EXPECT_EQ(GFrameTicksScaled, c.ticksScaled);
    EXPECT_EQ(GFrameTimeFactorSq, c.factor * c.factor / 256);
    int history[3], last, accumulator;
    FrameTiming_Get(history, &last, &accumulator);
    for (int k = 0; k < 3; k++) EXPECT_EQ(history[k], c.history[k]);
    EXPECT_EQ(last, GameVblanks.load());
  }
  GamePaused = 0;
}

TEST(FrameTiming, MatrixCheatSlowsOnlyAnAirborneSkater) {
  Mem_CreatePool();
  Init_SplitHeaps(16);
  GNumPlayers = 1;
  GSkaters[0] = new CRuvak;
  Career_SetCheat(CHEAT_MATRIX, 1, 1);
  for (int state : {PHYS_GROUND, PHYS_AIR}) {
    GSkaters[0]->mPhysicsState = state;
    GameVblanks = 2;
    ResetFrameTiming();
    UpdateFrameTiming();
    EXPECT_EQ(GFrameTimeFactor, state == PHYS_AIR ? 64 : 256);
    EXPECT_EQ(GFrameTicksScaled, state == PHYS_AIR ? 1024 : 4096);
  }
  Init_CheckLeftovers();
  Mem_DestroyPool();
}

// Replay files handed to the demo loader, by name.
std::vector<std::string> DemoNames;
int DemoSkaters;
int DemoFail;
int DemoSource(const char* name, uint8_t* one, uint8_t* two) {
  DemoNames.push_back(name);
  if (DemoFail) return 1;
  SVideoHeader header{};
  header.numSkaters = static_cast<int16_t>(DemoSkaters);
  header.levelWords[0] = 0x1234;
  memset(one, 0, REPLAY_BUFFER_SIZE);
  memset(two, 0, REPLAY_BUFFER_SIZE);
  memcpy(one, &header, sizeof(header));
  return 0;
}

class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Card_ReplaySource = DemoSource;
    GAttractMode = 1;
    GReplayActive = 0;
    DemoNames.clear();
    DemoFail = 0;
  }
  void Reset() {
    GVideoLoaded = 0;
    GLevelState = 0;
    GVInfo[0] = GVInfo[1] = VInfo{};
  }
  qvtest::ScratchDir dir;
};

TEST_F(DemoTest, SkaterCountFromTheFileIsCheckedBeforeItPicksStreams) {
  struct Case {
    int skaters, result, state, loaded, streams;
  };
  const Case cases[] = {{1, 0, 0, 1, 1}, {2, 0, 0, 1, 2}, {0, -1, 9, 0, 0}, {3, -1, 9, 0, 0},
                        {-2, -1, 9, 0, 0}, {32767, -1, 9, 0, 0}};
  for (const Case& c : cases) {
    Reset();
    DemoSkaters = c.skaters;
    EXPECT_EQ(LoadDemo(), c.result) << c.skaters;
    EXPECT_EQ(GLevelState, c.state) << c.skaters;
    EXPECT_EQ(GVideoLoaded, c.loaded) << c.skaters;
    EXPECT_EQ((GVInfo[0].pBlockStart != nullptr) + (GVInfo[1].pBlockStart != nullptr), c.streams) << c.skaters;
    if (c.result == 0) {
      EXPECT_EQ(GVideoRestart.numSkaters, -c.skaters);
      EXPECT_EQ(GVideoRestart.levelWords[0], 0x1234u);
    }
  }
  std::string log = qvtest::ReadFile(dir.file("QVPCERR.LOG"));
  EXPECT_NE(log.find("Bad numskateres in replay 3"), std::string::npos);
  EXPECT_NE(log.find("Bad numskateres in replay 32767"), std::string::npos);
}

TEST_F(DemoTest, LoadErrorSetsLevelStateNineAndTheNameCyclesAToJ) {
  DemoSkaters = 1;
  for (int i = 0; i < 11; i++) {
    Reset();
    DemoFail = i == 3;
    EXPECT_EQ(LoadDemo(), i == 3 ? -1 : 0);
    EXPECT_EQ(GLevelState, i == 3 ? 9 : 0);
  }
  ASSERT_EQ(DemoNames.size(), 11u);
  EXPECT_EQ(DemoNames[0], "DemoA.rec");
  EXPECT_EQ(DemoNames[3], "DemoD.rec");
  EXPECT_EQ(DemoNames[9], "DemoJ.rec");
  EXPECT_EQ(DemoNames[10], "DemoA.rec");
  EXPECT_NE(qvtest::ReadFile(dir.file("QVPCERR.LOG")).find("Could not load demo DemoD.rec"), std::string::npos);
}

TEST_F(DemoTest, OutsideAttractModeNoDemoIsLoaded) {
  GAttractMode = 0;
  Reset();
  EXPECT_EQ(LoadDemo(), 0);
  EXPECT_TRUE(DemoNames.empty());
  EXPECT_EQ(GVideoLoaded, 0);
}

}  // namespace
