/*
 * Checks the full-screen colour flash and the fade to black by starting them, stepping frames and
 * reading back the primitives linked into the ordering table. Fade_StartFlash and
 * Fade_StartFadeOut fill the global FadeState, Fade_Update moves it one frame on, and Fade_Draw
 * links a draw mode followed by a quad at the chosen layer. FadeState outlives a test, so the
 * fixture clears it before each one.
 */
#include <gtest/gtest.h>

#include "render/fade.h"
#include "tests/render/screen_prims.h"

using qvscreen::Chain;

namespace {

class FadeTest : public qvscreen::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    FadeState = {};
    Fade_Reset();
  }
  // One frame: step, then draw into a fresh table.
  std::vector<SPrimHeader*> Frame(int layer) {
    // Because the update comes before the draw, the first Frame after a start already shows one
    // step: red 200 over 4 frames gives 150, not 200.
    Db_BeginFrame();
    Fade_Update();
    Fade_Draw();
    return Chain(&pDoubleBuffer->OT[layer]);
  }
};

}  // namespace

TEST_F(FadeTest, AFlashAddsItsColourAndFadesAwayFrameByFrame) {
  Fade_StartFlash(200, 100, 50, 4, 3, 5);
  Fade_Draw();
  auto chain = Chain(&pDoubleBuffer->OT[5]);
  ASSERT_EQ(chain.size(), 2u);
  auto* mode = reinterpret_cast<SPrimDrawMode*>(chain[0]);
  EXPECT_EQ(mode->command, FADE_MODE_ADD);
  EXPECT_EQ(mode->depth, -1.0f);
  EXPECT_TRUE(mode->node.null());
  auto* q = reinterpret_cast<SPrimFlatQuad*>(chain[1]);
  EXPECT_EQ(q->hdr.code, 0x2A);
  EXPECT_EQ(q->hdr.r, 200);
  EXPECT_EQ(q->hdr.g, 100);
  EXPECT_EQ(q->hdr.b, 50);
  EXPECT_EQ(q->xy0.x, 0);
  EXPECT_EQ(q->xy0.y, 0);
  EXPECT_EQ(q->xy3.x, 1024);
  EXPECT_EQ(q->xy3.y, 768);
  EXPECT_EQ(q->xy1.x, 1024);
  EXPECT_EQ(q->xy2.y, 768);
  EXPECT_EQ(q->depth, -1.0f);

  // Steps of a quarter each frame, then gone after the fourth update.
  const int reds[] = {150, 100, 50};
  for (int red : reds) {
    chain = Frame(5);
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[1]->r, red);
  }
  EXPECT_TRUE(Frame(5).empty());
  EXPECT_EQ(FadeState.priority, 0);
}

TEST_F(FadeTest, OneFrameFlashIsDrawnOnceAndZeroFramesIsIgnored) {
  Fade_StartFlash(10, 10, 10, 0, 1, 0);
  Fade_Draw();
  EXPECT_TRUE(Chain(&pDoubleBuffer->OT[0]).empty());
  Fade_StartFlash(10, 10, 10, -5, 1, 0);  // would never run out
  EXPECT_EQ(FadeState.flashFrames, 0);
  Fade_StartFlash(10, 10, 10, 1, 1, 0);
  Fade_Draw();
  EXPECT_EQ(Chain(&pDoubleBuffer->OT[0]).size(), 2u);
  EXPECT_TRUE(Frame(0).empty());
}

TEST_F(FadeTest, PrioritiesDecideWhichFlashRuns) {
  Fade_StartFlash(100, 0, 0, 10, 5, 0);
  Fade_StartFlash(0, 100, 0, 10, 4, 0);  // lower: ignored
  // Colours are held in 16.16 fixed point, hence the shift: 100 is stored as 0x640000.
  EXPECT_EQ(FadeState.red >> 16, 100);
  EXPECT_EQ(FadeState.green, 0);
  Fade_Update();
  EXPECT_EQ(FadeState.flashFrames, 9);
  Fade_StartFlash(0, 100, 0, 20, 5, 1);  // equal: restarts
  EXPECT_EQ(FadeState.red, 0);
  EXPECT_EQ(FadeState.green >> 16, 100);
  EXPECT_EQ(FadeState.flashFrames, 20);
  EXPECT_EQ(FadeState.layer, 1);
  Fade_StartFlash(0, 0, 100, 20, 200, 1);  // higher: replaces
  EXPECT_EQ(FadeState.priority, 200);
  // A layer outside the main table is refused.
  Fade_StartFlash(1, 1, 1, 5, 250, Db_GetOTLength());
  // Db_GetOTLength() is one past the last layer, and the call is turned down before its higher
  // priority, 250, can replace the running 200.
  EXPECT_EQ(FadeState.priority, 200);
  EXPECT_NE(Log().find("Flash refused: layer"), std::string::npos);
}

TEST_F(FadeTest, AFadeOutSubtractsUpToBlackAndHoldsUntilReset) {
  Fade_StartFadeOut(16, 2);
  EXPECT_FALSE(Fade_IsFadeOutDone());
  EXPECT_EQ(FadeState.priority, 255);
  EXPECT_EQ(FadeState.stepRed, 0xFF0000 / 16);
  // A flash cannot interrupt it.
  Fade_StartFlash(255, 255, 255, 10, 254, 2);
  EXPECT_EQ(FadeState.flashFrames, 0);
  for (int frame = 1; frame < 16; frame++) {
    auto chain = Frame(2);
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(reinterpret_cast<SPrimDrawMode*>(chain[0])->command, FADE_MODE_SUBTRACT);
    // A step is 0xFF000, or 15.9375 in 16.16, and the shift drops the fraction: frame 1 gives 15,
    // frame 8 gives 127 and frame 15 gives 239.
    EXPECT_EQ(chain[1]->r, (frame * (0xFF0000 / 16)) >> 16);
    EXPECT_FALSE(Fade_IsFadeOutDone());
  }
  // The sixteenth update reaches full 255 and the two after it must not run past it or end the
  // fade.
  for (int frame = 0; frame < 3; frame++) {
    auto chain = Frame(2);
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[1]->r, 255);
    EXPECT_EQ(chain[1]->g, 255);
    EXPECT_EQ(chain[1]->b, 255);
    EXPECT_TRUE(Fade_IsFadeOutDone());
  }
  Fade_Reset();
  EXPECT_TRUE(Frame(2).empty());
  EXPECT_EQ(FadeState.priority, 0);
}

TEST_F(FadeTest, AFadeOutOfNoFramesIsBlackAtOnce) {
  Fade_StartFadeOut(0, 0);
  EXPECT_TRUE(Fade_IsFadeOutDone());
  auto chain = Frame(0);
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain[1]->r, 255);
  Fade_StartFadeOut(-3, 0);
  EXPECT_TRUE(Fade_IsFadeOutDone());
}

TEST_F(FadeTest, TooLittlePrimitiveSpaceDrawsNothing) {
  Fade_StartFlash(10, 10, 10, 5, 1, 0);
  // The draw mode and the quad need 44 bytes together. With one byte less neither is written, so
  // no mode is linked without its quad.
  LeaveRoom(43);
  uint8_t* before = pNextPrim;
  Fade_Draw();
  EXPECT_EQ(pNextPrim, before);
  EXPECT_TRUE(Chain(&pDoubleBuffer->OT[0]).empty());
  LeaveRoom(44);
  Fade_Draw();
  EXPECT_EQ(Chain(&pDoubleBuffer->OT[0]).size(), 2u);
}
