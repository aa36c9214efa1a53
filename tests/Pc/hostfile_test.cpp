/*
 * Exercises file access through the game's own names, which use backslashes and ignore case: how
 * they map to host paths, which are refused, and how numbered handles open, read, write, seek and
 * close. The open mode picks the source: 0 reads a resource from the data pack, 1 and 2 work on
 * disk files. The handle tests run PCinit on a scratch folder first, because start-up has to find
 * the pack before files are opened. Results are judged by return values, by the files left on disk
 * and by the text in QVPCERR.LOG.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "Pc/hostfile.h"
#include "Pc/options.h"
#include "tests/support/testsupport.h"

namespace {

std::string Log(const qvtest::ScratchDir& dir) { return qvtest::ReadFile(dir.file("QVPCERR.LOG")); }

// A scratch program folder that holds the data pack, so start-up finds its data there.
struct HostFiles {
  qvtest::ScratchDir dir;
  HostFiles() {
    // The pack holds just these four characters and no resources, which is enough for tests of
    // disk files and of pack misses. It has to exist before PCinit looks for it.
    qvtest::WriteFile(dir.file("Demo.pkr"), "PKR2");
    PCinit();
  }
};

}  // namespace

TEST(HostPath, MapsSeparatorsAndCase) {
  qvtest::ScratchDir dir;
  // The folder and the file below it use mixed case on disk, so the expected paths show whether
  // each part takes the disk's spelling or the caller's.
  std::filesystem::create_directories(dir.file("data/Levels"));
  qvtest::WriteFile(dir.file("data/foo.bin"), "x");
  qvtest::WriteFile(dir.file("data/Levels/Park.TRG"), "x");
  struct Case {
    std::string game;
    std::string host;
  } cases[] = {
      {"DATA\\Foo.BIN", "data/foo.bin"},
      {"data\\levels\\park.trg", "data/Levels/Park.TRG"},
      {"Data/LEVELS\\\\PARK.trg", "data/Levels/Park.TRG"},
      {"data\\New\\File.Sav", "data/New/File.Sav"},  // what is missing keeps its case
      {"DATA\\newfile.bin", "data/newfile.bin"},
      {".\\data\\FOO.bin", "./data/foo.bin"},
      {dir.path() + "\\DATA\\foo.BIN", dir.path() + "/data/foo.bin"},
  };
  // Each part of a name is matched on its own: in "Data/LEVELS\\PARK.trg" the first part finds
  // data, the second finds Levels, the doubled separator counts as one, and the last part finds
  // Park.TRG.
  for (const Case& c : cases) EXPECT_EQ(PC_HostPath(c.game.c_str()), c.host) << c.game;

  // The exact name wins over a name that differs only in case.
  qvtest::WriteFile(dir.file("data/FOO.bin"), "y");
  // Both spellings now exist side by side, which needs a file system that tells case apart. A
  // search that took the first match regardless of case would return the same file for both names.
  EXPECT_EQ(PC_HostPath("data\\FOO.bin"), "data/FOO.bin");
  EXPECT_EQ(PC_HostPath("data\\foo.bin"), "data/foo.bin");
}

TEST(HostPath, RefusesNamesThatLeaveTheFolder) {
  qvtest::ScratchDir dir;
  struct Case {
    const char* name;
    // With bare set, a name may have no folder part: memcard\slot1.sav passes without it, while
    // sub\x.sav fails with it.
    bool bare;
    bool ok;
  } cases[] = {
      {"save.dat", true, true},         {"memcard\\slot1.sav", false, true},
      {"..\\x", false, false},          {"a\\..\\..\\x", false, false},
      {"/etc/passwd", false, false},    {"\\etc\\passwd", false, false},
      {"C:\\x.sav", false, false},      {"x.sav:stream", true, false},
      {"sub\\x.sav", true, false},      {"sub/x.sav", true, false},
      {"CON", true, false},             {"nul.txt", true, false},
      {"Com1.sav", true, false},        {"lpt9", false, false},
      {"COM10.sav", true, true},        {"console.sav", true, true},
      {"", true, false},                {"dir\\", false, false},
      {"bad\nname", true, false},       {"..", true, false},
      {"...x", true, true},
  };
  // Device names are refused in any case and with any extension, but only as the whole stem:
  // nul.txt and Com1.sav fail, COM10.sav and console.sav pass. Likewise ".." fails as a complete
  // part, while "...x" is an ordinary name.
  for (const Case& c : cases) EXPECT_EQ(PC_IsSafeName(c.name, c.bare), c.ok) << c.name;
  std::string out;
  EXPECT_FALSE(PC_HostPathIn(dir.path().c_str(), "..\\x", false, out));
  EXPECT_NE(Log(dir).find("Refused file name \"..\\x\""), std::string::npos);
  // This name was given only to PC_IsSafeName in the loop above, so the check itself writes the
  // refusal to the log, not just its callers.
  EXPECT_NE(Log(dir).find("Refused file name \"/etc/passwd\""), std::string::npos);
  // No such file exists in the folder, so the result keeps the caller's capitals.
  ASSERT_TRUE(PC_HostPathIn(dir.path().c_str(), "Save.DAT", true, out));
  EXPECT_EQ(out, dir.path() + "/Save.DAT");
}

TEST(HostFile, TenHandlesThenMinusOne) {
  HostFiles h;
  int handles[PC_MAX_HANDLES];
  for (int i = 0; i < PC_MAX_HANDLES; i++) {
    // Mode 1 creates the missing files, and the lowest free slot is handed out first, so open
    // number i returns handle i.
    handles[i] = PCopen(("f" + std::to_string(i)).c_str(), 1, 0);
    EXPECT_EQ(handles[i], i);
  }
  // Taken once the table is full, so any line added by the three failing calls below would show as
  // a difference.
  std::string before = Log(h.dir);
  EXPECT_EQ(PCopen("eleventh", 1, 0), -1);
  EXPECT_EQ(PCcreate("eleventh"), -1);
  EXPECT_EQ(PCfindFreeHandle(), -1);
  EXPECT_EQ(Log(h.dir), before) << "a full table logs nothing";
  EXPECT_EQ(PCclose(handles[3]), 0);
  // Closing a handle in the middle leaves a single gap, and both the search and the next open must
  // land on it.
  EXPECT_EQ(PCfindFreeHandle(), 3);
  EXPECT_EQ(PCopen("again", 1, 0), 3);
  // The slot of handles[3] was reused by "again", so all ten handles are open here and each closes
  // once.
  for (int handle : handles) EXPECT_EQ(PCclose(handle), 0);
}

TEST(HostFile, DiskModes) {
  HostFiles h;
  // Mode 2 opens only an existing file.
  EXPECT_EQ(PCopen("SAVE.DAT", 2, 0), -1);
  // The log repeats the name exactly as the caller spelled it, not the mapped host path.
  EXPECT_NE(Log(h.dir).find("\t\tPCopen of SAVE.DAT failed\r\n"), std::string::npos);
  // Mode 1 creates the file and appends.
  int f = PCopen("save.dat", 1, 0);
  ASSERT_GE(f, 0);
  EXPECT_EQ(PCwrite(f, "abc", 3), 3);
  EXPECT_EQ(PCclose(f), 0);
  f = PCopen("SAVE.dat", 1, 0);  // finds save.dat whatever the case
  ASSERT_GE(f, 0);
  EXPECT_EQ(PClseek(f, 0, 0), 0);
  // The seek to 0 succeeds but does not move where an append goes: "de" lands after "abc", which
  // makes five bytes.
  EXPECT_EQ(PCwrite(f, "de", 2), 2);  // still at the end
  // Origin 2 counts from the end, so offset 0 returns the file size.
  EXPECT_EQ(PClseek(f, 0, 2), 5);
  EXPECT_EQ(PClseek(f, 0, 0), 0);
  char buf[16] = {};
  // Asking for 16 bytes returns the 5 there are. The zeroed buffer supplies the terminator that
  // the string comparison needs.
  EXPECT_EQ(PCread(f, buf, 16), 5);
  EXPECT_STREQ(buf, "abcde");
  EXPECT_EQ(PCclose(f), 0);
  EXPECT_EQ(qvtest::ReadFile(h.dir.file("save.dat")), "abcde");
  // The second open must have reused save.dat; a new file under the other spelling would appear
  // here.
  EXPECT_FALSE(qvtest::FileExists(h.dir.file("SAVE.dat")));

  // Mode 2 reads and writes in place.
  f = PCopen("Save.Dat", 2, 0);
  ASSERT_GE(f, 0);
  EXPECT_EQ(PCread(f, buf, 2), 2);
  // A standard C update stream needs a seek between a read and a write, yet callers make none. The
  // two bytes must still land at offset 2, turning abcde into abXYe.
  EXPECT_EQ(PCwrite(f, "XY", 2), 2);  // a write straight after a read
  EXPECT_EQ(PClseek(f, 0, 0), 0);
  memset(buf, 0, sizeof(buf));
  EXPECT_EQ(PCread(f, buf, 16), 5);
  EXPECT_STREQ(buf, "abXYe");
  EXPECT_EQ(PCclose(f), 0);

  // Create empties an existing file.
  f = PCcreate("SAVE.DAT");
  ASSERT_GE(f, 0);
  EXPECT_EQ(PClseek(f, 0, 2), 0);
  EXPECT_EQ(PCwrite(f, "new", 3), 3);
  EXPECT_EQ(PCclose(f), 0);
  EXPECT_EQ(qvtest::ReadFile(h.dir.file("save.dat")), "new");

  // Other modes fail.
  EXPECT_EQ(PCopen("save.dat", 3, 0), -1);
  EXPECT_EQ(PCdelete("save.DAT"), 0);
  EXPECT_FALSE(qvtest::FileExists(h.dir.file("save.dat")));
  EXPECT_EQ(PCdelete("save.dat"), -1);
}

TEST(HostFile, BadHandlesAndRefusedNames) {
  HostFiles h;
  char buf[4];
  // The values cover below the table, one past its last handle 9, and a slot in range that was not
  // opened.
  for (int bad : {-1, 10, 5}) {  // 5 is free
    EXPECT_EQ(PClseek(bad, 0, 0), -1);
    EXPECT_EQ(PCread(bad, buf, 4), -1);
    EXPECT_EQ(PCwrite(bad, buf, 4), -1);
    EXPECT_EQ(PCclose(bad), -1);
  }
  std::string log = Log(h.dir);
  for (const char* line : {"\t\tPClseek with fd = -1\r\n", "\t\tPCread with fd = -1\r\n",
                           "\t\tPCwrite with fd = -1\r\n", "\t\tPCclose with fd = -1\r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  // Closing twice: the second close is a bad handle.
  int f = PCcreate("x.bin");
  ASSERT_GE(f, 0);
  EXPECT_EQ(PCclose(f), 0);
  EXPECT_EQ(PCclose(f), -1);

  std::filesystem::create_directory(h.dir.file("sub"));
  // The scratch folder's parent is shared with other programs: only a change there counts.
  const bool parentHadX = qvtest::FileExists(h.dir.path() + "/../x");
  const bool parentHadEscape = qvtest::FileExists(h.dir.path() + "/../escape.bin");
  EXPECT_EQ(PCcreate("..\\escape.bin"), -1);
  EXPECT_EQ(PCopen("/etc/passwd", 2, 0), -1);
  EXPECT_EQ(PCopen("..\\x", 1, 0), -1);
  EXPECT_EQ(PCdelete("..\\Demo.pkr"), -1);
  EXPECT_EQ(qvtest::FileExists(h.dir.path() + "/../escape.bin"), parentHadEscape);
  EXPECT_EQ(qvtest::FileExists(h.dir.path() + "/../x"), parentHadX);
  // Neither the refused names nor the double close may use up a slot, so the lowest one is free
  // again.
  EXPECT_EQ(PCfindFreeHandle(), 0);
}

TEST(HostFile, PackMissesAndQuietNames) {
  HostFiles h;
  EXPECT_EQ(PCopen("data\\levels\\missing.trg", 0, 0), -1);
  EXPECT_EQ(PCopen("NEWTEX\\0000ABCD.BMP", 0, 0), -1);
  EXPECT_EQ(PCopen("NEWBMP\\pic.bmp", 0, 0), -1);
  EXPECT_EQ(PCopen("kzo\\vidbk.bmp", 0, 0), -1);
  std::string log = Log(h.dir);
  // A miss in the pack is normally logged, but names under NEWTEX, NEWBMP and kzo fail without a
  // line.
  EXPECT_NE(log.find("PCopen of data\\levels\\missing.trg failed\r\n"), std::string::npos);
  EXPECT_EQ(log.find("NEWTEX"), std::string::npos);
  EXPECT_EQ(log.find("NEWBMP"), std::string::npos);
  EXPECT_EQ(log.find("kzo"), std::string::npos);
  EXPECT_EQ(PCfindFreeHandle(), 0);
}

TEST(HostFile, InitFindsFoldersAndPack) {
  qvtest::ScratchDir dir;
  // The disk has Data/DEMO.PKR while DATAPATH below says data. PackPath must come back with the
  // disk's spelling, so start-up has to look without regard to case.
  std::filesystem::create_directory(dir.file("Data"));
  qvtest::WriteFile(dir.file("Data/DEMO.PKR"), "PKR2");
  qvtest::WriteFile(dir.file("QV2_OPT.CFG"), "[INSTALL]\r\nDATAPATH=" + dir.path() + "\\data\r\n");
  strcpy(ProgramFolder, dir.path().c_str());
  PcSys_BuildOptionsFilePath();
  EXPECT_EQ(PCinit(), 0);
  EXPECT_STREQ(ProgramFolder, dir.path().c_str());
  EXPECT_EQ(std::string(PackPath), dir.path() + "/Data/DEMO.PKR");
  EXPECT_NE(Log(dir).find("EXE RAN FROM: " + dir.path() + "\r\n"), std::string::npos);
}

#include "tests/support/packwriter.h"

// Mode 0 serves a resource of the data pack from memory.
TEST(HostFile, PackResources) {
  qvtest::ScratchDir dir;
  std::vector<uint8_t> park = qvtest::Bytes("0123456789");
  std::vector<uint8_t> big(5000, 'z');
  // One resource is given no compression type and the other is marked RESCOMP_ZLIB, so reads of
  // both kinds are covered.
  qvtest::WriteBytes(dir.file("Demo.pkr"),
                     qvtest::BuildPackImage({{"data/levels/", "PARK.TRG", park},
                                             {"data/", "BIG.BIN", big, RESCOMP_ZLIB}}));
  PCinit();
  int f = PCopen("data\\levels\\park.trg", 0, 0);
  ASSERT_GE(f, 0);
  EXPECT_EQ(PClseek(f, 0, 2), 10);  // the end seek gives the size
  EXPECT_EQ(PClseek(f, 0, 0), 0);
  char buf[16] = {};
  EXPECT_EQ(PCread(f, buf, 4), 4);
  // Origin 1 counts from the current position: four bytes were read, so 4 + 2 gives 6, and 10 - 6
  // leaves the four bytes "6789".
  EXPECT_EQ(PClseek(f, 2, 1), 6);
  EXPECT_EQ(PCread(f, buf, 16), 4);  // only what remains
  EXPECT_EQ(std::string(buf, 4), "6789");
  EXPECT_EQ(PCread(f, buf, 16), 0);
  // A seek outside the resource reads nothing.
  EXPECT_EQ(PClseek(f, -100, 0), -100);
  // The seek returned the position unclamped, so the read has to check the range itself, below
  // zero as well as past the end.
  EXPECT_EQ(PCread(f, buf, 16), 0);
  EXPECT_EQ(PClseek(f, 1000, 0), 1000);
  EXPECT_EQ(PCread(f, buf, 16), 0);
  // Writing to a pack resource changes nothing and reports the length.
  EXPECT_EQ(PCwrite(f, "ab", 2), 2);
  EXPECT_NE(Log(dir).find("\t\tThis should never happen...PKRFILES are read only\r\n"), std::string::npos);
  EXPECT_EQ(PCclose(f), 0);
  EXPECT_EQ(PCclose(f), -1);

  f = PCopen("DATA\\big.bin", 0, 0);
  ASSERT_GE(f, 0);
  std::vector<uint8_t> got(6000);
  // Asking for more than the resource holds shows that the count is its unpacked size, 5000.
  EXPECT_EQ(PCread(f, got.data(), 6000), 5000);
  got.resize(5000);
  EXPECT_EQ(got, big);
  EXPECT_EQ(PCclose(f), 0);
  // Names longer than the pack's name fields are not in it.
  EXPECT_EQ(PCopen("data\\a_folder_name_of_more_than_31_chars\\x.bin", 0, 0), -1);
  // The call before this one has an overlong folder; this one has a short folder and an overlong
  // file name, so both fields are tried.
  EXPECT_EQ(PCopen("data\\a_file_name_of_more_than_31_chars.bin", 0, 0), -1);
  PCunloadPack();
}
