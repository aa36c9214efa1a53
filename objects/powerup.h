// Pick-ups: collectable objects kept in PowerUpList.
#pragma once
#include <cstdint>

#include "core/vector.h"
#include "objects/gameobject.h"

class CRuvak;

// Pick-up flags.
constexpr int POWERUP_DROP = 0x04;     // drop to the ground found below
constexpr int POWERUP_POP = 0x08;      // start with an upward pop
constexpr int POWERUP_FREEFALL = 0x10; // drop in free fall

class CPowerUp : public CGameObject {
 public:
  CPowerUp(int kind, const CVector& position, const CVector& velocity, int flags, int life, int node);
  ~CPowerUp() override;
  // Collecting the pick-up pulses the links of that node.
  void SetLinkNode(int node);
  // The skater's movement of this frame passed through the pick-up.
  void PickUp(CRuvak* skater);

  int mFlags;
  uint16_t mLife;  // frames, 0xFFFF for ever
  uint8_t mHasLinkNode;
  int16_t mLinkNode;
};

// A new pick-up at rest at the position.
CPowerUp* PowerUp_Create(int kind, const CVector& position, int flags, int life, int node);
