// The root of everything placed in a level: a model at a position, with angles, scale and a
// tint. Objects come zero-filled from the top of the main heap, so constructors set only
// non-zero fields.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/base.h"
#include "core/vector.h"

// Render flags this subsystem sets (the renderer reads the rest).
constexpr uint16_t ITEM_HIDE = 0x0001;
constexpr uint16_t ITEM_ANIMATED = 0x0002;
constexpr uint16_t ITEM_OBJECT_MATRIX = 0x0004;
constexpr uint16_t ITEM_DARK_PASS = 0x0008;
constexpr uint16_t ITEM_NEVER_COLLIDED = 0x0020;
constexpr uint16_t ITEM_HIDE2 = 0x0040;
constexpr uint16_t ITEM_PLATFORM = 0x0100;
constexpr uint16_t ITEM_SCALED = 0x0200;
constexpr uint16_t ITEM_TINT = 0x0400;

// Bits of the saved colour of a fade.
constexpr uint32_t SAVED_COLOUR_SET = 0x01000000;
constexpr uint32_t SAVED_COLOUR_TINTED = 0x02000000;

// Zero values, cleared at program start.
extern CVector ZeroVector;
extern CShortVector ZeroShortVector;

// Derives from CBase for its allocation: zero-filled, 8-byte aligned, from the top of the
// main heap, fatal when the pool is exhausted.
class CItem : public CBase {
 public:
  CItem();
  // The one virtual operation: the deleting destructor (also of a counted array).
  ~CItem() override;

  using CBase::operator new;
  using CBase::operator delete;
  static void* operator new[](size_t size);
  static void operator delete[](void* pointer);

  // Binds the item to the model file region of that name (model 0).
  void SetPSX(const char* name);
  // Reads three int32 whole-unit coordinates (4-aligned) as the position; gives the pointer
  // just past them.
  const void* ReadPosition(const void* record);
  // Reads three int16 angles; gives the pointer just past them.
  const void* ReadAngles(const void* record);
  // frames 0: tint at once; < 0: fade in from neutral over -frames frames; > 0: a flash of the
  // colour that fades back to the saved tint over frames frames.
  void SetColourFade(int frames, int red, int green, int blue);
  // One frame of a running fade.
  void UpdateColourFade();

  uint16_t mRenderFlags;
  uint16_t mCollisionStamp;
  int32_t mPos[3];  // 12 fraction bits
  int16_t mAngles[3];
  uint16_t mModel;
  uint8_t mRegion;  // 0xFF: the named region is not loaded
  CItem* mNext;
  uint32_t mTint;  // 0x00BBGGRR, 0x808080 neutral
  int16_t mScale[3];  // 4096 = 1.0
  CItem* mPrev;
  uint32_t mSavedColour;
  uint16_t mKind;
  void* mLighting;
  int16_t mFadeFrames;
  int16_t mFadeStep[3];
};
