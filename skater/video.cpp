#include "skater/video.h"

#include <cstring>

#include "core/gamemain.h"
#include "Pc/log.h"
#include "Pc/timer.h"
#include "skater/replay.h"
#include "skater/ruvak.h"

SVideoRestart GVideoRestart;
uint8_t ReplayBuffers[2][REPLAY_BUFFER_SIZE];
int GVideoLoaded;
int GReplayActive;
int GStartedFromReplay;
int GVideoFastForward;

// Saved replays are not read yet.
void Video_LoadReplay() {
  Log_Printf("Could not load video\n");
  GLevelState = 9;
}

void Video_Start(CRuvak* skater, int mode, int firstFrame, int lastFrame) {
  if (!skater) {
    QASSERT(0, "NULL pSkater");
    return;
  }
  QASSERT(mode != 0, "Incorrect VMode");
  Video_ResetSoundQueue();
  Video_ClearSplats();
  Video_ClearTrickObEvents();
  VInfo& v = GVInfo[skater->mPlayer == 1 ? 1 : 0];
  v.VMode = mode;
  if (mode == 1) {
    v.frameCount = 0;
    for (SHighlight& h : v.highlights) h.score = 0;
    v.nextHighlight = 0;
    QASSERT(v.pBlockStart, "NULL VInfo->pBlockStart");
    if (v.pBlockStart) {
      for (uint8_t* p = v.pBlockStart; p < v.pBlockStart + VIDEO_STREAM_SIZE && p < v.pStreamEnd; p++) *p = 0;
      if (v.pHeader) {
        SVideoHeader header{};
        Video_WriteHeader(&header, skater->mPlayer == 1 ? 1 : 0);
        std::memcpy(v.pHeader, &header, sizeof header);
      }
    }
    Video_RewindForWriting(&v);
  } else {
    Video_RewindForReading(&v);
  }
  v.framesToPlay = lastFrame == 0x7FFFFFFF ? v.frameCount : lastFrame - firstFrame + 1;
  v.recordClock = v.playClock = GameVblanks.load();
  skater->mAnim = 0;
  skater->mFrame = 0;
  skater->mScriptSpinAngle = 0;
  skater->ClearBoardPartBits();
}

void Video_Stop(CRuvak* skater) {
  if (!skater) return;
  VInfo& v = GVInfo[skater->mPlayer == 1 ? 1 : 0];
  if (v.VMode == 1) Video_FlushBits(&v);
  v.VMode = 0;
}

void Video_SkipToHighlight() {}
void Video_UpdatePlayback() {}
bool Video_IsPlayback() { return GVInfo[0].VMode == 2; }
bool Video_IsFastForwarding() { return GVideoFastForward != 0; }

void Video_RecordTick(CRuvak* skater) {
  if (!skater) {
    QASSERT(0, "NULL pSkater");
    return;
  }
  QASSERT(GVInfo[skater->mPlayer == 1 ? 1 : 0].pBlockStart, "no stream!");
  if (GState == 1) {
    Video_Stop(skater);
    return;
  }
  Video_RecordFrame(skater);
}
