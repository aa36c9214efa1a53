#include "skater/trickinput.h"

#include <cstring>

#include "Pc/log.h"
#include "core/gamemain.h"
#include "core/pad.h"
#include "modes/panel.h"
#include "skater/combo.h"
#include "skater/ruvak.h"
#include "skater/trickfile.h"
#include "skater/trickscript.h"

namespace {

constexpr int kRingMask = PRESS_RING_SIZE - 1;
static_assert((PRESS_RING_SIZE & kRingMask) == 0, "the press ring wraps by mask");

bool IsDirection(int code) { return code >= 1 && code <= 8; }
bool IsButton(int code) { return code >= 9 && code <= TRICK_INPUT_MAX; }
bool InAirStates(const CRuvak* s) {
  return s->mPhysicsState == PHYS_AIR || s->mPhysicsState == PHYS_VERT || s->mPhysicsState == PHYS_JUMP;
}
// Steps from the newest entry back to index i (0 the newest, 31 the oldest).
int Age(const CRuvak* s, int i) { return (s->mPressIndex - 1 - i) & kRingMask; }

}  // namespace

int CRuvak::GetDirectionCode() {
  static const int kCodes[16] = {0, 1, 2, 2, 3, 5, 7, 7, 4, 6, 8, 8, 4, 6, 8, 8};
  if (!mPad) return 0;
  int bits = 0;
  if (mPad->buttons[PAD_UP].held || mStickY < -40) bits |= 1;
  if (mPad->buttons[PAD_DOWN].held || mStickY > 40) bits |= 2;
  if (mPad->buttons[PAD_LEFT].held || mStickX < -40) bits |= 4;
  if (mPad->buttons[PAD_RIGHT].held || mStickX > 40) bits |= 8;
  return kCodes[bits];
}

void CRuvak::RecordButton(int code, int pressed) {
  QASSERT(pressed == 0 || pressed == 1, "Illegal Pressed Value");
  QASSERT(code >= 0 && code <= TRICK_INPUT_MAX, "Illegal Pad button number");
  if (code < 0 || code > TRICK_INPUT_MAX) return;
  if (mLastInput[code] == pressed) return;
  mLastInput[code] = static_cast<uint8_t>(pressed);
  const int i = mPressIndex & kRingMask;
  mPressRing[i].button = code;
  mPressRing[i].pressed = static_cast<uint8_t>(pressed);
  mPressRing[i].time = GGameClock;
  mPressIndex = (i + 1) & kRingMask;
}

void CRuvak::ReadPadIntoRing() {
  const int d = GetDirectionCode();
  for (int i = 1; i <= 8; i++) RecordButton(i, d == i);
  auto held = [&](int button) { return mPad && mPad->buttons[button].held ? 1 : 0; };
  RecordButton(9, held(PAD_CIRCLE));
  RecordButton(10, held(PAD_SQUARE));
  RecordButton(11, held(PAD_CROSS));
  RecordButton(12, held(PAD_TRIANGLE));
  RecordButton(14, held(PAD_L2));
  RecordButton(16, held(PAD_R2));
}

int CRuvak::FindPress(int from, int skip, int window, int stop) {
  if (from < 0) return -1;
  const int stopAge = stop < 0 ? PRESS_RING_SIZE : Age(this, stop & kRingMask);
  for (int age = Age(this, from & kRingMask) + skip; age >= 0 && age < stopAge && age < PRESS_RING_SIZE; age++) {
    const int i = (mPressIndex - 1 - age) & kRingMask;
    const SPressEntry& e = mPressRing[i];
    if (e.button == 0) continue;
    if (GGameClock - e.time > window) return -1;
    if (e.pressed == 1) return i;
  }
  return -1;
}

void CRuvak::ConsumePress(int code, int pressed) {
  QASSERT(pressed == 0 || pressed == 1, "Illegal Pressed Value");
  QASSERT(code >= 0 && code <= TRICK_INPUT_MAX, "Illegal Pad button number");
  for (int age = 0; age < PRESS_RING_SIZE; age++) {
    SPressEntry& e = mPressRing[(mPressIndex - 1 - age) & kRingMask];
    if (e.button != 0 && e.button == code && e.pressed == pressed) {
      e.button = 0;
      return;
    }
  }
}

void CRuvak::MatchTricks() {
  if (mBailing || !GTricks) return;
  const uint8_t* p = mPlayer == 0 ? GPlayer1Tricks : GPlayer2Tricks;
  const int newest = (mPressIndex - 1) & kRingMask;
  const bool air = InAirStates(this);
  // Each entry is at least 4 words, so the walk ends within the image.
  while (Tricks_Contains(p, 2)) {
    const int n = Tricks_ReadWord(p);
    if (n == 0) return;
    // A count the tables never hold, or an entry running off the image, ends the table.
    if (n < 1 || n > TRICKS_MAX_BUTTONS || !Tricks_Contains(p, 2 * (n + 3))) {
      Log_Printf("Trick table entry with %d codes: matching stopped\n", n);
      return;
    }
    int codes[TRICKS_MAX_BUTTONS];
    for (int k = 0; k < n; k++) codes[k] = Tricks_ReadWord(p + 2 * (k + 1));
    const uint8_t* script = Tricks_At(static_cast<uint16_t>(Tricks_ReadWord(p + 2 * (n + 1))));
    const int flags = static_cast<uint16_t>(Tricks_ReadWord(p + 2 * (n + 2)));
    p += 2 * (n + 3);

    const int w = flags & TRICK_WINDOW_MASK;
    const bool any = (flags & TRICK_ANY_STATE) != 0;
    if (!any && !air) continue;
    if ((flags & TRICK_NEEDS_SPECIAL) && mSpecial < 4096) continue;
    if (!script) continue;
    const int f = codes[n - 1];

    // A single code: the newest press.
    if (n == 1) {
      const int l = FindPress(newest, 0, w);
      if (l < 0) return;
      if (mPressRing[l].button != f) continue;
      if (!any) ConsumePress(f, 1);
      QueueTrick(script, f, mPressRing[l].time, flags & TRICK_PASS_ON, flags & TRICK_ANY_STATE);
      return;
    }

    const int e = codes[n - 2];
    // A direction and a button, in either order or with the direction held.
    if (n == 2 && IsDirection(e) && IsButton(f)) {
      const int l = FindPress(newest, 0, w);
      const int m = l >= 0 ? FindPress(l, 1, w) : -1;
      const int o = GetDirectionCode();
      const int lc = l >= 0 ? mPressRing[l].button : 0;
      const int mc = m >= 0 ? mPressRing[m].button : 0;
      int32_t time = 0;
      bool match = false;
      if (l >= 0 && m < 0) {
        if (o == e && lc == f) match = true, time = mPressRing[l].time;
      } else if (m >= 0) {
        if (lc == e && mc == f) {
          match = true, time = mPressRing[m].time;
          ConsumePress(e, 1);
        } else if (mc == e && lc == f) {
          match = true, time = mPressRing[l].time;
          ConsumePress(e, 1);
        } else if (o == e) {
          if (lc == f)
            match = true, time = mPressRing[l].time;
          else if (mc == f)
            match = true, time = mPressRing[m].time;
        }
      }
      if (match) {
        if (!any) ConsumePress(f, 1);
        QueueTrick(script, f, time, flags & TRICK_PASS_ON, flags & TRICK_ANY_STATE);
      }
      continue;
    }

    // Two or more codes in order; a mixed pair also the other way round.
    const bool same = IsDirection(e) == IsDirection(f);
    const int l = FindPress(newest, 0, w);
    if (l < 0) return;
    const int m = FindPress(l, 1, w);
    if (m < 0) continue;
    const int lc = mPressRing[l].button;
    const int mc = mPressRing[m].button;
    int32_t time;
    if (mc == e && lc == f)
      time = mPressRing[l].time;
    else if (!same && lc == e && mc == f)
      time = mPressRing[m].time;
    else
      continue;
    int earlier[10];
    int earlierCount = 0;
    bool ok = true;
    for (int k = n - 3, prev = m; k >= 0; k--) {
      const int q = FindPress(prev, 1, w);
      if (q < 0 || mPressRing[q].button != codes[k]) {
        ok = false;
        break;
      }
      if (earlierCount < 10) earlier[earlierCount++] = codes[k];
      prev = q;
    }
    if (!ok) continue;
    if (!any) {
      ConsumePress(e, 1);
      ConsumePress(f, 1);
      for (int k = 0; k < earlierCount; k++) ConsumePress(earlier[k], 1);
    }
    QueueTrick(script, f, time, flags & TRICK_PASS_ON, flags & TRICK_ANY_STATE);
    return;
  }
}

void CRuvak::QueueTrick(const uint8_t* script, int button, int32_t time, int over, int any) {
  if (mTrickQueueCount >= TRICK_QUEUE_SIZE) return;
  if (!script || !GTricks) return;
  const int32_t key = static_cast<int32_t>(script - GTricks);
  if (button == TRICK_INPUT_GRIND) {
    mQueuedGrindTrick = key;
    mQueuedGrindOverride = over ? 1 : 0;
    mQueuedGrindTime = time;
    if (over) {
      mQueuedGrindTime = time + 60;
      if (mQueuedGrindTime > GGameClock - 1) mQueuedGrindTime = GGameClock - 1;
    }
    return;
  }
  if (any) {
    if (mPhysicsState == PHYS_VERT || mManual) return;
    mQueuedGroundTrick = key;
    mQueuedGroundTime = time;
    if (mPhysicsState == PHYS_GROUND || mPhysicsState == PHYS_STOPPED) StartPendingGroundTrick(1);
    return;
  }
  mQueuedGroundTrick = 0;
  STrickQueueEntry& q = mTrickQueue[(mTrickQueueHead + mTrickQueueCount) % TRICK_QUEUE_SIZE];
  q.script = script;
  q.queued = GGameClock;
  q.button = button;
  q.pressTime = time;
  mTrickQueueCount++;
}

void CRuvak::StartQueuedTrick() {
  if (mTrickInProgress || mBailing || mTrickQueueCount <= 0) return;
  if (!InAirStates(this)) {
    mTrickQueueHead = 0;
    mTrickQueueCount = 0;
    return;
  }
  const STrickQueueEntry q = mTrickQueue[mTrickQueueHead % TRICK_QUEUE_SIZE];
  mTrickQueueHead = (mTrickQueueHead + 1) % TRICK_QUEUE_SIZE;
  mTrickQueueCount--;
  if (GGameClock - q.queued >= TRICK_QUEUE_LIFE) return;
  mTrickButton = q.button;
  mTrickPressTime = q.pressTime;
  for (SPressEntry& e : mPressRing)
    if (e.pressed == 1 && e.time < q.pressTime) e.button = 0;
  StartTrickScript(this, q.script);
}

bool CRuvak::IsTrickButtonHeld() {
  for (const SPressEntry& e : mPressRing)
    if (e.button != 0 && e.button == mTrickButton && e.pressed == 0 && e.time > mTrickPressTime) return false;
  return true;
}

void CancelTricks(CRuvak* s) {
  s->mScriptFlag = 0;
  s->mQueuedGrindTrick = 0;
  s->mTrickQueueHead = 0;
  s->mTrickQueueCount = 0;
  s->mQueuedGroundTrick = 0;
  if (s->mTrickInProgress && !s->mScriptEnded) {
    s->mTrickInProgress = 0;
    s->mTrickAwarded = 0;
    s->mSlamLock = 0;
    // The tricks of the cut-off combo are thrown away (the bail empties the stack).
    if (s->mPanel.mTrickCount > 0) s->mPanel.Bail();
  }
}

void HandleTricks(CRuvak* skater) {
  skater->ReadPadIntoRing();
  skater->MatchTricks();
  skater->StartQueuedTrick();
  if (skater->mScriptFlag) TrickScript_Run(skater);
}

void StartGroundTrick(CRuvak* skater, int32_t trick) {
  const uint8_t* script = Tricks_At(trick);
  if (!script) {
    Log_Printf("Ground trick %d is outside tricks.bin: not started\n", trick);
    return;
  }
  StartTrickScript(skater, script);
  skater->mTrickPressTime = skater->mQueuedGroundTime;
  TrickScript_Run(skater);
}

void RunExitScript(CRuvak* skater) {
  const uint8_t* script = skater->mExitScript;
  if (!script) return;
  // Starting a script clears the stored exit script, so it runs once.
  StartTrickScript(skater, script);
  TrickScript_Run(skater);
}
