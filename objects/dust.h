// The skater's dust: puffs of dust or spray around the board when it lands, bails or brakes.
#pragma once

#include "core/base.h"

class CRuvak;

// Dust types.
constexpr int DUST_LANDING = 0;
constexpr int DUST_BAIL = 1;
constexpr int DUST_BRAKE = 2;

class CDust : public CBase {
 public:
  CDust();
  ~CDust() override;

  // Arms the set for a landing, bail or brake on that terrain ("Unsupported dust type").
  void Start(int terrain, int type);
  // Once every frame of play ("No Ruvak").
  void Update(CRuvak* skater);

  int mType;
  int mCloudsLeft;
  int mCount;
};
