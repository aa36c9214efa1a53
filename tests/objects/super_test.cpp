/*
 * Checks how an animated object steps, wraps, turns and finishes its frames. A hand-built
 * animation table is hung on region 3, an object is pointed at it, and the tests start animations
 * and compare the frames seen after each step. The object, region table, frame time factor and
 * game clock are shared state, so within a test later blocks go on from the frame, speed and mode
 * left by earlier ones. The last test covers frame ranges and part matching, which need no
 * stepping.
 */
#include "objects/super.h"

#include <gtest/gtest.h>

#include "tests/objects/objects_fixture.h"

using namespace objtest;

namespace {

// A region whose animation table has animations with the given frame counts.
class SuperTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    // One leading word for the count, then 50 entries of 8 bytes, 404 bytes in all. The frame
    // count is the second word of an entry, so animation 49's sits at offset 400, the last word.
    image.assign(4 + 8 * 50, 0);
    Put(0, 50);
    // The odd counts tell the animations apart: 5 frames shows that the fallback was picked, 12
    // that animation 2 was.
    for (int a = 0; a < 50; a++) Put(8 + 8 * a, a == 46 ? 5 : a == 2 ? 12 : 10);
    // The region keeps raw pointers into the vector, so it must not be resized after this.
    Regions[3].image = image.data();
    Regions[3].imageSize = static_cast<uint32_t>(image.size());
    Regions[3].animTable = image.data();
    s = new CSuper;
    s->mRegion = 3;
  }
  void Put(size_t at, uint32_t v) { memcpy(&image[at], &v, 4); }
  // Frames are recorded after each step, so the starting frame is missing and the step that sets
  // mFinished still adds its frame. An object already finished gives an empty list.
  std::vector<int> Play(int frames) {
    std::vector<int> seen;
    for (int i = 0; i < frames && !s->mFinished; i++) {
      s->Animate();
      seen.push_back(s->mFrame);
    }
    return seen;
  }
  std::vector<uint8_t> image;
  CSuper* s = nullptr;
};

TEST_F(SuperTest, ConstructionMarksTheObjectAnimated) {
  EXPECT_TRUE(s->mRenderFlags & ITEM_ANIMATED);
  EXPECT_EQ(s->mFrameCount, 1);
  EXPECT_EQ(s->mFinished, 1);
  EXPECT_EQ(s->mSpeed, 0x10000);
  EXPECT_EQ(s->mUseAnimOrder, 0);
  EXPECT_EQ(s->mStateFlags, 0x12);
}

TEST_F(SuperTest, RunAnimPlaysOnceAndTurnsBackOnceToTheNextFrame) {
  s->RunAnim(2, 0, 9, 3);
  EXPECT_EQ(s->mFrameCount, 12);
  EXPECT_EQ(s->mFinished, 0);
  // The turn comes at the requested 9, not at the animation's last frame 11. The second 3 is the
  // step that finds the run complete.
  EXPECT_EQ(Play(100), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 7, 6, 5, 4, 3, 3}));
  EXPECT_EQ(s->mFinished, 1);

  // -1 means the last frame: from = to = last plays nothing.
  s->RunAnim(0, -1, -1, 0);
  EXPECT_EQ(s->mFrame, 9);
  EXPECT_EQ(s->mFinished, 1);
  EXPECT_EQ(s->mDirection, 0);

  // Frames are clamped to the animation; backwards runs count down.
  s->RunAnim(0, 40, -5, 0);
  EXPECT_EQ(s->mFrame, 9);
  EXPECT_EQ(s->mEndFrame, 0);
  EXPECT_EQ(s->mDirection, -1);
  GFrameTimeFactor = 512;  // a frame twice as long steps two frames
  // From 9 in steps of two: 7, 5, 3, 1, then -1 is held at 0, and one more step finishes.
  EXPECT_EQ(Play(100), (std::vector<int>{7, 5, 3, 1, 0, 0}));
}

TEST_F(SuperTest, BadAnimationsAreReportedAndTheFallbackPlays) {
  s->RunAnim(60, 0, -1, 0);
  EXPECT_NE(Log().find("Bad anim sent to RunAnim"), std::string::npos);
  EXPECT_EQ(s->mAnim, ANIM_FALLBACK);
  EXPECT_EQ(s->mFrameCount, 5);
  // The -1 is resolved against the fallback's 5 frames, not the rejected animation.
  EXPECT_EQ(s->mEndFrame, 4);

  // 50 is the first index past the table.
  s->CycleAnim(50, 1);
  EXPECT_NE(Log().find("Bad anim sent to CycleAnim"), std::string::npos);
  EXPECT_EQ(s->mFrameCount, 5);

  // A region without an animation table never reads one.
  s->mRegion = 0xFF;
  s->RunAnim(0, 0, -1, 0);
  EXPECT_EQ(s->mFrameCount, 1);
  EXPECT_EQ(s->mFinished, 1);
}

TEST_F(SuperTest, CycleWrapsBothWaysAndHoldStandsStill) {
  s->CycleAnim(0, 1);
  s->mFrame = 8;
  EXPECT_EQ(Play(3), (std::vector<int>{9, 0, 1}));
  s->CycleAnim(0, -1);
  // The cycle restarts at frame 0, so one step back wraps to 9.
  EXPECT_EQ(Play(2), (std::vector<int>{9, 8}));
  EXPECT_EQ(s->mFinished, 0);

  s->mSpeed = 0x8000;  // half speed: a frame every two steps, the fraction carries
  s->CycleAnim(0, 1);
  EXPECT_EQ(Play(4), (std::vector<int>{0, 1, 1, 2}));

  s->mAnimMode = ANIM_HOLD;
  s->mEndFrame = 9;
  s->mFinished = 0;
  EXPECT_EQ(Play(2), (std::vector<int>{2, 2}));
}

TEST_F(SuperTest, PingPongFollowsTheGameClockAndBounceSwapsEnds) {
  s->mAnimMode = ANIM_PINGPONG;
  s->mPingPongFirst = 2;
  s->mPingPongLast = 5;
  s->mPingPongStart = 10;
  s->mSpeed = 0x10000;  // two ticks a frame
  s->mFinished = 0;
  std::vector<int> frames;
  // Two ticks a frame over a span of 3 repeats every 12 ticks: clock 22 is back at 2, and clock 26
  // gives 4 again.
  for (int clock = 10; clock <= 26; clock += 2) {
    GGameClock = clock;
    s->Animate();
    frames.push_back(s->mFrame);
  }
  EXPECT_EQ(frames, (std::vector<int>{2, 3, 4, 5, 4, 3, 2, 3, 4}));

  // Downwards span, and a speed above 2.0 taken as one tick a frame.
  s->mPingPongFirst = 5;
  s->mPingPongLast = 3;
  s->mSpeed = 0x40000;
  GGameClock = 13;
  s->Animate();
  // Three ticks after the start, the walk 5, 4, 3, 4 has reached its second 4.
  EXPECT_EQ(s->mFrame, 4);

  s->mPingPongLast = 5;
  s->Animate();
  EXPECT_NE(Log().find("Pingpong on same frame in anim"), std::string::npos);

  s->mSpeed = 0x10000;
  s->RunAnim(0, 1, 3, 0);
  s->mAnimMode = ANIM_BOUNCE;
  std::vector<int> bounce;
  for (int i = 0; i < 6; i++) {
    s->Animate();
    bounce.push_back(s->mFrame);
  }
  EXPECT_EQ(bounce, (std::vector<int>{2, 3, 2, 1, 2, 3}));
}

TEST_F(SuperTest, TheUpdatePassAnimatesAndTheDisplayPassDoesNot) {
  ObjectList_Insert(s, &PowerUpList);
  s->CycleAnim(0, 1);
  UpdateObjectList(&PowerUpList);
  UpdateObjectList(&PowerUpList);
  EXPECT_EQ(s->mFrame, 2);
  // The display pass runs AI only.
  DisplayObjectList(&PowerUpList);
  EXPECT_EQ(s->mFrame, 2);
}

TEST_F(SuperTest, FrameRangesAndRenderOrder) {
  s->mRange = {8, 2, 4, 1};  // forwards, wrapping past the end
  struct Case {
    int anim, frame, in;
  };
  // Both ends count as inside. Frame 9 would fit the range, but animation 3 does not match.
  for (Case c : {Case{4, 8, 1}, Case{4, 11, 1}, Case{4, 0, 1}, Case{4, 2, 1}, Case{4, 5, 0}, Case{3, 9, 0}})
    EXPECT_EQ(s->IsInFrameRange(c.anim, c.frame), c.in) << c.frame;
  s->mRange = {2, 8, 4, 1};
  EXPECT_EQ(s->IsInFrameRange(4, 5), 1);
  EXPECT_EQ(s->IsInFrameRange(4, 9), 0);
  s->mRange = {8, 2, 4, -1};  // backwards from 8 down to 2
  EXPECT_EQ(s->IsInFrameRange(4, 5), 1);
  EXPECT_EQ(s->IsInFrameRange(4, 9), 0);
  s->mRange = {2, 8, 4, -1};  // backwards wrapping past frame 0
  EXPECT_EQ(s->IsInFrameRange(4, 1), 1);
  EXPECT_EQ(s->IsInFrameRange(4, 9), 1);
  EXPECT_EQ(s->IsInFrameRange(4, 5), 0);

  const char* anim[] = {"hips", "chest", "head", "board"};
  const char* model[] = {"head", "board", "tail", "hips"};
  s->MatchParts(anim, 4, model, 4);
  EXPECT_EQ(s->mUseAnimOrder, 1);
  EXPECT_EQ(s->mRenderOrder[0], 2);
  EXPECT_EQ(s->mRenderOrder[1], 3);
  EXPECT_EQ(s->mRenderOrder[2], 0);  // no match: left alone
  // This 0 is a real match: model part 3, hips, is animation part 0.
  EXPECT_EQ(s->mRenderOrder[3], 0);

  s->SetRenderOrder(19, 0);
  EXPECT_NE(Log().find("Invalid render id"), std::string::npos);
  s->SetRenderOrder(0, 19);
  EXPECT_NE(Log().find("Invalid render order"), std::string::npos);
  // One call must give all four reports, so a failed check does not stop the ones after it.
  s->MatchParts(nullptr, 0, nullptr, 0);
  for (const char* m : {"No list of animation part names", "No list of model part names", "No anim parts",
                        "No model parts"})
    EXPECT_NE(Log().find(m), std::string::npos) << m;
}

}  // namespace
