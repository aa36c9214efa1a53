// Custom skater builds from a slot's record, with and without the background texture queue;
// giving a build to a skater object; the custom manager's base model loads and its build of
// every saved custom skater.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/fileio.h"
#include "core/memory.h"
#include "core/spoolmanager.h"
#include "createskater/create.h"
#include "objects/super.h"
#include "tests/createskater/custom_fixture.h"

namespace {

using namespace qvtest;

// Heads 0 and 1 of the third complexion; torsos 2 (tee), 3 (its logo), 4 (long sleeves) and
// 5 (bare, skin-toned chest); legs 6; shins 7; shoes 8.
qvcretex::File DarkLooks() {
  qvcretex::File f = Looks(1);
  f.heads = {{"a", "headskn3.bmp", "", "Short"}, {"b", "headskb3.bmp", "capblue0.bmp", "Cap"}};
  f.torsos.push_back({"a", 0, "chestsk1.bmp", "uarmtee0.bmp", "", "", "Bare"});
  return f;
}

// The base model file of the manager's loads: its checksums 16 apart, so that the offset copies
// of several slots never meet.
constexpr uint32_t kSpacing = 16;
uint32_t SpacedTex(int t) { return kTexBase + kSpacing * uint32_t(t); }
std::vector<uint8_t> SpacedModelFile() {
  psxw::File f = BaseModelFile();
  for (int t = 0; t < kTextures; t++) {
    f.textures[t] = SpacedTex(t);
    f.palettes256[t].checksum = kPalBase + kSpacing * uint32_t(t);
    f.records[t].paletteChecksum = kPalBase + kSpacing * uint32_t(t);
  }
  return psxw::Build(f);
}

class CreateBuild : public CustomSkaterTest {
 protected:
  CTextureSetDatabase* dark = nullptr;

  void TearDown() override {
    GTextureSetDatabase = nullptr;
    delete dark;
    CustomSkaterTest::TearDown();
  }
  // The pack with cretex.bin and the base model file; slot 1's region as the fixture loads it.
  void Begin() {
    const std::vector<uint8_t> cretex = qvcretex::Write(DarkLooks());
    Start(1, {{"data/", "cretex.bin", cretex},
              {"data/", "jl7def.psx", SpacedModelFile()},
              {"data/", "jl7def_L.psx", SpacedModelFile()}});
    dark = new CTextureSetDatabase(0);
    ASSERT_TRUE(dark->Parse(cretex.data(), int32_t(cretex.size()), "cretex.bin"));
    ASSERT_EQ(dark->mCount, 9);
    Record(1);
  }
  static void Record(int slot) {
    SCustomInfo& info = GCustomInfo[slot];
    info = SCustomInfo{};
    for (SCustomColour& c : info.colours) c = SCustomColour{0, 128, 128, 0};
    info.weight = 100;
    const int32_t ids[CUSTOM_TEXSET_SLOTS] = {0, 5, 5, 0, 6, 7, 8};
    memcpy(info.textureSetIds, ids, sizeof(ids));
  }
  // Calls until it reports every load done; the calls it took, -1 when it never does.
  static int Finish(CCustomSkater** skaters, int count, int limit = 4000) {
    for (int n = 1; n <= limit; n++)
      if (Create_FinishSkaters(count, skaters)) return n;
    return -1;
  }
  static int Pixel(uint32_t checksum) {
    STextureNode* node = Spool_FindTexture(checksum);
    if (!node || !node->d3dTexture || !node->d3dTexture->pixels) return -1;
    return node->d3dTexture->pixels[0];
  }
};

TEST_F(CreateBuild, TheHeadsComplexionDigitGivesTheSkinToneOfEveryTexture) {
  Begin();
  CCustomSkater* skater = Create_BuildSkater(1, 0, nullptr, dark, 0);
  ASSERT_NE(skater, nullptr);
  EXPECT_EQ(skater->mSkinTone, 2);
  EXPECT_EQ(skater->mUseSpooler, 0);
  // Loaded at once: the skin-toned chest takes the head's digit 3.
  EXPECT_EQ(Pixel(Tex(T_HEAD)), Index("headskn3.bmp"));
  EXPECT_STREQ(skater->mTexPartNames[TEXPART_CHEST], "chestsk3.bmp");
  EXPECT_EQ(Pixel(Tex(T_CHEST)), Index("chestsk3.bmp"));
  // Finished: no palette copies kept, the build region named, the base model released.
  EXPECT_EQ(skater->mTextureBuffer, nullptr);
  EXPECT_EQ(skater->mPartDb, nullptr);
  EXPECT_GT(skater->mTextureChecksumCount, 0);
  EXPECT_EQ(Spool_FindRegion("CUSTOM1"), skater->mRegion);
  EXPECT_LT(Spool_FindRegion("jl7def1"), 0);
  EXPECT_EQ(GBuildTexSetDb, nullptr);

  // Given to an animated object: the build region, the part orders and the weight.
  CSuper* object = new CSuper;
  Create_AttachSkater(skater, object);
  EXPECT_EQ(object->mRegion, skater->mRegion);
  EXPECT_EQ(object->mUseAnimOrder, 1);
  EXPECT_EQ(skater->mWeightPending, 0);
  delete object;

  Create_FreeSkater(skater);
  EXPECT_LT(Spool_FindRegion("CUSTOM1"), 0);
}

TEST_F(CreateBuild, MissingSkaterObjectOrDatabaseAreReported) {
  Begin();
  Create_AttachSkater(nullptr, nullptr);
  Create_FreeSkater(nullptr);
  EXPECT_EQ(Create_FinishSkaters(0, nullptr), 1);
  const std::string log = Log();
  EXPECT_NE(log.find("No skater to build"), std::string::npos);
  EXPECT_NE(log.find("No skater to free"), std::string::npos);
  EXPECT_NE(log.find("No skaters"), std::string::npos);

  // A head set whose first texture has no complexion still gives a skater, of tone 0.
  GCustomInfo[1].textureSetIds[0] = 99;
  CCustomSkater* skater = Create_BuildSkater(1, 0, nullptr, dark, 0);
  ASSERT_NE(skater, nullptr);
  EXPECT_EQ(skater->mSkinTone, 0);
  EXPECT_NE(Log().find("No texture set found"), std::string::npos);
  Create_FreeSkater(skater);
}

TEST_F(CreateBuild, WithoutADatabaseATemporaryOneIsReadAndTheCachedOneNoted) {
  Begin();
  GTextureSetDatabase = looks;
  CCustomSkater* skater = Create_BuildSkater(1, 0, nullptr, nullptr, 0);
  ASSERT_NE(skater, nullptr);
  // The file's looks, not the cached database's.
  EXPECT_EQ(skater->mSkinTone, 2);
  EXPECT_EQ(Pixel(Tex(T_HEAD)), Index("headskn3.bmp"));
  EXPECT_NE(Log().find("is cached but not being used"), std::string::npos);
  EXPECT_EQ(GBuildTexSetDb, nullptr);
  Create_FreeSkater(skater);
}

TEST_F(CreateBuild, SpooledTexturesArriveOneAtATimeUntilFinishSaysDone) {
  Begin();
  Spooler_Create();
  uint8_t* buffer = static_cast<uint8_t*>(Mem_Alloc(CUSTOM_BUILD_BUFFER_BYTES, 1, 1, nullptr));
  CCustomSkater* skater = Create_BuildSkater(1, 1, buffer, dark, 0);
  ASSERT_NE(skater, nullptr);
  EXPECT_EQ(skater->mTextureBuffer, buffer);  // kept for the loads still to come
  EXPECT_NE(Pixel(Tex(T_HEAD)), Index("headskn3.bmp"));
  EXPECT_FALSE(GCreateSpooler.mEntries[0].free);

  CCustomSkater* list[2] = {nullptr, skater};
  int calls = 0;
  bool headBeforeDone = false;
  for (; calls < 4000; calls++) {
    if (Create_FinishSkaters(2, list)) break;
    EXPECT_EQ(skater->mTextureBuffer, buffer);
    headBeforeDone |= Pixel(Tex(T_HEAD)) == Index("headskn3.bmp");
  }
  ASSERT_LT(calls, 4000);
  EXPECT_TRUE(headBeforeDone);  // loads land while the screen keeps calling
  EXPECT_EQ(skater->mTextureBuffer, nullptr);
  EXPECT_EQ(Pixel(Tex(T_CHEST)), Index("chestsk3.bmp"));
  // Asked again it stays done.
  EXPECT_EQ(Create_FinishSkaters(2, list), 1);
  EXPECT_EQ(Create_FinishSkaters(2, list), 1);
  Create_FreeSkater(skater);
}

TEST_F(CreateBuild, AbortingEmptiesTheQueue) {
  Begin();
  Spooler_Create();
  CCustomSkater* skater = Create_BuildSkater(1, 1, nullptr, dark, 0);
  ASSERT_FALSE(GCreateSpooler.mEntries[0].free);
  Create_FinishSkaters(1, &skater);  // one load started
  Create_AbortSpool();
  EXPECT_EQ(GCreateSpooler.mBusy, 0);
  EXPECT_EQ(GCreateSpooler.FirstFree(), 0);
  EXPECT_EQ(pSpoolManager->mCount, 0);
  EXPECT_EQ(Create_FinishSkaters(1, &skater), 1);
  Create_FreeSkater(skater);
}

TEST_F(CreateBuild, BaseModelsOfTwoSlotsHaveTexturesOfTheirOwn) {
  Begin();
  ClearRegion(base, 1);
  CCustomManager manager;
  EXPECT_EQ(manager.mModelSlots[0], -1);
  manager.LoadBaseModel(0, 0);
  manager.LoadBaseModel(1, 1);
  EXPECT_NE(Log().find("Processing psx file 1"), std::string::npos);
  const int r0 = Spool_FindRegion("jl7def0"), r1 = Spool_FindRegion("jl7def1");
  ASSERT_GE(r0, 0);
  ASSERT_GE(r1, 0);
  EXPECT_EQ(manager.mModelSlots[0], r0);
  EXPECT_EQ(manager.mModelSlots[1], r1);
  EXPECT_EQ(manager.mFileImage, nullptr);
  // Slot 1's copy of every texture and palette is the slot 0 checksum plus one.
  for (int t = 0; t < kTextures; t++) {
    STextureNode* a = Spool_FindTexture(SpacedTex(t));
    STextureNode* b = Spool_FindTexture(SpacedTex(t) + 1);
    ASSERT_NE(a, nullptr) << t;
    ASSERT_NE(b, nullptr) << t;
    EXPECT_NE(a, b);
    ASSERT_NE(a->palette, nullptr);
    ASSERT_NE(b->palette, nullptr);
    EXPECT_NE(a->palette, b->palette);
  }
  ClearRegion(r0, 1);
  ClearRegion(r1, 1);
}

TEST_F(CreateBuild, BuildAllWithNoSavedSkaterBuildsNothing) {
  Begin();
  ClearRegion(base, 1);
  for (SCustomInfo& info : GCustomInfo) info.used = 0;
  int32_t before = 0;
  for (int pass = 0; pass < 2; pass++) {
    // The first file reads of a run set up buffers that stay.
    if (pass == 1) before = Mem_GetFreeBytes(1);
    CCustomManager manager;
    manager.BuildAll();
    EXPECT_EQ(manager.mFileImage, nullptr);
    for (CCustomSkater* s : manager.mSkaters) EXPECT_EQ(s, nullptr);
    for (int i = 0; i < CUSTOM_SLOTS; i++) {
      char name[16];
      snprintf(name, sizeof(name), "jl7def%d", i);
      EXPECT_LT(Spool_FindRegion(name), 0) << name;
    }
  }
  EXPECT_EQ(Mem_GetFreeBytes(1), before);
}

TEST_F(CreateBuild, BuildAllGivesEachSavedSlotItsOwnColours) {
  Begin();
  ClearRegion(base, 1);
  Spooler_Create();
  for (SCustomInfo& info : GCustomInfo) info.used = 0;
  Record(0);
  Record(2);
  GCustomInfo[0].used = GCustomInfo[2].used = 1;
  GCustomInfo[0].textureSetIds[2] = 2;  // tee: the chest takes colours
  GCustomInfo[2].textureSetIds[2] = 2;
  GTextureSetDatabase = dark;
  auto* manager = new CCustomManager;
  manager->BuildAll();
  ASSERT_NE(manager->mSkaters[0], nullptr);
  ASSERT_NE(manager->mSkaters[2], nullptr);
  EXPECT_EQ(manager->mSkaters[1], nullptr);
  EXPECT_EQ(manager->mSkaters[3], nullptr);
  EXPECT_EQ(manager->mFileImage, nullptr);
  EXPECT_EQ(manager->mSkaters[2]->mUseSpooler, 1);
  ASSERT_GT(Finish(manager->mSkaters, CUSTOM_SLOTS), 0);
  EXPECT_EQ(manager->mSkaters[0]->mTextureBuffer, nullptr);
  EXPECT_EQ(Pixel(SpacedTex(T_CHEST)), Index("chestaa0.bmp"));
  EXPECT_EQ(Pixel(SpacedTex(T_CHEST) + 2), Index("chestaa0.bmp"));

  // Recolouring slot 0's chest leaves slot 2's palette as it was.
  STextureNode* mine = Spool_FindTexture(SpacedTex(T_CHEST));
  STextureNode* theirs = Spool_FindTexture(SpacedTex(T_CHEST) + 2);
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(theirs, nullptr);
  ASSERT_NE(mine->palette, theirs->palette);
  uint16_t before[256], after[256], other[256];
  Pal_GetColours(theirs->palette, before);
  CCustomSkater* first = manager->mSkaters[0];
  SHsvEntry hsv[256];
  first->mHsvBuffers[TEXPART_CHEST] = hsv;
  CreateColor_PaletteToHsv(mine->palette, hsv);
  first->mPalettes[TEXPART_CHEST] = mine->palette;
  first->mColours[TEXPART_CHEST] = SCustomColour{120, 128, 128, 0};
  first->ApplyColor(TEXPART_CHEST, 0);
  first->mHsvBuffers[TEXPART_CHEST] = nullptr;
  Pal_GetColours(mine->palette, after);
  Pal_GetColours(theirs->palette, other);
  EXPECT_NE(after[0], before[0]);
  EXPECT_EQ(memcmp(before, other, sizeof(before)), 0);

  delete manager;
  EXPECT_LT(Spool_FindRegion("CUSTOM0"), 0);
  EXPECT_LT(Spool_FindRegion("CUSTOM2"), 0);
}

}  // namespace
