/*
 * Feeds made-up input into SDL so that the program reads it as if it came from devices. Keys,
 * mouse and focus changes are pushed as events, while joysticks are SDL virtual devices kept open
 * in a map under their instance id. On top of that sits a script player: a text is parsed whole
 * into a list in frame order, and each TestInput_ScriptFrame call plays what is due and moves the
 * frame count on. The script and the joystick map are process-wide and have no lock.
 */
#include "platform/dinput/testinput.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/dinput/dikeys.h"

namespace {

bool EnsureEvents() {
  return SDL_WasInit(SDL_INIT_EVENTS) || SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
}

bool Push(SDL_Event& e) {
  if (!EnsureEvents()) return false;
  e.common.timestamp = SDL_GetTicks();
  // SDL returns 1 for a queued event, 0 when an event filter dropped it and a negative number on
  // error; the last two both count as failure.
  return SDL_PushEvent(&e) == 1;
}

// Keyed by SDL instance id, the handle given to callers. An entry holds an open joystick until
// TestInput_DetachJoystick closes it.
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
  // 0 is SDL's unknown scancode. SDL_GetScancodeFromName and TestInput_ScancodeOfDIK give it for a
  // key they do not know, so such keys fail here and push nothing.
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
  // Checked before the cast to 8 bits, where 256 would turn into code 0.
  if (dik < 0 || dik > 255) return 0;
  return DInput_DIKToScancode((uint8_t)dik);
}

bool TestInput_MouseMotion(int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  // Only the relative movement is set; the absolute position in the event stays 0.
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return Push(e);
}

bool TestInput_MouseButton(int button, bool down) {
  // SDL numbers the middle button 2 and the right one 3, so the caller's 0, 1, 2 cannot be used by
  // adding one.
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
  // Returns a device index, which shifts as devices come and go. The instance id taken below stays
  // the same, so that serves as the handle.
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
  // The cast keeps 16 bits, so the caller has to stay within -32768..32767. SDL shows the new
  // value at its next joystick update.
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
  // Detaching needs the current device index, so it is looked up from the instance id before the
  // joystick is closed.
  for (int i = 0; i < SDL_NumJoysticks(); i++)
    if (SDL_JoystickGetDeviceInstanceID(i) == joystick) index = i;
  SDL_JoystickClose(j);
  Joysticks().erase(joystick);
  // The handle is already forgotten here, so it is dead even when this returns false.
  return index >= 0 && SDL_JoystickDetachVirtual(index) == 0;
}

namespace {

constexpr size_t kMaxScript = 1 << 20;
constexpr size_t kMaxLine = 200;

enum class Action { Key, Focus, Attach, Axis, Button, Hat };
// What a, b and c hold depends on the action. Key: scan code, down. Focus: gained. Attach: axes,
// buttons, hats. The rest: joystick number, control index, value.
struct ScriptEvent {
  long frame;
  Action action;
  int a, b, c;
};
struct Script {
  std::vector<ScriptEvent> events;  // in frame order
  // Index of the first event not yet played; those before it are done.
  size_t next = 0;
  long frame = 0;
  std::vector<int> joysticks;  // handles in attach order
};
Script& TheScript() {
  // Allocated and not deleted, so it stays usable while other static objects are destroyed at
  // exit.
  static Script* script = new Script;
  return *script;
}

bool ParseLine(const char* line, ScriptEvent* e) {
  // The %15s reads below leave one byte for the terminator. extra catches a token too many: it
  // raises sscanf's count, and the line is refused.
  char word[16], kind[16], extra[2];
  long frame;
  int a = 0, b = 0, c = 0;
  if (sscanf(line, "%ld %15s", &frame, word) != 2 || frame < 0) return false;
  e->frame = frame;
  if (strcmp(word, "key") == 0) {
    // "10 key 57 down" is stored as frame 10, Key, a = 57, b = 1. A further word would make the
    // count 3.
    if (sscanf(line, "%*d %*s %d %15s %1s", &a, kind, extra) != 2 || a < 1 || a > 255) return false;
    if (strcmp(kind, "down") != 0 && strcmp(kind, "up") != 0) return false;
    *e = {frame, Action::Key, a, strcmp(kind, "down") == 0, 0};
    return true;
  }
  if (strcmp(word, "focus") == 0) {
    if (sscanf(line, "%*d %*s %15s %1s", kind, extra) != 1) return false;
    if (strcmp(kind, "lost") != 0 && strcmp(kind, "gained") != 0) return false;
    *e = {frame, Action::Focus, strcmp(kind, "gained") == 0, 0, 0};
    return true;
  }
  if (strcmp(word, "joy") != 0) return false;
  // All joy commands have three numbers, so one read serves them: the kind and three numbers make
  // 4.
  if (sscanf(line, "%*d %*s %15s %d %d %d %1s", kind, &a, &b, &c, extra) != 4) return false;
  if (strcmp(kind, "attach") == 0) {
    if (a < 0 || a > 8 || b < 0 || b > 32 || c < 0 || c > 4) return false;
    *e = {frame, Action::Attach, a, b, c};
    return true;
  }
  // Checks the range of the number only. Whether that joystick has been attached is known when the
  // event plays.
  if (a < 0 || a > 15 || b < 0 || b > 31) return false;
  if (strcmp(kind, "axis") == 0) {
    if (c < -32768 || c > 32767) return false;
    *e = {frame, Action::Axis, a, b, c};
  } else if (strcmp(kind, "button") == 0) {
    if (c != 0 && c != 1) return false;
    *e = {frame, Action::Button, a, b, c};
  } else if (strcmp(kind, "hat") == 0) {
    if (c < 0 || c > 15) return false;
    *e = {frame, Action::Hat, a, b, c};
  } else {
    return false;
  }
  return true;
}

// Turns the script's joystick number into a handle. An unknown number gives -1, which Find does
// not know, so the event has no effect.
int ScriptJoystick(int n) {
  const auto& j = TheScript().joysticks;
  return n >= 0 && n < (int)j.size() ? j[n] : -1;
}

}  // namespace

bool TestInput_LoadScript(const char* path) {
  FILE* f = fopen(path, "rb");
  if (!f) {
    fprintf(stderr, "Input script %s: cannot open it\n", path);
    return false;
  }
  std::string text;
  char chunk[4096];
  size_t n;
  // Stops soon after the limit is passed, so a huge file is not read to its end; the size test
  // below then refuses it.
  while ((n = fread(chunk, 1, sizeof(chunk), f)) > 0 && text.size() <= kMaxScript)
    text.append(chunk, n);
  fclose(f);
  if (text.size() > kMaxScript) {
    fprintf(stderr, "Input script %s: larger than %zu bytes\n", path, kMaxScript);
    return false;
  }
  if (!TestInput_ParseScript(text.data(), text.size(), path)) return false;
  // The joysticks a script attaches at frame 0 are plugged in from the start: they are
  // attached as the script loads, so the device enumeration at start-up finds them.
  Script& s = TheScript();
  // Takes the leading run of attach lines only. A frame 0 attach that follows some other event
  // waits for the first TestInput_ScriptFrame.
  while (s.next < s.events.size() && s.events[s.next].frame == 0 && s.events[s.next].action == Action::Attach) {
    const ScriptEvent& e = s.events[s.next++];
    // A failed attach is stored as -1, so later joysticks keep the numbers the script counts on.
    s.joysticks.push_back(TestInput_AttachJoystick(e.a, e.b, e.c));
  }
  return true;
}

bool TestInput_ParseScript(const char* data, unsigned long size, const char* name) {
  // Lines are collected here and moved into the script at the end, so a refused text leaves the
  // script in place untouched.
  std::vector<ScriptEvent> events;
  int number = 0;
  size_t at = 0;
  while (at < size) {
    number++;
    size_t end = at;
    while (end < size && data[end] != '\n') end++;
    std::string line(data + at, end - at);
    at = end + 1;
    if (line.size() > kMaxLine) {
      fprintf(stderr, "Input script %s line %d: too long\n", name, number);
      return false;
    }
    if (line.find('\0') != std::string::npos) {
      fprintf(stderr, "Input script %s line %d: not text\n", name, number);
      return false;
    }
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    char probe[2];
    // Skips white space, so a line holding just a carriage return counts as blank too.
    if (sscanf(line.c_str(), "%1s", probe) != 1) continue;  // blank or comment
    ScriptEvent e;
    if (!ParseLine(line.c_str(), &e)) {
      fprintf(stderr, "Input script %s line %d: not understood\n", name, number);
      return false;
    }
    // Equal frames are fine and play in file order. The player stops at the first event not yet
    // due, so the order must not go back.
    if (!events.empty() && e.frame < events.back().frame) {
      fprintf(stderr, "Input script %s line %d: frames go back\n", name, number);
      return false;
    }
    events.push_back(e);
  }
  Script& s = TheScript();
  s.events = std::move(events);
  s.next = 0;
  s.frame = 0;
  return true;
}

void TestInput_ScriptFrame() {
  Script& s = TheScript();
  // Plays all events due up to this frame. The ones consumed at load are already behind next.
  while (s.next < s.events.size() && s.events[s.next].frame <= s.frame) {
    const ScriptEvent& e = s.events[s.next++];
    switch (e.action) {
      case Action::Key:
        TestInput_KeyScancode(TestInput_ScancodeOfDIK(e.a), e.b != 0);
        break;
      case Action::Focus:
        TestInput_Focus(e.a != 0);
        break;
      case Action::Attach: {
        int handle = TestInput_AttachJoystick(e.a, e.b, e.c);
        s.joysticks.push_back(handle);
        break;
      }
      case Action::Axis:
        TestInput_SetAxis(ScriptJoystick(e.a), e.b, e.c);
        break;
      case Action::Button:
        TestInput_SetButton(ScriptJoystick(e.a), e.b, e.c != 0);
        break;
      case Action::Hat:
        TestInput_SetHat(ScriptJoystick(e.a), e.b, e.c);
        break;
    }
  }
  // Counts on even when nothing was due, and after the last event.
  s.frame++;
}
