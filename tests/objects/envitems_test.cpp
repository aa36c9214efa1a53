// Breaking environment items, the expanding ring and the level lights.
#include <gtest/gtest.h>

#include <vector>

#include "Pc/qvstub.h"
#include "core/util.h"
#include "objects/envitems.h"
#include "objects/gameobject.h"
#include "objects/glow.h"
#include "objects/item.h"
#include "render/model.h"
#include "tests/objects/bit_fixture.h"

using namespace bittest;

namespace {

// Checks that breaking an environment item follows its model's flags, then runs an expanding ring
// and a level light through their updates. Load builds a one-model file in memory, loads it into a
// region and makes its single item the whole EnviroItemChain; the break tests call it first
// because item, row and FirstFace depend on it. The ring and light tests load no model and work on
// the bit lists instead. TearDown clears the item chain and MechList before the base teardown, so
// neither global outlives the objects it points at.
class EnvItems : public BitTest {
 protected:
  CItem* item = nullptr;
  int row = -1;

  void TearDown() override {
    EnviroItemChain = nullptr;
    MechList = nullptr;
    BitTest::TearDown();
  }

  // One item of a model with a breakable textured triangle and a plain quad; on the chain.
  void Load(uint8_t modelFlags) {
    psxw::File f;
    f.palettes256 = {psxw::Palette{0x91, std::vector<uint16_t>(256, 0x7FFF)}};
    f.textures = {0x600};
    f.records = {psxw::TextureRecord{0, 256, 0x91, 0, 32, 32, {}}};
    psxw::Model m;
    m.checksum = 0xABC;
    m.flags = modelFlags;
    m.vertices = {{-20, 0, 0}, {20, 0, 0}, {0, -30, 0}, {-20, 0, 10}, {20, 0, 10}, {-20, -40, 10}, {20, -40, 10}};
    m.normals = {{0, 0, -4096}};
    psxw::Face tri;
    tri.flags = 0x0011;
    tri.vertex[0] = 0, tri.vertex[1] = 1, tri.vertex[2] = 2, tri.vertex[3] = 2;
    // A break clears this bit and sets 0x0001, so under the mask 0x0009 the flags go from 0x0008
    // to 0x0001.
    tri.flags2 = 0x0008;
    psxw::Face quad;
    quad.flags = 0x0001;
    quad.vertex[0] = 3, quad.vertex[1] = 4, quad.vertex[2] = 5, quad.vertex[3] = 6;
    m.faces = {tri, quad};
    f.models = {m};
    f.items = {psxw::Item{0, 100 << 12, 0, 200 << 12, 0}};
    row = qvtest::LoadPsxIntoRegion(psxw::Build(f), "env");
    ASSERT_GE(row, 0) << Log();
    item = &Regions[row].items[0];
    // A null link ends the chain after this one item, so an item is on the chain only if it is
    // this one.
    item->mNext = nullptr;
    EnviroItemChain = item;
  }
  SModelFace* FirstFace() { return Regions[row].models[0].get()->FirstFace(); }
  static int Count(CBit* head) {
    int n = 0;
    for (; head; head = head->mNext) n++;
    return n;
  }
};

// The refused calls come first, while the chunk list can still prove that they made no debris; the
// successful break changes the face's flags and has to be last.
TEST_F(EnvItems, ItemsOffTheChainOrWithoutAFaceDoNotBreak) {
  Load(0x08);
  EXPECT_EQ(Exp_BreakItem(nullptr, nullptr, 0xFFFF), 0);
  CItem* stray = new CItem;
  EXPECT_EQ(Exp_BreakItem(stray, FirstFace(), 0xFFFF), 0);
  delete stray;
  // A model that does not break whole breaks only the face it is given.
  EXPECT_EQ(Exp_BreakItem(item, nullptr, 0xFFFF), 0);
  EXPECT_EQ(Count(ChunkBitList), 0);
  // A count of 0 does not stop a single-face break, whereas a model that breaks whole refuses even
  // 3.
  EXPECT_NE(Exp_BreakItem(item, FirstFace(), 0), 0);
  EXPECT_GT(Count(ChunkBitList), 0);
  EXPECT_EQ(FirstFace()->flags2 & 0x0009, 0x0001);  // marked broken
  EXPECT_EQ(item->mRenderFlags & ITEM_HIDE, 0);
}

TEST_F(EnvItems, AModelThatBreaksWholeNeedsTheFullCount) {
  Load(0x08 | MF_BREAKS_WHOLE);
  EXPECT_EQ(Exp_BreakItem(item, FirstFace(), 3), 0);
  EXPECT_EQ(Count(ChunkBitList), 0);
  // Finds the item through its model's checksum, with no face given; the whole item is then
  // hidden, while a single-face break leaves it visible.
  EXPECT_EQ(Exp_BreakItemByChecksum(0xABC, 0xFFFF), 1);
  EXPECT_GT(Count(ChunkBitList), 0);
  EXPECT_EQ(item->mRenderFlags & ITEM_HIDE, ITEM_HIDE);
  EXPECT_EQ(Exp_BreakItemByChecksum(0x123, 0xFFFF), 0);
}

TEST_F(EnvItems, ASpooledOutRegionIsReportedAndTheBreakGoesOn) {
  Load(0x08 | MF_BREAKS_WHOLE);
  // The state is changed only after loading, so the item and model data are still there for the
  // break to use while the region claims to be loading.
  Regions[row].state = REGION_LOADING;
  EXPECT_EQ(Exp_BreakItem(item, nullptr, 0xFFFF), 1);
  EXPECT_NE(Log().find("Eh? Env item spooled out??"), std::string::npos);
}

// The radius grows by 5 an update up to 45, so the ring dies on update 45 / 5 = 9. By then the
// fade is (0 << 8) / 45 = 0 and the colour is black, but the semi-transparent bit must survive the
// fading.
TEST_F(EnvItems, ARingGrowsFadesClosesAndDiesAtItsMaximum) {
  const CVector centre = V(10, -5, 20);
  CExpandingRing* ring = new CExpandingRing(centre, 45, 221, 238, 255, 12, 5);
  ASSERT_EQ(PolyLineList, ring);
  EXPECT_EQ(ring->mSegments[0].colour & 0x00FFFFFFu, 0xFFEEDDu);
  EXPECT_EQ(ring->mSegments[0].colour & POLY_SEMITRANS, POLY_SEMITRANS);
  EXPECT_EQ(ring->mSegments[11].point, centre);
  int updates = 0;
  // The limit of 20 ends the loop even if the ring never dies.
  while (!ring->mDead && updates < 20) {
    ring->Update();
    updates++;
    if (updates == 1) {
      // Radius 5: fade (40 << 8) / 45 = 227.
      EXPECT_EQ(ring->mSegments[3].colour & 0xFF, (227u * 221) >> 8);
      // Segment i ends i + 1 steps past the start angle, so segment 3 is 4 * 341 = 1364 on. Twelve
      // such steps make 4092, not a full 4096, which is why the last segment is checked against
      // mStart.
      const int32_t a = ring->mStartAngle + 4 * (4096 / 12);
      EXPECT_EQ(ring->mSegments[3].point.x, centre.x + (((Qvstub_FixedCos(a) * 5) / 4096) << 12));
      EXPECT_EQ(ring->mSegments[3].point.z, centre.z + (((Qvstub_FixedSin(a) * 5) / 4096) << 12));
      EXPECT_EQ(ring->mSegments[3].point.y, centre.y);
    }
  }
  EXPECT_EQ(updates, 9);
  EXPECT_EQ(ring->mRadius, 45);
  EXPECT_EQ(ring->mSegments[5].colour & 0x00FFFFFFu, 0u);
  EXPECT_EQ(ring->mSegments[5].colour & POLY_SEMITRANS, POLY_SEMITRANS);
  EXPECT_EQ(ring->mSegments[11].point, ring->mStart);
  // Update only marks the ring dead; this call takes it off the list.
  Bit_DeleteDead();
  EXPECT_EQ(PolyLineList, nullptr);
}

TEST_F(EnvItems, ALightGlowsOnlyWhileTheFirstSkaterIsInRange) {
  CGameObject& skater = *new CGameObject;
  MechList = &skater;
  CLevelLight* light = new CLevelLight(V(0, 0, 0), 7, 1000, 50, 20, 64, 1, 2, 3, 4, 5, 6);
  // 666 + 666 / 2 = 999 by the approximate measure.
  skater.mPos[0] = 666 << 12;
  // The negative z shows that the measure uses absolute distances: the larger one plus half the
  // smaller.
  skater.mPos[2] = -(666 << 12);
  light->Update();
  ASSERT_NE(light->mGlow, nullptr);
  EXPECT_EQ(light->mGlow->mProtected, 1);
  EXPECT_EQ(light->mGlow->mStartAngle, 999 * 10 / 16);
  EXPECT_EQ(Count(GlowList), 1);
  // Exactly 1000 units is already out of range, while 999 was still inside.
  skater.mPos[0] = 1000 << 12;
  skater.mPos[2] = 0;
  light->Update();
  EXPECT_EQ(light->mGlow, nullptr);
  EXPECT_EQ(Count(GlowList), 0);
  skater.mPos[0] = 10 << 12;
  light->Update();
  EXPECT_NE(light->mGlow, nullptr);
  // The skater stays 10 units away, so only mActive can remove the glow here.
  light->mActive = 0;
  light->Update();
  EXPECT_EQ(light->mGlow, nullptr);
  light->mActive = 1;
  light->Update();
  EXPECT_NE(light->mGlow, nullptr);
  delete light;  // its glow goes with it
  EXPECT_EQ(Count(GlowList), 0);
  EXPECT_EQ(LevelLightCount, 0);
  MechList = nullptr;
  delete &skater;
}

}  // namespace
