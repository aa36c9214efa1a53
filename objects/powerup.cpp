#include "objects/powerup.h"

// The pick-up does not bob, glow or get collected yet: it waits at its place.
CPowerUp::CPowerUp(int kind, const CVector& position, const CVector& velocity, int flags, int life,
                   int node) {
  mKind = static_cast<uint16_t>(kind);
  mPos[0] = position.x;
  mPos[1] = position.y;
  mPos[2] = position.z;
  mVelocity = velocity;
  mFlags = flags;
  mLife = static_cast<uint16_t>(life);
  mNode = static_cast<int16_t>(node);
  ObjectList_Insert(this, &PowerUpList);
}

CPowerUp::~CPowerUp() { ObjectList_Unlink(this, &PowerUpList); }

void CPowerUp::SetLinkNode(int node) {
  mHasLinkNode = 1;
  mLinkNode = static_cast<int16_t>(node);
}

CPowerUp* PowerUp_Create(int kind, const CVector& position, int flags, int life, int node) {
  return new CPowerUp(kind, position, ZeroVector, flags, life, node);
}

// No pick-up kind is built yet: touching one does nothing.
void CPowerUp::PickUp(CRuvak*) {}
