// Trick input: the pad into the press ring, the search for presses, matching the player's
// trick table, the trick queue, the queued grind and ground tricks and cancelling.
#include <gtest/gtest.h>

#include <cstring>

#include "core/pad.h"
#include "skater/combo.h"
#include "skater/trickinput.h"
#include "tests/skater/tricks_fixture.h"

using namespace trickstest;

namespace {

class TrickInputTest : public TricksTest {
 protected:
  void SetUp() override {
    TricksTest::SetUp();
    trickw::File f;
    for (const char* name : {"a", "b", "c", "manual"}) {
      trickw::Script sc;
      sc("name", {std::string(name)})("yield")("yield")("end");
      f.scripts.push_back({name, sc});
    }
    f.defaultScript = "a";
    f.tables["t"] = {trickw::Entry{{1, 9}, "a", 20}};
    for (std::string& r : f.keyRows) r = "t";
    f.bail = {"a"};
    f.all = f.tables["t"];
    ASSERT_TRUE(Install(f));
    s = Make(0);
    s->mPad = &Pads[0];
    s->mPhysicsState = PHYS_AIR;
    GGameClock = 1000;
  }
  // Writes the player table (player 1's unless told).
  void Table(const std::vector<trickw::Entry>& entries, uint8_t* out = nullptr) {
    if (!out) out = GPlayer1Tricks;
    int w = 0;
    auto put = [&](int v) { Tricks_WriteWord(out + 2 * w++, static_cast<int16_t>(v)); };
    for (const trickw::Entry& e : entries) {
      put(static_cast<int>(e.buttons.size()));
      for (int b : e.buttons) put(b);
      put(static_cast<int>(labels.at(e.script)));
      put(e.flags);
    }
    put(0);
  }
  // A press of a code at a clock time (a release of it first when it is down).
  void Press(int code, int32_t time) {
    GGameClock = time;
    s->RecordButton(code, 0);
    s->RecordButton(code, 1);
  }
  void Release(int code, int32_t time) {
    GGameClock = time;
    s->RecordButton(code, 0);
  }
  int32_t Key(const char* script) { return static_cast<int32_t>(labels.at(script)); }
  const uint8_t* Queued(int i) { return s->mTrickQueue[(s->mTrickQueueHead + i) % TRICK_QUEUE_SIZE].script; }
  CRuvak* s = nullptr;
};

TEST_F(TrickInputTest, DirectionCodeFromButtonsAndStick) {
  struct Case {
    bool up, down, left, right;
    int stickX, stickY;
    int code;
  };
  const Case cases[] = {
      {false, false, false, false, 0, 0, 0},   {true, false, false, false, 0, 0, 1},
      {false, true, false, false, 0, 0, 2},    {false, false, true, false, 0, 0, 3},
      {false, false, false, true, 0, 0, 4},    {true, false, true, false, 0, 0, 5},
      {true, false, false, true, 0, 0, 6},     {false, true, true, false, 0, 0, 7},
      {false, true, false, true, 0, 0, 8},     {true, true, false, false, 0, 0, 2},  // down wins
      {false, false, true, true, 0, 0, 4},     {true, true, true, true, 0, 0, 8},    // right wins
      {false, false, false, false, 0, -41, 1}, {false, false, false, false, 0, -40, 0},
      {false, false, false, false, 41, 41, 8}, {false, false, false, false, -41, 0, 3},
      {false, false, false, false, 40, 0, 0},
  };
  for (const Case& c : cases) {
    Pads[0].buttons[PAD_UP].held = c.up;
    Pads[0].buttons[PAD_DOWN].held = c.down;
    Pads[0].buttons[PAD_LEFT].held = c.left;
    Pads[0].buttons[PAD_RIGHT].held = c.right;
    s->mStickX = static_cast<int8_t>(c.stickX);
    s->mStickY = static_cast<int8_t>(c.stickY);
    EXPECT_EQ(s->GetDirectionCode(), c.code) << c.up << c.down << c.left << c.right << " " << c.stickX << " " << c.stickY;
  }
}

TEST_F(TrickInputTest, PadChangesGoIntoTheRingOnceEach) {
  // Holding a direction counts as pressed once.
  Pads[0].buttons[PAD_DOWN].held = 1;
  for (int frame = 0; frame < 3; frame++) {
    GGameClock = 1000 + 2 * frame;
    s->ReadPadIntoRing();
  }
  EXPECT_EQ(s->mPressIndex, 1);
  EXPECT_EQ(s->mPressRing[0].button, 2);
  EXPECT_EQ(s->mPressRing[0].pressed, 1);
  EXPECT_EQ(s->mPressRing[0].time, 1000);
  // Down-left replaces down: the release of down, then the press of down-left; square too.
  GGameClock = 1010;
  Pads[0].buttons[PAD_LEFT].held = 1;
  Pads[0].buttons[PAD_SQUARE].held = 1;
  s->ReadPadIntoRing();
  ASSERT_EQ(s->mPressIndex, 4);
  EXPECT_EQ(s->mPressRing[1].button, 2);
  EXPECT_EQ(s->mPressRing[1].pressed, 0);
  EXPECT_EQ(s->mPressRing[2].button, 7);
  EXPECT_EQ(s->mPressRing[3].button, 10);
  EXPECT_EQ(s->mPressRing[3].time, 1010);
  // Every button of the pad has its code; 13 and 15 are never recorded.
  memset(&Pads[0], 0, sizeof(Pads[0]) - sizeof(Pads[0].shoulderSlots));
  s->ReadPadIntoRing();
  const int buttons[][2] = {{PAD_CIRCLE, 9}, {PAD_SQUARE, 10}, {PAD_CROSS, 11}, {PAD_TRIANGLE, 12},
                            {PAD_L2, 14},    {PAD_R2, 16},     {PAD_L1, -1},    {PAD_R1, -1}};
  for (const auto& b : buttons) {
    const int before = s->mPressIndex;
    Pads[0].buttons[b[0]].held = 1;
    s->ReadPadIntoRing();
    Pads[0].buttons[b[0]].held = 0;
    if (b[1] < 0) {
      EXPECT_EQ(s->mPressIndex, before) << b[0];
      continue;
    }
    EXPECT_EQ(s->mPressRing[before].button, b[1]);
    s->ReadPadIntoRing();
  }
  // The ring wraps after 32 entries and a bad code is refused.
  for (int i = 0; i < 40; i++) Press(9, 2000 + i);
  EXPECT_GE(s->mPressIndex, 0);
  EXPECT_LT(s->mPressIndex, PRESS_RING_SIZE);
  const int index = s->mPressIndex;
  s->RecordButton(17, 1);
  s->RecordButton(-1, 1);
  EXPECT_EQ(s->mPressIndex, index);
  EXPECT_TRUE(Logged("Illegal Pad button number"));
}

TEST_F(TrickInputTest, FindPressSkipsUsedAndReleasedEntriesAndStopsAtOldOnes) {
  Press(9, 900);    // 0: too old for a window of 50
  Press(10, 980);   // 1
  Release(10, 990); // 2
  Press(11, 995);   // 3, used below
  GGameClock = 1000;
  s->mPressRing[3].button = 0;
  const int newest = 3;
  EXPECT_EQ(s->FindPress(newest, 0, 50), 1);   // the used entry and the release are passed over
  EXPECT_EQ(s->FindPress(1, 1, 50), -1);       // the next older press is outside the window
  EXPECT_EQ(s->FindPress(1, 1, 200), 0);
  EXPECT_EQ(s->FindPress(0, 1, 5000), -1);     // nothing older than the oldest entry
  EXPECT_EQ(s->FindPress(newest, 0, 50, 1), -1);  // stopped before entry 1
  // Used presses of a code: the newest of that code and state.
  Press(9, 1001);  // 4: the release of the first, 5: the press
  s->ConsumePress(9, 1);
  EXPECT_EQ(s->mPressRing[5].button, 0);
  EXPECT_EQ(s->mPressRing[4].button, 9);
  EXPECT_EQ(s->mPressRing[0].button, 9);
}

TEST_F(TrickInputTest, DirectionAndButtonMatchInEitherOrderOrWithTheDirectionHeld) {
  Table({{{7, 10}, "a", 30}});
  struct Case {
    const char* what;
    int first, second;  // codes pressed in this order, 0 none
    bool holdDownLeft;
    int32_t time;       // the time the trick is queued with
  };
  const Case cases[] = {
      {"square then down-left", 10, 7, false, 990},
      {"down-left then square", 7, 10, false, 995},
      {"down-left held, square", 10, 0, true, 990},
  };
  for (const Case& c : cases) {
    memset(s->mPressRing, 0, sizeof s->mPressRing);
    memset(s->mLastInput, 0, sizeof s->mLastInput);
    s->mTrickQueueCount = 0;
    Pads[0].buttons[PAD_DOWN].held = Pads[0].buttons[PAD_LEFT].held = c.holdDownLeft;
    Press(c.first, 990);
    if (c.second) Press(c.second, 995);
    GGameClock = 1000;
    s->MatchTricks();
    ASSERT_EQ(s->mTrickQueueCount, 1) << c.what;
    EXPECT_EQ(Queued(0), At("a")) << c.what;
    EXPECT_EQ(s->mTrickQueue[s->mTrickQueueHead].button, 10);
    EXPECT_EQ(s->mTrickQueue[s->mTrickQueueHead].pressTime, c.time) << c.what;
    // The button is used, so the trick is not matched again.
    s->MatchTricks();
    EXPECT_EQ(s->mTrickQueueCount, 1) << c.what;
  }
  // Without the direction, square alone does not match.
  memset(s->mPressRing, 0, sizeof s->mPressRing);
  s->mTrickQueueCount = 0;
  Pads[0].buttons[PAD_DOWN].held = Pads[0].buttons[PAD_LEFT].held = 0;
  Press(10, 999);
  s->MatchTricks();
  EXPECT_EQ(s->mTrickQueueCount, 0);
}

TEST_F(TrickInputTest, TwoButtonsAndLongerCombinationsMatchOnlyInOrder) {
  Table({{{9, 10}, "a", 30}, {{1, 1, 11}, "b", 30}});
  Press(10, 990);
  Press(9, 995);
  GGameClock = 1000;
  s->MatchTricks();
  EXPECT_EQ(s->mTrickQueueCount, 0);
  Press(10, 998);
  s->MatchTricks();
  ASSERT_EQ(s->mTrickQueueCount, 1);
  EXPECT_EQ(Queued(0), At("a"));
  // Up, up, cross: all three are used.
  memset(s->mPressRing, 0, sizeof s->mPressRing);
  Press(1, 990);
  Press(1, 994);
  Press(11, 998);
  s->MatchTricks();
  ASSERT_EQ(s->mTrickQueueCount, 2);
  EXPECT_EQ(Queued(1), At("b"));
  for (const SPressEntry& e : s->mPressRing) EXPECT_TRUE(e.button == 0 || !e.pressed);
  // Up, down, cross is not up, up, cross.
  Press(1, 1010);
  Press(2, 1012);
  Press(11, 1014);
  s->MatchTricks();
  EXPECT_EQ(s->mTrickQueueCount, 2);
}

TEST_F(TrickInputTest, AShortWindowEndsTheWholeScan) {
  Table({{{9, 10}, "a", 5}, {{11, 10}, "b", 100}});
  Press(11, 980);
  Press(10, 990);
  GGameClock = 1000;  // the newest press is 10 old: older than the first entry's window
  s->MatchTricks();
  EXPECT_EQ(s->mTrickQueueCount, 0);
  // With the entries the other way round the second one is reached.
  Table({{{11, 10}, "b", 100}, {{9, 10}, "a", 5}});
  s->MatchTricks();
  ASSERT_EQ(s->mTrickQueueCount, 1);
  EXPECT_EQ(Queued(0), At("b"));
}

TEST_F(TrickInputTest, StatesAndTheSpecialMeterGateEntries) {
  Table({{{9, 10}, "a", 30 | TRICK_NEEDS_SPECIAL}, {{9, 11}, "b", 30}});
  Press(9, 990);
  Press(10, 995);
  GGameClock = 1000;
  s->MatchTricks();
  EXPECT_EQ(s->mTrickQueueCount, 0);
  s->mSpecial = 4096;
  s->MatchTricks();
  EXPECT_EQ(s->mTrickQueueCount, 1);
  // On the ground only any-state entries are tried; bailing, none.
  s->mTrickQueueCount = 0;
  s->mPhysicsState = PHYS_GROUND;
  Press(9, 996);
  Press(11, 997);
  s->MatchTricks();
  EXPECT_EQ(s->mTrickQueueCount, 0);
  s->mPhysicsState = PHYS_JUMP;
  s->mBailing = 1;
  s->MatchTricks();
  EXPECT_EQ(s->mTrickQueueCount, 0);
  s->mBailing = 0;
  s->MatchTricks();
  EXPECT_EQ(s->mTrickQueueCount, 1);
  // Player 2's skater matches against player 2's table.
  CRuvak* two = Make(1);
  two->mPad = &Pads[1];
  two->mPhysicsState = PHYS_AIR;
  Table({{{9, 11}, "c", 30}}, GPlayer2Tricks);
  two->RecordButton(9, 1);
  two->RecordButton(11, 1);
  two->MatchTricks();
  ASSERT_EQ(two->mTrickQueueCount, 1);
  EXPECT_EQ(two->mTrickQueue[two->mTrickQueueHead].script, At("c"));
}

TEST_F(TrickInputTest, QueueHoldsTenAndStartsOnePerFrameWhenNoTrickRuns) {
  for (int i = 0; i < 11; i++) s->QueueTrick(At(i == 10 ? "b" : "a"), 10, 1000, 0, 0);
  EXPECT_EQ(s->mTrickQueueCount, 10);
  for (int i = 0; i < 10; i++) EXPECT_EQ(Queued(i), At("a"));
  // Not while a trick is in progress.
  s->mTrickInProgress = 1;
  s->StartQueuedTrick();
  EXPECT_EQ(s->mTrickQueueCount, 10);
  s->mTrickInProgress = 0;
  Press(10, 900);  // older than the trick's press: used when it starts
  Press(11, 1001);
  GGameClock = 1002;
  s->StartQueuedTrick();
  EXPECT_EQ(s->mTrickQueueCount, 9);
  EXPECT_EQ(s->mScript, At("a"));
  EXPECT_EQ(s->mTrickButton, 10);
  EXPECT_EQ(s->mTrickPressTime, 1000);
  EXPECT_EQ(s->mPressRing[0].button, 0);
  EXPECT_EQ(s->mPressRing[1].button, 11);
  // The running script holds the next one back; it starts on the first frame after the end.
  for (int frame = 0; frame < 3; frame++) {
    HandleTricks(s);
    EXPECT_EQ(s->mTrickQueueCount, 9) << frame;
  }
  EXPECT_EQ(s->mTrickInProgress, 0);
  HandleTricks(s);
  EXPECT_EQ(s->mTrickQueueCount, 8);
  EXPECT_EQ(s->mTrickInProgress, 1);
  // A queued trick past its 180 units is dropped when its turn comes.
  s->mTrickInProgress = 0;
  GGameClock = 1000 + TRICK_QUEUE_LIFE;
  const uint8_t* running = s->mScript;
  s->StartQueuedTrick();
  EXPECT_EQ(s->mTrickQueueCount, 7);
  EXPECT_EQ(s->mScript, running);
  EXPECT_EQ(s->mTrickInProgress, 0);
  // Out of the air states the queue is emptied.
  s->mPhysicsState = PHYS_RAIL;
  s->StartQueuedTrick();
  EXPECT_EQ(s->mTrickQueueCount, 0);
}

TEST_F(TrickInputTest, GrindAndGroundTricksAreQueuedApart) {
  // Without the override flag the grind trick counts from its press.
  s->QueueTrick(At("a"), 12, 990, 0, 0);
  EXPECT_EQ(s->mQueuedGrindTrick, Key("a"));
  EXPECT_EQ(s->mQueuedGrindTime, 990);
  EXPECT_EQ(s->mQueuedGrindOverride, 0);
  // With it, 60 units after the press, but at most one unit before now.
  s->QueueTrick(At("b"), 12, 900, TRICK_PASS_ON, 0);
  EXPECT_EQ(s->mQueuedGrindTime, 960);
  EXPECT_EQ(s->mQueuedGrindOverride, 1);
  s->QueueTrick(At("b"), 12, 990, TRICK_PASS_ON, 0);
  EXPECT_EQ(s->mQueuedGrindTime, 999);
  EXPECT_EQ(s->mTrickQueueCount, 0);
  // An any-state trick becomes the ground trick; in the air it waits for the landing.
  s->QueueTrick(At("manual"), 11, 995, 0, TRICK_ANY_STATE);
  EXPECT_EQ(s->mQueuedGroundTrick, Key("manual"));
  EXPECT_EQ(s->mQueuedGroundTime, 995);
  EXPECT_EQ(s->mScriptFlag, 0);
  // An air trick drops it.
  s->QueueTrick(At("a"), 10, 996, 0, 0);
  EXPECT_EQ(s->mQueuedGroundTrick, 0);
  EXPECT_EQ(s->mTrickQueueCount, 1);
  // In vert or a manual nothing is queued.
  s->mPhysicsState = PHYS_VERT;
  s->QueueTrick(At("manual"), 11, 997, 0, TRICK_ANY_STATE);
  EXPECT_EQ(s->mQueuedGroundTrick, 0);
  // On the ground the manual starts at once and runs its first burst.
  s->mPhysicsState = PHYS_GROUND;
  s->mTrickQueueCount = 3;
  s->QueueTrick(At("manual"), 11, 998, 0, TRICK_ANY_STATE);
  EXPECT_EQ(s->mQueuedGroundTrick, 0);
  EXPECT_EQ(s->mScriptFlag, 1);
  EXPECT_STREQ(s->mTrickName, "manual");
  EXPECT_EQ(s->mTrickPressTime, 998);
  EXPECT_EQ(s->mTrickQueueCount, 0);
  EXPECT_TRUE(Logged("Doing manual ground = 1"));
}

TEST_F(TrickInputTest, HeldButtonCancelAndTheFrameStep) {
  s->mTrickButton = 10;
  s->mTrickPressTime = 990;
  Press(10, 990);
  EXPECT_TRUE(s->IsTrickButtonHeld());
  Release(10, 990);  // not newer than the press
  EXPECT_TRUE(s->IsTrickButtonHeld());
  Press(10, 991);
  Release(10, 992);
  EXPECT_FALSE(s->IsTrickButtonHeld());

  // Cancelling drops everything queued and the running trick.
  s->QueueTrick(At("a"), 10, 1000, 0, 0);
  s->QueueTrick(At("a"), 12, 1000, 0, 0);
  s->mQueuedGroundTrick = Key("manual");
  StartTrickScript(s, At("b"));
  s->mTrickAwarded = s->mSlamLock = 1;
  CancelTricks(s);
  EXPECT_EQ(s->mScriptFlag, 0);
  EXPECT_EQ(s->mTrickQueueCount, 0);
  EXPECT_EQ(s->mQueuedGrindTrick, 0);
  EXPECT_EQ(s->mQueuedGroundTrick, 0);
  EXPECT_EQ(s->mTrickInProgress, 0);
  EXPECT_EQ(s->mTrickAwarded, 0);
  EXPECT_EQ(s->mSlamLock, 0);

  // The frame step: the pad's presses become a trick that starts and runs in the same frame.
  Table({{{1, 9}, "c", 30}});
  memset(s->mPressRing, 0, sizeof s->mPressRing);
  GGameClock = 2000;
  Pads[0].buttons[PAD_UP].held = 1;
  HandleTricks(s);
  EXPECT_EQ(s->mScriptFlag, 0);
  GGameClock = 2002;
  Pads[0].buttons[PAD_CIRCLE].held = 1;
  HandleTricks(s);
  EXPECT_EQ(s->mScriptFlag, 1);
  EXPECT_STREQ(s->mTrickName, "c");
  EXPECT_EQ(s->mTrickButton, 9);
  EXPECT_EQ(s->mTrickPressTime, 2002);
  EXPECT_FALSE(Logged("ASSERT")) << Log();
}

TEST_F(TrickInputTest, ExitScriptsRunOnceAndBadGroundTricksAreRefused) {
  s->mExitScript = At("c");
  RunExitScript(s);
  EXPECT_EQ(s->mScriptFlag, 1);
  EXPECT_STREQ(s->mTrickName, "c");
  EXPECT_EQ(s->mExitScript, nullptr);
  s->mScriptFlag = 0;
  RunExitScript(s);
  EXPECT_EQ(s->mScriptFlag, 0);
  StartGroundTrick(s, GTricksSize + 10);
  EXPECT_EQ(s->mScriptFlag, 0);
  EXPECT_TRUE(Logged("outside tricks.bin"));
}

TEST_F(TrickInputTest, ADamagedTableEndsMatching) {
  // A count no table holds, then an entry that would match.
  Tricks_WriteWord(GPlayer1Tricks, 9);
  Press(9, 999);
  GGameClock = 1000;
  s->MatchTricks();
  EXPECT_EQ(s->mTrickQueueCount, 0);
  // An entry whose script lies outside the file is passed over.
  Table({{{9}, "a", 30}});
  Tricks_WriteWord(GPlayer1Tricks + 4, 0x7FFF);
  s->MatchTricks();
  EXPECT_EQ(s->mTrickQueueCount, 0);
  // A single code matches the newest press.
  Table({{{9}, "a", 30}});
  s->MatchTricks();
  EXPECT_EQ(s->mTrickQueueCount, 1);
}

}  // namespace
