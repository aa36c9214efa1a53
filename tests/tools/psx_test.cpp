// The model-file writer against the layout the loader reads, and the psxmake tool.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/spool.h"
#include "tests/support/psxsupport.h"
#include "tools/psxwriter.h"

namespace {

// memcpy reads the word at any alignment, in the machine's own byte order.
int32_t Word(const std::vector<uint8_t>& b, size_t at) {
  int32_t v;
  memcpy(&v, b.data() + at, 4);
  return v;
}

}  // namespace

TEST(PsxWriter, LayoutFollowsTheFileDescription) {
  psxw::File f = psxw::SampleFile();
  std::vector<uint8_t> b = psxw::Build(f);
  EXPECT_EQ(Word(b, 8), 2);  // items
  // A 12-byte header and 36 bytes per item put the model count at 84.
  size_t modelCount = 12 + 36 * 2;
  EXPECT_EQ(Word(b, modelCount), 2);
  int32_t model0 = Word(b, modelCount + 4);
  // The count and two offsets take 12 bytes, so the first model starts at 84 + 12 = 96.
  EXPECT_EQ(model0, int32_t(modelCount + 12));  // right after the table
  EXPECT_EQ(b[12 + 36 + 22], 1);                // item 1's model index at byte 22
  // Item 1's record starts at 48; its second word holds 100 * 4096 = 409600.
  EXPECT_EQ(Word(b, 12 + 36 + 4), 100 << 12);
  int32_t chunks = Word(b, 4);
  EXPECT_EQ(chunks % 4, 0);
  EXPECT_EQ(Word(b, chunks), CHUNK_RGBS);
  // A chunk is a type word, a length word and the data, so the walk below steps over this one by 8
  // + 12 = 20 bytes.
  EXPECT_EQ(Word(b, chunks + 4), 12);
  // Walk to the terminator, then the checksums.
  size_t p = size_t(chunks);
  while (Word(b, p) != -1) p += 8 + size_t(Word(b, p + 4));
  EXPECT_EQ(uint32_t(Word(b, p + 4)), 0x1000A001u);
  EXPECT_EQ(uint32_t(Word(b, p + 8)), 0x1000A002u);
  EXPECT_EQ(Word(b, p + 12), 2);  // textures
  // Two texture words, at p + 16 and p + 20, follow the texture count, which puts this count at p
  // + 24.
  EXPECT_EQ(Word(b, p + 24), 1);  // 16-colour palettes
  EXPECT_EQ(uint32_t(Word(b, p + 28)), 0x3000C001u);
  // A 16-colour palette takes 36 bytes: a 4-byte id and 16 two-byte colours. The 516 below is the
  // same sum for 256 colours.
  size_t afterPal16 = p + 28 + 36;
  EXPECT_EQ(Word(b, afterPal16), 1);
  size_t records = afterPal16 + 4 + 516;
  EXPECT_EQ(Word(b, records), 2);
  int32_t rec0 = Word(b, records + 4);
  EXPECT_EQ(Word(b, rec0 + 4), 16);
  EXPECT_EQ(Word(b, rec0 + 12), 0);
  // The last texture record ends the file: 20 bytes of header, then 1024 of data, with nothing
  // after them.
  EXPECT_EQ(b.size(), size_t(Word(b, records + 8)) + 20 + 1024);

  // Face records carry their length in the top half of word 0.
  const uint8_t* m = b.data() + model0;
  uint16_t vertices, normals;
  memcpy(&vertices, m + 2, 2);
  memcpy(&normals, m + 4, 2);
  // A 28-byte model header and 8 bytes for each vertex and normal come before the first face.
  int32_t face0 = Word(b, size_t(model0) + 28 + 8 * (vertices + normals));
  EXPECT_EQ(face0 & 0xFFFF, 0x05);
  EXPECT_EQ(uint32_t(face0) >> 16, 28u);

  SPsxLayout l;
  ASSERT_TRUE(Spool_CheckImage(b.data(), uint32_t(b.size()), &l, "sample"));
  EXPECT_EQ(l.textureCount, 2);
  EXPECT_EQ(l.colourCount, 3);
  EXPECT_EQ(l.texRecordCount, 2);
}

TEST(PsxWriter, LargeEnvironmentIsAccepted) {
  std::vector<uint8_t> b = psxw::Build(psxw::EnvironmentFile(20000));
  SPsxLayout l;
  qvtest::ScratchDir dir;
  ASSERT_TRUE(Spool_CheckImage(b.data(), uint32_t(b.size()), &l, "env"));
  EXPECT_EQ(l.modelCount, 200);
  EXPECT_EQ(l.itemCount, 200);
}

TEST(PsxTool, WritesTheSampleAndPartLists) {
  qvtest::ScratchDir dir;
  std::string tool = std::string(QV_BINARY_DIR) + "/psxmake";
  ASSERT_EQ(system((tool + " sample s.psx").c_str()), 0);
  // Holds only if Build gives the same bytes in the tool's process as in this one.
  EXPECT_EQ(qvtest::ReadBytes("s.psx"), psxw::Build(psxw::SampleFile()));
  ASSERT_EQ(system((tool + " parts s.psh board deck 3 wheels 9").c_str()), 0);
  // Arguments after the file name go in pairs of name and number, one line per pair.
  EXPECT_EQ(qvtest::ReadFile("s.psh"), "boardpart_deck_3\tpart\nboardpart_wheels_9\tpart\n");
  // "deck" has no number after it, so the tool must fail.
  EXPECT_NE(system((tool + " parts s.psh board deck > /dev/null 2>&1").c_str()), 0);
  ASSERT_EQ(system((tool + " sprites q.psx").c_str()), 0);
  std::vector<unsigned char> q = qvtest::ReadBytes("q.psx");
  EXPECT_TRUE(Spool_CheckImage(q.data(), uint32_t(q.size()), nullptr, "q"));
}
