/*
 * Loads saved frames into bottom-up pixel rows and compares two of them byte by byte. A file that
 * can't be read as a picture comes back with width 0, which then fails the width check.
 */
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/testsupport.h"

namespace qvtest {

qvbmp::Rgb Picture::At(int x, int y) const {
  // Rows are stored bottom row first, so y is flipped: in a picture 480 high, y 0 reads stored row
  // 479.
  size_t row = static_cast<size_t>(qvbmp::RowBytes(width, 24));
  const unsigned char* p = rows.data() + static_cast<size_t>(height - 1 - y) * row + x * 3;
  return {p[2], p[1], p[0]};
}

Picture ReadBmp(const std::string& path) {
  Picture p;
  std::vector<unsigned char> d = ReadBytes(path);
  if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return p;
  auto u32 = [&](size_t at) { return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | d[at + 3] << 24; };
  p.width = u32(18);
  p.height = u32(22);
  p.rows.assign(d.begin() + 54, d.end());
  return p;
}

bool UpdateGolden(const std::string& golden, const std::string& shot) {
  if (!getenv("QV_UPDATE_GOLDEN")) return false;
  WriteFile(golden, ReadFile(shot));
  return true;
}

void ExpectNearGolden(const std::string& golden, const std::string& shot, int width, int height) {
  Picture want = ReadBmp(golden), got = ReadBmp(shot);
  ASSERT_EQ(want.width, width) << golden;
  ASSERT_EQ(got.width, width);
  // The loop below indexes both arrays by one length, so unequal sizes must stop here.
  ASSERT_EQ(got.rows.size(), want.rows.size());
  // Each channel within two steps of 5-6-5; a few edge pixels may differ further.
  int far = 0;
  for (size_t i = 0; i < got.rows.size(); i++)
    if (abs(int(got.rows[i]) - int(want.rows[i])) > 16) far++;
  // At 640 x 480 this allows 1843 of the 921600 channel bytes to be far off.
  EXPECT_LE(far, width * height * 3 / 500) << "channels differing by more than 16";
}

}  // namespace qvtest
