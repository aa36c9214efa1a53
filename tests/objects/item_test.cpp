/*
 * Checks the colour fades, position and angle reading, and region lookup of items. The sign of the
 * first SetColourFade argument picks the mode: zero sets the tint at once, negative fades in from
 * neutral, positive flashes and then restores. Each UpdateColourFade call advances a fade by one
 * frame, either called directly or through UpdateObjectList.
 */
#include "objects/item.h"

#include <gtest/gtest.h>

#include "tests/objects/objects_fixture.h"

using namespace objtest;

namespace {

// Red goes in the low byte, so Rgb(1, 2, 3) is 0x030201. Arguments must be 0 to 255, or they spill
// into the next channel.
uint32_t Rgb(int r, int g, int b) { return r | g << 8 | b << 16; }

TEST_F(ObjectsTest, FadesTintAtOnceFadeInAndFlashBack) {
  CItem* o = new CItem;
  o->SetColourFade(0, 10, 20, 30);
  EXPECT_EQ(o->mTint, Rgb(10, 20, 30));
  EXPECT_TRUE(o->mRenderFlags & ITEM_TINT);
  EXPECT_EQ(o->mSavedColour, 0u);

  // Fade in from neutral over 4 frames: steps (r - 128) / 4 truncated toward zero.
  o->mRenderFlags = 0;
  o->SetColourFade(-4, 30, 128, 255);
  EXPECT_EQ(o->mTint, 0x808080u);
  EXPECT_EQ(o->mFadeFrames, 4);
  // (30 - 128) / 4 is -24.5, kept as -24, and 127 / 4 is kept as 31.
  EXPECT_EQ(o->mFadeStep[0], -24);
  EXPECT_EQ(o->mFadeStep[1], 0);
  EXPECT_EQ(o->mFadeStep[2], 31);
  for (int i = 0; i < 3; i++) o->UpdateColourFade();
  EXPECT_EQ(o->mTint, Rgb(128 - 72, 128, 128 + 93));

  // A flash of 3 frames ends after 4 updates with the saved tint and tint flag back.
  CItem* f = new CItem;
  f->mTint = Rgb(1, 2, 3);
  f->mRenderFlags = ITEM_TINT;
  f->SetColourFade(3, 200, 100, 128);
  EXPECT_EQ(f->mTint, Rgb(200, 100, 128));
  // The flag bits make even a saved black differ from 0, which means nothing is saved.
  EXPECT_EQ(f->mSavedColour, Rgb(1, 2, 3) | SAVED_COLOUR_SET | SAVED_COLOUR_TINTED);
  EXPECT_EQ(f->mFadeFrames, 4);
  // A second flash during the first keeps the colour the first one saved.
  f->SetColourFade(3, 0, 0, 0);
  EXPECT_EQ(f->mSavedColour, Rgb(1, 2, 3) | SAVED_COLOUR_SET | SAVED_COLOUR_TINTED);
  for (int i = 0; i < 3; i++) f->UpdateColourFade();
  EXPECT_EQ(f->mFadeFrames, 1);
  // From 0 towards 128 the step is 128 / 3 = 42, so three updates give 126; the fourth restores
  // the saved colour.
  EXPECT_EQ(f->mTint, Rgb(126, 126, 126));
  f->UpdateColourFade();
  EXPECT_EQ(f->mFadeFrames, 0);
  EXPECT_EQ(f->mTint, Rgb(1, 2, 3));
  EXPECT_TRUE(f->mRenderFlags & ITEM_TINT);
  EXPECT_EQ(f->mSavedColour, 0u);

  // Untinted before the flash: untinted after it. Channels wrap within 8 bits.
  f->mRenderFlags = 0;
  f->mTint = Rgb(5, 5, 5);
  f->SetColourFade(1, 0, 255, 0);
  f->UpdateColourFade();
  f->UpdateColourFade();
  EXPECT_EQ(f->mTint, Rgb(5, 5, 5));
  EXPECT_FALSE(f->mRenderFlags & ITEM_TINT);
  delete o;
  delete f;
}

TEST_F(ObjectsTest, TheUpdatePassRunsFades) {
  CGameObject* o = new CGameObject;
  ObjectList_Insert(o, &BaddyList);
  o->SetColourFade(2, 0, 0, 0);
  // Two updates step the colour and the third restores it.
  UpdateObjectList(&BaddyList);
  UpdateObjectList(&BaddyList);
  UpdateObjectList(&BaddyList);
  EXPECT_EQ(o->mFadeFrames, 0);
  EXPECT_EQ(o->mTint, 0u);
  EXPECT_FALSE(o->mRenderFlags & ITEM_TINT);
}

TEST_F(ObjectsTest, PositionAndAnglesAreReadFromRecords) {
  alignas(4) int32_t record[4] = {10, -3, 70000, 0};
  CItem* o = new CItem;
  EXPECT_EQ(o->ReadPosition(record), record + 3);
  EXPECT_EQ(o->mPos[0], 10 << 12);
  EXPECT_EQ(o->mPos[1], -3 * 4096);
  EXPECT_EQ(o->mPos[2], 70000 << 12);
  const int16_t angles[3] = {1, 2048, 4095};
  EXPECT_EQ(o->ReadAngles(angles), angles + 3);
  EXPECT_EQ(o->mAngles[1], 2048);
  EXPECT_EQ(o->mAngles[2], 4095);

  // Two bytes in, the pointer is no longer 4-aligned, and the fourth element keeps the 12 bytes
  // from there inside the array.
  o->ReadPosition(reinterpret_cast<uint8_t*>(record) + 2);
  EXPECT_NE(Log().find("Bad alignment"), std::string::npos);

  o->mModel = 7;
  o->SetPSX("nothere");
  EXPECT_EQ(o->mRegion, 0xFF);
  EXPECT_EQ(o->mModel, 0);
  o->SetPSX(nullptr);
  EXPECT_NE(Log().find("a PSX file is NULL"), std::string::npos);
  delete o;
}

}  // namespace
