// Background objects: the model taken from the track file, their size and flags, indices in
// creation order that deletion does not renumber, showing and hiding by index, the count's
// assertion, and the turning sky.
#include <gtest/gtest.h>

#include <cstring>

#include "core/spool.h"
#include "core/spoolqueue.h"
#include "objects/background.h"
#include "objects/trigcmd.h"
#include "tests/objects/objects_fixture.h"
#include "tests/support/psxsupport.h"
#include "tools/psxwriter.h"

using namespace objtest;

namespace {

// Checks CBackground against a small track file built in memory. SetUp gives each test an empty
// spool, a count of 0 and the track name "sky", which is also the region name LoadTrack uses, so a
// background made after LoadTrack can find its model there. The tests share the globals
// BackgroundList and BackgroundCount; TearDown empties the one and zeroes the other.
class BackgroundTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    pSpoolTextureTable = &SpoolHeadlessTextureTable;
    Spool_Reset();
    BackgroundCount = 0;
    std::strcpy(GTrackName, "sky");
  }
  void TearDown() override {
    // The next object is read before the delete, because o cannot be followed afterwards.
    for (CGameObject* o = BackgroundList; o;) {
      CGameObject* next = Obj_Next(o);
      delete o;
      o = next;
    }
    // Set outright, since the test that deletes with a count of zero leaves -1 here.
    BackgroundCount = 0;
    GTrackName[0] = 0;
    Spool_Reset();
    ObjectsTest::TearDown();
  }
  // A track file "sky" of three models.
  int LoadTrack() {
    psxw::File f;
    // The order matters: 0x300 comes third, so its model number is 2.
    for (uint32_t c : {0x100u, 0x200u, 0x300u}) {
      psxw::Model m;
      m.checksum = c;
      m.vertices = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
      f.models.push_back(m);
    }
    return qvtest::LoadPsxIntoRegion(psxw::Build(f), "sky");
  }
};

TEST_F(BackgroundTest, TheModelComesFromTheTrackFileAtThreeTimesItsSize) {
  const int row = LoadTrack();
  ASSERT_GE(row, 0) << Log();
  CBackground* b = new CBackground(0x300, 99);
  EXPECT_EQ(b->mRegion, row);
  EXPECT_EQ(b->mModel, 2);
  // With 12 fraction bits 0x1000 is 1.0, so 0x3000 is 3.0.
  EXPECT_EQ(b->mScale[0], 0x3000);
  EXPECT_EQ(b->mScale[1], 0x3000);
  EXPECT_EQ(b->mScale[2], 0x3000);
  EXPECT_EQ(b->mRenderFlags & (ITEM_SCALED | ITEM_ANIMATED), ITEM_SCALED);
  EXPECT_EQ(b->mStateFlags & (OBJ_SUSPENDABLE | OBJ_SEEDABLE), 0);
  EXPECT_EQ(BackgroundList, b);
  EXPECT_EQ(Log().find("ASSERT"), std::string::npos) << Log();
}

TEST_F(BackgroundTest, IndicesFollowCreationAndShowHideActsOnTheNewest) {
  CBackground* a = new CBackground(0, 0);
  CBackground* b = new CBackground(0, 0);
  CBackground* c = new CBackground(0, 0);
  EXPECT_EQ(a->mIndex, 0);
  EXPECT_EQ(b->mIndex, 1);
  EXPECT_EQ(c->mIndex, 2);
  EXPECT_EQ(BackgroundCount, 3);
  delete a;  // the others keep their indices
  EXPECT_EQ(b->mIndex, 1);
  EXPECT_EQ(c->mIndex, 2);
  // Three made and one deleted leave a count of 2, which becomes d's index although c still holds
  // it.
  CBackground* d = new CBackground(0, 0);  // shares index 2 with c
  EXPECT_EQ(d->mIndex, 2);
  EXPECT_EQ(Background_Hide(2), d);
  EXPECT_EQ(d->mRenderFlags & ITEM_HIDE, ITEM_HIDE);
  EXPECT_EQ(c->mRenderFlags & ITEM_HIDE, 0);
  EXPECT_EQ(Background_Show(2), d);
  EXPECT_EQ(d->mRenderFlags & ITEM_HIDE, 0);
  EXPECT_EQ(Background_Hide(7), nullptr);
  // Index 0 belonged to a, which is deleted, and no later object took it over.
  EXPECT_EQ(Background_Show(0), nullptr);
}

TEST_F(BackgroundTest, DeletingWithACountOfZeroIsReported) {
  CBackground* a = new CBackground(0, 0);
  // Puts the count out of step with the list, which still holds a.
  BackgroundCount = 0;
  delete a;
  EXPECT_NE(Log().find("Background index error"), std::string::npos);
  EXPECT_EQ(BackgroundCount, -1);
  EXPECT_EQ(BackgroundList, nullptr);
}

TEST_F(BackgroundTest, TheDisplayPassTurnsTheSky) {
  CBackground* b = new CBackground(0, 0);
  b->mAngularVelocity = CShortVector{0, 3, -1};
  b->mAngles[1] = 4094;
  DisplayObjectList(&BackgroundList);
  DisplayObjectList(&BackgroundList);
  // Two passes add 3 each: 4094 + 3 + 3 = 4100, where a wrap at 4096 would give 4.
  EXPECT_EQ(b->mAngles[1], 4100);  // nothing wraps the angles here
  EXPECT_EQ(b->mAngles[2], -2);
}

}  // namespace
