// Breakable environment items, the expanding ring (the ripple of a splash) and the level lights
// placed by trigger nodes 500 and 501.
#pragma once
#include <cstdint>

#include "core/vector.h"
#include "objects/bit.h"
#include "objects/polyline.h"

class CItem;
class CLightGlow;
struct SModelFace;

// Model flag of a model that breaks whole (its breakable faces go together).
constexpr uint8_t MF_BREAKS_WHOLE = 0x02;

// Breaks an item of the environment chain. A model that breaks whole breaks only when count is
// 0xFFFF (every breakable face, the item hidden once one broke); another model breaks only the
// face given. Gives the shattering's result, 0 when nothing was done.
int Exp_BreakItem(CItem* item, SModelFace* face, int count);
// The environment item with that model checksum, broken as above; 0 when there is none.
int Exp_BreakItemByChecksum(uint32_t checksum, int count);

// A horizontal circle of line segments about a centre that grows to its maximum radius and
// fades to black on the way; it dies when it is full grown.
class CExpandingRing : public CPolyLine {
 public:
  CExpandingRing(const CVector& centre, int maxRadius, int red, int green, int blue, int segments, int speed);
  void Update() override;

  uint8_t mRed, mGreen, mBlue;
  int32_t mMaxRadius;   // whole units
  int32_t mRadius;      // whole units
  int32_t mSpeed;       // whole units per frame
  int32_t mStartAngle;  // 4096 per turn
};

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
  void Update() override;

  int32_t mGlowRadius;
  int32_t mFringeWidth;
  uint8_t mCentre[3];
  uint8_t mSpoke[3];
  uint8_t mActive;
  int32_t mFlicker;
  int32_t mRange;  // whole units
  CLightGlow* mGlow;

 private:
  void DeleteGlow();
};

// Lights made and not deleted.
extern int LevelLightCount;
