/*
 * Runs the PC start-up code in a throwaway folder and checks what it leaves behind: the options
 * file, the log, the path and video globals, and saved park files. A typical options test plants
 * files, calls StartUp and reads the outcome back through Option, Log or the globals. The scratch
 * folder is also the current folder, so the program folder that start-up finds is the test's own.
 * Paths and settings are globals that outlive a test, which is why some tests set them by hand
 * before the call they check.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <algorithm>
#include <string>
#include <vector>

#include "Pc/hostfile.h"
#include "Pc/options.h"
#include "core/init.h"
#include "core/memory.h"
#include "frontend/vidmenu.h"
#include "parkeditor/editorglobal.h"
#include "platform/win32/files.h"
#include "tests/support/testsupport.h"

namespace {

std::string Log(const qvtest::ScratchDir& dir) { return qvtest::ReadFile(dir.file("QVPCERR.LOG")); }

// Start-up as the Windows entry runs it: host files, then the options file.
void StartUp() {
  // The path has to be built before the load and the save, because with an empty path reads give
  // defaults and writes go nowhere. The closing save puts the values in use back into the file,
  // where the tests look for them.
  PCinit();
  PcSys_BuildOptionsFilePath();
  PcSys_LoadOptions();
  PcSys_SaveOptions();
}

std::string Option(const char* section, const char* key) {
  char out[PC_OPTION_SIZE];
  PcSys_ReadOption(section, key, "<none>", out);
  return out;
}

}  // namespace

TEST(Folders, CurrentFolderAndDrives) {
  qvtest::ScratchDir dir;
  char buf[PC_PATH_SIZE];
  DWORD n = GetCurrentDirectoryA(sizeof(buf), buf);
  EXPECT_EQ(std::string(buf), dir.path());
  // On success the count leaves out the terminator. When the buffer is too small, as with the four
  // bytes below, the result is the size needed with the terminator, and the buffer keeps its old
  // text.
  EXPECT_EQ(n, dir.path().size());
  char tiny[4] = "abc";
  EXPECT_EQ(GetCurrentDirectoryA(sizeof(tiny), tiny), dir.path().size() + 1);
  EXPECT_STREQ(tiny, "abc");
  // No drive letters and no CD-ROM drives here.
  for (const char* root : {"C:", "D:\\", "Y:/", "E:"}) EXPECT_EQ(GetDriveTypeA(root), (UINT)DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(GetDriveTypeA(dir.path().c_str()), (UINT)DRIVE_FIXED);
  // A null root stands for the root of the current folder, so it gets the same answer as the
  // scratch path.
  EXPECT_EQ(GetDriveTypeA(nullptr), (UINT)DRIVE_FIXED);
  PcSys_FindCdDrive();
  EXPECT_STREQ(CdPath, "");
  // The log line is written even when no drive was found, with nothing after the label.
  EXPECT_NE(Log(dir).find("CDPATH: \r\n"), std::string::npos);
}

TEST(Options, ReadWriteWithoutAndWithFile) {
  qvtest::ScratchDir dir;
  // Before the file has a name every read is its default and writes go nowhere.
  OptionsFilePath[0] = 0;
  EXPECT_EQ(Option("VIDEO", "SETTINGS"), "<none>");
  PcSys_WriteOption("VIDEO", "SETTINGS", "1");
  EXPECT_FALSE(qvtest::FileExists(dir.file("QV2_OPT.CFG")));

  // PCinit is not run in this test, so the folder that the path is built from is set by hand.
  strcpy(ProgramFolder, dir.path().c_str());
  PcSys_BuildOptionsFilePath();
  EXPECT_EQ(std::string(OptionsFilePath), dir.path() + "\\QV2_OPT.CFG");
  // The line feed at the end must not reach the file, where it would break the line; the read
  // below gives the name without it. Section and key are then asked for in lower case to show that
  // case is ignored.
  PcSys_WriteOption("NETWORK", "NAME", "Skater One\n");
  PcSys_WriteOption("CONTROLS", "JUMP", "57,0,0,0");
  EXPECT_EQ(Option("network", "name"), "Skater One");
  EXPECT_EQ(Option("CONTROLS", "JUMP"), "57,0,0,0");
  EXPECT_EQ(Option("CONTROLS", "SLIDE"), "<none>");
  // The file on disk is current after every write.
  EXPECT_NE(qvtest::ReadFile(dir.file("QV2_OPT.CFG")).find("JUMP=57,0,0,0\r\n"), std::string::npos);
}

TEST(Options, TooLongFolderIsRefused) {
  qvtest::ScratchDir dir;
  // The folder itself fits, but the backslash and file name add 12 characters and the terminator
  // one more: PC_PATH_SIZE - 5 + 13 is 8 over PC_PATH_SIZE.
  memset(ProgramFolder, 'a', PC_PATH_SIZE - 5);
  ProgramFolder[PC_PATH_SIZE - 5] = 0;
  // A marker text, to show that a refusal empties the path instead of leaving an earlier one in
  // use.
  strcpy(OptionsFilePath, "unchanged");
  PcSys_BuildOptionsFilePath();
  EXPECT_STREQ(OptionsFilePath, "");
  EXPECT_NE(Log(dir).find("Options file path too long"), std::string::npos);
}

TEST(Options, MissingFileIsCreatedAndStamped) {
  qvtest::ScratchDir dir;
  // Start-up ends the process when it finds no data pack, so tests that expect it to return must
  // plant one.
  qvtest::WriteFile(dir.file("Demo.pkr"), "PKR2");
  StartUp();
  std::string file = qvtest::ReadFile(dir.file("QV2_OPT.CFG"));
  EXPECT_NE(file.find("[VERSION]\r\nVERSION=3.2\r\n"), std::string::npos);
  EXPECT_EQ(Option("INSTALL", "DATAPATH"), dir.path());
  EXPECT_EQ(Option("INSTALL", "MUSPATH"), dir.path());
  EXPECT_EQ(Option("INSTALL", "MOVPATH"), dir.path());
  // The third number is the gamma setting. Here -5 gives a VideoGamma of 1.5, and in a later test
  // 5 gives 2.5, which fits 2.0 plus a tenth of the setting.
  EXPECT_EQ(Option("VIDEO", "SETTINGS"), "0,2,-5,0,0,0,0");
  std::string log = Log(dir);
  EXPECT_NE(log.find("PKRPATH: " + dir.path() + "\r\n"), std::string::npos);
  EXPECT_NE(log.find("MUSPATH: " + dir.path() + "\r\n"), std::string::npos);
  EXPECT_NE(log.find("MOVPATH: " + dir.path() + "\r\n"), std::string::npos);
  EXPECT_STREQ(GVideoModeList[0], "1024x768");
  EXPECT_STREQ(GVideoModeList[4], "320x240");
  // A null pointer ends the mode list, here after five modes and for the software renderer after
  // three.
  EXPECT_EQ(GVideoModeList[5], nullptr);
  EXPECT_FLOAT_EQ(VideoGamma, 1.5f);
}

TEST(Options, OtherVersionIsEmptiedAndRestamped) {
  qvtest::ScratchDir dir;
  qvtest::WriteFile(dir.file("Demo.pkr"), "PKR2");
  // The video values differ from the defaults and JUNK belongs to no known section, so the test
  // would notice if just the version line were rewritten and the rest kept.
  qvtest::WriteFile(dir.file("QV2_OPT.CFG"),
                    "[VERSION]\r\nVERSION=3.1\r\n[VIDEO]\r\nSETTINGS=1,0,5,1,1,1,1\r\n"
                    "[OLD]\r\nJUNK=1\r\n");
  StartUp();
  std::string file = qvtest::ReadFile(dir.file("QV2_OPT.CFG"));
  EXPECT_EQ(file.find("JUNK"), std::string::npos);
  EXPECT_EQ(Option("VERSION", "VERSION"), "3.2");
  EXPECT_EQ(Option("VIDEO", "SETTINGS"), "0,2,-5,0,0,0,0");  // the old values are gone
  EXPECT_EQ(Option("INSTALL", "DATAPATH"), dir.path());
  EXPECT_NE(Option("CONTROLS", "JOYPAD"), "<none>");
  EXPECT_NE(Option("CONTROLS", "JUMP"), "<none>");
}

TEST(Options, SameVersionKeepsValues) {
  qvtest::ScratchDir dir;
  qvtest::WriteFile(dir.file("Demo.pkr"), "PKR2");
  // Section and key of the version are in lower case on purpose: if case counted, the file would
  // pass for one of another version and lose its values.
  qvtest::WriteFile(dir.file("QV2_OPT.CFG"),
                    "[version]\r\nversion=3.2\r\n[VIDEO]\r\nSETTINGS=1,0,5,1,2,1,1\r\n");
  StartUp();
  EXPECT_EQ(GVideoSettings[VIDEO_RENDERING_DRIVER], 1);
  EXPECT_EQ(GVideoSettings[VIDEO_GAMMA], 5);
  EXPECT_FLOAT_EQ(VideoGamma, 2.5f);
  EXPECT_EQ(Option("VIDEO", "SETTINGS"), "1,0,5,1,2,1,1");
  EXPECT_STREQ(GVideoModeList[0], "640x480");  // the software renderer's list
  EXPECT_EQ(GVideoModeList[3], nullptr);
}

TEST(Options, DataPathFoundAndWrittenBack) {
  qvtest::ScratchDir dir;
  std::filesystem::create_directories(dir.file("install/Data"));
  std::filesystem::create_directories(dir.file("install/Music"));
  qvtest::WriteFile(dir.file("install/Data/demo.PKR"), "PKR2");
  qvtest::WriteFile(dir.file("install/Music/kzox30.DAT"), "x");
  std::string data = dir.path() + "\\install\\data";
  // DATAPATH and MUSPATH differ in case from the folders made above and use backslashes, yet must
  // be found. MOVPATH names a folder that does not exist.
  qvtest::WriteFile(dir.file("QV2_OPT.CFG"),
                    "[VERSION]\r\nVERSION=3.2\r\n[INSTALL]\r\nDATAPATH=" + data +
                        "\r\nMUSPATH=" + dir.path() + "\\INSTALL\\MUSIC\r\nMOVPATH=" + dir.path() +
                        "\\nowhere\r\n");
  StartUp();
  // DataPath keeps the spelling of the options file, while PackPath carries the names as they are
  // on disk.
  EXPECT_EQ(std::string(DataPath), data);
  EXPECT_EQ(std::string(PackPath), dir.path() + "/install/Data/demo.PKR");
  EXPECT_EQ(Option("INSTALL", "DATAPATH"), data);
  EXPECT_EQ(Option("INSTALL", "MUSPATH"), dir.path() + "\\INSTALL\\MUSIC");
  // The movie folder holds no "Intro.dat": the program folder is used and written back.
  EXPECT_EQ(Option("INSTALL", "MOVPATH"), dir.path());
}

TEST(Options, StaleDataPathFallsBackToProgramFolder) {
  qvtest::ScratchDir dir;
  qvtest::WriteFile(dir.file("DEMO.PKR"), "PKR2");
  qvtest::WriteFile(dir.file("QV2_OPT.CFG"), "[VERSION]\r\nVERSION=3.2\r\n[INSTALL]\r\n"
                                             "DATAPATH=/no/such/folder\r\n");
  StartUp();
  EXPECT_STREQ(DataPath, dir.path().c_str());
  EXPECT_EQ(Option("INSTALL", "DATAPATH"), dir.path());
}

TEST(OptionsDeathTest, NoDataAnywhereShowsBoxAndExits) {
  // In this style the child process runs the test again from its start, so it makes its own empty
  // folder before it reaches StartUp.
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  qvtest::ScratchDir dir;
  EXPECT_EXIT(StartUp(), testing::ExitedWithCode(1),
              "QRVL2 PC Error: Cannot locate data files. You must reinstall QRVL2");
}

// The first search already reads the options file, and emptying a file of another
// version keeps the data folder found through it.
TEST(Options, DataPathOfOldVersionFileSurvivesTheEmptying) {
  qvtest::ScratchDir dir;
  // The program folder gets no pack, so the old options file is the one lead to the data. If its
  // path were lost, start-up would end in the error box.
  std::filesystem::create_directories(dir.file("elsewhere"));
  qvtest::WriteFile(dir.file("elsewhere/Demo.pkr"), "PKR2");
  std::string data = dir.path() + "\\elsewhere";
  qvtest::WriteFile(dir.file("QV2_OPT.CFG"),
                    "[VERSION]\r\nVERSION=3.1\r\n[INSTALL]\r\nDATAPATH=" + data + "\r\n");
  StartUp();
  EXPECT_EQ(Option("VERSION", "VERSION"), "3.2");
  EXPECT_EQ(Option("INSTALL", "DATAPATH"), data);
  EXPECT_EQ(std::string(PackPath), dir.path() + "/elsewhere/Demo.pkr");
}

TEST(ParkFiles, NamesSaveLoadAndList) {
  qvtest::ScratchDir dir;
  qvtest::WriteFile(dir.file("Demo.pkr"), "PKR2");
  PCinit();
  char name[PC_PARK_NAME_SIZE] = "mypark.old.ext";
  // The name is cut at its first dot, not its last, so ".old.ext" goes as a whole.
  EXPECT_TRUE(PcSys_ReplaceExtension(name, ".PRK", sizeof(name)));
  EXPECT_STREQ(name, "mypark.PRK");
  char small[8] = "abcdef";
  // "abcdef" with ".PRK" and the terminator needs 11 bytes and the buffer has 8, so the call fails
  // and leaves the name as it was.
  EXPECT_FALSE(PcSys_ReplaceExtension(small, ".PRK", sizeof(small)));
  EXPECT_STREQ(small, "abcdef");

  std::vector<uint8_t> park(PC_PARK_FILE_SIZE);
  // Neighbouring bytes differ by 7, so data that is loaded at a shifted position does not compare
  // equal.
  for (size_t i = 0; i < park.size(); i++) park[i] = (uint8_t)(i * 7);
  // The second argument puts "!" before the file name. The extension becomes .PRK whether the name
  // had another one or none.
  EXPECT_EQ(PcSys_SaveParkFile("Skatepark", 1, park.data(), (int)park.size()), 0);
  EXPECT_EQ(PcSys_SaveParkFile("plain.xyz", 0, park.data(), 100), 0);
  EXPECT_TRUE(qvtest::FileExists(dir.file("!Skatepark.PRK")));
  EXPECT_EQ(qvtest::ReadBytes(dir.file("!Skatepark.PRK")), park);
  char check[PC_PARK_NAME_SIZE] = "!skatepark.sav";
  EXPECT_TRUE(PcSys_ParkFileExists(check, sizeof(check)));
  EXPECT_STREQ(check, "!skatepark.PRK");

  // Loading needs the park map in memory; a short file loads nothing.
  Mem_CreatePool();
  Init_SplitHeaps(16);
  ParkMapState = 0;
  EditorGlobal_AllocMap();
  // The rows are hidden for one call to show that a load without a map returns 0, and put back
  // before the next. The 0xEE fill then shows which cells a load touched.
  CParkRow* rows = pParkMapRows;
  pParkMapRows = nullptr;
  uint8_t* cells = reinterpret_cast<uint8_t*>(static_cast<SParkCell*>(rows[0]));
  memset(cells, 0xEE, PARK_CELL_BLOCK_SIZE);
  EXPECT_EQ(PcSys_LoadParkFile("Skatepark", 1, 1, nullptr), 0);
  pParkMapRows = rows;
  EXPECT_EQ(PcSys_LoadParkFile("plain", 1, 0, nullptr), 0);
  // The 100-byte file starts with 0, so a partial copy would have changed this cell.
  EXPECT_EQ(cells[0], 0xEE);
  EXPECT_EQ(PcSys_LoadParkFile("Skatepark", 1, 1, nullptr), 1);
  EXPECT_TRUE(std::equal(park.begin(), park.end(), cells));
  // The cell block is larger than the file, and the bytes after the file's data must stay
  // untouched.
  EXPECT_EQ(cells[PC_PARK_FILE_SIZE], 0xEE);
  EXPECT_STREQ(ParkName, "Skatepark");
  EXPECT_EQ(ParkIsEmpty, 0);
  EXPECT_EQ(PcSys_LoadParkFile("missing", 1, 0, nullptr), 0);
  // A park name never leaves the program folder.
  EXPECT_EQ(PcSys_SaveParkFile("..\\escape", 0, park.data(), 10), -1);
  EXPECT_EQ(PcSys_SaveParkFile("sub\\park", 0, park.data(), 10), -1);
  // The map is given back before the pool goes.
  EditorGlobal_ReleaseMap();
  Mem_DestroyPool();

  char names[4 * PC_LIST_NAME_SIZE];
  char* pointers[4] = {};
  // The result is one more than the number of names listed: one match gives 2, two give 3, none
  // gives 1. With 0 as the last argument, names that start with "!" are left out.
  EXPECT_EQ(PcSys_ListParkFiles("*.prk", pointers, 4, names, 0), 2);
  EXPECT_STREQ(pointers[0], "plain.PRK");
  EXPECT_EQ(PcSys_ListParkFiles("*.PRK", pointers, 4, names, 1), 3);
  EXPECT_STREQ(pointers[0], "!Skatepark.PRK");
  EXPECT_STREQ(pointers[1], "plain.PRK");
  EXPECT_EQ(PcSys_ListParkFiles("*.*", pointers, 1, names, 1), 2);  // up to the maximum
  EXPECT_EQ(PcSys_ListParkFiles("p?ain.*", pointers, 4, names, 0), 2);
  EXPECT_EQ(PcSys_ListParkFiles("*.none", pointers, 4, names, 1), 1);
  EXPECT_NE(Log(dir).find("Invalid File Handle. Get Last Error reports 2\n"), std::string::npos);
}

TEST(ParkFiles, ChooserAndParkName) {
  qvtest::ScratchDir dir;
  std::vector<uint8_t> data(PC_PARK_FILE_SIZE);
  EXPECT_EQ(PcSys_LoadParkFile("park1", 0, 0, data.data()), 0);  // no slot list yet
  EditorGlobal_SetParkName(nullptr, 1);
  EXPECT_STREQ(ParkName, "empty park");
  EXPECT_EQ(ParkIsEmpty, 1);
  // The name is cut to leave room for the terminator.
  EditorGlobal_SetParkName("a name far longer than the thirty-three characters", 0);
  EXPECT_EQ(strlen(ParkName), (size_t)PARK_NAME_SIZE - 1);
}
