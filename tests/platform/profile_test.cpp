#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>

#include "platform/win32/profile.h"
#include "tests/support/testsupport.h"

namespace {

std::string Read(const char* section, const char* key, const char* def, const std::string& file,
                 DWORD size = 256) {
  char buf[256];
  memset(buf, 'x', sizeof(buf));
  DWORD n = GetPrivateProfileStringA(section, key, def, buf, size, file.c_str());
  EXPECT_EQ(n, strlen(buf));
  return buf;
}

const char kFile[] =
    "; comment line\r\n"
    "stray=before any section\r\n"
    "[Video]\r\n"
    "Settings = 0,2,-5,0,0,0,0 \r\n"
    "quoted=\"  spaced  \"\r\n"
    "empty=\r\n"
    "bare line\r\n"
    "\r\n"
    "[CONTROLS]\n"
    "JOYPAD=1,2,3\n"
    "joypad=second copy\n"
    "[video]\n"
    "SETTINGS=from the second section\n";

}  // namespace

TEST(Profile, ReadsWithWin32Rules) {
  qvtest::ScratchDir dir;
  std::string f = dir.file("opt.cfg");
  qvtest::WriteFile(f, kFile);
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    const char* want;
  } cases[] = {
      {"VIDEO", "SETTINGS", "d", "0,2,-5,0,0,0,0"},  // case, blanks around key and value
      {"video", "settings", "d", "0,2,-5,0,0,0,0"},  // the first section of a name wins
      {"Video", "quoted", "d", "  spaced  "},         // one pair of quotes is dropped
      {"Video", "empty", "d", ""},                    // present but empty: not the default
      {"Video", "bare line", "d", ""},                // a line without '=' is a key
      {"Video", "missing", "fallback", "fallback"},
      {"Video", "missing", "trailing   ", "trailing"},  // blanks after the default dropped
      {"Video", "missing", "with newline\n", "with newline\n"},
      {"Video", "missing", nullptr, ""},
      {"Nope", "SETTINGS", "d", "d"},
      {"CONTROLS", "JOYPAD", "d", "1,2,3"},  // LF line ends, the first key wins
      {"CONTROLS", "stray", "d", "d"},       // keys before any section belong to none
  };
  for (const Case& c : cases)
    EXPECT_EQ(Read(c.section, c.key, c.def, f), c.want) << c.section << "/" << c.key;
  EXPECT_EQ(Read("Video", "missing", "default", dir.file("absent.cfg")), "default");
  // A value longer than the buffer is cut to size - 1.
  EXPECT_EQ(Read("CONTROLS", "JOYPAD", "d", f, 4), "1,2");
  char one[1] = {'x'};
  EXPECT_EQ(GetPrivateProfileStringA("CONTROLS", "JOYPAD", "d", one, 1, f.c_str()), 0u);
  EXPECT_EQ(one[0], 0);
}

TEST(Profile, ListsSectionsAndKeys) {
  qvtest::ScratchDir dir;
  std::string f = dir.file("opt.cfg");
  qvtest::WriteFile(f, "[A]\nx=1\ny=2\n[B]\n");
  char buf[64];
  DWORD n = GetPrivateProfileStringA(nullptr, nullptr, nullptr, buf, sizeof(buf), f.c_str());
  EXPECT_EQ(std::string(buf, n + 1), std::string("A\0B\0\0", 5));
  n = GetPrivateProfileStringA("a", nullptr, nullptr, buf, sizeof(buf), f.c_str());
  EXPECT_EQ(std::string(buf, n + 1), std::string("x\0y\0\0", 5));
}

TEST(Profile, WritesCreateAndReplace) {
  qvtest::ScratchDir dir;
  std::string f = dir.file("opt.cfg");
  ASSERT_TRUE(WritePrivateProfileStringA("VERSION", "VERSION", "3.2", f.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("CONTROLS", "JOYPAD", "1,2,3\n", f.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("CONTROLS", "JUMP", "57,0,0,0", f.c_str()));
  // Rewriting a value with its trailing newline replaces the line, case aside.
  ASSERT_TRUE(WritePrivateProfileStringA("controls", "joypad", "4,5,6\n", f.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("version", "VERSION", "3.2", f.c_str()));
  EXPECT_EQ(qvtest::ReadFile(f),
            "[VERSION]\r\nVERSION=3.2\r\n[CONTROLS]\r\njoypad=4,5,6\r\nJUMP=57,0,0,0\r\n");
  EXPECT_EQ(Read("CONTROLS", "JOYPAD", "d", f), "4,5,6");

  // A new key goes at the end of its section, before the blank lines that follow it.
  qvtest::WriteFile(f, "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
  ASSERT_TRUE(WritePrivateProfileStringA("A", "z", "3", f.c_str()));
  EXPECT_EQ(qvtest::ReadFile(f), "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n");
  // Deleting a key, then a section.
  ASSERT_TRUE(WritePrivateProfileStringA("A", "X", nullptr, f.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("b", nullptr, nullptr, f.c_str()));
  EXPECT_EQ(qvtest::ReadFile(f), "[A]\r\nz=3\r\n\r\n");
  // The cache flush answers FALSE and changes nothing.
  EXPECT_FALSE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, f.c_str()));
  EXPECT_EQ(qvtest::ReadFile(f), "[A]\r\nz=3\r\n\r\n");
}

TEST(Profile, ValueCannotAddLines) {
  qvtest::ScratchDir dir;
  std::string f = dir.file("opt.cfg");
  ASSERT_TRUE(WritePrivateProfileStringA("NETWORK", "NAME", "bob\r\n[INSTALL]\r\nDATAPATH=/", f.c_str()));
  EXPECT_EQ(qvtest::ReadFile(f), "[NETWORK]\r\nNAME=bob\r\n");
  EXPECT_EQ(Read("INSTALL", "DATAPATH", "none", f), "none");
}

TEST(Profile, FailedWriteLeavesOldFile) {
  qvtest::ScratchDir dir;
  std::string f = dir.file("opt.cfg");
  std::string old = "[A]\r\nx=" + std::string(3000, '1') + "\r\n";
  qvtest::WriteFile(f, old);
  // The new file cannot grow past 1000 bytes: the write of the temporary file fails.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit saved, limit;
  getrlimit(RLIMIT_FSIZE, &saved);
  limit = saved;
  limit.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  BOOL ok = WritePrivateProfileStringA("A", "y", "2", f.c_str());
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_FALSE(ok);
  EXPECT_EQ(qvtest::ReadFile(f), old);
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1) << "the temporary file was left behind";
}

TEST(Profile, UnreadableFileIsNotReplaced) {
  qvtest::ScratchDir dir;
  // A folder in the file's place cannot be read as a file: nothing is written over it.
  std::filesystem::create_directory(dir.file("opt.cfg"));
  EXPECT_FALSE(WritePrivateProfileStringA("A", "x", "1", dir.file("opt.cfg").c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("opt.cfg")));
}

#include "platform/win32/msgbox.h"

// Without a display the box goes to standard error and answers at once.
TEST(MessageBox, HeadlessAnswersFirstButton) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "Cannot locate data files.", "QRVL2 PC Error", MB_ICONWARNING), IDOK);
  EXPECT_EQ(MessageBoxA(nullptr, "Sure?", "Question", MB_YESNO | MB_ICONQUESTION), IDYES);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("QRVL2 PC Error: Cannot locate data files.\n"), std::string::npos);
  EXPECT_NE(err.find("Question: Sure?\n"), std::string::npos);
}
