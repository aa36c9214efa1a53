// Objects of the level: a placed item kept in one of the global object lists, with its
// per-frame operations and life-cycle state, and the list heads themselves.
#pragma once
#include <cstdint>

#include "core/vector.h"
#include "objects/item.h"

class CQuadBit;

// State flags.
constexpr uint16_t OBJ_SUSPENDED = 0x01;
constexpr uint16_t OBJ_SUSPENDABLE = 0x02;
constexpr uint16_t OBJ_SEEDABLE = 0x04;
constexpr uint16_t OBJ_SHADOW = 0x08;
constexpr uint16_t OBJ_TARGETABLE = 0x10;
constexpr uint16_t OBJ_PROTECTED = 0x20;
constexpr uint16_t OBJ_DEAD = 0x40;
constexpr uint16_t OBJ_DEAD_SEEN = 0x80;

class CGameObject : public CItem {
 public:
  CGameObject();
  ~CGameObject() override;

  // Frees display resources; run when the object is suspended.
  virtual void ReleaseDisplay();
  // Marks the object dead (a later pass of its list deletes it); gives the previous state.
  virtual int Kill();
  virtual void AI();
  virtual void PreAI();
  virtual void AdjustMatrix();
  // A hit of the given strength from a source position and object.
  virtual int Hit(int value, const CVector& sourcePosition, CGameObject* source);

  CVector mVelocity;
  CVector mAcceleration;
  CGameObject** mHomeList;
  uint16_t mFrameFlags;
  uint16_t mStateFlags;
  SDecayShifts mVelocityDecay;
  CShortVector mAngularVelocity;
  CShortVector mAngularAcceleration;
  SDecayShifts mAngularDecay;
  CShortVector mMotionScratch;
  uint8_t mClaimBits;
  CVector mGroundPoint;
  CShortVector mGroundNormal;
  CQuadBit* mShadow;
  uint16_t mShadowSize;
  int16_t mHeightAboveGround;
  int16_t mShadowFadeHeight;
  int16_t mCollisionRadius;
  int16_t mNode;
  int16_t mMotionCleared;
  int16_t mHitValue;
  uint32_t mSkaterDistance;
  CVector mPreviousPosition;
};

// The seven list heads.
extern CGameObject* BackgroundList;
extern CGameObject* BaddyList;
extern CGameObject* CameraList;
extern CGameObject* MechList;
extern CGameObject* EnvironmentalObjectList;
extern CGameObject* PowerUpList;
extern CGameObject* SuspendedList;

// The next object of a list (the item's next link).
inline CGameObject* Obj_Next(const CGameObject* o) { return static_cast<CGameObject*>(o->mNext); }
