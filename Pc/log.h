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

// Stores the source position of an assertion (done whether or not it fails).
void Log_SetAssertPosition(const char* file, int line);

// The assertion convention: record where, then report when the condition is false.
// Play goes on either way.
#define QASSERT(cond, ...)                       \
  do {                                           \
    Log_SetAssertPosition(__FILE__, __LINE__);   \
    ReportAssert((cond) ? 1 : 0, __VA_ARGS__);   \
  } while (0)
