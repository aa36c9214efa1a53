// The horizontal cull grid over a hand-built environment chain and zone bounds.
#include <gtest/gtest.h>

#include <vector>

#include "core/spool.h"
#include "objects/item.h"
#include "render/hcull.h"
#include "render/m3dzone.h"
#include "tests/support/psxsupport.h"

namespace {

class Hcull : public qvtest::SpoolTest {
 protected:
  std::vector<CItem*> items;
  int row = -1;

  void SetUp() override {
    qvtest::SpoolTest::SetUp();
    psxw::File f;
    psxw::Model m;
    m.vertices = {{0, 0, 0, 0}, {10, 0, 0, 0}, {0, 10, 0, 0}, {10, 10, 0, 0}};
    m.faces = {psxw::Face{}};
    m.radius = 20 << 12;
    psxw::Model big = m;
    big.radius = 70 << 12;
    f.models = {m, big};
    f.items = {psxw::Item{}};
    row = qvtest::LoadPsxIntoRegion(psxw::Build(f), "env");
    ASSERT_GE(row, 0);
    ZoneGrid.minX = 0;
    ZoneGrid.maxX = 4000 << 12;
    ZoneGrid.minZ = 0;
    ZoneGrid.maxZ = 4000 << 12;
    EnviroItemChain = nullptr;
  }
  void TearDown() override {
    EnviroItemChain = nullptr;
    for (CItem* o : items) delete o;
    qvtest::SpoolTest::TearDown();
  }
  // Appends an item at (x, y, z) whole units to the chain as it stands.
  CItem* Item(int32_t x, int32_t y, int32_t z, uint16_t model = 0) {
    CItem* o = new CItem;
    o->mRegion = static_cast<uint8_t>(row);
    o->mModel = model;
    o->mPos[0] = x << 12;
    o->mPos[1] = y << 12;
    o->mPos[2] = z << 12;
    if (items.empty()) EnviroItemChain = o;
    else items.back()->mNext = o;
    items.push_back(o);
    return o;
  }
  static std::vector<CItem*> Chain() {
    std::vector<CItem*> out;
    for (CItem* o = EnviroItemChain; o; o = o->mNext) out.push_back(o);
    return out;
  }
};

}  // namespace

TEST_F(Hcull, ItemsAreRelinkedByCellWithABoundingSpherePerCell) {
  CItem* a = Item(100, 0, 100);        // column 0, row 0: cell 0
  CItem* b = Item(3900, 0, 100);       // column 3, row 0: cell 12
  CItem* c = Item(200, 50, 300, 1);    // cell 0, the larger model
  CItem* d = Item(1500, -20, 2500);    // column 1, row 2: cell 6
  Hcull_Build();
  EXPECT_NE(Log().find("Shouldn't call me!!!"), std::string::npos);
  EXPECT_EQ(Log().find("object outside cull grid"), std::string::npos);
  // Cell order, the chain's order within a cell.
  EXPECT_EQ(Chain(), (std::vector<CItem*>{a, c, d, b}));
  EXPECT_EQ(HcullCells[0].first, a);
  EXPECT_EQ(HcullCells[0].count, 2);
  EXPECT_EQ(HcullCells[6].first, d);
  EXPECT_EQ(HcullCells[12].first, b);
  EXPECT_EQ(HcullCells[12].count, 1);
  // Cell 0: centre (150, 25, 200); half extents (50, 25, 100): root of 13125 is 114.
  EXPECT_EQ(HcullCells[0].centre[0], 150 << 12);
  EXPECT_EQ(HcullCells[0].centre[1], 25 << 12);
  EXPECT_EQ(HcullCells[0].centre[2], 200 << 12);
  EXPECT_EQ(HcullCells[0].radius, (70 << 12) + 4096 * 114);
  // One item: its own place, its model's radius.
  EXPECT_EQ(HcullCells[6].centre[1], -20 << 12);
  EXPECT_EQ(HcullCells[6].radius, 20 << 12);
  // Cells without items.
  for (int cell : {1, 5, 15}) {
    EXPECT_EQ(HcullCells[cell].count, 0);
    EXPECT_EQ(HcullCells[cell].first, nullptr);
    EXPECT_EQ(HcullCells[cell].radius, 0);
    for (int axis = 0; axis < 3; axis++) EXPECT_EQ(HcullCells[cell].centre[axis], HCULL_EMPTY_CENTRE);
  }
}

TEST_F(Hcull, AnItemPastTheGridIsReportedAndKeptInTheBorderCell) {
  CItem* inside = Item(3500, 0, 3500);  // cell 15
  CItem* past = Item(9000, 0, -100);    // column 9 -> 3, row 0: cell 12
  Hcull_Build();
  EXPECT_NE(Log().find("object outside cull grid"), std::string::npos);
  EXPECT_EQ(Chain(), (std::vector<CItem*>{past, inside}));
  EXPECT_EQ(HcullCells[12].first, past);
  EXPECT_EQ(HcullCells[15].first, inside);
  int total = 0;
  for (const SHcullCell& cell : HcullCells) total += cell.count;
  EXPECT_EQ(total, 2);
  // An empty chain leaves every cell empty.
  EnviroItemChain = nullptr;
  Hcull_Build();
  for (const SHcullCell& cell : HcullCells) EXPECT_EQ(cell.centre[0], HCULL_EMPTY_CENTRE);
}
