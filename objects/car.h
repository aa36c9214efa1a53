// Cars: scripted objects (trigger-node kinds 213 to 220) that drive along a loop of road nodes,
// play a looping engine sound, sound their horn when a skater is ahead of them, and knock
// skaters over or let them bounce off their roof. They run no script.
#pragma once
#include <cstdint>

#include "objects/baddy.h"

class CRuvak;

constexpr int CAR_FIRST_KIND = 213;
constexpr int CAR_LAST_KIND = 220;
// Passes of one drive step over road nodes (a step that crosses more nodes stops at the last).
constexpr int CAR_MAX_SEGMENT_PASSES = 64;

class CCar : public CBaddy {
 public:
  // Made from the object record of a trigger node; goes to the head of BaddyList.
  CCar(const void* record, int node, int kind);
  ~CCar() override;

  // The drive step.
  void AI() override;
  // Cars run no script: every word goes on and does nothing.
  int DoScriptCommand(uint16_t command) override;

  void Drive();
  // Knocks over the skaters the car's box meets (or lets them bounce off its roof).
  void CheckSkaterHits();
  // box: max x, min x, max y, min y, max z, min z in whole units, in the car's own axes.
  void HitSkater(CRuvak* skater, const SMatrix& inverse, const int16_t box[6]);
  // Sounds the horn once for the first skater ahead along the road direction.
  void CheckHorn(const CVector& direction);

  int32_t mRoadNode;    // the trigger node the car drives from
  int32_t mHornPlayed;  // 1 while a horn has sounded and a skater is still ahead
  uint8_t mRoadEnded;   // the road ran out: the car stands still
};

// Percent the engine sounds' levels are scaled by; every car sets it to 300.
extern int CarSoundVolume;
