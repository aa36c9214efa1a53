/*
 * Checks the text log QVPCERR.LOG and the helpers that feed it: formatted messages, failed
 * assertions, DirectX result names, a path for use in signal handlers, and a dump of machine
 * state. The tests that look at the file make a scratch folder, log into it and read the whole
 * file back. Because a header comes before the first message, they search for a known marker, such
 * as "start", and compare what follows it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <thread>

#include "Pc/log.h"
#include "core/memory.h"
#include "platform/win32/lasterror.h"
#include "tests/support/testsupport.h"

// The log is built once per process; each test runs in its own process.
TEST(Log, FirstMessageRecreatesFileWithHeader) {
  qvtest::ScratchDir dir;
  qvtest::WriteFile(dir.file("QVPCERR.LOG"), "old contents\n");
  Log_Printf("\t\tHello %d\r\n", 42);
  Log_Printf("second 100%%\n");
  std::string log = qvtest::ReadFile(dir.file("QVPCERR.LOG"));
  EXPECT_EQ(log.find("old contents"), std::string::npos);
  // Searching backwards from position 0 can match only at the very start, so this means "begins
  // with".
  EXPECT_EQ(log.rfind("LOG: ", 0), 0u);
  EXPECT_NE(log.find("Compiled: "), std::string::npos);
  // The two messages are adjacent: the log adds nothing between them and leaves each caller's line
  // ending, \r\n or \n, as it is.
  EXPECT_NE(log.find("\t\tHello 42\r\nsecond 100%\n"), std::string::npos);
}

TEST(Log, MessagesAreCutTo511CharactersAndWrittenUnformatted) {
  qvtest::ScratchDir dir;
  // This length is the longest that survives whole. The 600 letters sent next lose 89, and as a
  // cut message gets no line ending, the third follows directly.
  std::string exact(511, 'a');
  std::string longer(600, 'b');
  Log_Printf("%s", exact.c_str());
  Log_Printf("%s", longer.c_str());
  // A percent sign in the formatted text is written as it stands.
  Log_Printf("%s", "|100%d %s %%|");
  std::string log = qvtest::ReadFile(dir.file("QVPCERR.LOG"));
  size_t body = log.find(exact);
  ASSERT_NE(body, std::string::npos);
  EXPECT_EQ(log.substr(body), exact + std::string(511, 'b') + "|100%d %s %%|");
}

TEST(Log, AssertionsLogOnlyWhenTheyFail) {
  qvtest::ScratchDir dir;
  Log_Printf("start\n");
  QASSERT(1 + 1 == 2, "never %d", 1);
  // Any non-zero condition counts as passed, not just 1.
  ReportAssert(7, "non-zero passes");
  Log_SetAssertPosition("core/thing.cpp", 77);
  ReportAssert(0, "Bad costume index %d", 12);
  std::string log = qvtest::ReadFile(dir.file("QVPCERR.LOG"));
  // Comparing everything from the marker to the end of the file also proves that the two passing
  // checks wrote nothing.
  EXPECT_EQ(log.substr(log.find("start\n")),
            "start\nASSERT!: core/thing.cpp(77):\tBad costume index 12\n");
  // The position is recorded even for a check that passes.
  QASSERT(true, "x");
  EXPECT_NE(std::string(AssertFile).find("log_test.cpp"), std::string::npos);
}

TEST(Log, DirectXResultsAreLoggedByName) {
  qvtest::ScratchDir dir;
  Log_D3DError(HRESULT(0x887601C2), "display.cpp", 120);
  Log_D3DError(HRESULT(0x12345678), "d3dfunc.cpp", 7);
  Log_DSError(HRESULT(0x88780096), "soundlib.cpp", 33);
  // The same code was DDERR_SURFACELOST three calls earlier. The Direct3D and DirectSound names
  // are looked up separately, so here it is unknown.
  Log_DSError(HRESULT(0x887601C2), "soundlib.cpp", 34);
  std::string log = qvtest::ReadFile(dir.file("QVPCERR.LOG"));
  EXPECT_NE(log.find("D3D Error: [display.cpp], line 120: DDERR_SURFACELOST (887601c2)\r\n"
                     "D3D Error: [d3dfunc.cpp], line 7: Unknown (12345678)\r\n"
                     "DS Error: [soundlib.cpp], line 33: DSERR_BUFFERLOST (88780096)\r\n"
                     "DS Error: [soundlib.cpp], line 34: Unknown (887601c2)\r\n"),
            std::string::npos);
}

TEST(Log, ResultNameTables) {
  struct Case {
    // Kept unsigned because codes from 0x80000000 up do not fit a signed 32-bit HRESULT without a
    // cast, and braces reject such a narrowing.
    uint32_t code;
    const char* name;
  };
  const Case direct3D[] = {
      {0x88760005, "DDERR_ALREADYINITIALIZED"},
      {0x80004005, "DDERR_GENERIC"},
      {0x80004001, "DDERR_UNSUPPORTED"},
      {0x8007000E, "DDERR_OUTOFMEMORY"},
      {0x80070057, "DDERR_INVALIDPARAMS"},
      {0x8876017C, "DDERR_OUTOFVIDEOMEMORY"},
      {0x8876021C, "DDERR_WASSTILLDRAWING"},
      {0x887602BB, "DDERR_DEVICEDOESNTOWNSURFACE"},
      {0x887602BC, "D3DERR_BADMAJORVERSION"},
      {0x887602DB, "D3DERR_MATRIX_DESTORY_FAILED"},
      {0x887602E5, "D3DERR_MATERIAL_DESTORY_FAILED"},
      {0x887602F8, "D3DERR_SCENE_IN_SCENE"},
      {0x88760800, "D3DERR_INVALIDVERTEXFORMAT"},
      {0x88760826, "D3DERR_CONFLICTINGTEXTUREPALETTE"},
      {0x88760827, "Unknown"},
      {0x00000000, "Unknown"},
  };
  // The last two rows check the fallback: a code one past 0x88760826, and zero, both give
  // "Unknown" rather than a null name.
  for (const Case& c : direct3D) EXPECT_STREQ(Log_D3DErrorName(HRESULT(c.code)), c.name) << std::hex << c.code;
  const Case directSound[] = {
      {0x80004001, "DSERR_UNSUPPORTED"},     {0x80004002, "DSERR_NOINTERFACE"},
      {0x80004005, "DSERR_GENERIC"},         {0x80040110, "DSERR_NOAGGREGATION"},
      {0x8007000E, "DSERR_OUTOFMEMORY"},     {0x80070057, "DSERR_INVALIDPARAM"},
      {0x8878000A, "DSERR_ALLOCATED"},       {0x8878001E, "DSERR_CONTROLUNAVAIL"},
      {0x88780032, "DSERR_INVALIDCALL"},     {0x88780046, "DSERR_PRIOLEVELNEEDED"},
      {0x88780064, "DSERR_BADFORMAT"},       {0x88780078, "DSERR_NODRIVER"},
      {0x88780082, "DSERR_ALREADYINITIALIZED"}, {0x88780096, "DSERR_BUFFERLOST"},
      {0x887800A0, "DSERR_OTHERAPPHASPRIO"}, {0x887800AA, "DSERR_UNINITIALIZED"},
      {0x88780001, "Unknown"},
  };
  for (const Case& c : directSound) EXPECT_STREQ(Log_DSErrorName(HRESULT(c.code)), c.name) << std::hex << c.code;
}

TEST(Log, SignalSafePathAppendsToTheSameLog) {
  qvtest::ScratchDir dir;
  // Before any message has built the path, only the debugger output gets the text.
  Log_WriteSignalSafe("lost\n");
  // The signal-safe call neither builds the path nor creates the file, so a normal message has to
  // come first for its text to reach the log.
  EXPECT_FALSE(qvtest::FileExists(dir.file("QVPCERR.LOG")));
  Log_Printf("first\n");
  // Written between two ordinary messages to check the order: "first" must already be in the file
  // at this point, not waiting in a buffer.
  Log_WriteSignalSafe("Exception C0000005 at 0 :");
  Log_Printf("after\n");
  std::string log = qvtest::ReadFile(dir.file("QVPCERR.LOG"));
  EXPECT_NE(log.find("first\nException C0000005 at 0 :after\n"), std::string::npos);
  EXPECT_EQ(log.find("lost"), std::string::npos);

  // Room for the sixteen digits of a 64-bit value and the terminator.
  char text[20];
  struct Case {
    uint64_t value;
    // A minimum width, not a limit: 0xABC with 8 is padded to 00000ABC, while 0xC0000005 with 1
    // still prints all eight digits.
    int digits;
    const char* text;
  };
  for (Case c : {Case{0, 1, "0"}, Case{0, 8, "00000000"}, Case{0xC0000005, 1, "C0000005"},
                 Case{0xABC, 8, "00000ABC"}, Case{0xFFFFFFFFFFFFFFFFull, 8, "FFFFFFFFFFFFFFFF"}}) {
    char* end = Log_FormatHex(text, c.value, c.digits);
    EXPECT_STREQ(text, c.text);
    // The result points at the terminator, so a caller can go on writing from there.
    EXPECT_EQ(end, text + strlen(c.text));
  }
}

TEST(Log, MessagesFromTwoThreadsStayWhole) {
  qvtest::ScratchDir dir;
  auto writer = [](char tag) {
    std::string line(100, tag);
    for (int i = 0; i < 200; i++) Log_Printf("%s\n", line.c_str());
  };
  std::thread music(writer, 'm');
  writer('g');
  // Both writers must be finished before the file is read, or the count below would depend on
  // timing.
  music.join();
  std::string log = qvtest::ReadFile(dir.file("QVPCERR.LOG"));
  // Skips the header: finds the empty line after "Compiled: " and steps over its two newlines, so
  // only messages are counted.
  std::istringstream lines(log.substr(log.find("\n\n", log.find("Compiled: ")) + 2));
  int count = 0;
  for (std::string line; std::getline(lines, line); count++)
    EXPECT_TRUE(line == std::string(100, 'm') || line == std::string(100, 'g')) << line;
  // Two writers of 200 messages each; a lost or split message would change the count.
  EXPECT_EQ(count, 400);
}

TEST(Log, DumpStateLogsTheStackPointerAndTheMainHeap) {
  qvtest::ScratchDir dir;
  Log_Printf("start\n");
  MemLowMark = 1000;
  MemBytesInUse[1] = 250;
  Log_DumpState();
  std::string log = qvtest::ReadFile(dir.file("QVPCERR.LOG"));
  // Six is the length of "start\n", which leaves the dump at the front of the string for sscanf.
  std::string dump = log.substr(log.find("start\n") + 6);
  unsigned low = 0;
  unsigned long long full = 0;
  // Both values must be read; if neither were, both would stay zero and the comparison below would
  // pass for nothing.
  ASSERT_EQ(sscanf(dump.c_str(), "Regs: SP=%X  ESP=%llX  ", &low, &full), 2) << dump;
  // The stack pointer differs from run to run, so only the relation is tested: SP is the low 16
  // bits of the full value.
  EXPECT_EQ(low, unsigned(full & 0xFFFF));
  EXPECT_NE(dump.find("  Mem: High=1000 Now=250  \n"), std::string::npos) << dump;
}

TEST(Log, ShowLastErrorShowsTheSystemTextOfTheLastError) {
  // The last error belongs to the thread, and later system calls may replace it, so it is set
  // shortly before it is shown.
  SetLastError(ERROR_CLASS_ALREADY_EXISTS);
  ::testing::internal::CaptureStderr();
  Log_ShowLastError();  // headless, the box goes to standard error
  std::string shown = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("GetLastError"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Class already exists."), std::string::npos) << shown;
}
