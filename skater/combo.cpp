/*
 * Keeps the life of a trick combo, from takeoff to its banking or loss. StartCombo opens it,
 * AwardTrick passes tricks to the panel only while mComboOpen is set, and LandCombo or BailCombo
 * closes it and clears the spin counts. LandCombo also feeds the special meter, the crowd and the
 * items tricked on, while StartBail wraps BailCombo with the knock-down itself. The landing flags
 * and half turns it reads are set by the air physics beforehand.
 */
#include "skater/combo.h"

#include <cstdlib>

#include "Pc/log.h"
#include "core/crowd.h"
#include "core/gamemain.h"
#include "core/gameservices.h"
#include "core/sfx.h"
#include "modes/panel.h"
#include "skater/physics.h"
#include "skater/ruvak.h"
#include "skater/skateranim.h"
#include "skater/trickfile.h"
#include "skater/trickob.h"
#include "skater/trickscript.h"

namespace {

constexpr int kGamePractice = 2;
constexpr int kGameSkate = 4;
constexpr int kGameHorse = 7;

// A full special meter, and the banked points that fill it from empty.
constexpr int32_t kSpecialOn = 4096;
constexpr int32_t kSpecialFillTarget = 3000 * 4096;

// In HORSE one trick or landed combo ends the attempt.
void EndHorseRun(CRuvak* s) {
  // Zero also makes StartCombo refuse to open another combo.
  if (GGameType == kGameHorse) s->mEndOfRunTime = 0;
}

// CheckLandingMidTrick judges an unfinished spin by these fields, so on landing it has to run
// before they are cleared.
void StopScriptSpin(CRuvak* s) {
  s->mScriptSpinTurns = 0;
  s->mScriptSpinAngle = 0;
  s->mScriptSpinRate = 0;
}

// The special meter after a banked combo of the given score.
void FeedSpecial(CRuvak* s, int32_t score) {
  // Below kSpecialOn points only gather in mSpecialFill: banking 1200 three times reaches 3600,
  // past 3000, and the meter jumps to SPECIAL_MAX. From kSpecialOn up, a fifth of the score is
  // added directly, so 500 points add 100 * 4096.
  if (s->mSpecial < kSpecialOn) {
    s->mSpecialFill += score * 4096;
    if (s->mSpecialFill >= kSpecialFillTarget) {
      s->mSpecialFill = 0;
      s->mSpecial = SPECIAL_MAX;
    }
  } else {
    s->mSpecial += (score / 5) * 4096;
    if (s->mSpecial > SPECIAL_MAX) s->mSpecial = SPECIAL_MAX;
  }
}

}  // namespace

void StartCombo(CRuvak* s) {
  if (s->mPhysicsState == PHYS_WALLRIDE || s->mEndOfRunTime == 0) return;
  s->mTouchedSurface = 0;
  s->mCleanLanding = 0;
  s->mSloppyLanding = 0;
  s->mComboOpen = 1;
  s->mCarveCounter = 15;
  // In vert the half turns already queued keep turning.
  if (s->mPhysicsState != PHYS_VERT) ClearSpinInput(s);
  s->mSpinLock = 0;
  s->mHalfTurnBlock = 0;
  Panel_StartCombo(s);
  // Repeats count per combo in the practice games.
  if (GGameType == kGamePractice || GGameType == kGameSkate) s->ClearTrickHistory();
}

int AwardTrick(CRuvak* s, const char* name, int points, int kind, int index) {
  if (!s->mComboOpen) return 0;
  if (GGameType == kGameHorse) {
    s->mEndOfRunTime = 0;
    return 0;
  }
  // The sign travels as a separate flag: a BIG DROP at charge 4 comes in as -700 and is added as
  // 700 with the flag false.
  return s->mPanel.AddTrick(name, std::abs(points), kind, points >= 0, index);
}

// A turn past 1500 of the 2048 units of a half turn counts as complete: one ollie count and 1600
// left over give 2. The extra one is only in the return value and its remainder is cleared, so a
// second call would miss it.
int GetOllieCount(CRuvak* s) {
  int count = s->mOllieCount;
  if (!s->mManual && !s->mHalfTurnBlock && std::abs(s->mHalfTurns) > 1500) {
    count++;
    s->mHalfTurns = 0;
  }
  return count;
}

void LandCombo(CRuvak* s) {
  s->mLandings++;
  StopScriptSpin(s);

  int ollies = GetOllieCount(s);
  if (s->mVert && ollies == 1) ollies = 0;  // the half turn of a vert ride is no trick
  if (ollies == 0) {
    s->mCleanLanding = 0;
    s->mSloppyLanding = 0;
  }
  if (s->mCleanLanding) SFX_Play(188, 8192, 0);
  if (s->mSloppyLanding) SFX_Play(189, 8192, 0);
  s->mPanel.RefreshTrickText();

  // The plain ollie: only when no air trick on top of the stack has already taken the spins.
  CPanel& panel = s->mPanel;
  const bool topClosed = panel.mTrickCount == 0 || panel.mTricks[panel.mTrickCount - 1].kind != TRICK_KIND_AIR;
  const bool nollie = s->mNollie[2] != 0, fakie = s->mNollie[3] != 0;
  // Two counts give 100 for an ollie, 300 for a nollie and 450 for a fakie ollie. A nollie scores
  // even with none. This must precede the closing of the combo, or AwardTrick would refuse it.
  if (topClosed && ((ollies != 0 && (!s->mVert || ollies > 1)) || nollie)) {
    if (nollie && fakie)
      AwardTrick(s, "FAKIE OLLIE", 150 * ollies + 150, 0, -1);
    else if (nollie)
      AwardTrick(s, "NOLLIE", 100 * ollies + 100, 0, -1);
    else
      AwardTrick(s, "OLLIE", 50 * ollies, 0, -1);
    s->mTrickAwarded = 1;
    s->mNollie[2] = 0;
    s->mNollie[3] = 0;
  }

  Panel_LandCombo(s);
  s->mHalfTurnBlock = 0;
  s->mSpinLock = 0;

  const int32_t score = panel.mLastComboScore;
  if (s->mTrickAwarded) {
    // The count runs on past 40 when AddTrickItem wraps, so it is capped to the array.
    const int items = s->mTrickItemCount < 40 ? s->mTrickItemCount : 40;
    for (int i = 0; i < items; i++) TrickOb_TrickedOnItem(s->mTrickItems[i], s, score);
    s->mTrickItemCount = 0;
    EndHorseRun(s);
  }
  Crowd_ReactLanded(score);
  if (s->mTrickAwarded) FeedSpecial(s, score);

  s->mTrickAwarded = 0;
  s->mSlamLock = 0;
  s->mOllieCount = 0;
  s->mHalfTurns = 0;
  s->mComboOpen = 0;
}

void BailCombo(CRuvak* s) {
  EndHorseRun(s);
  s->mTrickItemCount = 0;
  s->mComboOpen = 0;
  s->mOllieCount = 0;
  s->mHalfTurns = 0;
  for (SPendingGap& g : s->mPendingGaps) g = SPendingGap{-1, 0, nullptr, 0, 0};
  StopScriptSpin(s);
  s->mHalfTurnBlock = 0;
  s->mSpinLock = 0;
  s->mSpecialFill = 0;
  s->mSpecial = 0;
  if (s->mPanel.mTrickCount > 0) {
    Crowd_ReactBailedCombo(s->mPanel.GetComboScore());
  } else {
    const int32_t v[3] = {s->mVelocity.x, s->mVelocity.y, s->mVelocity.z};
    Crowd_ReactBail(Physics_Speed(v) >> 12);
  }
  Panel_Bail(s);
  s->mTrickAwarded = 0;
  s->mSlamLock = 0;
  VibratePad(s, 8, 1, 150);
}

void ClearSpinInput(CRuvak* s) { s->mSpinInput = 0; }

// The trick input owns the real one; this keeps the combo code linkable on its own.
QV_WEAK void CancelTricks(CRuvak*) {}

// Callers may pass mLandingBailKind, which is cleared here, since kind is a copy. The skater goes
// to PHYS_AIR even from the ground, and the result is always 1.
int StartBail(CRuvak* s, int kind, int value) {
  s->mBailValue = value;
  s->mScriptSpinAngle = 0;
  s->mBails++;
  s->mQueuedGrindTrick = 0;
  s->mQueuedGroundTrick = 0;
  s->mTrickQueueCount = 0;
  s->mTrickQueueHead = 0;
  s->mGrinding = 0;
  s->mExitScript = nullptr;
  s->mRailOllieScript = nullptr;
  s->mLandingBailKind = 0;
  s->mGravityPercent = 100;
  s->mR2GroundTrick = 0;
  s->mManual = 0;
  s->mScriptFlag = 0;

  BailCombo(s);

  s->mBailing = 1;
  s->mJumpArmed = 0;
  s->mJumpCharge = 0;
  ClearSpinInput(s);
  s->mTrickInProgress = 0;
  s->mRailCandidate = 0;

  SetPhysicsState(s, PHYS_AIR);

  const int32_t v[3] = {s->mVelocity.x, s->mVelocity.y, s->mVelocity.z};
  // Kind 0 needs a speed of at least 45 * 4096; slower falls use kind 1.
  if (kind == 0 && Physics_Speed(v) < 184320) kind = 1;
  if (const uint8_t* script = Tricks_BailScript(kind)) {
    StartTrickScript(s, script);
    TrickScript_Run(s);
  } else {
    Log_Printf("No bail animation for bail kind %d\n", kind);
  }
  // Starting a script can mark a trick as running, and the bail animation must not count as one.
  s->mTrickInProgress = 0;
  return 1;
}

void AddBalancePoints(CRuvak* s, int points) { TrickScript_BalanceStep(s, points); }
void AddBalancePoints(CRuvak* s) { AddBalancePoints(s, s->mBalancePoints); }

void CRuvak::EndManual() {
  if (!mManual) return;
  // Cleared before landing because GetOllieCount ignores a leftover turn during a manual.
  mManual = 0;
  LandCombo(this);
}

void CRuvak::AddTrickItem(CItem* item) {
  QASSERT(item, "Adding NULL pItem to trick item list");
  if (!item) return;
  const int used = mTrickItemCount < 40 ? mTrickItemCount : 40;
  for (int i = 0; i < used; i++)
    if (mTrickItems[i] == item) return;
  // The 41st item overwrites slot 0, and the duplicate check sees only items still stored.
  mTrickItems[mTrickItemCount % 40] = item;
  mTrickItemCount++;
}
