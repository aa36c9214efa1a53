/*
 * Writes a small pack into a scratch folder, starts the file layer on it and checks which source
 * answers a load, how large the returned block is and what reaches the log. The fixture sets up
 * the pool, then a test calls Start with its own files and reads them back, mostly through Load.
 * The load state, the sub-folder and the package manager are global, so the order of calls within
 * a test matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/fileio.h"
#include "core/init.h"
#include "core/memory.h"
#include "core/package.h"
#include "tests/support/packwriter.h"
#include "tests/support/testsupport.h"

namespace {

// No terminating zero is added, so a file is as long as its text: B("12345") makes 5 bytes.
std::vector<uint8_t> B(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

class FileIOTest : public testing::Test {
 protected:
  void SetUp() override {
    Mem_CreatePool();
    Init_SplitHeaps(16);
  }
  void TearDown() override {
    // The manager is global, so one left in place would still be there for the tests that follow.
    if (pPREManager) PRE_DeleteManager();
  }
  // The pack holds the files under data\; the program folder is the scratch folder.
  void Start(const std::vector<qvtest::PackFile>& files) {
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage(files));
    FileIO_Init();
  }
  std::string Load(const char* name) {
    void* block = FileIO_OpenLoad(name, 1);
    // The length is the block's allocated size, not the file's, so the string can carry padding
    // after the data. The copy has to be made before the block is freed.
    std::string s(static_cast<char*>(block), lastSize = Mem_GetAllocSize(block));
    Mem_Free(block);
    return s;
  }
  std::string LoadExact(const char* name, size_t n) { return Load(name).substr(0, n); }
  std::string Log() { return qvtest::ReadFile("QVPCERR.LOG"); }
  int32_t lastSize = 0;
  qvtest::ScratchDir dir;
};

}  // namespace

TEST_F(FileIOTest, PackagesFirstThenThePackDataFolder) {
  // Each file's text names its source, so a result shows whether the pack or the package answered.
  Start({{"data/", "A.BIN", B("pack-a"), RESCOMP_BIBD},
         {"data/", "B.BIN", B("pack-b"), RESCOMP_ZLIB},
         {"data/", "PIC.BMP", B("pack-pic"), RESCOMP_NONE},
         {"data/", "FIFTEEN_CHARS.X", B("pack-15"), RESCOMP_NONE},
         {"data/", "SIXTEEN_CHARS.XY", B("pack-16"), RESCOMP_NONE},
         {"data/levels/", "L.TRG", B("pack-level"), RESCOMP_WIBD}});
  EXPECT_EQ(LoadExact("a.bin", 6), "pack-a");  // no manager yet
  PRE_CreateManager();
  void* pkg = Mem_Alloc(200, 1, 1, nullptr);
  std::vector<uint8_t> image = PRE_BuildImage({{"a.bin", B("pkg-a")},
                                               {"pic.bmp", B("pkg-pic")},
                                               {"fifteen_chars.x", B("pkg-15")},
                                               {"sixteen_chars.xy", B("pkg-16")}});
  memcpy(pkg, image.data(), image.size());
  pPREManager->AddBuffer(pkg, "test.pre");
  struct Case {
    const char* name;
    const char* want;
  } cases[] = {
      {"a.bin", "pkg-a"},          {"A.BIN", "pkg-a"},
      {"b.bin", "pack-b"},         {"pic.bmp", "pack-pic"},  // ".bmp" never from a package
      {"PIC.BMP", "pkg-pic"},      // ".BMP" is looked up (case counts)
      {"fifteen_chars.x", "pkg-15"}, {"sixteen_chars.xy", "pack-16"},
  };
  // Only the expected length is compared because the block may be padded. The 15-character name is
  // found in the package, while the 16-character one falls through to the pack although both hold
  // it.
  for (const Case& c : cases) {
    EXPECT_EQ(LoadExact(c.name, strlen(c.want)), c.want) << c.name;
    EXPECT_EQ(FileIOLoadState, 0);
  }
  // A sub-folder goes between the prefix and the name.
  FileIO_SetSubDir("levels\\");
  EXPECT_STREQ(FileIO_GetSubDir(), "levels\\");
  EXPECT_EQ(LoadExact("l.trg", 10), "pack-level");
  FileIO_SetSubDir("levels");
  EXPECT_NE(Log().find("Last character in subdir name needs to be a backslash"), std::string::npos);
  FileIO_SetSubDir("");
  EXPECT_TRUE(FileIO_Exists("B.BIN"));
  EXPECT_FALSE(FileIO_Exists("a.bin.x"));
}

TEST_F(FileIOTest, LoadStepsSizesAndTheShrunkBlock) {
  // This file is exactly at the limit, with its first and last bytes marked so that a shifted or
  // cut-off copy shows.
  std::vector<uint8_t> big(FILEIO_MAX_FILE_SIZE, 0x5A);
  big[0] = 1;
  big.back() = 2;
  std::vector<uint8_t> bigger(FILEIO_MAX_FILE_SIZE + 1, 0);
  Start({{"data/", "BIG.BIN", big, RESCOMP_WIBD},
         {"data/", "BIGGER.BIN", bigger, RESCOMP_ZLIB},
         {"data/", "ODD.BIN", B("12345"), RESCOMP_NONE}});
  std::string got = Load("big.bin");
  EXPECT_EQ(got.size(), 2000000u);  // shrunk to a multiple of 4
  EXPECT_EQ(memcmp(got.data(), big.data(), big.size()), 0);
  // Checked before the oversized load, since the log accumulates. One byte above the limit brings
  // the message, yet that load still returns a block.
  EXPECT_EQ(Log().find("Bad Size returned from FileIO_Open"), std::string::npos);
  got = Load("bigger.bin");
  EXPECT_NE(Log().find("Bad Size returned from FileIO_Open"), std::string::npos);
  EXPECT_EQ(got.size(), 2000000u);
  EXPECT_EQ(LoadExact("odd.bin", 5), "12345");
  EXPECT_EQ(lastSize, 8);
  // The protocol: open, load (one step reads), then the step that closes.
  ASSERT_EQ(FileIO_Open("odd.bin"), 5);
  void* block = Mem_Alloc(8, 1, 1, nullptr);
  FileIO_Load(block);
  EXPECT_EQ(FileIOLoadState, 4);
  EXPECT_EQ(memcmp(block, "12345", 5), 0);
  // In state 4 the bytes are in but the load is not closed, so starting another without
  // FileIO_Continue is reported.
  FileIO_Open("odd.bin");
  FileIO_Load(block);
  EXPECT_NE(Log().find("Tried to start a new load before the last had finished"), std::string::npos);
  FileIO_Continue();
  EXPECT_EQ(FileIOLoadState, 0);
  Mem_Free(block);
}

// A file that is not there stops the game with its name in the log, instead of a load that
// pends for ever.
TEST_F(FileIOTest, MissingFileIsFatalAndNamed) {
  Start({{"data/", "A.BIN", B("a")}});
  // The exit happens in a child process, so the test goes on and reads the log file the child
  // wrote.
  EXPECT_EXIT(FileIO_OpenLoad("nothere.bin", 0), testing::ExitedWithCode(EXIT_FAILURE), "");
  std::string log = Log();
  EXPECT_NE(log.find("PCopen of data\\nothere.bin failed"), std::string::npos) << log;
  EXPECT_NE(log.find("PClseek failed for nothere.bin, size -1, error -1"), std::string::npos);
  EXPECT_NE(log.find("FileIO: cannot load nothere.bin, the file is missing"), std::string::npos);
  // A load started on a file that did not open gives up after its retries.
  EXPECT_EXIT(
      {
        FileIO_Open("gone.bin");
        void* block = Mem_Alloc(8, 1, 1, nullptr);
        FileIO_Load(block);
        FileIO_Sync();
      },
      testing::ExitedWithCode(EXIT_FAILURE), "");
  EXPECT_NE(Log().find("FileIO: cannot load gone.bin"), std::string::npos);
}

TEST(FileIOText, FindLowerHashAndBlank) {
  const char* text = "HELLO World";
  EXPECT_EQ(Str_FindNoCase(text, "world"), text + 6);
  EXPECT_EQ(Str_FindNoCase(text, "lo w"), text + 3);
  // Unlike strstr, an empty search text finds nothing.
  EXPECT_EQ(Str_FindNoCase(text, ""), nullptr);
  EXPECT_EQ(Str_FindNoCase(text, "worlds"), nullptr);
  char lower[] = "MiXeD_1.BMP";
  Str_ToLower(lower);
  EXPECT_STREQ(lower, "mixed_1.bmp");
  EXPECT_TRUE(Str_IsBlank(" x"));
  EXPECT_TRUE(Str_IsBlank("\tx"));
  EXPECT_FALSE(Str_IsBlank("x "));
  EXPECT_EQ(FileIO_HashName(""), 0xFFFFFFFFu);
  EXPECT_EQ(FileIO_HashName("SKATE.PSX"), FileIO_HashName("skate.psx"));
  EXPECT_NE(FileIO_HashName("a"), FileIO_HashName("b"));
  // One character by hand: 'a' ^ 0xFF = 0x9E, bits 0..7 = 0,1,1,1,1,0,0,1.
  uint32_t h = 0xFFFFFFFFu;
  uint8_t b = 0x9E;
  for (int i = 0; i < 8; ++i, b >>= 1) {
    // Rotate left, then mix if the bit is set, lowest bit first: bit 0 is 0 and leaves 0xFFFFFFFF,
    // bit 1 is 1 and gives 0x12477CDF.
    h = (h << 1) | (h >> 31);
    if (b & 1) h ^= 0xEDB88320u;
  }
  EXPECT_EQ(FileIO_HashName("A"), h);
}
