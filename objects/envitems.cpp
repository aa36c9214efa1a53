#include "objects/envitems.h"

int LevelLightCount;
int ExpBreakCount;

// Nothing breaks yet: the request is counted.
int Exp_BreakItem(CItem* item, const void*, int) {
  if (item) ExpBreakCount++;
  return 0;
}

// The light keeps its settings; it does not glow yet.
CLevelLight::CLevelLight(const CVector& position, int node, int range, int glowRadius,
                         int fringeWidth, int flicker, int centreRed, int centreGreen,
                         int centreBlue, int spokeRed, int spokeGreen, int spokeBlue)
    : mGlowRadius(glowRadius), mFringeWidth(fringeWidth),
      mCentre{static_cast<uint8_t>(centreRed), static_cast<uint8_t>(centreGreen),
              static_cast<uint8_t>(centreBlue)},
      mSpoke{static_cast<uint8_t>(spokeRed), static_cast<uint8_t>(spokeGreen),
             static_cast<uint8_t>(spokeBlue)},
      mActive(1), mFlicker(flicker), mRange(range) {
  SetPos(position);
  mLife = static_cast<uint16_t>(node);
  mPolyKind = LEVEL_LIGHT_KIND;
  LevelLightCount++;
}

CLevelLight::~CLevelLight() { LevelLightCount--; }
