// The zone grid: built from the environment file's zone chunk, the cells a line visits
// (clipping, the walk, edges and corners), and hostile chunks refused.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "tests/render/colij_level.h"

using namespace colijtest;

namespace {

// A 4 x 4 grid of 512-unit cells with one small item in each cell, far below every test
// line, so that only the stamps show which cells a query visited.
psxw::File CellFile() {
  // The model and its checksum tie the items to a drawable shape; the zone tests themselves look
  // only at the items' places in the cell lists.
  psxw::File f;
  psxw::Model tile;
  AddFace(tile, {{0, 0, 0}, {0, 0, 8}, {8, 0, 8}, {8, 0, 0}}, kUp);
  FitBox(tile);
  tile.checksum = 0x7300E000u;
  f.models = {tile};
  psxw::ZoneGrid g;
  // 2048 units over 4 cells give the 512-unit cell that BuiltFromTheChunk expects; the << 12 puts
  // units into the 4096-per-unit fixed point.
  g.maxX = g.maxZ = 2048 << 12;
  g.cellsX = g.cellsZ = 4;
  g.cells.assign(4, std::vector<std::vector<int32_t>>(4));
  for (int z = 0; z < 4; z++)
    for (int x = 0; x < 4; x++) {
      // The loops run z outside and x inside, so the item pushed for cell (x, z) has index z * 4 +
      // x; cell (2, 1) holds item 6. Visited depends on this order.
      f.items.push_back(psxw::Item{0, (x * 512 + 200) << 12, 5000 << 12, (z * 512 + 200) << 12, 0});
      g.cells[z][x].push_back(z * 4 + x);
    }
  f.chunks = {psxw::ZoneChunk(g)};
  return f;
}

class ZoneTest : public qvtest::SpoolTest {
 protected:
  void SetUp() override {
    SpoolTest::SetUp();
    row = LoadEnvironment(psxw::Build(CellFile()));
  }
  // Gives the (x, z) cells whose item carries the query's stamp. Stamps are not reset between
  // calls, so a line must have a different stamp from earlier ones or old cells would show up too.
  std::set<std::pair<int, int>> Visited(CVector a, CVector b) {
    SCollisionLine line = Line(a, b);
    M3dZone_CollideLine(&line, 0);
    std::set<std::pair<int, int>> cells;
    // Undoes the numbering of CellFile: item 6 gives 6 % 4 = 2 and 6 / 4 = 1, cell (2, 1).
    for (int i = 0; i < 16; i++)
      if (Regions[row].items[i].mCollisionStamp == static_cast<uint16_t>(line.stamp))
        cells.insert({i % 4, i / 4});
    return cells;
  }
  int row = -1;
};

using Cells = std::set<std::pair<int, int>>;

}  // namespace

TEST_F(ZoneTest, BuiltFromTheChunk) {
  ASSERT_TRUE(ZoneGrid.valid);
  EXPECT_EQ(ZoneGrid.cellsX, 4);
  EXPECT_EQ(ZoneGrid.cellsZ, 4);
  EXPECT_EQ(ZoneGrid.cellSize, 512 << 12);
  EXPECT_EQ(ZoneGrid.maxX, 2048 << 12);
  for (int x = 0; x < 4; x++)
    for (int z = 0; z < 4; z++) {
      // The built table is column first with a fixed stride of 20, whatever the grid's depth,
      // while the chunk writer takes cells[z][x]. Cell (1, 2) is at slot 22 and holds item 9.
      CItem** cell = ZoneGrid.cells[x * 20 + z];
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell[0], &Regions[row].items[z * 4 + x]);
      // A cell's list ends with a null pointer.
      EXPECT_EQ(cell[1], nullptr);
    }
  // Slot 80 is the first one past the four columns in use.
  EXPECT_EQ(ZoneGrid.cells[4 * 20], nullptr);
  // Clearing the region clears the grid; other slots are ignored.
  M3dZone_Clear(1);
  EXPECT_TRUE(ZoneGrid.valid);
  ClearRegion(row, 1);
  EXPECT_FALSE(ZoneGrid.valid);
  EXPECT_EQ(ZoneGrid.cells[0], nullptr);
}

TEST_F(ZoneTest, CellsVisited) {
  // The cells are listed in walking order for the reader, but a set compares without order. A
  // point on an inner edge belongs to the higher cell, so x = 512 is column 1, while the far edge
  // x = 2048 falls back to column 3. In the diagonal row z rises about half as fast as x: x = 512
  // is crossed at z = 306, z = 512 at x = 924, and x = 1024 at z = 562, which gives (1, 0), (1,
  // 1), (2, 1).
  const struct {
    const char* what;
    CVector a, b;
    Cells cells;
  } cases[] = {
      {"inside one cell", U(100, 0, 100), U(300, 0, 400), {{0, 0}}},
      {"along x", U(100, 0, 700), U(1900, 0, 700), {{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
      {"along -z", U(1100, 0, 1900), U(1100, 0, 600), {{2, 3}, {2, 2}, {2, 1}}},
      {"through a corner steps x first", U(256, 0, 256), U(768, 0, 768), {{0, 0}, {1, 0}, {1, 1}}},
      {"back through a corner", U(768, 0, 768), U(256, 0, 256), {{1, 1}, {0, 1}, {0, 0}}},
      {"diagonal", U(100, 0, 100), U(1900, 0, 1000),
       {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}}},
      {"clipped at both ends", U(-500, 0, 300), U(2500, 0, 300), {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {"clipped in z", U(300, 0, -1000), U(300, 0, 600), {{0, 0}, {0, 1}}},
      {"on a column edge along z", U(512, 0, 100), U(512, 0, 1900),
       {{1, 0}, {1, 1}, {1, 2}, {1, 3}}},
      {"on the grid's far edge x", U(2048, 0, 100), U(2048, 0, 1000), {{3, 0}, {3, 1}}},
      {"vertical at maxX", U(2048, -10, 700), U(2048, 10, 700), {{3, 1}}},
      {"vertical at the far corner", U(2048, -10, 2048), U(2048, 10, 2048), {{3, 3}}},
      {"both ends below minX", U(-300, 0, 100), U(-10, 0, 1900), {}},
      {"both ends above maxZ", U(100, 0, 2100), U(1900, 0, 2600), {}},
      {"cutting past a corner outside", U(-600, 0, 1400), U(1400, 0, -600), {{0, 0}, {1, 0}, {0, 1}}},
      {"missing the corner outside", U(-1000, 0, 500), U(500, 0, -1000), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Visited(c.a, c.b), c.cells) << c.what;
}

TEST_F(ZoneTest, HostileChunksRefused) {
  auto chunk = [](psxw::ZoneGrid g) { return psxw::ZoneChunk(g).data; };
  psxw::ZoneGrid good;
  good.maxX = good.maxZ = 2048 << 12;
  good.cellsX = good.cellsZ = 2;
  // Rows are z: cell (0, 0) lists items 0 and 1, (1, 0) item 2, (0, 1) nothing and (1, 1) item 15,
  // the last valid index of the 16 loaded.
  good.cells = {{{0, 1}, {2}}, {{}, {15}}};
  std::vector<uint8_t> base = chunk(good);
  // Takes the bytes by value, so each case damages its own copy and base stays good.
  auto set32 = [](std::vector<uint8_t> v, size_t at, int32_t value) {
    memcpy(v.data() + at, &value, 4);
    return v;
  };
  auto set16 = [](std::vector<uint8_t> v, size_t at, int16_t value) {
    memcpy(v.data() + at, &value, 2);
    return v;
  };
  // Cell (0, 0) record: 20 + 0, 4 count 8, items 12 and 16, terminator 20.
  const struct {
    // Most cases change one field of base. With two cells in x, a maxX of 1 divides down to cell
    // size 0, and item index 16 is the first past the array.
    const char* what;
    std::vector<uint8_t> data;
  } cases[] = {
      {"short header", std::vector<uint8_t>(base.begin(), base.begin() + 19)},
      {"too wide", set16(base, 16, 21)},
      {"too deep", set16(base, 18, 21)},
      {"no cells in x", set16(base, 16, 0)},
      {"negative cells in z", set16(base, 18, -3)},
      {"empty bounds", set32(base, 8, 0)},
      {"cell size 0", set32(base, 8, 1)},
      {"negative count", set32(base, 28, -1)},
      {"count past the chunk", set32(base, 28, 1000000)},
      {"item index past the items", set32(base, 32, 16)},
      {"negative item index", set32(base, 36, -1)},
      {"list not ended", set32(base, 40, 5)},
      {"cell records cut", std::vector<uint8_t>(base.begin(), base.end() - 4)},
  };
  // Builds straight into slot 0, using the 16 items that SetUp loaded.
  M3dZone_Build(0, base.data(), static_cast<int32_t>(base.size()));
  ASSERT_TRUE(ZoneGrid.valid);
  EXPECT_EQ(ZoneGrid.cells[1 * 20 + 1][0], &Regions[row].items[15]);
  for (const auto& c : cases) {
    std::vector<uint8_t> data = c.data;
    M3dZone_Build(0, data.data(), static_cast<int32_t>(data.size()));
    EXPECT_FALSE(ZoneGrid.valid) << c.what;
    // A refused chunk must also take away the grid that was there before, leaving no cell pointer
    // behind.
    for (CItem** cell : ZoneGrid.cells) EXPECT_EQ(cell, nullptr) << c.what;
    // Puts a valid grid back, so that the next case again proves that a refusal clears it.
    M3dZone_Build(0, base.data(), static_cast<int32_t>(base.size()));
    EXPECT_TRUE(ZoneGrid.valid) << c.what;
  }
  EXPECT_NE(Log().find("Zone grid refused: item index outside the item array"), std::string::npos);
  EXPECT_NE(Log().find("ZONE WIDTH TOO LARGE"), std::string::npos);
  // Only slot 0 has a grid.
  M3dZone_Build(1, base.data(), static_cast<int32_t>(base.size()));
  EXPECT_NE(Log().find("EnvIndex not zero"), std::string::npos);
  // A query without a grid finds nothing and says so.
  M3dZone_ClearAll();
  // This line runs through cell (0, 0), so only the cleared grid keeps it from a cell.
  SCollisionLine line = Line(U(100, -10, 100), U(100, 10, 100));
  EXPECT_EQ(M3dZone_CollideLine(&line, 0), 0);
  EXPECT_NE(Log().find("No zone information"), std::string::npos);
}

TEST_F(ZoneTest, HostileChunkInAFileLeavesTheRestLoaded) {
  psxw::File f = CellFile();
  // Past the 20-byte header and 12 bytes of the first cell's record lies its first item index; the
  // low byte turns 0 into 99.
  f.chunks[0].data[32] = 99;  // an item index past the 16 items
  // Drops the region from SetUp first, so the state checked below comes from the damaged file.
  ClearRegion(row, 1);
  row = LoadEnvironment(psxw::Build(f));
  EXPECT_EQ(Regions[row].state, REGION_USABLE);
  EXPECT_EQ(Regions[row].itemCount, 16);
  EXPECT_FALSE(ZoneGrid.valid);
  EXPECT_NE(Log().find("Zone grid refused"), std::string::npos);
}
