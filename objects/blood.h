// Gouraud line bits and the blood drops: a burst of short red-to-black lines that spray from a
// skater and travel with it while they fly, slow down and fall.
#pragma once
#include <cstdint>

#include "core/vector.h"
#include "objects/bit.h"

class CItem;

// A line with a colour at each end, drawn as one Gouraud line.
class CGLine : public CBit {
 public:
  CGLine();
  ~CGLine() override;

  uint32_t mColourA;  // code byte on top: the line's command (0x50, 0x52 semi-transparent)
  uint32_t mColourB;  // only its channels count
  CVector mEndA;      // world points, 12 fraction bits
  CVector mEndB;
};

// A drop whose position is held relative to its skater; drawn from where it is (red) to where
// it was a step ago (black), around where the skater is now.
class CBloodDrop : public CGLine {
 public:
  // speed: emission speed range in whole units per frame (negative: against the emission
  // direction); gravity: 12 fraction bits; life: 1 to lifeRange frames.
  CBloodDrop(CItem* skater, const CVector& offset, int speed, int gravity, int lifeRange);
  void Update() override;

  CVector mPrevPos;  // relative to the skater
  CItem* mSkater;    // must outlive the drop
};

// Bursts start only below this many live bits.
constexpr int BLOOD_BIT_BUDGET = 250;

// The blood burst of a bail or a hit: nothing at BLOOD_BIT_BUDGET live bits or more; otherwise
// the emission goes along the given angles with a spread of (450, 900, 0) and count drops fly
// from the skater's position plus offset (9 for a bail, 20 for a car or bull hit).
void Bit_BloodBurst(CItem* skater, const CShortVector& angles, int count, const CVector& offset);
