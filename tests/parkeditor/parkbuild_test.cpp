/*
 * Builds small parks with the level generator and checks what comes out: floor tiles, models,
 * items, kill planes under pits, lighting tables, fog and budgets. The fixture supplies a cleared
 * map and a loaded theme, a test places pieces on it, and Generate turns them into a region that
 * is read back through Regions and the generator's own lists. BuildFloorTab is enough when just
 * the tile table matters, but ParkRegion, ParkTotalItems and the output models are read after
 * Generate. Those values are globals, so a later build replaces what an earlier one left.
 */
#include "parkeditor/parkbuild.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/gamemain.h"
#include "objects/item.h"
#include "parkeditor/hiddenfaces.h"
#include "render/dbuffer.h"
#include "render/m3dzone.h"
#include "render/model.h"
#include "tests/parkeditor/park_fixture.h"
#include "tests/support/psxsupport.h"

namespace {

constexpr int BOX = 98;
constexpr int RISER_1X1 = 34;
constexpr int COVER = 37;  // "rough" floor: covers the ground under it

// Copies the four bytes instead of casting the pointer, so the offset need not be aligned for an
// int32_t.
int32_t Word(const uint8_t* image, int32_t at) {
  int32_t v;
  memcpy(&v, image + at, 4);
  return v;
}

class ParkBuildTest : public ParkTest {
 protected:
  // The generator is deleted while its pool still exists, since the base teardown destroys the
  // pool. CustomParkLevel is a global that the pit test sets to 1, so it is put back here.
  void TearDown() override {
    delete gen;
    gen = nullptr;
    CustomParkLevel = 0;
    ParkTest::TearDown();
  }
  // FloorTab is indexed by row first, so z comes before x. The result is -1 where no tile starts,
  // which includes cells covered by a larger tile that starts in a neighbouring cell.
  int Tile(int x, int z, int level) { return gen->FloorTab[z][x].piece[level]; }
  int FloorModels() {
    int n = 0;
    for (EditorOutModel* out = gen->mFloorList; out; out = out->next) n++;
    return n;
  }
  CLevelGen* gen = nullptr;
};

TEST_F(ParkBuildTest, EmptyPlayParkIsAllBigTilesAndWalls) {
  gen = MakeGenerator(1, 0);
  int region = -1;
  auto* image = static_cast<uint8_t*>(gen->Generate(&region, 1));
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(region, ParkRegion);
  // Grid size 0 is 16 by 16 cells, so 2 x 2 tiles fill it as 8 * 8 = 64 models. The four extra
  // items are the walls, which ParkModelCount leaves out.
  EXPECT_EQ(FloorModels(), 64);
  EXPECT_EQ(ParkModelCount, 64);
  EXPECT_EQ(ParkTotalItems, 64 + 4);
  EXPECT_EQ(gen->mPitCount, 0);
  const SRegion& r = Regions[region];
  EXPECT_STREQ(r.name, "edit");
  EXPECT_EQ(r.state, REGION_USABLE);
  EXPECT_EQ(r.itemCount, 68);
  // Header, model count, chunk list offset and the zone chunk that starts it.
  EXPECT_EQ(Word(image, 0), 0x20004);
  // Items take 36 bytes each after a 12-byte header, so with 68 items the model count lies at 12 +
  // 36 * 68 = 2460.
  EXPECT_EQ(Word(image, 8), 68);
  EXPECT_EQ(Word(image, 12 + 36 * 68), 68);
  int32_t chunkList = Word(image, 4);
  EXPECT_EQ(Word(image, chunkList), 10);
  // The stored size leaves out the chunk's own 8 bytes of tag and size. Adding them gives the
  // distance to the next chunk, where -1 ends the list.
  int32_t zoneSize = Word(image, chunkList + 4) + 8;
  EXPECT_GT(zoneSize, 6428);  // play mode enters the items
  EXPECT_EQ(Word(image, chunkList + zoneSize), -1);
  EXPECT_EQ(r.modelChecksums[0], 1u);
  EXPECT_EQ(r.modelChecksums[67], 68u);
  // The theme's and the walls' textures, each counted once more.
  EXPECT_EQ(r.textureCount, 2);
  // The allocation is the image size rounded up to a multiple of 4. A size of 10 gets 2 more
  // bytes; for 12 the outer remainder turns 4 into 0, so nothing is added.
  EXPECT_EQ(Mem_GetAllocSize(image), static_cast<int32_t>(r.imageSize) + ((4 - r.imageSize % 4) % 4));
  // Items: tiles at their world offsets, chained, the walls copied, the last ending the chain.
  const CItem& first = r.items[0];
  // Item positions are fixed point with 12 fraction bits. Column 0 starts at -8 * 340 = -2720, and
  // since z falls as rows grow, a tile two cells deep in row 0 sits at 2720 - 680 = 2040.
  EXPECT_EQ(first.mPos[0], (-8 * 340) * 4096);
  EXPECT_EQ(first.mPos[2], (8 * 340 - 680) * 4096);
  EXPECT_EQ(first.mModel, 0);
  EXPECT_EQ(first.mRegion, region);
  EXPECT_EQ(first.mNext, &r.items[1]);
  EXPECT_EQ(r.items[64].mModel, 64);
  EXPECT_EQ(r.items[64].mPos[2], (8 * 340) << 12);
  EXPECT_EQ(r.items[67].mNext, nullptr);
  EXPECT_EQ(EnviroItemChain, r.items);
  EXPECT_EQ(EnviroSlots[0].region, region);
  EXPECT_EQ(ZoneGrid.valid, 1);
  // Play mode: the theme file goes, the copied models stay drawable.
  EXPECT_LT(Spool_FindRegion("SkEd1"), 0);
  SModel* tile = r.models[0].get();
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->faceCount, 1);
  EXPECT_TRUE(tile->FirstFace()->Flags() & MFF_TINT);
  EXPECT_EQ(RenderColourTable, r.colourTable);
  // Entry 200 is a grey with 200 in each of its three low bytes, 0xC8C8C8.
  EXPECT_EQ(r.colourTable[200], 200u * 0x010101u);
  EXPECT_EQ(Log().find("ASSERT"), std::string::npos);
}

// The COVER pieces take ground cells away, so that what stays free has a known shape: a lone cell
// at (1, 0), a pair along x, a pair along z and open ground from x 8. A tile is recorded in one
// cell, and the other cells it covers read -1.
TEST_F(ParkBuildTest, FreeCellsBecomeTheLargestTilesThatFit) {
  gen = MakeGenerator(0, 0);
  // Row 0: x 0..3 blocked except x 1 (a single) ; x 4, 5 free side by side.
  gen->PlacePiece(0, 0, 0, 0, COVER);
  gen->PlacePiece(2, 0, 0, 0, COVER);
  gen->PlacePiece(3, 0, 0, 0, COVER);
  gen->PlacePiece(0, 1, 0, 0, COVER);
  gen->PlacePiece(1, 1, 0, 0, COVER);
  gen->PlacePiece(2, 1, 0, 0, COVER);
  gen->PlacePiece(3, 1, 0, 0, COVER);
  // Column 6: cells (6,0) and (6,1) free one above the other.
  gen->PlacePiece(7, 0, 0, 0, COVER);
  gen->PlacePiece(7, 1, 0, 0, COVER);
  gen->PlacePiece(4, 1, 0, 0, COVER);
  gen->PlacePiece(5, 1, 0, 0, COVER);
  gen->Generate(nullptr, 0);
  EXPECT_EQ(Tile(0, 0, 0), -1);
  EXPECT_EQ(Tile(1, 0, 0), PieceFloor1x1[0]);
  EXPECT_EQ(Tile(4, 0, 0), PieceFloor1x2[0]);
  EXPECT_EQ(gen->FloorTab[0][4].rotation[0], 0);
  EXPECT_EQ(Tile(5, 0, 0), -1);
  EXPECT_EQ(Tile(6, 0, 0), PieceFloor1x2[0]);
  EXPECT_EQ(gen->FloorTab[0][6].rotation[0], 3);
  EXPECT_EQ(Tile(6, 1, 0), -1);
  EXPECT_EQ(Tile(8, 0, 0), PieceFloor2x2[0]);
  // The 1 x 2 tile turned three times covers (6, 0) and (6, 1).
  EditorOutModel* tall = gen->FloorModelMap[1][6 * PARK_LEVELS];
  // Both cells of the turned tile must lead to one output model. The map's second index steps by
  // PARK_LEVELS for each column, so 6 * PARK_LEVELS is column 6 on level 0.
  ASSERT_NE(tall, nullptr);
  EXPECT_EQ(tall, gen->FloorModelMap[0][6 * PARK_LEVELS]);
}

TEST_F(ParkBuildTest, RisersRemoveTheTilesTheyStandIn) {
  gen = MakeGenerator(1, 0);
  gen->PlacePiece(2, 2, 0, 0, RISER_1X1);
  // The level count includes the ground: an empty cell has 1, a riser on the ground gives 2, and
  // the stack at (6, 6) ends with 3.
  Cell(2, 2).levelCount = 2;
  gen->PlacePiece(6, 6, 0, 0, RISER_1X1);
  Cell(6, 6).levelCount = 2;
  gen->PlacePiece(6, 6, 1, 0, RISER_1X1);
  Cell(6, 6).levelCount = 3;
  gen->BuildFloorTab();
  // On level 0 the ground stays; the level 1 tile under its top is the riser's own.
  EXPECT_NE(Tile(2, 2, 0), -1);
  EXPECT_EQ(Tile(2, 2, 1), PieceFloor1x1[1]);
  // On level 1 it takes the level 1 tile; its top carries the level 2 tile.
  EXPECT_EQ(Tile(6, 6, 1), -1);
  EXPECT_EQ(Tile(6, 6, 2), PieceFloor1x1[2]);
}

TEST_F(ParkBuildTest, PitsGetAKillPlaneItemAndModel) {
  gen = MakeGenerator(1, 0);
  gen->PlacePiece(4, 4, 0, 0, PiecePit);
  gen->Generate(nullptr, 0);
  ASSERT_EQ(gen->mPitCount, 1);
  const SRegion& r = Regions[ParkRegion];
  int index = ParkTotalItems - 1;
  // The kill plane is the last item, and the pit records its number counted from one, hence index
  // + 1.
  EXPECT_EQ(gen->mPits->item, index + 1);
  // The item stands at the middle of the plane: it moves 340 in x and -340 in z from the pit's
  // recorded position, and the plane's corner 3 lies another 340 out on both axes.
  EXPECT_EQ(r.items[index].mPos[0], (gen->mPits->worldX + 340) * 4096);
  EXPECT_EQ(r.items[index].mPos[2], (gen->mPits->worldZ - 340) * 4096);
  EXPECT_EQ(r.items[index].mNext, nullptr);
  SModel* pit = r.models[index].get();
  EXPECT_EQ(pit->flags, 0x38);
  EXPECT_EQ(pit->vertexCount, 4);
  EXPECT_EQ(pit->radius, 850 << 12);
  EXPECT_EQ(pit->Vertices()[3].x, 340);
  EXPECT_EQ(pit->Vertices()[3].y, 170);
  EXPECT_EQ(pit->Vertices()[3].z, -340);
  EXPECT_EQ(pit->FirstFace()->word0, 0x00100080u);
  EXPECT_EQ(pit->FirstFace()->flags2, 2);
  // The pit is a pool piece: its item shifts while a skater is below ground.
  CustomParkLevel = 1;
  int pool = 0;  // the pit's own piece, first of the output models
  // The two bytes that shift are 24 bytes into the item, reached through the 12-byte header and 36
  // bytes per item.
  auto* bytes = reinterpret_cast<int8_t*>(r.image + 12 + 36 * pool + 24);
  EXPECT_TRUE(r.models[pool].get()->flags & 0x02);
  EditorGlobal_ShiftFlaggedItems(1, ParkRegion);
  EXPECT_EQ(bytes[0], -127);
  EXPECT_EQ(bytes[1], -127);
  EditorGlobal_ShiftFlaggedItems(1, ParkRegion);  // unchanged flag: nothing
  EXPECT_EQ(bytes[0], -127);
  EditorGlobal_ShiftFlaggedItems(0, ParkRegion);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 0);
}

TEST_F(ParkBuildTest, EditorKeepsTheZoneEmptyAndBuildsAgainInTheSameRow) {
  gen = MakeGenerator(0, 1);
  int region = -1;
  auto* image = static_cast<uint8_t*>(gen->Generate(&region, 1));
  int32_t chunkList = Word(image, 4);
  // With no items entered, the zone chunk takes exactly 6428 bytes with its head, the size that
  // the play-mode test has to exceed.
  EXPECT_EQ(Word(image, chunkList + 4) + 8, 6428);
  // Mode 0 leaves the theme's region loaded, unlike play mode, and Generate runs a second time
  // below.
  EXPECT_GE(Spool_FindRegion("SkEd1"), 0);
  gen->PlacePiece(3, 3, 0, 0, BOX);
  int again = -1;
  gen->Generate(&again, 0);
  EXPECT_EQ(again, region);
  // The 1 is the box's own model. Walls are not part of this count.
  EXPECT_EQ(ParkModelCount, 1 + FloorModels());
  EXPECT_EQ(Regions[region].models[0].get()->flags & 0x20, 0);
  EXPECT_EQ(Log().find("ASSERT"), std::string::npos);
}

TEST_F(ParkBuildTest, MarkersAreHiddenAndLightingUsesTheThemeTables) {
  gen = MakeGenerator(0, 0);
  gen->PlacePiece(8, 8, 0, 0, PiecePlayer1Start);
  gen->Generate(nullptr, 0);
  SModel* marker = Regions[ParkRegion].models[0].get();
  EXPECT_TRUE(marker->flags & 0x20);
  // Theme 0, size 0: falloff 11, contrast 30.
  EXPECT_EQ(LevelGenFalloff[1023], 255);
  // The rule used for entry 1000 would give 1023 - 1023 * 11 / 10 = -102 here, so the table is
  // held at 0.
  EXPECT_EQ(LevelGenFalloff[0], 0);
  // In whole numbers: 23 * 11 / 10 = 25, 1023 - 25 = 998, and 998 * 256 / 1024 = 249.
  EXPECT_EQ(LevelGenFalloff[1000], ((1023 - 23 * 11 / 10) * 256) / 1024);
  EXPECT_EQ(LevelGenContrast[128], 128);
  // Contrast scales the distance from the middle value 128 to 30 percent: 127 * 30 + 12800 =
  // 16610, which gives 166.
  EXPECT_EQ(LevelGenContrast[255], (127 * 30 + 12800) / 100);
  for (int k = 0; k < 4; k++) {
    uint8_t colour = marker->FirstFace()->colour[k];
    EXPECT_GE(colour, LevelGenContrast[0]);
    EXPECT_LE(colour, LevelGenContrast[255]);
  }
}

TEST_F(ParkBuildTest, FogAndColoursFollowThemeModeAndGameType) {
  gen = MakeGenerator(1, 1, 1);
  GGameType = 0;
  gen->ApplyFog(0);
  EXPECT_EQ(LevelTintColour, 0x303C3C);
  // The background holds the same three colour bytes as the tint, in reverse order.
  EXPECT_EQ(BackgroundColour, 0x3C3C30);
  EXPECT_EQ(M3dFogStart, 4000);
  EXPECT_EQ(M3dFogEnd, 4000 + 1024);
  GGameType = 9;
  gen->ApplyFog(1);
  EXPECT_EQ(M3dFogStart, 1500);
  EXPECT_EQ(M3dFogEnd, 1500 + 256);
  GGameType = 0;
  // The first generator has to go before the pointer is reused, because TearDown deletes just the
  // one that gen holds.
  delete gen;
  gen = MakeGenerator(0, 4, 0);
  // No ApplyFog call comes before these checks: making the generator sets the tint and the fog by
  // itself.
  EXPECT_EQ(LevelTintColour, static_cast<int32_t>(0x80000000u));
  EXPECT_EQ(M3dFogStart, 6000);
}

TEST_F(ParkBuildTest, BudgetsReadZeroJustPastTheirEdge) {
  gen = MakeGenerator(0, 1);
  int32_t left = LevelGen_MemoryLeft();
  ASSERT_GT(left, 10000);
  // Leave about 2,000 bytes missing: still 0.
  void* filler = Mem_Alloc(left + 2000, 1, 1, nullptr);
  int32_t nearEdge = LevelGen_MemoryLeft();
  EXPECT_EQ(nearEdge, 0);
  void* more = Mem_Alloc(8000, 1, 1, nullptr);
  // The first shortfall, about 2000 bytes, still reads 0. Another 8000 bytes make it large enough
  // to show as a negative figure.
  EXPECT_LT(LevelGen_MemoryLeft(), -5399);
  Mem_Free(more);
  Mem_Free(filler);
  EXPECT_EQ(LevelGen_FacesLeft(), FACE_BUDGET);
  gen->PlacePiece(1, 1, 0, 0, BOX);
  // Placing the box lowers the face budget by 4 at once, with no Generate in between. The polygon
  // budget is compared with ParkPolygonTotal after a build.
  EXPECT_EQ(LevelGen_FacesLeft(), FACE_BUDGET - 4);
  gen->Generate(nullptr, 0);
  EXPECT_EQ(LevelGen_PolygonsLeft(), 4000 - ParkPolygonTotal);
  EXPECT_GT(ParkPolygonTotal, 5);
}

}  // namespace

namespace {

TEST_F(ParkBuildTest, ARowTakenByAnotherFileIsLeftAlone) {
  gen = MakeGenerator(0, 0);
  int region = -1;
  gen->Generate(&region, 1);
  ASSERT_GE(region, 0);
  // The level's teardown clears every row; another file takes the park's old row.
  ClearRegion(region, 1);
  int other = qvtest::LoadPsxIntoRegion(psxw::Build(psxw::SampleFile()), "other");
  // An assertion, because the test shows nothing unless the new file really lands in the row the
  // park had.
  ASSERT_EQ(other, region);
  int again = -1;
  gen->Generate(&again, 0);
  // The second build must take a different row and leave the other file's name and state as they
  // are.
  EXPECT_NE(again, other);
  EXPECT_STREQ(Regions[other].name, "other");
  EXPECT_EQ(Regions[other].state, REGION_USABLE);
  EXPECT_STREQ(Regions[again].name, "edit");
}

}  // namespace
