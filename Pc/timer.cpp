#include "Pc/timer.h"

#include <cstdlib>
#include <mutex>

#include "Pc/log.h"
#include "frontend/front.h"
#include "platform/winmm/timer.h"

std::atomic<int32_t> TotalVblanks{0};
std::atomic<int32_t> GameVblanks{0};
std::atomic<int32_t> GameFrozen{0};
double FrameRateFactor = 1.0;
int32_t GLastFrameTick = 0;

namespace {

const UINT kWantedPeriod = 16;

struct STimerRecord {
  UINT eventId;                      // 0: no timer
  UINT period;                       // milliseconds
  UINT resolution;                   // milliseconds
  std::atomic<int64_t> elapsedMs;    // the periods of all callbacks so far
  bool periodBegun;
};
STimerRecord Timer{};

// The time counted into the counters, in whole milliseconds, so no fraction of a tick is
// ever lost: the counters are these times in sixtieths of a second, truncated. The lock
// keeps the level-start reset and the timer's update apart.
std::mutex TickMutex;
int64_t TotalMs;
int64_t GameMs;

// The fallback's clock: milliseconds seen since its first reading, and the ticks of
// that time already counted.
bool FallbackStarted;
DWORD FallbackLastClock;
int64_t FallbackMs;
int64_t FallbackTicks;

bool GameHeld() { return GamePaused.load() != 0 || GameFrozen.load() != 0; }

int32_t MsToTicks(int64_t ms) { return (int32_t)(ms * 60 / 1000); }

void CALLBACK D3DTIMER_Callback(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  STimerRecord* record = reinterpret_cast<STimerRecord*>(user);
  std::lock_guard<std::mutex> lock(TickMutex);
  record->elapsedMs += record->period;
  TotalMs += record->period;
  if (!GameHeld()) GameMs += record->period;
  TotalVblanks = MsToTicks(TotalMs);
  GameVblanks = MsToTicks(GameMs);
}

}  // namespace

void D3DTIMER_Init() {
  if (Timer.eventId) return;
  TIMECAPS caps;
  if (timeGetDevCaps(&caps, sizeof(caps)) != TIMERR_NOERROR) {
    Timer.eventId = 0;
    QASSERT(0, "D3DTimer init error!");
    return;
  }
  UINT resolution = caps.wPeriodMin < kWantedPeriod ? kWantedPeriod : caps.wPeriodMin;
  if (resolution > caps.wPeriodMax) resolution = caps.wPeriodMax;
  Timer.resolution = resolution;
  Timer.period = kWantedPeriod;
  if (kWantedPeriod < resolution) {
    QASSERT(0, "Timer low resolution error!");
    Timer.period = resolution;
  }
  Timer.eventId = timeSetEvent(Timer.period, Timer.resolution, D3DTIMER_Callback,
                               reinterpret_cast<DWORD_PTR>(&Timer), TIME_PERIODIC);
  Timer.periodBegun = timeBeginPeriod(kWantedPeriod) == TIMERR_NOERROR;
  static bool registered = false;
  if (!registered) {
    registered = true;
    atexit(D3DTIMER_Shutdown);
  }
  Log_Printf("D3DTIMER_Init %d  %d,%d \n", (int)Timer.period, (int)caps.wPeriodMin,
             (int)caps.wPeriodMax);
}

void D3DTIMER_Shutdown() {
  if (Timer.eventId) {
    timeKillEvent(Timer.eventId);
    Timer.eventId = 0;
  }
  if (Timer.periodBegun) {
    timeEndPeriod(kWantedPeriod);
    Timer.periodBegun = false;
  }
}

bool D3DTIMER_IsRunning() { return Timer.eventId != 0; }

int D3DTIMER_GetElapsedMs() { return (int)Timer.elapsedMs.load(); }

double D3DTIMER_GetElapsedSeconds() { return (double)Timer.elapsedMs.load() * 0.001; }

void D3DTIMER_ResetCounters() {
  std::lock_guard<std::mutex> lock(TickMutex);
  TotalMs = 0;
  GameMs = 0;
  TotalVblanks = 0;
  GameVblanks = 0;
}

void PcSys_UpdateTicksFromClock() {
  if (D3DTIMER_IsRunning()) return;
  DWORD now = timeGetTime();
  if (!FallbackStarted) {
    FallbackStarted = true;
    FallbackLastClock = now;
  }
  // DWORD arithmetic keeps the step right across the clock's wrap.
  FallbackMs += (DWORD)(now - FallbackLastClock);
  FallbackLastClock = now;
  int64_t ticks = FallbackMs * 60 / 1000 - FallbackTicks;
  if (ticks <= 0) return;
  FallbackTicks += ticks;
  std::lock_guard<std::mutex> lock(TickMutex);
  TotalVblanks += (int32_t)ticks;
  if (!GameHeld()) GameVblanks += (int32_t)ticks;
}

void D3DTIMER_UpdateFrameRate() {
  // Measured every 60 calls: 60 frames at 30 a second take 2000 ms.
  static int countdown = 0;
  static int64_t lastMs = 0;
  if (countdown == 0) {
    int64_t now = Timer.elapsedMs.load();
    int64_t d = now - lastMs;
    lastMs = now;
    FrameRateFactor = (double)d / 2000.0;
    countdown = 59;
  } else {
    countdown--;
  }
}

void D3DTIMER_StartFrame() { GLastFrameTick = TotalVblanks; }

void D3DTIMER_WaitForFrameEnd() {
  for (;;) {
    PcSys_UpdateTicksFromClock();
    if (TotalVblanks - GLastFrameTick >= 2) return;
    Winmm_Sleep(1);
  }
}
