// The equipment select screen: choosing, buying and the deck name and stat displays.
#include "frontend/equipselect.h"
#include "frontend/shell.h"

#include <gtest/gtest.h>

#include "Pc/hostfile.h"
#include "frontend/controls.h"
#include "frontend/menu.h"
#include "modes/career.h"
#include "skater/skatermanager.h"
#include "tests/frontend/equip_fixture.h"
#include "tests/frontend/frontfixture.h"

namespace {

using qvfront::FrontTest;

// Fixture for the whole screen: tests press buttons on the first pad and run updates, so input
// passes through the screen to its carousel, trucks and dialog. The pack built here holds no deck
// pictures except the default, as these tests check choices, names and money rather than faces.
class EquipSelectTest : public FrontTest {
 protected:
  const char* savedPicture = nullptr;

  void SetUp() override {
    FrontTest::SetUp();
    std::vector<qvtest::PackFile> files;
    for (const char* name : {"INGAME1.FNT", "Q9FONT1.FNT", "Q9FONT2.FNT", "Q9MENU1.FNT"})
      files.push_back({"data/", name, qvfront::MenuFontFile()});
    for (const char* name : {"Q9DOTS2.BMP", "Q9WIN6.BMP", "Q9LOGORA.BMP", "Q9D__00Z.BMP"})
      files.push_back({"data/", name, qvfront::Picture(8, 8)});
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage(files));
    PCunloadPack();
    FileIO_Init();
    // The fonts come out of the pack just written, so they can only be loaded once the file layer
    // has been started again.
    for (const char* f : {"q9font1.fnt", "q9font2.fnt", "q9menu1.fnt"}) FontTools_Load(f);
    savedPicture = GSkaterProfiles[3].decks[0].picture;
    qvequip::ResetEquipment();
    // Set to -1 so that the zeros expected after accepting deck 0 must have been written by the
    // screen.
    EquipMemory[0] = EquipMemory[2] = EquipMemory[4] = -1;
  }
  void TearDown() override {
    GSkaterProfiles[3].decks[0].picture = savedPicture;
    FrontTest::TearDown();
  }
  static void Frames(CEquipSelect* s, int n) {
    for (int i = 0; i < n; i++) s->Update();
  }
  static const char* Name(CEquipSelect* s) { return s->nameWindow->text->Text(); }
};

TEST_F(EquipSelectTest, AcceptingAnOwnedDeckStoresTheChoice) {
  CEquipSelect* s = new CEquipSelect();
  Frames(s, 15);
  EXPECT_STREQ(Name(s), "ra deck 0");
  EXPECT_NE(s->logos[0], nullptr);
  EXPECT_EQ(s->logos[0]->targetX, 462);
  Press(0, PAD_START);  // start works like cross
  s->Update();
  EXPECT_TRUE(s->done);
  // The update takes the button and sets done; HandleInput afterwards reports that the screen can
  // be left, with the outcome in result.
  EXPECT_TRUE(s->HandleInput());
  EXPECT_EQ(s->result, 1);
  EXPECT_EQ(GCareer.deck[0], 0);
  EXPECT_EQ(GCareer.deckSet[0], 0);
  EXPECT_EQ(EquipMemory[0], 0);
  EXPECT_EQ(EquipMemory[2], 0);
  EXPECT_EQ(EquipMemory[4], 0);
  delete s;
}

TEST_F(EquipSelectTest, BuyingADeckThroughTheDialog) {
  Career_GetProgress(0)->moneyToSpend = 600;
  CEquipSelect* s = new CEquipSelect();
  Frames(s, 2);
  Press(0, PAD_RIGHT);
  // The chosen deck changes as the barrel turns, so the turn gets time to finish before the choice
  // is read.
  Frames(s, 30);
  ASSERT_EQ(GEquipDeck, 1);
  EXPECT_EQ(s->cashWindow->cost->target, 250);
  Press(0, PAD_CROSS);
  s->Update();
  // Cross on a deck that is not owned but can be bought asks first, where on an owned deck it
  // would accept.
  ASSERT_TRUE(s->dialogOpen);
  EXPECT_FALSE(s->done);
  // Back while the dialog is open answers the dialog alone.
  Press(0, PAD_TRIANGLE);
  // False means that the screen stays open although the back button was pressed.
  EXPECT_FALSE(s->HandleInput());
  s->Update();
  EXPECT_FALSE(s->dialogOpen);
  EXPECT_FALSE(Equip_OwnsDeck(0, 1));

  Press(0, PAD_CROSS);
  s->Update();
  ASSERT_TRUE(s->dialogOpen);
  // Entry 1 is the yes answer; its highlight is checked so that the next cross is sure to confirm.
  s->dialog->Select(1);
  ASSERT_TRUE(s->dialog->yesItem->highlighted);
  Press(0, PAD_CROSS);
  s->Update();
  EXPECT_FALSE(s->dialogOpen);
  EXPECT_TRUE(Equip_OwnsDeck(0, 1));
  // 600 less the price of 250.
  EXPECT_EQ(Career_GetProgress(0)->moneyToSpend, 350);
  // The purchase must reach the carousel's own lock flag as well as the career, or the bought deck
  // would keep the default picture.
  EXPECT_FALSE(s->arrows->carousel->sets[0].decks[1]->locked);
  // Buying does not accept the deck; that takes another cross.
  EXPECT_FALSE(s->done);
  Press(0, PAD_CROSS);
  s->Update();
  EXPECT_TRUE(s->done);
  EXPECT_EQ(GCareer.deck[0], 1);
  delete s;
}

TEST_F(EquipSelectTest, OutsideACareerAnUnownedDeckCannotBeChosen) {
  GEquipCanBuy = 0;
  // Money is plentiful, so the refusal below can only come from buying being switched off.
  Career_GetProgress(0)->moneyToSpend = 5000;
  CEquipSelect* s = new CEquipSelect();
  EXPECT_EQ(s->cashWindow->targetX, -180);
  Frames(s, 2);
  Press(0, PAD_LEFT);
  Frames(s, 40);
  // Left from deck 0 wraps to the last of the eight.
  ASSERT_EQ(GEquipDeck, 7);
  EXPECT_STREQ(Name(s), "unlock in career mode");
  Press(0, PAD_CROSS);
  s->Update();
  EXPECT_FALSE(s->dialogOpen);
  EXPECT_FALSE(s->done);
  EXPECT_EQ(Career_GetProgress(0)->moneyToSpend, 5000);
  delete s;
}

TEST_F(EquipSelectTest, AnotherCharactersUnownedDeckNamesThatCharacter) {
  // Sharing the picture name of row 0 adds row 3 to the barrel as a second set, which the down
  // button can then reach.
  GSkaterProfiles[3].decks[0].picture = "q9dra0.bmp";
  CEquipSelect* s = new CEquipSelect();
  Frames(s, 2);
  Press(0, PAD_DOWN);
  Frames(s, 30);
  ASSERT_EQ(GEquipDeckSet, 3);
  EXPECT_STREQ(Name(s), "ik deck 0");  // deck 0 of every set is owned
  Press(0, PAD_RIGHT);
  Frames(s, 30);
  char expected[32];
  char first[16];
  Equip_FirstName(3, first, sizeof(first));
  snprintf(expected, sizeof(expected), "unlock with %s", first);
  EXPECT_STREQ(Name(s), expected);
  // With 5000 to spend, the price is not what stops the purchase: the deck belongs to another
  // character's set.
  Career_GetProgress(0)->moneyToSpend = 5000;
  Press(0, PAD_CROSS);
  s->Update();
  EXPECT_FALSE(s->dialogOpen);
  EXPECT_FALSE(s->done);
  delete s;
}

TEST_F(EquipSelectTest, CircleSwitchesToTrucksAndTheBarsShowTheTrucks) {
  CEquipSelect* s = new CEquipSelect();
  Frames(s, 2);
  Press(0, PAD_CIRCLE);
  s->Update();
  EXPECT_EQ(s->activePanel, 1);
  // The two prompts are moved to separate heights with the switch, and the cash window slides away
  // because trucks are not bought.
  EXPECT_EQ(s->prompts[2]->targetY, 280);
  EXPECT_EQ(s->prompts[5]->targetY, 220);
  EXPECT_EQ(s->cashWindow->targetX, -180);
  Press(0, PAD_RIGHT);
  Frames(s, 2);
  // The truck choice starts at 1, so one step right makes it 2; it is written to the career at
  // once, without accepting.
  EXPECT_EQ(GCareer.truckTightness[0], 2);
  // The fourth bar takes its value from the truck choice here, and the direct query below must
  // agree with it.
  EXPECT_EQ(s->dotsElement->bars[3]->value, 5);
  EXPECT_EQ(Equip_DeckStat(3, 0, 0), 5);
  Press(0, PAD_CIRCLE);
  s->Update();
  EXPECT_EQ(s->activePanel, 0);
  EXPECT_EQ(s->cashWindow->targetX, 75);
  delete s;
}

TEST_F(EquipSelectTest, BarsPulseTowardTheNextPurchase) {
  CEquipSelect* s = new CEquipSelect();
  Frames(s, 2);
  // On an owned deck both ends of the pulse are equal, so the bar stands still.
  EXPECT_EQ(s->dotsElement->bars[0]->base, s->dotsElement->bars[0]->value);
  Press(0, PAD_RIGHT);
  Frames(s, 30);
  // One deck owned: the ratings of deck 0, pulsing up to deck 1's.
  EXPECT_EQ(s->dotsElement->bars[0]->base, GSkaterProfiles[0].decks[0].weight);
  EXPECT_EQ(s->dotsElement->bars[0]->value, GSkaterProfiles[0].decks[1].weight);
  delete s;
}

TEST_F(EquipSelectTest, FirstNameStopsAtTheBlankOrTenCharacters) {
  char out[16];
  Equip_FirstName(13, out, sizeof(out));
  EXPECT_STREQ(out, "Custom");
  // A row outside the table gives an empty string, so callers can still print the result.
  Equip_FirstName(-1, out, sizeof(out));
  EXPECT_STREQ(out, "");
}

}  // namespace
