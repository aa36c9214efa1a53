#include "objects/gameobject.h"

#include "Pc/log.h"
#include "core/util.h"
#include "objects/objservices.h"
#include "objects/quadbit.h"
#include "objects/super.h"

CGameObject* BackgroundList;
CGameObject* BaddyList;
CGameObject* CameraList;
CGameObject* MechList;
CGameObject* EnvironmentalObjectList;
CGameObject* PowerUpList;
CGameObject* SuspendedList;

int SuspendDistance = 13000;

namespace {

CVector Position(const CItem* item) { return CVector{item->mPos[0], item->mPos[1], item->mPos[2]}; }

// Takes the object out of its neighbours' links, and off the head of list when it is there.
void UnlinkRaw(CGameObject* object, CGameObject** list) {
  if (object->mPrev) object->mPrev->mNext = object->mNext;
  if (object->mNext) object->mNext->mPrev = object->mPrev;
  if (list && *list == object) *list = Obj_Next(object);
  object->mNext = object->mPrev = nullptr;
}

}  // namespace

CGameObject::CGameObject() {
  mStateFlags = OBJ_SUSPENDABLE | OBJ_TARGETABLE;
  mVelocityDecay = {1, 1, 1};
  mAngularDecay = {1, 1, 1};
  mShadowSize = 50;
  mShadowFadeHeight = 300;
  mCollisionRadius = 50;
  mNode = -1;
}

CGameObject::~CGameObject() {
  delete mShadow;
  mShadow = nullptr;
  // Each concrete class leaves its list in its destructor; one that did not must not leave a
  // list head or a neighbour pointing at freed memory.
  CGameObject** lists[] = {&BackgroundList, &BaddyList, &CameraList, &MechList,
                           &EnvironmentalObjectList, &PowerUpList, &SuspendedList};
  for (CGameObject** list : lists)
    if (*list == this) {
      UnlinkRaw(this, list);
      return;
    }
  if (mPrev || mNext) UnlinkRaw(this, nullptr);
}

void CGameObject::ReleaseDisplay() {}

int CGameObject::Kill() {
  const int was = (mStateFlags & OBJ_DEAD) ? 1 : 0;
  if (!was) mStateFlags |= OBJ_DEAD;
  return was;
}

void CGameObject::AI() {}
void CGameObject::PreAI() {}
void CGameObject::AdjustMatrix() {}
int CGameObject::Hit(int, const CVector&, CGameObject*) { return 1; }

void CGameObject::FreeShadow() {
  mStateFlags &= static_cast<uint16_t>(~OBJ_SHADOW);
  delete mShadow;
  mShadow = nullptr;
}

void CGameObject::UpdateShadow() {
  if (!(mStateFlags & OBJ_SHADOW)) {
    FreeShadow();
    return;
  }
  if (!mShadow) {
    mShadow = new CQuadBit;
    mShadow->SetTexture("Shadow", 0);
    mShadow->SetFlags(4);
    mShadow->SetSemiTrans();
    mShadow->mDepthBias = 32;
    mShadow->mProtected = 1;
  }
  if (mGroundNormal.y < -128) mShadow->OrientUsing(mGroundPoint, mGroundNormal, mShadowSize, mShadowSize);
  // A fade height of 0 would divide by zero: such a shadow is black.
  int grey = 0;
  if (mShadowFadeHeight != 0) {
    grey = ((mShadowFadeHeight - mHeightAboveGround) << 7) / mShadowFadeHeight;
    if (grey < 0) grey = 0;
  }
  mShadow->SetGrey(grey / 6);
}

int CGameObject::Claim(int mode, uint8_t bits) {
  if (mode == 1) {
    if (mClaimBits & bits) return 0;
    mClaimBits |= bits;
    return 1;
  }
  mClaimBits &= static_cast<uint8_t>(~bits);
  return 0;
}

void CGameObject::Suspend(CGameObject** list) {
  QASSERT(!(mStateFlags & OBJ_SUSPENDED), "Suspended flag illegally set");
  QASSERT(list, "woops");
  // Without a home list the object could never come back: it stays where it is.
  if (!list || (mStateFlags & OBJ_SUSPENDED)) return;
  ReleaseDisplay();
  mHomeList = list;
  UnlinkRaw(this, list);
  ObjectList_Insert(this, &SuspendedList);
  mStateFlags |= OBJ_SUSPENDED;
}

void CGameObject::Unsuspend() {
  if (!(mStateFlags & OBJ_SUSPENDED)) return;
  UnlinkRaw(this, &SuspendedList);
  ObjectList_Insert(this, mHomeList);
  mStateFlags &= static_cast<uint16_t>(~OBJ_SUSPENDED);
}

void CGameObject::Process() {
  if ((mRenderFlags & ITEM_ANIMATED) && !Video_IsPlayback()) static_cast<CSuper*>(this)->Animate();
  PreAI();
  AI();
}

void ObjectList_Insert(CGameObject* object, CGameObject** list) {
  object->mPrev = nullptr;
  object->mNext = *list;
  if (*list) (*list)->mPrev = object;
  *list = object;
}

void ObjectList_Unlink(CGameObject* object, CGameObject** list) {
  if ((object->mStateFlags & OBJ_SUSPENDED) && list != &SuspendedList) object->Unsuspend();
  UnlinkRaw(object, list);
}

namespace {

// Step 3 of both passes: a dead object is marked by the first pass that meets it and deleted
// by the next. Gives true when the object was dead.
bool HandleDead(CGameObject* o) {
  if (!(o->mStateFlags & OBJ_DEAD)) return false;
  if (!(o->mStateFlags & OBJ_DEAD_SEEN))
    o->mStateFlags |= OBJ_DEAD_SEEN;
  else
    delete o;
  return true;
}

// Whole-unit distance to the nearer skater; the second counts only in two-player games.
// Without a first skater nothing is far.
bool NearestSkaterDistance(const CVector& p, const CItem* first, const CItem* second, uint32_t* out) {
  if (!first) return false;
  uint32_t d = static_cast<uint32_t>(Util_ApproxDistance(p, Position(first)));
  if (GNumPlayers >= 2 && second) {
    const uint32_t d2 = static_cast<uint32_t>(Util_ApproxDistance(p, Position(second)));
    if (d2 < d) d = d2;
  }
  *out = d;
  return true;
}

}  // namespace

void UpdateObjectList(CGameObject** list) {
  for (CGameObject* o = *list; o;) {
    CGameObject* next = Obj_Next(o);
    if (o->mFadeFrames != 0) o->UpdateColourFade();
    QASSERT(!(o->mStateFlags & OBJ_SUSPENDED), "Suspended flag illegally set");
    if (!HandleDead(o)) {
      uint32_t distance = 0;
      const bool known = NearestSkaterDistance(Position(o), Obj_Skater(0), Obj_Skater(1), &distance);
      o->mSkaterDistance = distance;
      if (known && (o->mStateFlags & OBJ_SUSPENDABLE) && distance > static_cast<uint32_t>(SuspendDistance)) {
        o->Suspend(list);
      } else {
        o->Process();
        if (o->mStateFlags & OBJ_SHADOW) o->UpdateShadow();
      }
    }
    o = next;
  }
}

void DisplayObjectList(CGameObject** list) {
  for (CGameObject* o = *list; o;) {
    CGameObject* next = Obj_Next(o);
    if (!HandleDead(o)) o->AI();
    o = next;
  }
}

void ResetObjectListFlags(CGameObject** list) {
  for (CGameObject* o = *list; o; o = Obj_Next(o)) o->mFrameFlags &= 1;
}

void WakeSuspended() {
  const CGameObject* first = MechList;
  const CGameObject* second = first ? Obj_Next(first) : nullptr;
  for (CGameObject* o = SuspendedList; o;) {
    CGameObject* next = Obj_Next(o);
    uint32_t distance;
    if ((o->mStateFlags & OBJ_SUSPENDABLE) && NearestSkaterDistance(Position(o), first, second, &distance) &&
        distance <= static_cast<uint32_t>(SuspendDistance))
      o->Unsuspend();
    o = next;
  }
}

int ObjectList_Count(CGameObject* head) {
  int n = 0;
  for (; head; head = Obj_Next(head)) n++;
  return n;
}
