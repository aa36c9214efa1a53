/*
 * Carries the skater through a grind, from the catch along the linked rail nodes and back into the
 * air. UpdateRailCatch turns a found catch point into a grind through StartGrind, which places the
 * skater, picks a trick from how the board meets the rail and sets PHYS_RAIL. DoPhysicsOnRail then
 * projects the motion onto the current segment, steps across nodes, stands the skater upright and
 * lets Balance lean the body or end the ride. LeaveRail returns to the air and sets the timers
 * that hold off the next catch. Lengths and unit vectors use 4096 as one, y grows downward, and
 * mRailDirection points against the travel.
 */
#include "skater/grind.h"

#include <cstdlib>
#include <cstring>

#include "Pc/geom.h"
#include "Pc/log.h"
#include "core/gamemain.h"
#include "core/gameservices.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "core/spool.h"
#include "core/util.h"
#include "modes/career.h"
#include "objects/blood.h"
#include "objects/trigcmd.h"
#include "objects/trigger.h"
#include "render/hierarchy.h"
#include "render/m3dcolij.h"
#include "skater/air.h"
#include "skater/combo.h"
#include "skater/ground.h"
#include "skater/physics.h"
#include "skater/rail.h"
#include "skater/ruvak.h"
#include "skater/skateranim.h"
#include "skater/trickfile.h"
#include "skater/trickscript.h"

using namespace skaterphys;

class CItem;

// Services of the trick objects, the trick input and the network game that their own modules
// provide; until they do, these stand in.
QV_WEAK void TrickOb_TrickedOnItem(CItem* item, CRuvak* skater, int n);
QV_WEAK void NETGAME_NoteBloodSplash(CRuvak* skater);

QV_WEAK void TrickOb_TrickedOnItem(CItem*, CRuvak*, int) {}
QV_WEAK void NETGAME_NoteBloodSplash(CRuvak*) {}
QV_WEAK void CRuvak::MatchTricks() {}
QV_WEAK void AddBalancePoints(CRuvak* skater, int) { AddBalancePoints(skater); }

namespace {

constexpr int32_t kUnit = 4096;
constexpr int32_t kRailHeight = 25 * kUnit;  // the skater rides this far above the rail
// This is 163840, so it adds 40 to the time that the balance formulas read after shifting down by
// 12.
constexpr int32_t kTenFrames = 0x28000;
constexpr int kGameCareer = 1;
constexpr int kGameGraffiti = 8;

CVector NodePos(int node) {
  CVector p{0, 0, 0};
  Trig_GetPosition(&p, node);
  return p;
}

// The products are taken in 64 bits because a position or speed times a 4096-scaled factor can
// exceed 32 bits. The division truncates toward zero.
CVector Scale(const CVector& v, int64_t num, int64_t den) {
  return CVector{static_cast<int32_t>(v.x * num / den), static_cast<int32_t>(v.y * num / den),
                 static_cast<int32_t>(v.z * num / den)};
}

int32_t Component(const CVector& v, int k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; }

// The rail step divides by this component of a unit direction. The largest one is at least about
// 2365 of 4096, so the divisor cannot be zero and the rounding stays small.
int MajorAxis(const CVector& r) {
  const int32_t ax = std::abs(r.x), ay = std::abs(r.y), az = std::abs(r.z);
  if (ax >= ay && ax >= az) return 0;
  return ay >= az ? 1 : 2;
}

// The unit direction from one node to the next.
CVector SegmentDirection(int from, int to) {
  CVector r = NodePos(to) - NodePos(from);
  M3dUtils_ShrinkVector(&r);
  return r;
}

// Turns the skater about its facing axis.
void Roll(CRuvak* s, int32_t angle) {
  s->mUp = RotateAbout(s->mUp, s->mForward, angle);
  s->mSide = RotateAbout(s->mSide, s->mForward, angle);
  M3dUtils_ShrinkVector(&s->mUp);
  M3dUtils_ShrinkVector(&s->mSide);
  s->MatrixFromAxes();
}

bool Flag(const CRuvak* s, int n) { return (s->mGrindFlags >> n) & 1u; }
void SetFlag(CRuvak* s, int n, bool on) {
  if (on)
    s->mGrindFlags |= 1u << n;
  else
    s->mGrindFlags &= ~(1u << n);
}

// Both cheats can be on at once and then multiply: 13000 becomes 19500, then 9750.
int32_t RailGravity() {
  int32_t g = 13000;
  if (Career_IsCheatOn(CHEAT_SIM)) g = g * 150 / 100;
  if (Career_IsCheatOn(CHEAT_MOON)) g = g * 50 / 100;
  return g;
}

// Whether the running animation is within the trick's landing window of its end frame.
bool InLandingWindow(const CRuvak* s) {
  // Frames left are counted in the direction the animation plays. Playing forward at frame 17 of
  // 20 leaves 3, which passes with a window of 4. A frame past the end gives a negative count and
  // passes too.
  const int w = s->mLandingWindow;
  if (w <= 0) return false;
  const int left = s->mDirection < 0 ? s->mFrame - s->mEndFrame : s->mEndFrame - s->mFrame;
  return left <= w;
}

// A trick still running when the rail is caught: its script has not ended, or a script spin is
// not close to a whole turn.
bool CaughtMidTrick(const CRuvak* s) {
  if (s->mTrickInProgress && !s->mScriptEnded) return true;
  if (!s->mScriptSpinTurns) return false;
  // 4096 is a whole turn, so the mask drops completed turns. With a positive rate, 4296 leaves 200
  // and counts as finished, while 3896 is still short of the turn and counts as mid-trick.
  const int32_t a = s->mScriptSpinAngle & 0xFFF;
  return s->mScriptSpinRate > 0 ? a > 300 : a < 3796;
}

// The first of a node's first two links that is a trick object or goal object node, 0 none.
int TrickObjectLink(int node) {
  const int count = Rail_GetNumLinks(node);
  for (int i = 0; i < count && i < 2; i++) {
    const int link = Rail_GetLink(node, i);
    const int type = Trig_NodeType(link);
    if (link && (type == TRIG_TRICKOB || type == TRIG_GOALOB)) return link;
  }
  return 0;
}

// Walks back from a node along the previous rail nodes to the first linked to a trick object;
// railNode (when given) is that rail node.
int TrickObjectLinkBack(int node, int* railNode = nullptr) {
  // The step limit and the test for the starting node end the walk on a rail whose nodes form a
  // loop.
  int m = node;
  for (int steps = 0; m && steps < NumNodes; steps++) {
    if (const int link = TrickObjectLink(m)) {
      if (railNode) *railNode = m;
      return link;
    }
    m = Rail_FindPrevNode(m);
    if (m == node) break;
  }
  return 0;
}

// The gap id of the first gap command in the command list of the trigger with a checksum,
// -1 when there is none.
int GapIdOfTrigger(int32_t checksum) {
  if (!pTrigFile) return -1;
  for (const STrigEntry* e = pTrigEntries; e; e = e->next) {
    // Several entries may share a checksum, so one without a gap command does not end the search;
    // the next match is tried.
    if (e->checksum != checksum || !e->commands) continue;
    const uint16_t* p = e->commands;
    for (int steps = 0; p && steps < 4096; steps++) {
      if (!Trig_InFile(p, 2)) break;
      CTrigReader r(pTrigFile, reinterpret_cast<const uint8_t*>(p), pTrigFile + TrigFileSize);
      const uint16_t op = r.Word();
      if (op == 0xFFFF) break;
      // The gap command holds a long and then the id as a signed word. The long has to be read to
      // reach the id, and a read past the file gives -1.
      if (op == 201) {
        r.Long();
        const int id = static_cast<int16_t>(r.Word());
        return r.Ok() ? id : -1;
      }
      p = SkipCommand(p);
    }
  }
  return -1;
}

void PlayCatchSound(CRuvak* s) {
  const int variant = s->mRailSoundVariant;
  switch (s->mRailKind) {
    case 0: SFX_Play(5, 8192, 0); break;
    case 1: SFX_Play(variant ? 213 : 214, 8192, 0); break;
    case 2: SFX_Play(200, 8192, 0); break;
    case 3: SFX_Play(variant ? 215 : 214, 8192, 0); break;
    default: QASSERT(0, "Unknown rail type in StartGrind"); break;
  }
}

// Drops the skater from a ledge rail onto the ledge's top, true when there was one to land on.
bool DropOntoLedge(CRuvak* s, int32_t balance) {
  const CVector p = Pos(s);
  const CVector out = s->mSide * (balance > 0 ? 20 : -20);
  const CVector top = p + out + CVector{0, -40 * kUnit, 0};
  SCollisionLine line;
  // This first line only feeds the log. The second, from 40 units above the skater's height to 40
  // below it, decides whether there is a ledge top.
  if (SkaterLine(p, top, &line)) Log_Printf("Hit something above the ledge\n");
  if (!SkaterLine(top, top + CVector{0, 80 * kUnit, 0}, &line)) return false;
  Log_Printf("Hit something below the ledge\n");
  // 512 is an eighth of a turn and 3584 is the same angle the other way, so the roll follows the
  // side of the fall.
  Roll(s, balance > 0 ? 3584 : 512);
  memcpy(s->mSurfaceNormal, line.hitNormal, sizeof(s->mSurfaceNormal));
  s->mUprightCount = 0;
  s->mVelocity = Scale(-s->mForward, Speed(s->mVelocity), kUnit);
  SetPos(s, line.hitPoint + s->mUp * 30);
  // LeaveRail would start a pending exit script, so it is cleared first. LeaveRail also sets
  // PHYS_AIR, which is why the ground state is set after it.
  s->mExitScript = nullptr;
  s->LeaveRail();
  SetPhysicsState(s, PHYS_GROUND);
  return true;
}

// Step 5 of the rail step: balance, the pad's correction and losing it. False when the skater
// came off the rail.
bool Balance(CRuvak* s, const CVector& segment) {
  const int R = s->GetStat(STAT_RAILBAL);
  const int32_t T = s->mStateTime;
  int32_t& B = s->mRailBalance;
  int32_t& S = s->mRailBalanceSpeed;
  // A higher stat enlarges both divisors and slows the fall. R = 100 gives den 80 and k 61; at
  // time 0 and a nominal frame factor of 256, a lean of 610 grows by 610 / 61 * 60 / 80 = 7 a
  // step. Time on the rail raises the 60, so long grinds get harder.
  const int32_t den = (R + 300) * 2000 / 10000;
  const int32_t k = (R * 2100 + 400000) / 10000;
  const int32_t time = (T >> 12) + 60;
  if (den > 0 && k > 0) {
    B += static_cast<int32_t>((int64_t{B / k} * time / den * GFrameTimeFactor) >> 8);
    B += static_cast<int32_t>((int64_t{time} * S / den * GFrameTimeFactor) >> 8);
  }
  const int32_t mag = std::abs(S);
  // Random drift of up to about a twentieth of the current speed either way, so the lean does not
  // grow evenly.
  S += (Util_Random(mag) - mag / 2) / 10;
  if (GCheatPerfectBalance) B = 0;

  const bool left = Held(s, PAD_LEFT) || s->mStickX < -40;
  const bool right = Held(s, PAD_RIGHT) || s->mStickX > 40;
  // StartGrind clears this flag. Until the pad has been neutral once, the direction that chose the
  // grind trick does not push the balance as well.
  if (!Held(s, PAD_LEFT) && !Held(s, PAD_RIGHT) && s->mStickX >= -40 && s->mStickX <= 40) s->mInputReleased = 1;
  const int32_t step = ((20 * GFrameTimeFactor) >> 8) * s->mRailFlip;
  if (s->mInputReleased && (left || right)) {
    S += left ? -step : step;
  } else if (std::abs(S) < (200 - R) * 1000 / 10000) {
    S = Util_Random((800000 - 3300 * R) / 10000) + (3300 * R - 800000) / 20000;
  }

  if (std::abs(B) > 4000) {
    const int32_t balance = B;
    // Fallen off: the next grind starts level again.
    B = 0;
    S = 0;
    const int32_t along = Geom_DotProduct(s->mVelocity, segment);
    // The XOR is negative when an odd number of its terms are. mLedgeSide 1 makes the middle term
    // negative and 2 does not, so with mLedgeSide 1 and travel along the segment's direction a
    // positive lean drops onto the ledge. If no top is found there, the bail below follows.
    if (s->mLedgeSide && ((balance ^ (s->mLedgeSide - 2) ^ along) < 0) && DropOntoLedge(s, balance)) return false;
    StartBail(s, s->mRailBailKind, 0);
    s->mRailBailKind = 0;
    s->mRailBails++;
    s->mGrinding = 0;
    s->mNoMove = 0;
    return false;
  }
  // The rail step has just stood the skater upright, so this roll shows the whole lean and does
  // not add to last frame's. At the limit of 4000 it is 400, about 35 degrees.
  if (B / 10) Roll(s, B / 10);
  return true;
}

}  // namespace

// Packs the choice into bits: side 1, along 2, crosses 4, stance 8, and the direction from 16 up.
// Side and along with direction 3 give 1 + 2 + 48 = 51. Direction 8 with all four set gives 143,
// inside the table of 208.
int Grind_TrickNumber(bool side, bool crosses, bool along, bool stance, int direction, bool flipGrind) {
  if (flipGrind) {
    crosses = !crosses;
    stance = !stance;
  }
  return (side ? 1 : 0) + 4 * (crosses ? 1 : 0) + 16 * direction + 8 * (stance ? 1 : 0) + 2 * (along ? 1 : 0);
}

int Grind_DirectionCode(const CRuvak* s) {
  // Indexed by up 1, down 2, left 4, right 8. Opposite presses resolve to down over up and to
  // right over left, so up with left gives code 5, and left with right gives 4, the same as right
  // alone.
  static const int kCodes[16] = {0, 1, 2, 2, 3, 5, 7, 7, 4, 6, 8, 8, 4, 6, 8, 8};
  int bits = 0;
  if (Held(s, PAD_UP) || s->mStickY < -40) bits |= 1;
  if (Held(s, PAD_DOWN) || s->mStickY > 40) bits |= 2;
  if (Held(s, PAD_LEFT) || s->mStickX < -40) bits |= 4;
  if (Held(s, PAD_RIGHT) || s->mStickX > 40) bits |= 8;
  return kCodes[bits];
}

// ---- the catch ----

void CRuvak::UpdateRailCatch() {
  // Runs the search for a catch point first, then decides whether to use it. A point that is not
  // taken is cleared at the end, except where a return comes earlier.
  Rail_FindCatch(this);
  const bool button = Held(this, PAD_TRIANGLE);
  if (mGrinding && !button) mJumpLock = 0;
  if (mRailRecatchLock > 0) mRailRecatchLock--;

  if (mDontStickTimer > 0) {
    Log_Printf("%d: mDon't StickTimer = %d\n", GGameClock, mDontStickTimer);
    mGrinding = 0;
    mNoMove = 0;
    mDontStickTimer--;
    // A point found now is not kept: a later frame would put the skater back on it.
    mRailCandidate = 0;
    return;
  }

  // Positive y is down: a skater falling back along a vert face does not catch a rail.
  const bool vertDown = mPhysicsState == PHYS_VERT && mVelocity.y > 0;
  if (button && !mBailing && !vertDown && !mGrindLock) {
    if (!mRailCandidate) return;
    if (!mGrinding) {
      mDontStickTimer = 0;
      // From the ground, earlier half turns are not part of this grind, so both counts restart. A
      // catch from the air keeps them.
      if (mPhysicsState == PHYS_GROUND || mPhysicsState == PHYS_STOPPED) {
        mHalfTurns = 0;
        mOllieCount = 0;
      }
      if (CaughtMidTrick(this)) {
        if (!InLandingWindow(this)) {
          StartBail(this, mRailBailKind, 0);
          mRailBailKind = 0;
          mMidTrickCatches++;
          return;
        }
      }
      if (mTrickInProgress) mTrickAwarded = 1;
      // Going up with the board steep: the up axis is close to horizontal and the forward axis,
      // which points away from the travel, leans downward.
      const bool lip = mVelocity.y < 0 && mUp.y >= -2999 && mUp.y <= 2999 && mForward.y > 2048 &&
                       mOrientation.m[1][1] >= -1499 && mOrientation.m[1][1] <= 1499 && mSide.y >= -2047 &&
                       mSide.y <= 2047;
      MatchTricks();
      // Without an open combo the grind does not start, and the point is dropped below.
      if (mComboOpen) {
        StartGrind(this, lip ? 1 : 0);
        return;
      }
    }
  }
  mRailCandidate = 0;
}

// Numbers outside the table are refused before the lookup, and an entry without a script leaves
// the running trick as it is.
void StartGrindTrick(CRuvak* s, int n) {
  if (n < 0 || n >= GRIND_TRICKS) {
    QASSERT(0, "Invalid grind Trick %d\n", n);
    return;
  }
  if (const uint8_t* script = Tricks_GrindScript(n)) StartTrickScript(s, script);
}

void StartGrind(CRuvak* s, int fromLip) {
  // The direction of motion along the rail (the travel direction points the other way).
  const CVector d = -s->mRailDirection;
  if (fromLip) {
    s->mPendingStanceFlip = 0;
    s->mPendingTurnAround = 0;
    for (int32_t& m : s->mSpinMomentum) m = 0;
  }
  s->mInputReleased = 0;
  // The catch point lies on the rail; subtracting from y puts the skater 25 units above it.
  const CVector at = s->mRailCatchPoint - CVector{0, kRailHeight, 0};
  SetPos(s, at);
  s->mRailCandidate = 0;
  s->mGrinding = 1;
  s->mNoMove = 1;
  s->mLastPointPos = at;
  // The first rail step recognises itself by comparing mOldPos with this position, and may then
  // choose which way the skater faces.
  s->mRailStartPos[0] = s->mRailStartPos[1] = at;

  // The rail time counts the time on the rail: it starts afresh with every grind.
  if (s->mPhysicsState != PHYS_RAIL) s->mStateTime = 0;
  // Catching the same rail again starts the time 40 higher, so the balance factor begins at 100
  // where a new rail begins at 60. On a different rail the time drops by the same amount, but not
  // below 0.
  if (s->mCurrentRail == s->mLastLeftRail) {
    s->mStateTime += kTenFrames;
  } else {
    s->mStateTime -= kTenFrames;
    if (s->mStateTime < 0) s->mStateTime = 0;
    s->mLastLeftRail = s->mCurrentRail;
    s->mRailBalanceSpeed = 0;
  }
  const int R = s->GetStat(STAT_RAILBAL);
  const int32_t den = (R + 300) * 2000 / 10000;
  const int32_t speed = Speed(s->mVelocity) >> 12;
  // Speed at the catch sets how fast the balance starts to tip. With R = 100, 100 units of speed
  // and time 0: 20 * 100 / 100 * 60 / 80 = 15. The integer divisions run left to right, so their
  // order matters.
  if (den > 0)
    s->mRailBalanceSpeed = (500000 - R * 3000) / 10000 * speed / 100 * ((s->mStateTime >> 12) + 60) / den;
  s->mTrickInProgress = 1;

  // How the board meets the rail.
  const int32_t t = Geom_DotProduct(d, s->mForward);
  const int32_t sd = Geom_DotProduct(d, s->mSide);
  const CVector a = NodePos(s->mCurrentRailSegemnt);
  CVector w = s->mRailCatchPoint - a;
  // A catch exactly on the node gives a zero vector, which has no direction, so the next node
  // supplies it.
  if (w == CVector{0, 0, 0}) w = NodePos(Rail_GetNextNode(s->mCurrentRailSegemnt)) - a;
  CVector perp{w.z, 0, -w.x};
  M3dUtils_ShrinkVector(&perp);
  const int32_t u = Geom_DotProduct(d, perp);
  // Side and stance are read once per rail. Hopping back onto the same rail keeps the side found
  // at the first catch.
  if (s->mCurrentRail != s->mLastGroundRail) {
    SetFlag(s, GRINDFLAG_SIDE, u > 0);
    SetFlag(s, GRINDFLAG_STANCE, s->IsStance());
    SetFlag(s, GRINDFLAG_STANCE_CHANGED, Flag(s, GRINDFLAG_SIDE) != Flag(s, GRINDFLAG_STANCE));
  }
  // 2867 is 0.7 of 4096, so the board counts as along the rail up to about 45 degrees from it. In
  // that case crosses tells whether the facing points with the motion; otherwise it tells which
  // side leads, mirrored by stance.
  const bool along = std::abs(sd) < 2867;
  bool crosses = along ? t > 0 : (s->IsStance() ? -sd : sd) < 0;
  s->mLastGroundRail = s->mCurrentRail;

  const int direction = Grind_DirectionCode(s);
  const int side = Flag(s, GRINDFLAG_SIDE) ? 1 : 0;
  int lipSide = 0;
  // With mRailSign 1 the shifted term is 0 for mLedgeSide 1 and 1 for mLedgeSide 2; with -1 the
  // two swap. The skater's side then toggles the result.
  if (s->mLedgeSide) lipSide = (((1 - s->mRailSign) ^ s->mLedgeSide) >> 1) ^ side;
  s->mRailFlip = 1;
  s->mRailSoundVariant = 0;

  const bool queued = s->mQueuedGrindTrick != 0;
  const bool stale = GGameClock - s->mQueuedGrindTime >= 30;
  // A queued trick wins only if it is less than 30 clock ticks old and, unless the catch came off
  // a lip, has no override set.
  const bool own = !queued || stale || (!fromLip && s->mQueuedGrindOverride);
  bool stance = Flag(s, GRINDFLAG_STANCE);
  const int trick = Grind_TrickNumber(side, crosses, along, stance, direction, s->mFlipGrind != 0);
  // Grind_TrickNumber has already applied the flip to its own copies. The locals are toggled after
  // that call so that the flags match the chosen trick without flipping it twice.
  if (own && s->mFlipGrind) {
    crosses = !crosses;
    stance = !stance;
  }
  SetFlag(s, GRINDFLAG_STANCE, stance);
  SetFlag(s, GRINDFLAG_CROSSES, crosses);
  SetFlag(s, GRINDFLAG_ALONG, along);
  SetFlag(s, GRINDFLAG_LIP_SIDE, lipSide != 0);
  SetFlag(s, GRINDFLAG_LEDGE, s->mLedgeSide != 0);
  if (own) {
    StartGrindTrick(s, trick);
  } else {
    s->mTrickButton = 12;
    s->mTrickPressTime = s->mQueuedGrindTime;
    if (const uint8_t* script = Tricks_At(s->mQueuedGrindTrick)) StartTrickScript(s, script);
    s->mQueuedGrindTrick = 0;
    s->mQueuedGrindTime = 0;
    s->mQueuedGrindOverride = 0;
  }

  // The script's first commands run now and may end the grind, so the sound, the state and the
  // velocity wait until that is known.
  if (s->mScriptFlag && s->mScript) TrickScript_Run(s);
  if (!s->mGrinding) return;

  PlayCatchSound(s);
  SetPhysicsState(s, PHYS_RAIL);
  const int32_t keep = Geom_DotProduct(s->mVelocity, d);
  // Keeps the speed along the rail and drops the rest, then adds a push: a speed stat of 100 gives
  // 100 / 10 = 10 units, and a stat of 0 gives 5.
  s->mVelocity = Scale(d, keep, kUnit) + Scale(d, int64_t{s->GetStat(STAT_SPEED) + 100} * 5000 / 10000, 10);
}

// ---- riding the rail ----

void DoPhysicsOnRail(CRuvak* s) {
  s->mLastGrindTime = GGameClock;
  s->mManualBalance[0] = 0;
  VibratePad(s, 2, 0, 1);
  if (s->mRailSoundVariant) s->GrindSparks();
  s->mAcceleration = CVector{0, 0, 0};
  const CVector gravity{0, RailGravity(), 0};
  s->UpdateRailPoints();

  bool changed = false;
  CVector r{kUnit, 0, 0};
  int32_t v = 0;
  for (int pass = 0;; pass++) {
    // A fast skater may cross several short segments in one step. After five crossings the ride
    // ends, which also bounds the loop.
    if (pass == 5) {
      s->LeaveRail();
      return;
    }
    const int node = s->mCurrentRailSegemnt;
    if (!node) {
      QASSERT(0, "Null mCurrentRailSegemnt\n");
      s->LeaveRail();
      return;
    }
    s->CreditRailTrickObject(node);
    const int next = Rail_GetNextNode(node);
    if (!next) {
      QASSERT(0, "No rail segment when one expected\n");
      s->LeaveRail();
      return;
    }
    const CVector A = NodePos(node), B = NodePos(next);
    r = B - A;
    M3dUtils_ShrinkVector(&r);
    const int k = MajorAxis(r);

    v = Geom_DotProduct(r, s->mVelocity);
    if (pass == 0) {
      s->mAcceleration += gravity;
      // A standstill would stay at zero on a level rail, where the push below multiplies, so it
      // gets a small start speed.
      if (v == 0) v = 1000;
      if (std::abs(v) < 60000) {
        if (r.y > 0)
          v += 2000;
        else if (r.y < 0)
          v -= 2000;
        else
          v = v * 5 / 4;
      }
    }
    // Velocity and acceleration are projected again on each segment, so after a corner they follow
    // the new direction.
    s->mAcceleration = Scale(r, Geom_DotProduct(r, s->mAcceleration), kUnit);
    s->mVelocity = Scale(r, v, kUnit);

    const int32_t rk = Component(r, k);
    const CVector p = Pos(s);
    // F is the distance from node A after this step. With the skater 40 units along an x-aligned
    // segment and v at 8192, F is 40 * 4096 + 8192 = 172032, or 42 units. Below 0 the skater has
    // passed A; above L, node B.
    int64_t F = v + int64_t{(Component(p, k) - Component(A, k)) / rk} * kUnit;
    if (F >= 0) {
      const int64_t L = int64_t{(Component(B, k) - Component(A, k)) / rk} << 12;
      if (F <= L) {
        Skater_PositionStep(s);
        break;
      }
      const int after = Rail_GetNextNode(next);
      // 2632 is the cosine of 50 degrees, so a sharper corner throws the skater off. So does the
      // end of the rail, or a link leading straight back.
      if (!after || after == node || Geom_DotProduct(r, SegmentDirection(next, after)) <= 2632) {
        s->LeaveRail();
        return;
      }
      s->mCurrentRailSegemnt = next;
      s->mRailKind = Rail_GetKind(next);
      SetPos(s, B);
      changed = true;
      F -= L;
    } else {
      const int prev = Rail_GetPrevNode(node, s->mCurrentRail);
      if (!prev || Geom_DotProduct(r, SegmentDirection(prev, node)) < 2633) {
        s->LeaveRail();
        return;
      }
      s->mCurrentRailSegemnt = prev;
      s->mRailKind = Rail_GetKind(prev);
      SetPos(s, A);
      changed = true;
    }
    // Node positions lie on the rail itself, so the riding height is put back after the move to a
    // node.
    SetPos(s, Pos(s) - CVector{0, kRailHeight, 0});
    if (F == 0) break;
  }

  // Facing along the rail, upright.
  s->mRailDirection = v < 0 ? r : -r;
  CVector facing = s->mRailDirection * s->mRailFlip;
  // On the first step only, the facing nearest to the skater's own is chosen. Later steps keep
  // mRailFlip, so the skater does not swap ends in mid-grind.
  if (s->mRailStartPos[0] == s->mOldPos && Geom_DotProduct(facing, s->mForward) < 0) {
    s->mRailFlip = -s->mRailFlip;
    facing = -facing;
  }
  s->mForward = facing;
  s->StandUpright();

  if (!Balance(s, r)) return;

  // The first 3 time units after the catch are skipped, as are steps that moved to a node. The
  // line starts 50 units up to clear the rail and looks 120 units ahead; mRailDirection points
  // backward, hence the minus.
  if (s->mStateTime >= 12288 && !changed) {
    const CVector up{0, -50 * kUnit, 0};
    const CVector from = s->mOldPos + up;
    SCollisionLine line;
    if (SkaterLine(from, from - s->mRailDirection * 120, &line)) {
      Log_Printf("%d: Hit wall on rail, so leaving it\n", GGameClock);
      SetPos(s, s->mOldPos);
      s->mLastWallRideTime = GGameClock;
      s->LeaveRail();
    }
  }
}

void CRuvak::StandUpright() {
  mUp = CVector{0, -kUnit, 0};
  RebuildFromUp(this);
}

void CRuvak::LeaveRail() {
  SetPhysicsState(this, PHYS_AIR);
  // UpdateRailCatch counts this down once a call and refuses catches meanwhile, so the skater is
  // not put straight back on the rail just left.
  mDontStickTimer = 5;
  mRailRecatchLock = 15;
  mGrinding = 0;
  mNoMove = 0;
  mRailCandidate = 0;
  mLeftGround = 1;
  mTrickInProgress = 0;
  mHalfTurns = 0;
  mOllieCount = 0;
  PlayLeaveRailSound();
  mRailOllieScript = nullptr;
  if (mExitScript) {
    // Cleared before the start, so an exit script that the new script sets is not wiped.
    const uint8_t* exit = mExitScript;
    mExitScript = nullptr;
    StartTrickScript(this, exit);
  } else {
    Run(this, 14);
    mScriptFlag = 0;
  }
}

void CRuvak::PlayLeaveRailSound() {
  switch (mRailKind) {
    case 0: SFX_Play(6, 8192, 0); break;
    case 1:
      if (mRailSoundVariant) SFX_Play(16, 8192, 0);
      break;
    case 2: SFX_Play(198, 8192, 0); break;
    case 3: SFX_Play(16, 8192, 0); break;
    default: QASSERT(0, "Unknown rail type"); break;
  }
}

void CRuvak::GrindSparks() {
  if (NumBits >= BLOOD_BIT_BUDGET) return;
  Bit_BloodBurst(this, CShortVector{mAngles[0], mAngles[1], mAngles[2]}, 9, CVector{0, -kRailHeight, 0});
  NETGAME_NoteBloodSplash(this);
}

void CRuvak::UpdateRailPoints() {
  const CVector d = Pos(this) - mLastPointPos;
  const int64_t x = d.x >> 4, y = d.y >> 4, z = d.z >> 4;  // 1/256 units
  // Points come for each stretch of more than 30 units in a straight line from the last award, not
  // for each frame. Squares are compared in 64 bits, which avoids a root and overflow.
  const int64_t limit = 30 * 256;
  if (x * x + y * y + z * z <= limit * limit) return;
  AddBalancePoints(this, mBalancePoints);
  mLastPointPos = Pos(this);
}

void CRuvak::CreditRailTrickObject(int node) {
  if (Trig_NodeType(node) != TRIG_RAILDEF) {
    QASSERT(0, "Node %d not Raildef", node);
    return;
  }
  int linked = TrickObjectLink(node);
  // In this game type a node without its own link takes the nearest one found walking back along
  // the rail.
  if (!linked && GGameType == kGameGraffiti) linked = TrickObjectLinkBack(node);
  if (!linked) return;
  int32_t checksum = 0;
  Trig_GetChecksum(linked, &checksum);
  CItem* item = Spool_FindItemByChecksum(static_cast<uint32_t>(checksum));
  if (!item) {
    QASSERT(0, "RAIL at node %d HAS INVALID CHECKSUM FOR TRICKOB", node);
    return;
  }
  AddTrickItem(item);
  if (GGameType == kGameCareer) TrickOb_TrickedOnItem(item, this, -1);
}

void CRuvak::AwardRailGap() {
  int railNode = 0;
  const int linked = TrickObjectLinkBack(mCurrentRailSegemnt, &railNode);
  if (!linked) return;
  int32_t checksum = 0;
  if (!Trig_GetChecksum(linked, &checksum)) return;
  const int id = GapIdOfTrigger(checksum);
  if (id < 0 || !GGapTable) return;
  for (int i = 0; i < 1024 && GGapTable[i].id != -1; i++) {
    if (GGapTable[i].id != id) continue;
    // The extra zero byte ends the name even when it fills the whole table field.
    char name[sizeof GGapTable[i].name + 1] = {};
    memcpy(name, GGapTable[i].name, sizeof GGapTable[i].name);
    AwardTrick(this, name, -GGapTable[i].points, 0, i);
    mTrickAwarded = 1;
    Career_GapLanded(i);
    SFX_Play(161, 8192, 0);
    // The pulse goes out from the rail node that carried the link, which may lie behind the
    // segment being ridden.
    if (const uint16_t* links = Trig_GetLinksPointer(railNode)) Trig_SendPulseToLinks(links);
    return;
  }
}
