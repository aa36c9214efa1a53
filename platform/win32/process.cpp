/*
 * Quits SDL and flushes streams by hand, because _exit skips exit-time cleanup.
 */
#include "platform/win32/process.h"

#include <SDL.h>

#include <cstdio>
#include <unistd.h>

void ExitProcess(UINT exitCode) {
  if (SDL_WasInit(0)) SDL_Quit();
  fflush(nullptr);
  _exit(int(exitCode));
}
