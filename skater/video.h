// Replays: recording and playing back the skaters' runs, and the restart record of a loaded
// replay. The stream block, its header and the frame coding are in skater/replay.
#pragma once
#include <cstddef>
#include <cstdint>

#include "skater/replay.h"

class CRuvak;

// The record to restart a loaded replay. A negative skater count marks a loaded demo.
struct SVideoRestart {
  int16_t numSkaters;
  uint8_t skater[2];
  uint8_t costume[2];
  int16_t level;
  int16_t gameType;
  int16_t highlight;
  int32_t frameCount;
  uint32_t levelWords[2];
  uint8_t goalsDone;
};

extern SVideoRestart GVideoRestart;
// The two replay buffers a saved replay or demo is loaded into.
extern uint8_t ReplayBuffers[2][REPLAY_BUFFER_SIZE];
// Set while a loaded replay waits to be played.
extern int GVideoLoaded;
// Set while the front end plays back a saved replay (a highlight range is selected).
extern int GReplayActive;
// Set when the game was started from a replay.
extern int GStartedFromReplay;
// Set while playback is fast-forwarded (replay sounds are held back).
extern int GVideoFastForward;

void Video_LoadReplay();
// Starts recording (mode 1) or playback (mode 2) of the skater's stream.
void Video_Start(CRuvak* skater, int mode, int firstFrame, int lastFrame);
// Ends the skater's recording or playback (a recording's last word is stored).
void Video_Stop(CRuvak* skater);
void Video_SkipToHighlight();
void Video_UpdatePlayback();
bool Video_IsPlayback();
bool Video_IsFastForwarding();

// The recording hook of the skater's frame (while its mode is 1): appends one frame.
void Video_RecordTick(CRuvak* skater);
