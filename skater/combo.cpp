#include "skater/combo.h"

#include "skater/physics.h"
#include "skater/ruvak.h"

// No combo is scored yet.
void StartCombo(CRuvak*) {}
int AwardTrick(CRuvak*, const char*, int points, int, int) { return points; }
void LandCombo(CRuvak*) {}
void BailCombo(CRuvak*) {}
void ClearSpinInput(CRuvak*) {}

int GetOllieCount(CRuvak* skater) {
  int count = skater->mOllieCount;
  if (!skater->mManual && !skater->mHalfTurnBlock && (skater->mHalfTurns > 1500 || skater->mHalfTurns < -1500)) {
    count++;
    skater->mHalfTurns = 0;
  }
  return count;
}
void CancelTricks(CRuvak*) {}

// A bail only marks the skater as bailing and puts it in the air; the bail animations and the
// recovery come with the bail rules.
int StartBail(CRuvak* skater, int, int value) {
  if (skater->mBailing) return 0;
  skater->mBailing = 1;
  skater->mBailValue = value;
  SetPhysicsState(skater, PHYS_AIR);
  return 1;
}

// No balance points are scored yet; a manual just ends.
void AddBalancePoints(CRuvak*) {}
void CRuvak::EndManual() { mManual = 0; }
