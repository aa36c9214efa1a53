#include "objects/gameobject.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "objects/quadbit.h"
#include "render/m3d.h"
#include "tests/objects/objects_fixture.h"

using namespace objtest;
using Strings = std::vector<std::string>;

namespace {

class CBlob : public CGameObject {
 public:
  uint8_t raw[61];
};

TEST_F(ObjectsTest, NewObjectsAreZeroFilledAlignedAndTakenFromTheTopOfTheHeap) {
  const int32_t freeBefore = Mem_GetFreeBytes(1);
  // Fresh pool data is filled with 0x33; an object must still come out zeroed.
  CBlob* a = new CBlob;
  CBlob* b = new CBlob;
  for (CBlob* o : {a, b}) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(o) % 8, 0u);
    for (uint8_t byte : o->raw) EXPECT_EQ(byte, 0);
    EXPECT_EQ(o->mPos[0] | o->mPos[1] | o->mPos[2], 0);
    EXPECT_EQ(o->mVelocity.x | o->mAcceleration.z | o->mTint | o->mFrameFlags | o->mSkaterDistance, 0u);
    EXPECT_EQ(o->mNext, nullptr);
    EXPECT_EQ(o->mShadow, nullptr);
    // Non-zero initial values.
    EXPECT_EQ(o->mScale[0], 4096);
    EXPECT_EQ(o->mScale[2], 4096);
    EXPECT_EQ(o->mStateFlags, 0x12);
    EXPECT_EQ(o->mVelocityDecay.x, 1);
    EXPECT_EQ(o->mAngularDecay.z, 1);
    EXPECT_EQ(o->mShadowSize, 50);
    EXPECT_EQ(o->mShadowFadeHeight, 300);
    EXPECT_EQ(o->mCollisionRadius, 50);
    EXPECT_EQ(o->mNode, -1);
    EXPECT_EQ(o->mLighting, &M3dDefaultLighting);
  }
  // Highest fit: the first object sits at the very top of heap 1, the second just below it.
  EXPECT_GT(reinterpret_cast<uint8_t*>(a), HEAPTOP[1] - sizeof(CBlob) - 32);
  EXPECT_LT(reinterpret_cast<uint8_t*>(b), reinterpret_cast<uint8_t*>(a));
  delete a;
  delete b;
  EXPECT_EQ(Mem_GetFreeBytes(1), freeBefore);

  CItem* items = new CItem[5];
  for (int i = 0; i < 5; i++) EXPECT_EQ(items[i].mScale[1], 4096);
  delete[] items;
  EXPECT_EQ(Mem_GetFreeBytes(1), freeBefore);
}

TEST_F(ObjectsTest, NewObjectsGoToTheHeadAndPassesRunInListOrder) {
  CTraced* a = new CTraced(&BaddyList, 1);
  CTraced* b = new CTraced(&BaddyList, 2);
  CTraced* c = new CTraced(&BaddyList, 3);
  EXPECT_EQ(Members(BaddyList), (std::vector<CGameObject*>{c, b, a}));
  EXPECT_EQ(c->mPrev, nullptr);
  EXPECT_EQ(b->mPrev, c);
  EXPECT_EQ(a->mPrev, b);

  UpdateObjectList(&BaddyList);
  EXPECT_EQ(Trace, (Strings{"P3", "A3", "P2", "A2", "P1", "A1"}));
  Trace.clear();
  DisplayObjectList(&BaddyList);
  EXPECT_EQ(Trace, (Strings{"A3", "A2", "A1"}));

  a->mFrameFlags = 0xFF;
  b->mFrameFlags = 0xFE;
  ResetObjectListFlags(&BaddyList);
  EXPECT_EQ(a->mFrameFlags, 1);
  EXPECT_EQ(b->mFrameFlags, 0);

  // Unlinking the middle, then the head, keeps the links whole.
  Trace.clear();
  delete b;
  EXPECT_EQ(Members(BaddyList), (std::vector<CGameObject*>{c, a}));
  EXPECT_EQ(a->mPrev, c);
  delete c;
  EXPECT_EQ(BaddyList, a);
  EXPECT_EQ(a->mPrev, nullptr);
  EXPECT_EQ(Trace, (Strings{"D2", "D3"}));
}

TEST_F(ObjectsTest, AKilledObjectIsMarkedByOnePassAndDeletedByTheNext) {
  CTraced* last = new CTraced(&BaddyList, 1);
  CTraced* victim = new CTraced(&BaddyList, 2);
  CTraced* killer = new CTraced(&BaddyList, 3);
  killer->mKillOther = last;  // killed earlier in the same pass that reaches it
  victim->mKillSelf = true;   // killed during its own step

  UpdateObjectList(&BaddyList);
  EXPECT_EQ(Trace, (Strings{"P3", "A3", "P2", "A2"}));
  EXPECT_EQ(victim->mStateFlags & (OBJ_DEAD | OBJ_DEAD_SEEN), OBJ_DEAD);
  EXPECT_EQ(last->mStateFlags & (OBJ_DEAD | OBJ_DEAD_SEEN), OBJ_DEAD | OBJ_DEAD_SEEN);
  EXPECT_TRUE(victim->IsDead());
  EXPECT_EQ(ObjectList_Count(BaddyList), 3);

  killer->mKillOther = nullptr;
  Trace.clear();
  UpdateObjectList(&BaddyList);
  EXPECT_EQ(Trace, (Strings{"P3", "A3", "D1"}));
  EXPECT_EQ(victim->mStateFlags & OBJ_DEAD_SEEN, OBJ_DEAD_SEEN);

  Trace.clear();
  UpdateObjectList(&BaddyList);
  EXPECT_EQ(Trace, (Strings{"P3", "A3", "D2"}));
  EXPECT_EQ(Members(BaddyList), (std::vector<CGameObject*>{killer}));

  // Kill gives the previous state; the display pass deletes the same way.
  EXPECT_EQ(killer->Kill(), 0);
  EXPECT_EQ(killer->Kill(), 1);
  Trace.clear();
  DisplayObjectList(&BaddyList);
  DisplayObjectList(&BaddyList);
  EXPECT_EQ(Trace, (Strings{"D3"}));
  EXPECT_EQ(BaddyList, nullptr);
}

TEST_F(ObjectsTest, FarObjectsAreSuspendedAndWakeWhenASkaterComesNear) {
  MakeSkater(0);

  struct Case {
    int distance;
    uint16_t flags;
    bool suspended;
  };
  const Case cases[] = {{13000, 0x12, false}, {13001, 0x12, true}, {13001, 0x10, false}, {40000, 0, false}};
  int id = 1;
  for (const Case& c : cases) {
    CTraced* o = new CTraced(&BaddyList, id++);
    o->mStateFlags = c.flags;
    Place(o, c.distance, 0, 0);
    Trace.clear();
    UpdateObjectList(&BaddyList);
    EXPECT_EQ(o->mSkaterDistance, static_cast<uint32_t>(c.distance));
    EXPECT_EQ((o->mStateFlags & OBJ_SUSPENDED) != 0, c.suspended) << c.distance;
    if (c.suspended) {
      EXPECT_EQ(SuspendedList, o);
      EXPECT_EQ(o->mHomeList, &BaddyList);
      EXPECT_NE(std::find(Trace.begin(), Trace.end(), "R" + std::to_string(o->mId)), Trace.end());
      EXPECT_EQ(std::find(Trace.begin(), Trace.end(), "A" + std::to_string(o->mId)), Trace.end());
      // Nothing wakes while it is beyond the distance; exactly at the distance it wakes.
      WakeSuspended();
      EXPECT_EQ(SuspendedList, o);
      Place(o, 0, 0, 13000);
      WakeSuspended();
      EXPECT_EQ(SuspendedList, nullptr);
      EXPECT_EQ(BaddyList, o);
      EXPECT_EQ(o->mStateFlags & OBJ_SUSPENDED, 0);
    }
    delete o;
  }
  EXPECT_EQ(BaddyList, nullptr);
}

TEST_F(ObjectsTest, TheNearerSkaterCountsOnlyInTwoPlayerGames) {
  MakeSkater(0);
  CRuvak* two = MakeSkater(1);
  Place(two, 20000, 0, 0);
  CTraced* o = new CTraced(&BaddyList, 1);
  Place(o, 20000, 0, 100);

  UpdateObjectList(&BaddyList);
  EXPECT_EQ(SuspendedList, o) << "one player: only skater 1 counts";
  EXPECT_EQ(o->mSkaterDistance, 20000u + 50u);

  GNumPlayers = 2;
  WakeSuspended();
  EXPECT_EQ(BaddyList, o);
  UpdateObjectList(&BaddyList);
  EXPECT_EQ(BaddyList, o);
  EXPECT_EQ(o->mSkaterDistance, 100u);
}

TEST_F(ObjectsTest, SuspensionChecksAndUnlinkingASuspendedObject) {
  CTraced* o = new CTraced(&PowerUpList, 1);
  CTraced* other = new CTraced(&PowerUpList, 2);
  o->Suspend(&PowerUpList);
  EXPECT_EQ(PowerUpList, other);
  EXPECT_EQ(SuspendedList, o);

  // Suspended twice, and suspended objects met by a pass, are reported.
  o->Suspend(&PowerUpList);
  UpdateObjectList(&SuspendedList);
  EXPECT_NE(Log().find("Suspended flag illegally set"), std::string::npos);
  EXPECT_EQ(SuspendedList, o);

  // A null home list is refused: the object stays where it is.
  other->Suspend(nullptr);
  EXPECT_NE(Log().find("woops"), std::string::npos);
  EXPECT_EQ(PowerUpList, other);
  EXPECT_EQ(other->mStateFlags & OBJ_SUSPENDED, 0);

  // Unlinking from its home list brings it back first, so SuspendedList does not keep it.
  ObjectList_Unlink(o, &PowerUpList);
  EXPECT_EQ(SuspendedList, nullptr);
  EXPECT_EQ(Members(PowerUpList), (std::vector<CGameObject*>{other}));
  EXPECT_EQ(o->mStateFlags & OBJ_SUSPENDED, 0);
  ObjectList_Insert(o, &PowerUpList);
  o->Suspend(&PowerUpList);
  delete o;  // its destructor unlinks it from its own list while suspended
  EXPECT_EQ(SuspendedList, nullptr);
  EXPECT_EQ(Members(PowerUpList), (std::vector<CGameObject*>{other}));
}

TEST_F(ObjectsTest, TheBaseDestructorLeavesEveryListWhole) {
  // Objects whose class does not unlink itself (the cleanup's plain deletes).
  CGameObject* a = new CGameObject;
  CGameObject* b = new CGameObject;
  CGameObject* c = new CGameObject;
  for (CGameObject* o : {a, b, c}) ObjectList_Insert(o, &CameraList);
  delete b;
  EXPECT_EQ(Members(CameraList), (std::vector<CGameObject*>{c, a}));
  delete c;
  EXPECT_EQ(Members(CameraList), (std::vector<CGameObject*>{a}));
  delete a;
  EXPECT_EQ(CameraList, nullptr);
}

TEST_F(ObjectsTest, BlobShadowIsMadeOnDemandShadedByHeightAndFreed) {
  CTraced* o = new CTraced(&BaddyList, 1);
  o->EnableShadow();
  o->mGroundPoint = CVector{1 << 12, 2 << 12, 3 << 12};
  o->mGroundNormal = CShortVector{0, -4096, 0};
  struct Case {
    int16_t height;
    uint32_t grey;
  };
  for (Case c : {Case{0, 21}, Case{150, 10}, Case{300, 0}, Case{900, 0}, Case{-300, 42}}) {
    o->mHeightAboveGround = c.height;
    UpdateObjectList(&BaddyList);
    ASSERT_NE(o->mShadow, nullptr);
    EXPECT_EQ(o->mShadow->mColour & 0xFFFFFF, c.grey | c.grey << 8 | c.grey << 16) << c.height;
  }
  CQuadBit* q = o->mShadow;
  auto quadBits = [] {
    int n = 0;
    for (CBit* b = QuadBitList; b; b = b->mNext) n++;
    return n;
  };
  EXPECT_EQ(quadBits(), 1);
  EXPECT_EQ(q->mColour >> 24, 0x2Eu);  // textured quad code with the semi-transparent bit
  EXPECT_EQ(q->mFlags, 4u);
  EXPECT_EQ(q->mDepthBias, 32);
  EXPECT_EQ(q->mProtected, 1);
  // Laid flat on the floor, 50 units each way around the ground point.
  EXPECT_EQ(q->mPos, (CVector{-49 << 12, 2 << 12, 53 << 12}));
  EXPECT_EQ(q->mCorner3, (CVector{51 << 12, 2 << 12, -47 << 12}));

  // A wall below is not oriented to; a fade height of 0 gives a black shadow instead of a fault.
  o->mGroundNormal = CShortVector{4096, 0, 0};
  o->mShadowFadeHeight = 0;
  UpdateObjectList(&BaddyList);
  EXPECT_EQ(q->mPos, (CVector{-49 << 12, 2 << 12, 53 << 12}));
  EXPECT_EQ(q->mColour & 0xFFFFFF, 0u);

  o->FreeShadow();
  EXPECT_EQ(o->mShadow, nullptr);
  EXPECT_EQ(o->mStateFlags & OBJ_SHADOW, 0);
  EXPECT_EQ(quadBits(), 0);
  o->EnableShadow();
  UpdateObjectList(&BaddyList);
  delete o;
  EXPECT_EQ(quadBits(), 0);
}

TEST_F(ObjectsTest, ClaimTakesFreeBitsOnly) {
  CGameObject* o = new CGameObject;
  EXPECT_EQ(o->Claim(1, 0x03), 1);
  EXPECT_EQ(o->Claim(1, 0x02), 0);
  EXPECT_EQ(o->Claim(0, 0x02), 0);
  EXPECT_EQ(o->Claim(1, 0x06), 1);
  EXPECT_EQ(o->mClaimBits, 0x07);
  delete o;
}

}  // namespace
