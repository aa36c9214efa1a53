// The multimedia timer: a periodic callback on its own thread, run on steady-clock
// deadlines, and the millisecond clock. For checks the clock can be a fake one that only
// moves when told to; timers then fire as the fake time passes their deadlines.
#pragma once
#include "platform/win32/win32.h"

typedef UINT MMRESULT;
typedef uintptr_t DWORD_PTR;

struct TIMECAPS {
  UINT wPeriodMin;
  UINT wPeriodMax;
};
typedef TIMECAPS* LPTIMECAPS;

typedef void(CALLBACK* LPTIMECALLBACK)(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR,
                                       DWORD_PTR);

#define MMSYSERR_NOERROR 0
#define MMSYSERR_INVALPARAM 11
#define TIMERR_NOERROR 0
#define TIMERR_NOCANDO 97
#define TIMERR_STRUCT 129

#define TIME_ONESHOT 0x0000
#define TIME_PERIODIC 0x0001
#define TIME_CALLBACK_FUNCTION 0x0000

MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size);
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);
// Starts a timer that calls callback(id, 0, user, 0, 0) every delay milliseconds (or once
// for TIME_ONESHOT) on a thread of its own. Returns the timer's id, or 0.
UINT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
// Stops the timer; when it returns, its callback is not running and will not run again
// (unless called from the callback itself).
MMRESULT timeKillEvent(UINT timerId);
// Milliseconds of the clock (wraps like a DWORD).
DWORD timeGetTime();

// Sleeps for ms on the clock; on the fake clock it advances the fake time instead.
void Winmm_Sleep(DWORD ms);

// Checks only. Switches between the steady clock and a fake clock that starts at 0; no
// timer may be running while switching.
void Winmm_UseFakeClock(bool fake);
// Moves the fake clock on by ms and returns once every timer has run all the callbacks
// whose deadlines that passed. Not to be called from a timer callback.
void Winmm_AdvanceFakeClock(DWORD ms);
// Replaces what timeGetDevCaps reports (null restores it); a minimum period of 0 makes it
// fail.
void Winmm_SetDevCaps(const TIMECAPS* caps);
