#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "park_fixture.h"
#include "parkeditor/pieces.h"

using PieceTest = ParkTest;

TEST_F(PieceTest, TablesHaveTheirShape) {
  EXPECT_EQ(PieceMap[PIECE_MAP_ROWS].model[0], PIECE_TABLE_END);
  EXPECT_EQ(PieceSets[PIECE_SET_COUNT].firstModel, PIECE_TABLE_END);
  EXPECT_EQ(PieceSaveCodes[PIECE_SAVE_CODES], 0xFE);
  // Sets: first row and row count from the set table.
  const int firstRow[PIECE_SET_COUNT] = {7, 10, 11, 20, 36, 52, 70, 78, 82, 98, 108, 116, 126, 128, 135, 147, 151, 154};
  for (int s = 0; s < PIECE_SET_COUNT; s++) {
    EXPECT_EQ(FindPieceRow(PieceSets[s].firstModel, 0), firstRow[s]) << PieceSets[s].name;
  }
  EXPECT_STREQ(PieceSets[3].name, "Quarter pipes");
  EXPECT_STREQ(PieceMap[157].description, "Pillar");
  EXPECT_STREQ(PieceMap[108].icon, "EdIc1_16.bmp");
  // Every placeable piece has a save code; the floor tiles (rows 0-6 among them) have none.
  const std::set<int> floors = {21, 23, 36, 42, 43, 121};
  for (int row = 0; row < PIECE_MAP_ROWS; row++) {
    int base = PieceMap[row].model[0];
    bool coded = memchr(PieceSaveCodes, base, PIECE_SAVE_CODES) != nullptr;
    EXPECT_EQ(coded, !floors.count(base)) << "row " << row;
  }
}

TEST_F(PieceTest, SaveCodesBothWays) {
  struct {
    int code, model;
  } cases[] = {{2, 0}, {4, 19}, {149, 19}, {38, 157}, {173, 143}, {201, 156}, {112, 84}};
  for (auto& c : cases) EXPECT_EQ(TranslatePieceIn(c.code), c.model) << c.code;
  EXPECT_EQ(TranslatePieceOut(19), 4);  // the lowest of its two codes
  EXPECT_EQ(TranslatePieceOut(157), 38);
  for (int code : {0, 1, 5, 203, 204, 254, 255}) EXPECT_EQ(TranslatePieceIn(code), -1) << code;
  // Every code that is used reads back to itself, except the large kicker's second code.
  for (int code = 0; code < PIECE_SAVE_CODES; code++) {
    int model = TranslatePieceIn(code);
    if (model >= 0 && code != 149) {
      EXPECT_EQ(TranslatePieceOut(model), code);
    }
  }
}

TEST_F(PieceTest, UnknownPiecesAssertAndFallBack) {
  EXPECT_EQ(TranslatePieceOut(21), 0);  // a floor tile has no code
  EXPECT_EQ(TranslatePieceOut(200), 0);
  EXPECT_EQ(GetPieceFlags(200), 3);
  EXPECT_EQ(MapBasePieceToTheme(200, 2), 200);
  std::string log = Log();
  EXPECT_NE(log.find("could not translate piece"), std::string::npos);
  EXPECT_NE(log.find("couldn't map piece 200 in TranslatePieceOut"), std::string::npos);
  EXPECT_NE(log.find("couldn't find piece 200 in EditorPieces.cpp"), std::string::npos);
  EXPECT_NE(log.find("couldn't map piece 200 in MapBasePieceToTheme"), std::string::npos);
}

TEST_F(PieceTest, FlagsAndFloorTiles) {
  EXPECT_EQ(GetPieceFlags(99), 0x8B);   // pool: not in the 60 by 6 park
  EXPECT_EQ(GetPieceFlags(120), 0x8B);  // clover pool
  EXPECT_EQ(GetPieceFlags(83), 0x0B);   // bowl is allowed there
  EXPECT_FALSE(GetPieceFlags(83) & PIECE_NOT_LONG_PARK);
  EXPECT_EQ(GetPieceFlags(72), PIECE_RISER);
  EXPECT_EQ(GetPieceFlags(117), PIECE_MARKER | PIECE_KEEP_FACES);
  for (int id : {21, 36, 23, 43, 121, 42}) EXPECT_TRUE(IsFloorPiece(id)) << id;
  for (int id : {98, 117, 84}) EXPECT_FALSE(IsFloorPiece(id)) << id;
}

TEST_F(PieceTest, PoolLinks) {
  EXPECT_EQ(GetPoolLink(89, 0, 0), 0x21);
  EXPECT_EQ(GetPoolLink(89, 1, 1), 0x21);  // turned once: side 1 shows side 0
  EXPECT_EQ(GetPoolLink(89, 0, 1), 0x33);  // (0 - 1) & 3 = 3
  EXPECT_EQ(GetPoolLink(91, 2, 0), 0x12);
  EXPECT_EQ(GetPoolLink(83, 0, 0), 0);     // bowl: no profile
  EXPECT_TRUE(PoolLinksMatch(0x33, 0x33));
  EXPECT_TRUE(PoolLinksMatch(0x21, 0x12));
  for (int other : {0x21, 0x33, 0x44, 0x11}) EXPECT_FALSE(PoolLinksMatch(0x21, other)) << other;
  EXPECT_TRUE(PoolLinksMatch(0x21, 0));
  EXPECT_TRUE(PoolLinksMatch(0, 0x44));
}

TEST_F(PieceTest, SettingAThemeResetsSpecialsAndSets) {
  PieceSets[5].lastUsed = 61;
  PieceFloor1x1[0] = 0;
  SetPieceTheme(3);
  EXPECT_EQ(GenerateThemeNumber, 3);
  EXPECT_EQ(PieceSets[5].lastUsed, 26);
  EXPECT_EQ(PieceFloor1x1[0], 21);
  EXPECT_EQ(PieceFloor1x1[4], 36);
  EXPECT_EQ(PieceFloor2x2[0], 121);
  EXPECT_EQ(PieceFloor1x2[2], 43);
  EXPECT_EQ(PieceGapPlacement, 143);
  EXPECT_EQ(PiecePit, 84);
  EXPECT_EQ(PieceHorseStart, 119);
  // A reload in progress (theme -1) still reads a real column.
  GenerateThemeNumber = -1;
  EXPECT_EQ(TranslatePieceIn(4), 19);
  EXPECT_EQ(FindPieceRow(19, -1), 127);
}
