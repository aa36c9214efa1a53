// The 60 Hz tick clock and frame pacing.
#pragma once
#include <atomic>
#include <cstdint>

extern std::atomic<int32_t> TotalVblanks;
extern std::atomic<int32_t> GameVblanks;

void D3DTIMER_Init();
void D3DTIMER_Shutdown();
void D3DTIMER_UpdateFrameRate();
void PcSys_UpdateTicksFromClock();
