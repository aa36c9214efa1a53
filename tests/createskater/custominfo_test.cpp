/*
 * Checks how the custom-skater records in GCustomInfo are set to defaults, given random looks, and
 * left alone when a call is refused. The fixture packs sample texture sets, makes one roster row
 * custom and fills the records with a marker byte, so that a test can tell written fields from
 * untouched ones. Stats are read from the career progress, because they are kept outside the
 * records. Random looks are checked by seeding the generator, repeating the same draws by hand and
 * comparing the results.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/fileio.h"
#include "core/init.h"
#include "core/memory.h"
#include "core/util.h"
#include "createskater/create.h"
#include "createskater/custominfo.h"
#include "createskater/texturedb.h"
#include "modes/career.h"
#include "skater/skatermanager.h"
#include "skater/tricks.h"
#include "tests/support/packwriter.h"
#include "tests/support/testsupport.h"
#include "tools/cretexwriter.h"

namespace {

class CustomInfoTest : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;
  CTextureSetDatabase* texSets = nullptr;
  CTrickDb* tricks = nullptr;
  uint32_t savedFlags = 0;
  uint32_t savedRowFlags[NUM_SKATERS] = {};

  void SetUp() override {
    // The pool is created first and destroyed last, so both databases are made and deleted while
    // it exists.
    Mem_CreatePool();
    Init_SplitHeaps(16);
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage({{"data/", "cretex.bin",
                                                             qvcretex::Write(qvcretex::Sample())}}));
    FileIO_Init();
    // The first roster row stands in for the only custom-skater row.
    for (int row = 0; row < NUM_SKATERS; row++) {
      savedRowFlags[row] = GSkaterProfiles[row].flags;
      GSkaterProfiles[row].flags &= ~2u;
    }
    // Taken after the loop, so bit 2 is already cleared in this copy. TearDown restores from
    // savedRowFlags, which holds each row as it was before clearing.
    savedFlags = GSkaterProfiles[0].flags;
    GSkaterProfiles[0].flags |= 2;
    memset(GCustomInfo, 0x5A, sizeof(GCustomInfo));
    texSets = new CTextureSetDatabase;
    tricks = new CTrickDb;
  }
  void TearDown() override {
    delete texSets;
    delete tricks;
    // The roster is global, so without this the altered custom flags would leak into later tests.
    for (int row = 0; row < NUM_SKATERS; row++) GSkaterProfiles[row].flags = savedRowFlags[row];
    Mem_DestroyPool();
  }
  std::string Log() { return qvtest::ReadFile("QVPCERR.LOG"); }
  int StatSum() {
    int sum = 0;
    for (int8_t s : Career_GetProgress(0)->stats) sum += s;
    return sum;
  }
};

TEST_F(CustomInfoTest, StartUpResetsEveryCustomRow) {
  GPlayerCustomSkaters[0] = reinterpret_cast<CCustomSkater*>(&savedFlags);  // not freed: only cleared
  Create_InitCustomSkaters();
  EXPECT_EQ(GPlayerCustomSkaters[0], nullptr);
  EXPECT_EQ(GBuildTexSetDb, nullptr);
  const SCustomInfo& a = GCustomInfo[0];
  EXPECT_STREQ(a.name, "Skater A");
  EXPECT_STREQ(a.hometown, CustomDefaultHometown);
  EXPECT_LE(strlen(CustomDefaultHometown), 15u);
  EXPECT_EQ(a.stance, 0);
  EXPECT_EQ(a.age, 18);
  EXPECT_EQ(a.weight, 100);
  EXPECT_EQ(a.pointsLeft, 5);
  EXPECT_EQ(a.initialRevision, 1);
  EXPECT_EQ(a.used, 0);
  EXPECT_EQ(a.shirtColour, a.sleeveColour);
  // Ten stats with a base of 5 make 50, so the ten offsets of a style must add up to zero: a style
  // moves points between stats and adds none.
  EXPECT_EQ(StatSum(), 50);
  for (int i = 0; i < 10; i++)
    EXPECT_EQ(Career_GetProgress(0)->stats[i], 5 + CustomStyleStatTables[a.style][i]);
  for (const SCustomColour& c : a.colours) {
    EXPECT_EQ(c.hue, 0);
    EXPECT_EQ(c.saturation, 128);
    EXPECT_EQ(c.value, 128);
  }
  // Only one custom row: the other records are left as they were.
  EXPECT_EQ(static_cast<uint8_t>(GCustomInfo[1].name[0]), 0x5A);
}

TEST_F(CustomInfoTest, ResetGivesTheDefaults) {
  Create_ResetCustomSkater(0, texSets, tricks);
  const SCustomInfo& a = GCustomInfo[0];
  EXPECT_EQ(a.style, 1);
  EXPECT_EQ(a.spare, 0x5A);  // never written
  EXPECT_EQ(a.colours[4].spare, 0x5A5A5A5A);
  // Slots 1 and 2 both start at set 4 because both take sets of kind 1, the shirt and its logo
  // version. Slot 3 holds no set, hence -1.
  const int32_t firsts[7] = {0, 4, 4, -1, 9, 12, 14};
  for (int i = 0; i < 7; i++) EXPECT_EQ(a.textureSetIds[i], firsts[i]) << i;
  for (int32_t v : a.bodyGroupVariants) EXPECT_EQ(v, 0);
  EXPECT_EQ(a.capColour + a.shirtColour + a.sleeveColour + a.pantsColour, 0);
  EXPECT_EQ(StatSum(), 50);
  EXPECT_EQ(Career_GetProgress(0)->stats[0], 4);  // style 1: Air -1
  EXPECT_EQ(GBuildTexSetDb, nullptr);
}

TEST_F(CustomInfoTest, RandomLooksAreSeededAndStayInTheirFamilies) {
  for (int seed = 1; seed <= 60; seed++) {
    Util_SeedRandom(seed);
    Create_ResetCustomSkater(0, texSets, tricks);
    Create_RandomizeLooks(0, texSets, tricks);
    const SCustomInfo a = GCustomInfo[0];
    // The same seed gives the same record.
    Util_SeedRandom(seed);
    // The reset puts both runs on the same starting record. Fields that neither call writes keep
    // the 0x5A fill, so memcmp can compare the whole struct.
    Create_ResetCustomSkater(0, texSets, tricks);
    Create_RandomizeLooks(0, texSets, tricks);
    ASSERT_EQ(memcmp(&a, &GCustomInfo[0], sizeof(a)), 0) << seed;

    EXPECT_EQ(a.stance, 0);
    EXPECT_EQ(a.shirtColour, a.sleeveColour);
    EXPECT_LT(a.capColour, 36);
    EXPECT_LT(a.pantsColour, 36);
    EXPECT_EQ(StatSum(), 50);
    const int32_t kinds[7] = {0, 1, 1, -1, 4, 5, 6};
    for (int i = 0; i < 7; i++) {
      if (i == 3) {
        EXPECT_EQ(a.textureSetIds[3], -1);
        continue;
      }
      const STextureSet* set = texSets->FindSet(a.textureSetIds[i]);
      ASSERT_NE(set, nullptr) << seed << " " << i;
      EXPECT_EQ(set->kind, kinds[i]);
      // These slots must hold a root set. Slot 2 is left out because a logo set may name another
      // set as its root.
      if (i == 1 || i >= 4) {
        EXPECT_EQ(set->root, -1) << seed << " " << i;
      }
    }
    // The logo must belong to the chosen shirt. With shirt 4, either set 4 itself or a set whose
    // root is 4 passes.
    const STextureSet* logo = texSets->FindSet(a.textureSetIds[2]);
    EXPECT_TRUE(logo->id == a.textureSetIds[1] || logo->root == a.textureSetIds[1]) << seed;
  }

  // The draws, in order, for slot 0: style, two for the head, one per id slot (all seven),
  // the logo, then cap, shirt and sleeve, pants; slot 1 draws its stance first.
  Util_SeedRandom(77);
  int draws[14];
  // The ranges by index: 0 is the style (3), 1 and 2 are the head (3, then 10), 3 to 9 are the
  // seven id slots (10 each), 10 is the logo (20), and 11 to 13 are the colours (36 each).
  for (int i = 0; i < 14; i++) draws[i] = Util_Random(i == 0 || i == 1 ? 3 : i < 10 ? 10 : i == 10 ? 20 : 36);
  // One more draw from a wide range marks the generator's position. If Create_RandomizeLooks used
  // more or fewer than 14 draws, its next value would almost surely differ from this one.
  const int after = Util_Random(1 << 15);
  Util_SeedRandom(77);
  Create_RandomizeLooks(0, texSets, tricks);
  EXPECT_EQ(Util_Random(1 << 15), after);
  EXPECT_EQ(GCustomInfo[0].style, draws[0]);
  EXPECT_EQ(GCustomInfo[0].capColour, draws[11]);
  EXPECT_EQ(GCustomInfo[0].shirtColour, draws[12]);
  EXPECT_EQ(GCustomInfo[0].pantsColour, draws[13]);

  Util_SeedRandom(77);
  const int stance = Util_Random(2);
  const int style = Util_Random(3);
  Util_SeedRandom(77);
  Create_RandomizeLooks(1, texSets, tricks);
  EXPECT_EQ(GCustomInfo[1].stance, stance);
  EXPECT_EQ(GCustomInfo[1].style, style);
}

TEST_F(CustomInfoTest, ChecksAndOtherSlotsLeftAlone) {
  // Only row 0 is custom, so slot 1 has no roster row. That is logged, yet the record is still
  // filled in.
  Create_ResetCustomSkater(1, texSets, tricks);
  EXPECT_STREQ(GCustomInfo[1].name, "Skater B");
  EXPECT_NE(Log().find("Out of range custom skater index"), std::string::npos);  // no row 2
  EXPECT_EQ(static_cast<uint8_t>(GCustomInfo[0].name[0]), 0x5A);
  EXPECT_EQ(static_cast<uint8_t>(GCustomInfo[2].name[0]), 0x5A);

  SCustomInfo before[4];
  memcpy(before, GCustomInfo, sizeof(before));
  // Slot numbers outside 0 to 3 and a null database are refused before anything is written, so all
  // four records must match the snapshot byte for byte.
  Create_ResetCustomSkater(4, texSets, tricks);
  Create_RandomizeLooks(-1, texSets, tricks);
  Create_ResetCustomSkater(0, nullptr, tricks);
  Create_RandomizeLooks(0, texSets, nullptr);
  EXPECT_EQ(memcmp(before, GCustomInfo, sizeof(before)), 0);
  EXPECT_EQ(GBuildTexSetDb, nullptr);
  // A pointer left over from an earlier build is logged and cleared, and the reset still goes
  // ahead. The fixture owns texSets and deletes it in TearDown, so the call must not free it.
  GBuildTexSetDb = texSets;
  Create_ResetCustomSkater(3, texSets, tricks);
  EXPECT_EQ(GBuildTexSetDb, nullptr);
  EXPECT_STREQ(GCustomInfo[3].name, "Skater D");
  const std::string log = Log();
  for (const char* text : {"Out of range custom skater", "No texture database", "No trick database",
                           "Possible mem leak"})
    EXPECT_NE(log.find(text), std::string::npos) << text;
}

}  // namespace
