// The skater's per-frame update around the physics: the replay hook, the locks, the water
// splash and the frame's clean-ups.
#include "tests/skater/skater_fixture.h"

namespace skatertest {

TEST_F(SkaterTest, PlaybackDrivesTheSkaterInsteadOfThePhysics) {
  LoadFloor();
  GPlayerAutoKick[0] = 0;
  CRuvak* s = Make(0);
  Place(s, U(10, -30, 10));
  s->mVelocity = U(0, 0, 2);
  uint8_t block[64] = {};
  GVInfo[0].pBlockStart = block;
  GVInfo[0].VMode = 2;
  s->AI();
  EXPECT_EQ(s->mPos[2], 10 * 4096);
  // The empty stream ended at once and opened the replay menu, which holds play.
  EXPECT_TRUE(GamePaused);
  GamePaused = 0;
  // Recording lets the physics run.
  GVInfo[0].VMode = 1;
  s->AI();
  EXPECT_EQ(s->mPos[2], 12 * 4096);
  EXPECT_EQ(Log().find("NULL pBlockStart"), std::string::npos);
  // A recording without its block asserts and plays on.
  GVInfo[0].pBlockStart = nullptr;
  const int32_t v = s->mVelocity.z;  // less the rolling friction of the first frame
  s->AI();
  EXPECT_EQ(s->mPos[2], 12 * 4096 + v);
  EXPECT_NE(Log().find("GVInfo? has NULL pBlockStart"), std::string::npos);
  GVInfo[0].VMode = 0;
}

TEST_F(SkaterTest, JumpAndGrindLocksClearAfterTenTimeUnits) {
  CRuvak* s = Make(0);
  // The grind button held: letting it go clears the grind lock at once.
  s->mPad->buttons[PAD_TRIANGLE].held = 1;
  s->mJumpLock = 5;
  s->mGrindLock = 6;
  GGameClock = 16;
  s->AI();
  EXPECT_EQ(s->mJumpLock, 0);
  EXPECT_EQ(s->mGrindLock, 6);
  GGameClock = 17;
  s->AI();
  EXPECT_EQ(s->mGrindLock, 0);
}

TEST_F(SkaterTest, FrameCleansUpTheAnimationFrameAndCountsFreeFrames) {
  CRuvak* s = Make(0);
  s->mFrame = -3;
  s->AI();
  EXPECT_EQ(s->mFrame, 0);
  EXPECT_EQ(s->mFreeFrames, 1);
  s->mContactFlags = 2;
  s->AI();
  EXPECT_EQ(s->mFreeFrames, 0);
}

TEST_F(SkaterTest, UnderTheWaterSurfaceTheSkaterIsMarkedInWater) {
  CRuvak* s = Make(0);
  GWaterLevel[0] = 0;
  Place(s, U(0, -10, 0));  // 10 units above the surface, the board 25 units below the hip
  s->UpdateSplash();
  EXPECT_NE(s->mRenderFlags & ITEM_DARK_PASS, 0);
  Place(s, U(0, -30, 0));
  s->UpdateSplash();
  EXPECT_EQ(s->mRenderFlags & ITEM_DARK_PASS, 0);
  // Two-player games have no splash.
  GNumPlayers = 2;
  Place(s, U(0, -10, 0));
  s->UpdateSplash();
  EXPECT_EQ(s->mRenderFlags & ITEM_DARK_PASS, 0);
}

}  // namespace skatertest
