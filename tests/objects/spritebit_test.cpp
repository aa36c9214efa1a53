// Sprite bits: colour, size and animation steps, the animated kinds' updates, ribbon chains,
// and what the renderer writes for flat and two-ended bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Pc/qvstub.h"
#include "core/texnode.h"
#include "tests/objects/bit_fixture.h"

using namespace bittest;

namespace {

class SpriteBits : public BitTest {};

TEST_F(SpriteBits, DefaultsAndColourOperationsKeepTheCommandCode) {
  CFlatBit* b = new CFlatBit;
  EXPECT_EQ(b->mColour, 0x2C808080u);
  EXPECT_EQ(b->GetSize(), 400);
  EXPECT_EQ(b->mAnimSpeed, 128);
  EXPECT_EQ(b->mBlend, 0x20);
  EXPECT_EQ(b->mXScale, 4096);
  EXPECT_EQ(Members(FlatBitList), (std::vector<CBit*>{b}));
  b->SetSemiTrans();
  // The top byte of the colour word is the drawing command, and semi-transparency is its bit 1:
  // 0x2C becomes 0x2E. The colour setters have to leave that byte alone.
  EXPECT_EQ(b->mColour, 0x2E808080u);
  // Red is the lowest byte and blue the third. Each channel is cut to eight bits, so 0x103 becomes
  // 3 and does not spill into the command byte.
  b->SetColour(1, 2, 0x103);
  EXPECT_EQ(b->mColour, 0x2E030201u);
  EXPECT_EQ(b->GetColour(), 0x030201u);
  b->SetGrey(0x1FF);
  EXPECT_EQ(b->mColour, 0x2EFFFFFFu);
  b->ClearSemiTrans();
  EXPECT_EQ(b->mColour, 0x2CFFFFFFu);
  b->SetFlag(0x09);
  // 0x09 toggled with 0x03 gives 0x0A, and clearing 0x08 leaves 0x02. TestFlag returns the
  // matching bits themselves, not 0 or 1.
  b->ToggleFlag(0x03);
  b->ClearFlag(0x08);
  EXPECT_EQ(b->mFlags, 0x02);
  EXPECT_EQ(b->TestFlag(0x06), 0x02);
}

TEST_F(SpriteBits, FadeAndShrinkClampAndDieOnTheNextCall) {
  CFlatBit* b = new CFlatBit;
  b->SetColour(10, 200, 3);
  b->SetFadeRate(8);
  // A step of 8 takes (10, 200, 3) to (2, 192, 0): each channel stops at 0 on its own without
  // borrowing from the next byte.
  EXPECT_EQ(b->Fade(1), 0);
  EXPECT_EQ(b->GetColour(), 0x00C002u);  // (2, 192, 0)
  EXPECT_EQ(b->mColour >> 24, 0x2Cu);
  b->SetColour(0, 0, 0);
  // A bit that is already black returns 1. The argument 0 asks only for this answer and leaves the
  // bit alive.
  EXPECT_EQ(b->Fade(0), 1);
  EXPECT_EQ(b->mDead, 0);
  b->SetSize(5);
  b->SetShrinkRate(8);
  // 5 - 8 is held at 0 and the call still returns 0. Only the next call, which finds the size
  // already at 0, returns 1 and marks the bit dead.
  EXPECT_EQ(b->Shrink(1), 0);
  EXPECT_EQ(b->GetSize(), 0);
  EXPECT_EQ(b->mDead, 0);
  EXPECT_EQ(b->Shrink(1), 1);
  EXPECT_EQ(b->mDead, 1);
  EXPECT_EQ(b->Fade(1), 1);
}

TEST_F(SpriteBits, AnimationStepsByTheFrameTime) {
  LoadSequences({{"four", {0, 0, 0, 0}}});
  CFlatBit* b = new CFlatBit;
  // The name is given in capitals while the sequence was loaded in lower case, so the lookup must
  // ignore case.
  b->SetAnimByName("FOUR");
  ASSERT_NE(b->mSequence, nullptr);
  EXPECT_EQ(b->mFrameCount, 4);
  EXPECT_EQ(b->mFrame, b->mSequence);
  // Half a frame per frame: a loop of four frames takes eight.
  std::vector<int> seen;
  // The default speed 128 is half of the 256 that make a frame. The position after each step is
  // 0.5, 1, 1.5 and so on up to 4, which wraps to 0.
  for (int i = 0; i < 8; i++) {
    b->AnimateLoop();
    seen.push_back(b->mFrameIndex);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 0}));
  EXPECT_EQ(b->mFrame, b->mSequence);
  // A dropped frame advances a whole frame.
  GFrameTimeFactor = 512;
  b->AnimateLoop();
  EXPECT_EQ(b->mFrameIndex, 1);
  EXPECT_EQ(b->mFrame, b->mSequence + 1);
  GFrameTimeFactor = 256;
  b->SetFrame(0);
  // Half a frame back from 0 wraps to 3.5, held as index 3 and fraction 0x80.
  b->AnimateBackLoop();
  EXPECT_EQ(b->mFrameIndex, 3);
  EXPECT_EQ(b->mFrameFraction, 0x80);
  EXPECT_EQ(b->mFrame, b->mSequence + 3);
  // Without a wrap the index runs past the end; the drawn frame stays the last one.
  b->SetFrame(3);
  b->SetAnimSpeed(256);
  b->Animate();
  EXPECT_EQ(b->mFrameIndex, 4);
  EXPECT_EQ(b->mFrame, b->mSequence + 3);
  Util_SeedRandom(7);
  b->SetRandomFrame();
  // The frame drawn does not matter here; the index and the frame pointer must agree after any
  // jump.
  EXPECT_EQ(b->mFrame, b->mSequence + b->mFrameIndex);
}

TEST_F(SpriteBits, BadAnimationCallsAreReportedAndChangeNothing) {
  LoadSequences({{"SMOKE", {0, 0}}});
  // Loading fills the fixed lookup table by name, and a name that was not loaded leaves its slot
  // null.
  EXPECT_NE(BitSequences[BITSEQ_SMOKE], nullptr);
  EXPECT_EQ(BitSequences[BITSEQ_SHADOW], nullptr);
  CFlatBit* b = new CFlatBit;
  b->SetFrame(0);
  EXPECT_NE(Log().find("SetFrame called before SetAnim"), std::string::npos);
  EXPECT_EQ(b->mFrame, nullptr);
  b->SetAnim(1);
  EXPECT_EQ(b->mSequence, reinterpret_cast<SBitFrame*>(BitSequences[BITSEQ_SMOKE]));
  // An out-of-range lookup value is logged and the current animation stays in use.
  b->SetAnim(4);
  EXPECT_NE(Log().find("Bad lookup value sent to SetAnim"), std::string::npos);
  EXPECT_EQ(b->mSequence, reinterpret_cast<SBitFrame*>(BitSequences[BITSEQ_SMOKE]));
  // The sequence has two frames, so 1 is the highest index and 2 is the first one refused.
  b->SetFrame(2);
  EXPECT_NE(Log().find("Bad frame sent to SetFrame"), std::string::npos);
  EXPECT_EQ(b->mFrame, b->mSequence);
  // Unlike a bad lookup value, an unknown name does clear the animation. The bit then stays in its
  // list, but the renderer must skip it without taking any of the primitive area.
  b->SetAnimByName("nothing");
  EXPECT_EQ(b->mSequence, nullptr);
  EXPECT_EQ(b->mFrameCount, 0);
  b->mPos = V(0, 0, 200);
  Bit_DrawAll();
  EXPECT_TRUE(All().empty());
  EXPECT_EQ(Used(), 0);
}

TEST_F(SpriteBits, AnimBitLoopsHoldsOrPlaysOnce) {
  LoadSequences({{"three", {0, 0, 0}}});
  // The last argument is the end frame: -1 stands for the last frame, 2 of the three here, while
  // -2 is stored as given. The two arguments before it choose looping and dying at the end frame.
  CAnimBit* loop = new CAnimBit(V(1, 2, 3), "three", 100, 1, 0, -1);
  CAnimBit* hold = new CAnimBit(V(0, 0, 0), "three", 100, 0, 0, -2);
  CAnimBit* once = new CAnimBit(V(0, 0, 0), "three", 100, 0, 1, -1);
  EXPECT_EQ(loop->mPos, V(1, 2, 3));
  EXPECT_EQ(loop->mColour, 0x2E808080u);
  EXPECT_EQ(loop->mEndFrame, 2);
  EXPECT_EQ(hold->mEndFrame, -2);
  // At speed 256 each update advances one frame, so two updates bring all three bits to frame 2
  // and a third separates the looping bit, back at 0, from the held one.
  for (CAnimBit* b : {loop, hold, once}) b->SetAnimSpeed(256);
  Bit_UpdateAll();
  Bit_UpdateAll();
  EXPECT_EQ(once->mDead, 1);  // reached frame 2
  // Frees the bit that played once, so its pointer must not be used below.
  Bit_DeleteDead();
  Bit_UpdateAll();
  EXPECT_EQ(loop->mFrameIndex, 0);
  EXPECT_EQ(hold->mFrameIndex, 2);
  EXPECT_EQ(hold->mFrame, hold->mSequence + 2);
}

TEST_F(SpriteBits, SmokePuffMovesShrinksFadesAndDies) {
  LoadSequences({{"puff", {0, 0}}});
  // Size 20 shrinks by 8 to 12, 4 and 0, and grey 128 fades by 50 to 78 (0x4E), 28 and 0. The
  // third update reaches zero, and the fourth finds it there and marks the puff dead.
  CSmokePuff* p = new CSmokePuff(V(0, 0, 0), CVector{100, -200, 0}, "puff", 20, 8, 50);
  EXPECT_EQ(p->mColour, 0x2E808080u);
  Bit_UpdateAll();
  EXPECT_EQ(p->mPos, (CVector{100, -200, 0}));
  EXPECT_EQ(p->GetSize(), 12);
  EXPECT_EQ(p->GetColour(), 0x4E4E4Eu);
  EXPECT_EQ(p->mFrameFraction, 0x80);
  Bit_UpdateAll();
  Bit_UpdateAll();  // size 4 -> 0
  EXPECT_EQ(p->GetSize(), 0);
  EXPECT_EQ(p->mDead, 0);
  Bit_UpdateAll();
  EXPECT_EQ(p->mDead, 1);
  Bit_DeleteDead();
  EXPECT_EQ(FlatBitList, nullptr);

  // Size and colour both reach zero in the first update, yet this kind lives on and keeps moving
  // by its velocity.
  CPersistentPuff* q = new CPersistentPuff(V(0, 0, 0), CVector{1, 0, 0}, "puff", 8, 8, 200);
  for (int i = 0; i < 10; i++) Bit_UpdateAll();
  EXPECT_EQ(q->mDead, 0);
  EXPECT_EQ(q->GetSize(), 0);
  EXPECT_EQ(q->mPos.x, 10);
}

TEST_F(SpriteBits, SpriteParticleFallsWithALife) {
  LoadSequences({{"SHADOW", {0, 0, 0}}});
  Util_SeedRandom(99);
  CSpriteParticle* p = new CSpriteParticle(V(0, 0, 0), 10, 20, 30, 0, 50, 1, 5, 1000, 6);
  EXPECT_EQ(p->GetColour(), 0x1E140Au);
  EXPECT_EQ(p->mColour >> 24, 0x2Eu);
  EXPECT_EQ(p->mDamping.x, 3);
  EXPECT_EQ(p->mAccel.y, 1000);
  // Sideways speed is drawn on both sides of zero, while the vertical speed is zero or upwards,
  // since y points down. The life is random too, so the test sets its own below.
  EXPECT_LT(p->mLife, 6);
  EXPECT_GE(p->mVel.x >> 12, -5);
  EXPECT_LE(p->mVel.x >> 12, 5);
  EXPECT_LE(p->mVel.y, 0);
  EXPECT_GT(p->mVel.y, -(5 << 12));
  const CVector v0 = p->mVel;
  p->mLife = 4;
  Bit_UpdateAll();
  // The move uses the velocity from before this update. Acceleration is added next, and damping
  // then takes an eighth off the sum, so swapping these steps would change the numbers below.
  EXPECT_EQ(p->mPos, v0);
  CVector v = v0 + CVector{0, 1000, 0};
  v.x -= v.x >> 3;
  v.y -= v.y >> 3;
  v.z -= v.z >> 3;
  EXPECT_EQ(p->mVel, v);
  EXPECT_EQ(p->mFrameIndex, 1);
  for (int i = 0; i < 5; i++) Bit_UpdateAll();
  EXPECT_EQ(p->mFrameIndex, 2);  // held at the last frame
  EXPECT_EQ(p->mDead, 1);
  // Six updates have run, but the age stops at 4, the life set above: a dead particle no longer
  // ages.
  EXPECT_EQ(p->mAge, 4);
}

TEST_F(SpriteBits, RibbonChainSpansTheLastPointsAdded) {
  LoadSequences({{"link", {0}}, {"end", {0}}});
  CRibbonChain* c = new CRibbonChain(V(0, 0, 0), 3, 2, "link", "end", 300, 1);
  ASSERT_EQ(c->mSpacing, 1);
  // Neighbouring links share a point, so the history needs links x (spacing - 1) + 1 entries: 3 x
  // 1 + 1 = 4.
  EXPECT_EQ(c->mHistoryLength, 4);
  std::vector<CBit*> links = Members(Linked2EndedBitList);
  ASSERT_EQ(links.size(), 3u);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(links[i], c->LinkAt(i));
    EXPECT_EQ(c->LinkAt(i)->mProtected, 1);
    EXPECT_EQ(c->LinkAt(i)->GetSize(), 300);
    EXPECT_EQ(c->LinkAt(i)->mColour, 0x2E808080u);
  }
  // Link 0 is the oldest end of the ribbon. It alone carries the flag that starts a ribbon in the
  // renderer, and it uses the end sequence instead of the link one.
  EXPECT_EQ(c->LinkAt(0)->mFlags, SPRITE_CHAIN_FIRST);
  EXPECT_EQ(c->LinkAt(1)->mFlags, 0);
  EXPECT_EQ(c->LinkAt(0)->mSequence, reinterpret_cast<SBitFrame*>(Spool_FindSequence("end")));
  EXPECT_EQ(c->LinkAt(1)->mSequence, reinterpret_cast<SBitFrame*>(Spool_FindSequence("link")));
  // The chain counts as a bit too: one chain and three links.
  EXPECT_EQ(NumBits, 4);

  // The newest point goes to the last link. The history was filled with the start position, so
  // links not yet reached have both ends there and no length.
  c->AddPoint(V(1, 0, 0));
  // Until enough points are in, the older links span copies of the start.
  EXPECT_EQ(c->LinkAt(2)->mEndB, V(1, 0, 0));
  EXPECT_EQ(c->LinkAt(2)->mEndA, V(0, 0, 0));
  EXPECT_EQ(c->LinkAt(1)->mEndA, c->LinkAt(1)->mEndB);
  c->AddPoint(V(2, 0, 0));
  c->AddPoint(V(3, 0, 0));
  c->AddPoint(V(4, 0, 0));
  // The fourth point pushes the start out of the history, which now holds 1 to 4, and link i spans
  // points i + 1 to i + 2.
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(c->LinkAt(i)->mEndA, V(i + 1, 0, 0)) << i;
    EXPECT_EQ(c->LinkAt(i)->mEndB, V(i + 2, 0, 0)) << i;
  }
  c->SetColour(1, 2, 3);
  c->SetSize(77);
  EXPECT_EQ(c->LinkAt(2)->GetColour(), 0x030201u);
  EXPECT_EQ(c->LinkAt(0)->GetSize(), 77);

  // Links animate; the chain's deletion takes its links with it.
  Bit_UpdateAll();
  EXPECT_EQ(c->LinkAt(1)->mFrameFraction, 0x80);
  // The chain owns its links, so every pointer from LinkAt is invalid after this.
  delete c;
  EXPECT_EQ(Linked2EndedBitList, nullptr);
  EXPECT_EQ(NumBits, 0);
}

TEST_F(SpriteBits, RibbonChainWithWiderSpacing) {
  LoadSequences({{"link", {0}}});
  CRibbonChain* c = new CRibbonChain(V(0, 0, 0), 2, 3, "link", "link", 300, 0);
  EXPECT_EQ(c->mHistoryLength, 5);
  // The history has 2 x 2 + 1 = 5 entries and ends up holding points 3 to 7. Links use every
  // second one, so the joints lie at 3, 5 and 7.
  for (int i = 1; i <= 7; i++) c->AddPoint(V(i, 0, 0));
  EXPECT_EQ(c->LinkAt(1)->mEndB, V(7, 0, 0));
  EXPECT_EQ(c->LinkAt(1)->mEndA, V(5, 0, 0));
  EXPECT_EQ(c->LinkAt(0)->mEndB, V(5, 0, 0));
  EXPECT_EQ(c->LinkAt(0)->mEndA, V(3, 0, 0));
  EXPECT_EQ(c->LinkAt(0)->mColour, 0x2C808080u);
  // An unprotected chain goes at the level's end with its links.
  Bit_CleanupLevel();
  EXPECT_EQ(NumBits, 0);
  // Cleaning up must not find links that outlive their chain, which the log would report as
  // leftovers.
  EXPECT_EQ(Log().find("Leftover"), std::string::npos);
}

TEST_F(SpriteBits, FadingRibbonChainColoursFadesAndDies) {
  LoadSequences({{"Ribbon", {0}}});
  CFadingRibbonChain* c = new CFadingRibbonChain(V(0, 0, 0), 4, 200, 16, 3);
  // Link i: channel - (channel / 4) x (3 - i), modulo 256.
  EXPECT_EQ(c->LinkAt(0)->GetColour(), static_cast<uint32_t>((200 - 150) | (16 - 12) << 8 | (3 - 0) << 16));
  EXPECT_EQ(c->LinkAt(3)->GetColour(), static_cast<uint32_t>(200 | 16 << 8 | 3 << 16));
  EXPECT_EQ(c->LinkAt(0)->mColour >> 24, 0x2Eu);
  EXPECT_EQ(c->LinkAt(2)->mFadeStep, 8);
  EXPECT_EQ(c->LinkAt(1)->GetSize(), 400);
  // Updates alone must not darken the links; fading starts when the chain is marked finished.
  for (int i = 0; i < 5; i++) Bit_UpdateAll();
  EXPECT_EQ(c->LinkAt(3)->GetColour(), static_cast<uint32_t>(200 | 16 << 8 | 3 << 16));
  c->mFinished = 1;
  int steps = 0;
  // The limit of 100 steps turns a chain that fails to die into a failed check instead of an
  // endless loop.
  while (!c->mDead && steps < 100) {
    Bit_UpdateAll();
    steps++;
  }
  // 200 fades out in 25 steps; the step after finds every link black.
  EXPECT_EQ(steps, 26);
  Bit_DeleteDead();
  EXPECT_EQ(NumBits, 0);
}

// ---------------------------------------------------------------------------------------------
// Drawing

class SpriteDraw : public BitTest {
 protected:
  // A flat bit at whole-unit depth z in front of the camera, with one frame.
  CFlatBit* Flat(int frameWord, int z, int size) {
    LoadSequences({{"f", {frameWord}}});
    CFlatBit* b = new CFlatBit;
    b->SetAnimByName("f");
    b->mPos = V(0, 0, z);
    b->SetSize(size);
    return b;
  }
  SPrimTexQuad* OnlyQuad() {
    auto all = All();
    // Null stands for any count other than one, so callers can also use it to check that nothing
    // was drawn.
    if (all.size() != 1) return nullptr;
    return reinterpret_cast<SPrimTexQuad*>(all[0].second);
  }
  static std::vector<std::pair<int, int>> Corners(const SPrimTexQuad* q) {
    // For an upright, unmirrored sprite the order is top left, top right, bottom left, bottom
    // right.
    return {{q->xy0.x, q->xy0.y}, {q->xy1.x, q->xy1.y}, {q->xy2.x, q->xy2.y}, {q->xy3.x, q->xy3.y}};
  }
};

TEST_F(SpriteDraw, UprightFlatBitIsATexturedQuadAroundItsCentre) {
  CFlatBit* b = Flat(FrameWord(-8, -4, 16, 8), 400, 400);  // s = 128: texels one to one
  Bit_DrawAll();
  auto all = All();
  ASSERT_EQ(all.size(), 1u);
  // The table index is the depth divided by 4, so 400 lands in entry 100. A depth bias is taken
  // off first: with a bias of 100 the bit moves to 75 further down.
  EXPECT_EQ(all[0].first, 100);
  auto* q = reinterpret_cast<SPrimTexQuad*>(all[0].second);
  EXPECT_EQ(Prim_CommandWord(q), 0x2C808080u);
  // The screen centre is (160, 120). The frame's offset of (-8, -4) puts the top left corner at
  // (152, 116), and its 16 by 8 texels reach (168, 124).
  EXPECT_EQ(Corners(q), (std::vector<std::pair<int, int>>{{152, 116}, {168, 116}, {152, 124}, {168, 124}}));
  STextureNode* node = FrameTexture(0);
  EXPECT_EQ(q->node.get(), node);
  EXPECT_EQ(q->clut, node->paletteId);
  // Bits 0x60 of the texture page hold the blend mode. They are replaced by the bit's own value
  // and the rest of the page is kept.
  EXPECT_EQ(q->tpage, (node->texturePage & ~0x60) | 0x20);
  EXPECT_EQ(q->uv1.u, node->u1);  // small and upright: no texel taken off
  EXPECT_EQ(q->uv3.v, node->v3);
  EXPECT_FLOAT_EQ(q->depth, 16.0f / 400.0f);
  EXPECT_EQ(Used(), 48);

  // Mirrored, with a CLUT override, other blend bits, a depth bias and then a fixed index.
  Util_SeedRandom(1);
  b->SetFlag(SPRITE_MIRROR);
  b->mClut = 0x1234;
  b->mBlend = 0x40;
  b->mDepthBias = 100;
  memset(table, 0, TABLE * sizeof(SOTEntry));
  ResetArea();
  Bit_DrawAll();
  all = All();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].first, 75);
  q = reinterpret_cast<SPrimTexQuad*>(all[0].second);
  // Mirroring swaps the left and right screen corners; the order of the texture corners stays as
  // it was.
  EXPECT_EQ(Corners(q), (std::vector<std::pair<int, int>>{{168, 116}, {152, 116}, {168, 124}, {152, 124}}));
  EXPECT_EQ(q->clut, 0x1234);
  EXPECT_EQ(q->tpage, (node->texturePage & ~0x60) | 0x40);
  // A fixed index overrides the depth, so the bit goes to entry 9 wherever it stands.
  b->mFixedIndex = 9;
  memset(table, 0, TABLE * sizeof(SOTEntry));
  ResetArea();
  Bit_DrawAll();
  EXPECT_EQ(At(table, 9).size(), 1u);
}

TEST_F(SpriteDraw, ScreenSizeRules) {
  LoadSequences({{"w3", {FrameWord(0, 0, 3, 16)}}, {"w5", {FrameWord(0, 0, 5, 16)}}, {"w16", {FrameWord(0, 0, 16, 16)}}});
  struct Case {
    const char* sequence;
    int size, z;
    bool anySize;
    int width;  // drawn width, 0 when not drawn
  };
  const Case cases[] = {
      {"w3", 400, 400, false, 2},    // s = 128: 3 texels become 2
      {"w3", 400, 200, false, 6},    // s = 256
      {"w5", 400, 400, false, 5},
      {"w16", 600, 100, false, 0},   // s = 768: too large
      {"w16", 600, 100, true, 96},   // unless allowed
      {"w16", 400, 9000, false, 0},  // beyond far
      {"w16", 400, 70, false, 0},    // nearer than h / 2 = 80
      {"w16", 400, 100, false, 64},  // s = 512: still drawn
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n++);
    CFlatBit* b = new CFlatBit;
    b->SetAnimByName(c.sequence);
    b->mPos = V(0, 0, c.z);
    b->SetSize(c.size);
    if (c.anySize) b->SetFlag(SPRITE_ANY_SIZE);
    memset(table, 0, TABLE * sizeof(SOTEntry));
    ResetArea();
    Bit_DrawAll();
    SPrimTexQuad* q = OnlyQuad();
    // The quad lies in the primitive area, not in the bit, so it can still be read after this.
    // Deleting here also keeps a failed ASSERT from leaving the bit behind.
    delete b;
    if (c.width == 0) {
      EXPECT_EQ(q, nullptr);
      EXPECT_EQ(Used(), 0);  // the record was given back
      continue;
    }
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->xy1.x - q->xy0.x, c.width);
    // Large sprites lose a texel at the far edges.
    const uint32_t s = static_cast<uint32_t>(c.size * 128) / c.z;
    const STextureNode* node = q->node.get();
    EXPECT_EQ(q->uv1.u, s >= 256 ? uint8_t(node->u1 - 1) : node->u1);
    EXPECT_EQ(q->uv2.v, s >= 256 ? uint8_t(node->v2 - 1) : node->v2);
  }
}

TEST_F(SpriteDraw, RotatedFlatBitTurnsAboutItsCentre) {
  CFlatBit* b = Flat(FrameWord(-8, -8, 16, 16), 400, 400);
  b->mRotation = 1024;  // a quarter turn
  Bit_DrawAll();
  SPrimTexQuad* q = OnlyQuad();
  ASSERT_NE(q, nullptr);
  // xs = ys = 4096 x 128 >> 12 = 128; (lx, ly) -> (-ly, lx) x 128 >> 19 ... in texels / 1.
  const int32_t c = Qvstub_FixedCos(1024), s = Qvstub_FixedSin(1024);
  auto at = [&](int lx, int ly) {
    // The shift of 19 removes the 12 fractional bits of the sine and the 7 bits of the scale,
    // where 128 means one. With sine 4096 and cosine 0, the corner (-8, -8) lands at (168, 112).
    return std::pair<int, int>{160 + (((lx * c - ly * s) * 128) >> 19), 120 + (((lx * s + ly * c) * 128) >> 19)};
  };
  EXPECT_EQ(Corners(q), (std::vector<std::pair<int, int>>{at(-8, -8), at(8, -8), at(-8, 8), at(8, 8)}));
  // The negative offsets put corners on both sides of the centre.
  int minX = 9999, maxX = -9999, minY = 9999, maxY = -9999;
  for (auto [x, y] : Corners(q)) {
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  EXPECT_LT(minX, 160);
  EXPECT_GT(maxX, 160);
  EXPECT_LT(minY, 120);
  EXPECT_GT(maxY, 120);
  // The scale is only 128 here, so the rotation alone causes the texel to be taken off.
  EXPECT_EQ(q->uv1.u, FrameTexture(0)->u1 - 1);  // rotated: a texel off
}

TEST_F(SpriteDraw, ZeroTextureEdgeIsReportedAndWraps) {
  CFlatBit* b = Flat(FrameWord(0, 0, 8, 8), 200, 400);  // s = 256
  // A scale of 256 makes the renderer take one texel off the right edge. With that edge at 0 the
  // byte wraps to 255, and the log must say so.
  FrameTexture(0)->u1 = 0;
  (void)b;
  Bit_DrawAll();
  SPrimTexQuad* q = OnlyQuad();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->uv1.u, 255);
  EXPECT_NE(Log().find("Sub on zero"), std::string::npos);
}

TEST_F(SpriteDraw, RibbonLinksShareEdgesAndABrokenLinkRestartsTheRibbon) {
  LoadSequences({{"link", {FrameWord(0, 0, 16, 16)}}});
  CRibbonChain* c = new CRibbonChain(V(0, 0, 320), 3, 2, "link", "link", 320, 0);
  // Points across the screen at depth 320: screen x = 160 + x / 2.
  for (int x : {-80, 0, 80}) c->AddPoint(V(x, 0, 320));
  Bit_DrawAll();
  // Link 0 spans the start (0) to -80, link 1 -80 to 0, link 2 0 to 80.
  auto all = All();
  ASSERT_EQ(all.size(), 3u);
  // The links are drawn in list order, link 0 first.
  auto* q0 = reinterpret_cast<SPrimTexQuad*>(area);
  auto* q1 = reinterpret_cast<SPrimTexQuad*>(area + 48);
  auto* q2 = reinterpret_cast<SPrimTexQuad*>(area + 96);
  // Half-width 320 x 16 / 320 >> 1 = 8. Link 0 runs from x 160 to 120 (dx -40, dy 0).
  EXPECT_EQ(Corners(q0), (std::vector<std::pair<int, int>>{{160, 128}, {120, 128}, {160, 112}, {120, 112}}));
  // Each later link starts on the previous one's end edge.
  EXPECT_EQ(q1->xy0.x, q0->xy1.x);
  EXPECT_EQ(q1->xy0.y, q0->xy1.y);
  EXPECT_EQ(q1->xy2.x, q0->xy3.x);
  EXPECT_EQ(q1->xy2.y, q0->xy3.y);
  EXPECT_EQ(q2->xy0.x, q1->xy1.x);
  EXPECT_EQ(Corners(q2)[1], (std::pair<int, int>{200, 112}));  // dx +40: the offset flips side
  EXPECT_EQ(all[0].first, 80);
  const STextureNode* node = FrameTexture(0);
  EXPECT_EQ(q0->uv1.u, node->u1 - 1);
  EXPECT_EQ(q0->uv3.v, node->v3 - 1);

  // The middle link's far end goes behind the camera: it is not drawn, and the next link
  // starts again from its own end A.
  c->LinkAt(1)->mEndB = V(0, 0, -50);
  c->LinkAt(2)->mEndA = V(0, 0, 320);
  memset(table, 0, TABLE * sizeof(SOTEntry));
  ResetArea();
  Bit_DrawAll();
  all = All();
  ASSERT_EQ(all.size(), 2u);
  // The skipped link gives its record back, so link 2 is the second record in the area. Its first
  // corner is now on its own side, y 112, instead of the shared edge.
  SPrimTexQuad* r2 = reinterpret_cast<SPrimTexQuad*>(area + 48);
  EXPECT_EQ(Corners(r2), (std::vector<std::pair<int, int>>{{160, 112}, {200, 112}, {160, 128}, {200, 128}}));
}

TEST_F(SpriteDraw, RibbonFlagsReverseAndClose) {
  LoadSequences({{"link", {FrameWord(0, 0, 16, 16)}}});
  CRibbonChain* c = new CRibbonChain(V(0, 0, 320), 2, 2, "link", "link", 320, 0);
  c->AddPoint(V(80, 0, 320));
  c->AddPoint(V(80, 80, 320));
  CRibbonLink* first = c->LinkAt(0);
  CRibbonLink* last = c->LinkAt(1);
  const std::vector<int> flagSets = {0, SPRITE_MIRROR, SPRITE_ACROSS, SPRITE_MIRROR | SPRITE_ACROSS};
  std::vector<std::vector<std::pair<int, int>>> seen;
  for (int f : flagSets) {
    // Assigning the whole byte drops the flags of the previous round but keeps the one that starts
    // the ribbon.
    first->mFlags = static_cast<uint8_t>(SPRITE_CHAIN_FIRST | f);
    memset(table, 0, TABLE * sizeof(SOTEntry));
    ResetArea();
    Bit_DrawAll();
    seen.push_back(Corners(reinterpret_cast<SPrimTexQuad*>(area)));
  }
  // Link 0 runs from (160, 120) to (200, 120), half-width 8.
  const std::pair<int, int> P1{160, 112}, P2{160, 128}, Q1{200, 112}, Q2{200, 128};
  EXPECT_EQ(seen[0], (std::vector<std::pair<int, int>>{P1, Q1, P2, Q2}));
  EXPECT_EQ(seen[1], (std::vector<std::pair<int, int>>{P2, Q2, P1, Q1}));
  // Across puts corners 0 and 1 on the far edge of the link, so the texture's u runs over the
  // ribbon's width instead of along its length. Mirror swaps the two sides in either layout.
  EXPECT_EQ(seen[2], (std::vector<std::pair<int, int>>{Q2, Q1, P2, P1}));
  EXPECT_EQ(seen[3], (std::vector<std::pair<int, int>>{Q1, Q2, P1, P2}));
  // Closing: the last link ends on the first link's start edge.
  first->mFlags = SPRITE_CHAIN_FIRST;
  last->SetFlag(SPRITE_CHAIN_CLOSE);
  memset(table, 0, TABLE * sizeof(SOTEntry));
  ResetArea();
  Bit_DrawAll();
  auto* q = reinterpret_cast<SPrimTexQuad*>(area + 48);
  // Without the closing flag link 1 would end near (200, 160). The renderer has to keep the start
  // edge of link 0 until then, which works because link 0 is drawn earlier in the same pass.
  EXPECT_EQ(Corners(q)[1], P1);
  EXPECT_EQ(Corners(q)[3], P2);
}

TEST_F(SpriteDraw, ExhaustedAreaStopsTheDrawing) {
  LoadSequences({{"f", {FrameWord(0, 0, 8, 8)}}});
  for (int i = 0; i < 3; i++) {
    CFlatBit* b = new CFlatBit;
    b->SetAnimByName("f");
    b->mPos = V(0, 0, 400);
  }
  // Room for two records to start.
  pNextPrim = area;
  // The end marks the last place where a record may start, not where it must finish. The first
  // starts at 0, the second exactly at 48 and runs past the end to 96, and the third is refused.
  // The real buffer therefore needs spare room behind this mark.
  GPolyBufferEnd = area + 48;
  Bit_DrawAll();
  EXPECT_EQ(At(table, 100).size(), 2u);
  EXPECT_EQ(Used(), 96);
}

}  // namespace
