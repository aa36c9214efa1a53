/*
 * Builds a small folder tree and drives the built respack tool over it through the shell, checking
 * its messages, its listings and the packs it writes. Packs are checked by unpacking them and
 * comparing folders, through the game's own reader, and by their bytes. Names are relative to the
 * working folder, so a ScratchDir must exist before MakeTree or Respack is called.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Pc/pack.h"
#include "tests/support/testsupport.h"

namespace {

// Runs the built pack tool in the working folder; returns its standard output.
std::string Respack(const std::string& args, const std::string& input = "") {
  // input is pasted into a quoted printf format, so it must not hold single quotes or percent
  // signs. The tool's error output is captured too.
  std::string cmd = std::string("printf '") + input + "' | " QV_BINARY_DIR "/respack " + args +
                    " > respack.out 2>&1";
  int rc = system(cmd.c_str());
  // The status is that of respack, the last command in the pipe. Bad options and the usage page
  // must also exit with 0 to pass here.
  EXPECT_EQ(rc, 0) << cmd;
  return qvtest::ReadFile("respack.out");
}

void MakeTree() {
  mkdir("data", 0777);
  mkdir("data/levels", 0777);
  mkdir("data/levels/deep", 0777);
  std::string level;
  // Mostly zeros, with a varying byte at every seventh place: 0 at i = 0, 217 at i = 7.
  for (int i = 0; i < 20000; ++i) level += static_cast<char>(i % 7 == 0 ? (i * 31) & 0xFF : 0);
  qvtest::WriteFile("data/LEVEL.PSX", level);
  qvtest::WriteFile("data/TEXT.TXT", "Some text\r\nand more text\r\n");
  qvtest::WriteFile("data/EMPTY.DAT", "");
  // 70003 bytes in all, with a run longer than a 16-bit count can hold.
  qvtest::WriteFile("data/levels/RUNS.BIN", std::string(70000, 'r') + "end");
  std::string noise;
  // The unsigned product wraps, giving bytes with little repetition to compress.
  for (int i = 0; i < 3000; ++i) noise += static_cast<char>((i * 2654435761u) >> 13);
  qvtest::WriteFile("data/levels/NOISE.BIN", noise);
  qvtest::WriteFile("data/levels/deep/_A.TRG", "trigger");
}

}  // namespace

TEST(Respack, BuildsListsAndUnpacksWithEveryScheme) {
  qvtest::ScratchDir dir;
  MakeTree();
  for (const char* scheme : {"NONE", "OPT", "BIBD", "WIBD", "ZLIB"}) {
    SCOPED_TRACE(scheme);
    // Without this the files would already be in the pack from the round before, and the tool
    // would ask about them.
    remove("t.pkr");
    // The patterns are quoted so that the tool expands them, not the shell. They match 3 + 2 + 1 =
    // 6 files.
    std::string out = Respack(std::string("t.pkr /c:") + scheme +
                              " /a 'data/*' /a 'data/levels/*' /ac:OPT 'data/levels/deep/*'");
    EXPECT_NE(out.find("\nAdded 6 files to t.pkr\n"), std::string::npos) << out;
    Respack("t.pkr /l");
    std::string list = qvtest::ReadFile("t.txt");
    EXPECT_EQ(list.rfind("Dump of file: t.pkr\r\n\r\n", 0), 0u);
    EXPECT_NE(list.find("data/levels/RUNS.BIN"), std::string::npos);
    EXPECT_NE(list.find("data/levels/deep/                         1 Files\r\n"), std::string::npos);
    system("rm -rf out");
    Respack("/u t.pkr out");
    // diff returns 0 only if the unpacked tree has the same names and contents, the empty file
    // included.
    EXPECT_EQ(system("diff -r data out/data"), 0);
  }
  // The game's reader finds what the tool wrote, without regard to case.
  ASSERT_EQ(PKR_LoadPack("t.pkr"), 1);
  SPkrFileEntry e{};
  uint8_t* data = PKR_ReadResource("t.pkr", "DATA/LEVELS/", "runs.bin", &e, 1);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(e.size, 70003);
  // The pack is the one left by the loop's last round, which used ZLIB.
  EXPECT_EQ(e.compression, RESCOMP_ZLIB);
  free(data);
}

TEST(Respack, OptionsAlignmentRemovalAndUsage) {
  qvtest::ScratchDir dir;
  MakeTree();
  // "/l" followed by an option lists to the default file and still runs the option.
  std::string out = Respack("new.pkr /l /align:2048 /a 'data/*.TXT' /nosum");
  EXPECT_NE(out.find("Error opening PKR File: new.pkr\n"), std::string::npos) << out;
  EXPECT_TRUE(qvtest::FileExists("new.txt"));
  // The closing count is absent under /nosum, though the file was added, as the pack's size below
  // shows.
  EXPECT_EQ(out.find("Added 1 files"), std::string::npos);
  std::vector<unsigned char> bytes = qvtest::ReadBytes("new.pkr");
  ASSERT_GE(bytes.size(), 2048u + 26u);
  int32_t alignment;
  memcpy(&alignment, bytes.data() + 4, 4);
  EXPECT_EQ(alignment, 2048);
  // TEXT.TXT is 11 + 15 = 26 bytes. Its data starts at the 2048 boundary and nothing pads the end.
  EXPECT_EQ(bytes.size(), 2048u + 26u);
  out = Respack("new.pkr /align:5000 /x /r data/TEXT.TXT");
  EXPECT_NE(out.find("Alignment out of range [1..2048], using default alignment!\n"),
            std::string::npos);
  EXPECT_NE(out.find("\tUnknown option: /x\n"), std::string::npos);
  EXPECT_NE(out.find("\nRemoved 1 files from new.pkr\n"), std::string::npos);
  // With its one file removed, the pack shrinks to 16 bytes.
  EXPECT_EQ(qvtest::ReadBytes("new.pkr").size(), 16u);
  // Adding again asks; "r" in the option replaces without asking.
  Respack("new.pkr /a 'data/*.TXT'");
  // The run before put the file in the pack; "s" waits on the input as the answer to the question.
  out = Respack("new.pkr /a 'data/*.TXT'", "s");
  EXPECT_NE(out.find("TEXT.TXT already exists in this PKR file:"), std::string::npos);
  out = Respack("new.pkr /ar 'data/*.TXT'");
  EXPECT_NE(out.find("Replaced resource TEXT.TXT [26]\n"), std::string::npos);
  // Usage, then the compression page on a space; the end of the input quits.
  out = Respack("", " ");
  EXPECT_EQ(out.rfind("Usage:   respack /u pkrfile destdir\n", 0), 0u);
  EXPECT_NE(out.find("    ZLIB    = ZLIB Compression\n"), std::string::npos);
  out = Respack("/x");
  EXPECT_EQ(out.rfind("Usage:", 0), 0u);
  // With no input the end is met at once, so the compression page does not follow.
  EXPECT_EQ(out.find("Supported Compression"), std::string::npos);
}
