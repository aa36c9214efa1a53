/*
 * Runs each timer event on a thread of its own, against either the steady clock or a fake clock
 * that moves only when told to. timeSetEvent registers the event and starts RunTimer, which waits,
 * calls back and repeats until the event is stopped or a one-shot is done. One mutex and one
 * condition variable join the timer threads, timeKillEvent and Winmm_AdvanceFakeClock.
 */
#include "platform/winmm/timer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

const UINT kMinPeriod = 1;
const UINT kMaxPeriod = 1000000;

struct TimerEvent {
  UINT id = 0;
  UINT delay = 0;
  LPTIMECALLBACK callback = nullptr;
  DWORD_PTR user = 0;
  bool periodic = false;
  bool fake = false;
  bool stop = false;
  bool inCallback = false;
  // A one-shot event stays in the map after its callback until timeKillEvent; this flag keeps
  // Winmm_AdvanceFakeClock from waiting for it.
  bool finished = false;
  uint64_t fakeBase = 0;  // fake time at the start
  uint64_t fakeDue = 0;   // fake time of the next callback
  std::thread thread;
};

// Everything below is guarded by mutex. The state lives for the whole process (it is
// never destroyed), so timers stopped at exit still find it.
struct WinmmState {
  std::mutex mutex;
  // Timer threads and Winmm_AdvanceFakeClock wait here for different conditions, so wake them with
  // notify_all.
  std::condition_variable changed;
  bool fake = false;
  uint64_t fakeNow = 0;
  bool capsOverride = false;
  TIMECAPS caps{};
  UINT nextId = 1;
  std::map<UINT, std::shared_ptr<TimerEvent>> events;
};

WinmmState& State() {
  static WinmmState* state = new WinmmState;
  return *state;
}

void RunTimer(std::shared_ptr<TimerEvent> ev) {
  WinmmState& s = State();
  std::unique_lock<std::mutex> lock(s.mutex);
  Clock::time_point start = Clock::now();
  uint64_t count = 0;
  while (!ev->stop) {
    if (ev->fake) {
      s.changed.wait(lock, [&] { return ev->stop || s.fakeNow >= ev->fakeDue; });
    } else {
      // Deadlines count from the start, so lateness does not add up: a delay of 10 aims at 10, 20
      // and 30 ms.
      Clock::time_point deadline = start + std::chrono::milliseconds((count + 1) * ev->delay);
      s.changed.wait_until(lock, deadline, [&] { return ev->stop || Clock::now() >= deadline; });
    }
    if (ev->stop) break;
    ev->inCallback = true;
    // The callback runs unlocked because it may call back into these functions, which take the
    // same mutex.
    lock.unlock();
    ev->callback(ev->id, 0, ev->user, 0, 0);
    lock.lock();
    count++;
    // Set before inCallback is cleared, under one lock, so the clock's waiter never sees an idle
    // timer with an old due time.
    ev->fakeDue = ev->fakeBase + (count + 1) * ev->delay;
    ev->inCallback = false;
    s.changed.notify_all();
    if (!ev->periodic) break;
  }
  ev->finished = true;
  s.changed.notify_all();
}

}  // namespace

MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size) {
  if (!caps || size < sizeof(TIMECAPS)) return TIMERR_STRUCT;
  WinmmState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.capsOverride) {
    if (s.caps.wPeriodMin == 0) return TIMERR_NOCANDO;
    *caps = s.caps;
    return TIMERR_NOERROR;
  }
  caps->wPeriodMin = kMinPeriod;
  caps->wPeriodMax = kMaxPeriod;
  return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT period) {
  return period >= kMinPeriod && period <= kMaxPeriod ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

MMRESULT timeEndPeriod(UINT period) { return timeBeginPeriod(period); }

UINT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) {
  if (!callback || delay < kMinPeriod || delay > kMaxPeriod) return 0;
  WinmmState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto ev = std::make_shared<TimerEvent>();
  ev->id = s.nextId++;
  // 0 means failure to the caller, so it is skipped when the ids wrap.
  if (s.nextId == 0) s.nextId = 1;
  ev->delay = delay;
  ev->callback = callback;
  ev->user = user;
  ev->periodic = (flags & TIME_PERIODIC) != 0;
  ev->fake = s.fake;
  ev->fakeBase = s.fakeNow;
  ev->fakeDue = s.fakeNow + delay;
  try {
    // The new thread blocks on the mutex held here, so no callback runs before the event is in the
    // map.
    ev->thread = std::thread(RunTimer, ev);
  } catch (...) {
    return 0;
  }
  s.events[ev->id] = ev;
  return ev->id;
}

MMRESULT timeKillEvent(UINT timerId) {
  WinmmState& s = State();
  std::shared_ptr<TimerEvent> ev;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.events.find(timerId);
    if (it == s.events.end()) return MMSYSERR_INVALPARAM;
    ev = it->second;
    s.events.erase(it);
    ev->stop = true;
    s.changed.notify_all();
  }
  // The mutex is already released, since RunTimer needs it to see stop and leave. After the join
  // no callback is running, so the caller must not hold a lock that the callback wants.
  if (ev->thread.get_id() == std::this_thread::get_id())
    ev->thread.detach();  // killed from its own callback: it ends when the callback returns
  else
    ev->thread.join();
  return TIMERR_NOERROR;
}

DWORD timeGetTime() {
  WinmmState& s = State();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.fake) return (DWORD)s.fakeNow;
  }
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
  // The count wraps after 2^32 ms, about 49.7 days; compare times by unsigned difference.
  return (DWORD)ms.count();
}

void Winmm_Sleep(DWORD ms) {
  WinmmState& s = State();
  // Copied out so that the lock is free again before Winmm_AdvanceFakeClock takes it.
  bool fake;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    fake = s.fake;
  }
  if (fake)
    Winmm_AdvanceFakeClock(ms);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Call this before starting timers: an event keeps the clock it was started with.
void Winmm_UseFakeClock(bool fake) {
  WinmmState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.fake = fake;
  s.fakeNow = 0;
}

void Winmm_AdvanceFakeClock(DWORD ms) {
  WinmmState& s = State();
  std::unique_lock<std::mutex> lock(s.mutex);
  s.fakeNow += ms;
  s.changed.notify_all();
  // Returns once each due callback has finished. A periodic delay of 10 set at 0 and advanced by
  // 25 runs twice, for 10 and 20, both seeing time 25. Do not call this from a fake-clock
  // callback, whose own return it would wait for.
  s.changed.wait(lock, [&] {
    for (auto& [id, ev] : s.events)
      if (ev->fake && !ev->finished && (ev->inCallback || ev->fakeDue <= s.fakeNow)) return false;
    return true;
  });
}

void Winmm_SetDevCaps(const TIMECAPS* caps) {
  WinmmState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Changes only what timeGetDevCaps reports; null restores the built-in range.
  s.capsOverride = caps != nullptr;
  if (caps) s.caps = *caps;
}
