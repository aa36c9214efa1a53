// Replays: recording and playing back the skaters' runs, and the restart record of a loaded
// replay.
#pragma once
#include <cstddef>
#include <cstdint>

class CRuvak;

constexpr int VIDEO_STREAM_SIZE = 0x6000;
constexpr int REPLAY_BUFFER_SIZE = 24064;

// The head of a replay buffer as it is saved.
struct SReplayHeader {
  int16_t numSkaters;
  uint8_t skater[2];
  uint8_t costume[2];
  int16_t level;
  int16_t gameType;
  int16_t highlight;
  int32_t frameCount;
  uint32_t levelWords[2];
  uint8_t goalsDone;
  uint8_t pad[3];
};
static_assert(sizeof(SReplayHeader) == 28);
static_assert(offsetof(SReplayHeader, frameCount) == 12 && offsetof(SReplayHeader, levelWords) == 16 &&
              offsetof(SReplayHeader, goalsDone) == 24);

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
// Each player's replay stream; null when none is allocated or pointed at loaded data.
extern uint8_t* VideoStreams[2];
// Set while a loaded replay waits to be played.
extern int GVideoLoaded;
// Set while the front end plays back a saved replay (a highlight range is selected).
extern int GReplayActive;
// Set when the game was started from a replay.
extern int GStartedFromReplay;
// The last Video_Start mode of each player (0 none, 1 record, 2 playback).
extern int VideoMode[2];

void Video_AllocStreams();
void Video_FreeStreams();
void Video_LoadReplay();
void Video_Start(CRuvak* skater, int mode, int firstFrame, int lastFrame);
void Video_SkipToHighlight();
void Video_UpdatePlayback();
bool Video_IsPlayback();

// The recording hook of the skater's frame (while its mode is 1): appends one frame.
void Video_RecordTick(CRuvak* skater);
// Plays one recorded frame into the skater: mode 1 everything, -1 while skipping.
void Video_PlayFrame(CRuvak* skater, int mode);
// Notes a blood splat (body part 0-3) in player 1's recording.
void Video_RecordSplat(CRuvak* skater, int bodyPart);
