// Platforms: straight and steered moves, scaling, breaking, the script commands and variables,
// and the bouncy objects: the knock scan, the knock, the bounces and the settling.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/memory.h"
#include "objects/gameobject.h"
#include "objects/platform.h"
#include "objects/trigcmd.h"
#include "objects/trigger.h"
#include "render/model.h"
#include "skater/physics.h"
#include "skater/ruvak.h"
#include "tests/objects/bit_fixture.h"
#include "tests/render/colij_level.h"
#include "tools/trigwriter.h"

using namespace bittest;

namespace {

constexpr uint32_t CRATE = 0x900;
constexpr uint32_t GHOST = 0x901;  // a model that never collides

class Platforms : public BitTest {
 protected:
  void SetUp() override {
    BitTest::SetUp();
    for (CGameObject** l : Lists()) *l = nullptr;
    GSkaters[0] = GSkaters[1] = nullptr;
    pCurrentSkater = nullptr;
    GLevelFrameCount = 0;
    // The track file: a crate 40 wide, 20 high and 10 deep standing on its base.
    psxw::File f;
    psxw::Model crate;
    crate.checksum = CRATE;
    crate.vertices = {{-20, -20, -5}, {20, 0, 5}};
    crate.box[0] = 20, crate.box[1] = -20, crate.box[2] = 0, crate.box[3] = -20, crate.box[4] = 5, crate.box[5] = -5;
    psxw::Model ghost = crate;
    ghost.checksum = GHOST;
    ghost.flags |= MF_NOCOLLIDE;
    f.models = {crate, ghost};
    ASSERT_GE(qvtest::LoadPsxIntoRegion(psxw::Build(f), "track"), 0) << Log();
    strcpy(GTrackName, "track");
  }
  void TearDown() override {
    for (CGameObject** l : Lists())
      while (*l) delete *l;
    GSkaters[0] = GSkaters[1] = nullptr;
    pCurrentSkater = nullptr;
    Trig_UnloadFile();
    GTrackName[0] = 0;
    EnviroItemChain = nullptr;
    BitTest::TearDown();
  }
  static std::vector<CGameObject**> Lists() {
    return {&PowerUpList, &EnvironmentalObjectList, &MechList, &BaddyList, &SuspendedList};
  }
  // A script as the bytes after an object record's angles (which end 2 past a multiple of 4).
  static std::vector<uint8_t> Script(trigw::Commands c) {
    std::vector<uint8_t> out(2);
    c.W(SCRIPT_END).NoEnd().Emit(out);
    out.erase(out.begin(), out.begin() + 2);
    return out;
  }
  // Installs platform node 0 with the script (and links), plus any further nodes; makes it.
  CPlatform* Make(trigw::Commands script, std::array<int32_t, 3> at = {0, 0, 0}, std::vector<uint16_t> links = {},
                  std::vector<trigw::Node> more = {}) {
    trigw::File f;
    trigw::Node n = trigw::Object(402, {1, 2}, at, links);
    n.extra = Script(script);
    f.nodes = {n};
    for (const trigw::Node& m : more) f.nodes.push_back(m);
    const std::vector<uint8_t> bytes = trigw::Build(f);
    uint8_t* image = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(bytes.size()), 0, 1, nullptr));
    memcpy(image, bytes.data(), bytes.size());
    EXPECT_TRUE(Trig_InstallImage(image, static_cast<int32_t>(bytes.size()), "test")) << Log();
    return static_cast<CPlatform*>(Trig_CreateObject(0));
  }
  static trigw::Commands Model(uint32_t checksum) {
    return trigw::Commands().W(0x212F).L(static_cast<int32_t>(checksum));
  }
  static trigw::Commands Bouncy(int type) { return Model(CRATE).W(0x4309).W(static_cast<uint16_t>(type)); }
  bool Logged(const std::string& text) { return Log().find(text) != std::string::npos; }
  static int X(const CItem* o) { return o->mPos[0] >> 12; }
};

TEST_F(Platforms, AStraightMoveRunsAtItsSpeedAndSnapsOntoTheTarget) {
  CPlatform* p = Make(Model(CRATE).W(0x4220).L(100).L(0).L(0).W(0x4300));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(EnvironmentalObjectList, p);
  EXPECT_EQ(p->mRenderFlags & 0x0113, 0x0111);
  EXPECT_EQ(p->mAttributes[0], 32);
  p->AI();
  EXPECT_EQ(p->mRenderFlags & ITEM_HIDE, 0);  // the model was chosen
  EXPECT_EQ(p->mScriptFlags & PLATFORM_MOVING, PLATFORM_MOVING);
  EXPECT_NEAR(X(p), 32, 1);
  p->AI();
  EXPECT_NEAR(X(p), 64, 1);
  p->AI();
  EXPECT_NEAR(X(p), 96, 1);
  EXPECT_TRUE(p->mScriptFlags & PLATFORM_MOVING);
  p->AI();
  EXPECT_EQ(p->mPos[0], 100 << 12);
  EXPECT_EQ(p->mVelocity, (CVector{0, 0, 0}));
  EXPECT_EQ(p->mScriptFlags & PLATFORM_MOVING, 0);
  EXPECT_EQ(p->mRunning, 1);  // halted on 0x4300, not ended
  // The stored target again: it stays arrived.
  p->MoveTo(CVector{100 << 12, 0, 0});
  EXPECT_EQ(p->mScriptFlags & PLATFORM_MOVING, 0);
  // A new target at its own place: it snaps and stops on its next step.
  p->mPos[0] = 150 << 12;
  p->MoveTo(CVector{150 << 12, 0, 0});
  EXPECT_TRUE(p->mScriptFlags & PLATFORM_MOVING);
  p->AI();
  EXPECT_EQ(p->mScriptFlags & PLATFORM_MOVING, 0);
  EXPECT_EQ(p->mPos[0], 150 << 12);
}

TEST_F(Platforms, SteeredMovesTurnTowardsTheTargetAndArrive) {
  for (int mode : {1, 2}) {
    CPlatform* p = Make(Model(CRATE).W(0x2125).W(2).W(static_cast<uint16_t>(mode)).W(0x4222).L(0).L(0).L(-400).W(0x4300));
    int frames = 0;
    p->AI();
    while ((p->mScriptFlags & PLATFORM_MOVING) && frames < 200) {
      p->AI();
      frames++;
    }
    EXPECT_LT(frames, 200) << "mode " << mode;
    EXPECT_EQ(p->mAngles[0], 0);
    if (mode == 1) {
      // It stops on the target.
      EXPECT_EQ(p->mPos[2], -400 << 12);
      EXPECT_EQ(p->mVelocity, (CVector{0, 0, 0}));
    } else {
      // It keeps its velocity and runs on past the target.
      EXPECT_NE(p->mVelocity, (CVector{0, 0, 0}));
      EXPECT_NEAR(p->mPos[2] >> 12, -400, 64);
    }
    delete p;
    Trig_UnloadFile();
  }
}

TEST_F(Platforms, ScaleChangesStepOverTheirFramesAndTheFirstStepComesAtOnce) {
  CPlatform* p = Make(Model(CRATE).W(0x4304).W(100).W(10).W(0x4307).W(static_cast<uint16_t>(-50)).W(0).W(0x4300));
  p->AI();
  EXPECT_EQ(p->mRenderFlags & ITEM_SCALED, ITEM_SCALED);
  EXPECT_EQ(p->mScale[0], 4096 + 409);
  EXPECT_EQ(p->mScale[1], 4096 + 409 - 2048);  // the y change is one step of half the size
  for (int i = 0; i < 12; i++) p->AI();
  EXPECT_EQ(p->mScale[0], 4096 + 11 * 409);
  EXPECT_EQ(p->mScale[2], 4096 + 11 * 409);
  EXPECT_EQ(p->mScale[1], 4096 + 409 - 2048);
}

TEST_F(Platforms, ABreakablePlatformFlashesOnHitsAndShattersWhenItsValueRunsOut) {
  CPlatform* p = Make(Model(CRATE).W(0x2125).W(1).W(1).W(0x2100).W(3).W(0x4300));
  p->AI();
  EXPECT_EQ(p->mHitValue, 3);
  p->Hit(1, ZeroVector, nullptr);
  EXPECT_NE(p->mFadeFrames, 0);  // a white flash
  EXPECT_FALSE(p->IsDead());
  p->Hit(1, ZeroVector, nullptr);
  EXPECT_FALSE(p->IsDead());
  p->Hit(1, ZeroVector, nullptr);
  EXPECT_TRUE(p->IsDead());
  EXPECT_EQ(p->mRenderFlags & 0x41, 0x41);
  EXPECT_EQ(p->mByteVar2D, 3);
  // Not breakable: hits are only counted.
  CPlatform* q = Make(Model(CRATE).W(0x2100).W(1).W(0x4300));
  q->AI();
  q->Hit(5, ZeroVector, nullptr);
  EXPECT_FALSE(q->IsDead());
  EXPECT_EQ(q->mByteVar2D, 1);
}

TEST_F(Platforms, CommandsAndVariablesSetTheirFields) {
  CPlatform* p = Make(trigw::Commands()
                          .W(0x2124).W(1)  // the ghost model: never collided
                          .W(0x2123).W(0x0101)
                          .W(0x2134).W(1).W(static_cast<uint16_t>(-2)).W(3)
                          .W(0x2137).W(10).W(20).W(30)
                          .W(0x2127).W(0).W(5).W(0)
                          .W(0x4302).W(1).W(2).W(static_cast<uint16_t>(-3))
                          .W(0x4303).W(77)
                          .W(0x4305).W(1)
                          .W(0x4309).W(4)
                          .W(0x4107)
                          .W(0x4309).W(0)
                          .W(0x4305).W(0)
                          .W(0x4240));
  p->AI();
  EXPECT_EQ(p->mRenderFlags & ITEM_NEVER_COLLIDED, ITEM_NEVER_COLLIDED);
  EXPECT_EQ(p->mGravity, 1);
  EXPECT_EQ(p->mAngles[1], 20 + 5);
  EXPECT_EQ(p->mCommandValues[2], -3 * 2048);
  EXPECT_EQ(p->mScriptFlags & (PLATFORM_FLAG_4302 | PLATFORM_BOUNCY), PLATFORM_FLAG_4302 | PLATFORM_BOUNCY);
  EXPECT_EQ(p->mRenderFlags & ITEM_DARK_PASS, ITEM_DARK_PASS);
  EXPECT_EQ(p->mBounceType, 4);
  EXPECT_EQ(p->mBoxExtent[0], 40);
  EXPECT_EQ(p->mBoxExtent[1], 20);
  EXPECT_EQ(p->mBoxExtent[2], 10);
  // Gravity pulls it down on top of its own velocity.
  EXPECT_EQ(p->mVelocity.y, (-2 << 12) + 0x8000);
  EXPECT_EQ(p->mPos[0], 1 << 12);
  p->mScriptFlags &= static_cast<uint16_t>(~PLATFORM_BOUNCY);  // run the rest of the script
  p->AI();
  EXPECT_EQ(p->mScriptFlags & PLATFORM_BOUNCY, 0);
  EXPECT_EQ(p->mRenderFlags & ITEM_DARK_PASS, 0);
  EXPECT_EQ(p->mRunning, 0);
  p->AI();  // an ended script leaves the platform in place
  EXPECT_FALSE(p->IsDead());
  EXPECT_EQ(p->GetScriptVariable(0x2200), 0);
  EXPECT_TRUE(Logged("V_NOT_TROD_UPON_TIMER"));
  p->mAttributes[2] = 7;
  p->AI();
  EXPECT_TRUE(Logged("unknown type in platform physics"));
}

TEST_F(Platforms, KillCommandsEndThePlatformAndPulseItsLinksOnce) {
  CPlatform* p = Make(Model(CRATE).W(0x4301).W(0x4300), {0, 0, 0}, {1}, {trigw::PowerUp(21, {0, 0, 0}, 0, 0, 0xFFFF)});
  p->AI();
  EXPECT_TRUE(p->IsDead());
  EXPECT_EQ(p->mRenderFlags & ITEM_HIDE, ITEM_HIDE);
  ASSERT_NE(PowerUpList, nullptr);
  EXPECT_EQ(ObjectList_Count(PowerUpList), 1);
  p->Kill();
  EXPECT_EQ(ObjectList_Count(PowerUpList), 1);
}

TEST_F(Platforms, AKnockThrowsABouncyObjectByItsTypeAndSpeed) {
  struct Case {
    int type;
    int speed;  // whole units per frame along x
    int32_t up;
    bool topples;
  };
  const Case cases[] = {{1, 17, -0x20000, true}, {1, 30, -0x20000, false}, {1, 40, -0x40000, false},
                        {3, 45, -0x40000, false}, {5, 10, -0x50000, false}, {9, 10, -0x40000, false}};
  CRuvak* s = new CRuvak;
  for (const Case& c : cases) {
    CPlatform* p = Make(Bouncy(c.type));
    p->mAngles[0] = 100;
    p->mAngles[2] = 3000;
    p->AI();  // the script makes it bouncy
    ASSERT_EQ(p->mBounceType, c.type);
    p->AI();  // from now on it runs only its bounce step: standing still until knocked
    EXPECT_EQ(p->mPos[1], 0);
    const CVector v{c.speed << 12, 0, 0};
    p->Knock(s, v);
    EXPECT_EQ(p->mScriptFlags & PLATFORM_BOUNCING, PLATFORM_BOUNCING);
    EXPECT_EQ(p->mRenderFlags & ITEM_NEVER_COLLIDED, ITEM_NEVER_COLLIDED);
    EXPECT_EQ(p->mVelocity.y, c.up) << c.type << " at " << c.speed;
    EXPECT_EQ(p->mVelocity.x, c.type == 5 ? (c.speed << 12) * 3 / 2 : c.speed << 12);
    if (c.topples) {
      EXPECT_EQ(p->mBounceTarget.x, (100 + 512) & 0xC00);
      EXPECT_EQ(p->mBounceTarget.z, (3000 + 512) & 0xC00);
    }
    // A second knock while bouncing changes nothing.
    const CVector before = p->mVelocity;
    p->Knock(s, CVector{0, 0, 90 << 12});
    EXPECT_EQ(p->mVelocity, before);
    delete p;
    Trig_UnloadFile();
  }
  EXPECT_TRUE(Logged("unknown bouncy platform type"));
}

TEST_F(Platforms, TheKnockScanHitsOverlappingBoxesOnceAndMarksThemNeverCollided) {
  CPlatform* p = Make(Bouncy(1), {100, 0, 0});
  p->RunScript(p->mScriptPos);
  CPlatform* plain = CPlatform::CPlatformAt(CVector{100 << 12, 0, 0});
  CRuvak* s = new CRuvak;
  s->mPreviousPosition = CVector{0, -10 << 12, 0};
  s->mPos[0] = 50 << 12;  // reaches x 70 with the growth; the crate starts at 80
  s->mPos[1] = -10 << 12;
  s->mVelocity = CVector{20 << 12, 0, 0};
  Platform_KnockBouncyObjects(s);
  EXPECT_EQ(p->mScriptFlags & PLATFORM_BOUNCING, 0);
  EXPECT_EQ(p->mRenderFlags & ITEM_NEVER_COLLIDED, ITEM_NEVER_COLLIDED);
  s->mPos[0] = 61 << 12;
  Platform_KnockBouncyObjects(s);
  EXPECT_EQ(p->mScriptFlags & PLATFORM_BOUNCING, PLATFORM_BOUNCING);
  EXPECT_EQ(plain->mScriptFlags & PLATFORM_BOUNCING, 0);
  const CVector thrown = p->mVelocity;
  s->mVelocity = CVector{60 << 12, 0, 0};
  Platform_KnockBouncyObjects(s);
  EXPECT_EQ(p->mVelocity, thrown);
}

TEST_F(Platforms, ABouncyObjectBouncesSettlesAndIsRemovedTenFramesLater) {
  colijtest::LoadEnvironment(psxw::Build(colijtest::LevelFile()));  // a floor at y 0 over 0..1024
  CPlatform* p = Make(Bouncy(1), {500, -5, 500}, {1}, {trigw::PowerUp(21, {0, 0, 0}, 0, 0, 0xFFFF)});
  p->RunScript(p->mScriptPos);
  CRuvak* s = new CRuvak;
  p->Knock(s, CVector{10 << 12, 0, 0});
  int frames = 0;
  bool rose = false;
  while (p->mSettle == 0 && frames < 400) {
    p->AI();
    if (p->mPos[1] < (-5 << 12)) rose = true;
    frames++;
  }
  ASSERT_LT(frames, 400);
  EXPECT_TRUE(rose);
  EXPECT_GE(p->mBounceCount, 19);
  EXPECT_EQ(p->mScriptFlags & PLATFORM_BOUNCING, 0);
  EXPECT_EQ(p->mAngles[0], p->mBounceTarget.x);
  EXPECT_EQ(p->mAngles[2], p->mBounceTarget.z);
  EXPECT_LE(p->mPos[1], 0);  // it never sank through the floor
  for (int i = 0; i < 9; i++) p->AI();
  EXPECT_FALSE(p->IsDead());
  EXPECT_EQ(PowerUpList, nullptr);
  p->AI();
  EXPECT_TRUE(p->IsDead());
  EXPECT_EQ(ObjectList_Count(PowerUpList), 1);  // its links were pulsed once
}

TEST_F(Platforms, AWaitHoldsTheScriptForItsFrames) {
  CPlatform* p = Make(Model(CRATE).W(0x4280).W(2).W(0x2134).W(1).W(0).W(0).W(0x4300));
  p->AI();
  EXPECT_EQ(p->mWaitFrames, 2);
  p->AI();
  p->AI();
  EXPECT_EQ(p->mPos[0], 0);
  p->AI();  // the script goes on: the velocity is set and applied
  EXPECT_EQ(p->mPos[0], 1 << 12);
  EXPECT_EQ(p->mWaitFrames, 0);
}

TEST_F(Platforms, SignalsAreCountedAndCleared) {
  CPlatform* p = Make(Model(CRATE).W(0x4300));
  p->mFrameFlags = 3;
  p->AI();
  EXPECT_EQ(p->mByteVar2C, 1);
  EXPECT_EQ(p->mFrameFlags, 2);
  EXPECT_EQ(p->mSignal, 3);
  p->AI();
  EXPECT_EQ(p->mByteVar2C, 1);
}

}  // namespace

namespace {

TEST_F(Platforms, TheSharedCommandsAndVariablesComeFromTheScriptedObjectBase) {
  // Register 0 = 5, plus 3, then the x position from the register; an unknown word is reported
  // by the base and the script goes on.
  CPlatform* p = Make(Model(CRATE)
                          .W(0x2120).W(0).W(5)
                          .W(0x4110).W(0x2120).W(0).W(3)
                          .W(0x2140).W(0x2120).W(0)
                          .W(0x4FFF)
                          .W(0x2125).W(1).W(9)
                          .W(0x4300));
  p->AI();
  EXPECT_EQ(p->mRegisters[0], 8);
  EXPECT_EQ(X(p), 8);
  EXPECT_EQ(p->mAttributes[1], 9);
  EXPECT_TRUE(Logged("Unknown script command"));
  EXPECT_EQ(p->GetScriptVariable(0x212A), 0);  // V_MY_NODE
  EXPECT_EQ(p->mRunning, 1);
}

}  // namespace
