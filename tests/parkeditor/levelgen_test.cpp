/*
 * Checks the park generator from loading a theme to the finished region. Placing a piece writes
 * the map cell and enters one shared out-model for all the cells it covers; removal undoes both,
 * frees gaps attached to the piece and marks its neighbours for rebuilding. Generate then works
 * from the list of out-models. The tests read the grid, the out-model map and the log between
 * these steps, and the last one checks what outlives the generator.
 */
#include "parkeditor/levelgen.h"

#include <gtest/gtest.h>

#include "parkeditor/hiddenfaces.h"
#include "render/model.h"
#include "tests/parkeditor/park_fixture.h"

namespace {

constexpr int BOX = 98;         // "under construction": a plain 1 x 1 piece of one level
constexpr int RISER_1X1 = 34;   // "low single" riser
constexpr int RISER_2X2 = 72;   // "low quad" riser
constexpr int RISER_TALL = 73;  // "medium quad" riser, two levels

class LevelGenTest : public ParkTest {
 protected:
  void TearDown() override {
    delete gen;
    gen = nullptr;
    ParkTest::TearDown();
  }
  EditorOutModel* At(int x, int z, int level) { return gen->OutModelMap[z][x * PARK_LEVELS + level]; }
  CLevelGen* gen = nullptr;
};

TEST_F(LevelGenTest, ThemeLoadFillsSourcePiecesFromTheModels) {
  gen = MakeGenerator(0, 1);
  EXPECT_NE(Log().find("Loading up models, please wait..."), std::string::npos);
  EXPECT_GE(gen->mThemeRegion, 0);
  EXPECT_GE(Spool_FindRegion("SkEd1_W2"), 0);
  EXPECT_GE(Spool_FindRegion("SkEd1_L"), 0);
  EXPECT_EQ(gen->mSourceCount, parktheme::MODELS);
  const SSourcePiece& quad = gen->mSources[RISER_2X2];
  EXPECT_EQ(quad.xCells, 2);
  EXPECT_EQ(quad.zCells, 2);
  EXPECT_EQ(quad.height, 1);
  EXPECT_EQ(gen->mSources[RISER_TALL].height, 2);
  EXPECT_EQ(gen->mSources[RISER_TALL].realHCell, 2);
  // Not a riser: one level whatever its height.
  EXPECT_EQ(gen->mSources[BOX].height, 1);
  EXPECT_EQ(gen->mSources[BOX].maxZ, 340);
  EXPECT_EQ(gen->mSources[23].xCells, 2);
  EXPECT_EQ(gen->mSources[23].zCells, 1);
}

TEST(LevelGenCells, ExtentsWithinFourUnitsOfACellCountIt) {
  // An extent up to 3 units short of a whole cell counts as that cell: 1017 is 3 short of 3 * 340
  // = 1020 and gives 3, while 1016 is 4 short and gives 2. A zero extent still takes one cell.
  EXPECT_EQ(LevelGen_FootprintCells(1017), 3);  // 2 x 340 + 337
  EXPECT_EQ(LevelGen_FootprintCells(1016), 2);
  EXPECT_EQ(LevelGen_FootprintCells(340), 1);
  EXPECT_EQ(LevelGen_FootprintCells(680), 2);
  EXPECT_EQ(LevelGen_FootprintCells(0), 1);
}

TEST_F(LevelGenTest, NewSizeLoadsItsWallsAndTables) {
  gen = MakeGenerator(0, 1);
  // Here -1 keeps the current theme. Size index 4 is the 60 by 6 grid, whose walls are in W5, and
  // the W2 walls of size 1 must be unloaded.
  gen->SetThemeAndSize(-1, 4, 1);
  EXPECT_EQ(ParkWidth, 60);
  EXPECT_EQ(ParkDepth, 6);
  EXPECT_GE(Spool_FindRegion("SkEd1_W5"), 0);
  EXPECT_LT(Spool_FindRegion("SkEd1_W2"), 0);
  // The far corner cell can be filled only if the map tables were set up for the new size.
  gen->PlacePiece(59, 5, 0, 0, BOX);
  EXPECT_NE(At(59, 5, 0), nullptr);
  EXPECT_EQ(Log().find("ASSERT"), std::string::npos);
}

TEST_F(LevelGenTest, PlacedPieceTakesItsFootprintAndWorldOffset) {
  gen = MakeGenerator(0, 1);
  gen->PlacePiece(3, 4, 0, 1, 23);  // 2 x 1 tile turned once: 1 x 2
  EXPECT_EQ(Cell(3, 4).piece[0], 23);
  EXPECT_EQ(Cell(3, 4).rotation[0], 1);
  EditorOutModel* out = At(3, 4, 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(At(3, 5, 0), out);
  EXPECT_EQ(At(4, 4, 0), nullptr);
  EXPECT_EQ(out->xCells, 1);
  EXPECT_EQ(out->zCells, 2);
  // Rotation 1: x offset max z (340), z offset max x (680).
  EXPECT_EQ(out->worldX, (3 - 12) * 340 + 340);
  // World z falls as grid z rises, so the row is subtracted from the middle, 12: 8 * 340 - 680 =
  // 2040. World x gives -9 * 340 + 340 = -2720.
  EXPECT_EQ(out->worldZ, (12 - 4) * 340 - 680);
  gen->PlacePiece(3, 5, 0, 0, BOX);
  EXPECT_NE(Log().find("overlapping models at (3,5,0)"), std::string::npos);
}

TEST_F(LevelGenTest, SecondPlayerStartReplacesTheFirst) {
  gen = MakeGenerator(0, 1);
  gen->PlacePiece(2, 2, 0, 0, PiecePlayer1Start);
  // Taken before the second start goes in, because the map then forgets this out-model. It is only
  // marked removed and can still be read; Generate drops it from the list, which leaves one.
  EditorOutModel* first = At(2, 2, 0);
  gen->PlacePiece(5, 6, 0, 2, PiecePlayer1Start);
  EXPECT_EQ(Cell(2, 2).piece[0], -1);
  EXPECT_EQ(At(2, 2, 0), nullptr);
  EXPECT_TRUE(first->removed);
  EXPECT_TRUE(gen->mStarts[0].placed);
  EXPECT_EQ(gen->mStarts[0].x, 5);
  EXPECT_EQ(gen->mStarts[0].z, 6);
  // The start was placed at rotation 2 but is recorded as 1, so this value is not interchangeable
  // with the cell's rotation.
  EXPECT_EQ(gen->mStarts[0].rotation, 1);
  gen->Generate(nullptr, 0);
  int count = 0;
  for (EditorOutModel* out = gen->mOutList; out; out = out->next) count++;
  EXPECT_EQ(count, 1);
}

TEST_F(LevelGenTest, SeventhHorsePointAssertsAndRemovalFreesOne) {
  gen = MakeGenerator(0, 1);
  for (int i = 0; i < 7; i++) gen->PlacePiece(i * 2, 0, 0, 0, PieceHorseStart);
  EXPECT_EQ(gen->mHorseCount, 6);
  EXPECT_NE(Log().find("out of horse restart points"), std::string::npos);
  EXPECT_TRUE(gen->RemovePieceAt(4, 0, nullptr, 1));
  EXPECT_EQ(gen->mHorseCount, 5);
  // The piece at x = 4 was the third placed, hence slot 2. The slot is emptied where it stands and
  // later points do not move down, so the count is not an index of the next free slot.
  EXPECT_EQ(gen->mHorse[2].placed, 0);
}

TEST_F(LevelGenTest, RiserCarryingAPieceStays) {
  gen = MakeGenerator(0, 1);
  gen->PlacePiece(4, 4, 0, 0, RISER_2X2);
  for (int z = 4; z < 6; z++)
    for (int x = 4; x < 6; x++) Cell(x, z).levelCount = 2;
  gen->PlacePiece(5, 5, 1, 0, BOX);
  // The load stands at (5, 5), not at the cell asked about, so the riser's whole footprint has to
  // be checked before it may go.
  EXPECT_FALSE(gen->RemovePieceAt(4, 4, nullptr, 1));
  EXPECT_NE(At(4, 4, 0), nullptr);
  EXPECT_NE(At(5, 5, 1), nullptr);
  // Risers may be refused outright, and a minimum level keeps lower pieces.
  int minLevel = 1;
  EXPECT_FALSE(gen->RemovePieceAt(4, 5, &minLevel, 1));
  EXPECT_FALSE(gen->RemovePieceAt(4, 5, nullptr, 0));
  // With its load gone the riser goes, and its cells drop back to where it stood.
  minLevel = 0;
  // The level argument works both ways: it goes in as the lowest level that may be removed and
  // comes back as the level of the piece taken, here 1. Refusing risers does not protect the box,
  // which is not one.
  EXPECT_TRUE(gen->RemovePieceAt(5, 5, &minLevel, 0));
  EXPECT_EQ(minLevel, 1);
  EXPECT_EQ(Cell(5, 5).levelCount, 2);
  EXPECT_TRUE(gen->RemovePieceAt(4, 4, nullptr, 1));
  for (int z = 4; z < 6; z++)
    for (int x = 4; x < 6; x++) {
      EXPECT_EQ(Cell(x, z).levelCount, 1);
      EXPECT_EQ(At(x, z, 0), nullptr);
    }
  EXPECT_EQ(Cell(4, 4).piece[0], -1);
}

TEST_F(LevelGenTest, RemovalMarksThePiecesAroundForRebuildAndFreesItsGaps) {
  gen = MakeGenerator(0, 1);
  gen->PlacePiece(6, 6, 0, 0, BOX);
  gen->PlacePiece(7, 6, 0, 0, BOX);
  gen->PlacePiece(9, 6, 0, 0, BOX);
  gen->Generate(nullptr, 0);
  // The order is x, level, z here, unlike PlacePiece. Passing -1 opens a new gap; passing its
  // index adds the second side.
  int gap = gen->AddGapSide(6, 0, 6, -1);
  ASSERT_EQ(gap, 0);
  EXPECT_EQ(Gap(0).kind, GAP_FIRST_SIDE);
  EXPECT_EQ(gen->AddGapSide(9, 0, 6, gap), 0);
  EXPECT_EQ(Gap(0).kind, GAP_NEW);
  EXPECT_TRUE(gen->RemovePieceAt(6, 6, nullptr, 0));
  EXPECT_EQ(Gap(0).kind, GAP_FREE);
  EXPECT_EQ(At(7, 6, 0)->neighbourState, 2);
  EXPECT_TRUE(At(7, 6, 0)->rebuild);
  EXPECT_FALSE(At(9, 6, 0)->rebuild);
  EXPECT_FALSE(gen->RemovePieceAt(6, 6, nullptr, 0));
}

TEST_F(LevelGenTest, GapSidesGetDirectionsFromTheirOffset) {
  gen = MakeGenerator(0, 1);
  struct Case {
    int x0, z0, x1, z1, d0, d1;
  } cases[] = {
      {5, 5, 2, 5, 2, 0}, {5, 5, 8, 5, 0, 2}, {5, 5, 8, 8, 3, 1},
      {5, 5, 2, 2, 1, 3}, {5, 5, 5, 9, 3, 1}, {5, 5, 7, 4, 0, 2},
  };
  // The first side faces along the larger offset: +x is 0, -z is 1, -x is 2, +z is 3, and the
  // second side gets the opposite. From (5, 5) to (7, 4) the offset is 2, -1, so x wins and gives
  // 0 and 2. An equal offset, as 3, 3, goes to z and gives 3 and 1.
  for (const Case& c : cases) {
    LevelGen_PrepareMap(1);
    int gap = gen->AddGapSide(c.x0, 0, c.z0, -1);
    ASSERT_EQ(gen->AddGapSide(c.x1, 0, c.z1, gap), gap);
    EXPECT_EQ(Gap(gap).direction[0], c.d0) << c.x1 << "," << c.z1;
    EXPECT_EQ(Gap(gap).direction[1], c.d1) << c.x1 << "," << c.z1;
  }
  // Every slot taken: no first side.
  for (int g = 0; g < PARK_GAPS; g++) Gap(g).kind = GAP_AIR;
  EXPECT_EQ(gen->AddGapSide(1, 0, 1, -1), -1);
}

TEST_F(LevelGenTest, PitsAreFoundAtTheirCellCorners) {
  gen = MakeGenerator(0, 0);
  gen->PlacePiece(2, 4, 0, 0, PiecePit);
  gen->PlacePiece(6, 4, 0, 0, BOX);
  gen->FindPits();
  ASSERT_EQ(gen->mPitCount, 1);
  // Half the grid is 8 cells at this size, so the corner is at x = -6 * 340 = -2040 and z = 4 *
  // 340 = 1360. The box adds no pit.
  EXPECT_EQ(gen->mPits->worldX, (2 - 8) * 340);
  EXPECT_EQ(gen->mPits->worldZ, (8 - 4) * 340);
}

TEST_F(LevelGenTest, RetranslationKeepsPiecesAcrossThemes) {
  gen = MakeGenerator(0, 1);
  gen->PlacePiece(1, 1, 0, 0, 19);
  gen->SetThemeAndSize(2, -1, 0);
  EXPECT_EQ(GenerateThemeNumber, 2);
  EXPECT_GE(Spool_FindRegion("SkEd3"), 0);
  EXPECT_LT(Spool_FindRegion("SkEd1"), 0);
  EXPECT_EQ(Cell(1, 1).piece[0], 19);
}

TEST_F(LevelGenTest, DestroyingTheGeneratorUnloadsTheThemeAndKeepsTheRegion) {
  gen = MakeGenerator(0, 1);
  int region = -1;
  gen->Generate(&region, 1);
  ASSERT_GE(region, 0);
  delete gen;
  // TearDown deletes gen as well, so it must not keep the old pointer.
  gen = nullptr;
  EXPECT_LT(Spool_FindRegion("SkEd1"), 0);
  EXPECT_LT(Spool_FindRegion("SkEd1_W2"), 0);
  EXPECT_EQ(ParkRegion, region);
  EXPECT_EQ(Regions[region].state, REGION_USABLE);
  LevelGen_ReleaseRegion(1);
  EXPECT_EQ(ParkRegion, -1);
  EXPECT_EQ(Regions[region].name[0], 0);
}

}  // namespace
