#include "skater/video.h"

#include "core/gamemain.h"
#include "core/memory.h"
#include "Pc/log.h"
#include "skater/ruvak.h"

SVideoRestart GVideoRestart;
uint8_t ReplayBuffers[2][REPLAY_BUFFER_SIZE];
uint8_t* VideoStreams[2];
int GVideoLoaded;
int GReplayActive;
int GStartedFromReplay;
int VideoMode[2];

namespace {
uint8_t* AllocatedStreams[2];
}

void Video_AllocStreams() {
  for (int i = 0; i < 2; i++) {
    if (i == 1 && GNumPlayers != 2) break;
    if (!AllocatedStreams[i]) AllocatedStreams[i] = static_cast<uint8_t*>(Mem_Alloc(VIDEO_STREAM_SIZE, 0, 1, nullptr));
    VideoStreams[i] = AllocatedStreams[i];
  }
}

void Video_FreeStreams() {
  for (int i = 0; i < 2; i++) {
    if (AllocatedStreams[i]) Mem_Free(AllocatedStreams[i]);
    AllocatedStreams[i] = nullptr;
    VideoStreams[i] = nullptr;
  }
}

// Saved replays are not read yet.
void Video_LoadReplay() {
  Log_Printf("Could not load video\n");
  GLevelState = 9;
}

void Video_Start(CRuvak* skater, int mode, int, int) {
  if (skater && skater->mPlayer >= 0 && skater->mPlayer < 2) VideoMode[skater->mPlayer] = mode;
}

void Video_SkipToHighlight() {}
void Video_UpdatePlayback() {}
bool Video_IsPlayback() { return VideoMode[0] == 2; }

// No frame is encoded or decoded yet.
void Video_RecordTick(CRuvak*) {}
void Video_PlayFrame(CRuvak*, int) {}
void Video_RecordSplat(CRuvak*, int) {}
