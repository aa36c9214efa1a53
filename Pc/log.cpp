/*
 * Formats messages and appends them to a log file and the debugger output. Log_Printf and a failed
 * ReportAssert both end in Log_WriteText, which holds one lock while it builds the path, writes
 * the header and appends the text. An assertion's position must be stored before ReportAssert
 * runs, since the report reads it from the globals.
 */
#include "Pc/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unistd.h>

#include "platform/win32/debug.h"

char AssertFile[256];
int AssertLine;

namespace {

// The path is built by the first message; "0" marks it as not built yet.
char LogPath[256 + 16] = "0";
bool FirstMessage = true;
// Messages come from the main thread and the music thread.
std::mutex LogMutex;

}  // namespace

static void Log_WriteText(const char* text) {
  std::lock_guard<std::mutex> lock(LogMutex);
  // Built once, so a later change of working folder does not move the log.
  if (LogPath[0] == '0' && LogPath[1] == 0) {
    char folder[257];
    if (!getcwd(folder, sizeof(folder))) folder[0] = 0;
    folder[256] = 0;
    snprintf(LogPath, sizeof(LogPath), "%s/%s", folder, "QVPCERR.LOG");
  }
  if (FirstMessage) {
    FirstMessage = false;
    // Mode "w" empties the log of an earlier run; later opens append.
    if (FILE* f = fopen(LogPath, "w")) {
      time_t now = time(nullptr);
      struct tm local;
      localtime_r(&now, &local);
      char when[64];
      asctime_r(&local, when);
      fprintf(f, "LOG: %s\n\n", when);
      fprintf(f, "Compiled: %s %s    ", __DATE__, __TIME__);
      fputs("\n\n", f);
      fflush(f);
      fclose(f);
    }
  }
  // Closing after each message keeps the text already logged if the program dies.
  if (FILE* f = fopen(LogPath, "a+")) {
    fputs(text, f);
    fflush(f);
    fclose(f);
  }
  OutputDebugStringA(text);
}

void Log_Printf(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  // Text beyond 511 characters is cut.
  vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  Log_WriteText(buffer);
}

void Log_SetAssertPosition(const char* file, int line) {
  strncpy(AssertFile, file, sizeof(AssertFile) - 1);
  // strncpy leaves no terminator when the name fills the buffer.
  AssertFile[sizeof(AssertFile) - 1] = 0;
  AssertLine = line;
}

void ReportAssert(uint8_t condition, const char* format, ...) {
  if (condition) return;
  char message[512];
  va_list args;
  va_start(args, format);
  vsnprintf(message, sizeof(message), format, args);
  va_end(args);
  Log_Printf("ASSERT!: %s(%i):\t%s\n", AssertFile, AssertLine, message);
}

int Log_CountSetBits(uint32_t value) {
  int n = 0;
  // Each step clears the lowest set bit: 12 goes to 8, then 0, giving 2.
  for (; value; value &= value - 1) n++;
  return n;
}

int Log_CountTrailingZeros(uint32_t value) {
  // Without this the loop would never end; 0 is also the result for odd values.
  if (!value) return 0;
  int n = 0;
  while (!(value & 1)) {
    value >>= 1;
    n++;
  }
  return n;
}
