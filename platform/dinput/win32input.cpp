/*
 * Answers the Win32 cursor and tick calls from SDL: the cursor calls fail until SDL video is up,
 * while the tick count starts SDL's timer itself.
 */
#include "platform/dinput/win32input.h"

#include <SDL2/SDL.h>

#define QV_DEFAULT __attribute__((weak))

// Screen coordinates are SDL's global mouse coordinates.
QV_DEFAULT BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  point->x = point->y = 0;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return FALSE;
  int x, y;
  SDL_GetGlobalMouseState(&x, &y);
  point->x = x;
  point->y = y;
  return TRUE;
}

QV_DEFAULT BOOL SetCursorPos(int x, int y) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return FALSE;
  return SDL_WarpMouseGlobal(x, y) == 0;
}

QV_DEFAULT DWORD GetTickCount() {
  if (!SDL_WasInit(SDL_INIT_TIMER)) SDL_InitSubSystem(SDL_INIT_TIMER);
  // Keeps the low 32 bits, so the count wraps after about 49.7 days.
  return (DWORD)SDL_GetTicks64();
}
