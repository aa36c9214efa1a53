// Smoke jets: a plume of ten points drawn as a textured ribbon. It starts narrow and bright at
// its source and widens and fades towards its tip, sways sideways, breathes in width, scrolls
// its texture along its length and strikes the skater (and, when asked, the scripted objects)
// that cross it. A permanent jet is hidden while the first skater is far away.
#pragma once
#include <cstdint>

#include "core/vector.h"
#include "objects/trail.h"

constexpr int SMOKEJET_POINTS = 10;
constexpr uint16_t SMOKEJET_PERMANENT = 0xFFFF;  // life of a jet that never runs out
constexpr int SMOKEJET_HIDE_DISTANCE = 10000;    // whole units from the first skater
constexpr int SMOKEJET_HIT_BOTH = 1000;          // hit values from here on also strike scripted objects
constexpr int SMOKEJET_COOLDOWN = 15;            // frames between strikes

class CSmokeJet : public CTexturedRibbon {
 public:
  // direction: pitch x and yaw y (4096 per turn); length in whole units; life in frames
  // (0xFFFF permanent); hitValue 0 strikes nothing, 1000 and above strikes scripted objects too.
  CSmokeJet(const CVector& position, const CShortVector& direction, int length, int life, int hitValue, int r,
            int g, int b, int scrollSpeed, uint32_t textureChecksum);
  void Update() override;
  // Lays the ten points from position along the direction, a ninth of the length apart.
  void LayPoints(const CVector& position);

  int32_t mWidthCountdown[SMOKEJET_POINTS];  // a new target when it equals the frame counter's low 4 bits
  int32_t mWidthTarget[SMOKEJET_POINTS];
  int32_t mBaseX[SMOKEJET_POINTS];           // x at creation, 12 fraction bits
  int32_t mPhase[SMOKEJET_POINTS];           // sway phase, 4096 per turn
  int32_t mPhaseSpeed[SMOKEJET_POINTS];
  int32_t mAmplitude[SMOKEJET_POINTS];       // whole units
  uint8_t mScrollSpeed;                      // added to the v scroll each frame
  uint8_t mHitBoth;
  uint16_t mHitValue;
  uint16_t mHitCooldown;
  CShortVector mDirection;
  int32_t mLength;
};
