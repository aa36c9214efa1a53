// Replays as the game runs them: the level start's choice of recording or playback, the
// highlights with their scoring and merging, highlight playback with its skips, the contest
// loop, the pause and slow motion, and a replay loaded from the card with its animation scan.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <vector>

#include "Pc/options.h"
#include "Pc/psxcard.h"
#include "Pc/timer.h"
#include "core/gamemain.h"
#include "core/pad.h"
#include "frontend/front.h"
#include "modes/savefile.h"
#include "skater/replay.h"
#include "skater/trickfile.h"
#include "skater/video.h"
#include "tests/skater/skater_fixture.h"
#include "tools/replaywriter.h"

namespace {

using skatertest::U;

class ReplayPlayTest : public skatertest::SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    GameVblanks = 1000;
    GState = 0;
    GLevelState = 0;
    GNumPlayers = 1;
    GReplayRequest = 0;
    GVideoLoaded = GReplayActive = 0;
    GFrontMode = 0;
    GAttractMode = 0;
    GOpenHighlight = SOpenHighlight{};
    Video_ClearPause();
    Pad_ClearAll();
    Video_AllocStreams();
    s = Make(0);
    skatertest::Place(s, U(0, 0, 0));
  }
  void TearDown() override {
    Video_ClearPause();
    GFrontMode = 0;
    GReplayRequest = 0;
    GVideoLoaded = GReplayActive = 0;
    GVideoRestart.numSkaters = 0;
    Video_FreeStreams();
    SkaterTest::TearDown();
  }
  // Records n frames whose x position in whole units is the frame's index.
  void RecordRun(int n) {
    Video_Start(s, 1, 1, INT_MAX);
    for (int i = 0; i < n; i++) {
      s->mPos[0] = i << 12;
      s->mAnim = uint16_t(i < n / 2 ? 30 : 31);
      GameVblanks += 2;
      Video_RecordFrame(s);
    }
    Video_Stop(s);
  }
  int X() const { return s->mPos[0] >> 12; }
  // A highlight closed at the given frame and height change.
  void Combo(int startFrame, int endFrame, int score, int rise = 0) {
    GVInfo[0].frameCount = startFrame;
    s->mPos[1] = 0;
    Video_StartHighlight(s);
    GVInfo[0].frameCount = endFrame;
    s->mPos[1] = rise;
    Video_EndHighlight(s, score);
  }
  CRuvak* s = nullptr;
};

TEST_F(ReplayPlayTest, HighlightValuesAndEnds) {
  GVInfo[0].VMode = 1;
  Combo(100, 200, 1000);  // no height: its points
  EXPECT_EQ(GVInfo[0].highlights[0].score, 1000);
  EXPECT_EQ(GVInfo[0].highlights[0].start, 85);
  EXPECT_EQ(GVInfo[0].highlights[0].end, 208);
  Combo(300, 400, -1000);  // a bail that lost 1000 points: the same value, a longer tail
  EXPECT_EQ(GVInfo[0].highlights[1].score, 1000);
  EXPECT_EQ(GVInfo[0].highlights[1].end, 430);
  Combo(5, 3595, 0, 3 * 4096 * 1000);  // no points: twice the rise in units; cut at both ends
  EXPECT_EQ(GVInfo[0].highlights[0].score, 6000);  // best first
  EXPECT_EQ(GVInfo[0].highlights[0].start, 0);
  EXPECT_EQ(GVInfo[0].highlights[0].end, VIDEO_LAST_HIGHLIGHT_FRAME);
  EXPECT_EQ(GVInfo[0].highlights[2].end, 430);  // the tie went below the first 1000
  EXPECT_EQ(GOpenHighlight.open, 0);
}

TEST_F(ReplayPlayTest, ABetterHighlightPushesTheWorstOutAndATieIsDropped) {
  for (int i = 0; i < 5; i++) Combo(100 * i + 50, 100 * i + 60, 500 - 100 * i);  // 500 .. 100
  Combo(700, 710, 600);
  EXPECT_EQ(GVInfo[0].highlights[0].score, 600);
  EXPECT_EQ(GVInfo[0].highlights[4].score, 200);  // 100 fell out
  Combo(800, 810, 200);  // ties the worst
  EXPECT_EQ(GVInfo[0].highlights[4].score, 200);
  EXPECT_EQ(GVInfo[0].highlights[4].start, 335);
}

TEST_F(ReplayPlayTest, TwoSkatersShareOneOpenHighlight) {
  CRuvak* b = Make(1);
  GNumPlayers = 2;
  GVInfo[0].frameCount = GVInfo[1].frameCount = 100;
  Video_StartHighlight(s);
  GVInfo[1].frameCount = 120;
  Video_StartHighlight(b);  // already open: not tracked
  GVInfo[0].frameCount = GVInfo[1].frameCount = 150;
  Video_EndHighlight(b, 700);  // the first to end closes it into its own list
  EXPECT_EQ(GVInfo[1].highlights[0].score, 700);
  EXPECT_EQ(GVInfo[1].highlights[0].start, 85);
  Video_EndHighlight(s, 400);  // nothing is open any more
  EXPECT_EQ(GVInfo[0].highlights[0].score, 0);
  delete b;
  GSkaters[1] = nullptr;
}

TEST_F(ReplayPlayTest, MergeSortsByStartAndJoinsCloseHighlights) {
  struct Case {
    std::vector<SHighlight> in;
    std::vector<SHighlight> out;
  } cases[] = {
      {{{110, 200, 30}, {100, 150, 50}}, {{100, 200, 80}}},
      {{{166, 200, 30}, {100, 150, 50}}, {{100, 150, 50}, {166, 200, 30}}},
      // A chain folds into its first; an end beyond the run is cut to its last frame.
      {{{300, 990, 5}, {120, 160, 1}, {100, 130, 2}, {170, 180, 3}, {10, 20, 4}},
       {{10, 20, 4}, {100, 180, 6}, {300, 499, 5}}},
  };
  for (const Case& c : cases) {
    GVInfo[0] = VInfo{};
    GVInfo[0].frameCount = 500;
    for (size_t i = 0; i < c.in.size(); i++) GVInfo[0].highlights[i] = c.in[i];
    Video_MergeHighlights();
    for (size_t i = 0; i < VIDEO_HIGHLIGHTS; i++) {
      const SHighlight want = i < c.out.size() ? c.out[i] : SHighlight{};
      EXPECT_EQ(GVInfo[0].highlights[i].start, want.start) << i;
      EXPECT_EQ(GVInfo[0].highlights[i].end, want.end) << i;
      EXPECT_EQ(GVInfo[0].highlights[i].score, want.score) << i;
    }
  }
}

TEST_F(ReplayPlayTest, LevelStartRecordsOrPlaysWhatIsAsked) {
  Video_Startup();  // a played run records
  EXPECT_EQ(GVInfo[0].VMode, 1);
  RecordRun(40);
  GState = 1;
  GReplayRequest = -1;
  Video_Startup();
  EXPECT_EQ(GVInfo[0].VMode, 2);
  EXPECT_EQ(GVInfo[0].framesToPlay, 40);
  EXPECT_EQ(GReplayRequest, 0);
  EXPECT_EQ(GState, 0);
  EXPECT_EQ(s->mEndOfRunTime, GameVblanks.load() + 216030);
  std::vector<int> shown;
  for (int i = 0; i < 41 && GVInfo[0].VMode == 2; i++) {
    Video_PlaybackFrame(s);
    shown.push_back(X());
  }
  ASSERT_EQ(shown.size(), 41u);
  for (int i = 0; i < 40; i++) EXPECT_EQ(shown[size_t(i)], i);
  EXPECT_EQ(GVInfo[0].VMode, 0);  // the last call ended the playback
}

TEST_F(ReplayPlayTest, RecordingStopsWhenTheRunHasEnded) {
  Video_Start(s, 1, 1, INT_MAX);
  Video_RecordTick(s);
  EXPECT_EQ(GVInfo[0].frameCount, 1);
  GState = 1;
  GReplayRequest = 3;
  Video_RecordTick(s);
  EXPECT_EQ(GVInfo[0].VMode, 0);
  EXPECT_EQ(GVInfo[0].frameCount, 1);
  EXPECT_EQ(GReplayRequest, 0);
}

TEST_F(ReplayPlayTest, HighlightPlaybackSkipsBetweenHighlightsAndEnds) {
  RecordRun(300);
  GVInfo[0].highlights[0] = SHighlight{50, 59, 100};
  GVInfo[0].highlights[1] = SHighlight{100, 104, 50};
  GReplayRequest = 1;
  Video_Startup();
  EXPECT_EQ(GVInfo[0].nextHighlight, 1);
  std::vector<int> shown;
  for (int i = 0; i < 40 && GVInfo[0].VMode == 2; i++) {
    Video_PlaybackFrame(s);
    shown.push_back(X());
  }
  // Ten frames of the first, a frame that only skips (the skater stands at the last skipped
  // frame), the second's five frames, then the end.
  std::vector<int> want;
  for (int i = 49; i <= 58; i++) want.push_back(i);
  want.push_back(97);
  for (int i = 98; i <= 102; i++) want.push_back(i);
  want.push_back(102);
  EXPECT_EQ(shown, want);
  EXPECT_EQ(GVInfo[0].VMode, 0);
  EXPECT_EQ(GReplayRequest, 0);
  EXPECT_EQ(GVideoFastForward, 0);
}

TEST_F(ReplayPlayTest, TwoSkatersMoveToTheNextHighlightTogether) {
  GNumPlayers = 2;
  Video_AllocStreams();
  CRuvak* b = Make(1);
  Video_Start(s, 1, 1, INT_MAX);
  Video_Start(b, 1, 1, INT_MAX);
  for (int i = 0; i < 200; i++) {
    s->mPos[0] = i << 12;
    b->mPos[0] = (1000 + i) << 12;
    GameVblanks += 2;
    Video_RecordFrame(s);
    Video_RecordFrame(b);
  }
  Video_Stop(s);
  Video_Stop(b);
  GVInfo[0].highlights[0] = SHighlight{20, 24, 100};
  GVInfo[0].highlights[1] = SHighlight{60, 62, 50};
  GVInfo[1].highlights[1] = SHighlight{150, 190, 80};  // player 2's own list is not followed
  GReplayRequest = 1;
  Video_Startup();
  for (int i = 0; i < 6; i++) {
    Video_PlaybackFrame(s);
    Video_PlaybackFrame(b);
  }
  EXPECT_EQ(GReplayRequest, 2);  // one step for both skaters
  EXPECT_EQ(GVInfo[1].framesToPlay, 3);
  Video_PlaybackFrame(s);
  Video_PlaybackFrame(b);
  EXPECT_EQ(X() + 1000, b->mPos[0] >> 12);  // still in step
  delete b;
  GSkaters[1] = nullptr;
}

TEST_F(ReplayPlayTest, TheContestScreensLoopTheRun) {
  RecordRun(10);
  Video_Start(s, 2, 1, INT_MAX);
  GFrontMode = 21;
  for (int i = 0; i < 10; i++) Video_PlaybackFrame(s);
  EXPECT_EQ(X(), 9);
  Video_PlaybackFrame(s);  // from the first frame again
  EXPECT_EQ(GVInfo[0].VMode, 2);
  EXPECT_EQ(X(), 0);
  EXPECT_EQ(GVInfo[0].framesToPlay, 9);
}

TEST_F(ReplayPlayTest, PauseAndSlowMotion) {
  RecordRun(10);
  Video_Start(s, 2, 1, INT_MAX);
  Pads[0].buttons[PAD_SQUARE].pressed = 1;
  Video_UpdatePlayback();
  EXPECT_EQ(GVideoPaused, 1);
  EXPECT_EQ(GameFrozen.load(), 1);
  EXPECT_EQ(Pads[0].buttons[PAD_SQUARE].pressed, 0);
  struct Case {
    int button, frames, runs;
  } cases[] = {{PAD_CIRCLE, 14, 2}, {PAD_TRIANGLE, 10, 5}, {-1, 10, 0}};
  for (const Case& c : cases) {
    GVideoStepCounter = 0;
    int runs = 0;
    for (int f = 0; f < c.frames; f++) {
      if (c.button >= 0) Pads[0].buttons[c.button].held = 1;
      Video_UpdatePlayback();
      if (!GameFrozen) runs++;
    }
    if (c.button >= 0) Pads[0].buttons[c.button].held = 0;
    EXPECT_EQ(runs, c.runs) << c.button;
  }
  Pads[0].buttons[PAD_SQUARE].pressed = 1;
  Video_UpdatePlayback();
  EXPECT_EQ(GVideoPaused, 0);
  EXPECT_EQ(GameFrozen.load(), 0);
  // The judging screens take the pad themselves.
  GFrontMode = 20;
  Pads[0].buttons[PAD_SQUARE].pressed = 1;
  Video_UpdatePlayback();
  EXPECT_EQ(GVideoPaused, 0);
}

TEST_F(ReplayPlayTest, AnyButtonEndsTheDemoAsCross) {
  GAttractMode = 1;
  Pads[1].buttons[PAD_L2].pressed = 1;
  Video_UpdatePlayback();
  EXPECT_EQ(Pads[1].buttons[PAD_CROSS].pressed, 1);
  EXPECT_EQ(Pads[0].buttons[PAD_CROSS].pressed, 0);
  GAttractMode = 0;
}

TEST_F(ReplayPlayTest, ASavedReplayKeepsTheFramesThatFitWhole) {
  Video_Start(s, 1, 1, INT_MAX);
  // Wide moves fill the block long before the run ends.
  for (int i = 0; GVInfo[0].VMode == 1 && i < 100000; i++) {
    s->mPos[0] = ((i * 7919) % 60000) << 12;
    s->mPos[2] = ((i * 104729) % 50000) << 12;
    GameVblanks += 2;
    Video_RecordTick(s);
  }
  Video_Stop(s);
  const int all = GVInfo[0].frameCount;
  const int kept = Video_FramesWithin(&GVInfo[0], REPLAY_BUFFER_SIZE);
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, all);
  // The saved part plays every kept frame without reading past its end.
  std::vector<uint8_t> saved(GVInfo[0].pBlockStart, GVInfo[0].pBlockStart + REPLAY_BUFFER_SIZE);
  SVideoHeader h{};
  Video_WriteHeader(&h, 0);
  h.frameCount = kept;
  memcpy(saved.data(), &h, sizeof h);
  ASSERT_TRUE(Video_AttachLoadedBlock(0, saved.data(), saved.size()));
  Video_Start(s, 2, 1, INT_MAX);
  for (int i = 0; i < kept; i++) Video_PlayFrame(s, -1);
  EXPECT_EQ(GVInfo[0].overrun, 0);
  EXPECT_EQ(X(), ((kept - 1) * 7919) % 60000);
  Video_FreeStreams();
}

class LoadedReplayTest : public ReplayPlayTest {
 protected:
  void SetUp() override {
    ReplayPlayTest::SetUp();
    std::filesystem::create_directory(dir.file("prog"));
    snprintf(ProgramFolder, sizeof(ProgramFolder), "%s", dir.file("prog").c_str());
    PsxCard_Init(1);
    GReplayActive = 1;
    GVideoRestart.numSkaters = 1;
  }
  void TearDown() override {
    ProgramFolder[0] = 0;
    ReplayPlayTest::TearDown();
  }
  // A replay file on the card holding the block.
  void PutOnCard(const char* name, const std::vector<uint8_t>& block) {
    ASSERT_EQ(PsxCard_CreateFile(0, name, 3), 0);
    ASSERT_EQ(PsxCard_WriteFile(0, name, block.data(), MMU_HEADER_SIZE, int(block.size())), 1);
    snprintf(MMU_LastFileOpen, sizeof MMU_LastFileOpen, "%s", name);
  }
  replayw::Block Run() {
    replayw::Block b;
    b.level = 3;
    b.gameType = 2;
    b.highlights[0] = replayw::Highlight{4, 8, 90};
    for (int i = 0; i < 20; i++) {
      replayw::Frame f;
      f.pos = {i, 0, 0};
      f.anim = i < 10 ? 77 : (i < 15 ? 78 : 77);
      b.frames.push_back(f);
    }
    return b;
  }
};

TEST_F(LoadedReplayTest, ACardReplayLoadsScansAndPlays) {
  PutOnCard("QRVL2_V01.SAV", Run().Build());
  Video_LoadReplay();
  EXPECT_EQ(GLevelState, 0);
  EXPECT_EQ(GVideoRestart.numSkaters, -1);
  EXPECT_EQ(GVideoRestart.level, 3);
  EXPECT_EQ(GReplayRequest, -1);
  EXPECT_EQ(GVInfo[0].frameCount, 20);
  EXPECT_EQ(GVInfo[0].highlights[0].score, 90);
  EXPECT_EQ(GVInfo[0].pHeader, GVInfo[0].pBlockStart);
  Video_ScanAnims();
  EXPECT_TRUE(ExtraAnims_Contains(77));
  EXPECT_TRUE(ExtraAnims_Contains(78));
  Video_Startup();
  EXPECT_EQ(GVInfo[0].VMode, 2);
  for (int i = 0; i < 20; i++) Video_PlaybackFrame(s);
  EXPECT_EQ(X(), 19);
}

TEST_F(LoadedReplayTest, ABadReplayEndsTheLevel) {
  struct Case {
    const char* what;
    const char* file;  // null: nothing on the card
    int frames;
    int16_t skaters;
  } cases[] = {
      {"missing", nullptr, -1, 1},
      {"too many frames", "QRVL2_V02.SAV", 100000, 1},
      {"another skater count", "QRVL2_V03.SAV", -1, 2},
  };
  for (const Case& c : cases) {
    GLevelState = 0;
    GReplayRequest = 0;
    GVideoRestart.numSkaters = 1;
    if (c.file) {
      replayw::Block b = Run();
      b.frameCount = c.frames;
      b.numSkaters = c.skaters;
      PutOnCard(c.file, b.Build());
    } else {
      snprintf(MMU_LastFileOpen, sizeof MMU_LastFileOpen, "QRVL2_VZZ.SAV");
    }
    Video_LoadReplay();
    EXPECT_EQ(GLevelState, 9) << c.what;
    EXPECT_EQ(GReplayRequest, 0) << c.what;
    EXPECT_EQ(GVideoRestart.numSkaters, 1) << c.what;
  }
  snprintf(MMU_LastFileOpen, sizeof MMU_LastFileOpen, "../etc/passwd");
  Video_LoadReplay();
  EXPECT_EQ(GLevelState, 9);
  EXPECT_NE(Log().find("not a card file name"), std::string::npos);
}

}  // namespace
