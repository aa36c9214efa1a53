// Trick scripts: the command skipper against the writer, frame operands, the run loop with its
// waits, holds, jumps, calls and effects on the skater, and the refusal of scripts a damaged
// file could make run wild.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "core/pad.h"
#include "tests/skater/tricks_fixture.h"

using namespace trickstest;
using trickw::Arg;

namespace {

// Arg takes numbers as well as text; the explicit std::string makes a label in an operand list the
// text kind.
const Arg L(const char* label) { return std::string(label); }

// One skater serves a whole test, so whatever a script leaves in its fields carries over to the
// next run unless StartTrickScript resets it. The file does not last as long: an install first
// unloads the one before, so a pointer got from At is good only until the next install.
class ScriptTest : public TricksTest {
 protected:
  void SetUp() override {
    TricksTest::SetUp();
    s = Make(0);
  }
  // Installs the script as the file's only one, starts it and runs the first burst.
  void Run(const trickw::Script& script) {
    // A failed ASSERT_TRUE leaves only this helper, not the calling test, which would then go on
    // with the skater as it was.
    ASSERT_TRUE(Install(OneScript("s", script)));
    // Starting only sets the script state. No command runs until the call below, which goes on
    // until a command yields, waits or ends the script.
    StartTrickScript(s, At("s"));
    TrickScript_Run(s);
  }
  // Meaningful only while a file is loaded and the script pointer lies in it. GTricks[Offset()] is
  // then the opcode the script stands at, which tells a test which command is holding it.
  size_t Offset() const { return static_cast<size_t>(s->mScript - GTricks); }
  CRuvak* s = nullptr;
};

// Builds one long script from the writer's own table of commands, with a label behind each
// command, then walks it with the skipper. The two sides must agree on the length of each command,
// so a command added to only one of them shows up here.
TEST_F(ScriptTest, SkipperStepsOverEveryCommandAsTheWriterLaysItOut) {
  trickw::Script sc;
  std::vector<std::string> next;
  for (const trickw::OpInfo& op : trickw::Ops()) {
    // The end command is put in once, after the loop, where it marks where the walk has to stop.
    if (op.code == TOP_END) continue;
    std::vector<Arg> args;
    next.push_back("n" + std::to_string(next.size()));
    // The operand letters decide what is filled in: a number for w and b, a text for t and M, one
    // label for j and three for n. The labels used are the one right behind the command itself, so
    // the jumps always have a target in this script.
    for (const char* k = op.operands; *k; k++) {
      if (*k == 'w' || *k == 'b') args.push_back(1);
      if (*k == 't' || *k == 'M') args.push_back(std::string("Some text"));
      if (*k == 'j') args.push_back(next.back());
      if (*k == 'n') args.insert(args.end(), {next.back(), next.back(), next.back()});
    }
    sc(op.name, args).Label(next.back());
  }
  sc("end");
  ASSERT_TRUE(Install(OneScript("s", sc)));
  const uint8_t* p = At("s");
  for (const std::string& l : next) {
    p = TrickScript_SkipCommand(p);
    // ASSERT rather than EXPECT: after one wrong length the walk is out of step and the later
    // mismatches would mean nothing.
    ASSERT_EQ(p, At(l.c_str())) << l;
  }
  EXPECT_EQ(*p, TOP_END);
  EXPECT_FALSE(Logged("ASSERT")) << Log();
}

TEST_F(ScriptTest, SkipperLengthsAtTheEdges) {
  trickw::Script sc;
  // Byte and Word lay down raw bytes, which gives a lip sound with no name behind it, a form that
  // the command call above does not produce here.
  sc("lipsound", {1, 2, 3, 4, std::string("Lip")}).Label("alone").Byte(TOP_LIP_SOUND).Word(1).Word(2).Word(3).Word(4);
  sc.Label("after").Byte(TOP_NAME).Byte('a').Byte('b');  // a text the file ends in the middle of
  ASSERT_TRUE(Install(OneScript("s", sc)));
  // With its menu name the lip sound is one step; without it, nine bytes.
  EXPECT_EQ(TrickScript_SkipCommand(At("s")), At("alone"));
  EXPECT_EQ(TrickScript_SkipCommand(At("alone")), At("after"));
  // One opcode byte and four two-byte words make 9. The name that follows is not in this length,
  // although SkipCommand passes over both in one step.
  EXPECT_EQ(TrickScript_CommandLength(At("s")), 9);
  EXPECT_EQ(TrickScript_SkipCommand(At("after")), GTricks + GTricksSize);
  EXPECT_EQ(TrickScript_SkipCommand(GTricks + GTricksSize), nullptr);
  // A random jump with a negative count steps over its count only.
  GTricks[labels.at("after")] = TOP_RANDOM;
  // The word overwrites the two letters of the cut text, so the bytes now read as a random jump
  // with a count of -100. Its length is the opcode and the two count bytes, 3, with no targets
  // added or taken away.
  Tricks_WriteWord(GTricks + labels.at("after") + 1, -100);
  EXPECT_EQ(TrickScript_CommandLength(At("after")), 3);
}

// The columns are the current frame, the target and the frame after one step. The cases sit on
// both sides of the changes in step size: 13 frames away moves 5 but 12 away moves 3, and 4 away
// moves 3 but 3 away moves 1. Going down works the same way, so 20 towards 0 gives 15.
TEST(TrickFrames, StepTowardsAMovingTarget) {
  const int cases[][3] = {{0, 0, 0}, {0, 20, 5}, {0, 13, 5}, {0, 12, 3}, {0, 4, 3},
                          {0, 3, 1}, {10, 0, 7}, {20, 0, 15}, {5, 4, 4}};
  for (const auto& c : cases) EXPECT_EQ(StepFrameTowards(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST_F(ScriptTest, FrameOperandsResolveAgainstTheAnimation) {
  struct Case {
    int n, direction, end, count, frame;
  };
  // A negative operand counts back from the end frame, against the playing direction. Forwards
  // with end 29, -3 gives 26; backwards with end 3, -5 gives 3 + 5 = 8. Results are clamped to the
  // animation: 40 becomes 29, -40 becomes 0, and backwards from 29, -1 would be 30 and stays 29.
  const Case cases[] = {
      {TRICK_FRAME_END, 1, 29, 30, 29}, {5, 1, 29, 30, 5},    {40, 1, 29, 30, 29}, {-3, 1, 29, 30, 26},
      {-40, 1, 29, 30, 0},              {-1, -1, 0, 30, 1},   {-1, -1, 29, 30, 29}, {-5, -1, 3, 30, 8},
  };
  for (const Case& c : cases) {
    s->mDirection = static_cast<int8_t>(c.direction);
    s->mEndFrame = static_cast<int8_t>(c.end);
    s->mFrameCount = static_cast<uint8_t>(c.count);
    EXPECT_EQ(TrickScript_ResolveFrame(s, c.n), c.frame) << c.n << " " << c.direction;
  }
  // Reached in the playing direction, or whenever the animation has finished.
  s->mDirection = -1;
  s->mEndFrame = 0;
  // Playing backwards at frame 3, frame 5 is already behind and frame 2 still ahead.
  s->mFrame = 3;
  s->mFinished = 0;
  EXPECT_TRUE(TrickScript_FrameReached(s, 5));
  EXPECT_FALSE(TrickScript_FrameReached(s, 2));
  s->mFinished = 1;
  EXPECT_TRUE(TrickScript_FrameReached(s, 2));
}

TEST_F(ScriptTest, StartSetsTheScriptStateAndAPlainTrickRunsToItsEnd) {
  // The fields get odd values first, so that the checks after the start prove they were reset and
  // not just still zero.
  s->mTrickPoints = 5;
  s->mSpeed = 7;
  s->mLandingWindow = s->mRailBailKind = s->mLandingBailKind = s->mBalanceLimit = s->mBalanceTimer = 3;
  s->mQueuedGroundTrick = 9;
  trickw::Script sc;
  sc("anim", {5})("restart")("name", {std::string("Kickflip")})("points", {100})("yield");
  sc("award")("wait", {TRICK_FRAME_END})("end");
  ASSERT_TRUE(Install(OneScript("s", sc)));
  StartTrickScript(s, At("s"));
  // 123 points and the name "Trick" are what a start puts in. Later tests read 123 as the sign
  // that no points command has run yet.
  EXPECT_EQ(s->mTrickPoints, 123);
  EXPECT_STREQ(s->mTrickName, "Trick");
  EXPECT_EQ(s->mSpeed, 0x10000);
  EXPECT_EQ(s->mLandingWindow + s->mRailBailKind + s->mLandingBailKind + s->mBalanceLimit + s->mBalanceTimer, 0);
  EXPECT_EQ(s->mQueuedGroundTrick, 0);
  EXPECT_EQ(s->mTrickInProgress, 1);
  EXPECT_EQ(s->mScriptFlag, 1);
  EXPECT_EQ(s->mScriptEnded, 0);

  TrickScript_Run(s);  // up to the yield
  EXPECT_EQ(s->mAnim, 5);
  EXPECT_EQ(s->mDirection, 1);
  EXPECT_EQ(s->mEndFrame, 29);
  EXPECT_STREQ(s->mTrickName, "Kickflip");
  EXPECT_EQ(s->mTrickPoints, 100);
  EXPECT_EQ(s->mTrickAwarded, 0);
  TrickScript_Run(s);  // awards, then waits for the last frame
  EXPECT_EQ(s->mTrickAwarded, 1);
  // A wait that does not pass leaves the script pointer on its own opcode, so the next burst tries
  // the same wait again. Frame 28 must therefore leave the offset unchanged, and frame 29, the
  // last of the 30, lets the script go on to its end.
  const size_t wait = Offset();
  EXPECT_EQ(GTricks[wait], TOP_WAIT);
  s->mFrame = 28;
  TrickScript_Run(s);
  EXPECT_EQ(Offset(), wait);
  s->mFrame = 29;
  TrickScript_Run(s);
  EXPECT_EQ(s->mScriptFlag, 0);
  EXPECT_EQ(s->mTrickInProgress, 0);
  EXPECT_EQ(s->mScriptEnded, 1);
}

TEST_F(ScriptTest, WaitsPassAtOnceBehindTheFrameOrOnceFinished) {
  trickw::Script sc;
  sc("anim", {5})("restart")("yield")("wait", {10})("points", {1})("wait", {25})("points", {2})("yield");
  sc("waitheld", {28});
  sc("points", {3})("end");
  Run(sc);
  s->mFrame = 20;  // past frame 10 already
  // Trick button 10 goes with the square button of pad 0, which is what waitheld looks at further
  // down.
  s->mTrickButton = 10;
  Pads[0].buttons[PAD_SQUARE].held = 1;
  TrickScript_Run(s);
  EXPECT_EQ(s->mTrickPoints, 1);
  s->mFinished = 1;  // frame 25 not reached, but the animation is done
  TrickScript_Run(s);
  EXPECT_EQ(s->mTrickPoints, 2);
  // Waiting while held stops as soon as the button is let go.
  s->mFinished = 0;
  TrickScript_Run(s);
  EXPECT_EQ(s->mTrickPoints, 2);
  Pads[0].buttons[PAD_SQUARE].held = 0;
  TrickScript_Run(s);
  EXPECT_EQ(s->mTrickPoints, 3);
  EXPECT_EQ(s->mScriptFlag, 0);
}

TEST_F(ScriptTest, ReverseStepAndBlendMoveTheAnimation) {
  // The yields cut the script into bursts so that the animation can be checked between them. The
  // last burst has no yield between modeonce and modebounce, so only the mode set last, 4, can be
  // seen.
  trickw::Script sc;
  sc("anim", {5})("restart")("reverse")("yield")("reverse")("yield")("step", {5})("step", {100})("yield");
  sc("reverse")("step", {4})("yield")("blend", {TRICK_FRAME_END})("modehold")("yield")("modeonce")("modebounce")("end");
  Run(sc);
  EXPECT_EQ(s->mDirection, -1);
  EXPECT_EQ(s->mStartFrame, 29);
  EXPECT_EQ(s->mEndFrame, 0);
  s->mFinished = 1;
  TrickScript_Run(s);
  EXPECT_EQ(s->mDirection, 1);
  EXPECT_EQ(s->mStartFrame, 0);
  EXPECT_EQ(s->mEndFrame, 29);
  EXPECT_EQ(s->mFinished, 0);
  TrickScript_Run(s);
  EXPECT_EQ(s->mFrame, 29);  // 0 + 5, then clamped to the end
  TrickScript_Run(s);
  // The reverse turns the direction first, so the step of 4 goes down from 29 to 25.
  EXPECT_EQ(s->mFrame, 25);  // backwards now
  GGameClock = 77;
  TrickScript_Run(s);
  EXPECT_EQ(s->mPingPongFirst, 25);
  // The blend target is the end frame as the direction has it now: playing backwards, that is 0
  // and not 29.
  EXPECT_EQ(s->mPingPongLast, 0);
  EXPECT_EQ(s->mPingPongStart, 77);
  EXPECT_EQ(s->mAnimMode, 2);
  TrickScript_Run(s);
  EXPECT_EQ(s->mAnimMode, 4);
}

TEST_F(ScriptTest, HoldAddsBalanceWhileHeldAndGoesStraightOnWhenReleased) {
  trickw::Script sc;
  sc("hold", {10})("points", {1})("end");
  s->mTrickButton = 10;
  Pads[0].buttons[PAD_SQUARE].held = 0;
  Run(sc);
  EXPECT_EQ(s->mBalanceTimer, 0);
  EXPECT_EQ(s->mTrickPoints, 1);

  Pads[0].buttons[PAD_SQUARE].held = 1;
  Run(sc);
  TrickScript_Run(s);
  // Run made the first burst on the hold and the call after it the second. The start had cleared
  // the timer, so two bursts come to 2 * 4096, and the script still stands on the hold.
  EXPECT_EQ(s->mBalanceTimer, 2 * 4096);
  EXPECT_EQ(s->mTrickPoints, 123);
  EXPECT_EQ(GTricks[Offset()], TOP_HOLD);
  Pads[0].buttons[PAD_SQUARE].held = 0;
  TrickScript_Run(s);
  EXPECT_EQ(s->mTrickPoints, 1);
}

TEST_F(ScriptTest, AHandplantHeldPastItsLimitBails) {
  s->mPlantPos = skatertest::U(10, 0, 20);
  s->mVelocity = CVector{100, 200, 300};
  s->mGrinding = 1;
  s->mImpactGuard = 1;
  s->mTrickButton = 10;
  Pads[0].buttons[PAD_SQUARE].held = 1;
  trickw::Script sc;
  sc("handplant", {1})("yield")("hold", {10})("end");
  Run(sc);
  EXPECT_EQ(s->mPhysicsState, PHYS_HANDPLANT);
  EXPECT_EQ(s->mBalanceLimit, 1);
  EXPECT_EQ(s->mGrinding, 0);
  EXPECT_EQ(s->mImpactGuard, 0);
  EXPECT_EQ(s->mTrickInProgress, 0);
  EXPECT_EQ(s->mVelocity.x, 0);
  // Entering the handplant drops the sideways speed and turns the vertical speed round, 200 to
  // -200. The position is taken from the plant point, 30 times the up axis away from it, and not
  // from where the skater was.
  EXPECT_EQ(s->mVelocity.y, -200);
  EXPECT_EQ(s->mPos[0], 10 * 4096 + 30 * s->mUp.x);
  EXPECT_EQ(s->mPos[1], 30 * s->mUp.y);
  // (Lip bal x 67 + 6600) x 1 / 10000 is at most one frame: the second or third step bails.
  for (int i = 0; i < 3 && !s->mBailing; i++) TrickScript_Run(s);
  EXPECT_EQ(s->mBailing, 1);
  EXPECT_EQ(s->mVelocity.y, 0);
}

TEST_F(ScriptTest, LandGivesTheLipExitItsPop) {
  s->mLeftGround = 1;
  s->mPhysicsState = PHYS_HANDPLANT;
  trickw::Script sc;
  sc("land")("end");
  ASSERT_TRUE(Install(OneScript("s", sc)));
  StartTrickScript(s, At("s"));
  // The timer has to be set between the start and the first burst, because the start clears it.
  // That is why this test does not use Run.
  s->mBalanceTimer = 10 * 4096;
  TrickScript_Run(s);
  EXPECT_EQ(s->mPhysicsState, PHYS_GROUND);
  EXPECT_EQ(s->mLeftGround, 0);
  // The landing banks the combo, which clears the trick-awarded flag it set.
  EXPECT_EQ(s->mLandings, 1);
  EXPECT_EQ(s->mTrickAwarded, 0);
  // Ten units on the balance timer give 10 * 3 / 2 + 40 = 55, in 4096ths. Without any balance time
  // the formula would still give 40.
  EXPECT_EQ(s->mVelocity.y, (10 * 3 / 2 + 40) * 4096);
}

TEST_F(ScriptTest, BranchesJumpOnlyWhenTheirConditionHolds) {
  struct Case {
    const char* op;
    std::vector<Arg> args;  // before the target
    // Puts the skater in the state where the branch must jump (true) or just must not (false). The
    // skater is shared by the cases, so a setter has to write both states in full. For the grind
    // flags, false sets all the other bits, which proves that a branch looks at its own bit only.
    std::function<void(CRuvak*, bool)> set;
  };
  const std::vector<Case> cases = {
      {"ifheld", {}, [](CRuvak* r, bool on) { r->mTrickButton = 11; Pads[0].buttons[PAD_CROSS].held = on; }},
      {"ifgrind1", {}, [](CRuvak* r, bool on) { r->mGrindFlags = on ? 1u << 1 : ~(1u << 1); }},
      {"ifgrind2", {}, [](CRuvak* r, bool on) { r->mGrindFlags = on ? 1u << 2 : ~(1u << 2); }},
      {"ifgrind3", {}, [](CRuvak* r, bool on) { r->mGrindFlags = on ? 1u << 3 : ~(1u << 3); }},
      {"ifgrind4", {}, [](CRuvak* r, bool on) { r->mGrindFlags = on ? 1u << 4 : ~(1u << 4); }},
      {"ifgrind5", {}, [](CRuvak* r, bool on) { r->mGrindFlags = on ? 1u << 5 : ~(1u << 5); }},
      {"ifgrind6", {}, [](CRuvak* r, bool on) { r->mGrindFlags = on ? 1u << 6 : ~(1u << 6); }},
      {"ifgrind7", {}, [](CRuvak* r, bool on) { r->mGrindFlags = on ? 1u << 7 : ~(1u << 7); }},
      {"ifair", {}, [](CRuvak* r, bool on) { r->mPhysicsState = on ? PHYS_VERT : PHYS_JUMP; }},
      {"ifstance", {}, [](CRuvak* r, bool on) { r->mDrawMode = on ? SKATER_FLAG_STANCE : 0; }},
      {"ifswitch", {}, [](CRuvak* r, bool on) { if (r->RidesSwitch() != on) r->mDrawMode ^= SKATER_FLAG_STANCE; }},
      {"iffaster", {10}, [](CRuvak* r, bool on) { r->mVelocity = CVector{on ? 11 * 4096 : 10 * 4096, 0, 0}; }},
      {"ifframe", {5}, [](CRuvak* r, bool on) {
         // The operand is resolved against the animation, so direction, end frame and count have
         // to be set along with the frame. Frame 4 is one short of the operand 5, and a set
         // finished flag would make the branch jump anyway.
         r->mDirection = 1; r->mEndFrame = 29; r->mFrameCount = 30; r->mFinished = 0; r->mFrame = on ? 5 : 4; }},
      {"ifbackwards", {}, [](CRuvak* r, bool on) { r->mVelocity = CVector{0, 0, on ? 4096 : 1024}; }},
      {"ifstate", {PHYS_RAIL}, [](CRuvak* r, bool on) { r->mPhysicsState = on ? PHYS_RAIL : PHYS_GROUND; }},
      {"ifnollie", {}, [](CRuvak* r, bool on) { r->mNollie[2] = on; }},
      {"ifgroundmanual", {}, [](CRuvak* r, bool on) { r->mStartedOnGround = on; }},
  };
  // A branch that falls through reaches points 1 and ends; one that jumps lands on points 2. The
  // points alone tell which way it went.
  for (const Case& c : cases) {
    for (bool on : {false, true}) {
      std::vector<Arg> args = c.args;
      args.push_back(L("yes"));
      trickw::Script sc;
      sc(c.op, args)("points", {1})("end").Label("yes")("points", {2})("end");
      ASSERT_TRUE(Install(OneScript("s", sc)));
      c.set(s, on);
      StartTrickScript(s, At("s"));
      TrickScript_Run(s);
      EXPECT_EQ(s->mTrickPoints, on ? 2 : 1) << c.op << " " << on;
    }
  }
  // Grind flag 7 and the nollie flag are used up by their branch.
  s->mGrindFlags = ~0u;
  trickw::Script sc;
  // The branches aim at the command right behind them, so the script goes the same way whether
  // they jump or not, and only their effect on the flags is left to check.
  sc("ifgrind7", {L("e")}).Label("e")("nollie", {1})("ifnollie", {L("f")}).Label("f")("end");
  Run(sc);
  EXPECT_EQ(s->mGrindFlags, ~(1u << 7));
  EXPECT_EQ(s->mNollie[2], 0);
}

TEST_F(ScriptTest, SettersChangeTheSkater) {
  s->mOllieCount = 0;
  s->mCleanLanding = 1;
  s->mRailKind = 2;
  // The first burst runs up to the yield and sets good values. The second goes straight on into
  // label x and gives railflip and exitscript bad ones. The labels x and y are there as addresses
  // to store: exitscript and railollie do not jump to them.
  trickw::Script sc;
  sc("velocity", {1, -2, 3})("speed", {45})("landingwindow", {-7})("gravity", {50})("damping", {4});
  sc("railbail", {5})("landingbail", {6})("railsound", {2})("balancepoints", {9})("manualbalance", {33});
  sc("nollie", {1})("manual", {1})("freeze", {1})("togglestance")("flipstance")("turnaround")("flipgrind");
  sc("lockspin")("railflip", {-1})("exitscript", {L("x")})("railollie", {L("y")})("liplog", {1});
  sc("lipsound", {10, 11, 12, 13, std::string("Lip")})("shift", {2})("trickdone")("yield");
  sc.Label("x")("unlockspin")("railflip", {3})("exitscript", {30000})("yield").Label("y")("end");
  // Read before the run, since the shift moves the skater by twice its side axis.
  const int32_t x = s->mPos[0];
  const int32_t sideX = s->mSide.x;
  Run(sc);
  EXPECT_EQ(s->mVelocity.x, 4096);
  EXPECT_EQ(s->mVelocity.y, -8192);
  EXPECT_EQ(s->mVelocity.z, 12288);
  // 45 gives one and a half times the 0x10000 that a start sets.
  EXPECT_EQ(s->mSpeed, 0x18000);
  EXPECT_EQ(s->mLandingWindow, 7);
  EXPECT_EQ(s->mGravityPercent, 50);
  EXPECT_EQ(s->mBailDamping, 4);
  EXPECT_EQ(s->mRailBailKind, 5);
  EXPECT_EQ(s->mLandingBailKind, 6);
  EXPECT_EQ(s->mRailSoundVariant, 2);
  EXPECT_EQ(s->mBalancePoints, 9);
  EXPECT_EQ(s->mManualFriction, 33);
  EXPECT_EQ(s->mNollie[2], 1);
  EXPECT_EQ(s->mManual, 1);
  EXPECT_EQ(s->mCleanLanding, 0);
  EXPECT_EQ(s->mFrozen, 1);
  EXPECT_TRUE(s->IsStance());
  EXPECT_EQ(s->mPendingStanceFlip, 1);
  EXPECT_EQ(s->mPendingTurnAround, 1);
  EXPECT_EQ(s->mFlipGrind, 1);
  EXPECT_EQ(s->mSpinLock, 1);
  EXPECT_EQ(s->mRailFlip, -1);
  EXPECT_EQ(s->mExitScript, At("x"));
  EXPECT_EQ(s->mRailOllieScript, At("y"));
  EXPECT_TRUE(Logged("TRICK_LIPSND 10,11,12,13 (2)\n"));
  EXPECT_EQ(s->mPos[0], x + sideX * 2);
  EXPECT_EQ(s->mTrickInProgress, 0);
  // trickdone ends the trick but not the script, which still has its second half to run.
  EXPECT_EQ(s->mScriptFlag, 1);
  EXPECT_FALSE(Logged("ASSERT")) << Log();
  TrickScript_Run(s);
  EXPECT_EQ(s->mSpinLock, 0);
  EXPECT_TRUE(Logged("RailFlip must be 1 or -1"));
  // A refused address clears the exit script; the x stored by the first burst does not stay.
  EXPECT_EQ(s->mExitScript, nullptr);
  EXPECT_TRUE(Logged("names a script outside tricks.bin (30000)"));
}

TEST_F(ScriptTest, TurnSpinAndStandUp) {
  // 4096 is a full turn, so 1024 + 4096 comes out as a quarter turn. whilespinning then holds the
  // script, and the commands behind it wait until the spin is used up.
  trickw::Script sc;
  sc("turn", {1024 + 4096})("spin", {1, 4096, 256})("whilespinning")("spin", {1, 100, 0})("spin", {5, 1, 1});
  sc("vibrate", {-8, 2, 300})("yield")("standup")("end");
  Run(sc);
  // A quarter turn about the up axis: the facing axis now lies along x.
  EXPECT_LE(std::abs(std::abs(s->mForward.x) - 4096), 2);
  EXPECT_LE(std::abs(s->mForward.z), 2);
  EXPECT_EQ(s->mForward.x, s->mOrientation.m[0][2]);
  EXPECT_EQ(s->mSpinRemaining[1], 4096);
  EXPECT_EQ(s->mSpinRate[1], 256);
  EXPECT_EQ(GTricks[Offset()], TOP_WHILE_SPINNING);
  // Nothing turns the skater in this test, so the spin is used up by hand to let whilespinning
  // pass. The momentum of 99 is there for the spin with rate 0 to clear.
  s->mSpinRemaining[1] = 0;
  s->mSpinMomentum[1] = 99;
  TrickScript_Run(s);
  EXPECT_EQ(s->mSpinRemaining[1], 0);
  EXPECT_EQ(s->mSpinMomentum[1], 0);
  EXPECT_TRUE(Logged("spin on axis 5 ignored"));
  EXPECT_TRUE(Logged("TRICK_VIBRATE Motor (2) not 0 or 1"));
  EXPECT_TRUE(Logged("TRICK_VIBRATE Invalid Power (300)"));
  // A bail with its damping, speed and animation is set up so that standup has something to undo.
  s->mBailing = 1;
  s->mBailDamping = 3;
  s->mCrouch = 0;
  s->mVelocity = CVector{5, 5, 5};
  s->mAnim = 46;
  TrickScript_Run(s);
  EXPECT_EQ(s->mBailing, 0);
  EXPECT_EQ(s->mBailDamping, 0);
  EXPECT_EQ(s->mAnimCountdown, 4);
  EXPECT_EQ(s->mAnim, 0);
  EXPECT_EQ(s->mVelocity.x, 0);
  EXPECT_EQ(s->mScriptFlag, 0);
}

TEST_F(ScriptTest, RandomJumpTakesOneOfItsTargets) {
  trickw::Script sc;
  sc("random", {L("only")})("points", {1})("end").Label("only")("points", {2})("end");
  for (int i = 0; i < 10; i++) {
    Run(sc);
    EXPECT_EQ(s->mTrickPoints, 2);
  }
  trickw::Script none;
  none("random", {})("points", {1})("end");
  Run(none);
  // With no targets the jump does nothing and the script goes on with the next command.
  EXPECT_EQ(s->mTrickPoints, 1);
  EXPECT_TRUE(Logged("random jump with 0 targets ignored"));
  trickw::Script two;
  two("random", {L("a"), L("b")}).Label("a")("points", {1})("end").Label("b")("points", {2})("end");
  std::set<int> seen;
  // Forty runs leave practically no chance that one of two even choices never comes up. Comparing
  // the whole set also rules out a run that reached neither target and kept the start's 123.
  for (int i = 0; i < 40; i++) {
    Run(two);
    seen.insert(s->mTrickPoints);
  }
  EXPECT_EQ(seen, (std::set<int>{1, 2}));
}

TEST_F(ScriptTest, GosubHoldsOneReturnAddress) {
  // The call to a stores the address of points 7, then the call to b replaces it with that of
  // points 8. The return in b therefore lands on points 8 and the end behind it, and points 7 is
  // never run.
  trickw::Script sc;
  sc("gosub", {L("a")})("points", {7})("end");
  sc.Label("a")("gosub", {L("b")})("points", {8})("end");
  sc.Label("b")("return");
  Run(sc);
  EXPECT_TRUE(Logged("Double nested Gosub"));
  EXPECT_EQ(s->mTrickPoints, 8);  // the second call's address replaced the first
  EXPECT_EQ(s->mScriptReturn, nullptr);

  trickw::Script ok;
  ok("gosub", {L("sub")})("points", {3})("end").Label("sub")("name", {std::string("Sub")})("return");
  Run(ok);
  EXPECT_EQ(s->mTrickPoints, 3);
  EXPECT_STREQ(s->mTrickName, "Sub");

  // A return with nowhere to go ends the script.
  trickw::Script bad;
  bad("return")("points", {5})("end");
  Run(bad);
  EXPECT_TRUE(Logged("No return address from Gosub"));
  EXPECT_EQ(s->mTrickPoints, 123);
  EXPECT_EQ(s->mScriptFlag, 0);
  EXPECT_EQ(s->mScriptEnded, 1);
}

TEST_F(ScriptTest, DamagedScriptsAreEndedNotFollowed) {
  // Each case ends in bytes that cannot be followed, or never yields. The run loop has to log the
  // expected text and end both script and trick, without reading outside the file or looping for
  // ever.
  struct Case {
    const char* what;
    std::function<void(trickw::Script&)> build;
    const char* log;
  };
  const std::vector<Case> cases = {
      {"jump out", [](trickw::Script& sc) { sc("jump", {32000}); }, "jumps outside tricks.bin (32000)"},
      {"jump back", [](trickw::Script& sc) { sc("ifair", {-2})("end"); }, "jumps outside tricks.bin (-2)"},
      {"endless", [](trickw::Script& sc) { sc.Label("l")("points", {1})("jump", {L("l")}); }, "ran without yielding"},
      {"cut", [](trickw::Script& sc) { sc.Byte(TOP_VELOCITY).Word(1); }, "runs past the end of tricks.bin (15)"},
      {"no end", [](trickw::Script& sc) { sc("points", {1}); }, "Trick script outside tricks.bin"},
  };
  for (const Case& c : cases) {
    trickw::Script sc;
    c.build(sc);
    s->mPhysicsState = PHYS_AIR;
    Run(sc);
    EXPECT_EQ(s->mScriptFlag, 0) << c.what;
    EXPECT_EQ(s->mTrickInProgress, 0) << c.what;
    EXPECT_TRUE(Logged(c.log)) << c.what << "\n" << Log();
  }
  // An undefined opcode is reported, stops the trick counting as in progress and is stepped
  // over.
  trickw::Script sc;
  sc.Byte(4)("points", {9})("yield")("end");
  Run(sc);
  EXPECT_TRUE(Logged("Undefined Scrip command or script parse error"));
  EXPECT_TRUE(Logged(" (4) 10 9 0\n"));
  EXPECT_EQ(s->mTrickPoints, 9);
  EXPECT_EQ(s->mTrickInProgress, 0);
  // The script is still active at its yield, which the unload below depends on.
  EXPECT_EQ(s->mScriptFlag, 1);
  // A script left running across an unload ends at its next burst.
  UnloadTricks();
  // The script pointer still leads into the image that was unloaded, so the burst has to end the
  // script without reading through it.
  TrickScript_Run(s);
  EXPECT_EQ(s->mScriptFlag, 0);
}

TEST_F(ScriptTest, TheSampleFileRunsItsTricks) {
  ASSERT_TRUE(Install(SampleFile()));
  s->mTrickButton = 9;
  Pads[0].buttons[PAD_CIRCLE].held = 1;
  StartTrickScript(s, At("melon"));
  // Animate comes before the burst so that the waits see the new frame. The limit of 200 frames
  // turns a script that never ends into a failed check instead of a hanging test.
  for (int frame = 0; frame < 200 && s->mScriptFlag; frame++) {
    if (frame == 50) Pads[0].buttons[PAD_CIRCLE].held = 0;
    s->Animate();
    TrickScript_Run(s);
  }
  EXPECT_EQ(s->mScriptFlag, 0);
  EXPECT_STREQ(s->mTrickName, "Melon");
  // The button is held for the first 50 frames. The hold is reached a little later than the first
  // of them, so at least 40 frames of balance are asked for and not the full 50.
  EXPECT_GE(s->mBalanceTimer, 40 * 4096);
  for (const char* name : {"kickflip", "heelflip", "impossible", "indy", "airwalk", "manual", "grind_5050",
                           "grind_boardslide", "bail_fall", "bail_slam", "axlestall"}) {
    StartTrickScript(s, At(name));
    s->mGrinding = 0;
    s->mSpinRemaining[1] = 0;
    for (int frame = 0; frame < 200 && s->mScriptFlag; frame++) {
      s->Animate();
      // No physics runs here to use up a spin, so it is cleared before each burst; a script
      // waiting on its spin would otherwise never end.
      s->mSpinRemaining[1] = 0;
      TrickScript_Run(s);
    }
    EXPECT_EQ(s->mScriptFlag, 0) << name;
  }
  EXPECT_FALSE(Logged("ASSERT")) << Log();
}

}  // namespace
