/*
 * Runs a guarded entry point that turns POSIX signals into Windows exception codes, and looks up
 * the user name, the computer name and system message text. Functions that fault on purpose go to
 * Win32_RunGuarded with a filter that prints what it was given to stderr. These runs sit inside
 * EXPECT_EXIT, so the fault kills a child process while the parent checks the signal and the
 * printed line.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <csignal>
#include <cstring>
#include <pwd.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/win32/guard.h"
#include "platform/win32/lasterror.h"
#include "platform/win32/users.h"

namespace {

// The filter of these tests: writes the exception code and whether an address came with it.
LONG WritingFilter(EXCEPTION_POINTERS* exception) {
  // Only a stack buffer and write() are used, since heap and stdio may be unusable after a fault.
  // The longest text takes 11 + 8 + 17 characters and a NUL, 37 of the 64 bytes.
  char text[64] = "filter saw ";
  size_t n = strlen(text);
  DWORD code = exception->ExceptionRecord->ExceptionCode;
  for (int shift = 28; shift >= 0; shift -= 4) text[n++] = "0123456789ABCDEF"[(code >> shift) & 15];
  const char* where = exception->ExceptionRecord->ExceptionAddress ? " with address\n" : " without address\n";
  memcpy(text + n, where, strlen(where) + 1);
  ssize_t written = write(STDERR_FILENO, text, strlen(text));
  (void)written;
  // Declines the exception, so the process still dies by the signal, which KilledBySignal checks.
  return EXCEPTION_CONTINUE_SEARCH;
}

int WriteToNoAccessPage() {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile int*>(page) = 1;
  return 0;
}

volatile int Zero = 0;
// Without the attribute, an undefined-behaviour sanitizer could report the division before the
// processor traps it.
__attribute__((no_sanitize("undefined"))) int DivideByZero() { return 10 / Zero; }

int FloatDivideByZero() {
  // Floating-point division by zero normally gives infinity and no signal; this unmasks the trap.
  feenableexcept(FE_DIVBYZERO);
  volatile double zero = 0.0;
  volatile double result = 1.0 / zero;
  return int(result);
}

// The volatile array and the addition after the call keep the recursion from becoming a loop. At
// over 512 bytes a level, the depth limit would need some 50 GB of stack.
int Overflow(int depth) {
  volatile char pad[512];
  pad[0] = char(depth);
  return depth > 100000000 ? pad[0] : Overflow(depth + 1) + pad[0];
}
int OverflowTheStack() { return Overflow(0); }

}  // namespace

TEST(Win32Guard, ReturnsTheEntryResultAndPutsTheHandlersBack) {
  struct sigaction before;
  sigaction(SIGSEGV, nullptr, &before);
  EXPECT_EQ(Win32_RunGuarded([] { return 42; }, WritingFilter), 42);
  struct sigaction after;
  sigaction(SIGSEGV, nullptr, &after);
  EXPECT_EQ(before.sa_sigaction, after.sa_sigaction);
}

TEST(Win32Guard, FaultsReachTheFilterThenEndTheProcess) {
  EXPECT_EXIT(Win32_RunGuarded(WriteToNoAccessPage, WritingFilter), ::testing::KilledBySignal(SIGSEGV),
              "filter saw C0000005 with address");
  EXPECT_EXIT(Win32_RunGuarded(DivideByZero, WritingFilter), ::testing::KilledBySignal(SIGFPE),
              "filter saw C0000094 with address");
  EXPECT_EXIT(Win32_RunGuarded(FloatDivideByZero, WritingFilter), ::testing::KilledBySignal(SIGFPE),
              "filter saw C000008E with address");
  // The handler runs on its own stack, so even an overflowed stack is reported.
  EXPECT_EXIT(Win32_RunGuarded(OverflowTheStack, WritingFilter), ::testing::KilledBySignal(SIGSEGV),
              "filter saw C0000005 with address");
}

TEST(Win32Guard, SignalCodes) {
  EXPECT_EQ(Win32_ExceptionCodeOfSignal(SIGSEGV, SEGV_MAPERR), EXCEPTION_ACCESS_VIOLATION);
  EXPECT_EQ(Win32_ExceptionCodeOfSignal(SIGSEGV, SEGV_ACCERR), EXCEPTION_ACCESS_VIOLATION);
  EXPECT_EQ(Win32_ExceptionCodeOfSignal(SIGFPE, FPE_INTDIV), EXCEPTION_INT_DIVIDE_BY_ZERO);
  EXPECT_EQ(Win32_ExceptionCodeOfSignal(SIGFPE, FPE_FLTDIV), EXCEPTION_FLT_DIVIDE_BY_ZERO);
  EXPECT_EQ(Win32_ExceptionCodeOfSignal(SIGFPE, FPE_FLTINV), EXCEPTION_FLT_INVALID_OPERATION);
  EXPECT_EQ(Win32_ExceptionCodeOfSignal(SIGBUS, BUS_ADRALN), EXCEPTION_DATATYPE_MISALIGNMENT);
  EXPECT_EQ(Win32_ExceptionCodeOfSignal(SIGBUS, BUS_ADRERR), EXCEPTION_IN_PAGE_ERROR);
}

TEST(Win32Names, UserAndComputerNames) {
  // Skips the whole test, computer name and message text included.
  if (!getpwuid(geteuid())) GTEST_SKIP() << "the user has no name here";
  char name[64];
  DWORD size = sizeof(name);
  ASSERT_TRUE(GetUserNameA(name, &size));
  EXPECT_EQ(size, strlen(name) + 1);  // the NUL counts
  EXPECT_GT(strlen(name), 0u);
  // One byte has room for the NUL alone, so the call fails and stores the size it needs.
  DWORD small = 1;
  EXPECT_FALSE(GetUserNameA(name, &small));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(small, size);

  char computer[MAX_COMPUTERNAME_LENGTH + 1];
  size = sizeof(computer);
  ASSERT_TRUE(GetComputerNameA(computer, &size));
  EXPECT_EQ(size, strlen(computer));  // the NUL does not count
  EXPECT_LE(size, DWORD(MAX_COMPUTERNAME_LENGTH));
  EXPECT_EQ(std::string(computer).find('.'), std::string::npos);
  for (char c : std::string(computer)) EXPECT_FALSE(islower((unsigned char)c));
  small = 1;
  EXPECT_FALSE(GetComputerNameA(computer, &small));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_BUFFER_OVERFLOW));
  // A failure counts the NUL although success does not: a four-letter name gives 4, then 5.
  EXPECT_EQ(small, size + 1);

  char text[128];
  EXPECT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_CLASS_ALREADY_EXISTS, 0, text,
                           sizeof(text), nullptr), 0u);
  EXPECT_STREQ(text, "Class already exists.\r\n");
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 123456, 0, text, sizeof(text), nullptr), 0u);
}
