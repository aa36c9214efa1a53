#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Pc/timer.h"
#include "frontend/front.h"
#include "platform/winmm/timer.h"
#include "tests/support/testsupport.h"

namespace {

std::string Log(const qvtest::ScratchDir& dir) { return qvtest::ReadFile(dir.file("QVPCERR.LOG")); }

// The timer on a fake clock, shut down at the end.
struct FakeTimer {
  qvtest::ScratchDir dir;
  FakeTimer() {
    Winmm_UseFakeClock(true);
    D3DTIMER_Init();
  }
  ~FakeTimer() { D3DTIMER_Shutdown(); }
};

}  // namespace

TEST(Timer, WholeMillisecondsGiveWholeTicks) {
  FakeTimer t;
  ASSERT_TRUE(D3DTIMER_IsRunning());
  EXPECT_NE(Log(t.dir).find("D3DTIMER_Init 16  1,1000000 \n"), std::string::npos);
  Winmm_AdvanceFakeClock(16);
  EXPECT_EQ(TotalVblanks, 0);  // 0.96 of a tick
  Winmm_AdvanceFakeClock(16);
  EXPECT_EQ(TotalVblanks, 1);
  Winmm_AdvanceFakeClock(2000 - 32);  // 125 callbacks in all: two seconds
  EXPECT_EQ(TotalVblanks, 120);
  EXPECT_EQ(GameVblanks, 120);
  EXPECT_EQ(D3DTIMER_GetElapsedMs(), 2000);
  EXPECT_DOUBLE_EQ(D3DTIMER_GetElapsedSeconds(), 2.0);
  // The fallback does nothing while the timer runs.
  Winmm_Sleep(1000);
  int32_t total = TotalVblanks;
  PcSys_UpdateTicksFromClock();
  EXPECT_EQ(TotalVblanks, total);
}

TEST(Timer, PauseAndFreezeHoldGameTime) {
  FakeTimer t;
  Winmm_AdvanceFakeClock(1008);  // 63 callbacks: 60.48 ticks
  EXPECT_EQ(GameVblanks, 60);
  GamePaused = 1;
  Winmm_AdvanceFakeClock(1008);
  EXPECT_EQ(TotalVblanks, 120);
  EXPECT_EQ(GameVblanks, 60);
  GamePaused = 0;
  GameFrozen = 1;
  Winmm_AdvanceFakeClock(1008);
  EXPECT_EQ(GameVblanks, 60);
  GameFrozen = 0;
  // Game time goes on from where it stood, with its fraction: no jump.
  Winmm_AdvanceFakeClock(16);
  EXPECT_EQ(GameVblanks, 61);  // 1024 ms of game time
  EXPECT_EQ(TotalVblanks, 182);
}

TEST(Timer, LevelStartResetCountsFromZero) {
  FakeTimer t;
  Winmm_AdvanceFakeClock(480);
  GamePaused = 1;
  Winmm_AdvanceFakeClock(480);
  GamePaused = 0;
  EXPECT_EQ(TotalVblanks, 57);
  EXPECT_EQ(GameVblanks, 28);
  D3DTIMER_ResetCounters();
  EXPECT_EQ(TotalVblanks, 0);
  EXPECT_EQ(GameVblanks, 0);
  Winmm_AdvanceFakeClock(1008);
  EXPECT_EQ(TotalVblanks, 60);
  EXPECT_EQ(GameVblanks, 60);
}

// Resets from the main thread while the timer thread runs callbacks: the counters always
// come back to what the time since the last reset gives.
TEST(Timer, ResetDoesNotInterleaveWithCallback) {
  FakeTimer t;
  std::atomic<bool> done{false};
  std::thread clock([&] {
    for (int i = 0; i < 3000; i++) Winmm_AdvanceFakeClock(16);
    done = true;
  });
  int resets = 0;
  while (!done) {
    D3DTIMER_ResetCounters();
    resets++;
    int32_t total = TotalVblanks, game = GameVblanks;
    EXPECT_GE(total, 0);
    EXPECT_GE(game, 0);
    std::this_thread::yield();
  }
  clock.join();
  EXPECT_GT(resets, 0);
  D3DTIMER_ResetCounters();
  Winmm_AdvanceFakeClock(1008);
  EXPECT_EQ(TotalVblanks, 60);
  EXPECT_EQ(GameVblanks, TotalVblanks);
}

TEST(Timer, FallbackKeepsTimeWithoutTimer) {
  qvtest::ScratchDir dir;
  Winmm_UseFakeClock(true);
  TIMECAPS none{0, 0};
  Winmm_SetDevCaps(&none);
  D3DTIMER_Init();
  EXPECT_FALSE(D3DTIMER_IsRunning());
  EXPECT_NE(Log(dir).find("D3DTimer init error!"), std::string::npos);
  // A loop calling the fallback every millisecond: 60 ticks a second, counted from the
  // first call.
  PcSys_UpdateTicksFromClock();
  for (int i = 0; i < 1000; i++) {
    Winmm_Sleep(1);
    PcSys_UpdateTicksFromClock();
  }
  EXPECT_EQ(TotalVblanks, 60);
  EXPECT_EQ(GameVblanks, 60);
  GamePaused = 1;
  for (int i = 0; i < 500; i++) {
    Winmm_Sleep(1);
    PcSys_UpdateTicksFromClock();
  }
  GamePaused = 0;
  EXPECT_EQ(TotalVblanks, 90);
  EXPECT_EQ(GameVblanks, 60);
  // Rare calls count the same time.
  Winmm_Sleep(2500);
  PcSys_UpdateTicksFromClock();
  EXPECT_EQ(TotalVblanks, 240);
  EXPECT_EQ(GameVblanks, 210);
}

TEST(Timer, LowResolutionRaisesThePeriod) {
  FakeTimer base;  // the scratch folder and log; its timer is replaced below
  D3DTIMER_Shutdown();
  TIMECAPS low{20, 100};
  Winmm_SetDevCaps(&low);
  D3DTIMER_Init();
  ASSERT_TRUE(D3DTIMER_IsRunning());
  std::string log = Log(base.dir);
  EXPECT_NE(log.find("Timer low resolution error!"), std::string::npos);
  EXPECT_NE(log.find("D3DTIMER_Init 20  20,100 \n"), std::string::npos);
  Winmm_AdvanceFakeClock(2000);  // 100 callbacks of 20 ms
  EXPECT_EQ(D3DTIMER_GetElapsedMs(), 2000);
  EXPECT_EQ(TotalVblanks, 120);
  D3DTIMER_Shutdown();
  D3DTIMER_Shutdown();  // safe twice
  EXPECT_FALSE(D3DTIMER_IsRunning());
}

TEST(Timer, FrontEndFramesTakeTwoTicks) {
  FakeTimer t;
  // A frame that took no time waits for two ticks (three callbacks: 2.88 ticks).
  D3DTIMER_StartFrame();
  EXPECT_EQ(GLastFrameTick, 0);
  D3DTIMER_WaitForFrameEnd();
  EXPECT_EQ(TotalVblanks, 2);
  EXPECT_EQ(timeGetTime(), 48u);
  // A frame that took five ticks does not wait.
  D3DTIMER_StartFrame();
  Winmm_AdvanceFakeClock(96);
  EXPECT_EQ(TotalVblanks - GLastFrameTick, 6);
  D3DTIMER_WaitForFrameEnd();
  EXPECT_EQ(timeGetTime(), 144u);
}

TEST(Timer, FrontEndPacingWithoutTimer) {
  qvtest::ScratchDir dir;
  Winmm_UseFakeClock(true);
  // No timer: the wait keeps the fallback running.
  PcSys_UpdateTicksFromClock();
  D3DTIMER_StartFrame();
  D3DTIMER_WaitForFrameEnd();
  EXPECT_EQ(TotalVblanks - GLastFrameTick, 2);
  EXPECT_EQ(timeGetTime(), 34u);  // 2 ticks = 33.3 ms
}

TEST(Timer, FrameRateMeasuredEverySixtyCalls) {
  FakeTimer t;
  D3DTIMER_UpdateFrameRate();  // the first measurement: no time yet
  EXPECT_DOUBLE_EQ(FrameRateFactor, 0.0);
  for (int frame = 1; frame <= 60; frame++) {
    Winmm_AdvanceFakeClock(32);  // two callbacks a frame
    EXPECT_DOUBLE_EQ(FrameRateFactor, 0.0) << frame;
    D3DTIMER_UpdateFrameRate();
  }
  EXPECT_DOUBLE_EQ(FrameRateFactor, 60 * 32 / 2000.0);
  for (int frame = 1; frame <= 60; frame++) {
    Winmm_AdvanceFakeClock(64);  // 15 frames a second
    D3DTIMER_UpdateFrameRate();
  }
  EXPECT_DOUBLE_EQ(FrameRateFactor, 60 * 64 / 2000.0);
}
