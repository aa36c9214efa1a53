// Shared by the equipment screen checks: a fresh career and the first player equipping the
// first roster skater, buying allowed.
#pragma once
#include "frontend/deckcarousel.h"
#include "modes/career.h"

namespace qvequip {

inline void ResetEquipment() {
  Career_Reset();
  GEquipPlayer = 0;
  GEquipSkater = 0;
  GEquipDeckSet = 0;
  GEquipDeck = 0;
  GEquipCanBuy = 1;
}

}  // namespace qvequip
