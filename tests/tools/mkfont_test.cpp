#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "render/font.h"
#include "tests/support/testsupport.h"
#include "tools/fntwriter.h"

namespace {

uint32_t U32(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

int RunMkfont(const std::string& args) {
  return system((std::string(QV_BINARY_DIR) + "/mkfont " + args + " 2>/dev/null").c_str());
}

}  // namespace

TEST(FontWriter, RecordsColoursAndPaddedLowNibbleFirstPixels) {
  qvfnt::Glyph a = qvfnt::Solid(3, 1, 1, 0);
  a.pixels = {1, 2, 3};  // one word per row, 1 x 1 words: padded by 2 bytes
  qvfnt::Glyph b = qvfnt::Solid(5, 2, 0, 4);  // two words per row
  std::vector<uint8_t> f = qvfnt::Write({a, b}, {qvfnt::kMagenta, 0x1234});
  ASSERT_EQ(f.size(), 4u + 32u + 32u + 4u + 8u);
  EXPECT_EQ(U32(f, 0), 2u);
  EXPECT_EQ(U32(f, 4), 1u);   // row length in words
  EXPECT_EQ(U32(f, 8), 1u);   // height
  EXPECT_EQ(U32(f, 12), 1u);  // y offset
  EXPECT_EQ(U32(f, 16), 3u);  // width
  EXPECT_EQ(U32(f, 20), 2u);
  EXPECT_EQ(f[36], 0x1F);
  EXPECT_EQ(f[37], 0x7C);
  EXPECT_EQ(f[38], 0x34);
  EXPECT_EQ(f[68], 0x21);  // pixels 1, 2: the left one low
  EXPECT_EQ(f[69], 0x03);
  EXPECT_EQ(f[70], 0);     // padding
  EXPECT_EQ(f[72], 0x44);
  EXPECT_EQ(f[74], 0x04);  // the fifth pixel, then the rest of the row
  EXPECT_EQ(f[75], 0x00);
  qvtest::ScratchDir dir;
  EXPECT_TRUE(CFont::CheckImage(f.data(), static_cast<int32_t>(f.size()), "written"));
}

TEST(Mkfont, WritesAFontTheLoaderAcceptsAndRefusesBadSizes) {
  qvtest::ScratchDir dir;
  ASSERT_EQ(RunMkfont(dir.file("main.fnt") + " 49 10 12"), 0);
  std::vector<unsigned char> raw = qvtest::ReadBytes(dir.file("main.fnt"));
  std::vector<uint8_t> bytes(raw.begin(), raw.end());
  ASSERT_GT(bytes.size(), 36u);
  EXPECT_EQ(U32(bytes, 0), 49u);
  EXPECT_EQ(U32(bytes, 4 + 12), 10u);       // glyph 0 width
  EXPECT_EQ(U32(bytes, 4 + 16 + 12), 9u);   // glyph 1 a pixel narrower
  EXPECT_TRUE(CFont::CheckImage(bytes.data(), static_cast<int32_t>(bytes.size()), "main.fnt"));
  EXPECT_NE(RunMkfont(dir.file("bad.fnt") + " 0"), 0);
  EXPECT_NE(RunMkfont(dir.file("bad.fnt") + " 10 640"), 0);
  EXPECT_NE(RunMkfont(""), 0);
  EXPECT_FALSE(qvtest::FileExists(dir.file("bad.fnt")));
}
