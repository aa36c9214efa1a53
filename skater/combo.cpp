#include "skater/combo.h"

#include "Pc/log.h"
#include "core/gameservices.h"
#include "skater/physics.h"
#include "skater/ruvak.h"

#include "core/gamemain.h"
#include "modes/panel.h"

// Combos go to the panel; the skater's side of opening and closing them is kept small.
void StartCombo(CRuvak* skater) {
  skater->mComboOpen = 1;
  Panel_StartCombo(skater);
}
int AwardTrick(CRuvak* skater, const char* name, int points, int kind, int index) {
  if (!skater->mComboOpen) return 0;
  if (GGameType == 7) {  // HORSE: the first trick ends the run
    skater->mEndOfRunTime = 0;
    return 0;
  }
  return skater->mPanel.AddTrick(name, points < 0 ? -points : points, kind, points >= 0, index);
}
void LandCombo(CRuvak* skater) {
  Panel_LandCombo(skater);
  skater->mComboOpen = 0;
}
void BailCombo(CRuvak* skater) {
  Panel_Bail(skater);
  skater->mComboOpen = 0;
}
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

// The list of level items ridden in a combo; landing credits them.
QV_WEAK void CRuvak::AddTrickItem(CItem* item) {
  QASSERT(item, "Adding NULL pItem to trick item list");
  if (!item) return;
  const int used = mTrickItemCount < 40 ? mTrickItemCount : 40;
  for (int i = 0; i < used; i++)
    if (mTrickItems[i] == item) return;
  mTrickItems[mTrickItemCount % 40] = item;
  mTrickItemCount++;
}
