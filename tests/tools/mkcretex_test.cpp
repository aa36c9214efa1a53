/*
 * Checks the texture-set file writer byte for byte on a tiny input, then runs the built mkcretex
 * and feeds its sample to the database's parser.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/init.h"
#include "core/memory.h"
#include "createskater/texturedb.h"
#include "tests/support/testsupport.h"
#include "tools/cretexwriter.h"

TEST(CretexWriter, StringsRawBytesAndListEnds) {
  qvcretex::File f;
  f.heads = {{"g", "h", "", "d"}};
  f.torsos = {{"t", 7, "c", "u", "", "s", "n"}};
  f.legsList = {{"L", 3}};
  const std::vector<uint8_t> bytes = qvcretex::Write(f);
  // The length 28 is given because the text holds null bytes and would otherwise end after "g". An
  // empty string is a lone null, and one more null ends a list.
  const std::string expect("g\0h\0\0d\0\0t\0\7c\0u\0\0s\0n\0\0L\0\3\0\0\0\0", 28);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expect);
}

TEST(Mkcretex, WritesTheSampleTheDatabaseAccepts) {
  qvtest::ScratchDir dir;
  ASSERT_EQ(system((std::string(QV_BINARY_DIR) + "/mkcretex " + dir.file("cretex.bin")).c_str()), 0);
  std::vector<unsigned char> raw = qvtest::ReadBytes(dir.file("cretex.bin"));
  EXPECT_EQ(std::vector<uint8_t>(raw.begin(), raw.end()), qvcretex::Write(qvcretex::Sample()));
  // The pool and heaps are set up before the database is made, and the pool goes after it is
  // deleted.
  Mem_CreatePool();
  Init_SplitHeaps(16);
  auto* db = new CTextureSetDatabase(0);
  EXPECT_TRUE(db->Parse(raw.data(), static_cast<int32_t>(raw.size()), "cretex.bin"));
  EXPECT_EQ(db->mCount, 16);
  delete db;
  Mem_DestroyPool();
  EXPECT_NE(system((std::string(QV_BINARY_DIR) + "/mkcretex 2>/dev/null").c_str()), 0);
}
