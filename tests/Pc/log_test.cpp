#include <gtest/gtest.h>

#include <string>

#include "Pc/log.h"
#include "tests/support/testsupport.h"

// The log is built once per process; each test runs in its own process.
TEST(Log, FirstMessageRecreatesFileWithHeader) {
  qvtest::ScratchDir dir;
  qvtest::WriteFile(dir.file("QVPCERR.LOG"), "old contents\n");
  Log_Printf("\t\tHello %d\r\n", 42);
  Log_Printf("second 100%%\n");
  std::string log = qvtest::ReadFile(dir.file("QVPCERR.LOG"));
  EXPECT_EQ(log.find("old contents"), std::string::npos);
  EXPECT_EQ(log.rfind("LOG: ", 0), 0u);
  EXPECT_NE(log.find("Compiled: "), std::string::npos);
  EXPECT_NE(log.find("\t\tHello 42\r\nsecond 100%\n"), std::string::npos);
}
