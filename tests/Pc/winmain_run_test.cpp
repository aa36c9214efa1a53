#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/program.h"
#include "tests/support/testsupport.h"

// The built program, run headless in a scratch folder: it starts every service, reaches the
// game entry, shuts down and ends with 0.
TEST(WinMainRun, ProgramStartsReachesTheGameAndEndsCleanly) {
  qvtest::ScratchDir dir;
  // The sample data set's pack (the game shows its title picture), and one frame of each loop
  // on the fixed-step clock, so the game entry returns.
  qvtest::WriteFile(dir.file("Demo.pkr"), qvtest::ReadFile(QV_BINARY_DIR "/play/data/Demo.pkr"));
  pid_t child = qvtest::StartProgram(QV_BINARY_DIR "/quarvel", {{"QUARVEL_FRAMES", "1"}, {"QUARVEL_FRAMETICKS", "2"}});
  ASSERT_GE(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  ASSERT_TRUE(qvtest::FileExists(dir.file("QVPCERR.LOG")));
  std::string log = qvtest::ReadFile(dir.file("QVPCERR.LOG"));
  EXPECT_EQ(log.rfind("LOG: ", 0), 0u);
  size_t compiled = log.find("\n\nCompiled: ");
  ASSERT_NE(compiled, std::string::npos);
  size_t ran = log.find("EXE RAN FROM: " + dir.path() + "\r\n");
  ASSERT_NE(ran, std::string::npos);
  EXPECT_LT(compiled, ran);
  size_t up = log.find("DirectX and Direct3D Are Up\r\n");
  ASSERT_NE(up, std::string::npos);
  EXPECT_LT(ran, up);
  // Both shutdowns of the normal end ran, so the game entry was reached and returned.
  size_t first = log.find("WINMAIN_ShutDown \n", up);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(log.find("WINMAIN_ShutDown \n", first + 1), std::string::npos);
}
