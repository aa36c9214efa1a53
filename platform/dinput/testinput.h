// The scripted input source: pushes SDL key, mouse and window events and drives virtual
// joysticks, so tests and headless runs go through the same path as real devices.
#pragma once
#include "platform/win32/win32.h"

// Keys by SDL scancode number or by SDL key name ("Space", "Left", "Keypad 8"...).
bool TestInput_KeyScancode(int sdlScancode, bool down);
bool TestInput_Key(const char* sdlKeyName, bool down);
// The SDL scancode number that carries a DirectInput scan code (0 when none does).
int TestInput_ScancodeOfDIK(int dik);
bool TestInput_MouseMotion(int dx, int dy);
bool TestInput_MouseButton(int button, bool down);  // 0 left, 1 right, 2 middle
bool TestInput_Focus(bool gained);

// Virtual joysticks. Attach returns a handle (>= 0) or -1.
int TestInput_AttachJoystick(int axes, int buttons, int hats);
bool TestInput_SetAxis(int joystick, int axis, int value);  // -32768..32767
bool TestInput_SetButton(int joystick, int button, bool down);
enum { TESTINPUT_HAT_UP = 1, TESTINPUT_HAT_RIGHT = 2, TESTINPUT_HAT_DOWN = 4, TESTINPUT_HAT_LEFT = 8 };
bool TestInput_SetHat(int joystick, int hat, int bits);
bool TestInput_DetachJoystick(int joystick);

// Whether an event made by CreateEventA is set; an auto-reset event is cleared by the query.
bool TestInput_TakeEvent(HANDLE event);

// The scripted input source for whole-program runs: with QUARVEL_INPUT naming a text file when
// DirectInput is created, each read of the system keyboard's state (once a frame) first pushes
// the events the script gives for that frame. One event a line, "#" starts a comment:
//   <frame> key <DirectInput scan code> down|up
//   <frame> focus lost|gained
//   <frame> joy attach <axes> <buttons> <hats>      (joysticks are numbered 0, 1... in order)
//   <frame> joy axis|button|hat <joystick> <index> <value>   (button value 1 or 0)
// A script with a bad line is refused as a whole, with a message naming the line. Joysticks
// that the script's first lines attach at frame 0 are attached as the file loads.
bool TestInput_LoadScript(const char* path);
// The same from text in memory; name is used in the messages.
bool TestInput_ParseScript(const char* data, unsigned long size, const char* name);
// Pushes the events of the next frame of the script (nothing without one).
void TestInput_ScriptFrame();
