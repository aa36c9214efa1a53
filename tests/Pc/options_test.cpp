#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "Pc/hostfile.h"
#include "Pc/options.h"
#include "frontend/vidmenu.h"
#include "platform/win32/files.h"
#include "tests/support/testsupport.h"

namespace {

std::string Log(const qvtest::ScratchDir& dir) { return qvtest::ReadFile(dir.file("QVPCERR.LOG")); }

// Start-up as the Windows entry runs it: host files, then the options file.
void StartUp() {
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
  EXPECT_EQ(n, dir.path().size());
  char tiny[4] = "abc";
  EXPECT_EQ(GetCurrentDirectoryA(sizeof(tiny), tiny), dir.path().size() + 1);
  EXPECT_STREQ(tiny, "abc");
  // No drive letters and no CD-ROM drives here.
  for (const char* root : {"C:", "D:\\", "Y:/", "E:"}) EXPECT_EQ(GetDriveTypeA(root), (UINT)DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(GetDriveTypeA(dir.path().c_str()), (UINT)DRIVE_FIXED);
  EXPECT_EQ(GetDriveTypeA(nullptr), (UINT)DRIVE_FIXED);
  PcSys_FindCdDrive();
  EXPECT_STREQ(CdPath, "");
  EXPECT_NE(Log(dir).find("CDPATH: \r\n"), std::string::npos);
}

TEST(Options, ReadWriteWithoutAndWithFile) {
  qvtest::ScratchDir dir;
  // Before the file has a name every read is its default and writes go nowhere.
  OptionsFilePath[0] = 0;
  EXPECT_EQ(Option("VIDEO", "SETTINGS"), "<none>");
  PcSys_WriteOption("VIDEO", "SETTINGS", "1");
  EXPECT_FALSE(qvtest::FileExists(dir.file("QV2_OPT.CFG")));

  strcpy(ProgramFolder, dir.path().c_str());
  PcSys_BuildOptionsFilePath();
  EXPECT_EQ(std::string(OptionsFilePath), dir.path() + "\\QV2_OPT.CFG");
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
  memset(ProgramFolder, 'a', PC_PATH_SIZE - 5);
  ProgramFolder[PC_PATH_SIZE - 5] = 0;
  strcpy(OptionsFilePath, "unchanged");
  PcSys_BuildOptionsFilePath();
  EXPECT_STREQ(OptionsFilePath, "");
  EXPECT_NE(Log(dir).find("Options file path too long"), std::string::npos);
}

TEST(Options, MissingFileIsCreatedAndStamped) {
  qvtest::ScratchDir dir;
  qvtest::WriteFile(dir.file("Demo.pkr"), "PKR2");
  StartUp();
  std::string file = qvtest::ReadFile(dir.file("QV2_OPT.CFG"));
  EXPECT_NE(file.find("[VERSION]\r\nVERSION=3.2\r\n"), std::string::npos);
  EXPECT_EQ(Option("INSTALL", "DATAPATH"), dir.path());
  EXPECT_EQ(Option("INSTALL", "MUSPATH"), dir.path());
  EXPECT_EQ(Option("INSTALL", "MOVPATH"), dir.path());
  EXPECT_EQ(Option("VIDEO", "SETTINGS"), "0,2,-5,0,0,0,0");
  std::string log = Log(dir);
  EXPECT_NE(log.find("PKRPATH: " + dir.path() + "\r\n"), std::string::npos);
  EXPECT_NE(log.find("MUSPATH: " + dir.path() + "\r\n"), std::string::npos);
  EXPECT_NE(log.find("MOVPATH: " + dir.path() + "\r\n"), std::string::npos);
  EXPECT_STREQ(GVideoModeList[0], "1024x768");
  EXPECT_STREQ(GVideoModeList[4], "320x240");
  EXPECT_EQ(GVideoModeList[5], nullptr);
  EXPECT_FLOAT_EQ(VideoGamma, 1.5f);
}

TEST(Options, OtherVersionIsEmptiedAndRestamped) {
  qvtest::ScratchDir dir;
  qvtest::WriteFile(dir.file("Demo.pkr"), "PKR2");
  qvtest::WriteFile(dir.file("QV2_OPT.CFG"),
                    "[VERSION]\r\nVERSION=3.1\r\n[VIDEO]\r\nSETTINGS=1,0,5,1,1,1,1\r\n"
                    "[OLD]\r\nJUNK=1\r\n");
  StartUp();
  std::string file = qvtest::ReadFile(dir.file("QV2_OPT.CFG"));
  EXPECT_EQ(file.find("JUNK"), std::string::npos);
  EXPECT_EQ(Option("VERSION", "VERSION"), "3.2");
  EXPECT_EQ(Option("VIDEO", "SETTINGS"), "0,2,-5,0,0,0,0");  // the old values are gone
  EXPECT_EQ(Option("INSTALL", "DATAPATH"), dir.path());
}

TEST(Options, SameVersionKeepsValues) {
  qvtest::ScratchDir dir;
  qvtest::WriteFile(dir.file("Demo.pkr"), "PKR2");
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
  qvtest::WriteFile(dir.file("QV2_OPT.CFG"),
                    "[VERSION]\r\nVERSION=3.2\r\n[INSTALL]\r\nDATAPATH=" + data +
                        "\r\nMUSPATH=" + dir.path() + "\\INSTALL\\MUSIC\r\nMOVPATH=" + dir.path() +
                        "\\nowhere\r\n");
  StartUp();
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
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  qvtest::ScratchDir dir;
  EXPECT_EXIT(StartUp(), testing::ExitedWithCode(1),
              "QRVL2 PC Error: Cannot locate data files. You must reinstall QRVL2");
}

// The first search already reads the options file, and emptying a file of another
// version keeps the data folder found through it.
TEST(Options, DataPathOfOldVersionFileSurvivesTheEmptying) {
  qvtest::ScratchDir dir;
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
