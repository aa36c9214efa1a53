// The root of everything placed in a level. Objects come zero-filled from the top of the main
// heap, so constructors set only non-zero fields.
#pragma once
#include <cstddef>
#include <cstdint>

class CItem {
 public:
  CItem() = default;
  // The one virtual operation: the deleting destructor (also of a counted array).
  virtual ~CItem();

  static void* operator new(size_t size);
  static void operator delete(void* pointer);
  static void* operator new[](size_t size);
  static void operator delete[](void* pointer);

  uint16_t mRenderFlags;
  uint16_t mCollisionStamp;
  int32_t mPos[3];  // 12 fraction bits
  int16_t mAngles[3];
  uint16_t mModel;
  uint8_t mRegion;
  CItem* mNext;
  uint32_t mTint;
  int16_t mScale[3];
  CItem* mPrev;
  uint32_t mSavedColour;
  uint16_t mKind;
  void* mLighting;
  int16_t mFadeFrames;
  int16_t mFadeStep[3];
};
