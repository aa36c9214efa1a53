// The skater's animation, display and sound: which animation follows which, the crouch and
// the turn leans, manual poses, the nollie stance shift, the turns that scripts leave pending,
// the display spin around drawing, the board and weight changes of the model parts, the pad
// rumble and the looping sounds of the states.
#include <cstdlib>

#include "Pc/geom.h"
#include "Pc/soundlib.h"
#include "core/spool.h"
#include "render/model.h"
#include "platform/dsound/dsdevice.h"
#include "skater/replay.h"
#include "skater/skateranim.h"
#include "tests/core/sfx_fixture.h"
#include "tests/skater/skater_fixture.h"

namespace skatertest {

using skaterphys::Pos;

class AnimTest : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    LoadFloor();
    // Every animation the physics plays, 30 frames each; the ollie is short enough to end in
    // the air.
    std::vector<animw::Animation> anims(240);
    for (animw::Animation& an : anims) an.frames = 30;
    anims[4].frames = 6;
    animTable = animw::Packet(anims);
    Regions[kAnimRegion].image = animTable.data();
    Regions[kAnimRegion].imageSize = static_cast<uint32_t>(animTable.size());
    Regions[kAnimRegion].animTable = animTable.data();
    GPlayerAutoKick[0] = 0;
    GPlayerVibration[0] = GPlayerVibration[1] = 1;
    s = Make(0);
  }
  void Hold(int button, bool held = true) { hold[button] = held; }
  // One frame of play with the held buttons, as the pad reader builds their records.
  void Frame() {
    FeedPad(Pads[0], hold);
    MainPhysicsLoop(s);
    s->Animate();
    GGameClock += 2;
  }
  // An animation that has just ended on a frame.
  void Ended(int anim, int frame) {
    s->RunAnim(anim, frame, frame);
    ASSERT_TRUE(s->AnimOver());
  }
  // Plays the animation on to its end, following the transitions.
  void AnimateFrames(int n) {
    for (int i = 0; i < n; i++) {
      s->Animate();
      s->UpdateAnimTransitions();
    }
  }
  void PressL2() { Pads[0].buttons[PAD_L2].pressed = 1; }
  int Count(const std::string& what) {
    const std::string log = Log();
    int n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) n++;
    return n;
  }
  CRuvak* s = nullptr;
  bool hold[PAD_NUM_BUTTONS] = {};
};

// --- which animation follows which ---

TEST_F(AnimTest, AnOllieGivesWayToTheAirPoseAndALandingToTheRoll) {
  Place(s, U(300, -30, 600));
  s->mVelocity = U(0, 0, 5);
  s->RunAnim(0);
  Hold(PAD_CROSS);
  Frame();
  Hold(PAD_CROSS, false);
  Frame();
  ASSERT_EQ(s->mAnim, 4);
  ASSERT_NE(s->mPhysicsState, PHYS_GROUND);
  std::vector<int> airAnims;
  int frames = 0;
  while (s->mPhysicsState != PHYS_GROUND && frames++ < 100) {
    Frame();
    airAnims.push_back(s->mAnim);
  }
  ASSERT_EQ(s->mPhysicsState, PHYS_GROUND);
  // The ollie ended in the air and the air pose took over, looping until touchdown.
  ASSERT_GE(airAnims.size(), 8u);
  EXPECT_EQ(airAnims.back(), 14);
  Frame();
  EXPECT_EQ(s->mAnim, 5);
  // The landing plays out and the skater rolls on.
  for (int i = 0; i < 40 && s->mAnim == 5; i++) Frame();
  EXPECT_EQ(s->mAnim, 0);
  EXPECT_EQ(Count("ASSERT"), 0) << Log();
}

TEST_F(AnimTest, EachEndedAnimationLeadsToTheNext) {
  struct Case {
    int anim, frame;
    bool crouched;
    int state;
    int script;
    int next, first, end, holdFrame;
  } cases[] = {
      {4, 5, false, PHYS_AIR, 0, 14, 0, 29, -1},     {4, 5, true, PHYS_AIR, 0, 4, 5, 5, -1},
      {175, 29, false, PHYS_AIR, 0, 14, 0, 29, -1},  {5, 29, false, PHYS_GROUND, 0, 0, 0, 29, -1},
      {25, 29, true, PHYS_GROUND, 0, 8, 19, 26, 19}, {14, 29, false, PHYS_AIR, 0, 14, 0, 29, -1},
      {34, 29, false, PHYS_GROUND, 0, 8, 19, 0, -1}, {151, 29, true, PHYS_GROUND, 0, 8, 19, 26, 19},
      {130, 29, true, PHYS_GROUND, 0, 8, 0, 26, 19}, {0, 29, false, PHYS_GROUND, 0, 0, 0, 29, -1},
      {0, 29, true, PHYS_GROUND, 0, 8, 0, 26, 19},   {216, 29, false, PHYS_AIR, 0, 14, 0, 29, -1},
      {216, 29, false, PHYS_VERT, 0, 14, 0, 29, -1}, {216, 29, false, PHYS_AIR, 1, 216, 29, 29, -1},
      {216, 29, false, PHYS_GROUND, 0, 216, 29, 29, -1},
  };
  for (const Case& c : cases) {
    s->mPhysicsState = c.state;
    s->mCrouch = c.crouched;
    s->mScriptFlag = c.script;
    Ended(c.anim, c.frame);
    s->UpdateAnimTransitions();
    EXPECT_EQ(s->mAnim, c.next) << c.anim << " " << c.crouched;
    EXPECT_EQ(s->mFrame, c.first) << c.anim << " " << c.crouched;
    EXPECT_EQ(s->mEndFrame, c.end) << c.anim << " " << c.crouched;
    EXPECT_EQ(s->HoldFrame(), c.holdFrame) << c.anim << " " << c.crouched;
  }
  EXPECT_EQ(Count("ASSERT"), 0) << Log();
}

TEST_F(AnimTest, TheGroundTrickEndsInTheOtherStance) {
  s->mR2GroundTrick = 1;
  const bool stance = s->IsStance();
  Ended(130, 29);
  s->UpdateAnimTransitions();
  EXPECT_EQ(s->mR2GroundTrick, 0);
  EXPECT_NE(s->IsStance(), stance);
  EXPECT_EQ(s->mAnim, 0);
  // Before frame 16 the shove has not turned the board yet.
  s->mR2GroundTrick = 1;
  s->RunAnim(130, 10, 10);
  s->RunAnim(0);
  EXPECT_EQ(s->mR2GroundTrick, 1);
  EXPECT_NE(s->IsStance(), stance);
}

TEST_F(AnimTest, TheCrouchHoldsItsFrameAndStandsUpWhenLetGo) {
  s->RunAnim(0);
  s->mCrouch = 1;
  s->UpdateAnimTransitions();
  ASSERT_EQ(s->mAnim, 8);
  AnimateFrames(60);
  EXPECT_EQ(s->mAnim, 8);
  EXPECT_EQ(s->mFrame, 19);
  EXPECT_EQ(Count("Crouch anim should never end"), 0);
  // Let go: back from 19 to 0, then the roll.
  s->mCrouch = 0;
  s->UpdateAnimTransitions();
  EXPECT_EQ(s->mAnim, 8);
  EXPECT_EQ(s->mFrame, 19);
  EXPECT_EQ(s->mEndFrame, 0);
  AnimateFrames(19);
  EXPECT_EQ(s->mAnim, 0);
  EXPECT_EQ(Count("ASSERT"), 0) << Log();
}

TEST_F(AnimTest, AManualHoldsItsPoseOnceItsAnimationEnds) {
  s->mPhysicsState = PHYS_GROUND;
  s->mManual = 1;
  s->mManualBalance[4] = 2;
  s->RunAnim(60, 0, 12);
  AnimateFrames(5);
  EXPECT_EQ(s->mAnimMode, ANIM_ONCE);  // still playing: nothing yet
  AnimateFrames(8);
  // Ended on frame 12: the pose rocks between frame 5 and 12 from now on.
  EXPECT_EQ(s->mAnim, 60);
  EXPECT_EQ(s->mAnimMode, ANIM_PINGPONG);
  EXPECT_EQ(s->mPingPongFirst, 5);
  EXPECT_EQ(s->mPingPongLast, 12);
  EXPECT_EQ(s->mDirection, -1);
  EXPECT_EQ(s->mFinished, 0);
  EXPECT_EQ(s->mBalanceMode, 3);
  AnimateFrames(20);
  EXPECT_EQ(s->mAnim, 60);
  EXPECT_EQ(s->mFinished, 0);
  // Off the ground the manual pose is a fault that is reported.
  s->RunAnim(60, 3, 3);
  s->mPhysicsState = PHYS_AIR;
  s->UpdateAnimTransitions();
  EXPECT_EQ(Count("not on ground whilst doing manual anim"), 1);
}

// --- leaning into turns ---

TEST_F(AnimTest, LeansPickTheirSideAndCrouchedLeansFollow) {
  s->mPhysicsState = PHYS_GROUND;
  // A full lean one way on the standing lean of that side.
  s->RunAnim(0);
  s->mLean = 184320;
  for (int i = 0; i < 10; i++) s->UpdateLean();
  const int side = s->mAnim;
  ASSERT_TRUE(side == 6 || side == 7);
  EXPECT_EQ(s->mFrame, 22);
  // Turning the other way restarts the other side's lean from its first frames.
  s->mLean = -184320;
  s->UpdateLean();
  EXPECT_EQ(s->mAnim, 13 - side);
  EXPECT_LE(s->mFrame, 5);
  // Crouching switches straight to the crouched lean of the same side at its target frame.
  s->mLean = -92160;
  s->mCrouch = 1;
  s->UpdateLean();
  EXPECT_EQ(s->mAnim, 13 - side + 3);
  EXPECT_EQ(s->mFrame, s->mAnim == 9 ? 7 : 6);
  // No lean: back to the crouch hold.
  s->mLean = 0;
  s->UpdateLean();
  EXPECT_EQ(s->mAnim, 8);
  EXPECT_EQ(s->mFrame, 19);
  EXPECT_EQ(s->HoldFrame(), 19);
  // Other animations are left alone.
  s->RunAnim(34);
  s->mLean = 100000;
  s->UpdateLean();
  EXPECT_EQ(s->mAnim, 34);
}

// --- the nollie stance ---

TEST_F(AnimTest, L2ShiftsIntoNollieStanceAndTheBoardMovesWhenTheShiftEnds) {
  s->mPhysicsState = PHYS_GROUND;
  s->RunAnim(0);
  PressL2();
  s->UpdateNollieStance();
  EXPECT_EQ(Pads[0].buttons[PAD_L2].pressed, 0);
  EXPECT_EQ(s->mNollie[1], 1);
  EXPECT_EQ(s->mAnim, 162);
  EXPECT_EQ(s->mDirection, 1);
  EXPECT_EQ(s->mNollie[0], 0);  // the board moves when the shift has played
  AnimateFrames(30);
  EXPECT_EQ(s->mNollie[0], BOARD_OFFSET_NOLLIE);
  EXPECT_EQ(s->mPartOffset, BOARD_OFFSET_NOLLIE);
  EXPECT_EQ(s->mAnim, 0);
  // Out again: the shift played backwards from its end, the board back at once.
  PressL2();
  s->UpdateNollieStance();
  EXPECT_EQ(s->mNollie[1], 0);
  EXPECT_EQ(s->mAnim, 162);
  EXPECT_EQ(s->mFrame, 29);
  EXPECT_EQ(s->mEndFrame, 0);
  EXPECT_EQ(s->mDirection, -1);
  EXPECT_EQ(s->mNollie[0], 0);
  AnimateFrames(30);
  EXPECT_EQ(s->mNollie[0], 0);
  // Crouched, the crouched shift.
  s->mCrouch = 1;
  PressL2();
  s->UpdateNollieStance();
  EXPECT_EQ(s->mAnim, 163);
}

TEST_F(AnimTest, AQuickShiftInAndOutLeavesTheBoardWhereItWas) {
  s->mPhysicsState = PHYS_GROUND;
  s->RunAnim(0);
  PressL2();
  s->UpdateNollieStance();
  AnimateFrames(3);
  PressL2();
  s->UpdateNollieStance();
  EXPECT_EQ(s->mDirection, -1);
  AnimateFrames(40);
  EXPECT_EQ(s->mNollie[1], 0);
  EXPECT_EQ(s->mNollie[0], 0);
  EXPECT_EQ(s->mAnim, 0);
}

TEST_F(AnimTest, OffTheGroundOrBusyTheStanceIsDroppedAndL2Discarded) {
  for (int busy = 0; busy < 4; busy++) {
    s->mPhysicsState = busy == 0 ? PHYS_AIR : PHYS_GROUND;
    s->mBailing = busy == 1;
    s->mManual = busy == 2;
    s->mR2GroundTrick = busy == 3;
    s->mNollie[1] = 1;
    s->mNollie[0] = s->mPartOffset = BOARD_OFFSET_NOLLIE;
    s->RunAnim(14);
    PressL2();
    s->UpdateNollieStance();
    EXPECT_EQ(s->mNollie[1], 0) << busy;
    EXPECT_EQ(s->mNollie[0], 0) << busy;
    EXPECT_EQ(s->mPartOffset, 0) << busy;
    EXPECT_EQ(Pads[0].buttons[PAD_L2].pressed, 0) << busy;
    EXPECT_EQ(s->mAnim, 14) << busy;
  }
}

TEST_F(AnimTest, TheNollieFlagsLastTwoFramesOnTheGround) {
  s->mPhysicsState = PHYS_AIR;
  s->mNollie[2] = s->mNollie[3] = 1;
  s->UpdateNollieStance();
  s->mPhysicsState = PHYS_GROUND;
  s->UpdateNollieStance();
  s->UpdateNollieStance();
  EXPECT_EQ(s->mNollie[2], 1);
  s->UpdateNollieStance();
  EXPECT_EQ(s->mNollie[2], 0);
  EXPECT_EQ(s->mNollie[3], 0);
}

// --- turns left pending by scripts ---

TEST_F(AnimTest, PendingTurnsHappenWhenTheNextAnimationStarts) {
  s->mForward = CVector{0, 0, 4096};
  s->mUp = CVector{0, -4096, 0};
  skaterphys::RebuildFromUp(s);
  const SMatrix before = s->mOrientation;
  const CVector forward = s->mForward, side = s->mSide, up = s->mUp;
  const bool stance = s->IsStance();
  s->mPendingTurnAround = 1;
  s->mFlipGrind = 1;
  EXPECT_EQ(s->mForward, forward);  // nothing until an animation starts
  s->RunAnim(0);
  EXPECT_EQ(s->mPendingTurnAround, 0);
  EXPECT_EQ(s->mFlipGrind, 0);
  EXPECT_EQ(s->mForward, -forward);
  EXPECT_EQ(s->mSide, -side);
  EXPECT_EQ(s->mUp, up);
  EXPECT_EQ(s->IsStance(), stance);
  for (int r = 0; r < 3; r++) {
    EXPECT_EQ(s->mOrientation.m[r][0], -before.m[r][0]);
    EXPECT_EQ(s->mOrientation.m[r][1], before.m[r][1]);
    EXPECT_EQ(s->mOrientation.m[r][2], -before.m[r][2]);
  }
  s->mPendingStanceFlip = 1;
  s->mFlipGrind = 1;
  s->RunAnim(0);
  EXPECT_NE(s->IsStance(), stance);
  EXPECT_EQ(s->mPendingStanceFlip, 0);
  EXPECT_EQ(s->mFlipGrind, 0);
}

// --- the display rotation ---

TEST_F(AnimTest, TheDisplaySpinTurnsAboutThePivotAndIsUndoneExactly) {
  Place(s, U(300, -30, 600));
  const SMatrix matrix = s->mOrientation;
  const CVector at = Pos(s);
  auto pivot = [&] {
    const CVector up{s->mOrientation.m[0][1], s->mOrientation.m[1][1], s->mOrientation.m[2][1]};
    return Pos(s) + up * 70;
  };
  const CVector still = pivot();
  struct Case {
    int turns, angle, momentumX, momentumZ;
  } cases[] = {{0, 0, 1024, 0}, {0, 0, 0, 700}, {1, 2048, 100, 0}, {0, 0, 1024 + 4096, 300}};
  for (const Case& c : cases) {
    s->mScriptSpinTurns = c.turns;
    s->mScriptSpinAngle = c.angle;
    s->mSpinMomentum[0] = c.momentumX;
    s->mSpinMomentum[2] = c.momentumZ;
    ApplyDisplayRotation(s);
    EXPECT_NE(memcmp(&s->mOrientation.m, &matrix.m, sizeof matrix.m), 0) << c.momentumX;
    const CVector p = pivot();
    EXPECT_LE(std::abs(p.x - still.x) + std::abs(p.y - still.y) + std::abs(p.z - still.z), 3) << c.momentumX;
    EXPECT_EQ(s->mObjectMatrix.t[0], s->mPos[0] >> 12);
    UndoDisplayRotation(s);
    EXPECT_EQ(memcmp(&s->mOrientation.m, &matrix.m, sizeof matrix.m), 0);
    EXPECT_EQ(Pos(s), at);
  }
  // The script's spin replaces the x accumulator: half a turn over, head down.
  s->mScriptSpinTurns = 1;
  s->mScriptSpinAngle = 2048;
  s->mSpinMomentum[0] = s->mSpinMomentum[2] = 0;
  ApplyDisplayRotation(s);
  EXPECT_NEAR(s->mOrientation.m[1][1], -matrix.m[1][1], 1);
  UndoDisplayRotation(s);
  // No spin: the matrix as it is.
  s->mScriptSpinTurns = 0;
  ApplyDisplayRotation(s);
  EXPECT_EQ(memcmp(&s->mOrientation.m, &matrix.m, sizeof matrix.m), 0);
  UndoDisplayRotation(s);
}

TEST_F(AnimTest, TheManualBalanceTipsTheDrawnSkater) {
  Place(s, U(300, 0, 600));
  const SMatrix matrix = s->mOrientation;
  s->mManualBalance[0] = 1000;  // tipped by 80
  ApplyDisplayRotation(s);
  SMatrix expected = matrix;
  GeomFloat_RotateMatrixX(80, &expected);
  EXPECT_EQ(memcmp(&s->mOrientation.m, &expected.m, sizeof expected.m), 0);
  EXPECT_EQ(s->mUp.y, s->mOrientation.m[1][1]);
  EXPECT_EQ(Pos(s), U(300, 0, 600));
  UndoDisplayRotation(s);
  EXPECT_EQ(memcmp(&s->mOrientation.m, &matrix.m, sizeof matrix.m), 0);
  // Tipped the other way.
  s->mManualBalance[0] = -1000;
  ApplyDisplayRotation(s);
  expected = matrix;
  GeomFloat_RotateMatrixX(-80 & 0xFFF, &expected);
  EXPECT_EQ(memcmp(&s->mOrientation.m, &expected.m, sizeof expected.m), 0);
  UndoDisplayRotation(s);
}

// --- model parts ---

class ModelPartsTest : public AnimTest {
 protected:
  void SetUp() override {
    AnimTest::SetUp();
    psxw::File f;
    for (int i = 0; i < 19; i++) {
      psxw::Model m;
      m.checksum = 0x5C470100u + uint32_t(i);
      colijtest::AddFace(m, {{100, -40, 200}, {100, -40, 300}, {200, -40, 300}, {200, -40, 200}}, colijtest::kUp);
      colijtest::FitBox(m);
      f.models.push_back(m);
    }
    region = qvtest::LoadPsxIntoRegion(psxw::Build(f), "bodyparts");
    ASSERT_GE(region, 0);
    V(17)[0].flags = 0x10;  // a screen-offset vertex: fixed in place
  }
  // The vertices of one model of the body.
  SModelVertex* V(int model) { return Spool_Model(region, model)->Vertices(); }
  int region = -1;
};

TEST_F(ModelPartsTest, TheBoardOffsetMovesOnlyTheBoardPartsAndOnlyByTheChange) {
  s->mRegion = static_cast<uint8_t>(region);
  s->mPartIndex[0] = 16;
  s->mPartIndex[1] = 17;
  s->mPartIndex[2] = 18;
  OffsetModelParts(s, 250);
  EXPECT_EQ(V(16)[0].z, 450);
  EXPECT_EQ(V(18)[2].z, 450);
  EXPECT_EQ(V(17)[0].z, 200);  // flagged: stays
  EXPECT_EQ(V(17)[1].z, 550);
  EXPECT_EQ(V(15)[0].z, 200);
  EXPECT_EQ(V(16)[0].x, 100);
  OffsetModelParts(s, 250);
  EXPECT_EQ(V(16)[0].z, 450);
  OffsetModelParts(s, 0);
  EXPECT_EQ(V(16)[0].z, 200);
  EXPECT_EQ(V(17)[1].z, 300);

  // Two skaters on one model: each is drawn with its own offset.
  CRuvak* other = Make(1);
  other->mRegion = s->mRegion;
  memcpy(other->mPartIndex, s->mPartIndex, sizeof s->mPartIndex);
  OffsetModelParts(250);  // before drawing player 1
  EXPECT_EQ(V(16)[0].z, 450);
  OffsetModelParts(0);  // before drawing player 2
  EXPECT_EQ(V(16)[0].z, 200);
}

TEST_F(ModelPartsTest, WeightWidensTheBodyButNotTheBoard) {
  s->mRegion = static_cast<uint8_t>(region);
  ApplyWeight(s, 125, 0);
  EXPECT_EQ(V(0)[0].x, 125);    // 100 %: 1.25
  EXPECT_EQ(V(0)[0].z, 250);
  EXPECT_EQ(V(0)[0].y, -40);
  EXPECT_EQ(V(2)[0].x, 105);    // 20 %: 1.05
  EXPECT_EQ(V(16)[0].x, 100);   // the board stays
  EXPECT_EQ(V(15)[0].z, 205);   // 10 %
  ApplyWeight(s, 125, 1);
  EXPECT_EQ(V(0)[0].x, 100);
  EXPECT_EQ(V(0)[0].z, 200);
  EXPECT_EQ(V(1)[0].x, 100);

  // With a render order the table goes by the part each model draws.
  s->SetRenderOrder(1, 16);
  s->SetRenderOrder(16, 1);
  ApplyWeight(s, 125, 0);
  EXPECT_EQ(V(1)[0].x, 100);    // drawn as the board
  EXPECT_EQ(V(16)[0].x, 125);   // drawn as part 1
}

TEST_F(ModelPartsTest, KidModeGrowsTheBoardAndPart15InEveryAxis) {
  s->mRegion = static_cast<uint8_t>(region);
  ApplyWeight(s, -120, 0);
  EXPECT_EQ(V(16)[0].x, 138);   // the board x 1.38
  EXPECT_EQ(V(16)[0].z, 276);
  EXPECT_EQ(V(16)[0].y, -40);
  EXPECT_EQ(V(15)[0].x, 150);   // part 15 x 1.5 in all three
  EXPECT_EQ(V(15)[0].y, -60);
  EXPECT_EQ(V(15)[0].z, 300);
  EXPECT_EQ(V(0)[0].x, 116);    // 80 %
  EXPECT_EQ(V(0)[0].y, -40);
  EXPECT_EQ(V(17)[0].z, 200);   // flagged: stays
  EXPECT_EQ(V(17)[1].z, 414);
}

TEST_F(AnimTest, PartIndexesFollowTheRenderOrder) {
  EXPECT_EQ(GetPartIndex(s, 16), 16);  // no render order: in place
  for (int i = 0; i < SUPER_PARTS; i++) s->SetRenderOrder(i, (i + 3) % SUPER_PARTS);
  EXPECT_EQ(GetPartIndex(s, 16), 13);
  EXPECT_EQ(GetPartIndex(s, 0), 16);
  EXPECT_EQ(GetPartIndex(s, 19), 0);
  EXPECT_EQ(Count("Part 19 not found"), 1);
}

// --- pad rumble ---

TEST_F(AnimTest, RumbleGoesToThePlayerWhoseTurnItIsWithVibrationOn) {
  CRuvak* second = Make(1);
  EXPECT_EQ(Skater_RumblePad(s), 0);
  EXPECT_EQ(Skater_RumblePad(second), 1);
  GPlayerVibration[1] = 0;
  EXPECT_EQ(Skater_RumblePad(s), 0);
  EXPECT_EQ(Skater_RumblePad(second), -1);
  // HORSE: one skater for both players, turn by turn.
  GGameType = 7;
  GHorsePlayer = 0;
  EXPECT_EQ(Skater_RumblePad(s), 0);
  GHorsePlayer = 1;
  EXPECT_EQ(Skater_RumblePad(s), -1);
  GPlayerVibration[1] = 1;
  EXPECT_EQ(Skater_RumblePad(s), 1);
  // Never while a replay plays back.
  GGameType = 0;
  GVInfo[0].VMode = 2;
  EXPECT_EQ(Skater_RumblePad(s), -1);
  GVInfo[0].VMode = 0;
}

// --- state sounds ---

class SoundTest : public AnimTest {
 protected:
  static constexpr int kBank = 15;
  void SetUp() override {
    AnimTest::SetUp();
    const int ids[] = {0, 1, 7, 11, 12, 15, 55, 61, 73, 206, 209, 211, 212};
    Wav_ReadFile = sfxtest::ReadTone;
    SSoundBankEntry* bank = SoundlibBanks[kBank];
    int n = 0;
    for (int id : ids) {
      bank[n] = {id, sfxtest::kFactor, 0, "", 1, -1};
      snprintf(bank[n].name, sizeof bank[n].name, "t%d", id);
      n++;
    }
    bank[n] = {-1, 0, 0, "", 0, -1};
    DSound_UseLoopbackOutput(22050);
    Soundlib_Init(reinterpret_cast<HWND>(0x10));
    Soundlib_LoadBank(kBank);
  }
  void TearDown() override {
    StopLoopingSounds(s);
    Soundlib_FreeBank(kBank);
    Soundlib_Shutdown();
    AnimTest::TearDown();
  }
  // The sound a voice plays, -1 for none.
  int Sound(int voice) {
    if (voice < 0 || voice >= SOUNDLIB_SLOTS || !SoundlibSlots[voice].entry) return -1;
    return SoundlibSlots[voice].entry->id;
  }
  bool Playing(int id) {
    SSoundBankEntry* e = SoundlibIdTable[id];
    DWORD status = 0;
    if (e && e->slot >= 0 && SoundlibSlots[e->slot].buffer) SoundlibSlots[e->slot].buffer->GetStatus(&status);
    return (status & DSBSTATUS_PLAYING) != 0;
  }
  LONG Volume(int id) {
    LONG v = 1;
    SSoundBankEntry* e = SoundlibIdTable[id];
    if (e && e->slot >= 0 && SoundlibSlots[e->slot].buffer) SoundlibSlots[e->slot].buffer->GetVolume(&v);
    return v;
  }
};

TEST_F(SoundTest, EachStateHasItsLoopAndLeavingItStopsIt) {
  s->mPhysicsState = PHYS_WALLRIDE;
  s->UpdateStateSounds();
  EXPECT_EQ(Sound(s->mVoices[0]), 15);
  EXPECT_TRUE(Playing(15));
  const int voice = s->mVoices[0];
  s->UpdateStateSounds();
  EXPECT_EQ(s->mVoices[0], voice);  // one voice for the whole ride

  s->mPhysicsState = PHYS_RAIL;
  s->UpdateStateSounds();
  EXPECT_EQ(s->mVoices[0], -1);
  EXPECT_FALSE(Playing(15));
  EXPECT_EQ(Sound(s->mVoices[1]), 11);

  s->mPhysicsState = PHYS_AIR;
  s->mVelocity = U(0, 0, 20);
  s->UpdateStateSounds();
  EXPECT_EQ(s->mVoices[1], -1);
  EXPECT_FALSE(Playing(11));
  EXPECT_EQ(Sound(s->mVoices[3]), 7);
  // The wind fades by a thirty-second a frame.
  const int32_t start = s->mWindVolume;
  EXPECT_GT(start, 0);
  s->UpdateStateSounds();
  EXPECT_EQ(s->mWindVolume, start - start / 32);
  EXPECT_EQ(Volume(7), Soundlib_Volume(s->mWindVolume, s->mWindVolume, sfxtest::kFactor));

  s->mPhysicsState = PHYS_GROUND;
  s->mTerrain = 1;
  s->UpdateStateSounds();
  EXPECT_EQ(s->mVoices[3], -1);
  EXPECT_FALSE(Playing(7));
  EXPECT_EQ(Sound(s->mVoices[2]), 73);
  EXPECT_EQ(Count("ASSERT"), 0) << Log();
}

TEST_F(SoundTest, TheGrindLoopGoesByRailKind) {
  s->mPhysicsState = PHYS_RAIL;
  const int sounds[] = {11, 209, 211, 212};
  for (int kind = 0; kind < 4; kind++) {
    s->mRailKind = kind;
    s->UpdateStateSounds();
    EXPECT_EQ(Sound(s->mVoices[1]), sounds[kind]) << kind;
    StopLoopingSounds(s);
  }
  // The rail's other sound.
  s->mRailSoundVariant = 1;
  s->mRailKind = 1;
  s->UpdateStateSounds();
  EXPECT_EQ(Sound(s->mVoices[1]), 12);
  StopLoopingSounds(s);
  s->mRailKind = 6;
  s->UpdateStateSounds();
  EXPECT_EQ(s->mVoices[1], -1);
  EXPECT_EQ(Count("Unknown rail type"), 1);
}

TEST_F(SoundTest, TheRollFollowsTerrainAndSpeedAndStopsForABail) {
  s->mPhysicsState = PHYS_GROUND;
  s->mTerrain = 5;
  s->mVelocity = U(0, 0, 20);
  s->UpdateStateSounds();
  EXPECT_EQ(Sound(s->mVoices[2]), 61);
  // Speed 20 units a frame, at 40 % on this terrain.
  const int64_t k = s->GetStat(STAT_SPEED) + 500;
  const int32_t volume = static_cast<int32_t>(1280 * 0x1FA00 / (k * 184320 / 4480) * 40 / 100);
  EXPECT_EQ(Volume(61), Soundlib_Volume(volume, volume, sfxtest::kFactor));
  EXPECT_EQ(s->mLastPitch, 700 * 150 / 100);  // the lowest pitch, at 150 %

  // Another terrain: the old loop stops and the new one starts.
  s->mTerrain = 12;
  s->UpdateStateSounds();
  EXPECT_FALSE(Playing(61));
  EXPECT_EQ(Sound(s->mVoices[2]), 55);
  // Terrains without their own loop play sound 0.
  s->mTerrain = 9;
  s->UpdateStateSounds();
  EXPECT_EQ(Sound(s->mVoices[2]), 0);
  // A bail silences the board.
  s->mBailing = 1;
  s->UpdateStateSounds();
  EXPECT_EQ(s->mVoices[2], -1);
  EXPECT_FALSE(Playing(0));
}

}  // namespace skatertest
