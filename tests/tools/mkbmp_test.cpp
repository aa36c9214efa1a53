#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/testsupport.h"
#include "tools/bmpwriter.h"

namespace {

uint32_t U32(const std::vector<unsigned char>& d, size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

int RunMkbmp(const std::string& args) { return system((std::string(QV_BINARY_DIR) + "/mkbmp " + args + " 2>/dev/null").c_str()); }

}  // namespace

TEST(BmpWriter, IndexedPicturesPadRowsAndPutTheLeftPixelHigh) {
  // 3 x 2 at 4 bits: rows of 4 bytes, bottom row first.
  auto b = qvbmp::WriteIndexed(3, 2, 4, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {1, 2, 0, 2, 1, 1});
  ASSERT_EQ(b.size(), 14u + 40u + 3 * 4u + 2 * 4u);
  EXPECT_EQ(U32(b, 10), 66u);  // data offset
  EXPECT_EQ(U32(b, 2), b.size());
  EXPECT_EQ(U32(b, 46), 3u);  // colours used
  EXPECT_EQ(b[54], 3);        // blue, green, red
  EXPECT_EQ(b[56], 1);
  EXPECT_EQ(b[66], 0x21);  // bottom row: 2, 1
  EXPECT_EQ(b[67], 0x10);  //             1
  EXPECT_EQ(b[70], 0x12);  // top row: 1, 2
  // A full palette writes 0 as its count; 24-bit rows are padded too.
  auto full = qvbmp::WriteIndexed(1, 1, 8, std::vector<qvbmp::Rgb>(256), {0});
  EXPECT_EQ(U32(full, 46), 0u);
  auto rgb = qvbmp::Write24(2, 1, {{10, 20, 30}, {40, 50, 60}});
  ASSERT_EQ(rgb.size(), 54u + 8u);
  EXPECT_EQ(rgb[28], 24);
  EXPECT_EQ(rgb[54], 30);
  EXPECT_EQ(rgb[59], 40);
}

TEST(Mkbmp, MakesPicturesOfEachDepthFromAPpm) {
  qvtest::ScratchDir dir;
  qvtest::WriteFile("in.ppm", "P3\n# two colours\n3 1\n255\n255 0 255  10 20 30  255 0 255\n");
  ASSERT_EQ(RunMkbmp("-8 in.ppm out8.bmp"), 0);
  auto b8 = qvtest::ReadBytes("out8.bmp");
  ASSERT_GE(b8.size(), 54u);
  EXPECT_EQ(b8[28], 8);
  EXPECT_EQ(U32(b8, 46), 2u);
  EXPECT_EQ(b8[54 + 2], 255);  // magenta first
  EXPECT_EQ(b8[U32(b8, 10) + 1], 1);
  ASSERT_EQ(RunMkbmp("-4 in.ppm out4.bmp"), 0);
  EXPECT_EQ(qvtest::ReadBytes("out4.bmp")[28], 4);
  ASSERT_EQ(RunMkbmp("-24 in.ppm out24.bmp"), 0);
  auto b24 = qvtest::ReadBytes("out24.bmp");
  EXPECT_EQ(b24[28], 24);
  EXPECT_EQ(b24[54 + 3], 30);
  // Refusals: too many colours for 4 bits, not a picture, bad arguments.
  std::string many = "P3\n17 1\n255\n";
  for (int i = 0; i < 17; i++) many += std::to_string(i) + " 0 0 ";
  qvtest::WriteFile("many.ppm", many);
  EXPECT_NE(RunMkbmp("-4 many.ppm x.bmp"), 0);
  qvtest::WriteFile("bad.ppm", "P3\n2 2\n255\n1 2\n");
  EXPECT_NE(RunMkbmp("-8 bad.ppm x.bmp"), 0);
  EXPECT_NE(RunMkbmp("-7 in.ppm x.bmp"), 0);
}
