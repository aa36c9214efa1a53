// The structured-exception guard: a hardware fault inside the guarded call is reported to a
// filter, then the process dies of it as any faulting process does.
#pragma once
#include "platform/win32/win32.h"

#define EXCEPTION_IN_PAGE_ERROR 0xC0000006u
#define EXCEPTION_FLT_INEXACT_RESULT 0xC000008Fu
#define EXCEPTION_FLT_INVALID_OPERATION 0xC0000090u
#define EXCEPTION_FLT_OVERFLOW 0xC0000091u
#define EXCEPTION_FLT_UNDERFLOW 0xC0000093u
#define EXCEPTION_INT_OVERFLOW 0xC0000095u

typedef LONG (*ExceptionFilter)(EXCEPTION_POINTERS* exception);

// Runs entry() with handlers for SIGSEGV, SIGFPE and SIGBUS on an alternate stack and returns
// its result; the previous handlers are back afterwards. On a fault the handler fills an
// exception record (code, faulting instruction address) and calls filter, which must use
// async-signal-safe calls only; then the signal's default action ends the process, whatever
// the filter's verdict.
int Win32_RunGuarded(int (*entry)(), ExceptionFilter filter);

// The exception code that a fault signal stands for.
DWORD Win32_ExceptionCodeOfSignal(int signal, int signalCode);
