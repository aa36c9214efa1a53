/*
 * Selects and plays the animations of a model made of parts. RunAnim and CycleAnim look up the
 * frame count in the region's animation table and set the mode, direction and starting frame;
 * Animate, called afterwards once per update, moves a frame position with 16 fraction bits and
 * applies the rule of the mode at the ends. Table reads go through AnimTable and AnimCount, which
 * limit them to the loaded data. SetRenderOrder and MatchParts separately map model parts to
 * animation parts.
 */
#include "objects/super.h"

#include <cstdlib>
#include <cstring>

#include "Pc/log.h"
#include "core/memory.h"
#include "core/spool.h"
#include "objects/objservices.h"

CSuper::CSuper() {
  mRenderFlags |= ITEM_ANIMATED;
  // Until an animation is run the object counts as finished, with one frame, at a speed of 1.0.
  mFrameCount = 1;
  mFinished = 1;
  mSpeed = 0x10000;
  mUseAnimOrder = 0;
}

CSuper::~CSuper() {
  for (void*& b : mHierarchyBuffers) {
    if (b) Mem_Free(b);
    b = nullptr;
  }
  for (void*& b : mAnimBuffers) {
    if (b) Mem_Free(b);
    b = nullptr;
  }
  Decomp_FreeBuffers(&mDecodeState);
}

namespace {

// The animation table of a region, with the number of bytes of it that lie in the region's
// image; null when the region has none.
const uint8_t* AnimTable(int region, uint32_t* bytes) {
  if (region < 0 || region >= MAXPSXS) return nullptr;
  const SRegion& r = Regions[region];
  if (!r.animTable) return nullptr;
  uint32_t size = r.imageSize;
  // When the region records no size, the size of the heap block stands in for it.
  if (!size && r.image) size = static_cast<uint32_t>(Mem_GetAllocSize(r.image));
  if (r.image && r.animTable >= r.image && r.animTable < r.image + size)
    *bytes = static_cast<uint32_t>(r.image + size - r.animTable);
  else
    *bytes = 4;  // a table outside the image: only its count is trusted
  return r.animTable;
}

}  // namespace

int CSuper::AnimCount() const {
  uint32_t bytes = 0;
  const uint8_t* t = AnimTable(mRegion, &bytes);
  if (!t || bytes < 4) return 0;
  int32_t count;
  memcpy(&count, t, 4);
  if (count < 0) return 0;
  // Only animations whose pair lies inside the data count.
  const uint32_t fit = (bytes - 4) / 8;
  // With 44 bytes there is room for (44 - 4) / 8 = 5 pairs, so a stored count of 9 is cut to 5. A
  // table outside the image reports 4 bytes, has room for none and so yields 0.
  return static_cast<uint32_t>(count) > fit ? static_cast<int>(fit) : count;
}

int CSuper::AnimFrameCount(int anim) const {
  if (anim < 0 || anim >= AnimCount()) return 0;
  uint32_t bytes = 0;
  const uint8_t* t = AnimTable(mRegion, &bytes);
  uint32_t word;
  // The count takes 4 bytes and each pair 8; the frame count is the low half of a pair's second
  // word. For animation 2 that word is at offset 24.
  memcpy(&word, t + 8 + 8 * anim, 4);
  return static_cast<int>(word & 0xFFFF);
}

// Plays from one frame to another, where -1 means the last frame. A next above 0 makes the
// animation turn back once: from 0 to 10 with next 4 runs up to 10, back to 4 and then finishes.
// The mode becomes ANIM_ONCE here, so another mode has to be set after this call.
void CSuper::RunAnim(int anim, int from, int to, int next) {
  mAnim = static_cast<uint16_t>(anim);
  const int count = AnimCount();
  QASSERT(anim >= 0 && anim < count, "Bad anim sent to RunAnim");
  if (anim < 0 || anim >= count) {
    anim = ANIM_FALLBACK;
    mAnim = ANIM_FALLBACK;
  }
  // A table without the fallback either gives a one-frame animation.
  int frames = anim < count ? AnimFrameCount(anim) : 1;
  mFrameCount = static_cast<uint8_t>(frames);
  const int last = static_cast<int>(mFrameCount) - 1;
  if (from == -1) from = last;
  if (to == -1) to = last;
  // An animation with no frames has last -1, which ends up as frame 0.
  auto clamp = [&](int f) { return f < 0 ? 0 : f > last ? (last < 0 ? 0 : last) : f; };
  from = clamp(from);
  to = clamp(to);
  mAnimMode = ANIM_ONCE;
  mDirection = static_cast<int8_t>(to > from ? 1 : to < from ? -1 : 0);
  mEndFrame = static_cast<int8_t>(to);
  mNextFrame = static_cast<int8_t>(next);
  mStartFrame = static_cast<int16_t>(from);
  mFrame = static_cast<int16_t>(from);
  mFraction = 0;
  // Equal ends give direction 0, so Animate never sees the end reached; the flag must be set here
  // and next has no effect.
  mFinished = from == to ? 1 : 0;
}

void CSuper::CycleAnim(int anim, int direction) {
  mAnim = static_cast<uint16_t>(anim);
  const int count = AnimCount();
  QASSERT(anim >= 0 && anim < count, "Bad anim sent to CycleAnim");
  // Never read past the table: the fallback animation, or one frame without it.
  if (anim < 0 || anim >= count) {
    anim = ANIM_FALLBACK;
    mAnim = ANIM_FALLBACK;
  }
  mFrameCount = static_cast<uint8_t>(anim < count ? AnimFrameCount(anim) : 1);
  // Only 1 and -1 move the frame. Playback starts at frame 0 even backwards, and the first step
  // below it wraps to the last frame.
  mDirection = static_cast<int8_t>(direction);
  mAnimMode = ANIM_CYCLE;
  mFrame = 0;
  mFraction = 0;
  mFinished = 0;
}

void CSuper::Animate() {
  auto endReached = [&] {
    return (mDirection == 1 && mFrame >= mEndFrame) || (mDirection == -1 && mFrame <= mEndFrame);
  };
  // The end is tested before the step, so mFinished is set on the call after the one that arrived
  // at the end frame.
  if ((mAnimMode == ANIM_ONCE || mAnimMode == ANIM_HOLD) && endReached()) {
    if (mNextFrame > 0) {
      // Turns back once: the way back has no further turn.
      mEndFrame = mNextFrame;
      mNextFrame = 0;
      mDirection = static_cast<int8_t>(-mDirection);
    } else {
      mFinished = 1;
    }
  }

  // Speed has 16 fraction bits and the time factor 8: 0x10000 at factor 256 steps one whole frame.
  // The 64-bit product keeps high speeds from overflowing before the shift.
  int32_t step = static_cast<int32_t>((static_cast<int64_t>(mSpeed) * GFrameTimeFactor) >> 8);
  if (mAnimMode == ANIM_HOLD || mAnimMode == ANIM_PINGPONG) step = 0;
  // Frame 3 with fraction 0x8000 is 0x38000; a step of 0x10000 makes it 0x48000, frame 4 with the
  // same fraction.
  int32_t position = static_cast<int32_t>(static_cast<uint32_t>(mFrame) << 16 | mFraction);
  if (mDirection == 1) position += step;
  if (mDirection == -1) position -= step;
  mFraction = static_cast<uint16_t>(position & 0xFFFF);
  mFrame = static_cast<int16_t>(position >> 16);

  switch (mAnimMode) {
    case ANIM_ONCE:
      if (mDirection == 1 && mFrame > mEndFrame) mFrame = mEndFrame;
      if (mDirection == -1 && mFrame < mEndFrame) mFrame = mEndFrame;
      break;
    case ANIM_CYCLE:
      if (mFrame >= mFrameCount) mFrame = 0;
      if (mFrame < 0) mFrame = static_cast<int16_t>(mFrameCount - 1);
      break;
    case ANIM_PINGPONG: {
      const int span = mPingPongLast - mPingPongFirst;
      QASSERT(span != 0, "Pingpong on same frame in anim %d, frame %d", mAnim, mFrame);
      if (span == 0) {
        mFrame = mPingPongFirst;
        break;
      }
      const int s = std::abs(span);
      // Speeds above 2.0 (or not above 0) would make the ticks per frame 0.
      int ticksPerFrame = mSpeed > 0 ? 0x20000 / mSpeed : 0;
      if (ticksPerFrame <= 0) ticksPerFrame = 1;
      // The frame is worked out from the clock alone, so nothing builds up between calls. At speed
      // 1.0 a frame lasts 2 ticks: from 2 to 6, 10 ticks after the start, t is 5, which folds to 8
      // - 5 = 3 and gives frame 5.
      const int t = (GGameClock - mPingPongStart) / ticksPerFrame;
      int r = t % (2 * s);
      if (r < 0) r = -r;  // a clock behind the start runs the same way back
      if (r > s) r = 2 * s - r;
      mFrame = static_cast<int16_t>(span > 0 ? mPingPongFirst + r : mPingPongFirst - r);
      break;
    }
    case ANIM_BOUNCE:
      if (endReached()) {
        // Start and end change places at each turn, so the motion between them goes on without
        // setting mFinished.
        const int8_t oldEnd = mEndFrame;
        mDirection = static_cast<int8_t>(-mDirection);
        mFrame = mEndFrame;
        mEndFrame = static_cast<int8_t>(mStartFrame);
        mStartFrame = oldEnd;
      }
      break;
    default:
      break;
  }
}

// The range runs from first to last in its own direction and may wrap. In a 10-frame animation,
// forwards from 8 to 2 covers 8, 9, 0, 1, 2; backwards from 2 to 8 covers 2, 1, 0, 9, 8.
int CSuper::IsInFrameRange(int anim, int frame) const {
  if (anim != mRange.anim) return 0;
  const int first = mRange.first, last = mRange.last;
  if (mRange.direction >= 0) {
    if (first <= last) return frame >= first && frame <= last;
    return frame >= first || frame <= last;  // wraps past the end
  }
  if (first >= last) return frame <= first && frame >= last;
  return frame <= first || frame >= last;  // wraps past frame 0
}

void CSuper::SetRenderOrder(int part, int order) {
  QASSERT(part >= 0 && part < SUPER_PARTS, "Invalid render id");
  QASSERT(order >= 0 && order < SUPER_PARTS, "Invalid render order");
  if (part < 0 || part >= SUPER_PARTS) return;  // would write past the order table
  mRenderOrder[part] = static_cast<uint8_t>(order);
  // One call switches the whole object to the order table, so parts not set keep whatever entry
  // they already have.
  mUseAnimOrder = 1;
}

void CSuper::MatchParts(const char* const* animNames, int animCount, const char* const* modelNames,
                        int modelCount) {
  QASSERT(animNames, "No list of animation part names");
  QASSERT(modelNames, "No list of model part names");
  QASSERT(animCount, "No anim parts");
  QASSERT(modelCount, "No model parts");
  if (!animNames || !modelNames) return;
  // Each model part takes the index of the first animation part with exactly the same name. If
  // model part 0 is second in the animation list, its order becomes 1; a part without a match
  // keeps its entry.
  for (int i = 0; i < modelCount; i++) {
    if (!modelNames[i]) continue;
    for (int j = 0; j < animCount; j++)
      if (animNames[j] && strcmp(animNames[j], modelNames[i]) == 0) {
        SetRenderOrder(i, j);
        break;
      }
  }
}
