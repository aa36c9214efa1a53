/*
 * Checks the park map in memory: its tables, where its cells lie in the world, how it is cleared
 * and what creating a generator does with it. LevelGen_CreateGenerator goes by ParkMapState: it
 * clears a new map, keeps one in use, decodes a loaded block and leaves an absent map absent. A
 * loaded park's file bytes lie in the same memory as the cells they become, so the tests copy a
 * file image over the cell block and then set the state.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "park_fixture.h"
#include "parkeditor/parksave.h"
#include "tools/parkwriter.h"

using ParkMapTest = ParkTest;

TEST_F(ParkMapTest, TablesOfSizesThemesAndPoints) {
  const int sizes[5][2] = {{16, 16}, {24, 24}, {30, 30}, {30, 18}, {60, 6}};
  for (int i = 0; i < PARK_GRID_SIZES; i++) {
    EXPECT_EQ(ParkGridSizes[i].width, sizes[i][0]);
    EXPECT_EQ(ParkGridSizes[i].depth, sizes[i][1]);
  }
  EXPECT_STREQ(ParkGridSizes[4].label, "60 by 6");
  EXPECT_STREQ(ParkThemeNames[2], "Outdoor");
  EXPECT_EQ(GapPointValues[0], 50);
  EXPECT_EQ(GapPointValues[15], 5000);
  EXPECT_STREQ(ParkGap_KindName(GAP_WALLRIDE), "Wallride gap");
  EXPECT_EQ(ParkGap_KindName(GAP_FREE), nullptr);
}

TEST_F(ParkMapTest, CellsSitAroundTheOrigin) {
  SetSize(4);  // 60 by 6
  EXPECT_EQ(ParkCell_WorldX(0), -30 * 340);
  // Column x starts at (x - width / 2) * 340, so 59 gives 29 cells. Rows run the other way, (depth
  // / 2 - z) * 340, so row 5 gives -2 cells.
  EXPECT_EQ(ParkCell_WorldX(59), 29 * 340);
  EXPECT_EQ(ParkCell_WorldZ(0), 3 * 340);
  EXPECT_EQ(ParkCell_WorldZ(5), -2 * 340);
  // Up is negative y, at 170 units a level.
  EXPECT_EQ(ParkLevel_WorldY(2), -340);
}

TEST_F(ParkMapTest, ClearingEmptiesCellsGapsAndScores) {
  SetSize(2);
  // Filled with other bytes first, so that the "AAA" and zero scores below must come from the
  // clearing.
  memset(EditorGlobal_ParkHighScores(), 0x44, 64);
  LevelGen_PrepareMap(1);
  EXPECT_EQ(ParkCellSize, 340);
  EXPECT_EQ(ParkLevelHeight, 170);
  EXPECT_EQ(ParkRegion, -1);
  EXPECT_EQ(GridTab, pParkMapRows);
  for (int z = 0; z < 30; z++)
    for (int x = 0; x < 30; x++) {
      const SParkCell& c = Cell(x, z);
      for (int k = 0; k < 5; k++) ASSERT_EQ(c.piece[k], -1);
      for (int k = 0; k < 5; k++) ASSERT_EQ(c.rotation[k], 0);
      ASSERT_EQ(c.levelCount, 1);
    }
  for (int g = 0; g < PARK_GAPS; g++) {
    EXPECT_EQ(Gap(g).kind, GAP_FREE);
    EXPECT_EQ(Gap(g).pointValue, 0);
    EXPECT_EQ(std::string(Gap(g).name), "Gap " + std::to_string(g + 1));
  }
  for (int i = 0; i < PARK_SCORES; i++) {
    EXPECT_EQ(memcmp(EditorGlobal_ParkHighScores()[i].initials, "AAA", 3), 0);
    EXPECT_EQ(EditorGlobal_ParkHighScores()[i].score, 0);
  }
}

TEST_F(ParkMapTest, LongParkUsesSixRowsOfSixty) {
  SetSize(4);
  SParkCell* cells = pParkMapRows[0];
  // Each row pointer starts at the block's first cell. Afterwards a row that was set reads cells +
  // 60 * z, and one left alone still reads its old value.
  for (int z = 0; z < PARK_ROW_COUNT; z++) pParkMapRows[z] = cells;
  // The park has 60 * 6 = 360 cells, so index 360 is the first cell past its end.
  SParkCell* marker = cells + 360;
  memset(static_cast<void*>(marker), 0x77, sizeof(SParkCell));
  pParkMapRows[6] = marker;
  LevelGen_PrepareMap(1);
  for (int z = 0; z < 6; z++) EXPECT_EQ(static_cast<SParkCell*>(pParkMapRows[z]), cells + 60 * z);
  EXPECT_EQ(static_cast<SParkCell*>(pParkMapRows[6]), marker);  // rows 6..59 as they were
  EXPECT_EQ(static_cast<SParkCell*>(pParkMapRows[59]), cells);
  EXPECT_EQ(marker->levelCount, 0x77);  // the 361st cell is not touched
  EXPECT_EQ(Cell(59, 5).levelCount, 1);
}

TEST_F(ParkMapTest, PrepareWithoutMapAsserts) {
  EditorGlobal_ReleaseMap();
  LevelGen_PrepareMap(1);
  EXPECT_NE(Log().find("level map memory has not been allocated"), std::string::npos);
  EditorGlobal_AllocMap();
  // The map is allocated again first, so the gap table alone is absent and its own message must
  // appear. The pointer is restored at the end.
  uint8_t* gaps = pParkGapTable;
  pParkGapTable = nullptr;
  LevelGen_PrepareMap(1);
  EXPECT_NE(Log().find("gap table has not been allocated"), std::string::npos);
  pParkGapTable = gaps;
}

TEST_F(ParkMapTest, GeneratorClearsANewMap) {
  // Zero bytes are not an empty cell, which holds -1, so a -1 in the last cell shows that the
  // whole grid was cleared.
  memset(CellBytes(), 0, PARK_CELL_BLOCK_SIZE);
  CLevelGen* gen = nullptr;
  LevelGen_CreateGenerator(&gen, 0);
  ASSERT_NE(gen, nullptr);
  EXPECT_EQ(ParkMapState, PARK_MAP_IN_USE);
  EXPECT_EQ(Cell(23, 23).piece[0], -1);
  EXPECT_EQ(GridSizeIndex, 1);
  EXPECT_EQ(GenerateThemeNumber, 0);
  delete gen;
}

TEST_F(ParkMapTest, GeneratorKeepsAParkInUse) {
  LevelGen_PrepareMap(1);
  ParkMapState = PARK_MAP_IN_USE;
  GenerateThemeNumber = 2;
  // A piece and a theme that clearing would lose; both must outlast the new generator.
  Cell(3, 4).piece[0] = 5;
  CLevelGen* gen = nullptr;
  LevelGen_CreateGenerator(&gen, 1);
  EXPECT_EQ(Cell(3, 4).piece[0], 5);
  EXPECT_EQ(GenerateThemeNumber, 2);
  EXPECT_EQ(GridSizeIndex, 1);
  delete gen;
}

TEST_F(ParkMapTest, LoadedBlockTakesItsOwnSizeAndTheme) {
  parkw::Park park(4, 3);
  // The file's piece codes are numbered differently from the map's pieces: code 16 must come out
  // as piece 5.
  park.At(59, 5).codes[0] = 16;  // quarter pipe, model 5
  park.At(59, 5).rotations[0] = 2;
  park.gaps[0].kind = 23;
  park.gaps[0].x = {59, 0};
  park.gaps[0].z = {5, 0};
  std::vector<uint8_t> block = park.Build();
  memcpy(CellBytes(), block.data(), block.size());
  ParkMapState = PARK_MAP_LOADED;
  CLevelGen* gen = nullptr;
  LevelGen_CreateGenerator(&gen, 1);
  EXPECT_EQ(ParkMapState, PARK_MAP_IN_USE);
  // Size 4 and theme 3 come from the block and replace the fixture's size 1 and theme 0.
  EXPECT_EQ(GridSizeIndex, 4);
  EXPECT_EQ(ParkWidth, 60);
  EXPECT_EQ(ParkDepth, 6);
  EXPECT_EQ(GenerateThemeNumber, 3);
  EXPECT_EQ(Cell(59, 5).piece[0], 5);
  EXPECT_EQ(Cell(59, 5).rotation[0], 2);
  EXPECT_EQ(Cell(0, 0).piece[0], -1);
  EXPECT_EQ(Gap(0).kind, 23);
  delete gen;
}

TEST_F(ParkMapTest, RefusedLoadedBlockGivesAnEmptyParkOfTheKeptSize) {
  parkw::Park park(2, 1);
  // The block's size 2 and theme 1 differ from the current size 1 and theme 2, so the checks tell
  // which pair was kept.
  park.version = 12345;
  std::vector<uint8_t> block = park.Build();
  memcpy(CellBytes(), block.data(), block.size());
  ParkMapState = PARK_MAP_LOADED;
  GenerateThemeNumber = 2;
  CLevelGen* gen = nullptr;
  LevelGen_CreateGenerator(&gen, 0);
  EXPECT_EQ(ParkMapState, PARK_MAP_IN_USE);
  EXPECT_EQ(GridSizeIndex, 1);
  EXPECT_EQ(GenerateThemeNumber, 2);
  // The refused file's bytes were in this memory, so each cell has to be emptied, not just left
  // undecoded.
  for (int z = 0; z < 24; z++)
    for (int x = 0; x < 24; x++) ASSERT_EQ(Cell(x, z).piece[0], -1);
  EXPECT_NE(Log().find("INCORRECT SKATE PARK SAVE FILE VERSION!!!\nCurrent version is: 20005\n"
                       "Version in file is: 12345\n"),
            std::string::npos);
  delete gen;
}

TEST_F(ParkMapTest, NoMapStaysNoMap) {
  EditorGlobal_ReleaseMap();
  CLevelGen* gen = nullptr;
  LevelGen_CreateGenerator(&gen, 0);
  EXPECT_EQ(ParkMapState, PARK_MAP_NONE);
  delete gen;
}
