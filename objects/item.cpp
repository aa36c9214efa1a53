/*
 * Holds the shared parts of a placed item: default scale and lighting, binding to a model region,
 * reading of placement records and the tint fades. The two readers return the pointer past their
 * data so that they can be chained along a record. SetColourFade sets the tint, step and frame
 * count, and UpdateColourFade then advances them by one frame per call until the count reaches 0.
 */
#include "objects/item.h"

#include <cstdint>
#include <cstring>

#include "Pc/log.h"
#include "core/spool.h"
#include "render/m3d.h"

CVector ZeroVector;
CShortVector ZeroShortVector;

CItem::CItem() {
  mScale[0] = mScale[1] = mScale[2] = 4096;
  // The renderer's shared default lighting record.
  mLighting = &M3dDefaultLighting;
}

CItem::~CItem() = default;

// A counted array is one object-sized block like any other.
void* CItem::operator new[](size_t size) { return CBase::operator new(size); }
void CItem::operator delete[](void* pointer) { CBase::operator delete(pointer); }

void CItem::SetPSX(const char* name) {
  QASSERT(name, " a PSX file is NULL\n    (maybe the object file not loaded?]");
  // A null name gives -1, which the byte stores as 0xFF.
  mRegion = static_cast<uint8_t>(name ? Spool_FindRegion(name) : -1);
  mModel = 0;
}

const void* CItem::ReadPosition(const void* record) {
  QASSERT((reinterpret_cast<uintptr_t>(record) & 3) == 0, "Bad alignment");
  const uint8_t* p = static_cast<const uint8_t*>(record);
  for (int i = 0; i < 3; i++) {
    int32_t v;
    memcpy(&v, p + 4 * i, 4);
    // Shifted as unsigned because the coordinate may be negative; 5 units become 20480.
    mPos[i] = static_cast<int32_t>(static_cast<uint32_t>(v) << 12);
  }
  return p + 12;
}

const void* CItem::ReadAngles(const void* record) {
  const uint8_t* p = static_cast<const uint8_t*>(record);
  memcpy(mAngles, p, 6);
  return p + 6;
}

namespace {
uint32_t Rgb(int r, int g, int b) {
  return (static_cast<uint32_t>(r) & 0xFF) | (static_cast<uint32_t>(g) & 0xFF) << 8 |
         (static_cast<uint32_t>(b) & 0xFF) << 16;
}
}  // namespace

void CItem::SetColourFade(int frames, int red, int green, int blue) {
  if (frames == 0) {
    mTint = Rgb(red, green, blue);
    mRenderFlags |= ITEM_TINT;
    mFadeFrames = 0;
  } else if (frames < 0) {
    const int n = -frames;
    mTint = 0x808080;
    mFadeFrames = static_cast<int16_t>(n);
    mFadeStep[0] = static_cast<int16_t>((red - 128) / n);
    mFadeStep[1] = static_cast<int16_t>((green - 128) / n);
    mFadeStep[2] = static_cast<int16_t>((blue - 128) / n);
    mRenderFlags |= ITEM_TINT;
  } else {
    const int n = frames;
    // The extra frame is the one that restores the saved colour. A flash from 255 over 3 frames
    // has step -42 and shows 213, 171 and 129 before the fourth update restores it.
    mFadeFrames = static_cast<int16_t>(n + 1);
    mFadeStep[0] = static_cast<int16_t>((128 - red) / n);
    mFadeStep[1] = static_cast<int16_t>((128 - green) / n);
    mFadeStep[2] = static_cast<int16_t>((128 - blue) / n);
    // A second flash during the first keeps the colour the first one saved.
    if (!(mSavedColour & SAVED_COLOUR_SET)) {
      mSavedColour = (mTint & 0xFFFFFF) | SAVED_COLOUR_SET;
      if (mRenderFlags & ITEM_TINT) mSavedColour |= SAVED_COLOUR_TINTED;
    }
    mRenderFlags |= ITEM_TINT;
    mTint = Rgb(red, green, blue);
  }
}

void CItem::UpdateColourFade() {
  mRenderFlags |= ITEM_TINT;
  uint32_t tint = 0;
  for (int c = 0; c < 3; c++) {
    // The mask drops the carry, so a negative step subtracts: 255 with step -42 gives 213.
    const uint32_t channel = ((mTint >> (8 * c)) + static_cast<uint32_t>(mFadeStep[c])) & 0xFF;
    tint |= channel << (8 * c);
  }
  mTint = tint | (mTint & 0xFF000000u);
  // Needs a count above 0 on entry; from 0 it would go to -1 and miss this test.
  if (--mFadeFrames == 0) {
    mTint = mSavedColour & 0xFFFFFF;
    if (mSavedColour & SAVED_COLOUR_TINTED)
      mRenderFlags |= ITEM_TINT;
    else
      mRenderFlags &= static_cast<uint16_t>(~ITEM_TINT);
    mSavedColour = 0;
  }
}
