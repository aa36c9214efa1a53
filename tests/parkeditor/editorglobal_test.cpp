/*
 * Follows the park map through its life: allocated as new, taken into use by the editor, released
 * and allocated again. The map is two blocks, the cells and the gap table, with ParkMapState
 * telling which stage they are in. Editor work goes through EditorGlobal_CallEditor with a command
 * number, and its results come back in globals such as ParkRegion or in a record the caller
 * passes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "park_fixture.h"
#include "objects/item.h"
#include "parkeditor/parksave.h"

extern uint8_t MMU_ParkFileKnown;

using EditorGlobalTest = ParkTest;

TEST_F(EditorGlobalTest, AllocationMakesANewNamelessMap) {
  EXPECT_EQ(ParkMapState, PARK_MAP_NEW);
  ASSERT_NE(pParkMapRows, nullptr);
  ASSERT_NE(CellBytes(), nullptr);
  ASSERT_NE(pParkGapTable, nullptr);
  // At least, not exactly, because the allocator may hand out more than was asked for.
  EXPECT_GE(Mem_GetAllocSize(CellBytes()), PARK_CELL_BLOCK_SIZE);
  EXPECT_GE(Mem_GetAllocSize(pParkGapTable), PARK_GAP_BLOCK_SIZE);
  EXPECT_STREQ(ParkName, "empty park");
  EXPECT_EQ(ParkIsEmpty, 1);
}

TEST_F(EditorGlobalTest, AllocatingTwiceKeepsTheBlocksAndAsksForAClear) {
  uint8_t* cells = CellBytes();
  uint8_t* gaps = pParkGapTable;
  ParkMapState = PARK_MAP_IN_USE;
  EditorGlobal_AllocMap();
  EXPECT_NE(Log().find("map already in memory"), std::string::npos);
  EXPECT_EQ(CellBytes(), cells);
  EXPECT_EQ(pParkGapTable, gaps);
  // The second call keeps both blocks but sets the state back from in use to new.
  EXPECT_EQ(ParkMapState, PARK_MAP_NEW);
}

TEST_F(EditorGlobalTest, ReleaseFreesEverythingOnce) {
  int32_t freeBefore = Mem_GetFreeBytes(1);
  EditorGlobal_ReleaseMap();
  EXPECT_EQ(pParkMapRows, nullptr);
  EXPECT_EQ(pParkGapTable, nullptr);
  EXPECT_EQ(ParkMapState, PARK_MAP_NONE);
  // More than the cell block must come back, because the gap table is freed as well.
  EXPECT_GT(Mem_GetFreeBytes(1), freeBefore + PARK_CELL_BLOCK_SIZE);
  EXPECT_EQ(Log().find("map already freed"), std::string::npos);
  EditorGlobal_ReleaseMap();
  EXPECT_NE(Log().find("map already freed"), std::string::npos);
  EditorGlobal_AllocMap();  // and back, as the shell does after a level
  EXPECT_EQ(ParkMapState, PARK_MAP_NEW);
  EXPECT_NE(pParkMapRows, nullptr);
}

TEST_F(EditorGlobalTest, ParkNames) {
  MMU_ParkFileKnown = 1;
  EditorGlobal_SetParkName("unsaved park", 0);
  EXPECT_STREQ(ParkName, "unsaved park");
  EXPECT_EQ(ParkIsEmpty, 0);  // any name is a name of its own
  EXPECT_EQ(MMU_ParkFileKnown, 1);
  EditorGlobal_SetParkName("blah blah", 1);
  // Only a second argument of 1 clears the flag; the call with 0 above left it set.
  EXPECT_EQ(MMU_ParkFileKnown, 0);
  EditorGlobal_SetParkName("a name far longer than the thirty-three characters", 0);
  EXPECT_EQ(strlen(ParkName), (size_t)PARK_NAME_SIZE - 1);
  EditorGlobal_SetParkName(nullptr, 0);
  EXPECT_STREQ(ParkName, "empty park");
  EXPECT_EQ(ParkIsEmpty, 1);
}

TEST_F(EditorGlobalTest, EncodeEntryFillsTheCallersRecord) {
  SParkSaveBuffer record{};
  EditorGlobal_LoadEditorModule();
  EditorGlobal_CallEditor(EDITOR_GENERATE_FOR_PLAY, nullptr);  // takes the new map into use
  EXPECT_EQ(ParkMapState, PARK_MAP_IN_USE);
  EditorGlobal_CallEditor(EDITOR_ENCODE_PARK, &record);
  EditorGlobal_UnloadEditorModule();
  ASSERT_NE(record.block, nullptr);
  EXPECT_EQ(record.size, 5120);
  // The first two bytes are joined low byte first: 37 + 78 * 256 = 20005.
  EXPECT_EQ(record.block[0] | record.block[1] << 8, 20005);
  // The encoder allocated this block and left it to the caller, and it outlives the unloading of
  // the module.
  Mem_Free(record.block);
  EditorGlobal_CallEditor(EDITOR_RELEASE_REGION, nullptr);
  EXPECT_EQ(ParkRegion, -1);
  EditorGlobal_CallEditor(7, &record);  // nothing
  EXPECT_EQ(ParkMapState, PARK_MAP_IN_USE);
}

TEST_F(EditorGlobalTest, GeneratingForPlayLeavesALevelWhoseThemeIsGone) {
  // A park with a piece on it, as a decoded or edited park would be.
  LevelGen_PrepareMap(1);
  // Marked as in use, so that generating works on this park instead of first taking a new map into
  // use.
  ParkMapState = PARK_MAP_IN_USE;
  GridTab[3][4].piece[0] = 98;
  EditorGlobal_CallEditor(EDITOR_GENERATE_FOR_PLAY, nullptr);
  ASSERT_GE(CustomParkRegion, 0);
  EXPECT_EQ(CustomParkRegion, ParkRegion);
  const SRegion& r = Regions[CustomParkRegion];
  EXPECT_EQ(r.state, REGION_USABLE);
  EXPECT_EQ(r.itemCount, ParkTotalItems);
  // The ground is 24 * 24 = 576 cells in 144 models, which makes four cells to a model.
  EXPECT_EQ(ParkModelCount, 1 + 144);  // the piece, and the 24 x 24 ground under it
  EXPECT_LT(Spool_FindRegion("SkEd1"), 0);
  EXPECT_LT(Spool_FindRegion("SkEd1_W2"), 0);
  EXPECT_EQ(r.items[0].mPos[0], (4 - 12) * 340 * 4096);
  EditorGlobal_CallEditor(EDITOR_RELEASE_REGION, nullptr);
  EXPECT_EQ(ParkRegion, -1);
  // ParkRegion is already -1 here, so the slot is reached through CustomParkRegion.
  EXPECT_EQ(Regions[CustomParkRegion].name[0], 0);
  EXPECT_EQ(Log().find("ASSERT"), std::string::npos);
}
