// Replays: recording and playing back the skaters' runs, the highlights (the best combos, cut
// and joined), fast-forwarding, the pause and slow-motion controls, and loading a saved replay
// with the scan of the animations it uses. The stream block, its header and the frame coding
// are in skater/replay.
#pragma once
#include <cstddef>
#include <cstdint>

#include "skater/replay.h"

class CRuvak;

// The record to restart a loaded replay. A negative skater count marks a replay whose streams
// are loaded and ready to play.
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
  uint8_t progress;
  SHighlight highlights[VIDEO_HIGHLIGHTS];
  uint8_t customInfo[2][256];  // the players' custom-skater records from the header
};

extern SVideoRestart GVideoRestart;
// Takes what the restart record keeps from a replay header (the skater count as it stands).
void Video_RestartFromHeader(const SVideoHeader& header);
// The two replay buffers a saved replay or demo is loaded into.
extern uint8_t ReplayBuffers[2][REPLAY_BUFFER_SIZE];
// Set while a loaded replay waits to be played.
extern int GVideoLoaded;
// Set while the front end plays back a saved replay.
extern int GReplayActive;
// Set when the game was started from a replay.
extern int GStartedFromReplay;
// Set while playback is fast-forwarded (replay sounds are held back).
extern int GVideoFastForward;
// What the next level start does with the replay: 0 record, -1 play everything, n play the
// highlights from highlight n (1-based).
extern int GReplayRequest;

// The replay pause: paused flag and frame-step counter.
extern int GVideoPaused;
extern int GVideoStepCounter;

// The one open highlight of the game (both skaters share it).
struct SOpenHighlight {
  int open;
  int startFrame;
  int32_t startHeight;  // 1/4096 units
  int endFrame;
  int32_t endHeight;
};
extern SOpenHighlight GOpenHighlight;

void Video_LoadReplay();
// Starts recording (mode 1) or playback (mode 2) of the skater's stream.
void Video_Start(CRuvak* skater, int mode, int firstFrame, int lastFrame);
// Ends the skater's recording or playback (a recording's last word is stored).
void Video_Stop(CRuvak* skater);
// Both skaters' replays off.
void Video_ClearModes();
// At every level start: records the run, or plays back what GReplayRequest asks for.
void Video_Startup();
void Video_SkipFrames(int n);
void Video_SkipToHighlight();
void Video_UpdatePlayback();
// Ends the replay pause (the game runs again).
void Video_ClearPause();
bool Video_IsPlayback();
bool Video_IsFastForwarding();

// The combo hooks: open the shared highlight, and close it into the skater's list.
void Video_StartHighlight(CRuvak* skater);
void Video_EndHighlight(CRuvak* skater, int score);
// Orders player 1's highlights by start and joins those that follow each other closely.
void Video_MergeHighlights();
// Adds every animation the loaded streams use to the extra-animation list.
void Video_ScanAnims();

// The recording hook of the skater's frame (while its mode is 1): appends one frame.
void Video_RecordTick(CRuvak* skater);
// The playback hook of the skater's frame (while its mode is 2), in place of the physics.
void Video_PlaybackFrame(CRuvak* skater);

// Services of the in-game front end that the replay calls.
// The level's "Replay Restart" commands, when a contest replay loops.
void Front_ReplayRestart();
// Opens the replay menu when a playback has ended.
void Front_SwitchOnVideoScreen();
// True while a replay loaded from a save is to be played.
bool Front_ReplayActive();
