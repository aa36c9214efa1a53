// Objects of the level: a placed item kept in one of the global object lists, with its
// per-frame operations and life-cycle state, the list heads themselves and the list passes the
// level loop runs every frame.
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
  // Deletes the shadow; an object still linked into a list leaves it.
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

  // Whether the object was killed.
  bool IsDead() const { return (mStateFlags & OBJ_DEAD) != 0; }
  void EnableShadow() { mStateFlags |= OBJ_SHADOW; }
  void FreeShadow();
  // Places and shades the blob shadow at the ground point.
  void UpdateShadow();
  // Mode 1: takes the bits when none is taken (1) or refuses (0); other modes give them back.
  int Claim(int mode, uint8_t bits);
  // Moves the object from list into SuspendedList, remembering list as its home.
  void Suspend(CGameObject** list);
  // Back from SuspendedList to the head of its home list.
  void Unsuspend();
  // One frame: the animation step of an animated object, then PreAI and AI.
  void Process();

  CVector mVelocity;
  CVector mAcceleration;
  CGameObject** mHomeList;
  uint16_t mFrameFlags;  // bit 0: the level scripts' signal, kept from frame to frame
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
  int16_t mNode;  // trigger node the object was made from, -1 for none
  int16_t mMotionCleared;
  int16_t mHitValue;
  uint32_t mSkaterDistance;  // whole units, to the nearest skater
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

// Distance in whole units beyond which a suspendable object is suspended (13000 at start).
extern int SuspendDistance;

// List membership: new objects go to the head. Unlinking a suspended object from any list but
// SuspendedList brings it back to its home list first.
void ObjectList_Insert(CGameObject* object, CGameObject** list);
void ObjectList_Unlink(CGameObject* object, CGameObject** list);
// One frame of a list: fades, the deferred deletion of killed objects, the distance to the
// nearest skater, suspension of far objects, then each live object's Process and shadow.
void UpdateObjectList(CGameObject** list);
// Clears every per-frame flag but bit 0.
void ResetObjectListFlags(CGameObject** list);
// The display-only pass: killed objects as in UpdateObjectList, AI of the others.
void DisplayObjectList(CGameObject** list);
// Moves suspended objects that came near a skater again back to their lists.
void WakeSuspended();
// Objects in a list.
int ObjectList_Count(CGameObject* head);
