#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Pc/log.h"
#include "Pc/pcinput.h"
#include "Pc/winmain.h"
#include "core/memory.h"
#include "modes/netgame.h"
#include "platform/win32/window.h"
#include "render/ordertable.h"
#include "tests/support/testsupport.h"

// Each test runs in its own process: the window class, the queue and the log start fresh.
namespace {

int EntryRuns;
int QuitStep;
int QuitCode;

int CountingEntry() {
  EntryRuns++;
  return 0;
}

void PostQuitAtStep(int step) {
  if (step == QuitStep) PostQuitMessage(QuitCode);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

std::string Log(const qvtest::ScratchDir& dir) { return qvtest::ReadFile(dir.file("QVPCERR.LOG")); }

// A scratch folder that the start-up takes for the program's data folder: it holds the pack
// (empty here; the pack then refuses to load, which start-up survives).
struct DataFolder : qvtest::ScratchDir {
  DataFolder() { qvtest::WriteFile(file("Demo.pkr"), ""); }
};

char CommandText[] = "-test";

}  // namespace

TEST(WinMain, QuitWaitingAtStep7Or9EndsStartUpWithItsCode) {
  struct Case {
    int step;
    int code;
    bool directXUpLogged;
  };
  for (Case c : {Case{7, 5, false}, Case{9, 42, true}, Case{7, 0, false}}) {
    SCOPED_TRACE(c.step);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      DataFolder dir;
      QuitStep = c.step;
      QuitCode = c.code;
      WinMain_StepHook = PostQuitAtStep;
      WinMain_GameEntry = CountingEntry;
      int result = WinMain(nullptr, nullptr, CommandText, SW_SHOWNORMAL);
      std::string log = Log(dir);
      bool ok = result == c.code && EntryRuns == 0 &&
                (log.find("DirectX and Direct3D Are Up\r\n") != std::string::npos) == c.directXUpLogged &&
                log.find("WINMAIN_ShutDown") == std::string::npos;
      _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

// The window closed while start-up pumps (an interrupt or the user): the close handling runs,
// its quit message ends start-up with 0 and the game never starts.
TEST(WinMain, CloseDuringStartUpEndsItWithZero) {
  DataFolder dir;
  WinMain_GameEntry = CountingEntry;
  WinMain_StepHook = [](int step) {
    if (step == 7) PostMessageA(MainWindow, WM_CLOSE, 0, 0);
  };
  EXPECT_EQ(WinMain(nullptr, nullptr, CommandText, SW_SHOWNORMAL), 0);
  EXPECT_EQ(EntryRuns, 0);
  EXPECT_FALSE(IsWindow(MainWindow));
  EXPECT_EQ(Count(Log(dir), "WINMAIN_ShutDown \n"), 1u);
}

TEST(WinMain, NormalRunReachesTheGameAndShutsDownTwice) {
  DataFolder dir;
  WinMain_GameEntry = [] {
    Mem_CreatePool();
    EntryRuns++;
    EXPECT_EQ(ShuttingDown, 0);
    EXPECT_TRUE(IsWindow(MainWindow));
    EXPECT_EQ(WINMAIN_PumpMessages(), WINMAIN_PUMP_RUNNING);
    return 0;
  };
  EXPECT_EQ(WinMain(nullptr, nullptr, CommandText, SW_SHOWNORMAL), 0);
  EXPECT_EQ(EntryRuns, 1);
  EXPECT_STREQ(CommandLine, "-test");
  EXPECT_EQ(ShuttingDown, 1);
  // The close posted at the end destroyed the window and freed the pool.
  EXPECT_FALSE(IsWindow(MainWindow));
  EXPECT_EQ(MemoryPool, nullptr);
  std::string log = Log(dir);
  EXPECT_EQ(log.rfind("LOG: ", 0), 0u);
  size_t up = log.find("DirectX and Direct3D Are Up\r\n");
  ASSERT_NE(up, std::string::npos);
  EXPECT_EQ(Count(log, "WINMAIN_ShutDown \n"), 2u);
  EXPECT_GT(log.find("WINMAIN_ShutDown \n"), up);
  // The network start-up named the player and left no network state behind the close.
  EXPECT_GT(strlen(GNetPlayerName), 0u);
  EXPECT_STREQ(GNetSessionName, GNetPlayerName);
  EXPECT_EQ(GLocalPad, 0);
  EXPECT_EQ(GLocalPlayer, 0);
  EXPECT_EQ(NetGameActive, 0);
}

TEST(WinMain, ClassAlreadyRegisteredReturnsMinusOne) {
  DataFolder dir;
  WNDCLASSA taken{};
  taken.lpfnWndProc = DefWindowProcA;
  taken.lpszClassName = "Quarvel";
  ASSERT_NE(RegisterClassA(&taken), 0);
  WinMain_GameEntry = CountingEntry;
  EXPECT_EQ(WinMain(nullptr, nullptr, CommandText, SW_SHOWNORMAL), -1);
  EXPECT_EQ(EntryRuns, 0);
  EXPECT_EQ(MainWindow, nullptr);
}

TEST(WinMain, ShutDownTwiceOnlyRepeatsTheLogLine) {
  qvtest::ScratchDir dir;
  WINMAIN_ShutDown();
  WINMAIN_ShutDown();
  EXPECT_EQ(Count(Log(dir), "WINMAIN_ShutDown \n"), 2u);
}

TEST(WinMain, CloseInTheMiddleOfPlayEndsTheProcessWithNoGameCodeAfter) {
  DataFolder dir;
  std::string marker = dir.file("ran-on");
  EXPECT_EXIT(
      {
        static std::string markerPath;
        markerPath = marker;
        WinMain_GameEntry = [] {
          Mem_CreatePool();
          // The user closes the window; the game's next frame pumps the message.
          PostMessageA(MainWindow, WM_CLOSE, 0, 0);
          WINMAIN_PumpMessages();
          qvtest::WriteFile(markerPath, "game code ran on after the close\n");
          return 0;
        };
        WinMain(nullptr, nullptr, CommandText, SW_SHOWNORMAL);
        exit(3);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(qvtest::FileExists(marker));
  EXPECT_EQ(Count(Log(dir), "WINMAIN_ShutDown \n"), 1u);
}

namespace {
std::vector<UINT> DefaultMessages;
LRESULT RecordingDefault(HWND, UINT message, WPARAM, LPARAM) {
  DefaultMessages.push_back(message);
  return 1234;
}
}  // namespace

TEST(WinMain, WindowProcedureTable) {
  qvtest::ScratchDir dir;
  WinMain_DefWindowProc = RecordingDefault;
  // The seven keys that would reach the system menu are swallowed; the rest go on. The
  // input layer sees every one of them first (it keeps them as typed text).
  PcInput_TypedPos = 0;
  for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LWIN, VK_RWIN, VK_APPS, VK_F10}) {
    SCOPED_TRACE(key);
    DefaultMessages.clear();
    EXPECT_EQ(WINMAIN_WindowProc(nullptr, WM_KEYDOWN, WPARAM(key), 0), 0);
    EXPECT_TRUE(DefaultMessages.empty());
  }
  EXPECT_STREQ(PcInput_TypedText, "\x10\x11\x12\x5B\x5C\x5D\x79");
  PcInput_TypedPos = 0;
  for (int key : {int('A'), int('0'), VK_RETURN, VK_ESCAPE, VK_F1, VK_F1 + 8, VK_F12, VK_SPACE, VK_LEFT}) {
    SCOPED_TRACE(key);
    DefaultMessages.clear();
    EXPECT_EQ(WINMAIN_WindowProc(nullptr, WM_KEYDOWN, WPARAM(key), 0), 1234);
    EXPECT_EQ(DefaultMessages, std::vector<UINT>{WM_KEYDOWN});
  }
  EXPECT_STREQ(PcInput_TypedText, "A0\r\x1B\x70\x78\x7B \x25");
  // Activation (1 or 2) restores the surfaces, deactivation does nothing; none of them
  // reaches default processing, nor do WM_SIZE and WM_DESTROY.
  DefaultMessages.clear();
  for (WPARAM active : {WPARAM(0), WPARAM(1), WPARAM(2)})
    EXPECT_EQ(WINMAIN_WindowProc(nullptr, WM_ACTIVATEAPP, active, 0), 0);
  EXPECT_EQ(WINMAIN_WindowProc(nullptr, WM_SIZE, 0, 0), 0);
  EXPECT_EQ(WINMAIN_WindowProc(nullptr, WM_DESTROY, 0, 0), 0);
  EXPECT_TRUE(DefaultMessages.empty());
  // WM_DESTROY posted the quit message with code 0.
  MSG message;
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, UINT(WM_QUIT));
  EXPECT_EQ(message.wParam, 0u);
  // Mouse buttons and anything else get default processing.
  for (UINT m : {UINT(WM_LBUTTONDOWN), UINT(WM_LBUTTONUP), UINT(WM_PAINT), UINT(WM_CREATE)})
    EXPECT_EQ(WINMAIN_WindowProc(nullptr, m, 0, 0), 1234);
  EXPECT_EQ(DefaultMessages, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_PAINT, WM_CREATE}));
}

TEST(WinMain, CloseReleasesEverythingFreesThePoolAndDestroysTheWindow) {
  qvtest::ScratchDir dir;
  WNDCLASSA c{};
  c.lpfnWndProc = WINMAIN_WindowProc;
  c.lpszClassName = "Quarvel";
  ASSERT_NE(RegisterClassA(&c), 0);
  HWND window = CreateWindowExA(0, "Quarvel", "Quarvel", WS_CAPTION, 0, 0, 64, 48, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  Mem_CreatePool();
  ASSERT_NE(MemoryPool, nullptr);
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WINMAIN_PumpMessages(), 0);  // the destroy posted the quit message
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(MemoryPool, nullptr);
  EXPECT_EQ(Count(Log(dir), "WINMAIN_ShutDown \n"), 1u);
  // Nothing is left waiting; the pump never blocks.
  EXPECT_EQ(WINMAIN_PumpMessages(), WINMAIN_PUMP_RUNNING);
}

TEST(WinMain, PumpDispatchesEverythingThenReturnsTheRunningMarker) {
  qvtest::ScratchDir dir;
  static std::vector<UINT> seen;
  WNDCLASSA c{};
  c.lpfnWndProc = [](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
    seen.push_back(m);
    return 0;
  };
  c.lpszClassName = "Spy";
  ASSERT_NE(RegisterClassA(&c), 0);
  HWND window = CreateWindowExA(0, "Spy", "", 0, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  seen.clear();
  PostMessageA(window, WM_USER + 1, 0, 0);
  PostMessageA(window, WM_USER + 2, 0, 0);
  EXPECT_EQ(WINMAIN_PumpMessages(), WINMAIN_PUMP_RUNNING);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
  // A quit is taken at once, with its code; what follows stays for the next pump.
  PostQuitMessage(9);
  EXPECT_EQ(WINMAIN_PumpMessages(), 9);
  EXPECT_EQ(WINMAIN_PumpMessages(), WINMAIN_PUMP_RUNNING);
  DestroyWindow(window);
}

namespace {
// The report that the filter logs for one exception (the log path stays that of the first
// message, so one scratch folder serves the whole test).
std::string ReportOf(const qvtest::ScratchDir& dir, DWORD code, void* address) {
  static int serial;
  std::string marker = "report " + std::to_string(++serial) + "\n";
  Log_Printf("%s", marker.c_str());
  EXCEPTION_RECORD record{};
  record.ExceptionCode = code;
  record.ExceptionAddress = address;
  EXCEPTION_POINTERS pointers{&record, nullptr};
  EXPECT_EQ(WINMAIN_ExceptionFilter(&pointers), EXCEPTION_CONTINUE_SEARCH);
  std::string log = Log(dir);
  size_t at = log.find(marker);
  return at == std::string::npos ? "" : log.substr(at + marker.size());
}
}  // namespace

TEST(WinMain, ExceptionReportLines) {
  qvtest::ScratchDir dir;
  static uint8_t area[64];
  pNextPrim = area;
  GPolyBufferEnd = area + 16;
  EXPECT_EQ(ReportOf(dir, EXCEPTION_ACCESS_VIOLATION, (void*)0x401A2B),
            "Exception C0000005 at 401A2B :Access Violation\n");
  EXPECT_EQ(ReportOf(dir, EXCEPTION_INT_DIVIDE_BY_ZERO, (void*)0x10), "Exception C0000094 at 10 :Divide by 0\n");
  EXPECT_EQ(ReportOf(dir, EXCEPTION_FLT_DIVIDE_BY_ZERO, (void*)0x10),
            "Exception C000008E at 10 :floating-point Divide by 0\n");
  EXPECT_EQ(ReportOf(dir, EXCEPTION_ILLEGAL_INSTRUCTION, nullptr), "Exception C000001D at 0 :\n");
  // The primitive area has overflowed: that line comes first.
  pNextPrim = area + 20;
  char expected[160];
  snprintf(expected, sizeof(expected),
           "\t\tToo Many Polygons... %08lX > %08lX\r\nException C0000005 at 1 :Access Violation\n",
           (unsigned long)(uintptr_t)(area + 20), (unsigned long)(uintptr_t)(area + 16));
  EXPECT_EQ(ReportOf(dir, EXCEPTION_ACCESS_VIOLATION, (void*)1), expected);
}

// A real fault in the game entry: the report is written, then the process dies of the fault
// without the orderly shutdown.
TEST(WinMain, FaultInTheGameIsReportedAndEndsTheProcess) {
  DataFolder dir;
  EXPECT_EXIT(
      {
        WinMain_GameEntry = [] {
          static uint8_t area[64];
          pNextPrim = area + 32;
          GPolyBufferEnd = area + 16;
          void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
          *static_cast<volatile int*>(page) = 1;
          return 0;
        };
        WinMain(nullptr, nullptr, CommandText, SW_SHOWNORMAL);
        exit(3);
      },
      ::testing::KilledBySignal(SIGSEGV), "Exception C0000005 at [0-9A-F]+ :Access Violation");
  std::string log = Log(dir);
  size_t polygons = log.find("\t\tToo Many Polygons... ");
  size_t exception = log.find("Exception C0000005 at ");
  ASSERT_NE(polygons, std::string::npos);
  ASSERT_NE(exception, std::string::npos);
  EXPECT_LT(polygons, exception);
  EXPECT_NE(log.find(":Access Violation\n", exception), std::string::npos);
  EXPECT_EQ(log.find("WINMAIN_ShutDown"), std::string::npos);
}
