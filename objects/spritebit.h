// Sprite bits: animated, textured sprites drawn facing the screen (flat bits) or stretched
// between two points (two-ended bits); the smoke puff, the falling sprite particle, ribbon links
// and the chains that move a row of ribbon links along a trail of points.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/memory.h"
#include "objects/bit.h"

struct STextureNode;

// One frame of a sprite sequence, as it sits in a loaded model file; the frame count is the
// int32 just before the first entry.
struct SBitFrame {
  int8_t x;       // offset of the top-left corner from the centre, texels
  int8_t y;
  uint8_t width;  // texels
  uint8_t height;
  PoolOffset<STextureNode> texture;  // its texture record, also the primitive's texture node
};
static_assert(sizeof(SBitFrame) == 8);

inline int32_t BitSequence_FrameCount(const uint8_t* sequence) {
  int32_t n;
  memcpy(&n, sequence - 4, 4);
  return n;
}

// Drawing options of a sprite.
constexpr uint8_t SPRITE_MIRROR = 0x01;       // flat: swap left and right; two-ended: reverse
constexpr uint8_t SPRITE_ACROSS = 0x02;       // two-ended: texture runs across the link
constexpr uint8_t SPRITE_ANY_SIZE = 0x08;     // flat: drawn even above 512 on screen
constexpr uint8_t SPRITE_CHAIN_FIRST = 0x10;  // two-ended: first link of a chain
constexpr uint8_t SPRITE_CHAIN_CLOSE = 0x20;  // two-ended: ends on the first link's edge

constexpr uint32_t SPRITE_DEFAULT_COLOUR = 0x2C808080u;  // textured quad, neutral grey
constexpr uint32_t SPRITE_SEMITRANS = 1u << 25;

// The abstract sprite base: colour, size, animation; links into no list.
class CSpriteBit : public CBit {
 public:
  CSpriteBit();

  void SetFlag(uint8_t mask) { mFlags |= mask; }
  void ClearFlag(uint8_t mask) { mFlags &= static_cast<uint8_t>(~mask); }
  void ToggleFlag(uint8_t mask) { mFlags ^= mask; }
  uint8_t TestFlag(uint8_t mask) const { return mFlags & mask; }
  void SetAnimSpeed(int speed) { mAnimSpeed = static_cast<int16_t>(speed); }
  void SetSize(int size) { mSize = static_cast<int16_t>(size); }
  int GetSize() const { return mSize; }
  void SetSemiTrans() { mColour |= SPRITE_SEMITRANS; }
  void ClearSemiTrans() { mColour &= ~SPRITE_SEMITRANS; }
  void SetGrey(int level);
  void SetColour(int r, int g, int b);
  uint32_t GetColour() const { return mColour & 0xFFFFFF; }
  void SetShrinkRate(int step) { mShrinkStep = static_cast<int16_t>(step); }
  void SetFadeRate(int step) { mFadeStep = static_cast<int16_t>(step); }

  // The named sequence from the loaded sprite files; without it the sprite has no frames and
  // is not drawn.
  void SetAnimByName(const char* name);
  // One of the level's sequences (BitSequences, 0 to 3).
  void SetAnim(int lookup);
  void SetFrame(int frame);
  // Advance by the speed scaled by the frame time; no wrap.
  void Animate();
  void AnimateLoop();
  void AnimateBackLoop();
  void SetRandomFrame();
  // Size 0: dies when asked and returns 1; otherwise shrinks by the step (not below 0).
  int Shrink(int die);
  // All channels 0: dies when asked and returns 1; otherwise each channel falls by the step.
  int Fade(int die);

  int16_t mFadeStep;
  int16_t mShrinkStep;
  uint32_t mColour;      // r, g, b and the primitive command code on top; bit 25 semi-transparent
  SBitFrame* mSequence;  // first frame entry (null until an animation is set)
  SBitFrame* mFrame;     // the frame drawn
  uint8_t mFlags;
  uint8_t mFrameCount;
  int8_t mFrameIndex;    // index and fraction form one 8.8 position
  uint8_t mFrameFraction;
  int16_t mAnimSpeed;    // frames per 30 Hz frame, 8.8; default half a frame
  int16_t mSize;         // world size; on screen size x 128 / view depth

 protected:
  void FollowFrame();

 private:
  void SetPosition88(int32_t position);
};

// A screen-facing sprite.
class CFlatBit : public CSpriteBit {
 public:
  CFlatBit();
  ~CFlatBit() override;

  int16_t mRotation;    // 4096 per turn; 0 draws upright
  uint16_t mXScale;     // 4096 = 1.0, used only when rotated
  uint16_t mYScale;
  uint8_t mFixedIndex;  // ordering-table index; 0 = from the depth
  uint8_t mBlend;       // semi-transparency bits of the texture page word; default additive
  uint16_t mClut;       // 0 = the frame's own
};

// A flat bit that plays its animation once or loops it.
class CAnimBit : public CFlatBit {
 public:
  CAnimBit(const CVector& position, const char* sequence, int size, int semiTrans, int mode, int endFrame);
  CAnimBit(const CVector& position, int lookup, int size, int semiTrans, int mode, int endFrame);
  void Update() override;

  int32_t mMode;      // 0 loop, otherwise play once
  int32_t mEndFrame;  // -1 at construction means the last frame

 private:
  void Finish(int size, int semiTrans, int mode, int endFrame);
};

// A moving puff that shrinks, fades and loops its animation; dies when small or black.
class CSmokePuff : public CFlatBit {
 public:
  CSmokePuff(const CVector& position, const CVector& velocity, const char* sequence, int size, int shrink,
             int fade);
  void Update() override;

 protected:
  void Step(int die);
};

// A smoke puff that never dies by itself.
class CPersistentPuff : public CSmokePuff {
 public:
  using CSmokePuff::CSmokePuff;
  void Update() override;
};

// A falling animated particle with a life.
class CSpriteParticle : public CFlatBit {
 public:
  CSpriteParticle(const CVector& position, int r, int g, int b, int lookup, int size, int semiTrans, int speed,
                  int gravity, int lifeRange);
  void Update() override;
};

// A sprite stretched from end A to end B.
class CLinked2EndedBit : public CSpriteBit {
 public:
  CLinked2EndedBit();
  ~CLinked2EndedBit() override;

  CVector mEndA;
  CVector mEndB;
};

class CRibbonLink : public CLinked2EndedBit {
 public:
  void Update() override;
};

// A row of N protected ribbon links following the last points added: link N - 1 spans the
// newest stretch, link 0 (drawn first, with the end-link sequence) the oldest.
class CRibbonChain : public CNonRenderedBit {
 public:
  CRibbonChain(const CVector& start, int links, int spacing, const char* linkSequence, const char* endSequence,
               int linkSize, int semiTrans);
  ~CRibbonChain() override;

  void SetColour(int r, int g, int b);
  void SetSize(int size);
  void AddPoint(const CVector& position);

  int32_t mLinkCount;  // N
  int32_t mSpacing;    // history points between the two ends of a link
  int32_t mHistoryLength;  // N x spacing + 1
  int32_t mHead;
  CVector* mHistory;
  PoolOffset<CRibbonLink>* mLinks;  // the links live in the pool

  CRibbonLink* LinkAt(int i) const { return mLinks[i].get(); }
};

// A chain of coloured ribbon links that fade out once it is finished, then dies.
class CFadingRibbonChain : public CRibbonChain {
 public:
  CFadingRibbonChain(const CVector& start, int links, int r, int g, int b);
  void Update() override;

  int32_t mFinished;
};
