// The 60 Hz tick clock: a periodic timer adds the elapsed time to TotalVblanks (all
// time) and GameVblanks (game time, still while play is paused or frozen); a fallback
// run from the frame loops keeps time where no timer runs. Also the frame-rate
// measurement and the pacing of the front-end loops (two ticks a frame).
#pragma once
#include <atomic>
#include <cstdint>

// Written by the timer thread (or the fallback, or the level-start reset), read anywhere.
extern std::atomic<int32_t> TotalVblanks;
extern std::atomic<int32_t> GameVblanks;
// Non-zero while the game is frozen (replay pause, waiting for the peer, the camera).
extern std::atomic<int32_t> GameFrozen;
// 30 divided by the measured frames per second.
extern double FrameRateFactor;
// TotalVblanks when the current front-end frame began, or when the last level frame was
// presented.
extern int32_t GLastFrameTick;

void D3DTIMER_Init();
void D3DTIMER_Shutdown();
bool D3DTIMER_IsRunning();
void D3DTIMER_UpdateFrameRate();
void PcSys_UpdateTicksFromClock();
int D3DTIMER_GetElapsedMs();
double D3DTIMER_GetElapsedSeconds();

// The level start: both counters and what they are counted from go back to 0, never in
// the middle of a timer update.
void D3DTIMER_ResetCounters();

// Front-end pacing: StartFrame takes GLastFrameTick at the top of a pass; after the
// frame is presented WaitForFrameEnd waits until two ticks have passed since then,
// keeping the fallback clock running while it waits.
void D3DTIMER_StartFrame();
void D3DTIMER_WaitForFrameEnd();
