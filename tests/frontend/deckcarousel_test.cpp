// The barrel of decks, its background loader and the truck selector.
#include "frontend/deckcarousel.h"

#include <gtest/gtest.h>

#include "Pc/hostfile.h"
#include "frontend/equipselect.h"
#include "modes/career.h"
#include "objects/item.h"
#include "skater/skatermanager.h"
#include "tests/frontend/equip_fixture.h"
#include "tests/frontend/frontfixture.h"

namespace {

using qvfront::FrontTest;

// Fixture for tests that drive the panels directly, without the equipment screen around them. Some
// tests overwrite deck pictures in the global profile table, so the pointers are saved before each
// test and put back after it; otherwise later tests would see brands shared that should not be.
class CarouselTest : public FrontTest {
 protected:
  const char* savedPictures[NUM_SKATERS] = {};

  void SetUp() override {
    FrontTest::SetUp();
    // Deck 0's picture is the one field of a row that these tests change, so it alone is saved.
    for (int i = 0; i < NUM_SKATERS; i++) savedPictures[i] = GSkaterProfiles[i].decks[0].picture;
    qvequip::ResetEquipment();
  }
  void TearDown() override {
    for (int i = 0; i < NUM_SKATERS; i++) GSkaterProfiles[i].decks[0].picture = savedPictures[i];
    FrontTest::TearDown();
  }
  // The pack again, with deck pictures of row 0 and the default picture in it.
  void WriteDeckPictures(int count) {
    // The default picture goes in whatever the count, so a count of 0 gives a pack in which each
    // deck picture is missing but the fallback still loads.
    std::vector<qvtest::PackFile> files = {{"data/", "INGAME1.FNT", qvfront::MenuFontFile()},
                                           {"data/", "Q9D__00Z.BMP", qvfront::Picture(8, 8)}};
    for (int k = 0; k < count; k++) {
      char name[16];
      snprintf(name, sizeof(name), "Q9DRA%d.BMP", k);
      files.push_back({"data/", name, qvfront::Picture(8, 8)});
    }
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage(files));
    // The file is rewritten first, then the old pack is dropped and the file layer started again.
    // A carousel has to be constructed after this call to find the new pictures.
    PCunloadPack();
    FileIO_Init();
  }
  static void Frames(CSlidingPanel* panel, int n) {
    for (int i = 0; i < n; i++) panel->Update();
  }
};

TEST_F(CarouselTest, PanelSlidesInOutAndBackWhenReactivated) {
  CSlidingPanel* panel = new CSlidingPanel();
  EXPECT_EQ(panel->state, CSlidingPanel::HIDDEN);
  EXPECT_EQ(panel->offset, 600);
  panel->Show(1);
  EXPECT_EQ(panel->state, CSlidingPanel::SLIDING_IN);
  Frames(panel, 10);
  // Ten frames cover 550 of the 600, and the eleventh stops on exactly 0 instead of running past
  // it.
  EXPECT_EQ(panel->offset, 50);
  panel->Update();
  EXPECT_EQ(panel->offset, 0);
  EXPECT_EQ(panel->state, CSlidingPanel::SHOWN);

  panel->Show(0);
  EXPECT_EQ(panel->state, CSlidingPanel::SLIDING_OUT);
  EXPECT_EQ(panel->target, -600);
  Frames(panel, 30);
  EXPECT_EQ(panel->state, CSlidingPanel::HIDDEN);
  // The slide out heads for -600, but the hidden panel is parked at +600 again, so its next
  // entrance starts from the same side as the first.
  EXPECT_EQ(panel->offset, 600);
  EXPECT_EQ(panel->active, 0);

  // Made active again while sliding out: it resets and slides straight in.
  panel->Show(1);
  // Eleven frames bring the panel fully in; three frames of sliding out then leave it partway,
  // which is where the new activation has to catch it.
  Frames(panel, 11);
  panel->Show(0);
  Frames(panel, 3);
  panel->Show(1);
  Frames(panel, 30);
  EXPECT_EQ(panel->state, CSlidingPanel::SHOWN);
  EXPECT_EQ(panel->offset, 0);
  EXPECT_EQ(panel->active, 1);
  delete panel;
}

TEST_F(CarouselTest, OwnBrandOnlyGivesOneSetAndIgnoresUpDown) {
  CDeckCarousel* c = new CDeckCarousel();
  EXPECT_EQ(c->setCount, 1);
  EXPECT_EQ(c->singleSet, 1);
  EXPECT_EQ(c->sets[0].count, 8);
  EXPECT_FALSE(c->sets[0].decks[0]->locked);
  EXPECT_TRUE(c->sets[0].decks[1]->locked);
  // Directions are passed as numbers: 0 is right, 1 up, 2 left and 3 down. With a single set
  // neither up nor down may move the vertical target.
  c->HandleInput(1);
  c->HandleInput(3);
  EXPECT_EQ(c->targetY, 0);
  EXPECT_TRUE(Logged("skater is 0, current set is 0"));
  delete c;
}

TEST_F(CarouselTest, SharedBrandRowsBecomeSetsAndTheRememberedSetIsCurrent) {
  // Giving rows 3 and 7 the picture name of row 0 is what makes them count as the same brand, so
  // both join the barrel as extra sets.
  GSkaterProfiles[3].decks[0].picture = "q9dra0.bmp";
  GSkaterProfiles[7].decks[0].picture = "q9dra0.bmp";
  // The remembered set is a profile row, not an index into sets: row 7 has to be found as index 2
  // here.
  GEquipDeckSet = 7;
  GEquipDeck = 5;
  CDeckCarousel* c = new CDeckCarousel();
  ASSERT_EQ(c->setCount, 3);
  EXPECT_EQ(c->sets[0].row, 0);
  EXPECT_EQ(c->sets[1].row, 3);
  EXPECT_EQ(c->sets[2].row, 7);
  EXPECT_EQ(c->currentSet, 2);
  // Sets lie 2000 apart vertically, so index 2 starts at 2 x 2000 = 4000 with no scrolling on
  // entry.
  EXPECT_EQ(c->currentY, 4000);
  EXPECT_EQ(c->singleSet, 0);
  // The first update writes the current choice to the globals, and must not replace the remembered
  // deck 5 with deck 0.
  c->Update();
  EXPECT_EQ(GEquipDeckSet, 7);
  EXPECT_EQ(GEquipDeck, 5);

  // Down from the last set wraps to the first: the barrel scrolls on, then jumps back a lap.
  c->HandleInput(3);
  for (int i = 0; i < 40; i++) c->Update();
  EXPECT_EQ(c->currentSet, 0);
  // Three sets make a lap of 6000: the scroll runs from 4000 up to 6000, which is then brought
  // back to 0.
  EXPECT_EQ(c->currentY, 0);
  EXPECT_EQ(GEquipDeckSet, 0);
  EXPECT_EQ(GEquipDeck, 0);  // the first set's remembered deck
  // Up again: the last set comes back with its remembered deck.
  c->HandleInput(1);
  for (int i = 0; i < 40; i++) c->Update();
  EXPECT_EQ(GEquipDeckSet, 7);
  EXPECT_EQ(GEquipDeck, 5);
  delete c;
}

TEST_F(CarouselTest, CreatedSkaterGetsItsOwnTwentyAndThirteenOtherSets) {
  GEquipSkater = 13;
  CDeckCarousel* c = new CDeckCarousel();
  ASSERT_EQ(c->setCount, 14);
  // The skater's own row comes first and the others follow in table order, so row 12 ends up last,
  // at index 13.
  EXPECT_EQ(c->sets[0].row, 13);
  EXPECT_EQ(c->sets[0].count, 20);
  EXPECT_EQ(c->sets[13].row, 12);
  // A created skater starts with ten decks owned, indices 0 to 9, which makes index 10 the first
  // locked one.
  EXPECT_FALSE(c->sets[0].decks[9]->locked);
  EXPECT_TRUE(c->sets[0].decks[10]->locked);
  EXPECT_FALSE(c->sets[1].decks[0]->locked);
  c->Update();
  // 14 x 8 + 12 pictures: only the 24 nearest are listed for loading.
  EXPECT_EQ(c->spool.nodes.size(), size_t(20 + 13 * 8));
  // The node list itself keeps all 20 + 104 = 124 pictures; cutOff marks where the part beyond the
  // capacity begins, so it must be set here.
  ASSERT_NE(c->spool.cutOff, nullptr);
  delete c;
}

TEST_F(CarouselTest, TurningRightFromSlotFourEndsAtSlotZeroGoingForward) {
  CDeckCarousel* c = new CDeckCarousel();
  c->Update();
  for (int i = 0; i < 4; i++) {
    c->HandleInput(0);
    for (int f = 0; f < 30; f++) c->Update();
  }
  EXPECT_EQ(c->currentSlot, 4);
  // A full turn is 4096 and the barrel has five slots, each about 819.2 wide, so slot 4 stands at
  // 3276.8, rounded to 3277.
  EXPECT_EQ(c->currentAngle, 3277);
  EXPECT_EQ(GEquipDeck, 4);
  c->HandleInput(0);
  EXPECT_EQ(c->targetSlot, 0);
  // The target is a full 4096 rather than 0, because aiming at 0 from 3277 would turn the barrel
  // back through four slots.
  EXPECT_EQ(c->targetAngle, 4096);
  int last = c->currentAngle;
  bool forward = true;
  for (int f = 0; f < 30; f++) {
    c->Update();
    // The one drop allowed is the wrap from about 4096 to about 0, which lands below 1000. A fall
    // that stays above 1000 means the barrel turned backward.
    if (c->currentAngle < last && c->currentAngle > 1000) forward = false;
    last = c->currentAngle;
  }
  EXPECT_TRUE(forward);
  EXPECT_EQ(c->currentAngle, 0);
  EXPECT_EQ(c->targetAngle, 0);
  EXPECT_EQ(c->currentSlot, 0);
  // Slots and decks are counted separately: five steps right return to slot 0, but with eight
  // decks in the set that face now carries deck 5.
  EXPECT_EQ(GEquipDeck, 5);
  // Left from slot 0 turns backward to slot 4.
  c->HandleInput(2);
  // That is -819, one slot width below 0; once the turn ends the angle is brought back into range
  // as 3277.
  EXPECT_EQ(c->targetAngle, 3277 - 4096);
  for (int f = 0; f < 30; f++) c->Update();
  EXPECT_EQ(c->currentSlot, 4);
  EXPECT_EQ(c->currentAngle, 3277);
  EXPECT_EQ(GEquipDeck, 4);
  // The five instances follow the barrel's angle, one slot width apart.
  EXPECT_EQ(c->items[1]->mAngles[1], (3277 - 819) & 4095);
  delete c;
}

TEST_F(CarouselTest, PictureLoadsInTheBackgroundAndReplacesTheDefaultOnItsFace) {
  WriteDeckPictures(8);
  // Each of the eight bits owns one deck, so no lock can hold back a picture and only loading
  // decides what is shown.
  Career_GetProgress(0)->decksOwned = 0xFF;
  CDeckCarousel* c = new CDeckCarousel();
  ASSERT_NE(c->defaultPicture, nullptr);
  CDeckImage* front = c->sets[0].decks[0];
  c->Update();
  // First frame: the face shows the default picture, the load of the nearest deck is started.
  EXPECT_TRUE(front->onFace);
  EXPECT_EQ(c->spool.state, CDeckSpoolList::LOADING);
  // The frame limit ends the loop if the loader never becomes idle, so the test fails instead of
  // hanging.
  for (int i = 0; i < 20 && c->spool.state != CDeckSpoolList::IDLE; i++) c->Update();
  EXPECT_EQ(c->spool.state, CDeckSpoolList::IDLE);
  // Loading covers the whole set, including decks that have no face at the moment.
  for (int k = 0; k < 8; k++) EXPECT_TRUE(c->sets[0].decks[k]->loaded) << k;
  EXPECT_TRUE(front->showing);
  // A deck off the faces is not shown.
  EXPECT_FALSE(c->sets[0].decks[4]->onFace);
  delete c;
}

TEST_F(CarouselTest, LockedDeckKeepsTheDefaultPictureUntilUnlocked) {
  WriteDeckPictures(8);
  CDeckCarousel* c = new CDeckCarousel();
  CDeckImage* second = c->sets[0].decks[1];
  for (int i = 0; i < 20; i++) c->Update();
  EXPECT_TRUE(second->loaded);
  EXPECT_TRUE(second->onFace);
  // Being loaded and on a face is not enough: the lock alone keeps this picture back.
  EXPECT_FALSE(second->showing);
  c->UnlockDeck(0, 1);
  // The unlocked picture is checked after another update, which is when the faces get their
  // pictures.
  c->Update();
  EXPECT_TRUE(second->showing);
  delete c;
}

TEST_F(CarouselTest, MissingPicturesAreSkippedWithoutStoppingTheLoader) {
  WriteDeckPictures(0);  // only the default picture
  CDeckCarousel* c = new CDeckCarousel();
  for (int i = 0; i < 5; i++) c->Update();
  EXPECT_EQ(c->spool.state, CDeckSpoolList::IDLE);
  EXPECT_TRUE(c->sets[0].decks[0]->missing);
  EXPECT_TRUE(Logged("file q9dra0.bmp not found"));
  delete c;
}

TEST_F(CarouselTest, SpoolListOrdersByKeyKeepingInsertionOrderAndCutsAtCapacity) {
  CDeckSpoolList list;
  std::vector<CDeckImage*> images;
  // Each pair is the distance in the set, then the distance of the set. One set away ranks the
  // same as two decks away, so the keys are 2, 2, 1, 0 and 2.
  const int keys[][2] = {{2, 0}, {0, 1}, {1, 0}, {0, 0}, {2, 0}};
  for (auto& k : keys) {
    CDeckImage* image = new CDeckImage("none.bmp", nullptr, 0, false);
    image->distanceInSet = static_cast<uint8_t>(k[0]);
    image->distanceOfSet = static_cast<uint8_t>(k[1]);
    images.push_back(image);
    list.Insert(image);
  }
  ASSERT_EQ(list.nodes.size(), 5u);
  EXPECT_EQ(list.nodes[0], images[3]);
  EXPECT_EQ(list.nodes[1], images[2]);
  EXPECT_EQ(list.nodes[2], images[0]);  // key 2, inserted before the other key 2s
  EXPECT_EQ(list.nodes[3], images[1]);
  EXPECT_EQ(list.nodes[4], images[4]);
  list.capacity = 3;
  uint8_t* block = static_cast<uint8_t*>(Mem_Alloc(16, 1, 1, nullptr));
  // The image takes over the block, and the cut below releases it, so the test must not free it
  // itself.
  images[4]->SetData(block, 16);
  list.state = CDeckSpoolList::REBUILDING;  // no loading started by the cut
  list.current = images[3];
  // This imitates a picture taken out of the list for loading. Images 2, 0, 1 and 4 remain, and
  // with a capacity of 3 the fourth of them, images[4], is the cut-off.
  list.nodes.erase(list.nodes.begin());
  list.Cut();
  EXPECT_EQ(list.nodes[0], images[3]);  // the picture being loaded goes back in front
  EXPECT_EQ(list.cutOff, images[4]);
  EXPECT_FALSE(images[4]->loaded);  // beyond the capacity: freed
  list.state = CDeckSpoolList::IDLE;
  list.Clear();
  // The list only refers to the images; they belong to the test and are deleted after the list has
  // let go of them.
  for (CDeckImage* image : images) delete image;
}

TEST_F(CarouselTest, TruckFlipsToTheLatestChoiceAndWritesTheTruckByte) {
  GCareer.truckTightness[0] = 0;
  CTruckSelector* t = new CTruckSelector();
  EXPECT_EQ(t->singleSet, 1);
  t->Update();
  EXPECT_EQ(GCareer.truckTightness[0], 1);  // Medium on entry
  for (int i = 0; i < 200; i++) t->Update();
  // The spin is kept within one turn centred on 0, so it cannot grow however long the truck is
  // left turning.
  EXPECT_GE(t->spin, -2048);
  EXPECT_LT(t->spin, 2048);

  t->HandleInput(0);
  EXPECT_EQ(t->choice, 2);
  EXPECT_EQ(t->truckState, CTruckSelector::STOPPING);
  // Each wait is limited to 100 frames, so a state that is never reached fails the check after the
  // loop instead of hanging the test.
  int guard = 0;
  while (t->truckState != CTruckSelector::FLIPPING && guard++ < 100) t->Update();
  ASSERT_EQ(t->truckState, CTruckSelector::FLIPPING);
  EXPECT_EQ(t->lift, 5);
  t->Update();
  // Changed again during the flip: wraps to Tight, the cycle is not restarted.
  t->HandleInput(0);
  EXPECT_EQ(t->choice, 0);
  EXPECT_EQ(t->truckState, CTruckSelector::FLIPPING);
  guard = 0;
  while (t->truckState == CTruckSelector::FLIPPING && guard++ < 100) t->Update();
  // The flip began for choice 2, but the truck shown at its end is the choice current by then, 0.
  EXPECT_EQ(t->shown, 0);
  EXPECT_EQ(t->flip, 0);
  guard = 0;
  while (t->truckState != CTruckSelector::SPINNING && guard++ < 100) t->Update();
  EXPECT_EQ(t->lift, -75);
  t->Update();
  EXPECT_EQ(GCareer.truckTightness[0], 0);
  // Left from 0 wraps the other way, to the last of the three choices.
  t->HandleInput(2);
  EXPECT_EQ(t->choice, 2);
  delete t;
}

TEST_F(CarouselTest, ArrowsDrawWithoutUpDownForASingleSetAndSwitchPanels) {
  CEquipArrows* arrows = new CEquipArrows(370, 112);
  EXPECT_EQ(arrows->carousel->active, 1);
  EXPECT_EQ(arrows->trucks->active, 0);
  // A slide takes 11 frames, so 12 leave one to spare.
  for (int i = 0; i < 12; i++) arrows->Update();
  EXPECT_EQ(arrows->carousel->state, CSlidingPanel::SHOWN);
  arrows->Draw(0, 0);
  EXPECT_EQ(arrows->blink, 39);
  arrows->SetActivePanel(1);
  arrows->HandleInput(0);
  // Only the active panel gets the input: the trucks step from 1 to 2 while the carousel's target
  // slot stays at 0.
  EXPECT_EQ(arrows->trucks->choice, 2);
  EXPECT_EQ(arrows->carousel->targetSlot, 0);
  for (int i = 0; i < 12; i++) arrows->Update();
  EXPECT_EQ(arrows->carousel->state, CSlidingPanel::HIDDEN);
  EXPECT_EQ(arrows->trucks->state, CSlidingPanel::SHOWN);
  delete arrows;
}

TEST_F(CarouselTest, DeckPricesGrowWithOwnedDecks) {
  Career_Reset();
  // The price is 250 for each deck already owned: one at the start gives 250, and two after the
  // purchase give 500.
  EXPECT_EQ(Equip_DeckPrice(0), 250);
  Career_GetProgress(0)->moneyToSpend = 300;
  GEquipSkater = 0;
  EXPECT_TRUE(Equip_CanBuyDeck(0, 1));
  EXPECT_FALSE(Equip_CanBuyDeck(1, 1));  // another character's set
  Equip_BuyDeck(0, 1);
  EXPECT_TRUE(Equip_OwnsDeck(0, 1));
  EXPECT_EQ(Career_GetProgress(0)->moneyToSpend, 50);
  EXPECT_EQ(Equip_DeckPrice(0), 500);
  // The purchase left 50, and the next deck costs 500.
  EXPECT_FALSE(Equip_CanBuyDeck(0, 2));
  // A created skater owns ten: the eleventh costs 250; with eight or fewer, nothing.
  EXPECT_EQ(Equip_DeckPrice(13), 250);
  Career_GetProgress(13)->decksOwned = 0xFF;
  EXPECT_EQ(Equip_DeckPrice(13), 0);
  // A set number outside the profile table counts as not owned.
  EXPECT_FALSE(Equip_OwnsDeck(40, 0));
}

}  // namespace
