// The program's one log ("QVPCERR.LOG" in the working folder), assertions, and the
// DirectX result names.
#pragma once
#include <cstdint>

#include "platform/win32/win32.h"

// Source file and line of the assertion about to be evaluated.
extern char AssertFile[256];
extern int AssertLine;

void Log_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ReportAssert(uint8_t condition, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Log_D3DError(HRESULT result, const char* file, int line);
void Log_DSError(HRESULT result, const char* file, int line);
int Log_CountSetBits(uint32_t value);
int Log_CountTrailingZeros(uint32_t value);
void Log_ShowLastError();
void Log_DumpState();

// The names that Log_D3DError and Log_DSError log ("Unknown" for a code outside the tables).
const char* Log_D3DErrorName(HRESULT result);
const char* Log_DSErrorName(HRESULT result);

// The exception report's path: appends text to the log and to the debugger output with
// async-signal-safe calls only (no lock, no allocation, no stdio). Before the first message of
// the run has built the log path, only the debugger output receives it.
void Log_WriteSignalSafe(const char* text);
// Writes value as upper-case hexadecimal digits, at least minDigits of them, and a NUL at the
// returned end; out needs room for 17 characters. Safe in a signal handler.
char* Log_FormatHex(char* out, uint64_t value, int minDigits);

// Stores the source position of an assertion (done whether or not it fails).
void Log_SetAssertPosition(const char* file, int line);

// The assertion convention: record where, then report when the condition is false.
// Play goes on either way.
#define QASSERT(cond, ...)                       \
  do {                                           \
    Log_SetAssertPosition(__FILE__, __LINE__);   \
    ReportAssert((cond) ? 1 : 0, __VA_ARGS__);   \
  } while (0)
