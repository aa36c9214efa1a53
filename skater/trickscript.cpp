/*
 * Interprets the byte-coded trick programs held in the trick image, keeping the state of the
 * running script in the skater. StartTrickScript resets that state and sets mScript; each
 * TrickScript_Run then decodes the command at mScript, checks that it lies wholly inside the
 * image, moves the pointer past it and executes it. A jump overwrites the advanced pointer, while
 * a waiting command is put back to be tried again on the next call. Some commands call code that
 * can start another script, which gScriptStarts reveals. Functions marked weak yield to ordinary
 * definitions linked from elsewhere.
 */
#include "skater/trickscript.h"

#include <algorithm>
#include <cstdlib>

#include "Pc/geom.h"
#include "Pc/log.h"
#include "core/gamemain.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "core/util.h"
#include "skater/combo.h"
#include "skater/physics.h"
#include "skater/ruvak.h"
#include "skater/skateranim.h"
#include "skater/trickfile.h"

// The panel's top trick gains points (the HUD panel's own when it has one).
__attribute__((weak)) void Panel_TweakTrick(CRuvak* skater, int points);

namespace {

// Command lengths by opcode: 0 undefined, kText opcode and a text, kRandom a count and that
// many targets, kLipSound the four sound words (and, for the skipper, the menu-name command
// that goes with them).
constexpr int8_t kText = -1;
constexpr int8_t kRandom = -2;
constexpr int8_t kLipSound = -3;
// Lengths include the opcode byte: one word operand makes 3, two make 5 and three make 7, while
// TOP_IF_STATE is 4 because it takes a byte and a word. An opcode added at the end without its
// length here would get 0 and count as undefined.
constexpr int8_t kLength[TOP_COUNT] = {
    //  0  1  2  3  4  5  6  7  8  9
    0, 3, 1, 1, 0, 0, 0, 1, 0, 3,                           // 0
    3, kText, 1, 3, 3, 7, 3, 3, 3, 1,                       // 10
    1, 3, 1, 5, 3, 3, 1, 3, 1, 3,                           // 20
    1, 3, 1, 3, 1, 3, 3, 3, 3, 3,                           // 30
    3, 3, 3, 7, 1, 3, 3, 3, 1, 1,                           // 40
    1, 1, 3, 1, 3, 5, 7, kRandom, 3, 1,                     // 50
    1, 3, 1, 3, 3, 3, 3, 3, 3, 7,                           // 60
    1, 5, 5, 3, 1, 3, 4, 1, 3, kLipSound,                   // 70
    kText, 3, 2, 3, 3, 2, 1, 1, 3,                          // 80
};

// Script starts, so a command can tell that something it called started another script.
uint32_t gScriptStarts;

const uint8_t* ImageEnd() { return GTricks + GTricksSize; }

// Gives 0 for a position outside the image, so the error dumps can look four bytes back and three
// ahead even at its edges.
int ByteAt(const uint8_t* p, int k) {
  const uint8_t* b = p + k;
  return Tricks_Contains(b, 1) ? *b : 0;
}

// Offsets count from the opcode byte, so the first word operand is at 1 and the second at 3.
int16_t Word(const uint8_t* p, int byteOffset) { return Tricks_ReadWord(p + byteOffset); }

// Length of a text from t, NUL included; one past the image end when there is no NUL.
int TextLength(const uint8_t* t) {
  const uint8_t* end = ImageEnd();
  const uint8_t* p = t;
  while (p < end && *p) p++;
  // The added one stands for the NUL: "AB" gives 3. A text without a NUL measures one byte too
  // many for the image, which makes the containment test in TrickScript_Run fail and end the
  // script.
  return static_cast<int>(p - t) + 1;
}

// The script stops as if it had run its end command.
void Finish(CRuvak* s) {
  // Clearing mScriptFlag is what stops TrickScript_Run. mScript keeps its value, so the pointer
  // alone does not tell whether a script is running.
  s->mTrickInProgress = 0;
  s->mScriptFlag = 0;
  s->mScriptEnded = 1;
}

void Refuse(CRuvak* s, const char* why, int value) {
  Log_Printf("Trick script %s (%d): script ended\n", why, value);
  Finish(s);
}

// Sets the script pointer to an image offset; a target outside the image ends the script.
bool Jump(CRuvak* s, int target) {
  // On failure the script has already been ended and mScript is untouched, so a caller only has to
  // return.
  uint8_t* t = Tricks_At(target);
  if (!t) {
    Refuse(s, "jumps outside tricks.bin", target);
    return false;
  }
  s->mScript = t;
  return true;
}

// Used for scripts that are kept for later: a bad target is logged and gives null, but unlike Jump
// it does not end the running script.
const uint8_t* StoredScript(int target) {
  const uint8_t* t = Tricks_At(target);
  if (!t) Log_Printf("Trick script names a script outside tricks.bin (%d)\n", target);
  return t;
}

// Animation 0 from its first frame, after the pending turns.
void StartStandAnim(CRuvak* s) {
  // The turns come first because ApplyPendingTurns looks at the animation and frame that are being
  // left.
  s->ApplyPendingTurns();
  s->mSpeed = 0x10000;
  s->CSuper::RunAnim(0, 0, -1, -1);
}

// Timers carry 12 fraction bits: 8192 is 2 frames, and so is 12287.
int FramesOf(int32_t timer) { return timer >> 12; }

}  // namespace

// --- stand-ins for services still to come (a module that has them replaces these) ---

__attribute__((weak)) void Panel_TweakTrick(CRuvak*, int) {}

__attribute__((weak)) bool CRuvak::IsTrickButtonHeld() {
  // Without the press ring's releases, the pad's own button stands for the trick's.
  if (!mPad) return false;
  switch (mTrickButton) {
    case 9: return mPad->buttons[PAD_CIRCLE].held != 0;
    case 10: return mPad->buttons[PAD_SQUARE].held != 0;
    case 11: return mPad->buttons[PAD_CROSS].held != 0;
    case 12: return mPad->buttons[PAD_TRIANGLE].held != 0;
    case 14: return mPad->buttons[PAD_L2].held != 0;
    case 16: return mPad->buttons[PAD_R2].held != 0;
    // A button code outside the list counts as held, so TOP_HOLD keeps repeating for it, whereas a
    // skater without a pad counts as having let go.
    default: return true;
  }
}

__attribute__((weak)) void CRuvak::ApplyPendingTurns() {
  // This flip is separate from mPendingStanceFlip below. Both toggle the same bit, so if both are
  // due in one call the stance ends as it began.
  if (mAnim == 130 && mFrame > 15 && mR2GroundTrick) {
    mR2GroundTrick = 0;
    mDrawMode ^= SKATER_FLAG_STANCE;
  }
  if (mPendingStanceFlip) {
    mPendingStanceFlip = 0;
    mFlipGrind = 0;
    mDrawMode ^= SKATER_FLAG_STANCE;
  }
  if (mPendingTurnAround) {
    mPendingTurnAround = 0;
    mFlipGrind = 0;
    // Negating forward and side while leaving up alone is a half turn about the up axis. The
    // matrix must get the same turn, so its columns 0 and 2 are negated below and column 1 is
    // kept.
    mForward = CVector{-mForward.x, -mForward.y, -mForward.z};
    mSide = CVector{-mSide.x, -mSide.y, -mSide.z};
    for (int r = 0; r < 3; r++) {
      mOrientation.m[r][0] = static_cast<int16_t>(-mOrientation.m[r][0]);
      mOrientation.m[r][2] = static_cast<int16_t>(-mOrientation.m[r][2]);
    }
  }
}

__attribute__((weak)) void CRuvak::AwardRailGap() {}

// --- the interpreter ---

int TrickScript_CommandLength(const uint8_t* p) {
  // Reads the opcode unchecked, so p must point inside the image; both callers here test that
  // first.
  const int op = *p;
  if (op >= TOP_COUNT) return 0;
  const int len = kLength[op];
  if (len == kText) return 1 + TextLength(p + 1);
  if (len == kRandom) {
    // A count that is cut off by the image end or negative is taken as 0, giving length 3. With 4
    // targets the length is 3 + 8 = 11.
    const int n = Tricks_Contains(p, 3) ? Word(p, 1) : 0;
    return 3 + 2 * std::max(n, 0);
  }
  // The opcode and four words only. When running, a menu name that follows is met as a command of
  // its own and does nothing.
  if (len == kLipSound) return 9;
  return len;
}

const uint8_t* TrickScript_SkipCommand(const uint8_t* p) {
  if (!Tricks_Contains(p, 1)) return nullptr;
  const int op = *p;
  int len = TrickScript_CommandLength(p);
  if (len == 0) {
    Log_Printf("Script Error %d\n", op);
    QASSERT(0, "Undefined Script command or script parse error\n%d %d %d %d >%d< %d %d %d\n", ByteAt(p, -4),
            ByteAt(p, -3), ByteAt(p, -2), ByteAt(p, -1), op, ByteAt(p, 1), ByteAt(p, 2), ByteAt(p, 3));
    // One byte on, as TrickScript_Run also does for an undefined opcode, so both resume at the
    // same place.
    return p + 1;
  }
  // A lip sound is stepped over together with the menu name that follows it in the file, so
  // that this walk and the interpreter agree.
  if (op == TOP_LIP_SOUND && Tricks_Contains(p, 10) && p[9] == TOP_MENU_NAME) len = 9 + 1 + TextLength(p + 10);
  // The image end is itself outside the image, so the next call returns null and a walk that tests
  // for null stops there.
  if (!Tricks_Contains(p, len)) return ImageEnd();
  return p + len;
}

int StepFrameTowards(int current, int target) {
  if (current == target) return current;
  const int gap = std::abs(target - current);
  // The step is never larger than the gap, so the target is not overshot. From 0 to 20 the values
  // are 5, 10, 13, 16, 19, 20.
  const int step = gap > 12 ? 5 : gap < 4 ? 1 : 3;
  return current < target ? current + step : current - step;
}

int TrickScript_ResolveFrame(const CRuvak* s, int n) {
  // Must be tested before the clamp below, which would turn 10001 into the last frame of the
  // animation.
  if (n == TRICK_FRAME_END) return s->mEndFrame;
  if (n >= 0) return std::min(n, s->mFrameCount - 1);
  // A negative operand counts back from the end frame against the playing direction. With -3, an
  // end frame of 20 gives 17 when playing forwards, and an end frame of 0 gives 3 when playing in
  // reverse.
  if (s->mDirection > 0) return std::max(s->mEndFrame + n, 0);
  return std::min(s->mEndFrame - n, s->mFrameCount - 1);
}

bool TrickScript_FrameReached(const CRuvak* s, int n) {
  const int frame = TrickScript_ResolveFrame(s, n);
  // Multiplying by the direction lets one comparison serve both ways: in reverse, frame 4 has
  // passed frame 5 because -4 >= -5. A finished animation also counts as reached, so a wait cannot
  // hang on a frame that will not come.
  return s->mDirection * s->mFrame >= s->mDirection * frame || s->mFinished;
}

void TrickScript_BalanceStep(CRuvak* s, int points) {
  s->mBalanceTimer += GFrameTicksScaled;
  if (s->mBalanceLimit) {
    // The stat scales the limit: at 0 the skater gets 66% of it, at 50 a limit of 100 gives 9950 *
    // 100 / 10000 = 99 frames, and the bail comes when the timer shows 100. A limit of 0 means the
    // balance is not timed out.
    const int64_t allowed = (int64_t(s->GetStat(STAT_LIPBAL)) * 67 + 6600) * s->mBalanceLimit / 10000;
    if (allowed < FramesOf(s->mBalanceTimer)) {
      s->mVelocity.y = 0;
      StartBail(s, s->mLandingBailKind, 0);
      return;
    }
  }
  // Points are scaled by the length of the frame: 4096 ticks pass them unchanged, 2048 pass half,
  // rounded towards zero.
  Panel_TweakTrick(s, static_cast<int>(int64_t(points) * GFrameTicksScaled / 4096));
}

void StartTrickScript(CRuvak* s, const uint8_t* script) {
  // Counted on every start so that TrickScript_Run, which may be further up the call stack, can
  // see that its script has been replaced.
  gScriptStarts++;
  s->mTrickInProgress = 1;
  s->mScriptFlag = 1;
  s->mScriptEnded = 0;
  s->mBalanceLimit = 0;
  s->mBalanceTimer = 0;
  // Drops any return address of the old script, so a TOP_RETURN in the new one cannot lead back
  // into it. Fields not reset here, such as mAnimMode, the spin values and mGravityPercent, carry
  // over from before.
  s->mScriptReturn = nullptr;
  s->mExitScript = nullptr;
  s->mRailOllieScript = nullptr;
  // Not checked here; a pointer outside the image is caught by the first TrickScript_Run, which
  // ends the script.
  s->mScript = script;
  s->mLandingBailKind = 0;
  s->mRailBailKind = 0;
  s->mLandingWindow = 0;
  s->mSpeed = 0x10000;
  // Defaults for a script that reaches TOP_AWARD without setting its own points or name.
  s->mTrickPoints = 123;
  s->mTrickName = "Trick";
  s->mQueuedGroundTrick = 0;
}

void TrickScript_Run(CRuvak* s) {
  for (int count = 0;; count++) {
    // Tested before each command, because a command or something it called may have ended the
    // script.
    if (!s->mScriptFlag) return;
    if (count >= TRICKSCRIPT_MAX_COMMANDS) {
      // A loop without a yield would hold the frame for ever.
      Refuse(s, "ran without yielding", count);
      return;
    }
    const uint8_t* p = s->mScript;
    if (!Tricks_Contains(p, 1)) {
      Log_Printf("Trick script outside tricks.bin: script ended\n");
      Finish(s);
      return;
    }
    const int op = *p;
    const int len = TrickScript_CommandLength(p);
    if (len == 0) {
      Log_Printf("%d %d %d %d (%d) %d %d %d\n", ByteAt(p, -4), ByteAt(p, -3), ByteAt(p, -2), ByteAt(p, -1), op,
                 ByteAt(p, 1), ByteAt(p, 2), ByteAt(p, 3));
      QASSERT(0, "Undefined Scrip command or script parse error");
      // The script is not ended: mScriptFlag stays set and decoding resumes at the next byte.
      // These steps count towards the command limit too.
      s->mTrickInProgress = 0;
      s->mScript = p + 1;
      continue;
    }
    // This covers the whole command, so the cases below read their operands, and TOP_RANDOM its
    // list of targets, without further checks.
    if (!Tricks_Contains(p, len)) {
      Refuse(s, "command runs past the end of tricks.bin", op);
      return;
    }
    const uint8_t* next = p + len;
    // Advanced before the command executes, so a taken jump can simply overwrite it and an untaken
    // one falls through to the next command.
    s->mScript = next;
    const uint32_t starts = gScriptStarts;
    // Set by a command that leaves the loop: repeat moves the pointer back to the command.
    bool repeat = false, yield = false;

    switch (op) {
      case TOP_ANIM:
        // Only records the animation and rewinds the frame; TOP_RESTART is what runs it.
        s->mAnim = static_cast<uint16_t>(Word(p, 1));
        s->mFrame = 0;
        break;
      case TOP_RESTART:
        s->ApplyPendingTurns();
        s->mSpeed = 0x10000;
        s->CSuper::RunAnim(s->mAnim, 0, -1, -1);
        break;
      case TOP_REVERSE: {
        // Start and end change places along with the direction: 0 to 20 forwards becomes 20 to 0
        // in reverse. mFinished is cleared because otherwise later frame waits would pass at once.
        s->mDirection = static_cast<int8_t>(-s->mDirection);
        const int16_t start = s->mStartFrame;
        s->mStartFrame = s->mEndFrame;
        s->mEndFrame = static_cast<int8_t>(start);
        s->mFinished = 0;
        break;
      }
      case TOP_END:
        Finish(s);
        return;
      case TOP_STEP: {
        const int dir = s->mDirection;
        // The operand counts in the playing direction, and the clamps compare in that direction
        // too. In reverse from 20 to 0, a step of 5 at frame 3 gives -2, which is held at 0.
        int frame = s->mFrame + Word(p, 1) * dir;
        if (dir * frame < dir * s->mStartFrame) frame = s->mStartFrame;
        if (dir * frame > dir * s->mEndFrame) frame = s->mEndFrame;
        s->mFrame = static_cast<int16_t>(frame);
        break;
      }
      case TOP_POINTS:
        s->mTrickPoints = Word(p, 1);
        break;
      case TOP_NAME:
        // Points into the image rather than at a copy, so the name lasts only as long as the image
        // stays in place.
        s->mTrickName = reinterpret_cast<const char*>(p + 1);
        break;
      case TOP_AWARD:
        if (s->mPhysicsState == PHYS_RAIL) {
          AwardTrick(s, s->mTrickName, s->mTrickPoints, 1, -1);
        } else {
          // Off a rail, a combo has to be open before the trick is awarded. On a rail none is
          // opened here, and the fourth argument is 1.
          if (!s->mComboOpen) StartCombo(s);
          AwardTrick(s, s->mTrickName, s->mTrickPoints, 0, -1);
        }
        s->mTrickAwarded = 1;
        break;
      case TOP_WAIT:
        repeat = !TrickScript_FrameReached(s, Word(p, 1));
        break;
      case TOP_FREEZE:
        s->mFrozen = Word(p, 1);
        break;
      case TOP_VELOCITY:
        // Operands are whole units and velocities carry 12 fraction bits, so 5 becomes 20480.
        s->mVelocity = CVector{Word(p, 1) * 4096, Word(p, 3) * 4096, Word(p, 5) * 4096};
        break;
      case TOP_WAIT_HELD:
        // Waits for whichever comes first, the release of the button or the frame.
        repeat = s->IsTrickButtonHeld() && !TrickScript_FrameReached(s, Word(p, 1));
        break;
      case TOP_HOLD:
        if (s->IsTrickButtonHeld()) {
          // Each frame the button stays down costs one balance step, which may bail the skater;
          // release lets the script go on.
          TrickScript_BalanceStep(s, Word(p, 1));
          repeat = true;
        }
        break;
      case TOP_IF_HELD:
        if (s->IsTrickButtonHeld() && !Jump(s, Word(p, 1))) return;
        break;
      case TOP_MODE_HOLD:
        s->mAnimMode = 2;
        break;
      case TOP_MODE_ONCE:
        s->mAnimMode = 0;
        break;
      case TOP_JUMP:
        if (!Jump(s, Word(p, 1))) return;
        break;
      case TOP_YIELD:
        yield = true;
        break;
      case TOP_LIP_BALANCE: {
        const int64_t t = FramesOf(s->mBalanceTimer);
        // The bonus grows with the square of the time balanced: after 60 frames a second word of
        // 10 gives 3600 * 10 / 1000 = 36 points, added to the first word scaled by frame time. The
        // command does not wait, so a script that wants it every frame must yield and jump back
        // itself.
        const int64_t points = t * t * Word(p, 3) / 1000 + int64_t(Word(p, 1)) * GFrameTimeFactor / 256;
        TrickScript_BalanceStep(s, static_cast<int>(points));
        break;
      }
      case TOP_BLEND:
        // Mode 3 gets its range from the current frame to the operand's frame, and the low 16 bits
        // of the game clock as its start.
        s->mPingPongFirst = s->mFrame;
        s->mPingPongLast = static_cast<int16_t>(TrickScript_ResolveFrame(s, Word(p, 1)));
        s->mPingPongStart = static_cast<int16_t>(GGameClock);
        s->mAnimMode = 3;
        break;
      case TOP_EXIT_SCRIPT:
        s->mExitScript = StoredScript(Word(p, 1));
        break;
      case TOP_WHILE_GRINDING:
        repeat = s->mGrinding != 0;
        break;
      case TOP_RAIL_FLIP:
        s->mRailFlip = Word(p, 1);
        QASSERT(s->mRailFlip == 1 || s->mRailFlip == -1, "RailFlip must be 1 or -1");
        break;
      case TOP_MODE_BOUNCE:
        s->mAnimMode = 4;
        break;
      case TOP_SPEED:
        // An operand of 30 gives 0x10000, the speed each script starts with; 60 gives twice that.
        s->mSpeed = static_cast<int32_t>(int64_t(Word(p, 1)) * 0x20000 / 60);
        break;
      case TOP_BAIL:
        StartBail(s, 0, 0);
        break;
      case TOP_LIP_SOUND_LOG:
        s->mLipSoundLog = Word(p, 1);
        break;
      case TOP_TRICK_DONE:
        // Only the trick is marked as over; mScriptFlag stays set and the commands after this one
        // still run.
        s->mTrickInProgress = 0;
        break;
      case TOP_TURN:
        // The mask wraps the angle into 0-4095, so -1024 becomes 3072. The axes are taken from the
        // matrix afterwards to keep the two in agreement.
        GeomFloat_RotateMatrixY(Word(p, 1) & 0xFFF, &s->mOrientation);
        s->AxesFromMatrix();
        break;
      case TOP_TOGGLE_STANCE:
        s->mDrawMode ^= SKATER_FLAG_STANCE;
        break;
      case TOP_BALANCE_POINTS:
        s->mBalancePoints = Word(p, 1);
        break;
      case 36: case 37: case 38: case 39: case 40:
        // Opcode 36 tests grind flag 1 and opcode 40 tests flag 5.
        if (GrindFlag(s->mGrindFlags, op - 35) && !Jump(s, Word(p, 1))) return;
        break;
      case TOP_RAIL_SOUND:
        s->mRailSoundVariant = Word(p, 1);
        break;
      case TOP_RAIL_OLLIE_SCRIPT:
        s->mRailOllieScript = StoredScript(Word(p, 1));
        break;
      case TOP_SPIN: {
        const int axis = Word(p, 1);
        // The axis indexes the spin arrays, so other values must not get through.
        if (axis < 0 || axis > 2) {
          Log_Printf("Trick script spin on axis %d ignored\n", axis);
          break;
        }
        s->mSpinRemaining[axis] = Word(p, 3);
        s->mSpinRate[axis] = Word(p, 5);
        // A rate of zero stops the axis altogether. Leaving a remaining angle would keep
        // TOP_WHILE_SPINNING waiting on an axis that does not turn.
        if (s->mSpinRate[axis] == 0) {
          s->mSpinRemaining[axis] = 0;
          s->mSpinMomentum[axis] = 0;
        }
        break;
      }
      case TOP_WHILE_SPINNING:
        repeat = s->mSpinRemaining[0] || s->mSpinRemaining[1] || s->mSpinRemaining[2];
        break;
      case TOP_LANDING_WINDOW:
        s->mLandingWindow = std::abs(int(Word(p, 1)));
        break;
      case TOP_DAMPING:
        s->mBailDamping = Word(p, 1);
        break;
      case TOP_IF_AIR:
        if ((s->mPhysicsState == PHYS_AIR || s->mPhysicsState == PHYS_VERT) && !Jump(s, Word(p, 1))) return;
        break;
      case TOP_SPLAT:
        s->QueueSplat(0, 100);
        break;
      case TOP_STAND_UP:
        s->mBailing = 0;
        s->mBailDamping = 0;
        s->mAnimCountdown = 4;
        // The crouch survives only if the skater was crouched and square is still down; otherwise
        // it is dropped and the standing animation starts.
        if (s->mCrouch && s->mPad && s->mPad->buttons[PAD_SQUARE].held) {
          s->CSuper::RunAnim(8, 0, 26, 19);
        } else {
          s->mCrouch = 0;
          StartStandAnim(s);
        }
        s->mVelocity = CVector{0, 0, 0};
        s->ClearBoardPartBits();
        break;
      case TOP_HIDE_BOARD:
        s->ClearBoardPartBits();
        break;
      case TOP_SHOW_BOARD:
        s->SetBoardPartBits();
        break;
      case TOP_IF_GRIND7: {
        const bool set = GrindFlag(s->mGrindFlags, 7);
        // The flag is cleared as it is read, whether or not the jump is taken, so one setting of
        // it passes one test.
        s->mGrindFlags &= ~(1u << 7);
        if (set && !Jump(s, Word(p, 1))) return;
        break;
      }
      case TOP_FLIP_STANCE:
        s->mPendingStanceFlip = 1;
        break;
      case TOP_SOUND:
        SFX_Play(Word(p, 1), 8192, 0);
        break;
      case TOP_SOUND_VOLUME:
        SFX_Play(Word(p, 1), Word(p, 3), 0);
        break;
      case TOP_SOUND_PITCH:
        SFX_Play(Word(p, 1), Word(p, 3), Word(p, 5));
        break;
      case TOP_RANDOM: {
        const int n = Word(p, 1);
        // With no targets there is nothing to jump to: the script goes on.
        if (n < 1) {
          Log_Printf("Trick script random jump with %d targets ignored\n", n);
          break;
        }
        // With 3 targets, a draw of 2 reads the word at offset 7, the last in a command of 9
        // bytes.
        if (!Jump(s, Word(p, 3 + 2 * Util_Random(n)))) return;
        break;
      }
      case TOP_IF_SWITCH:
        if (s->RidesSwitch() && !Jump(s, Word(p, 1))) return;
        break;
      case TOP_LOCK_SPIN:
        s->mSpinLock = 1;
        break;
      case TOP_UNLOCK_SPIN:
        s->mSpinLock = 0;
        break;
      case TOP_GOSUB:
        QASSERT(s->mScriptReturn == nullptr, "Double nested Gosub");
        // There is a single return slot, so subroutines go one level deep; TOP_RETURN empties it
        // for the next TOP_GOSUB.
        s->mScriptReturn = next;
        if (!Jump(s, Word(p, 1))) return;
        break;
      case TOP_RETURN:
        QASSERT(s->mScriptReturn != nullptr, "No return address from Gosub");
        if (!s->mScriptReturn) {
          // Nowhere to go back to: the script ends rather than run from nowhere.
          Finish(s);
          return;
        }
        s->mScript = s->mScriptReturn;
        s->mScriptReturn = nullptr;
        break;
      case TOP_RAIL_BAIL:
        s->mRailBailKind = Word(p, 1);
        break;
      case TOP_LANDING_BAIL:
        s->mLandingBailKind = Word(p, 1);
        break;
      case TOP_IF_GRIND6:
        if (GrindFlag(s->mGrindFlags, 6) && !Jump(s, Word(p, 1))) return;
        break;
      case TOP_SHIFT: {
        CVector v{s->mSide.x, 0, s->mSide.z};
        // The components are halved together, which keeps the direction: (30000, 0, 8000) becomes
        // (15000, 0, 4000). The height was already zeroed, so the shift is level.
        while (std::abs(v.x) > 26754 || std::abs(v.y) > 26754 || std::abs(v.z) > 26754)
          v = CVector{v.x / 2, v.y / 2, v.z / 2};
        const int d = Word(p, 1);
        s->mPos[0] += v.x * d;
        s->mPos[1] += v.y * d;
        s->mPos[2] += v.z * d;
        break;
      }
      case TOP_IF_STANCE:
        if (s->IsStance() && !Jump(s, Word(p, 1))) return;
        break;
      case TOP_GRAVITY:
        s->mGravityPercent = Word(p, 1);
        break;
      case TOP_VIBRATE: {
        const int motor = Word(p, 3), power = Word(p, 5);
        QASSERT(motor == 0 || motor == 1, "TRICK_VIBRATE Motor (%d) not 0 or 1", motor);
        QASSERT(power >= 0 && power <= 255, "TRICK_VIBRATE Invalid Power (%d) ", power);
        VibratePad(s, std::abs(int(Word(p, 1))), motor, power);
        break;
      }
      case TOP_DUST:
        s->mDust.Start(s->mTerrain, DUST_BAIL);
        break;
      case TOP_IF_FASTER: {
        const int32_t v[3] = {s->mVelocity.x, s->mVelocity.y, s->mVelocity.z};
        // Compares whole units, and a speed equal to the operand does not jump.
        if ((Physics_Speed(v) >> 12) > Word(p, 1) && !Jump(s, Word(p, 3))) return;
        break;
      }
      case TOP_IF_FRAME:
        if (TrickScript_FrameReached(s, Word(p, 1)) && !Jump(s, Word(p, 3))) return;
        break;
      case TOP_HANDPLANT:
        // This is the limit that TrickScript_BalanceStep enforces, and the timer restarts so that
        // earlier balancing does not count against it.
        s->mBalanceLimit = Word(p, 1);
        s->mBalanceTimer = 0;
        // Sideways motion is dropped and the vertical speed is reversed for the way back.
        s->mVelocity = CVector{0, -s->mVelocity.y, 0};
        s->mGrinding = 0;
        s->mPhysicsState = PHYS_HANDPLANT;
        s->mPos[0] = s->mPlantPos.x + 30 * s->mUp.x;
        s->mPos[1] = s->mPlantPos.y + 30 * s->mUp.y;
        s->mPos[2] = s->mPlantPos.z + 30 * s->mUp.z;
        s->AwardRailGap();
        s->mImpactGuard = 0;
        s->mTrickInProgress = 0;
        break;
      case TOP_LAND:
        s->mLeftGround = 0;
        SetPhysicsState(s, PHYS_GROUND);
        s->mTrickAwarded = 1;
        LandCombo(s);
        // The longer the balance, the higher the vertical speed: 60 frames give 60 * 3 / 2 + 40 =
        // 130 units, none gives 40.
        s->mVelocity.y = ((FramesOf(s->mBalanceTimer) * 3) / 2 + 40) * 4096;
        break;
      case TOP_IF_BACKWARDS:
        // The threshold lies below zero, so a skater standing still does not count as moving
        // backwards.
        if (Geom_DotProduct(s->mForward, s->mVelocity) < -2048 && !Jump(s, Word(p, 1))) return;
        break;
      case TOP_IF_STATE:
        // The state is a single byte here, which puts the target word at offset 2.
        if (s->mPhysicsState == p[1] && !Jump(s, Word(p, 2))) return;
        break;
      case TOP_TURN_AROUND:
        s->mPendingTurnAround = 1;
        break;
      case TOP_IF_NOLLIE:
        if (s->mNollie[2]) {
          // Used up by the test, so a later TOP_IF_NOLLIE fails until the value is set again.
          s->mNollie[2] = 0;
          if (!Jump(s, Word(p, 1))) return;
        }
        break;
      case TOP_LIP_SOUND: {
        const int kind = s->mRailKind;
        if (kind < 0 || kind > 3) {
          Log_Printf("Lip sound for rail kind %d not played\n", kind);
          break;
        }
        // The rail kind picks one of the four words: kind 2 reads offset 5.
        SFX_Play(Word(p, 1 + 2 * kind), 8192, 0);
        if (s->mLipSoundLog)
          Log_Printf("TRICK_LIPSND %d,%d,%d,%d (%d)\n", Word(p, 1), Word(p, 3), Word(p, 5), Word(p, 7), kind);
        break;
      }
      // No effect while a script runs; their lengths still matter so that the pointer passes over
      // their data.
      case TOP_MENU_NAME:
      case TOP_COST:
      case TOP_CATEGORY:
        break;
      case TOP_MANUAL:
        s->mManual = p[1];
        if (s->mOllieCount == 0) s->mCleanLanding = 0;
        break;
      case TOP_IF_GROUND_MANUAL:
        if (s->mStartedOnGround && !Jump(s, Word(p, 1))) return;
        break;
      case TOP_MANUAL_BALANCE:
        s->mManualFriction = Word(p, 1);
        break;
      case TOP_NOLLIE:
        s->mNollie[2] = p[1];
        break;
      case TOP_CROUCH_OR_STAND:
        if (s->mCrouch)
          s->CSuper::RunAnim(8, 19, 26, 19);
        else
          StartStandAnim(s);
        break;
      case TOP_FLIP_GRIND:
        s->mFlipGrind = 1;
        break;
      default:
        break;
    }
    // A command that started another script (a bail, a landing) hands the frame to it.
    if (gScriptStarts != starts) return;
    // Must follow the check above: TOP_HOLD asks to repeat even if its balance step bailed, and
    // restoring p would then overwrite the bail's script.
    if (repeat) {
      s->mScript = p;
      return;
    }
    // mScript is already past the yield, so the next call starts with the following command.
    if (yield) return;
  }
}
