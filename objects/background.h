// Background objects: backdrop scenery from the level's track model file, kept in
// BackgroundList and shown or hidden by a running index.
#pragma once
#include <cstdint>

#include "objects/gameobject.h"

class CBackground : public CGameObject {
 public:
  // The model with that checksum in the track file (GTrackName); the second value is not used.
  CBackground(uint32_t modelChecksum, int unused);
  ~CBackground() override;
  // Turns by the angular velocity (nothing wraps the angles).
  void AI() override;

  int16_t mIndex;  // BackgroundCount when the object was made
};

// Live backgrounds; the next one takes it as its index.
extern int BackgroundCount;

// The first background (from the list head) with that index gets render flag 0x0001 cleared
// (shown) or set (hidden); null when none has the index.
CBackground* Background_Show(int index);
CBackground* Background_Hide(int index);
