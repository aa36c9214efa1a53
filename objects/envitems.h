// Breakable environment items and the level lights placed by trigger nodes 500 and 501.
#pragma once
#include <cstdint>

#include "core/vector.h"
#include "objects/bit.h"

class CItem;

// Breaks an environment item (a face of it, or the whole item when count is 0xFFFF); gives
// whether anything broke.
int Exp_BreakItem(CItem* item, const void* face, int count);
// Items handed to Exp_BreakItem.
extern int ExpBreakCount;

// The polygon-kind byte that marks a level light among the non-rendered bits.
constexpr uint8_t LEVEL_LIGHT_KIND = 2;

// The driver of one level light, a non-rendered bit: its position is the node's, its life word
// holds the node index and its polygon-kind byte is 2. It shows a flickering glow while the
// first skater is within range.
class CLevelLight : public CNonRenderedBit {
 public:
  CLevelLight(const CVector& position, int node, int range, int glowRadius, int fringeWidth,
              int flicker, int centreRed, int centreGreen, int centreBlue, int spokeRed,
              int spokeGreen, int spokeBlue);
  ~CLevelLight() override;

  int32_t mGlowRadius;
  int32_t mFringeWidth;
  uint8_t mCentre[3];
  uint8_t mSpoke[3];
  uint8_t mActive;
  int32_t mFlicker;
  int32_t mRange;
};

// Lights made and not deleted.
extern int LevelLightCount;
