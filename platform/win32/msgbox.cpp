/*
 * Shows a Win32 message box through SDL, or prints it to standard error. MessageBoxA asks
 * DisplayAvailable first, then derives icon and buttons from type; a box that SDL fails to show
 * takes the same printed way out. The Win32 button ids are given to SDL as they are, so the
 * pressed id is returned without a mapping.
 */
#include "platform/win32/msgbox.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A box can be shown when a real video driver runs or could run.
bool DisplayAvailable() {
  const char* driver = nullptr;
  // Once video runs, the driver in use decides; before that, the environment setting is the only
  // hint.
  if (SDL_WasInit(SDL_INIT_VIDEO))
    driver = SDL_GetCurrentVideoDriver();
  else
    driver = getenv("SDL_VIDEODRIVER");
  if (driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0 ||
                 strcmp(driver, "evdev") == 0))
    return false;
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  return getenv("DISPLAY") || getenv("WAYLAND_DISPLAY");
}

int FirstButton(UINT type) { return (type & 0x0F) == MB_YESNO ? IDYES : IDOK; }

}  // namespace

int MessageBoxA(HWND window, LPCSTR text, LPCSTR caption, UINT type) {
  const char* t = text ? text : "";
  const char* c = caption ? caption : "Error";
  if (DisplayAvailable()) {
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    // The icon is a number in bits 4 to 7, not a set of flags: MB_ICONWARNING (0x30) contains the
    // bit of MB_ICONERROR (0x10), so the whole field is compared.
    UINT icon = type & 0xF0;
    if (icon == MB_ICONERROR)
      flags = SDL_MESSAGEBOX_ERROR;
    else if (icon == MB_ICONWARNING)
      flags = SDL_MESSAGEBOX_WARNING;
    SDL_MessageBoxButtonData buttons[2];
    int count = 0;
    switch (type & 0x0F) {
      case MB_OKCANCEL:
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
        break;
      case MB_YESNO:
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
        break;
      default:
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT |
                                SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                            IDOK, "OK"};
        break;
    }
    SDL_MessageBoxData data{};
    data.flags = flags;
    data.window = nullptr;  // the box stands on its own, also before the window exists
    data.title = c;
    data.message = t;
    data.numbuttons = count;
    data.buttons = buttons;
    int pressed = 0;
    // A negative id names no button, so the first button of the type is the answer.
    if (SDL_ShowMessageBox(&data, &pressed) == 0) return pressed >= 0 ? pressed : FirstButton(type);
  }
  fprintf(stderr, "%s: %s\n", c, t);
  fflush(stderr);
  return FirstButton(type);
}
