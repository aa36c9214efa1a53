/*
 * Starts an opener program for a file or address and reports the outcome as a small number cast to
 * HINSTANCE, never a real handle.
 */
#include "platform/win32/shell.h"

#include <spawn.h>
#include <strings.h>

#include <cstdint>
#include <cstdlib>

extern char** environ;

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR, LPCSTR, INT) {
  if (operation && strcasecmp(operation, "open") != 0) return reinterpret_cast<HINSTANCE>(intptr_t(SE_ERR_NOASSOC));
  if (!file || !*file) return reinterpret_cast<HINSTANCE>(intptr_t(SE_ERR_FNF));
  const char* opener = getenv("QUARVEL_OPENER");
  if (!opener || !*opener) opener = "xdg-open";
  // The opener gets the address as a single argument: no shell sees it.
  char* argv[] = {const_cast<char*>(opener), const_cast<char*>(file), nullptr};
  pid_t child = 0;
  // The opener is looked up in PATH; one that starts and fails later still counts as success.
  if (posix_spawnp(&child, opener, nullptr, nullptr, argv, environ) != 0)
    return reinterpret_cast<HINSTANCE>(intptr_t(SE_ERR_FNF));
  return reinterpret_cast<HINSTANCE>(intptr_t(42));
}
