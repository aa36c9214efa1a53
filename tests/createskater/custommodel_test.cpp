#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/fileio.h"
#include "createskater/partdb.h"
#include "objects/super.h"
#include "render/model.h"
#include "tests/createskater/custom_fixture.h"

namespace {

using qvtest::Tex;
using namespace qvtest;

class CustomModel : public CustomSkaterTest {};

// The hue in whole degrees of a palette's first colour.
int32_t FirstHue(SPalNode* palette) {
  uint16_t words[256] = {};
  Pal_GetColours(palette, words);
  SHsvEntry hsv[256];
  CreateColor_PaletteToHsv(palette, hsv);
  return hsv[0].h >> 20;
}

TEST_F(CustomModel, TheCompositeHoldsTheChosenVariantsInSlotOrder) {
  Start();
  CCustomSkater* skater = Make();
  ASSERT_GE(skater->mRegion, 0);
  SRegion& r = Regions[skater->mRegion];
  EXPECT_STREQ(r.name, "CUSTOM1");
  EXPECT_EQ(r.modelCount, 19);
  EXPECT_EQ(r.image, nullptr);
  EXPECT_EQ(r.modelChecksums, nullptr);
  EXPECT_EQ(skater->mWeightPending, 1);
  // Pelvis, stomach, chest and head first, then the other visible parts in model order.
  const int sources[19] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  for (int s = 0; s < 19; s++) {
    SModel* built = r.models[s].get();
    ASSERT_NE(built, nullptr) << s;
    // The copies keep their source's vertices (models lie 200 units apart).
    EXPECT_EQ(built->Vertices()[0].x, sources[s] * 200) << s;
    EXPECT_EQ(built->flags & MF_NODRAW, 0) << s;
  }
  EXPECT_EQ(skater->mPartAnimMap[0], 0);
  EXPECT_EQ(skater->mPartAnimMap[3], 3);
  EXPECT_EQ(skater->mPartAnimMap[16], 16);  // board
  // The other head and the part in no group are hidden in the base model.
  EXPECT_NE(Spool_Model(base, 4)->flags & MF_NODRAW, 0);
  EXPECT_NE(Spool_Model(base, 20)->flags & MF_NODRAW, 0);
  EXPECT_EQ(Spool_Model(base, 3)->flags & MF_NODRAW, 0);

  // Each slot follows its animation part.
  CSuper* object = new CSuper;
  skater->SetPartOrder(object);
  EXPECT_EQ(object->mUseAnimOrder, 1);
  EXPECT_EQ(object->mRenderOrder[16], 16);
  EXPECT_EQ(object->mRenderOrder[4], 4);
  skater->ApplyPendingWeight(object);
  EXPECT_EQ(skater->mWeightPending, 0);
  delete object;

  delete skater;
  EXPECT_EQ(r.name[0], 0);
  EXPECT_EQ(r.models, nullptr);
  // The part database went with the skater, and with it the base model.
  EXPECT_EQ(Regions[base].name[0], 0);
}

TEST_F(CustomModel, DressingReplacesEachTexturePartWithSkinTonesAndShoeForms) {
  Start(1);
  CCustomSkater* skater = Make();
  Dress(skater, 0, 2, 2);
  const std::string log = Log();
  // Skin-toned names take the tone's digit; the others are loaded as named.
  EXPECT_STREQ(skater->mTexPartNames[TEXPART_HEAD], "headskn3.bmp");
  EXPECT_EQ(Pixel(T_HEAD), Index("headskn3.bmp"));
  EXPECT_STREQ(skater->mTexPartNames[TEXPART_CHEST], "chestaa0.bmp");
  EXPECT_EQ(Pixel(T_CHEST), Index("chestaa0.bmp"));
  EXPECT_EQ(Pixel(T_PELVIS), Index("chestaa0.bmp"));  // the pelvis wears the chest's bitmap
  EXPECT_EQ(skater->mPelvisChecksum, Tex(T_PELVIS));
  EXPECT_EQ(Pixel(T_UARM), Index("uarmtee0.bmp"));
  // No forearm texture: the forearm keeps its picture and colours; the hand still gets one.
  EXPECT_STREQ(skater->mTexPartNames[TEXPART_FOREARM], "NONE");
  EXPECT_EQ(skater->mPalettes[TEXPART_FOREARM], nullptr);
  EXPECT_EQ(Pixel(T_FARM), T_FARM + 1);
  EXPECT_STREQ(skater->mTexPartNames[TEXPART_HAND], "handopn3.bmp");
  EXPECT_EQ(Pixel(T_HAND), Index("handopn3.bmp"));
  // No cap on this head: the cap keeps its colours.
  EXPECT_EQ(skater->mPalettes[TEXPART_CAP], nullptr);
  EXPECT_EQ(Pixel(T_THIGH), Index("thighsh0.bmp"));
  EXPECT_EQ(Pixel(T_SHIN), Index("shinsoc0.bmp"));
  // Legs that show the shins: short shoes.
  EXPECT_EQ(skater->mLongLegs, 0);
  EXPECT_STREQ(skater->mTexPartNames[TEXPART_SHOE], "shoeskt0.bmp");
  EXPECT_EQ(Pixel(T_SHOE), Index("shoeskt0.bmp"));
  EXPECT_EQ(log.find("Checksum should not be zero"), std::string::npos) << log;
  EXPECT_EQ(FileIO_GetSubDir(), std::string(""));

  // The same set again changes nothing: the recorded names match.
  STextureNode* chest = Spool_FindTexture(Tex(T_CHEST));
  chest->d3dTexture->pixels[0] = 99;
  GBuildTexSetDb = looks;
  skater->ApplyTextureSet(TEXSET_TORSO, 2, 2);
  EXPECT_EQ(Pixel(T_CHEST), 99);

  // A set id that names no set leaves the skater alone and the sub-folder restored.
  skater->ApplyTextureSet(TEXSET_TORSO, 77, 2);
  EXPECT_NE(Log().find("No texture set?"), std::string::npos);
  EXPECT_EQ(FileIO_GetSubDir(), std::string(""));
  EXPECT_EQ(Pixel(T_CHEST), 99);

  // Long sleeves bring the forearm texture.
  skater->ApplyTextureSet(TEXSET_TORSO, 4, 2);
  EXPECT_EQ(Pixel(T_FARM), Index("farmlng0.bmp"));
  EXPECT_NE(skater->mPalettes[TEXPART_FOREARM], nullptr);
  EXPECT_EQ(Pixel(T_UARM), Index("uarmlng0.bmp"));
  GBuildTexSetDb = nullptr;
  delete skater;
}

TEST_F(CustomModel, LegsThatHideTheShinsTakeLongShoes) {
  Start(0);
  CCustomSkater* skater = Make();
  Dress(skater, 0, 2, 0);
  EXPECT_EQ(skater->mLongLegs, 1);
  EXPECT_STREQ(skater->mTexPartNames[TEXPART_SHOE], "shoelkt0.bmp");
  EXPECT_EQ(Pixel(T_SHOE), Index("shoelkt0.bmp"));
  // The shins keep the base colours.
  EXPECT_EQ(skater->mPalettes[TEXPART_SHIN], nullptr);
  EXPECT_EQ(Pixel(T_SHIN), T_SHIN + 1);
  delete skater;
}

TEST_F(CustomModel, AnotherHeadVariantRebuildsAndEveryPartIsAppliedAgain) {
  Start();
  CCustomSkater* skater = Make();
  Dress(skater, 0, 2, 2);
  GBuildTexSetDb = looks;
  skater->ApplyTextureSet(TEXSET_HEAD, 1, 2);
  EXPECT_EQ(skater->mBodyGroupVariants[0], 1);
  // Slot 3 is now the second head.
  EXPECT_EQ(Regions[skater->mRegion].models[3].get()->Vertices()[0].x, 4 * 200);
  EXPECT_NE(Spool_Model(base, 3)->flags & MF_NODRAW, 0);
  // The rebuild forgot every applied name; the head set applied its own again, with its cap.
  EXPECT_STREQ(skater->mTexPartNames[TEXPART_HEAD], "headskb3.bmp");
  EXPECT_STREQ(skater->mTexPartNames[TEXPART_CAP], "capblue0.bmp");
  EXPECT_STREQ(skater->mTexPartNames[TEXPART_CHEST], "NONE");
  EXPECT_STREQ(skater->mTexPartNames[TEXPART_SHOE], "NONE");
  EXPECT_EQ(Pixel(T_CAP), Index("capblue0.bmp"));
  // Applying the body again dresses it again.
  skater->ApplyBodySets(2, 5, 6, 2);
  EXPECT_STREQ(skater->mTexPartNames[TEXPART_CHEST], "chestaa0.bmp");
  GBuildTexSetDb = nullptr;
  delete skater;
}

TEST_F(CustomModel, ColoursMoveTheAverageHueAndSkinTonesKeepTheirs) {
  Start();
  CCustomSkater* skater = Make();
  Dress(skater, 1, 2, 0);
  ASSERT_NE(skater->mPalettes[TEXPART_CAP], nullptr);
  int32_t h, s, v;
  skater->GetAverageHsv(TEXPART_CAP, 0, &h, &s, &v);
  EXPECT_EQ(h, 350);
  // Choosing the average hue stores no offset and leaves the hues as they are.
  skater->SetColor(TEXPART_CAP, 350, 128, 128, 0);
  EXPECT_EQ(skater->mColours[TEXPART_CAP].hue, 0);
  skater->ApplyColor(TEXPART_CAP, 0);
  EXPECT_EQ(FirstHue(skater->mPalettes[TEXPART_CAP]), 350);
  // Hue 10 on an average of 350 stores -340: twenty degrees round the circle.
  skater->SetColor(TEXPART_CAP, 10, 128, 128, 0);
  EXPECT_EQ(skater->mColours[TEXPART_CAP].hue, -340);
  skater->ApplyColor(TEXPART_CAP, 0);
  EXPECT_EQ(skater->mColours[TEXPART_CAP].hue, -340);
  EXPECT_NEAR(FirstHue(skater->mPalettes[TEXPART_CAP]), 10, 4);
  // Hue -1 is the neutral entry.
  skater->SetColor(TEXPART_CAP, -1, 50, 50, 0);
  EXPECT_EQ(skater->mColours[TEXPART_CAP].hue, 0);
  EXPECT_EQ(skater->mColours[TEXPART_CAP].saturation, 128);

  // The chest's colour also goes onto the pelvis.
  skater->SetColor(TEXPART_CHEST, 120, 128, 128, 0);
  skater->ApplyColor(TEXPART_CHEST, 0);
  EXPECT_EQ(skater->mColours[TEXPART_CHEST].hue, 120);
  // (within the rounding of five-bit colour components)
  EXPECT_NEAR(FirstHue(skater->mPalettes[TEXPART_CHEST]), 120, 4);
  EXPECT_NEAR(FirstHue(skater->mPelvisPalette), 120, 4);

  // A skin-toned texture keeps its colours.
  ASSERT_NE(skater->mPalettes[TEXPART_HEAD], nullptr);
  const int32_t before = FirstHue(skater->mPalettes[TEXPART_HEAD]);
  skater->mColours[TEXPART_HEAD].hue = 90;
  skater->ApplyColor(TEXPART_HEAD, 0);
  EXPECT_EQ(FirstHue(skater->mPalettes[TEXPART_HEAD]), before);

  // The colours and variants go into the slot's record and come back.
  skater->mColourIndexes[2] = 7;
  skater->StoreInfo(1);
  EXPECT_EQ(GCustomInfo[1].colours[TEXPART_CHEST].hue, 120);
  EXPECT_EQ(GCustomInfo[1].bodyGroupVariants[0], 1);
  EXPECT_EQ(GCustomInfo[1].sleeveColour, 7);
  skater->mColours[TEXPART_CHEST].hue = 5;
  skater->LoadInfo(1);
  EXPECT_EQ(skater->mColours[TEXPART_CHEST].hue, 120);
  delete skater;
}

TEST_F(CustomModel, FinishingKeepsTheSkatersTexturesAndFindsTheBoard) {
  Start();
  CCustomSkater* skater = Make();
  Dress(skater, 0, 2, 2);
  skater->FinishBuild();
  EXPECT_EQ(skater->mPartDb, nullptr);
  EXPECT_EQ(skater->mTextureChecksumCount, kTextures);
  // The board's largest texture.
  EXPECT_EQ(static_cast<uint32_t>(skater->mBoardChecksum), Tex(T_BOARD));
  EXPECT_NE(Log().find("mBoardChecksum = 2000b00a"), std::string::npos);
  // The base model is gone, the skater's textures stay.
  EXPECT_EQ(Regions[base].name[0], 0);
  for (int t = 0; t < kTextures; t++) EXPECT_NE(Spool_FindTexture(Tex(t)), nullptr) << t;
  skater->FinishBuild();
  EXPECT_NE(Log().find("Function should only be called once"), std::string::npos);
  delete skater;
  for (int t = 0; t < kTextures; t++) EXPECT_EQ(Spool_FindTexture(Tex(t)), nullptr) << t;
  EXPECT_EQ(Log().find("There should be a part database"), std::string::npos);
}

}  // namespace
