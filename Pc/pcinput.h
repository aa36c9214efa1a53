// PC input: the keyboard, one joystick and the mouse build the two console pad words; key
// maps, the joystick button map, key names and characters, typed text, and the CONTROLS
// section of the options file.
#pragma once
#include <cstdint>

#include "Pc/dxinput.h"
#include "platform/win32/win32.h"

// The global input devices, constructed at program start.
extern SDXInput DXInput;
extern SDXKeyboard DXKeyboard;
extern SDXMouse DXMouse;
extern SDXJoystick DXJoystick;
extern SDXEffect DXEffects[2];  // constant force, periodic

// Key maps: 14 bindings of four DirectInput scan codes (0 = none), in slot order SLIDE,
// JUMP, GRAB, KICK, UP, DOWN, LEFT, RIGHT, L1, L2, R1, R2, START, SELECT.
enum { KEYMAP_SLOTS = 14 };
typedef uint8_t SKeyMap[KEYMAP_SLOTS][4];
extern SKeyMap GameKeyMap;   // the one the options file stores
extern SKeyMap MenuKeyMap1;  // front end
extern SKeyMap MenuKeyMap2;  // park editor
extern uint8_t (*ActiveKeyMap)[4];
extern const uint16_t KeyMapBits[KEYMAP_SLOTS];

// An options-file row of the game map.
struct SKeyBinding {
  const char* name;
  uint8_t* codes;
};
extern SKeyBinding KeyBindings[KEYMAP_SLOTS];

// Joystick buttons for cross, triangle, circle, square, L1, L2, R1, R2, start, select.
extern int32_t JoypadMap[10];
extern int32_t JoypadMappingOn;

extern uint16_t PcInput_PadWords[2];
extern uint8_t PcInput_PadKind[2];
extern char PcInput_TypedText[17];
extern int32_t PcInput_TypedPos;

void InitDirectInput(HWND window, HINSTANCE instance);
void PcInput_Release();
void PcInput_Poll();
void PcInput_BuildPadWord();
uint32_t PcInput_ReadPad();
void PcInput_SetKeyPreset(int preset);
int PcInput_GetKeyPreset();
void PcInput_InjectPadBits(uint16_t bits);
int PcInput_IsKeyDown(int code);
int PcInput_FindPressedKey(int first);
int PcInput_FindPressedJoyButton();
void PcInput_EnableJoypadMapping(int on);
const char* PcInput_GetKeyName(int code);
int PcInput_KeyToChar(int code);
void PcInput_OnKeyDown(int key);
void PcInput_OnMouseButton(UINT message);
void PcInput_SetCursorPos(int x, int y);
void PcInput_LoadControls();
void PcInput_SaveControls();
void PcInput_TranslateKeyCode(int code);
int PcInput_WaitForKey();
int PcInput_TypedTextEquals(const char* text);

// The system cursor position read last (screen coordinates), kept for the park editor's drag.
extern POINT LastCursor;

// Services of the front end that the input layer uses (frontend/mouse.cpp). Until the module
// that owns GMenuPlayer is linked, a weak default in Pc/pcinput.cpp stands in for it.
extern int GMenuPlayer;       // the front end's current menu player
extern uint8_t GCursorShown;  // set while the menu cursor is shown
void Mouse_LoadCursors();
void Mouse_FreeCursors();
void Mouse_SetPosition(int x, int y, int button);
