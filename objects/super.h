// The animated game object: a CGameObject that plays the animations of its region's
// animation table.
#pragma once
#include <cstdint>

#include "objects/gameobject.h"
#include "render/anim.h"

struct SModel;

// Animation modes.
constexpr uint8_t ANIM_ONCE = 0;
constexpr uint8_t ANIM_CYCLE = 1;
constexpr uint8_t ANIM_HOLD = 2;
constexpr uint8_t ANIM_PINGPONG = 3;
constexpr uint8_t ANIM_BOUNCE = 4;

// Played instead of an animation the table does not have.
constexpr int ANIM_FALLBACK = 46;
constexpr int SUPER_PARTS = 19;
// Status-word bit of an object that is transformed and lit but not drawn.
constexpr uint32_t SUPER_NOT_DRAWN = 0x80000000u;

class CSuper : public CGameObject {
 public:
  CSuper();
  // Frees the part hierarchy, the tween buffer and the animation buffers.
  ~CSuper() override;

  // Plays anim once from frame 'from' to frame 'to' (-1: the last frame); when next > 0 it
  // then turns back once and plays down to frame 'next'.
  void RunAnim(int anim, int from, int to, int next);
  // Plays anim in a loop, forwards (1) or backwards (-1).
  void CycleAnim(int anim, int direction);
  // One frame of the running animation.
  void Animate();
  void UpdateAnim() { Animate(); }
  bool AnimFinished() const { return mFinished != 0; }
  // Whether frame lies on the range record's frames of anim, in its direction, ends included.
  int IsInFrameRange(int anim, int frame) const;
  // Draw part 'part' at render position 'order'.
  void SetRenderOrder(int part, int order);
  // Gives each model part the render position of the animation part with the same name.
  void MatchParts(const char* const* animNames, int animCount, const char* const* modelNames, int modelCount);

  // The animation table of the object's region: its animation count and an animation's frame
  // count (0 when the table or the animation is missing).
  int AnimCount() const;
  int AnimFrameCount(int anim) const;

  void* mAnimBuffers[2];
  int16_t mFrame;
  uint16_t mAnim;
  uint8_t mAnimMode;
  int16_t mPingPongFirst;
  int16_t mPingPongLast;
  int16_t mPingPongStart;  // game clock ticks
  int8_t mDirection;       // 1 forwards, -1 backwards, 0 still
  int8_t mEndFrame;
  int8_t mNextFrame;
  uint16_t mFraction;      // 16 fraction bits of the frame
  uint8_t mFrameCount;
  uint8_t mFinished;
  int32_t mSpeed;          // 16.16 frames per frame at the normal frame time
  struct {
    int16_t first;
    int16_t last;
    uint16_t anim;
    int8_t direction;
  } mRange;
  int16_t mStartFrame;
  void* mHierarchyBuffers[2];  // the second is the hierarchy itself
  SModel* mHierarchyModel;
  int32_t mUseAnimOrder;
  uint8_t mRenderOrder[SUPER_PARTS];
  // How the model renderer takes the object's rotation: bit 0 the stored physics matrix
  // (column 1 negated), bit 1 drawn mirrored in x.
  uint8_t mDrawMode;
  SMatrix mOrientation;   // the stored physics matrix, 4096 = 1.0
  SMatrix mObjectMatrix;  // filled by M3d_CalcObjectMatrix: rotation, position in whole units
  uint32_t mStatus;       // SUPER_NOT_DRAWN
  uint32_t mPartMask;     // bit i hides model part i
  // The object's own part transforms (one per model of its region), drawn instead of the
  // animation's while render flag 0x0004 is set.
  SShortMatrix* mPartTransforms;
  // What the animation decoder keeps between frames for this object.
  SAnimState mDecodeState;
};
