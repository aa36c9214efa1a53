/*
 * Tests turning the park being edited into a save block and back again. Encode takes the map held
 * in the editor's globals and returns the block as a vector; Decode feeds a block to the decoder,
 * which writes into those same globals and hands back a size and theme through out. Blocks also
 * come from parkw::Park, a separate writer of the format, so encoder and decoder are checked
 * against something besides each other. Refusal tests compare MapBytes before and after a decode
 * to show that the park was left alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "park_fixture.h"
#include "parkeditor/parksave.h"
#include "tools/parkwriter.h"

namespace {

// Reads two bytes with the low one first, so the bytes 0x00 0x08 give 0x0800, whatever the
// alignment of p.
uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
int32_t Long(const uint8_t* p) { return static_cast<int32_t>(Word(p) | Word(p + 2) << 16); }

class ParkSaveTest : public ParkTest {
 protected:
  // Encodes the current map into a vector (and frees the block).
  std::vector<uint8_t> Encode() {
    // The encoder allocates the block and the caller owns it. The bytes are copied out before
    // Mem_Free, since record.block must not be read after that.
    SParkSaveBuffer record{};
    int32_t size = LevelGen_EncodePark(&record);
    EXPECT_EQ(size, record.size);
    std::vector<uint8_t> bytes(record.block, record.block + size);
    EXPECT_EQ(Mem_GetAllocSize(record.block), size);
    Mem_Free(record.block);
    return bytes;
  }
  int Decode(const std::vector<uint8_t>& block, int out[2]) {
    return LevelGen_DecodePark(block.data(), static_cast<int32_t>(block.size()), out);
  }
  // A fingerprint of the whole map: cells, gaps and scores.
  std::vector<uint8_t> MapBytes() {
    // Decoding can change any of these three stores, so a test that expects no change has to
    // compare them together. The cell part covers the whole cell block, not just the cells of the
    // current grid.
    std::vector<uint8_t> bytes(CellBytes(), CellBytes() + PARK_CELL_BLOCK_SIZE);
    bytes.insert(bytes.end(), pParkGapTable, pParkGapTable + PARK_GAP_BLOCK_SIZE);
    auto* scores = reinterpret_cast<uint8_t*>(EditorGlobal_ParkHighScores());
    bytes.insert(bytes.end(), scores, scores + PARK_SCORES * sizeof(SParkScore));
    return bytes;
  }
};

}  // namespace

TEST_F(ParkSaveTest, BlockSizesPerGrid) {
  // Data length is a 12-byte header, 8 bytes per cell, ten gap records of 36 bytes and eight
  // scores of 8. For the 30 by 30 grid that makes 12 + 7200 + 360 + 64 = 7636, and the block is
  // padded to 7680, a multiple of 256.
  const int sizes[PARK_GRID_SIZES] = {2560, 5120, 7680, 4864, 3328};
  for (int i = 0; i < PARK_GRID_SIZES; i++) {
    int w = ParkGridSizes[i].width, d = ParkGridSizes[i].depth;
    EXPECT_EQ(ParkSave_BlockSize(w, d), sizes[i]);
    EXPECT_GE(ParkSave_BlockSize(w, d), ParkSave_DataLength(w, d));
    EXPECT_EQ(parkw::Park(i, 0).BlockSize(), sizes[i]);
  }
}

TEST_F(ParkSaveTest, EmptyLargeParkEncodesAsWritten) {
  SetSize(2);
  GenerateThemeNumber = 2;
  ClearMap();
  std::vector<uint8_t> block = Encode();
  ASSERT_EQ(block.size(), 7680u);
  // The header is three 32-bit values: the version, the grid size index and the theme.
  EXPECT_EQ(Long(&block[0]), 20005);
  EXPECT_EQ(Long(&block[4]), 2);
  EXPECT_EQ(Long(&block[8]), 2);
  // A saved cell is 8 bytes: five piece codes, one per level, a reserved byte, then a word with
  // the level count and the rotations. An empty cell has code 255 at each level and a level count
  // of 1 with no rotation.
  for (int i = 0; i < 900; i++) {
    const uint8_t* c = &block[12 + 8 * i];
    for (int k = 0; k < 5; k++) ASSERT_EQ(c[k], 255) << i;
    ASSERT_EQ(Word(c + 6), 1) << i;
  }
  // Gap records start at 12 + 8 * 900 = 7212. The word at 8 holds the kind, byte 10 the point
  // value, and the name runs from 11 to the end of the 36 bytes.
  for (int g = 0; g < 10; g++) {
    const uint8_t* r = &block[7212 + 36 * g];
    EXPECT_EQ(Word(r + 8), 0x0800);
    EXPECT_EQ(r[10], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 11)), "Gap " + std::to_string(g + 1));
  }
  // Scores follow the ten gaps at 7212 + 360 = 7572: three initials, the skater in one byte, then
  // a 32-bit score.
  for (int s = 0; s < 8; s++) {
    const uint8_t* e = &block[7572 + 8 * s];
    EXPECT_EQ(memcmp(e, "AAA", 3), 0);
    EXPECT_EQ(e[3], 0);
    EXPECT_EQ(Long(e + 4), 0);
  }
  // The writer, from the same description, agrees on every byte of the data.
  parkw::Park expected(2, 2);
  std::vector<uint8_t> written = expected.Build();
  // The loop ends at the data length, so the padding up to 7680 is not compared.
  for (int i = 0; i < 7636; i++) {
    if (i >= 12 && i < 7212 && (i - 12) % 8 == 5) continue;  // reserved byte
    // This leaves out the whole name field, whose text was checked as a string above.
    if (i >= 7212 && i < 7572 && (i - 7212) % 36 >= 11) continue;  // bytes after the name's NUL
    ASSERT_EQ(block[i], written[i]) << "offset " << i;
  }
}

TEST_F(ParkSaveTest, CellWordPacking) {
  ClearMap();
  SParkCell& a = Cell(0, 0);
  for (int k = 0; k < 5; k++) {
    a.piece[k] = 72;
    a.rotation[k] = 3;
  }
  a.levelCount = 5;
  SParkCell& b = Cell(1, 0);
  b.piece[4] = 19;
  b.rotation[4] = 3;
  b.levelCount = 1;
  std::vector<uint8_t> block = Encode();
  // The low three bits hold the level count and each level's rotation takes two bits from bit 3
  // up. Five rotations of 3 fill bits 3 to 12, which is 0x1FF8, and the count of 5 makes it
  // 0x1FFD.
  EXPECT_EQ(Word(&block[12 + 6]), 0x1FFD);
  EXPECT_EQ(block[12], 128);  // the low quad riser's code
  EXPECT_EQ(Word(&block[20 + 6]), 0x1801);  // rotation 3 at level 4: bits 11 and 12
  // Codes 4 and 149 both read back as piece 19, so the encoder has to settle on one of them.
  EXPECT_EQ(block[20 + 4], 4);  // large kicker always as code 4
}

TEST_F(ParkSaveTest, RoundTripKeepsTheWholePark) {
  SetSize(3);
  GenerateThemeNumber = 1;
  ClearMap();
  Cell(0, 0).piece[0] = 5;
  Cell(0, 0).rotation[0] = 2;
  // The last cell of the 30 by 18 grid, so a wrong row width or a loop that stops early would lose
  // it.
  Cell(29, 17).piece[0] = 72;
  Cell(29, 17).piece[1] = 99;
  Cell(29, 17).rotation[1] = 1;
  Cell(29, 17).levelCount = 3;
  Cell(7, 9).piece[2] = 157;
  SParkGap& g = Gap(3);
  g = SParkGap{{1, 2}, {0, 1}, {3, 4}, {1, 3}, {2, 0}, {3, 1}, GAP_RAIL, "", 9};
  strcpy(g.name, "abcdefghijklmnopqrstuvwx");  // 24 characters: the field is full
  Gap(5).kind = GAP_FIRST_SIDE;
  Gap(5).x[0] = 4;
  Gap(5).level[0] = 0;
  Gap(5).z[0] = 17;
  Gap(5).leftAdjust[0] = Gap(5).rightAdjust[0] = 0;
  Gap(5).x[1] = 0xEE;  // the unchosen side is not looked at
  EditorGlobal_ParkHighScores()[2] = SParkScore{{'Q', 'R', 'V'}, 7, 123456};
  std::vector<uint8_t> block = Encode();
  // The offset is the last byte of gap 3's record. The name starts at 11, which leaves 25 bytes:
  // 24 characters and the NUL.
  EXPECT_EQ(block[12 + 8 * 30 * 18 + 3 * 36 + 35], 0);  // the name's NUL ends the record
  // A cell takes 16 bytes in memory against 8 in the block. Only the part of the cell block that a
  // 30 by 18 park uses is compared.
  const size_t cellBytes = 16 * 30 * 18;
  std::vector<uint8_t> cellsBefore(CellBytes(), CellBytes() + cellBytes);
  std::vector<SParkGap> gapsBefore(GapTab, GapTab + PARK_GAPS);
  std::vector<SParkScore> scoresBefore(EditorGlobal_ParkHighScores(), EditorGlobal_ParkHighScores() + PARK_SCORES);

  // Overwriting the three stores first means a match afterwards must come from the decoder and not
  // from values left in place.
  memset(CellBytes(), 0x5A, PARK_CELL_BLOCK_SIZE);
  memset(pParkGapTable, 0x5A, PARK_GAP_BLOCK_SIZE);
  memset(EditorGlobal_ParkHighScores(), 0x5A, PARK_SCORES * sizeof(SParkScore));
  SetSize(0);  // the decoder does not go by the current size or rows
  GenerateThemeNumber = 0;
  int out[2] = {-7, -7};
  ASSERT_EQ(Decode(block, out), 1);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[1], 1);
  EXPECT_TRUE(std::equal(cellsBefore.begin(), cellsBefore.end(), CellBytes()));
  for (int i = 0; i < PARK_GAPS; i++) {
    const SParkGap &a = gapsBefore[i], &b = GapTab[i];
    // Names are compared as strings because the bytes behind the NUL carry no meaning and may
    // differ; the fields in front of the name must match byte for byte.
    EXPECT_EQ(memcmp(&a, &b, offsetof(SParkGap, name)), 0) << i;
    EXPECT_STREQ(a.name, b.name) << i;
    EXPECT_EQ(a.pointValue, b.pointValue) << i;
  }
  EXPECT_EQ(memcmp(scoresBefore.data(), EditorGlobal_ParkHighScores(), PARK_SCORES * sizeof(SParkScore)), 0);
  // The decoded size comes back through out. The test puts it in force and prepares the map itself
  // before Cell() goes by coordinates again.
  SetSize(3);
  LevelGen_PrepareMap(0);
  EXPECT_EQ(Cell(29, 17).piece[1], 99);
  EXPECT_EQ(Cell(29, 17).levelCount, 3);
  EXPECT_STREQ(Gap(3).name, "abcdefghijklmnopqrstuvwx");
}

TEST_F(ParkSaveTest, DecodesWriterBlocksOfBothVersions) {
  parkw::Park park(4, 3);
  park.At(59, 5).codes = {4, 149, 255, 210, 0};
  park.At(59, 5).levelCount = 2;
  park.At(59, 5).rotations = {1, 2, 3, 0, 1};
  park.gaps[0].kind = 29;
  park.gaps[0].x = {59, 58};
  park.gaps[0].z = {5, 0};
  park.gaps[0].leftAdjust = {3, 1};
  park.gaps[0].direction = {2, 3};
  park.gaps[0].point = 15;
  park.gaps[0].name = "Over the top";
  park.scores[0] = {"ZED", 3, 9999};
  int out[2];
  ASSERT_EQ(Decode(park.Build(), out), 1);
  EXPECT_EQ(out[0], 4);
  EXPECT_EQ(out[1], 3);
  // The size in force is not the block's, so the cell is found by hand: cells lie packed from row
  // 0, and (59, 5) in a 60-wide park is index 359.
  const SParkCell& c = static_cast<SParkCell*>(pParkMapRows[0])[5 * 60 + 59];
  EXPECT_EQ(c.piece[0], 19);
  EXPECT_EQ(c.piece[1], 19);
  EXPECT_EQ(c.piece[2], -1);
  EXPECT_EQ(c.piece[3], -1);  // a code beyond the list
  EXPECT_EQ(c.piece[4], -1);  // code 0 is unused
  EXPECT_EQ(c.rotation[2], 3);
  EXPECT_EQ(c.levelCount, 2);
  SParkGap* gaps = reinterpret_cast<SParkGap*>(pParkGapTable);
  EXPECT_EQ(gaps[0].kind, 29);
  EXPECT_EQ(gaps[0].leftAdjust[0], 3);
  EXPECT_EQ(gaps[0].direction[1], 3);
  EXPECT_EQ(gaps[0].pointValue, 15);
  EXPECT_STREQ(gaps[0].name, "Over the top");
  EXPECT_EQ(gaps[1].kind, GAP_FREE);
  EXPECT_EQ(EditorGlobal_ParkHighScores()[0].score, 9999);
  EXPECT_EQ(EditorGlobal_ParkHighScores()[0].skater, 3);

  // The older layout: a 4-bit kind, the point value at 9, the name at 10.
  park.version = 20004;
  park.gaps[0].kind = 8;  // byte 8 of 0x80 with both directions 0
  park.gaps[0].direction = {0, 0};
  // With the name at 10 instead of 11 the older record has room for 26 bytes, so 25 characters and
  // the NUL just fit.
  park.gaps[0].name = "Twenty five characters!!!";
  ASSERT_EQ(Decode(park.Build(), out), 1);
  EXPECT_EQ(gaps[0].kind, 8);
  EXPECT_EQ(gaps[0].direction[0], 0);
  EXPECT_EQ(gaps[0].pointValue, 15);
  EXPECT_STREQ(gaps[0].name, "Twenty five characters!!!");
  // An older version is reported in the log but still decoded, unlike the newer 20006 in the
  // refusal test.
  EXPECT_NE(Log().find("OUTDATED SKATE PARK SAVE FILE VERSION!!!\nYou must save the file to update it to the "
                       "current version\nCurrent version is: 20005\nVersion in file is: 20004\n"),
            std::string::npos);
}

TEST_F(ParkSaveTest, BadBlocksAreRefusedAndTheParkKept) {
  ClearMap();
  Cell(2, 2).piece[0] = 5;
  Gap(0).kind = GAP_AIR;
  Gap(0).x[0] = Gap(0).x[1] = 1;
  GenerateThemeNumber = 1;
  const std::vector<uint8_t> kept = MapBytes();

  // Each case spoils one field of a good block. The log numbers cells from 0 along the rows, so
  // (3, 1) in the 16-wide park is 1 * 16 + 3 = 19, but gaps from 1, so gaps[2] appears as gap 3.
  struct Case {
    const char* what;
    void (*damage)(parkw::Park&);
    const char* log;
  } cases[] = {
      {"version", [](parkw::Park& p) { p.version = 20006; }, "INCORRECT SKATE PARK SAVE FILE VERSION!!!"},
      {"size index", [](parkw::Park& p) { p.sizeIndex = 5; }, "grid size 5"},
      {"negative size", [](parkw::Park& p) { p.sizeIndex = -1; }, "grid size -1"},
      {"theme", [](parkw::Park& p) { p.theme = 4; }, "theme 4"},
      {"no levels", [](parkw::Park& p) { p.At(3, 1).levelCount = 0; }, "cell 19 has a level count of 0"},
      {"six levels", [](parkw::Park& p) { p.At(0, 0).levelCount = 6; }, "cell 0 has a level count of 6"},
      {"gap x", [](parkw::Park& p) { p.gaps[2].kind = 23; p.gaps[2].x[1] = 16; }, "gap 3 side 1 lies outside"},
      {"gap z", [](parkw::Park& p) { p.gaps[2].kind = 0x81; p.gaps[2].z[0] = 200; }, "gap 3 side 0 lies outside"},
      {"gap level", [](parkw::Park& p) { p.gaps[9].kind = 1; p.gaps[9].level[0] = 5; }, "gap 10 side 0"},
      {"adjust", [](parkw::Park& p) { p.gaps[1].kind = 71; p.gaps[1].rightAdjust[1] = 4; }, "gap 2 side 1"},
      {"points", [](parkw::Park& p) { p.gaps[4].kind = 51; p.gaps[4].point = 16; }, "gap 5 has point value 16"},
  };
  for (const Case& c : cases) {
    // Size 0 and theme 2 differ from the 1 and 1 in force, so the values in out show which of the
    // two were reported.
    parkw::Park park(0, 2);
    c.damage(park);
    int out[2] = {-7, -7};
    EXPECT_EQ(Decode(park.Build(), out), 0) << c.what;
    EXPECT_EQ(out[0], 1) << c.what;  // the current size and theme
    EXPECT_EQ(out[1], 1) << c.what;
    EXPECT_EQ(MapBytes(), kept) << c.what;
    EXPECT_NE(Log().find(c.log), std::string::npos) << c.what;
  }
  EXPECT_NE(Log().find("incorrect skate park version 20006"), std::string::npos);

  // Cut short: every length below the data length is refused, the data length itself is enough.
  parkw::Park park(2, 0);
  std::vector<uint8_t> whole = park.Build();
  int out[2];
  // Nothing at all, one byte less than the header, the header alone, and one byte less than the
  // data.
  for (int32_t size : {0, 11, 12, 7635}) {
    EXPECT_EQ(LevelGen_DecodePark(whole.data(), size, out), 0) << size;
    EXPECT_EQ(MapBytes(), kept);
  }
  EXPECT_EQ(LevelGen_DecodePark(nullptr, 100, out), 0);
  EXPECT_NE(Log().find("cut short: 7635 of 7636 bytes"), std::string::npos);
  // The block is 7680 bytes long, but the decoder does not ask for the padding.
  EXPECT_EQ(LevelGen_DecodePark(whole.data(), 7636, out), 1);
}

TEST_F(ParkSaveTest, FreeSlotsMayHoldAnything) {
  parkw::Park park(0, 0);
  // Column 0x33 is 51, far outside this 16-wide park. The same values in a gap that is in use get
  // the block refused, as the second half shows.
  park.gaps[6].x = {0x33, 0x33};
  park.gaps[6].leftAdjust = {15, 15};
  park.gaps[6].point = 200;
  int out[2];
  EXPECT_EQ(Decode(park.Build(), out), 1);
  // An older block has no room for the free kind: its slots are gaps like any other.
  park.version = 20004;
  park.gaps[6].kind = 8;
  EXPECT_EQ(Decode(park.Build(), out), 0);
}

TEST_F(ParkSaveTest, PieceWithoutCodeIsSavedEmpty) {
  ClearMap();
  Cell(0, 0).piece[0] = 21;  // a floor tile: no save code
  std::vector<uint8_t> block = Encode();
  // A piece with no code is written as 0, not as the 255 of an empty level; both decode to -1.
  EXPECT_EQ(block[12], 0);
  int out[2];
  ASSERT_EQ(Decode(block, out), 1);
  EXPECT_EQ(Cell(0, 0).piece[0], -1);
  EXPECT_NE(Log().find("could not translate piece"), std::string::npos);  // it has a row but no code
}

TEST_F(ParkSaveTest, LongGapNameIsCutToTheField) {
  ClearMap();
  memset(Gap(0).name, 'n', sizeof(Gap(0).name));  // no NUL at all
  Gap(1).kind = GAP_FREE;
  std::vector<uint8_t> block = Encode();
  // The fixture's grid is 24 by 24 here, so the gap records start at 12 + 4608 = 4620.
  const uint8_t* r = &block[12 + 8 * 24 * 24];
  EXPECT_EQ(r[35], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 11)), std::string(24, 'n'));
  // The neighbouring record still starts with its own name, so the cut name did not run over.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 36 + 11)), "Gap 2");
}

TEST_F(ParkSaveTest, EncodeWithoutMapGivesNothing) {
  EditorGlobal_ReleaseMap();
  // The record starts with a made-up pointer and size, so the zeros below must have been written
  // by the encoder.
  SParkSaveBuffer record{reinterpret_cast<uint8_t*>(1), 5};
  EXPECT_EQ(LevelGen_EncodePark(&record), 0);
  EXPECT_EQ(record.block, nullptr);
  EXPECT_EQ(record.size, 0);
}
