#include "platform/win32/guard.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <ucontext.h>

namespace {

const int GuardedSignals[] = {SIGSEGV, SIGFPE, SIGBUS};
constexpr int SignalCount = sizeof(GuardedSignals) / sizeof(GuardedSignals[0]);

// Read by the handler: a lock-free atomic is safe there.
std::atomic<ExceptionFilter> ActiveFilter{nullptr};
static_assert(std::atomic<ExceptionFilter>::is_always_lock_free);
// The handlers run here, so that a stack overflow can still be reported.
alignas(16) char AlternateStack[64 * 1024];

void* FaultAddress(void* context) {
  auto* uc = static_cast<ucontext_t*>(context);
  if (!uc) return nullptr;
#if defined(__x86_64__)
  return reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
  return reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
  return reinterpret_cast<void*>(uc->uc_mcontext.pc);
#else
  return nullptr;
#endif
}

void GuardHandler(int signal, siginfo_t* info, void* context) {
  EXCEPTION_RECORD record;
  memset(&record, 0, sizeof(record));
  record.ExceptionCode = Win32_ExceptionCodeOfSignal(signal, info ? info->si_code : 0);
  record.ExceptionAddress = FaultAddress(context);
  EXCEPTION_POINTERS pointers{&record, context};
  if (ExceptionFilter filter = ActiveFilter.load()) filter(&pointers);
  // The search goes on to the platform: back to the default action, and the signal again.
  // It stays blocked until this handler returns, then ends the process (a hardware fault
  // would also repeat on return).
  struct sigaction fallback;
  memset(&fallback, 0, sizeof(fallback));
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  raise(signal);
}

}  // namespace

DWORD Win32_ExceptionCodeOfSignal(int signal, int signalCode) {
  switch (signal) {
    case SIGFPE:
      switch (signalCode) {
        case FPE_INTOVF: return EXCEPTION_INT_OVERFLOW;
        case FPE_FLTDIV: return EXCEPTION_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF: return EXCEPTION_FLT_OVERFLOW;
        case FPE_FLTUND: return EXCEPTION_FLT_UNDERFLOW;
        case FPE_FLTRES: return EXCEPTION_FLT_INEXACT_RESULT;
        case FPE_FLTINV: return EXCEPTION_FLT_INVALID_OPERATION;
        // The integer divide error, and a SIGFPE sent rather than trapped.
        default: return EXCEPTION_INT_DIVIDE_BY_ZERO;
      }
    case SIGBUS:
      return signalCode == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
    default:
      return EXCEPTION_ACCESS_VIOLATION;
  }
}

int Win32_RunGuarded(int (*entry)(), ExceptionFilter filter) {
  stack_t stack;
  memset(&stack, 0, sizeof(stack));
  stack.ss_sp = AlternateStack;
  stack.ss_size = sizeof(AlternateStack);
  stack_t previousStack;
  bool stackSet = sigaltstack(&stack, &previousStack) == 0;

  struct sigaction action;
  memset(&action, 0, sizeof(action));
  action.sa_sigaction = GuardHandler;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int s : GuardedSignals) sigaddset(&action.sa_mask, s);
  struct sigaction previous[SignalCount];
  ExceptionFilter previousFilter = ActiveFilter.exchange(filter);
  for (int i = 0; i < SignalCount; i++) sigaction(GuardedSignals[i], &action, &previous[i]);

  int result = entry();

  for (int i = 0; i < SignalCount; i++) sigaction(GuardedSignals[i], &previous[i], nullptr);
  ActiveFilter.store(previousFilter);
  if (stackSet) sigaltstack(&previousStack, nullptr);
  return result;
}
