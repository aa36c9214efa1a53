// The whole program on the sample data set, headless: the title, the main menu's single play,
// a level run at a fixed two ticks a frame, one restart in place, leaving the level, the return to
// the shell and the shutdown.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program.h"
#include "tests/support/testsupport.h"

namespace {

namespace fs = std::filesystem;

// A scratch copy of the run folder, with the options file as the data set ships it.
void CopyRunFolder(const qvtest::ScratchDir& dir) {
  const fs::path play = fs::path(QV_BINARY_DIR) / "play";
  for (const char* folder : {"data", "music", "movies"})
    fs::copy(play / folder, fs::path(dir.path()) / folder, fs::copy_options::recursive);
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "data" / "QV2_OPT.CFG", fs::path(dir.path()) / "QV2_OPT.CFG");
}

TEST(WholeProgram, TitleLevelRestartLeaveAndShutdownOnTheSampleData) {
  const fs::path play = fs::path(QV_BINARY_DIR) / "play";
  ASSERT_TRUE(fs::exists(play / "data" / "Demo.pkr")) << "the sample data set is built with the program";
  qvtest::ScratchDir dir;
  CopyRunFolder(dir);
  // A joystick plugged in from the start; Return picks single play on the main menu, and
  // pressed a few times more starts the level from the loading screen; in the first run start
  // (P) pauses, down picks "Retry" and Return restarts the level in place; the frame limit then
  // leaves the second run.
  std::string script = "0 joy attach 2 10 1\n5 key 28 down\n6 key 28 up\n";
  for (int frame = 15; frame <= 75; frame += 10)
    script += std::to_string(frame) + " key 28 down\n" + std::to_string(frame + 2) + " key 28 up\n";
  script += "250 key 25 down\n251 key 25 up\n260 key 208 down\n261 key 208 up\n270 key 28 down\n271 key 28 up\n";
  qvtest::WriteFile(dir.file("input.txt"), script);
  std::string command = "QUARVEL_FRAMES=300 QUARVEL_FRAMETICKS=2 QUARVEL_INPUT=input.txt '" +
                        std::string(QV_BINARY_DIR) + "/quarvel' > output.txt 2>&1";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << qvtest::ReadFile(dir.file("output.txt"));
  EXPECT_EQ(WEXITSTATUS(status), 0) << qvtest::ReadFile(dir.file("output.txt"));

  const std::string log = qvtest::ReadFile(dir.file("QVPCERR.LOG"));
  const std::vector<std::string> inOrder = {
      "DirectX and Direct3D Are Up",
      "\nDOING A HARD CLEANUP in Init_Cleanup\n",  // start-up
      "\t\tShell Screen: 0 - MAIN_MENU\n",
      "\t\tShell Screen: 1 - SKATER_SELECT\n",
      "\t\tShell Screen: 2 - LEVEL_SELECT\n",
      "\t\tShell Screen: 6 - PLAY_GAME\n",
      "\t\tLaunch The Game Level: 0, Mode: 3\r\n",
      "\nDOING A HARD CLEANUP in Init_Cleanup\n",  // the start of the game
      "Getting video MM from career 0,0\n",
      "\nENDCODE_TWEAKJUMP\n",
      "Getting video MM from career 0,0\n",
      "not .... ENDCODE_TWEAKJUMP, exiting LaunchGame\n",
      "\nDOING A HARD CLEANUP in Init_Cleanup\n",  // the end of the game
      "\nDOING A HARD CLEANUP in Init_Cleanup\n",  // the shell's rebuild after the level
      "StartScreen = 0\n",
      "\t\tShell Screen: 0 - MAIN_MENU\n",  // the frame limit leaves the main menu
      "\t\tMenuMenu quitting...\r\n",
      "Compiled as Demodisk\n",
      "WINMAIN_ShutDown",
  };
  size_t at = 0;
  for (const std::string& line : inOrder) {
    size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing in order: " << line << "\n" << log;
    at = found + 1;
  }
  size_t restarts = 0;
  for (size_t p = log.find("\nENDCODE_TWEAKJUMP\n"); p != std::string::npos; p = log.find("\nENDCODE_TWEAKJUMP\n", p + 1))
    restarts++;
  EXPECT_EQ(restarts, 1u);
  // The only assertions are the game entry's closing one, logged whenever the shell returns,
  // and those of the loading screen's and HUD's fonts and pictures and of the level's zone grid
  // that the sample data set does not hold yet.
  const std::vector<std::string> missingFile = {"PClseek failed for ", "unlikely font file size", " is not loaded",
                                                "No zone information"};
  size_t closing = std::string::npos;
  for (size_t at = log.find("ASSERT!"); at != std::string::npos; at = log.find("ASSERT!", at + 1)) {
    std::string line = log.substr(at, log.find('\n', at) - at);
    if (line.find("Compiled as Demodisk") != std::string::npos) {
      EXPECT_EQ(closing, std::string::npos) << log;
      closing = at;
      continue;
    }
    bool known = false;
    for (const std::string& m : missingFile) known = known || line.find(m) != std::string::npos;
    EXPECT_TRUE(known) << line;
  }
  ASSERT_NE(closing, std::string::npos);
  EXPECT_EQ(log.find("ASSERT!", closing + 1), std::string::npos) << log;
  // The title picture and the music were found and read.
  EXPECT_EQ(log.find("q9bgd0.bmp"), std::string::npos) << log;
  EXPECT_EQ(log.find("Bink Error"), std::string::npos) << log;
}

// Closing the program in the middle of a level (an interrupt arrives as a close of the window)
// releases everything and frees the pool; the process then ends at once with 0, and no game
// code runs on into the freed pool.
TEST(WholeProgram, InterruptDuringALevelEndsTheProgramCleanly) {
  ASSERT_TRUE(fs::exists(fs::path(QV_BINARY_DIR) / "play" / "data" / "Demo.pkr"));
  qvtest::ScratchDir dir;
  CopyRunFolder(dir);
  // Return picks single play on the main menu, then starts the level from the loading screen.
  std::string script = "0 joy attach 2 10 1\n5 key 28 down\n6 key 28 up\n";
  for (int frame = 15; frame <= 75; frame += 10)
    script += std::to_string(frame) + " key 28 down\n" + std::to_string(frame + 2) + " key 28 up\n";
  qvtest::WriteFile(dir.file("input.txt"), script);
  pid_t child =
      qvtest::StartProgram(QV_BINARY_DIR "/quarvel", {{"QUARVEL_FRAMETICKS", "2"}, {"QUARVEL_INPUT", "input.txt"}});
  ASSERT_GE(child, 0);
  // The level runs without a frame limit until the interrupt.
  bool inLevel = false;
  for (int i = 0; i < 1000 && !inLevel; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    inLevel = qvtest::ReadFile(dir.file("QVPCERR.LOG")).find("Getting video MM") != std::string::npos;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  kill(child, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(inLevel);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string log = qvtest::ReadFile(dir.file("QVPCERR.LOG"));
  EXPECT_NE(log.find("WINMAIN_ShutDown"), std::string::npos);
  EXPECT_EQ(log.find("not .... ENDCODE_TWEAKJUMP"), std::string::npos);  // the level never ended
  EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
}

}  // namespace
