/*
 * Runs the built mkreloc on small listings and compares the files it writes, byte for byte, with
 * what the relocimage functions give for the same words and relocations.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/testsupport.h"
#include "tools/relocimage.h"

namespace {

// Output and errors go to mkreloc.out in the working folder, so a ScratchDir must be alive; the
// next run overwrites it.
int Mkreloc(const std::string& args) {
  return system((QV_BINARY_DIR "/mkreloc " + args + " > mkreloc.out 2>&1").c_str());
}

std::vector<unsigned char> U(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }

}  // namespace

TEST(Mkreloc, WritesTheModuleFilesAndTheFuzzFormFromAListing) {
  qvtest::ScratchDir dir;
  qvtest::WriteFile("m.lst",
                    "# a module\nword 0x10\nword 0x3C010000 # lui\nword 7\n"
                    "reloc 0 0\nreloc 1 4 0x10\nreloc 3 8\n");
  ASSERT_EQ(Mkreloc("m.lst mod"), 0) << qvtest::ReadFile("mkreloc.out");
  const std::vector<uint8_t> code = relocimage::CodeImage({0x10, 0x3C010000, 7});
  const std::vector<uint8_t> list =
      relocimage::RelocationList({{0, 0}, {1, 4, 0x10}, {3, 8}});
  // The second argument is a base name here: code goes to .bin and relocations to .rel.
  EXPECT_EQ(qvtest::ReadBytes("mod.bin"), U(code));
  EXPECT_EQ(qvtest::ReadBytes("mod.rel"), U(list));
  // With -fuzz the second argument is the whole file name, and both parts go into that one file.
  ASSERT_EQ(Mkreloc("-fuzz m.lst seed"), 0);
  EXPECT_EQ(qvtest::ReadBytes("seed"), U(relocimage::FuzzInput(code, list)));

  // Damaged lists for the checks: raw words, no end marker.
  qvtest::WriteFile("d.lst", "word 1\nraw 0x1\nnoend\n");
  ASSERT_EQ(Mkreloc("d.lst dmg"), 0);
  EXPECT_EQ(qvtest::ReadBytes("dmg.rel"), U(relocimage::RawList({1}, false)));

  // A listing it cannot read is refused, naming the line.
  for (const char* bad : {"reloc 4 0\n", "reloc 0 2\n", "reloc 1 0\n", "word x\n", "jump 3\n"}) {
    qvtest::WriteFile("bad.lst", std::string("word 0\n") + bad);
    EXPECT_NE(Mkreloc("bad.lst out"), 0) << bad;
    EXPECT_NE(qvtest::ReadFile("mkreloc.out").find("bad.lst line 2 is not understood"), std::string::npos) << bad;
  }
}
