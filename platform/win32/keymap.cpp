/*
 * Translates an SDL key press into a Windows virtual-key code. The keycode, which follows the
 * user's layout, is tried first: letters, digits and function keys by arithmetic on contiguous
 * ranges, other keys by a search of a fixed table. Only when that finds nothing does the scancode,
 * the key's physical position, decide. The lookup keeps no state, and 0 means that the key has no
 * translation.
 */
#include "platform/win32/keymap.h"

#include <SDL.h>

#include "platform/win32/win32.h"

namespace {

// Several SDL keys may share one virtual key, so the table can't be read backwards without
// ambiguity.
struct KeyPair {
  SDL_Keycode key;
  int virtualKey;
};

// Keys other than letters, digits and function keys. Both Shift, Control and Alt keys give
// the generic virtual key, as key-down messages carry it.
const KeyPair KeyTable[] = {
    {SDLK_BACKSPACE, VK_BACK},      {SDLK_TAB, VK_TAB},
    {SDLK_RETURN, VK_RETURN},       {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_LSHIFT, VK_SHIFT},        {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},       {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},           {SDLK_RALT, VK_MENU},
    {SDLK_PAUSE, VK_PAUSE},         {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_ESCAPE, VK_ESCAPE},       {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, VK_PRIOR},        {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},             {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT},           {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},         {SDLK_DOWN, VK_DOWN},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT}, {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},       {SDLK_LGUI, VK_LWIN},
    {SDLK_RGUI, VK_RWIN},           {SDLK_APPLICATION, VK_APPS},
    {SDLK_MENU, VK_APPS},           {SDLK_KP_0, VK_NUMPAD0},
    {SDLK_KP_1, VK_NUMPAD0 + 1},    {SDLK_KP_2, VK_NUMPAD0 + 2},
    {SDLK_KP_3, VK_NUMPAD0 + 3},    {SDLK_KP_4, VK_NUMPAD0 + 4},
    {SDLK_KP_5, VK_NUMPAD0 + 5},    {SDLK_KP_6, VK_NUMPAD0 + 6},
    {SDLK_KP_7, VK_NUMPAD0 + 7},    {SDLK_KP_8, VK_NUMPAD0 + 8},
    {SDLK_KP_9, VK_NUMPAD0 + 9},    {SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_PLUS, VK_ADD},         {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_PERIOD, VK_DECIMAL},   {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK}, {SDLK_SCROLLLOCK, VK_SCROLL},
    {SDLK_SEMICOLON, VK_OEM_1},     {SDLK_EQUALS, VK_OEM_PLUS},
    {SDLK_COMMA, VK_OEM_COMMA},     {SDLK_MINUS, VK_OEM_MINUS},
    {SDLK_PERIOD, VK_OEM_PERIOD},   {SDLK_SLASH, VK_OEM_2},
    {SDLK_BACKQUOTE, VK_OEM_3},     {SDLK_LEFTBRACKET, VK_OEM_4},
    {SDLK_BACKSLASH, VK_OEM_5},     {SDLK_RIGHTBRACKET, VK_OEM_6},
    {SDLK_QUOTE, VK_OEM_7},
};

}  // namespace

int Win32_VirtualKeyFromSDL(int sdlKeycode, int sdlScancode) {
  // Windows uses the upper-case ASCII code for letter keys, while SDL keycodes are lower case:
  // SDLK_c gives 'A' + 2 = 'C'.
  if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) return 'A' + (sdlKeycode - SDLK_a);
  if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9) return '0' + (sdlKeycode - SDLK_0);
  if (sdlKeycode >= SDLK_F1 && sdlKeycode <= SDLK_F12) return VK_F1 + (sdlKeycode - SDLK_F1);
  // SDL numbers F13 to F24 apart from F1 to F12, while the virtual keys run on: F14 gives VK_F1 +
  // 12 + 1.
  if (sdlKeycode >= SDLK_F13 && sdlKeycode <= SDLK_F24) return VK_F1 + 12 + (sdlKeycode - SDLK_F13);
  for (const KeyPair& pair : KeyTable)
    if (pair.key == sdlKeycode) return pair.virtualKey;
  // A letter or digit key of a layout whose keycodes are not Latin.
  if (sdlScancode >= SDL_SCANCODE_A && sdlScancode <= SDL_SCANCODE_Z)
    return 'A' + (sdlScancode - SDL_SCANCODE_A);
  // Scancodes run from 1 to 9 with 0 after the 9, unlike ASCII, so 0 needs its own test below.
  if (sdlScancode >= SDL_SCANCODE_1 && sdlScancode <= SDL_SCANCODE_9)
    return '1' + (sdlScancode - SDL_SCANCODE_1);
  if (sdlScancode == SDL_SCANCODE_0) return '0';
  return 0;
}
