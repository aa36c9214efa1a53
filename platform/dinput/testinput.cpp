#include "platform/dinput/testinput.h"

#include <SDL.h>

#include <map>

#include "platform/dinput/dikeys.h"

namespace {

bool EnsureEvents() {
  return SDL_WasInit(SDL_INIT_EVENTS) || SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
}

bool Push(SDL_Event& e) {
  if (!EnsureEvents()) return false;
  e.common.timestamp = SDL_GetTicks();
  return SDL_PushEvent(&e) == 1;
}

std::map<int, SDL_Joystick*>& Joysticks() {
  static std::map<int, SDL_Joystick*> joysticks;
  return joysticks;
}

SDL_Joystick* Find(int handle) {
  auto it = Joysticks().find(handle);
  return it == Joysticks().end() ? nullptr : it->second;
}

}  // namespace

bool TestInput_KeyScancode(int sdlScancode, bool down) {
  if (sdlScancode <= 0 || sdlScancode >= SDL_NUM_SCANCODES) return false;
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = (SDL_Scancode)sdlScancode;
  e.key.keysym.sym = SDL_GetKeyFromScancode((SDL_Scancode)sdlScancode);
  return Push(e);
}

bool TestInput_Key(const char* sdlKeyName, bool down) {
  return TestInput_KeyScancode(SDL_GetScancodeFromName(sdlKeyName), down);
}

int TestInput_ScancodeOfDIK(int dik) {
  if (dik < 0 || dik > 255) return 0;
  return DInput_DIKToScancode((uint8_t)dik);
}

bool TestInput_MouseMotion(int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return Push(e);
}

bool TestInput_MouseButton(int button, bool down) {
  static const Uint8 kButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
  if (button < 0 || button > 2) return false;
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = kButtons[button];
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  return Push(e);
}

bool TestInput_Focus(bool gained) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  return Push(e);
}

int TestInput_AttachJoystick(int axes, int buttons, int hats) {
  if (!SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return -1;
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, hats);
  if (index < 0) return -1;
  SDL_Joystick* j = SDL_JoystickOpen(index);
  if (!j) return -1;
  int handle = (int)SDL_JoystickInstanceID(j);
  Joysticks()[handle] = j;
  return handle;
}

bool TestInput_SetAxis(int joystick, int axis, int value) {
  SDL_Joystick* j = Find(joystick);
  return j && SDL_JoystickSetVirtualAxis(j, axis, (Sint16)value) == 0;
}

bool TestInput_SetButton(int joystick, int button, bool down) {
  SDL_Joystick* j = Find(joystick);
  return j && SDL_JoystickSetVirtualButton(j, button, down ? 1 : 0) == 0;
}

bool TestInput_SetHat(int joystick, int hat, int bits) {
  SDL_Joystick* j = Find(joystick);
  return j && SDL_JoystickSetVirtualHat(j, hat, (Uint8)bits) == 0;
}

bool TestInput_DetachJoystick(int joystick) {
  SDL_Joystick* j = Find(joystick);
  if (!j) return false;
  int index = -1;
  for (int i = 0; i < SDL_NumJoysticks(); i++)
    if (SDL_JoystickGetDeviceInstanceID(i) == joystick) index = i;
  SDL_JoystickClose(j);
  Joysticks().erase(joystick);
  return index >= 0 && SDL_JoystickDetachVirtual(index) == 0;
}
