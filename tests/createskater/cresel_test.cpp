// The custom skater select screen: choosing a slot, deleting, loading a skater from a career
// on the card (with and without the overwrite warning), backing out of the loaded career's
// menu, refusing an empty record and what an import keeps of the player's own career.
#include "createskater/cresel.h"

#include <utility>

#include "core/util.h"
#include "frontend/controls.h"
#include "skater/skatermanager.h"
#include "tests/createskater/createscreen_fixture.h"

namespace {

// Drives one select screen frame by frame with simulated presses. A career loaded from the card
// sits in GCareer while the player picks a skater from it, so the tests compare GCareer byte for
// byte with own, the player's career as SetUp left it, to see that it has come back.
class CreselTest : public qvcreate::CreateScreenTest {
 protected:
  void SetUp() override {
    CreateScreenTest::SetUp();
    // The player's own career: one used slot, a marker in the progress and the options.
    memset(GCareer.customSkaters, 0, sizeof(GCareer.customSkaters));
    Name(GCustomInfo[1], "Rider");
    // This colour and the set id below lie outside what a new look may hold, so a deleted record
    // can be told from one left as it was.
    GCustomInfo[1].capColour = 200;
    GCustomInfo[1].textureSetIds[0] = 999;
    GCareer.progress[4].moneyEarned = 77;
    GCareer.soundVolume = 9;
    // Taken last, so that the snapshot includes the named slot and the markers above.
    own = GCareer;
  }
  void TearDown() override {
    // Tests that delete the screen themselves set the pointer to null, which makes this delete do
    // nothing.
    delete screen;
    CreateScreenTest::TearDown();
  }
  static void Name(SCustomInfo& info, const char* name) {
    snprintf(info.name, sizeof(info.name), "%s", name);
    info.used = 1;
  }
  void Open() {
    screen = new CCreateSelectScreen();
    Frame();
  }
  int Frame() { return CreateScreenTest::Frame(screen); }
  // Item 0 is the heading, so the text of slot n is in item n + 1; the load menu is laid out the
  // same way.
  const char* RosterText(int slot) { return static_cast<CTextItem*>(screen->rosterItems[slot + 1])->Text(); }
  const char* LoadText(int slot) { return static_cast<CTextItem*>(screen->loadItems[slot + 1])->Text(); }
  // Another career on the card, lending "Loaned" in its slot 2; then the roster's slot is
  // highlighted and the card screen is taken to the loaded career's menu.
  void LoadIntoSlot(int slot) {
    // Starts as a copy of the player's career; the money and the sound volume get values of their
    // own, so a check can tell which career is in GCareer.
    SCareer other = GCareer;
    memset(other.customSkaters, 0, sizeof(other.customSkaters));
    Name(other.customSkaters[2], "Loaned");
    other.customSkaters[2].age = 33;
    other.progress[4].moneyEarned = 4321;
    other.soundVolume = 2;
    SaveCareerOnCard(other);
    Open();
    screen->rosterMenu->Highlight(slot);
    Press(0, PAD_CIRCLE);
    Frame();
    // A used roster slot asks before it is overwritten, and the dialog starts on "no", so "yes"
    // has to be selected. With the career from SetUp, slot 1 takes this path and slot 0 goes
    // straight to the card.
    if (screen->state == CRESEL_OVERWRITE) {
      screen->dialog->Select(1);
      Press(0, PAD_CROSS);
      Frame();
      Frame();
    }
    ASSERT_EQ(screen->state, CRESEL_CARD);
    ASSERT_TRUE(PressUntil(screen, PAD_CROSS, [&] { return screen->state == CRESEL_CHOOSE; }));
  }
  CCreateSelectScreen* screen = nullptr;
  SCareer own{};
};

TEST_F(CreselTest, TheRosterShowsNamesAndEmptySlotsAndCrossChoosesASlot) {
  Open();
  EXPECT_STREQ(RosterText(0), "Skater 1: <--EMPTY-->");
  EXPECT_STREQ(RosterText(1), "Skater 2: Rider");
  EXPECT_EQ(screen->rosterMenu->GetHighlightedId(), 0);  // the heading is passed over
  // Slot 2 is empty, and an empty slot can be chosen just like a used one.
  screen->rosterMenu->Highlight(2);
  Press(0, PAD_CROSS);
  EXPECT_EQ(Frame(), SCREEN_ACCEPT);
  // GetCurrentCustom answers for the manager's current slot, so that is set to the first one
  // before the choice is read.
  GSkaterManager.SetCurrentSlot(0);
  EXPECT_EQ(GSkaterManager.GetCurrentCustom(), 2);
  screen->rosterMenu->Highlight(CRESEL_BACK_ID);
  Press(0, PAD_CROSS);
  EXPECT_EQ(Frame(), SCREEN_BACK);
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(Frame(), SCREEN_BACK);
}

TEST_F(CreselTest, DeletingAsksOnlyForAUsedSlotAndLeavesAnEmptySlotWithANewLook) {
  Open();
  screen->rosterMenu->Highlight(0);
  Press(0, PAD_SQUARE);
  Frame();
  EXPECT_EQ(screen->dialog, nullptr);
  EXPECT_EQ(screen->state, CRESEL_ROSTER);

  screen->rosterMenu->Highlight(1);
  Press(0, PAD_SQUARE);
  Frame();
  ASSERT_EQ(screen->state, CRESEL_DELETE);
  ASSERT_NE(screen->dialog, nullptr);
  EXPECT_STREQ(screen->dialog->lines[0], "Do you want to delete");
  EXPECT_STREQ(screen->dialog->lines[1], "[Rider]?");
  // "no" first: the skater stays.
  Press(0, PAD_CROSS);
  Frame();
  Frame();
  EXPECT_EQ(screen->state, CRESEL_ROSTER);
  EXPECT_EQ(screen->dialog, nullptr);
  EXPECT_STREQ(GCustomInfo[1].name, "Rider");

  // The highlight is still on slot 1 after the "no", so Square asks about the same skater again.
  Press(0, PAD_SQUARE);
  Frame();
  screen->dialog->Select(1);
  Press(0, PAD_CROSS);
  Frame();
  Frame();
  EXPECT_EQ(screen->state, CRESEL_ROSTER);
  EXPECT_EQ(screen->dialog, nullptr);
  EXPECT_STREQ(RosterText(1), "Skater 2: <--EMPTY-->");
  EXPECT_EQ(GCustomInfo[1].used, 0);
  // The deleted record is not blank: it has a default name and a new look, while used at 0 marks
  // it as empty. The roster therefore shows the slot as empty although it has a name.
  EXPECT_STREQ(GCustomInfo[1].name, "Skater B");
  EXPECT_LT(GCustomInfo[1].capColour, CUSTOM_COLOURS);
  EXPECT_NE(GCustomInfo[1].textureSetIds[0], 999);
  EXPECT_EQ(GBuildTexSetDb, nullptr);
}

TEST_F(CreselTest, LoadingIntoAnEmptySlotSkipsTheWarningAndAUsedSlotAsksFirst) {
  Open();
  screen->rosterMenu->Highlight(0);
  Press(0, PAD_CIRCLE);
  Frame();
  EXPECT_EQ(screen->state, CRESEL_CARD);
  EXPECT_EQ(screen->dialog, nullptr);
  ASSERT_NE(MMU_IngameScreen, nullptr);
  // Back in the card screen returns to the roster.
  ASSERT_TRUE(PressUntil(screen, PAD_TRIANGLE, [&] { return screen->state == CRESEL_ROSTER; }));
  EXPECT_EQ(MMU_IngameScreen, nullptr);

  screen->rosterMenu->Highlight(1);
  Press(0, PAD_CIRCLE);
  Frame();
  ASSERT_EQ(screen->state, CRESEL_OVERWRITE);
  // The card screen is not made until the warning has been answered with "yes".
  EXPECT_EQ(MMU_IngameScreen, nullptr);
  EXPECT_EQ(screen->warnings[0]->hidden, 0);
  EXPECT_STREQ(screen->warnings[3]->Text(), "[Rider].");
  Press(0, PAD_CROSS);  // no
  Frame();
  Frame();
  EXPECT_EQ(screen->state, CRESEL_ROSTER);
  EXPECT_EQ(MMU_IngameScreen, nullptr);
  Press(0, PAD_CIRCLE);
  Frame();
  screen->dialog->Select(1);
  Press(0, PAD_CROSS);
  Frame();
  Frame();
  EXPECT_EQ(screen->state, CRESEL_CARD);
  EXPECT_NE(MMU_IngameScreen, nullptr);
}

TEST_F(CreselTest, BackingOutOfTheLoadedCareerRestoresTheOwnAndReturnsToTheCard) {
  LoadIntoSlot(0);
  EXPECT_EQ(GCareer.progress[4].moneyEarned, 4321);  // the loaded career is up
  EXPECT_STREQ(LoadText(2), "Loaned");
  EXPECT_STREQ(LoadText(0), "<--EMPTY-->");
  Press(0, PAD_TRIANGLE);
  Frame();
  EXPECT_EQ(screen->state, CRESEL_CARD);
  EXPECT_NE(MMU_IngameScreen, nullptr);
  // Compares the whole career, so a single field left over from the loaded one would fail here.
  EXPECT_EQ(memcmp(&GCareer, &own, sizeof(SCareer)), 0);
  // "Back" in that menu does the same.
  ASSERT_TRUE(PressUntil(screen, PAD_CROSS, [&] { return screen->state == CRESEL_CHOOSE; }));
  screen->loadMenu->Highlight(CRESEL_BACK_ID);
  Press(0, PAD_CROSS);
  Frame();
  EXPECT_EQ(screen->state, CRESEL_CARD);
  EXPECT_EQ(memcmp(&GCareer, &own, sizeof(SCareer)), 0);
}

TEST_F(CreselTest, AnEmptyRecordIsRefusedAndAnImportKeepsEverythingElseOfTheOwnCareer) {
  LoadIntoSlot(1);
  // Copied now, because the import puts the player's own career back into GCareer and the loaded
  // records are gone from it.
  const SCustomInfo loaned = GCareer.customSkaters[2];
  screen->loadMenu->Highlight(0);
  Press(0, PAD_CROSS);
  Frame();
  // Choosing an empty record keeps the menu open with the loaded career still in place, so another
  // skater can be picked.
  EXPECT_EQ(screen->state, CRESEL_CHOOSE);
  EXPECT_EQ(GCareer.progress[4].moneyEarned, 4321);
  EXPECT_TRUE(Logged("0 1\n"));

  screen->loadMenu->Highlight(2);
  Press(0, PAD_CROSS);
  Frame();
  EXPECT_EQ(screen->state, CRESEL_ROSTER);
  // The one difference allowed is the target: record 2 of the loaded career goes into slot 1 of
  // the player's own, replacing "Rider".
  SCareer expected = own;
  expected.customSkaters[1] = loaned;
  EXPECT_EQ(memcmp(&GCareer, &expected, sizeof(SCareer)), 0);
  EXPECT_EQ(GCareer.progress[4].moneyEarned, 77);
  EXPECT_EQ(GCareer.soundVolume, 9);
  EXPECT_EQ(GCareer.customSkaters[1].age, 33);
  // The source index has no effect on the own career: its slot 2 was empty and stays so.
  EXPECT_EQ(GCareer.customSkaters[2].used, 0);
  Frame();
  EXPECT_STREQ(RosterText(1), "Skater 2: Loaned");
}

TEST_F(CreselTest, ABadCopyIndexCopiesNothingButStillRestoresTheOwnCareer) {
  LoadIntoSlot(0);
  const SCareer before = own;
  // Each pair has one index out of range, 4 or -1, beside a valid one, so source and target are
  // both tested at either end. The first pair starts with the loaded career up; the later ones
  // find the own career already back and must leave it alone.
  for (const auto& [source, target] : {std::pair{4, 0}, std::pair{-1, 0}, std::pair{2, 4}, std::pair{2, -1}}) {
    screen->ImportSkater(source, target);
    EXPECT_EQ(memcmp(&GCareer, &before, sizeof(SCareer)), 0) << source << " " << target;
  }
  EXPECT_TRUE(Logged("Bad copy index"));
}

TEST_F(CreselTest, LeavingWhileTheLoadedCareerIsUpPutsTheOwnBack) {
  LoadIntoSlot(0);
  // Makes sure the loaded career really is up, since otherwise the comparison after the delete
  // would prove nothing.
  ASSERT_EQ(GCareer.progress[4].moneyEarned, 4321);
  delete screen;
  screen = nullptr;
  EXPECT_EQ(memcmp(&GCareer, &own, sizeof(SCareer)), 0);
  EXPECT_EQ(MMU_IngameScreen, nullptr);
}

TEST_F(CreselTest, ASoftResetGivesZeroWithAFlashAndTheShellEntryRunsTheScreen) {
  SoftResetFlag = 1;
  UtilFlashFrames = 0;
  // Starts at a value the run does not give, so the 0 below must have been written by Cresel_Run.
  int result = -5;
  Cresel_Run(0, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(UtilFlashFrames, 236);
  UtilFlashFrames = 0;
  SShellScreenEntry entry{};
  Cresel_InitShellEntry(&entry);
  ASSERT_NE(entry.setup, nullptr);
  EXPECT_EQ(entry.run, &Cresel_Run);
}

}  // namespace
