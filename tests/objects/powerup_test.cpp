// Pick-ups: ageing and blinking, bobbing and dropping, the glow, collection by a skater, the
// link pulse, the kinds already gained, and the medals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Pc/qvstub.h"
#include "core/gamemain.h"
#include "core/memory.h"
#include "objects/camera.h"
#include "objects/gameobject.h"
#include "objects/glow.h"
#include "objects/powerup.h"
#include "objects/trigger.h"
#include "render/model.h"
#include "render/services.h"
#include "skater/ruvak.h"
#include "tests/objects/bit_fixture.h"
#include "tests/render/colij_level.h"
#include "tools/trigwriter.h"

using namespace bittest;

namespace {

// Creates pick-ups with PowerUp_Create, drives them frame by frame and calls PickUp directly, then
// reads back their fields, lists and log. Step runs AI before it raises GLevelFrameCount, so a
// test's first step sees frame 0, and blinking, ground searches and the glow all depend on that
// count. The tests share global lists, skater pointers and level settings, which SetUp resets and
// TearDown empties. Skaters and pick-ups are never freed by PickUp itself: a collected one is only
// marked dead and stays readable until it is deleted.
class PowerUps : public BitTest {
 protected:
  int32_t savedFogEnd = 0;

  void SetUp() override {
    BitTest::SetUp();
    // The heads are only cleared here, nothing is deleted, so whatever a list still held would be
    // lost. TearDown empties these same lists for that reason.
    for (CGameObject** l : {&MechList, &PowerUpList, &BaddyList, &EnvironmentalObjectList, &SuspendedList}) *l = nullptr;
    GSkaters[0] = GSkaters[1] = nullptr;
    GNumPlayers = 1;
    GLevelFrameCount = 0;
    savedFogEnd = M3dFogEnd;
    M3dFogEnd = 8000;
    GGameType = 1;
    GLevelGoalsDone = 0;
  }
  void TearDown() override {
    // The inner loop ends only because deleting an object takes it off the head of its list. This
    // must come before the base TearDown.
    for (CGameObject** l : {&PowerUpList, &MechList, &BaddyList, &EnvironmentalObjectList, &SuspendedList})
      while (*l) delete *l;
    // The skaters sit on MechList and were deleted by the loop above, so these pointers would
    // dangle.
    GSkaters[0] = GSkaters[1] = nullptr;
    Trig_UnloadFile();
    M3dFogEnd = savedFogEnd;
    GGameType = 0;
    GNumPlayers = 1;
    BitTest::TearDown();
  }
  CRuvak* Skater(int n) {
    CRuvak* s = new CRuvak;
    GSkaters[n] = s;
    return s;
  }
  CPowerUp* Make(int kind, const CVector& at, int flags = 0, int life = POWERUP_FOREVER, int node = -1) {
    return PowerUp_Create(kind, at, flags, life, node);
  }
  // One frame of the pick-up at the given level frame.
  void Step(CPowerUp* p) {
    p->AI();
    GLevelFrameCount++;
  }
  bool Logged(const std::string& text) { return Log().find(text) != std::string::npos; }
  static int Count(CBit* head) {
    int n = 0;
    for (; head; head = head->mNext) n++;
    return n;
  }
};

TEST_F(PowerUps, ALimitedLifeBobsThenShrinksBlinksAndEnds) {
  CPowerUp* p = Make(21, V(0, -100, 0), 0, 90);
  EXPECT_EQ(p->mBobHeight, 50);
  std::vector<int> shown;
  // Life drops by one in each step, so 89 steps take 90 down to 1, and one more step ends it.
  for (int frame = 0; frame < 89; frame++) {
    Step(p);
    if (p->mLife >= 60) {
      EXPECT_EQ(p->mBobHeight, 50);
      EXPECT_EQ(p->mRenderFlags & ITEM_HIDE, 0);
    } else {
      // The bob shrinks in proportion over the last 60 frames, with the division truncating: life
      // 59 gives 49, life 30 gives 25, life 1 gives 0.
      EXPECT_EQ(p->mBobHeight, p->mLife * 50 / 60);
      const int frameNumber = frame;  // GLevelFrameCount during this step
      // Above life 30, bit 2 of the frame number gives two frames shown and two hidden; from 30
      // down, bit 1 alternates every frame. At life 58 the frame is 31, and 31 & 2 is set, so it
      // shows; at life 57, frame 32, it is hidden.
      const int bit = p->mLife > 30 ? 2 : 1;
      EXPECT_EQ((p->mRenderFlags & ITEM_HIDE) == 0, (frameNumber & bit) != 0) << "life " << p->mLife;
    }
  }
  EXPECT_EQ(p->mLife, 1);
  EXPECT_FALSE(p->IsDead());
  Step(p);
  EXPECT_TRUE(p->IsDead());
  EXPECT_EQ(p->mRenderFlags & 0x41, 0x41);
  // Blinking freed the shadow for good.
  EXPECT_EQ(p->mStateFlags & OBJ_SHADOW, 0);
}

TEST_F(PowerUps, KindsAlreadyGainedVanishOnTheirFirstStep) {
  struct Case {
    int gameType;
    uint8_t goalsDone;
    int kind;
    bool gone;
  };
  // In game type 1 a goal bit removes one kind: bit 1 kind 16, bit 2 kind 5, bit 4 kind 33. Goals
  // 3 therefore leave kind 33, and kind 21 survives even 7. In game type 2 kinds 10 and 24 go with
  // no goals done, while 22 stays.
  const Case cases[] = {
      {1, 0, 5, false}, {1, 2, 5, true},  {1, 2, 16, false}, {1, 1, 16, true},  {1, 4, 33, true},
      {1, 3, 33, false}, {1, 7, 21, false}, {2, 0, 10, true},  {2, 0, 24, true},  {2, 0, 22, false},
  };
  for (const Case& c : cases) {
    GGameType = c.gameType;
    GLevelGoalsDone = c.goalsDone;
    CPowerUp* p = Make(c.kind, V(0, 0, 0), 0, 300);
    // A kind already gained is still created, but with a life of 1, so its first step runs it out.
    // Callers therefore get a valid object either way.
    EXPECT_EQ(p->mLife, c.gone ? 1 : 300) << c.kind << " in game " << c.gameType;
    Step(p);
    EXPECT_EQ(p->IsDead(), c.gone) << c.kind;
    delete p;
  }
}

TEST_F(PowerUps, AResidentPickUpSpinsAndBobsAboutItsHome) {
  CPowerUp* p = Make(16, V(10, -100, 20));
  EXPECT_EQ(p->mCollisionRadius, 500);
  EXPECT_EQ(p->mAngularVelocity.y, 150);
  // A full turn is 4096, so this speed moves the phase a quarter turn per step and makes the sine
  // easy to predict.
  p->mBobSpeed = 1024;
  Step(p);  // phase 0
  EXPECT_EQ(p->mPos[1], -100 << 12);
  EXPECT_EQ(p->mAngles[1], 150);
  Step(p);  // phase 1024: a quarter turn, the full bob height
  // With a sine near 4096 the offset is 50 units, so y goes from -100 to about -50. Larger y is
  // lower, so the bob starts downwards.
  EXPECT_EQ(p->mPos[1], (-100 + Qvstub_FixedSin(1024) * 50 / 4096) << 12);
  EXPECT_GE(p->mPos[1], -51 << 12);
  EXPECT_EQ(p->mPos[0], 10 << 12);
  // The glow ring of a goal item: yellow odd spokes, grey even ones, a pulsing width.
  ASSERT_NE(p->mGlow, nullptr);
  EXPECT_EQ(p->mGlow->mSpokeCount, 8u);
  EXPECT_EQ(p->mGlow->mFringeCount, 2u);
  EXPECT_EQ(p->mGlow->mFanOff, 1);
  EXPECT_EQ(p->mGlow->Fringe(0, 1).colour & 0xFFFFFF, 0x006060u);
  EXPECT_EQ(p->mGlow->Fringe(0, 2).colour & 0xFFFFFF, 0x404040u);
  EXPECT_EQ(p->mGlow->mSpokes[1].colour & 0xFFFFFF, 0u);
  EXPECT_EQ(p->mGlow->mPos, (CVector{p->mPos[0], p->mPos[1], p->mPos[2]}));
  // The second step ran at frame count 1, so the angle is 150 and the radius 60 plus about 2; over
  // time it swings by 10 either way.
  EXPECT_EQ(p->mGlow->Fringe(1, 0).radius, 60 + (Qvstub_FixedSin(1 * 150) * 10) / 4096);
  // Beyond the fog the display goes.
  p->mSkaterDistance = 8001;
  // The distance is one unit past the 8000 that SetUp stores in M3dFogEnd.
  Step(p);
  EXPECT_EQ(p->mGlow, nullptr);
  EXPECT_EQ(p->mStateFlags & OBJ_SHADOW, 0);
}

TEST_F(PowerUps, ADropWithoutGroundSearchesOnFourOddFramesThenFallsForEver) {
  CPowerUp* p = Make(22, V(5000, -100, 5000), POWERUP_DROP);
  // A negative value here means no ground is known yet. Searches fail on frames 1, 3, 5 and 7,
  // after which the value is -5 and free fall begins.
  EXPECT_EQ(p->mGroundY, -1);
  for (int frame = 0; frame < 8; frame++) {
    Step(p);
    EXPECT_EQ(p->mPos[1], -100 << 12);  // does not move while searching
  }
  EXPECT_EQ(p->mFreeFall, 1);
  EXPECT_EQ(p->mGroundY, -5);
  Step(p);  // the first step of the fall adds the gravity to the velocity
  // Taken after that step because the loop demands a strictly greater y on each frame, which needs
  // a velocity already built up.
  int32_t last = p->mPos[1];
  for (int frame = 0; frame < 40; frame++) {
    Step(p);
    EXPECT_GT(p->mPos[1], last);
    last = p->mPos[1];
  }
  EXPECT_EQ(p->mDropping, 1);
}

TEST_F(PowerUps, ADropLandsOnTheGroundBelowAndThenBobs) {
  colijtest::LoadEnvironment(psxw::Build(colijtest::LevelFile()));  // a floor at y 0 over 0..1024
  CPowerUp* p = Make(23, V(500, -100, 500), POWERUP_POP);
  // In 12-bit fixed point this is 60 units per frame, upwards since y grows downwards.
  EXPECT_EQ(p->mVelocity.y, -0x3C000);
  EXPECT_EQ(p->mDropping, 0);  // a pop alone does not drop
  delete p;
  p = Make(23, V(500, -100, 500), POWERUP_DROP | POWERUP_POP);
  // With a floor below, the search succeeds during creation, so the height is known before the
  // first step. It is in fixed point, and the tolerance of 4096 is one unit.
  const int32_t ground = p->mGroundY;
  EXPECT_NEAR(ground, 0, 4096);
  bool rose = false;
  int frames = 0;
  // The frame cap stops a pick-up that never lands from hanging the test; the check on mDropping
  // below then fails instead.
  while (p->mDropping && frames < 200) {
    Step(p);
    if (p->mPos[1] < (-100 << 12)) rose = true;
    frames++;
  }
  EXPECT_TRUE(rose);
  EXPECT_EQ(p->mDropping, 0);
  EXPECT_EQ(p->mPos[1], ground);
  EXPECT_EQ(p->mHome.y, ground);
  EXPECT_EQ(p->mVelocity, (CVector{0, 0, 0}));
  EXPECT_EQ(p->mShadowSize, 0);
  p->mBobSpeed = 1024;
  p->mBobPhase = 3072;  // three quarters: the top of the bob
  Step(p);
  const int32_t bob = Qvstub_FixedSin(3072) * 50 / 4096;
  EXPECT_EQ(p->mPos[1], ground + (bob << 12));
  const int height = (ground - p->mPos[1]) >> 12;
  EXPECT_EQ(p->mHeightAboveGround, height);
  EXPECT_GE(height, 49);
  // At a height of 50 the shadow is 140 - 3000 / 128 = 117, so it shrinks as the pick-up rises.
  EXPECT_EQ(p->mShadowSize, 140 - height * 60 / 128);
  EXPECT_EQ(p->mGroundPoint, (CVector{500 << 12, ground, 500 << 12}));
}

TEST_F(PowerUps, LettersAndBonusesAreCollectedButNotDuringABail) {
  CRuvak* s = Skater(0);
  CPowerUp* letter = Make(5, V(0, 0, 0));
  letter->PickUp(s);
  EXPECT_TRUE(letter->IsDead());
  EXPECT_EQ(letter->mRenderFlags & 0x41, 0x41);

  CPowerUp* bonus = Make(24, V(0, 0, 0), 0, POWERUP_FOREVER, 3);
  s->mBailing = 1;
  bonus->PickUp(s);
  EXPECT_FALSE(bonus->IsDead());
  s->mBailing = 0;
  s->mPhysicsState = PHYS_AIR;
  bonus->PickUp(s);
  EXPECT_TRUE(bonus->IsDead());

  CPowerUp* medal = Make(18, V(0, 0, 0));
  medal->PickUp(s);
  // A medal is refused with a log line and stays alive, however often it is touched.
  medal->PickUp(s);
  EXPECT_FALSE(medal->IsDead());
  EXPECT_TRUE(Logged("Unknown PowerUp type"));

  // Hidden pick-ups cannot be taken.
  CPowerUp* hidden = Make(21, V(0, 0, 0));
  hidden->mRenderFlags |= ITEM_HIDE;
  hidden->PickUp(s);
  EXPECT_FALSE(hidden->IsDead());
}

TEST_F(PowerUps, InTwoPlayerGamesABlinkedPickUpIsLeftToTheSecondSkater) {
  GNumPlayers = 2;
  CRuvak* a = Skater(0);
  CRuvak* b = Skater(1);  // heads MechList
  ASSERT_EQ(MechList, static_cast<CGameObject*>(b));
  CPowerUp* p = Make(21, V(0, 0, 0), 0, 59);
  Step(p);  // life 58 on frame 0: hidden, 0x41
  EXPECT_EQ(p->mRenderFlags & 0x41, 0x41);
  // The first step left the count at 1, where bit 2 is still clear and the pick-up would stay
  // hidden. Frame 2 sets it.
  GLevelFrameCount = 2;
  Step(p);  // shown again: only 0x0001 clears
  EXPECT_EQ(p->mRenderFlags & 0x41, 0x40);
  // The leftover 0x40 bars the skater at the head of MechList, yet the other one can still collect
  // it.
  p->PickUp(b);
  EXPECT_FALSE(p->IsDead());
  p->PickUp(a);
  EXPECT_TRUE(p->IsDead());
}

TEST_F(PowerUps, CollectingPulsesTheLinksOfItsNode) {
  trigw::File f;
  // Node 0 links to node 1, so collecting the first pick-up makes the second.
  f.nodes = {trigw::PowerUp(21, {0, 0, 0}, 1, 0, 0xFFFF, {1}), trigw::PowerUp(22, {10, 0, 0}, 0, 0, 0xFFFF)};
  const std::vector<uint8_t> bytes = trigw::Build(f);
  uint8_t* image = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(bytes.size()), 0, 1, nullptr));
  memcpy(image, bytes.data(), bytes.size());
  ASSERT_TRUE(Trig_InstallImage(image, static_cast<int32_t>(bytes.size()), "test"));
  CRuvak* s = Skater(0);
  CPowerUp* p = static_cast<CPowerUp*>(Trig_CreateObject(0));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->mHasLinkNode, 1);
  EXPECT_EQ(p->mGroundY, -1);  // drop word 0 drops; there is no ground here
  p->PickUp(s);
  EXPECT_TRUE(p->IsDead());
  ASSERT_EQ(PowerUpList->mKind, 22);  // made by the pulse
  EXPECT_EQ(PowerUpList->mNode, 1);
  // A pick-up that cannot be collected still pulses.
  CPowerUp* plain = static_cast<CPowerUp*>(PowerUpList);
  // Kind 18 is one that PickUp refuses, so this separates the pulse from the collection.
  plain->mKind = 18;
  plain->SetLinkNode(0);
  plain->PickUp(s);
  EXPECT_FALSE(plain->IsDead());
}

TEST_F(PowerUps, BadKindsAreHiddenAndMedalsHangInTheCameraView) {
  CPowerUp* bad = Make(99, V(0, 0, 0));
  EXPECT_TRUE(Logged("Bad powerup type"));
  EXPECT_EQ(bad->mValid, 0);
  EXPECT_EQ(bad->mRenderFlags & 0x41, 0x41);

  EXPECT_EQ(Medals_CreateMedal(13, 0, 0, 100, 4096, 10), nullptr);
  EXPECT_TRUE(Logged("Bad medal type"));
  SViewCamera& cam = GViewCameras[0];
  cam.position[0] = 100;
  cam.position[1] = -50;
  cam.position[2] = 200;
  // A camera turned a quarter about y: its z axis points along world x.
  memset(&cam.orientation, 0, sizeof cam.orientation);
  cam.orientation.m[0][2] = 4096;
  cam.orientation.m[1][1] = 4096;
  cam.orientation.m[2][0] = -4096;
  CPowerUp* medal = Medals_CreateMedal(11, 5, 0, 300, 2048, 20);
  ASSERT_NE(medal, nullptr);
  EXPECT_EQ(medal->mKind, POWERUP_MEDAL_SILVER);
  EXPECT_TRUE(Logged("Created medal at 5,300"));
  // The offset (5, 0, 300) is turned by the camera: depth 300 goes along x, giving 100 + 300 =
  // 400, and 5 sideways becomes -5 in z, giving 200 - 5 = 195.
  EXPECT_EQ(medal->mPos[0], 400 << 12);
  EXPECT_EQ(medal->mPos[2], 195 << 12);
  EXPECT_EQ(medal->mScale[1], 2048);
  EXPECT_EQ(medal->mRenderFlags & ITEM_SCALED, ITEM_SCALED);
  EXPECT_EQ(medal->mBobHeightLimit, 20);
  cam.position[0] = 0;
  Step(medal);
  EXPECT_EQ(medal->mPos[0], 300 << 12);  // it follows the camera
  EXPECT_EQ(medal->mLife, POWERUP_FOREVER);
}

}  // namespace
