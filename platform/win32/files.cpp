/*
 * Answers Windows folder and drive queries from the host's getcwd and stat.
 */
#include "platform/win32/files.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  std::vector<char> cwd(PATH_MAX + 1);
  if (!getcwd(cwd.data(), cwd.size())) return 0;
  size_t len = strlen(cwd.data());
  // For "/home" the length is 5, so a size of 5 returns 6 and copies nothing; a size of 6 copies
  // and returns 5.
  if (!buffer || len + 1 > size) return (DWORD)(len + 1);
  memcpy(buffer, cwd.data(), len + 1);
  return (DWORD)len;
}

UINT GetDriveTypeA(LPCSTR root) {
  if (!root) return DRIVE_FIXED;
  // "X:", "X:\" and anything below them name a drive letter, which this host has not.
  if (isalpha((unsigned char)root[0]) && root[1] == ':') return DRIVE_NO_ROOT_DIR;
  // Works on a copy, since root is read-only and stat needs forward slashes.
  std::string path(root);
  for (char& c : path)
    if (c == '\\') c = '/';
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return DRIVE_FIXED;
  return DRIVE_NO_ROOT_DIR;
}
