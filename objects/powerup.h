// Pick-ups: objects of PowerUpList that a skater collects by riding through them.
#pragma once

#include "objects/gameobject.h"

class CRuvak;

class CPowerUp : public CGameObject {
 public:
  // The skater's movement of this frame passed through the pick-up.
  void PickUp(CRuvak* skater);
};
