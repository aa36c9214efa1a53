// The career block: its reset, the option backups and the selections stored with a save.
#include "modes/career.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "core/init.h"
#include "core/memory.h"
#include "core/music.h"
#include "core/util.h"
#include "modes/savefile.h"
#include "skater/skatermanager.h"
#include "tests/support/testsupport.h"

namespace {

// The fixture gives each test a scratch directory, a fresh memory pool, empty skater manager slots
// and the default options. Tests then call the Career_ functions and look at the global GCareer
// block, field by field or as raw bytes, and at the text written to the log. SetUp does not call
// Career_Reset, so a test that needs a freshly started block has to call it itself.
class CareerTest : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;
  int32_t savedAvailable[NUM_SKATERS];

  void SetUp() override {
    Mem_CreatePool();
    Init_SplitHeaps(16);
    // The profile table is global and outlives a test, and tests here change its available flags,
    // so the values are saved now and written back in TearDown.
    for (int i = 0; i < NUM_SKATERS; i++) savedAvailable[i] = GSkaterProfiles[i].available;
    memset(GSkaterManager.mSlots, 0, sizeof(GSkaterManager.mSlots));
    memset(GSkaterManager.mRememberedCostumes, 0, sizeof(GSkaterManager.mRememberedCostumes));
    Career_DefaultOptions();
  }
  void TearDown() override {
    for (int i = 0; i < NUM_SKATERS; i++) GSkaterProfiles[i].available = savedAvailable[i];
    Career_DefaultOptions();
    Mem_DestroyPool();
  }
  std::string Log() { return qvtest::ReadFile("QVPCERR.LOG"); }
  const uint8_t* Bytes() { return reinterpret_cast<const uint8_t*>(&GCareer); }
  // Checks the half-open byte range [from, to): Zero(2326, 2328) looks at bytes 2326 and 2327. The
  // arguments are offsets into GCareer, so a change to the block's layout means changing them too.
  bool Zero(int from, int to) {
    for (int i = from; i < to; i++)
      if (Bytes()[i]) return false;
    return true;
  }
};

TEST_F(CareerTest, ResetStartsANewCareerAndKeepsTheCreatedSkaters) {
  // The nonzero fill makes a byte that the reset forgets to clear show up in the checks below. The
  // names are written after it, since the fill would wipe them.
  memset(&GCareer, 0xA5, sizeof(GCareer));
  for (int i = 0; i < CUSTOM_SLOTS; i++) snprintf(GCareer.customSkaters[i].name, 16, "Maker %d", i);
  // The copy covers the whole records, fill bytes included, so the reset may not alter a single
  // byte of a created skater.
  SCustomInfo before[CUSTOM_SLOTS];
  memcpy(before, GCareer.customSkaters, sizeof(before));
  MMU_CareerFileKnown = 1;
  Career_Reset();

  EXPECT_EQ(GCareer.version, 0x61400u);
  EXPECT_EQ(memcmp(before, GCareer.customSkaters, sizeof(before)), 0);
  for (int t = 0; t < 2; t++) {
    for (int i = 0; i < 8; i++) {
      // Two tables of eight entries lie end to end. For t = 1 and i = 3 this is entry 11, and its
      // score is 40000 - 15000 = 25000.
      const SHighScore& e = GCareer.highScores[8 * t + i];
      EXPECT_EQ(e.score, 40000 - 5000 * i);
      for (char c : e.initials) EXPECT_TRUE(isupper(static_cast<unsigned char>(c))) << c;
      ASSERT_GE(e.skater, 0);
      ASSERT_LT(e.skater, NUM_SKATERS);
      const SSkaterProfile& p = GSkaterProfiles[e.skater];
      EXPECT_NE(p.available, 0);
      // A row with either of the bits 0x02 and 0x20 must not turn up in the default scores, even
      // if it is available.
      EXPECT_EQ(p.flags & 0x22u, 0u);
    }
  }
  for (int i = 0; i < CAREER_CHARACTERS; i++) {
    const SCharacterProgress& p = GCareer.progress[i];
    EXPECT_EQ(memcmp(p.stats, GSkaterProfiles[i].stats, 10), 0);
    // The decks are a bit mask: 1023 sets the ten lowest bits, 1 sets just the first.
    EXPECT_EQ(p.decksOwned, (GSkaterProfiles[i].flags & SKATER_CUSTOM) ? 1023u : 1u);
    EXPECT_EQ(p.moneyEarned + p.moneyToSpend + p.tapes + p.goals[0] + p.careerFlags[0], 0);
  }
  EXPECT_EQ(GCareer.truckTightness[0], 1);
  EXPECT_EQ(GCareer.truckTightness[1], 1);
  EXPECT_EQ(GCareer.handicap[0] | GCareer.handicap[1], 0);
  for (int c = 0; c < CAREER_CHEATS; c++) {
    EXPECT_EQ(GCareer.cheats[c].unlocked, 0);
    // Cheat 8 is the exception: its value starts at 100 instead of 0.
    EXPECT_EQ(GCareer.cheats[c].on, c == 8 ? 100 : 0) << c;
  }
  // The spare areas, gap bits, contest and notice bits start at zero.
  EXPECT_TRUE(Zero(2308, 2320));
  EXPECT_TRUE(Zero(2326, 2328));
  EXPECT_TRUE(Zero(2330, 2336));
  EXPECT_TRUE(Zero(2352, 2488));
  EXPECT_TRUE(Zero(2604, 2636));
  EXPECT_TRUE(Zero(2640, 2724));
  EXPECT_TRUE(Zero(3682, 3688));
  // The options are in the block.
  EXPECT_EQ(GCareer.soundVolume, 12);
  EXPECT_EQ(GCareer.musicVolume, 6);
  EXPECT_STREQ(GCareer.horseWord, "HORSE");
  EXPECT_STREQ(GCareer.lastInitials, "AAA");
  EXPECT_EQ(GCareer.autoKick[1], 1);
  EXPECT_EQ(GCareer.buttonLayout[1][3], 3);
  EXPECT_EQ(MMU_CareerFileKnown, 0);
  EXPECT_NE(Log().find("Copying Initial Stats\n"), std::string::npos);
  EXPECT_EQ(Log().find("ASSERT!"), std::string::npos);
}

TEST_F(CareerTest, HighScoresRepeatWithTheSeedAndAvoidUnavailableSkaters) {
  Util_SeedRandom(1234);
  Career_Reset();
  SHighScore first[CAREER_HIGHSCORES];
  memcpy(first, GCareer.highScores, sizeof(first));
  // The first reset has used up random numbers, so the generator must be seeded again before the
  // second one can draw the same entries.
  Util_SeedRandom(1234);
  Career_Reset();
  EXPECT_EQ(memcmp(first, GCareer.highScores, sizeof(first)), 0);
  // With one named row left, every entry names it.
  for (int i = 0; i < NUM_SKATERS; i++) GSkaterProfiles[i].available = i == 1 || (GSkaterProfiles[i].flags & 2);
  // Rows with flag 2 are still available here, but the scores skip them, which leaves row 1 as the
  // sole candidate.
  Career_Reset();
  for (const SHighScore& e : GCareer.highScores) EXPECT_EQ(e.skater, 1);
}

TEST_F(CareerTest, DefaultOptions) {
  // Every option checked below first gets a value other than its default, so a default that is not
  // written fails the test.
  GSoundVolume = GMusicVolume = GSoundLevel = GMusicLevel = 0;
  GTrickTipsOn = GPanelDisplayOn = 0;
  GPlayerAutoKick[1] = GPlayerVibration[0] = 0;
  GPlayerButtonLayout[1][0] = 9;
  strcpy(GHorseWord, "SKATEBOARD");
  GHorseWordLength = 10;
  strcpy(GLastInitials, "ZZZ");
  Career_DefaultOptions();
  EXPECT_EQ(GSoundVolume, 12);
  EXPECT_EQ(GMusicVolume, 6);
  // The levels are set together with the volumes here, 16380 beside 12 and 126 beside 6.
  // Career_RestoreOptions, by contrast, leaves them alone.
  EXPECT_EQ(GSoundLevel, 16380);
  EXPECT_EQ(GMusicLevel, 126);
  EXPECT_EQ(GTrickTipsOn, 1);
  EXPECT_EQ(GPanelDisplayOn, 1);
  EXPECT_EQ(GPlayerAutoKick[1], 1);
  EXPECT_EQ(GPlayerVibration[0], 1);
  EXPECT_EQ(GPlayerButtonLayout[1][0], 0);
  EXPECT_STREQ(GHorseWord, "HORSE");
  // The old word had an 'O' at index 6, behind the terminator of "HORSE". A plain string copy
  // would leave it there, so this shows that the rest is cleared too.
  EXPECT_EQ(GHorseWord[6], 0);
  EXPECT_EQ(GHorseWordLength, 5);
  EXPECT_STREQ(GLastInitials, "AAA");
}

TEST_F(CareerTest, OptionsGoIntoTheBlockAndBack) {
  Career_Reset();
  GSoundVolume = 3;
  GMusicVolume = 2;
  GTrickTipsOn = 0;
  GPanelDisplayOn = 0;
  GPlayerAutoKick[0] = 0;
  GPlayerVibration[1] = 0;
  GPlayerButtonLayout[1][2] = 0;
  strcpy(GLastInitials, "QRS");
  Career_BackupOptions();
  EXPECT_EQ(GCareer.soundVolume, 3);
  EXPECT_EQ(GCareer.autoKick[0], 0);
  EXPECT_EQ(GCareer.vibration[1], 0);
  EXPECT_EQ(GCareer.buttonLayout[1][2], 0);
  EXPECT_STREQ(GCareer.lastInitials, "QRS");
  // Putting the defaults back overwrites the live options, so the values expected after the
  // restore can only have come from the block.
  Career_DefaultOptions();
  GSoundLevel = 7;
  Career_RestoreOptions();
  EXPECT_EQ(GSoundVolume, 3);
  EXPECT_EQ(GMusicVolume, 2);
  EXPECT_EQ(GSoundLevel, 7);  // not recomputed
  EXPECT_EQ(GTrickTipsOn, 0);
  EXPECT_EQ(GPanelDisplayOn, 0);
  EXPECT_EQ(GPlayerAutoKick[0], 0);
  EXPECT_EQ(GPlayerVibration[1], 0);
  EXPECT_EQ(GPlayerButtonLayout[1][2], 0);
  EXPECT_STREQ(GLastInitials, "QRS");
}

TEST_F(CareerTest, TheHorseWordBackup) {
  struct Case {
    const char* word;
    bool zeroed;
  } cases[] = {{"SKAT", true}, {"TENLETTERS", true}, {"ELEVENCHARS", false}, {"FIFTEENLETTERSX", false}};
  for (const Case& c : cases) {
    // The 'x' fill makes the bytes behind the word's terminator visible in the backup.
    memset(GHorseWord, 'x', sizeof(GHorseWord));
    const int n = static_cast<int>(strlen(c.word));
    memcpy(GHorseWord, c.word, static_cast<size_t>(n) + 1);
    GHorseWordLength = n;
    Career_BackupOptions();
    EXPECT_EQ(memcmp(GCareer.horseWord, c.word, static_cast<size_t>(n)), 0) << c.word;
    for (int i = n; i < 16; i++) {
      // For "SKAT" bytes 4 to 10 must be zero and bytes 11 to 15 are the copied 'x' fill. For
      // "ELEVENCHARS" the check starts at byte 11, its terminator, and expects a plain copy to the
      // end.
      const char expected = i <= 10 && c.zeroed ? 0 : GHorseWord[i];
      EXPECT_EQ(GCareer.horseWord[i], expected) << c.word << " " << i;
    }
  }
}

TEST_F(CareerTest, ABadHorseWordFromALoadIsKeptInItsField) {
  // Neither text field has a terminator now, and the length is far beyond the field. The restore
  // has to cut the word to 15 letters plus a terminator, and the length has to follow the cut
  // word.
  memset(GCareer.horseWord, 'W', sizeof(GCareer.horseWord));
  GCareer.horseWordLength = 400;
  memset(GCareer.lastInitials, 'K', sizeof(GCareer.lastInitials));
  Career_RestoreOptions();
  EXPECT_EQ(strlen(GHorseWord), 15u);
  EXPECT_EQ(GHorseWordLength, 15);
  EXPECT_STREQ(GLastInitials, "KKK");
  EXPECT_NE(Log().find("Bad HORSE word length 400"), std::string::npos);
}

TEST_F(CareerTest, SelectionsAreStoredAndRestored) {
  Career_Reset();
  // The restore replaces a skater that is not available, so row 5 must be made available for the
  // selection to survive.
  GSkaterProfiles[5].available = 1;
  GSkaterManager.SetSkater(0, 5);
  GSkaterManager.SetCostume(0, 3, 0);
  GSkaterManager.SetSkater(1, 1);
  GSkaterManager.SetCostume(1, 2, 0);
  Career_StoreSelections();
  EXPECT_EQ(GCareer.selectedSkater[0], 5);
  EXPECT_EQ(GCareer.selectedCostume[0], 3);
  EXPECT_EQ(GCareer.selectedSkater[1], 1);
  EXPECT_EQ(GCareer.selectedCostume[1], 2);
  // Written straight into the block, so the check of GSoundVolume below proves that
  // Career_RestoreAfterLoad brings back the options as well as the selections.
  GCareer.soundVolume = 4;

  GSkaterManager.SetSkater(0, 0);
  GSkaterManager.SetSkater(1, 0);
  GSkaterManager.SetCostume(1, 0, 0);
  Career_RestoreAfterLoad();
  EXPECT_EQ(GSkaterManager.GetSkater(0), 5);
  EXPECT_EQ(GSkaterManager.GetCostume(0), 3);
  EXPECT_EQ(GSkaterManager.GetSkater(1), 1);
  EXPECT_EQ(GSkaterManager.GetCostume(1), 2);
  EXPECT_EQ(GSoundVolume, 4);

  // A row that is not available, or not a row at all, falls back to row 0 and costume 0; a
  // costume the skater lacks becomes its first.
  struct Case {
    int8_t skater, costume;
    int wantSkater, wantCostume;
  } cases[] = {{7, 1, 0, 0}, {-3, 2, 0, 0}, {99, 1, 0, 0}, {1, 9, 1, 0}, {1, -1, 1, 0}};
  for (const Case& c : cases) {
    // Each case starts from skater 3 in costume 2, so an expected 0 must have been written by the
    // restore and cannot be left over from the case before.
    GSkaterManager.SetSkater(0, 3);
    GSkaterManager.SetCostume(0, 2, 0);
    GCareer.selectedSkater[0] = c.skater;
    GCareer.selectedCostume[0] = c.costume;
    Career_RestoreAfterLoad();
    EXPECT_EQ(GSkaterManager.GetSkater(0), c.wantSkater) << int(c.skater);
    EXPECT_EQ(GSkaterManager.GetCostume(0), c.wantCostume) << int(c.skater);
  }
}

TEST_F(CareerTest, TheSkaterCodeReadsTheBlocksOwnFields) {
  // These names refer to the block's own storage, so a write through them is seen in GCareer at
  // once, with no copying step.
  GCareerHandicap[1] = -4;
  GCareerTruckTightness[0] = 3;
  EXPECT_EQ(GCareer.handicap[1], -4);
  EXPECT_EQ(GCareer.truckTightness[0], 3);
  EXPECT_EQ(&GCustomInfo[2], &GCareer.customSkaters[2]);
  EXPECT_EQ(Career_GetProgress(16), &GCareer.progress[16]);
  // The progress records start at byte 4 and take 128 bytes each, which puts record 3 at 4 + 384 =
  // 388.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(Career_GetProgress(3)) - reinterpret_cast<uint8_t*>(&GCareer), 4 + 128 * 3);
  Career_SetCheat(CHEAT_SIM, 1, 0);
  EXPECT_EQ(GCareer.cheats[CHEAT_SIM].on, 1);
  EXPECT_EQ(Career_IsCheatOn(CHEAT_SIM), 1);
  Career_SetCheat(CHEAT_SIM, 0, 0);
}

}  // namespace
