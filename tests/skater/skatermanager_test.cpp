// The roster and the skater manager: costumes per skater, the slots, custom rows and loaded
// custom skaters.
#include "skater/skatermanager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/init.h"
#include "core/memory.h"
#include "modes/career.h"
#include "tests/support/testsupport.h"

namespace {

// The tests drive the roster table, the career's custom records and the skater manager, which are
// globals shared by the whole process. SetUp therefore copies the roster and empties the slots,
// remembered costumes and loaded copies before a test runs, and TearDown puts the roster back. A
// test then changes slots or profiles, reads the result through the getters, and looks in the
// error log for the message of a refused call.
class SkaterManagerTest : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;
  SSkaterProfile saved[NUM_SKATERS];

  void SetUp() override {
    Mem_CreatePool();
    Init_SplitHeaps(16);
    memcpy(saved, GSkaterProfiles, sizeof(saved));
    Career_Reset();
    // With the records, slots and remembered costumes zeroed, a skater that no test has dressed
    // yet starts on costume 0.
    memset(GCareer.customSkaters, 0, sizeof(GCareer.customSkaters));
    memset(GSkaterManager.mSlots, 0, sizeof(GSkaterManager.mSlots));
    memset(GSkaterManager.mRememberedCostumes, 0, sizeof(GSkaterManager.mRememberedCostumes));
    memset(GSkaterManager.mLoaded, 0, sizeof(GSkaterManager.mLoaded));
    GSkaterManager.mCurrent = 0;
    GLowDetailModels = 0;
  }
  void TearDown() override {
    // Tests edit flags and costume pointers in the table itself, so without this copy a later test
    // would count the wrong costumes.
    memcpy(GSkaterProfiles, saved, sizeof(saved));
    GLowDetailModels = 0;
    Mem_DestroyPool();
  }
  // The whole log is read again at each call, so a search also matches a message from an earlier
  // step of the test.
  std::string Log() { return qvtest::ReadFile("QVPCERR.LOG"); }
  bool Logged(const char* text) { return Log().find(text) != std::string::npos; }
};

TEST_F(SkaterManagerTest, TheRosterHoldsSeventeenRowsAndFourCustomRows) {
  EXPECT_EQ(GSkaterProfileCount, 17);
  int custom = 0, available = 0;
  for (int id = 0; id < NUM_SKATERS; id++) {
    const SSkaterProfile& p = GSkaterProfiles[id];
    if (p.flags & SKATER_CUSTOM) {
      // The running count doubles as the expected index: the third custom row met must map to 2,
      // and 2 must map back to its id.
      EXPECT_EQ(Get_Custom_Index(id), custom) << id;
      EXPECT_EQ(Get_Custom_Skater(custom), id);
      custom++;
    } else if (p.available) {
      // Custom rows take the other branch, so their available field does not enter the total of 2.
      available++;
    }
    EXPECT_GE(Get_Num_Costumes(id), 1) << id;
    EXPECT_NE(p.face, nullptr);
    EXPECT_LT(strlen(p.name), sizeof(p.name));
  }
  EXPECT_EQ(custom, 4);
  EXPECT_EQ(available, 2);
  EXPECT_FALSE(Logged("ASSERT!"));
}

TEST_F(SkaterManagerTest, CostumeCountsFollowTheFlags) {
  SSkaterProfile& p = GSkaterProfiles[2];
  ASSERT_EQ(Get_Num_Costumes(2), 4);
  p.flags |= SKATER_TWO_COSTUMES;
  EXPECT_EQ(Get_Num_Costumes(2), 2);
  // Wrapping past the last offered costume gives the first.
  GSkaterManager.SetSkater(0, 2);
  // Two costumes are offered, so the valid indexes are 0 and 1: 2 wraps to 0, while 1 below is
  // kept.
  GSkaterManager.SetCostume(0, 2, 1);
  EXPECT_EQ(GSkaterManager.GetCostume(0), 0);
  GSkaterManager.SetCostume(0, 1, 1);
  EXPECT_EQ(GSkaterManager.GetCostume(0), 1);
  // The two-costume flag is cleared first so that one limit is in force at a time.
  p.flags = (p.flags & ~SKATER_TWO_COSTUMES) | SKATER_THREE_COSTUMES;
  EXPECT_EQ(Get_Num_Costumes(2), 3);
  p.costumes[1].model = nullptr;  // a missing costume is not counted
  EXPECT_EQ(Get_Num_Costumes(2), 2);
  // The last valid id is 16; one past it yields no costumes.
  EXPECT_EQ(Get_Num_Costumes(17), 0);
}

TEST_F(SkaterManagerTest, ModelNamesAndTheLowDetailOption) {
  EXPECT_STREQ(Get_Skater_Model(0, 1), "sk1b");
  // The low-detail name is available here with the option off; the option makes the ordinary
  // getter return that same name.
  EXPECT_STREQ(Get_Skater_LowModel(0, 1), "sk1bl");
  GLowDetailModels = 1;
  EXPECT_STREQ(Get_Skater_Model(0, 1), "sk1bl");
  GLowDetailModels = 0;
  // Skater 11 offers two costumes, so index 2 is one too far. The caller gets an empty string, not
  // null, and the message lists index, count and skater id.
  EXPECT_STREQ(Get_Skater_Model(11, 2), "");
  EXPECT_TRUE(Logged("Bad costume index 2 2 11"));
  EXPECT_STREQ(Get_Skater_LowModel(0, -1), "");
  EXPECT_TRUE(Logged("Bad costume index"));
}

TEST_F(SkaterManagerTest, EachSkaterRemembersItsCostume) {
  // SelectSkater acts on the current slot while SetCostume names its slot, so both must mean slot
  // 0 for the costumes to be remembered together.
  GSkaterManager.SetCurrentSlot(0);
  GSkaterManager.SelectSkater(3);
  GSkaterManager.SetCostume(0, 2, 0);
  GSkaterManager.SelectSkater(5);
  EXPECT_EQ(GSkaterManager.GetCurrentCostume(), 0);
  GSkaterManager.SetCostume(0, 1, 0);
  GSkaterManager.SelectSkater(3);
  EXPECT_EQ(GSkaterManager.GetCurrentSkater(), 3);
  EXPECT_EQ(GSkaterManager.GetCurrentCostume(), 2);
  EXPECT_EQ(GSkaterManager.GetRememberedCostume(5), 1);
  // Choosing the skater already in the slot keeps the slot's costume.
  GSkaterManager.mSlots[0].costume = 3;
  // The slot was written directly, so the remembered costume is still 2; reloading it here would
  // turn the 3 back into 2.
  GSkaterManager.SelectSkater(3);
  EXPECT_EQ(GSkaterManager.GetCurrentCostume(), 3);
  // A remembered costume that the new skater does not offer is reported.
  GSkaterManager.mRememberedCostumes[11] = 3;
  GSkaterManager.SetSkater(1, 11);
  EXPECT_TRUE(Logged("Bad costume index 3 2 11"));
}

TEST_F(SkaterManagerTest, CustomRowsSetTheCustomIndex) {
  const int row = Get_Custom_Skater(2);
  GSkaterManager.SetSkater(4, row);
  EXPECT_EQ(GSkaterManager.mSlots[4].custom, 2);
  GSkaterManager.SetCurrentSlot(4);
  EXPECT_EQ(GSkaterManager.GetCurrentCustom(), 2);
  GSkaterManager.SetCustom(4, 3);
  EXPECT_EQ(GSkaterManager.GetCurrentCustom(), 3);
  GSkaterManager.SetCustom(4, 4);
  EXPECT_TRUE(Logged("Out of range custom skater"));
  // The fallback 0 is itself a valid skater id, so the return value alone does not reveal a bad
  // index.
  EXPECT_EQ(Get_Custom_Skater(4), 0);
  EXPECT_TRUE(Logged("Out of range custom skater index"));
  Get_Custom_Index(0);
  EXPECT_TRUE(Logged("Not a custom skater 0"));
}

TEST_F(SkaterManagerTest, RangeChecksLogAndLeaveTheSlotsAlone) {
  const SSkaterSlot before = GSkaterManager.mSlots[0];
  // The refused slot leaves slot 0 current, which is why the bad selection below is checked
  // against the snapshot of slot 0.
  GSkaterManager.SetCurrentSlot(8);
  EXPECT_EQ(GSkaterManager.mCurrent, 0);
  EXPECT_EQ(GSkaterManager.GetSkater(-1), 0);
  GSkaterManager.SelectSkater(17);
  EXPECT_TRUE(Logged("Out of range skater"));
  Set_Selected_Skater(-2, 0);
  EXPECT_TRUE(Logged("Bad skater Id -2"));
  EXPECT_EQ(memcmp(&before, &GSkaterManager.mSlots[0], sizeof(before)), 0);
  EXPECT_TRUE(Logged("Out of range slot"));
  // The pointer comes back even though nothing is loaded, so a non-null result does not mean the
  // slot holds a loaded skater.
  EXPECT_EQ(GSkaterManager.GetLoadedTricks(0), GSkaterManager.mLoaded[0].tricks);
  EXPECT_TRUE(Logged("Unused loaded skater!"));
}

TEST_F(SkaterManagerTest, PlayerSlotsAndCycling) {
  // The slot starts on skater 0 and ids run from 0 to 16, so one step back wraps to 16 and one
  // step forward returns to 0.
  EXPECT_EQ(Cycle_Selected_Skater(-1), 16);
  EXPECT_EQ(Get_Selected_Skater(-1), 16);
  EXPECT_EQ(Cycle_Selected_Skater(1), 0);
  EXPECT_EQ(Cycle_Selected_Skater(3), 3);
  Set_Selected_Skater(7, 1);
  EXPECT_EQ(Get_Selected_Skater(1), 7);
  EXPECT_EQ(Get_Selected_Skater(0), 3);
}

TEST_F(SkaterManagerTest, ALoadedCustomSkaterComesFromItsCopy) {
  const int row = Get_Custom_Skater(1);
  SCharacterProgress* progress = Career_GetProgress(row);
  // Slot i holds i + 1, so a value shows which slot it came from and differs from the zeroed copy.
  for (int i = 0; i < CAREER_TRICK_SLOTS; i++) progress->trickSlots[i] = static_cast<uint8_t>(i + 1);
  progress->specialTricks[4] = 99;
  progress->specialKeys[4] = 42;
  strcpy(GCareer.customSkaters[1].name, "Loaded Lou");
  GCareer.customSkaters[1].age = 33;
  strcpy(GCareer.customSkaters[0].name, "Career Cat");

  GSkaterManager.SetCurrentSlot(0);
  GSkaterManager.SetSkater(0, row);
  // The argument is the custom index of the career record, and the copy goes to the current slot,
  // 0. Progress, name and age must be filled in before this call.
  GSkaterManager.SetLoadedSkater(1);
  EXPECT_TRUE(GSkaterManager.IsLoadedSkater(0));
  const uint8_t* tricks = GSkaterManager.GetLoadedTricks(0);
  EXPECT_EQ(tricks[0], 1);
  EXPECT_EQ(tricks[42], 43);
  // The special tricks follow the ordinary ones: entry 4 at 47 puts their start at 43, just after
  // slot 42. Special key 4 at 52 likewise puts the keys' start at 48.
  EXPECT_EQ(tricks[47], 99);
  EXPECT_EQ(tricks[52], 42);
  // The career's own record changes afterwards; the copy does not.
  strcpy(GCareer.customSkaters[1].name, "Changed");
  char name[64];
  GSkaterManager.GetSkaterName(0, name);
  EXPECT_STREQ(name, "Loaded Lou");
  // The slot's row is the second custom row, yet the face is that of the first.
  EXPECT_STREQ(GSkaterManager.GetFaceBitmap(0), GSkaterProfiles[Get_Custom_Skater(0)].face);

  // The swap puts the copy in the career's record of the slot's number, and back.
  GSkaterManager.SwapLoadedSkater(0);
  EXPECT_STREQ(GCareer.customSkaters[0].name, "Loaded Lou");
  EXPECT_EQ(GCareer.customSkaters[0].age, 33);
  // The copy now holds the career's record, so a second swap is needed to restore both.
  EXPECT_STREQ(GSkaterManager.mLoaded[0].info.name, "Career Cat");
  GSkaterManager.SwapLoadedSkater(0);
  EXPECT_STREQ(GCareer.customSkaters[0].name, "Career Cat");

  GSkaterManager.ClearLoadedSkater();
  EXPECT_FALSE(GSkaterManager.IsLoadedSkater(0));
  // With the loaded mark gone the swap is refused, and the career record keeps its name.
  GSkaterManager.SwapLoadedSkater(0);
  EXPECT_TRUE(Logged("Unused loaded skater!"));
  EXPECT_STREQ(GCareer.customSkaters[0].name, "Career Cat");
}

TEST_F(SkaterManagerTest, NamesAndFacesByKindOfRow) {
  char name[64];
  GSkaterManager.SetSkater(2, 1);
  GSkaterManager.GetSkaterName(2, name);
  EXPECT_STREQ(name, GSkaterProfiles[1].name);
  EXPECT_STREQ(GSkaterManager.GetFaceBitmap(2), GSkaterProfiles[1].face);
  // A custom row is named by its record; a record without a terminator is cut at its field.
  const int row = Get_Custom_Skater(3);
  memset(GCareer.customSkaters[3].name, 'Q', sizeof(GCareer.customSkaters[3].name));
  GSkaterManager.SetSkater(2, row);
  GSkaterManager.GetSkaterName(2, name);
  // The field is 16 bytes and completely filled, so the result is 16 letters plus a terminator and
  // the caller's buffer needs at least 17 bytes.
  EXPECT_EQ(std::string(name), std::string(16, 'Q'));
  EXPECT_STREQ(GSkaterManager.GetFaceBitmap(2), GSkaterProfiles[Get_Custom_Skater(0)].face);
  GSkaterManager.GetSkaterName(2, nullptr);
  EXPECT_TRUE(Logged("No pointer to return buffer"));
}

TEST_F(SkaterManagerTest, ClearingLoadedSkatersPutsPlayerOneOnTheFirstRow) {
  GSkaterManager.SetSkater(0, 4);
  GSkaterManager.SetSkater(5, 6);
  GSkaterManager.SetCurrentSlot(5);
  // This marks slot 5, the current one. Clearing still moves slot 0 to skater 0, and slot 5 keeps
  // skater 6.
  GSkaterManager.SetLoadedSkater(0);
  Clear_Loaded_Skaters();
  for (int slot = 0; slot < NUM_SKATER_SLOTS; slot++) EXPECT_FALSE(GSkaterManager.IsLoadedSkater(slot));
  EXPECT_EQ(Get_Selected_Skater(0), 0);
  EXPECT_EQ(GSkaterManager.GetSkater(5), 6);
  // Nothing loaded: nothing changes.
  GSkaterManager.SetSkater(0, 4);
  GSkaterManager.ClearLoadedFlags();
  EXPECT_EQ(Get_Selected_Skater(0), 4);
}

TEST_F(SkaterManagerTest, DecksOfRosterAndCustomRows) {
  EXPECT_EQ(Skater_GetDeck(0, 7), &GSkaterProfiles[0].decks[7]);
  // A roster row has decks 0 to 7, so 8 is refused here although a custom row accepts it.
  EXPECT_EQ(Skater_GetDeck(0, 8), nullptr);
  EXPECT_TRUE(Logged("illegal deck number"));
  const int row = Get_Custom_Skater(0);
  ASSERT_NE(Skater_GetDeck(row, 19), nullptr);
  // Decks 8-19 are shared by every custom row.
  EXPECT_EQ(Skater_GetDeck(row, 12), Skater_GetDeck(Get_Custom_Skater(3), 12));
  // Below 8 a custom row uses its own decks, so deck 3 belongs to this row while deck 12 is the
  // same object for two rows.
  EXPECT_EQ(Skater_GetDeck(row, 3), &GSkaterProfiles[row].decks[3]);
  EXPECT_EQ(Skater_GetDeck(17, 0), nullptr);
  EXPECT_TRUE(Logged("illegal set number"));
}

}  // namespace
