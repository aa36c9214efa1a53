#include "objects/gameobject.h"

CGameObject* BackgroundList;
CGameObject* BaddyList;
CGameObject* CameraList;
CGameObject* MechList;
CGameObject* EnvironmentalObjectList;
CGameObject* PowerUpList;
CGameObject* SuspendedList;

CGameObject::CGameObject() {
  mStateFlags = 0x12;
  mVelocityDecay = {1, 1, 1};
  mAngularDecay = {1, 1, 1};
  mShadowSize = 50;
  mShadowFadeHeight = 300;
  mCollisionRadius = 50;
  mNode = -1;
}

CGameObject::~CGameObject() = default;

void CGameObject::ReleaseDisplay() {}

int CGameObject::Kill() {
  const int was = (mStateFlags & OBJ_DEAD) ? 1 : 0;
  mStateFlags |= OBJ_DEAD;
  return was;
}

void CGameObject::AI() {}
void CGameObject::PreAI() {}
void CGameObject::AdjustMatrix() {}
int CGameObject::Hit(int, const CVector&, CGameObject*) { return 1; }
