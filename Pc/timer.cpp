#include "Pc/timer.h"

std::atomic<int32_t> TotalVblanks;
std::atomic<int32_t> GameVblanks;

// Stand-in until the tick clock lands: the counters stand still.
void D3DTIMER_Init() {}
void D3DTIMER_Shutdown() {}
void D3DTIMER_UpdateFrameRate() {}
void PcSys_UpdateTicksFromClock() {}
