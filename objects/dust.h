// The skater's dust: puffs of dust or spray that rise around the board when the skater lands,
// bails or brakes on loose ground. Each skater owns one set of at most twelve clouds (flat
// bits showing the "smoke" sequence); the set releases one cloud a frame after a start, grows,
// fades and drifts them itself, and deletes them once all are black.
#pragma once
#include <cstdint>

#include "core/base.h"
#include "core/vector.h"

class CFlatBit;
class CRuvak;
struct SHook;

enum EDustType {
  DUST_LAND = 0,
  DUST_BAIL = 1,
  DUST_BRAKE = 2,
};

constexpr int DUST_MAX_CLOUDS = 12;
// Clouds grow while smaller than this.
constexpr int DUST_GROW_LIMIT = 512;

class CDust : public CBase {
 public:
  CDust();
  // Deletes the clouds still in the set.
  ~CDust() override;

  // Arms the set for a landing, bail or brake on that terrain (0..15): the clouds of the
  // terrain's parameters are released over the next frames. Clouds of an earlier start stay.
  void Start(int terrain, int type);
  // Once every frame of play: grows, fades and drifts the clouds with the skater, then
  // releases one cloud or, with nothing left to release, empties the set once all are black.
  void Update(CRuvak* skater);

  // The parameters of a terrain for the stored dust type; the outputs hold the defaults on
  // entry and keep them for an unknown type.
  void get_terrain_parameters(int terrain, int16_t* scale, uint8_t* tint, int16_t* fadeDecay, int16_t* scaleDecay,
                              int32_t* numClouds, int32_t* randomOffset);
  void get_land_terrain_parameters(int terrain, int16_t* scale, uint8_t* tint, int16_t* fadeDecay,
                                   int16_t* scaleDecay, int32_t* numClouds, int32_t* randomOffset);
  void get_bail_terrain_parameters(int terrain, int16_t* scale, uint8_t* tint, int16_t* fadeDecay,
                                   int16_t* scaleDecay, int32_t* numClouds, int32_t* randomOffset);
  void get_brake_terrain_parameters(int terrain, int16_t* scale, uint8_t* tint, int16_t* fadeDecay,
                                    int16_t* scaleDecay, int32_t* numClouds, int32_t* randomOffset);
  // Puts a cloud in the first free slot, or in place of the darkest cloud (which is deleted).
  void insert_cloud(CFlatBit* cloud);

  CFlatBit* mClouds[DUST_MAX_CLOUDS];  // slots 0 .. count - 1 in use
  int32_t mCount;
  int32_t mType;        // EDustType of the last start
  int32_t mCloudsLeft;  // released one a frame
};

// x and z each move by up to twice the range, shifted left by shift; y stays.
void add_random_offset(CVector* position, int range, int shift);

// The world point of a hook on the skater's animated body, supplied by the skater module;
// while it is not linked (or refuses) a bail cloud starts at the skater's position.
__attribute__((weak)) bool Ruvak_GetDynamicHookPosition(CVector* out, CRuvak* skater, const SHook* hook);
