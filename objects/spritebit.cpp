/*
 * Animates, colours and ages textured sprites, from single screen-facing ones to chains of ribbon
 * links. Flat and two-ended sprites join their list on construction and leave it on destruction.
 * The animation position is an index with a fraction, and FollowFrame turns the index into the
 * frame drawn, so a sequence has to be set first to supply the frame count. The Update methods
 * combine movement, Animate, Shrink and Fade, and call Die when a sprite is done. A chain owns its
 * links and places them from a ring of past points.
 */
#include "objects/spritebit.h"

#include "Pc/log.h"
#include "core/gamemain.h"
#include "core/spool.h"
#include "core/util.h"

// ---------------------------------------------------------------------------------------------
// CSpriteBit

CSpriteBit::CSpriteBit() {
  mAnimSpeed = 128;
  mSize = 400;
  mColour = SPRITE_DEFAULT_COLOUR;
}

void CSpriteBit::SetGrey(int level) {
  // The top byte is kept, so the primitive code and the semi-transparency bit survive a colour
  // change.
  const uint32_t l = static_cast<uint32_t>(level) & 0xFF;
  mColour = (mColour & 0xFF000000u) | l | l << 8 | l << 16;
}

void CSpriteBit::SetColour(int r, int g, int b) {
  mColour = (mColour & 0xFF000000u) | (static_cast<uint32_t>(r) & 0xFF) | (static_cast<uint32_t>(g) & 0xFF) << 8 |
            (static_cast<uint32_t>(b) & 0xFF) << 16;
}

void CSpriteBit::SetAnimByName(const char* name) {
  uint8_t* sequence = Spool_FindSequence(name);
  mSequence = reinterpret_cast<SBitFrame*>(sequence);
  // The count sits in front of the first entry, so it may only be read from a sequence that was
  // found. With a count of 0, FollowFrame never moves the frame pointer.
  mFrameCount = sequence ? static_cast<uint8_t>(BitSequence_FrameCount(sequence)) : 0;
  mFrame = mSequence;
  mFrameIndex = 0;
  mFrameFraction = 0;
}

void CSpriteBit::SetAnim(int lookup) {
  // A bad lookup leaves the current animation as it was.
  if (lookup < 0 || lookup > 3) {
    QASSERT(0, "Bad lookup value sent to SetAnim");
    return;
  }
  uint8_t* sequence = BitSequences[lookup];
  mSequence = reinterpret_cast<SBitFrame*>(sequence);
  mFrameCount = sequence ? static_cast<uint8_t>(BitSequence_FrameCount(sequence)) : 0;
  mFrame = mSequence;
  mFrameIndex = 0;
  mFrameFraction = 0;
}

void CSpriteBit::SetFrame(int frame) {
  const bool inRange = frame >= 0 && frame < mFrameCount;
  QASSERT(inRange, "Bad frame sent to SetFrame");
  QASSERT(mSequence, "SetFrame called before SetAnim");
  // Only a frame of the sequence is ever pointed at.
  if (!inRange || !mSequence) return;
  mFrameIndex = static_cast<int8_t>(frame);
  mFrameFraction = 0;
  mFrame = mSequence + frame;
}

void CSpriteBit::SetPosition88(int32_t position) {
  // The shift rounds down, so -64 becomes index -1 with fraction 192. AnimateBackLoop relies on
  // this to notice a step below frame 0.
  mFrameIndex = static_cast<int8_t>(position >> 8);
  mFrameFraction = static_cast<uint8_t>(position);
}

// The drawn frame follows the index while the index names a frame of the sequence; an index
// past the end (before the owner winds it back) keeps the last frame drawn.
void CSpriteBit::FollowFrame() {
  if (mSequence && mFrameIndex >= 0 && mFrameIndex < mFrameCount) mFrame = mSequence + mFrameIndex;
}

void CSpriteBit::Animate() {
  // A time factor of 256 applies the speed unscaled: index 2 with fraction 128 is 640, and speed
  // 128 makes it 768, which is index 3 with fraction 0.
  const int32_t position = (mFrameIndex << 8 | mFrameFraction) + mAnimSpeed * GFrameTimeFactor / 256;
  SetPosition88(position);
  FollowFrame();
}

void CSpriteBit::AnimateLoop() {
  const int32_t position = (mFrameIndex << 8 | mFrameFraction) + mAnimSpeed * GFrameTimeFactor / 256;
  SetPosition88(position);
  // Any overshoot restarts at frame 0, but the fraction is kept so the pace stays even.
  if (mFrameIndex >= mFrameCount) mFrameIndex = 0;
  FollowFrame();
}

void CSpriteBit::AnimateBackLoop() {
  const int32_t position = (mFrameIndex << 8 | mFrameFraction) - mAnimSpeed * GFrameTimeFactor / 256;
  SetPosition88(position);
  // From index 0, fraction 64, a step of 128 gives index -1, fraction 192. In a sequence of 4
  // frames that becomes index 3, fraction 192, exactly half a frame back round the loop.
  if (mFrameIndex < 0) mFrameIndex = static_cast<int8_t>(mFrameCount - 1);
  FollowFrame();
}

void CSpriteBit::SetRandomFrame() {
  mFrameIndex = static_cast<int8_t>(Util_Random(mFrameCount));
  FollowFrame();
}

int CSpriteBit::Shrink(int die) {
  // Zero is tested before shrinking, so the call that reaches 0 still returns 0. Size 100 with
  // step 40 goes 60, 20, 0, and the fourth call returns 1.
  if (mSize == 0) {
    if (die) Die();
    return 1;
  }
  const int size = mSize - mShrinkStep;
  mSize = static_cast<int16_t>(size < 0 ? 0 : size);
  return 0;
}

int CSpriteBit::Fade(int die) {
  if ((mColour & 0xFFFFFF) == 0) {
    if (die) Die();
    return 1;
  }
  uint32_t colour = mColour & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const int channel = static_cast<int>((mColour >> shift) & 0xFF);
    // Each channel stops at 0 by itself, so the darker ones run out first and the hue can shift.
    // As in Shrink, 1 is returned only on the call after the last channel reached 0.
    const int faded = channel < mFadeStep ? 0 : channel - mFadeStep;
    colour |= (static_cast<uint32_t>(faded) & 0xFF) << shift;
  }
  mColour = colour;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Flat bits

CFlatBit::CFlatBit() {
  Link(&FlatBitList);
  mBlend = 0x20;
  mXScale = 4096;
  mYScale = 4096;
}

CFlatBit::~CFlatBit() { Unlink(&FlatBitList); }

CAnimBit::CAnimBit(const CVector& position, const char* sequence, int size, int semiTrans, int mode, int endFrame) {
  SetPos(position);
  SetAnimByName(sequence);
  Finish(size, semiTrans, mode, endFrame);
}

CAnimBit::CAnimBit(const CVector& position, int lookup, int size, int semiTrans, int mode, int endFrame) {
  SetPos(position);
  SetAnim(lookup);
  Finish(size, semiTrans, mode, endFrame);
}

// Must run after the animation is set, because an end frame of -1 is resolved from the frame
// count: 5 frames give 4.
void CAnimBit::Finish(int size, int semiTrans, int mode, int endFrame) {
  SetSize(size);
  if (semiTrans) SetSemiTrans();
  mMode = mode;
  mEndFrame = endFrame == -1 ? mFrameCount - 1 : endFrame;
}

void CAnimBit::Update() {
  Animate();
  if (mMode == 0) {
    // When looping, an end frame of -2 goes back to the last frame each time, so the sprite holds
    // there; other values restart at frame 0.
    if (mFrameIndex >= mFrameCount) SetFrame(mEndFrame == -2 ? mFrameCount - 1 : 0);
  } else if (mFrameIndex >= mEndFrame) {
    // The bit dies as soon as the index reaches the end frame, without playing that frame out.
    Die();
  }
}

CSmokePuff::CSmokePuff(const CVector& position, const CVector& velocity, const char* sequence, int size,
                       int shrink, int fade) {
  SetPos(position);
  mVel = velocity;
  SetAnimByName(sequence);
  SetSize(size);
  SetShrinkRate(shrink);
  SetFadeRate(fade);
  SetSemiTrans();
}

// Movement comes first and so goes on in a persistent puff that has shrunk away or turned black,
// while its animation stops. With die set, whichever of size and colour runs out first ends the
// puff.
void CSmokePuff::Step(int die) {
  mPos += mVel;
  if (Shrink(die)) return;
  if (Fade(die)) return;
  AnimateLoop();
}

void CSmokePuff::Update() { Step(1); }

void CPersistentPuff::Update() { Step(0); }

CSpriteParticle::CSpriteParticle(const CVector& position, int r, int g, int b, int lookup, int size, int semiTrans,
                                 int speed, int gravity, int lifeRange) {
  SetPos(position);
  SetAnim(lookup);
  SetColour(r, g, b);
  SetSize(size);
  if (semiTrans) SetSemiTrans();
  // Taking speed off the doubled range centres the sideways motion on zero. The minus sign on y
  // aims the particle upwards, as y grows downwards.
  mVel.x = (Util_Random(2 * speed + 1) - speed) << 12;
  mVel.y = -(Util_Random(speed) << 12);
  mVel.z = (Util_Random(2 * speed + 1) - speed) << 12;
  mAccel.y = gravity;
  mDamping = SDecayShifts{3, 3, 3};
  mLife = static_cast<uint16_t>(Util_Random(lifeRange));
}

void CSpriteParticle::Update() {
  mPos += mVel;
  mVel += mAccel;
  mVel.x -= mVel.x >> 3;
  mVel.y -= mVel.y >> 3;
  mVel.z -= mVel.z >> 3;
  // One frame per update, whatever the animation speed or frame time, holding the last one. The
  // test keeps an empty sequence from giving index -1.
  if (mFrameCount > 0) {
    int frame = mFrameIndex + 1;
    if (frame > mFrameCount - 1) frame = mFrameCount - 1;
    mFrameIndex = static_cast<int8_t>(frame);
    FollowFrame();
  }
  mAge++;
  if (mAge >= static_cast<int32_t>(mLife)) Die();
}

// ---------------------------------------------------------------------------------------------
// Two-ended bits and chains

CLinked2EndedBit::CLinked2EndedBit() {
  mEndA = CVector{0, 0, 0};
  mEndB = CVector{0, 0, 0};
  Link(&Linked2EndedBitList);
}

CLinked2EndedBit::~CLinked2EndedBit() { Unlink(&Linked2EndedBitList); }

void CRibbonLink::Update() { AnimateLoop(); }

CRibbonChain::CRibbonChain(const CVector& start, int links, int spacing, const char* linkSequence,
                           const char* endSequence, int linkSize, int semiTrans) {
  mLinkCount = links;
  // The spacing passed in counts both end points of a link, so one less is the distance between
  // them. With 4 links and spacing 3, the distance is 2 and the history holds 9 points,
  // neighbouring links sharing one.
  mSpacing = spacing - 1;
  mHistoryLength = links * mSpacing + 1;
  mHead = 0;
  mHistory = static_cast<CVector*>(Mem_Alloc(mHistoryLength * static_cast<int32_t>(sizeof(CVector)), 0, 1, nullptr));
  // Filled with the start so that links reaching back past the points added so far end there.
  for (int i = 0; i < mHistoryLength; i++) mHistory[i] = start;
  mLinks = static_cast<PoolOffset<CRibbonLink>*>(
      Mem_Alloc((links > 0 ? links : 1) * static_cast<int32_t>(sizeof(PoolOffset<CRibbonLink>)), 0, 1, nullptr));
  // Built from last to first, so link 0 joins the list last. The chain owns the links and deletes
  // them in its destructor.
  for (int i = links - 1; i >= 0; i--) {
    CRibbonLink* link = new CRibbonLink;
    link->mProtected = 1;
    link->SetAnimByName(linkSequence);
    link->SetSize(linkSize);
    if (semiTrans) link->SetSemiTrans();
    mLinks[i].set(link);
  }
  if (links > 0) {
    LinkAt(0)->SetFlag(SPRITE_CHAIN_FIRST);
    LinkAt(0)->SetAnimByName(endSequence);
  }
}

CRibbonChain::~CRibbonChain() {
  // The links go first, since their offsets are read from the array freed next.
  for (int i = 0; i < mLinkCount; i++) delete LinkAt(i);
  Mem_Free(mLinks);
  Mem_Free(mHistory);
}

void CRibbonChain::SetColour(int r, int g, int b) {
  for (int i = 0; i < mLinkCount; i++) LinkAt(i)->SetColour(r, g, b);
}

void CRibbonChain::SetSize(int size) {
  for (int i = 0; i < mLinkCount; i++) LinkAt(i)->SetSize(size);
}

// Walks back from the newest point, each link starting where the next newer one ended. With 2
// links at distance 2 the ring has 5 points: if the head becomes 1, link 1 runs from point 4 to 1
// and link 0 from 2 to 4. Point 2 is the oldest and the next to be overwritten.
void CRibbonChain::AddPoint(const CVector& position) {
  mHead = (mHead + 1) % mHistoryLength;
  mHistory[mHead] = position;
  int j = mHead;
  for (int i = mLinkCount - 1; i >= 0; i--) {
    LinkAt(i)->mEndB = mHistory[j];
    j -= mSpacing;
    if (j < 0) j += mHistoryLength;
    LinkAt(i)->mEndA = mHistory[j];
  }
}

CFadingRibbonChain::CFadingRibbonChain(const CVector& start, int links, int r, int g, int b)
    : CRibbonChain(start, links, 2, "Ribbon", "Ribbon", 400, 1) {
  for (int i = 0; i < links; i++) {
    const int k = links - 1 - i;
    // The newest link has the full colour and older ones are darker: r 128 over 4 links gives 32,
    // 64, 96, 128 from link 0 up.
    LinkAt(i)->SetColour(r - (r / links) * k, g - (g / links) * k, b - (b / links) * k);
    LinkAt(i)->SetFadeRate(8);
  }
}

void CFadingRibbonChain::Update() {
  if (!mFinished) return;
  bool black = true;
  // Every link is faded in each pass, with no early exit, and the chain dies only when all were
  // already black. From 128 at rate 8 that is the 17th pass after mFinished is set.
  for (int i = 0; i < mLinkCount; i++)
    if (!LinkAt(i)->Fade(0)) black = false;
  if (black) Die();
}
