/*
 * Finds the effective user's login name and the host name, and copies them out with the Win32
 * handling of buffer sizes. Both calls finish in CopyOut, and their failures leave a code for
 * GetLastError.
 */
#include "platform/win32/users.h"

#include <cctype>
#include <cstring>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/win32/lasterror.h"

namespace {
// The needed size includes the NUL in both modes; countNul changes the size reported on success
// and the error code. "BOB" needs 4: success reports 4 with countNul and 3 without, a short buffer
// 4 either way.
bool CopyOut(const std::string& text, LPSTR buffer, LPDWORD size, bool countNul) {
  DWORD needed = DWORD(text.size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    SetLastError(countNul ? ERROR_INSUFFICIENT_BUFFER : ERROR_BUFFER_OVERFLOW);
    return false;
  }
  memcpy(buffer, text.c_str(), needed);
  *size = countNul ? needed : needed - 1;
  return true;
}
}  // namespace

BOOL GetUserNameA(LPSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string name;
  std::vector<char> work(16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, work.data(), work.size(), &found) == 0 && found &&
      found->pw_name)
    name = found->pw_name;
  if (name.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  return CopyOut(name, buffer, size, true);
}

BOOL GetComputerNameA(LPSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char host[256];
  if (gethostname(host, sizeof(host)) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // gethostname may leave a cut name without its NUL.
  host[sizeof(host) - 1] = 0;
  std::string name(host, strcspn(host, "."));
  if (name.size() > MAX_COMPUTERNAME_LENGTH) name.resize(MAX_COMPUTERNAME_LENGTH);
  // toupper is undefined for negative values, hence the unsigned char.
  for (char& c : name) c = char(toupper((unsigned char)c));
  if (name.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  return CopyOut(name, buffer, size, false);
}
