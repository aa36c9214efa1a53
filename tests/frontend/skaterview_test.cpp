#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/fileio.h"
#include "core/spool.h"
#include "core/spoolmanager.h"
#include "core/spoolqueue.h"
#include "frontend/skaterview.h"
#include "objects/super.h"
#include "skater/skatermanager.h"
#include "tests/frontend/frontfixture.h"
#include "tests/support/psxsupport.h"

namespace {

using qvfront::FrontTest;

int32_t Word(const std::vector<uint8_t>& b, size_t at) {
  int32_t v;
  memcpy(&v, b.data() + at, 4);
  return v;
}

// The sample model with a chunk ahead of its colour chunk, so that the colour chunk must move.
psxw::File SkaterFile() {
  psxw::File f = psxw::SampleFile();
  f.chunks.insert(f.chunks.begin(), psxw::AnimChunk({{1, 2, 3, 4, 5, 6, 7, 8}}));
  return f;
}

class SkaterModel : public qvtest::SpoolTest {};

TEST_F(SkaterModel, CompactionKeepsOnlyTheColourChunkAndTheFileStillSetsUp) {
  const psxw::File file = SkaterFile();
  std::vector<uint8_t> bytes = psxw::Build(file);
  SPsxLayout before{};
  ASSERT_TRUE(Spool_CheckImage(bytes.data(), uint32_t(bytes.size()), &before, "sk"));
  const std::vector<uint8_t> original = bytes;

  int32_t size = SkaterView_CompactModel(bytes.data(), int32_t(bytes.size()), "sk");
  ASSERT_GT(size, 0);
  EXPECT_LT(size, int32_t(original.size()));
  SPsxLayout after{};
  ASSERT_TRUE(Spool_CheckImage(bytes.data(), uint32_t(size), &after, "sk"));
  // The chunk list: the colour chunk, then the terminator.
  EXPECT_EQ(Word(bytes, after.chunkList), CHUNK_RGBS);
  EXPECT_EQ(Word(bytes, after.chunkList + 4), 12);
  EXPECT_EQ(Word(bytes, after.chunkList + 8), 0x000000FF);
  EXPECT_EQ(Word(bytes, after.chunkList + 20), CHUNK_END);
  EXPECT_EQ(after.colourCount, 3);
  EXPECT_EQ(after.textureCount, before.textureCount);
  EXPECT_EQ(after.pal16Count, 1);
  EXPECT_EQ(after.pal256Count, 1);
  ASSERT_EQ(after.texRecordCount, 2);
  // Everything after the chunk list moved down as one piece, texture offsets with it.
  const uint32_t moved = before.checksums - after.checksums;
  // Gone: every chunk but the colour chunk (tag, size and three colours).
  EXPECT_EQ(moved, before.checksums - before.chunkList - (8u + 12u + 4u));
  for (int r = 0; r < 2; r++) {
    uint32_t was = uint32_t(Word(original, before.texRecordTable + 4 * r));
    uint32_t now = uint32_t(Word(bytes, after.texRecordTable + 4 * r));
    EXPECT_EQ(was - now, moved);
    EXPECT_EQ(memcmp(original.data() + was, bytes.data() + now, 20 + (r == 0 ? 128 : 1024)), 0);
  }
  // The models in front of the chunk list are untouched.
  EXPECT_EQ(memcmp(original.data(), bytes.data(), before.chunkList), 0);

  std::vector<uint8_t> compacted(bytes.begin(), bytes.begin() + size);
  int row = qvtest::LoadPsxIntoRegion(compacted, "sk");
  ASSERT_GE(row, 0);
  EXPECT_EQ(Regions[row].state, REGION_USABLE);
  EXPECT_EQ(Regions[row].modelCount, 2);
  EXPECT_EQ(Regions[row].colourCount, 3);
}

TEST_F(SkaterModel, CompactionRefusesBadColourTablesAndBrokenFiles) {
  struct Case {
    size_t colours;
    bool ok;
  } cases[] = {{0, false}, {1, true}, {256, true}, {257, false}};
  for (const Case& c : cases) {
    psxw::File f = SkaterFile();
    // Faces reading the colour table index up to 2.
    std::vector<uint32_t> table(c.colours, 0x00112233u);
    for (auto& chunk : f.chunks)
      if (chunk.tag == CHUNK_RGBS) chunk = psxw::ColourChunk(table);
    for (auto& m : f.models)
      for (auto& face : m.faces) face.colour[0] = face.colour[1] = face.colour[2] = 0;
    std::vector<uint8_t> bytes = psxw::Build(f);
    int32_t size = SkaterView_CompactModel(bytes.data(), int32_t(bytes.size()), "sk");
    EXPECT_EQ(size > 0, c.ok) << c.colours;
  }
  EXPECT_NE(Log().find("Bad Numcolors 257"), std::string::npos);

  // A file cut short, or no file at all, is refused and left alone.
  std::vector<uint8_t> bytes = psxw::Build(SkaterFile());
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + bytes.size() / 2);
  const std::vector<uint8_t> copy = cut;
  EXPECT_EQ(SkaterView_CompactModel(cut.data(), int32_t(cut.size()), "cut"), 0);
  EXPECT_EQ(cut, copy);
  EXPECT_EQ(SkaterView_CompactModel(nullptr, 100, "none"), 0);
}

TEST(SkaterParts, ModelPartsTakeTheFirstAnimationPartOfTheSameName) {
  char a0[] = "pelvis", a1[] = "torso", a2[] = "head", a3[] = "torso";
  char m0[] = "head", m1[] = "torso", m2[] = "board", m3[] = "Head";
  char* anims[] = {a0, a1, a2, a3};
  char* models[] = {m0, m1, m2, m3};
  int32_t map[SKATERVIEW_PARTS][SKATERVIEW_ROWS];
  for (auto& row : map)
    for (int32_t& v : row) v = -7;
  SkaterView_MapParts(&map[0][5], SKATERVIEW_ROWS, anims, 4, models, 4);
  EXPECT_EQ(map[0][5], 2);
  EXPECT_EQ(map[1][5], 1);
  EXPECT_EQ(map[2][5], -7);  // no match keeps its entry
  EXPECT_EQ(map[3][5], -7);  // names compare exactly
  EXPECT_EQ(map[0][4], -7);  // other rows untouched
  EXPECT_EQ(map[0][6], -7);
}

TEST(SkaterIcons, RosterAndCustomRowsShowTheirStyleAndStance) {
  // Row 0: a roster skater, style 0, goofy.
  EXPECT_EQ(SkaterView_IconMask(0), 0x02u | 0x08u | 0x40u);
  // Row 1: style 1, regular; row 2: style 2.
  EXPECT_EQ(SkaterView_IconMask(1), 0x02u | 0x04u | 0x20u);
  EXPECT_EQ(SkaterView_IconMask(2) & 0x1Cu, 0x10u);
  // A custom row reads its custom record.
  int custom = Get_Custom_Skater(0);
  ASSERT_TRUE(SkaterView_IsCustomRow(custom));
  SCustomInfo saved = GCustomInfo[0];
  GCustomInfo[0].style = 2;
  GCustomInfo[0].stance = 1;
  EXPECT_EQ(SkaterView_IconMask(custom), 0x01u | 0x10u | 0x40u);
  GCustomInfo[0].style = 1;
  GCustomInfo[0].stance = 0;
  EXPECT_EQ(SkaterView_IconMask(custom), 0x01u | 0x04u | 0x20u);
  GCustomInfo[0] = saved;
}
}  // namespace
