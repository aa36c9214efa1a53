/*
 * Gives checks a temporary working folder and whole-file reads and writes. ScratchDir changes the
 * working folder of the whole process, so relative names land in the scratch folder while it
 * lives.
 */
#include "tests/support/testsupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace qvtest {

ScratchDir::ScratchDir() {
  char cwd[4096];
  if (getcwd(cwd, sizeof(cwd))) mPrevious = cwd;
  std::string base = std::filesystem::temp_directory_path().string() + "/qvtest-XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> buf(base.begin(), base.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  mPath = buf.data();
  if (chdir(mPath.c_str()) != 0) throw std::runtime_error("chdir failed");
}

ScratchDir::~ScratchDir() {
  // Step out before the folder is deleted; a failure is printed, not thrown from a destructor.
  if (!mPrevious.empty() && chdir(mPrevious.c_str()) != 0) perror("chdir");
  std::error_code ec;
  std::filesystem::remove_all(mPath, ec);
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::string s = ReadFile(path);
  return std::vector<unsigned char>(s.begin(), s.end());
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace qvtest
