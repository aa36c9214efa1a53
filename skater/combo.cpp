#include "skater/combo.h"

#include "Pc/log.h"
#include "core/gameservices.h"
#include "skater/physics.h"
#include "skater/ruvak.h"

// No combo is scored yet.
void StartCombo(CRuvak*) {}
int AwardTrick(CRuvak*, const char*, int points, int, int) { return points; }
void LandCombo(CRuvak*) {}
void BailCombo(CRuvak*) {}
void ClearSpinInput(CRuvak*) {}
QV_WEAK void CancelTricks(CRuvak*) {}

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
