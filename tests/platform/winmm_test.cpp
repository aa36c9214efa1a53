/*
 * Exercises multimedia timers: the reported period range, periodic and one-shot callbacks, and
 * killing a timer. On the fake clock, time moves when a test advances it or sleeps, and due
 * callbacks have run by the time that call returns, so counts are exact. The steady-clock test can
 * check bounds only.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/winmm/timer.h"

namespace {

// Atomic because a callback may run on another thread than the test that reads these.
struct Calls {
  std::atomic<int> count{0};
  std::atomic<UINT> lastId{0};
  std::atomic<DWORD> lastTime{0};
};

void CALLBACK Count(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  Calls* c = reinterpret_cast<Calls*>(user);
  c->lastId = id;
  c->lastTime = timeGetTime();
  // Raised last, so a reader that sees the new count also sees this call's id and time, or later
  // ones.
  c->count++;
}

}  // namespace

TEST(Winmm, CapsAndPeriods) {
  TIMECAPS caps{};
  EXPECT_EQ(timeGetDevCaps(&caps, sizeof(caps)), (MMRESULT)TIMERR_NOERROR);
  EXPECT_GE(caps.wPeriodMin, 1u);
  EXPECT_GE(caps.wPeriodMax, 16u);
  EXPECT_EQ(timeGetDevCaps(&caps, 2), (MMRESULT)TIMERR_STRUCT);
  EXPECT_EQ(timeBeginPeriod(16), (MMRESULT)TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(16), (MMRESULT)TIMERR_NOERROR);
  EXPECT_EQ(timeBeginPeriod(0), (MMRESULT)TIMERR_NOCANDO);
  TIMECAPS low{20, 100};
  Winmm_SetDevCaps(&low);
  EXPECT_EQ(timeGetDevCaps(&caps, sizeof(caps)), (MMRESULT)TIMERR_NOERROR);
  EXPECT_EQ(caps.wPeriodMin, 20u);
  // An empty range makes the query fail; passing nullptr afterwards drops the override.
  TIMECAPS none{0, 0};
  Winmm_SetDevCaps(&none);
  EXPECT_EQ(timeGetDevCaps(&caps, sizeof(caps)), (MMRESULT)TIMERR_NOCANDO);
  Winmm_SetDevCaps(nullptr);
  EXPECT_EQ(timeGetDevCaps(&caps, sizeof(caps)), (MMRESULT)TIMERR_NOERROR);
}

TEST(Winmm, PeriodicTimerOnFakeClock) {
  Winmm_UseFakeClock(true);
  Calls calls;
  UINT id = timeSetEvent(16, 16, Count, reinterpret_cast<DWORD_PTR>(&calls), TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  Winmm_AdvanceFakeClock(15);
  EXPECT_EQ(calls.count, 0);
  Winmm_AdvanceFakeClock(1);
  EXPECT_EQ(calls.count, 1);
  EXPECT_EQ(calls.lastId, id);
  EXPECT_EQ(calls.lastTime, 16u);
  Winmm_AdvanceFakeClock(2000 - 16);  // deadlines on the start: no drift
  // One large step still runs each deadline: 2000 / 16 = 125, and after the sleep 2032 / 16 = 127.
  EXPECT_EQ(calls.count, 125);
  EXPECT_EQ(timeGetTime(), 2000u);
  Winmm_Sleep(32);  // a sleep moves the fake clock
  EXPECT_EQ(calls.count, 127);
  EXPECT_EQ(timeKillEvent(id), (MMRESULT)TIMERR_NOERROR);
  Winmm_AdvanceFakeClock(1000);
  EXPECT_EQ(calls.count, 127);
  EXPECT_EQ(timeKillEvent(id), (MMRESULT)MMSYSERR_INVALPARAM);
}

TEST(Winmm, OneShotAndBadArguments) {
  Winmm_UseFakeClock(true);
  Calls calls;
  UINT id = timeSetEvent(10, 1, Count, reinterpret_cast<DWORD_PTR>(&calls), TIME_ONESHOT);
  ASSERT_NE(id, 0u);
  Winmm_AdvanceFakeClock(100);
  EXPECT_EQ(calls.count, 1);
  // A one-shot's id is still accepted after it has fired, unlike an id already killed.
  EXPECT_EQ(timeKillEvent(id), (MMRESULT)TIMERR_NOERROR);
  EXPECT_EQ(timeSetEvent(0, 1, Count, 0, TIME_PERIODIC), 0u);
  EXPECT_EQ(timeSetEvent(16, 1, nullptr, 0, TIME_PERIODIC), 0u);
}

TEST(Winmm, PeriodicTimerOnSteadyClock) {
  Calls calls;
  DWORD start = timeGetTime();
  UINT id = timeSetEvent(2, 1, Count, reinterpret_cast<DWORD_PTR>(&calls), TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  // The loop bound keeps a timer that never fires from hanging the test.
  for (int i = 0; i < 5000 && calls.count < 3; i++) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(timeKillEvent(id), (MMRESULT)TIMERR_NOERROR);
  int after = calls.count;
  EXPECT_GE(after, 3);
  // The third deadline lies 3 * 2 ms after the start. Unsigned subtraction stays right if the
  // clock wraps.
  EXPECT_GE((DWORD)(calls.lastTime - start), 6u);  // never before its deadlines
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(calls.count, after) << "no callback after the kill returned";
}
