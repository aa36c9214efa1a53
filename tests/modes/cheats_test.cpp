// The cheats: switching and its flags, unlocking and the reward a cleared career gives.
#include "modes/cheats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/gamemain.h"
#include "core/init.h"
#include "core/memory.h"
#include "modes/career.h"
#include "render/m3d.h"
#include "skater/ruvak.h"
#include "skater/skatermanager.h"
#include "tests/support/testsupport.h"

extern int GMirrorMode;

namespace {

// Each test starts from the same state: a fresh memory pool, no skaters, cleared manager slots and
// a reset career. The cheats act on global flags, so TearDown has to undo what a test switched on.
class CheatsTest : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;
  void SetUp() override {
    Mem_CreatePool();
    Init_SplitHeaps(16);
    GSkaters[0] = GSkaters[1] = nullptr;
    memset(GSkaterManager.mSlots, 0, sizeof(GSkaterManager.mSlots));
    GSkaterManager.mCurrent = 0;
    Career_Reset();
  }
  void TearDown() override {
    // The cheat flags are globals that outlive a test, so each cheat is switched off here. The
    // last argument is 0 so that no skater is resized. This also leaves the weight cheat at 0, and
    // the Career_Reset below puts it back to 100.
    for (int c = 0; c < CAREER_CHEATS; c++) Career_SetCheat(c, 0, 0);
    GSkaters[0] = nullptr;
    Career_Reset();
    Mem_DestroyPool();
  }
  std::string Log() { return qvtest::ReadFile("QVPCERR.LOG"); }
  bool Logged(const std::string& text) { return Log().find(text) != std::string::npos; }
};

TEST_F(CheatsTest, AfterAResetEveryCheatIsLockedAndOffButTheWeightValue) {
  for (int c = 0; c < CAREER_CHEATS; c++) {
    EXPECT_FALSE(Career_IsCheatUnlocked(c)) << c;
    // The weight cheat stores a number instead of an on/off state, so its value after a reset is
    // 100 and not 0.
    EXPECT_EQ(Career_IsCheatOn(c), c == CHEAT_WEIGHT ? 100 : 0) << c;
  }
  EXPECT_EQ(Career_CountUnlockedCheats(), 0);
  EXPECT_EQ(Career_IsCheatOn(17), 0);
  EXPECT_TRUE(Logged("Out of range cheat 17"));
}

TEST_F(CheatsTest, SwitchesSetTheirFlags) {
  struct Case {
    int cheat;
    int32_t* flag;
    // What the flag holds while the cheat is on. CHEAT_STUD writes 10 to its flag, yet
    // Career_IsCheatOn still answers 1 for it, so the flag and the stored state are checked apart.
    int32_t onValue;
  } cases[] = {{CHEAT_SKIP_TO_RESTART, &GCheatSkipToRestart, 1}, {CHEAT_PERFECT_BALANCE, &GCheatPerfectBalance, 1},
               {CHEAT_ALWAYS_SPECIAL, &GCheatAlwaysSpecial, 1},  {CHEAT_STUD, &GCheatStatOverride, 10},
               {CHEAT_DISCO, &GCheatDisco, 1},                    {CHEAT_LEVEL_FLIP, &GCheatLevelFlip, 1}};
  for (const Case& c : cases) {
    Career_SetCheat(c.cheat, 1, 0);
    EXPECT_EQ(*c.flag, c.onValue) << c.cheat;
    EXPECT_EQ(Career_IsCheatOn(c.cheat), 1);
    Career_SetCheat(c.cheat, 0, 0);
    EXPECT_EQ(*c.flag, 0) << c.cheat;
  }
  // Level flip drives a second global besides GCheatLevelFlip, and both have to follow the switch
  // in each direction.
  Career_SetCheat(CHEAT_LEVEL_FLIP, 1, 0);
  EXPECT_EQ(GMirrorMode, 1);
  Career_SetCheat(CHEAT_LEVEL_FLIP, 0, 0);
  EXPECT_EQ(GMirrorMode, 0);

  // Wireframe only stops the debug drawing when it goes off.
  Career_SetCheat(CHEAT_WIREFRAME, 1, 0);
  // Set by hand after the cheat is on, so the 0 found below can only come from switching it off.
  M3dDebugMode = 1;
  Career_SetCheat(CHEAT_WIREFRAME, 0, 0);
  EXPECT_EQ(M3dDebugMode, 0);
  // The weight cheat holds a value.
  Career_SetCheat(CHEAT_WEIGHT, 80, 0);
  EXPECT_EQ(Career_IsCheatOn(CHEAT_WEIGHT), 80);
}

// Kid mode borrows the perfect balance flag, so the flag and the stored state of that cheat can
// disagree. The third argument of Career_SetCheat decides whether the skater is resized at once.
TEST_F(CheatsTest, KidModeBringsAndTakesPerfectBalanceAndResizesTheSkater) {
  CRuvak* skater = new CRuvak;
  GSkaters[0] = skater;
  for (int16_t& s : skater->mScale) s = 4096;
  Career_SetCheat(CHEAT_PERFECT_BALANCE, 1, 0);
  Career_SetCheat(CHEAT_KID_MODE, 1, 1);
  EXPECT_EQ(GCheatKidMode, 1);
  EXPECT_EQ(GCheatPerfectBalance, 1);
  for (int16_t s : skater->mScale) EXPECT_EQ(s, 2900);

  // The same value again does nothing, even with the apply flag.
  for (int16_t& s : skater->mScale) s = 1234;
  // 1234 is neither the small size 2900 nor the full size 4096, so a repeated resize in either
  // direction would show.
  Career_SetCheat(CHEAT_KID_MODE, 1, 1);
  for (int16_t s : skater->mScale) EXPECT_EQ(s, 1234);

  Career_SetCheat(CHEAT_KID_MODE, 0, 1);
  EXPECT_EQ(GCheatKidMode, 0);
  EXPECT_EQ(GCheatPerfectBalance, 0);  // even though cheat 5 is on
  EXPECT_EQ(Career_IsCheatOn(CHEAT_PERFECT_BALANCE), 1);
  for (int16_t s : skater->mScale) EXPECT_EQ(s, 4096);

  // Without the apply flag the skater keeps its size.
  Career_SetCheat(CHEAT_KID_MODE, 1, 0);
  // The scales are still 4096 from the switch-off above. The cheat itself did change, from 0 to 1,
  // so only the missing apply flag holds back the 2900.
  for (int16_t s : skater->mScale) EXPECT_EQ(s, 4096);
}

TEST_F(CheatsTest, ClearingTheCareerUnlocksCheatsInOrder) {
  int plain = -1, custom = Get_Custom_Skater(0), hiddenMoon = -1, hiddenDisco = -1;
  // Finds sample rows by their flags, so the test does not depend on the roster's order. The plain
  // row is the first with neither the custom flag nor a bit of 0x1C0; the two hidden rows stay -1
  // if no row has their bit.
  for (int row = 1; row < NUM_SKATERS; row++) {
    const uint32_t f = GSkaterProfiles[row].flags;
    if (plain < 0 && !(f & (SKATER_CUSTOM | 0x1C0))) plain = row;
    if (f & 0x40) hiddenMoon = row;
    if (f & 0x80) hiddenDisco = row;
  }
  ASSERT_GT(plain, 0);
  GSkaterManager.mSlots[0].skater = plain;
  // Each pick is unlocked before the next is asked for, which is what moves the reward on: 2, 3,
  // 4, then 5. Without the unlock the same cheat would be offered again.
  for (int expected = 2; expected <= 5; expected++) {
    const int pick = Career_PickCheatReward();
    EXPECT_EQ(pick, expected);
    EXPECT_EQ(Career_UnlockCheat(pick, plain), plain);
  }
  EXPECT_EQ(Career_CountUnlockedCheats(), 4);
  EXPECT_EQ(GCareer.cheats[3].skater, plain);

  GSkaterManager.mSlots[0].skater = 0;
  // Row 0 earns no reward, and 0 is how the pick says so.
  EXPECT_EQ(Career_PickCheatReward(), 0);
  GSkaterManager.mSlots[0].skater = custom;
  EXPECT_EQ(Career_PickCheatReward(), 1);
  // A created skater is remembered as the roster row below the created rows.
  int below = custom - 1;
  while (GSkaterProfiles[below].flags & SKATER_CUSTOM) below--;
  EXPECT_EQ(Career_UnlockCheat(1, custom + 1), below);
  // A roster without such a row skips the check. The hidden skater's own cheat is picked here
  // although cheats 1 to 5 are already unlocked, so it does not wait its turn in the plain order.
  if (hiddenMoon >= 0) {
    GSkaterManager.mSlots[0].skater = hiddenMoon;
    EXPECT_EQ(Career_PickCheatReward(), CHEAT_MOON);
  }
  if (hiddenDisco >= 0) {
    GSkaterManager.mSlots[0].skater = hiddenDisco;
    EXPECT_EQ(Career_PickCheatReward(), CHEAT_DISCO);
  }
  EXPECT_FALSE(Logged("ASSERT")) << Log();
}

TEST_F(CheatsTest, NamesAndKinds) {
  EXPECT_STREQ(Career_GetCheatName(CHEAT_KID_MODE), "Kid mode");
  EXPECT_STREQ(Career_GetCheatName(CHEAT_STUD), "STUD");
  EXPECT_STREQ(Career_GetCheatName(CHEAT_LEVEL_FLIP), "Level flip");
  EXPECT_STREQ(Career_GetCheatName(17), "");
  EXPECT_TRUE(Logged("Unknown cheat"));
  // Pairs of cheat number and expected kind. Numbers outside the table, such as -1 and 40, fall
  // back to kind 1.
  const int kinds[][2] = {{0, 0}, {2, 0}, {3, 1}, {8, 2}, {16, 1}, {-1, 1}, {40, 1}};
  for (const auto& k : kinds) EXPECT_EQ(Career_GetCheatKind(k[0]), k[1]) << k[0];
}

}  // namespace
