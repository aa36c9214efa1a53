/*
 * Keeps one error code for each thread and turns known codes into text from a fixed table. A
 * caller passes the code to FormatMessageA itself, usually from GetLastError, since the lookup
 * does not read the stored one.
 */
#include "platform/win32/lasterror.h"

#include <cstring>

namespace {
thread_local DWORD LastError = ERROR_SUCCESS;

struct ErrorText {
  DWORD code;
  const char* text;
};
// The codes that this platform layer sets.
const ErrorText ErrorTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully.\r\n"},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough storage is available to process this command.\r\n"},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect.\r\n"},
    {ERROR_BUFFER_OVERFLOW, "The file name is too long.\r\n"},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small.\r\n"},
    {ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle.\r\n"},
    {ERROR_CANNOT_FIND_WND_CLASS, "Cannot find window class.\r\n"},
    {ERROR_CLASS_ALREADY_EXISTS, "Class already exists.\r\n"},
    {ERROR_RESOURCE_NAME_NOT_FOUND, "The specified resource name cannot be found in the image file.\r\n"},
};
}  // namespace

DWORD GetLastError() { return LastError; }
void SetLastError(DWORD error) { LastError = error; }

DWORD FormatMessageA(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPSTR buffer, DWORD size,
                     va_list*) {
  // A failure here stores its own code, so the calling thread's earlier error is lost; read it
  // with GetLastError first.
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  for (const ErrorText& entry : ErrorTexts) {
    if (entry.code != messageId) continue;
    size_t length = strlen(entry.text);
    // The NUL needs room but is not counted in the result: "Invalid window handle." with its line
    // end has 24 characters, so it needs a size of 25 and returns 24.
    if (length + 1 > size) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    memcpy(buffer, entry.text, length + 1);
    return DWORD(length);
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return 0;
}
