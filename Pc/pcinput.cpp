/*
 * Turns the state of the keyboard, mouse and joystick into 16-bit pad words in which a set bit
 * means pressed. InitDirectInput has to create the devices first. After that PcInput_Poll
 * refreshes them and calls PcInput_BuildPadWord, which reads the keys through ActiveKeyMap and the
 * buttons through JoypadMap, and PcInput_ReadPad hands out both words packed in one value. The key
 * preset decides which map ActiveKeyMap points to, while loading and saving the controls works on
 * GameKeyMap and JoypadMap. Typed text and the mouse button arrive separately, through the key and
 * button handlers.
 */
#include "Pc/pcinput.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Pc/log.h"
#include "Pc/options.h"
#include "modes/netgame.h"
#include "platform/dinput/win32input.h"

#define QV_DEFAULT __attribute__((weak))
QV_DEFAULT int GMenuPlayer = 0;

SDXInput DXInput;
SDXKeyboard DXKeyboard;
SDXMouse DXMouse;
SDXJoystick DXJoystick;
SDXEffect DXEffects[2];

// Rows shorter than four codes are filled up with 0, so {71} is stored as 71, 0, 0, 0.
SKeyMap GameKeyMap = {
    {72, 47}, {80, 57, 28}, {75, 46}, {77, 48}, {200, 17}, {208, 31}, {203, 30},
    {205, 32}, {71},        {79},     {73},     {81},      {74, 25, 1}, {78, 24},
};
SKeyMap MenuKeyMap1 = {
    {1},   {57, 28, 156}, {75}, {77}, {200}, {208}, {203},
    {205}, {71},          {79}, {73}, {81},  {74},  {78},
};
SKeyMap MenuKeyMap2 = {
    {211, 83}, {156, 28, 210}, {75},     {77},     {200}, {208}, {203},
    {205},     {76, 59},       {80, 60}, {79, 61}, {81, 62}, {1}, {78},
};
uint8_t (*ActiveKeyMap)[4] = MenuKeyMap1;

// Runs parallel to the rows of a key map: a key found in row 4 sets 0x1000. Changing the row order
// of the maps means changing this table too.
const uint16_t KeyMapBits[KEYMAP_SLOTS] = {
    0x0010, 0x0040, 0x0080, 0x0020, 0x1000, 0x4000, 0x8000,
    0x2000, 0x0004, 0x0001, 0x0008, 0x0002, 0x0800, 0x0100,
};

// The rows stand in a different order from the map's slots: the first one, JUMP, points at slot 1.
// The codes are pointers into GameKeyMap, so writing through a row changes the live map.
SKeyBinding KeyBindings[KEYMAP_SLOTS] = {
    {"JUMP", GameKeyMap[1]},  {"SLIDE", GameKeyMap[0]},  {"GRAB", GameKeyMap[2]},
    {"KICK", GameKeyMap[3]},  {"L1", GameKeyMap[8]},     {"L2", GameKeyMap[9]},
    {"R1", GameKeyMap[10]},   {"R2", GameKeyMap[11]},    {"UP", GameKeyMap[4]},
    {"DOWN", GameKeyMap[5]},  {"LEFT", GameKeyMap[6]},   {"RIGHT", GameKeyMap[7]},
    {"START", GameKeyMap[12]}, {"SELECT", GameKeyMap[13]},
};

// Entry i holds the number of the button that sets kJoypadBits[i]. By default button 1 sets 0x0040
// and button 3 sets 0x0010.
int32_t JoypadMap[10] = {1, 3, 2, 0, 4, 6, 5, 7, 9, 8};
int32_t JoypadMappingOn = 1;
static const uint16_t kJoypadBits[10] = {0x0040, 0x0010, 0x0020, 0x0080, 0x0004,
                                         0x0001, 0x0008, 0x0002, 0x0800, 0x0100};

uint16_t PcInput_PadWords[2];
uint8_t PcInput_PadKind[2];
char PcInput_TypedText[17];
int32_t PcInput_TypedPos;

POINT LastCursor = {0, 0};

namespace {

constexpr int kTypedChars = 16;
constexpr uint8_t kEnterKey = 28;
// An axis counts as pushed only beyond this value: 500 is still at rest, 501 sets a direction bit.
constexpr int kAxisThreshold = 500;

int KeyPreset = 0;
// Bits waiting to be merged into the next pad word, which then clears them.
uint16_t InjectedBits = 0;
int32_t LeftButton = 0;
DWORD FFTime = 0;
bool JoystickAttempted = false;
int CurrentKeyCode = 0;

// The constructor first gives all 256 codes the name "..", then overwrites the known ones, so a
// lookup by any byte yields a printable string.
struct KeyNames {
  const char* names[256];
  KeyNames() {
    for (const char*& n : names) n = "..";
    static const struct {
      int code;
      const char* name;
    } kNamed[] = {
        {1, "ESC"}, {2, "1"}, {3, "2 "}, {4, "3"}, {5, "4"}, {6, "5"}, {7, "6"}, {8, "7"},
        {9, "8"}, {10, "9"}, {11, "0"}, {12, "-"}, {13, "="}, {14, "BACK"}, {15, "TAB"},
        {16, "Q"}, {17, "W"}, {18, "E"}, {19, "R"}, {20, "T"}, {21, "Y"}, {22, "U"}, {23, "I"},
        {24, "O"}, {25, "P"}, {26, "["}, {27, "]"}, {28, "RETURN"}, {29, "LCONTROL"},
        {30, "A"}, {31, "S"}, {32, "D"}, {33, "F"}, {34, "G"}, {35, "H"}, {36, "J"}, {37, "K"},
        {38, "L"}, {39, ";"}, {40, "'"}, {41, "GRAVE"}, {42, "LSHIFT"}, {43, "\\"}, {44, "Z"},
        {45, "X"}, {46, "C"}, {47, "V"}, {48, "B"}, {49, "N"}, {50, "M"}, {51, ","}, {52, "."},
        {53, "/"}, {54, "RSHIFT"}, {55, "*"}, {56, "LALT"}, {57, "SPACE"}, {58, "CAPITAL"},
        {59, "F1"}, {60, "F2"}, {61, "F3"}, {62, "F4"}, {63, "F5"}, {64, "F6"}, {65, "F7"},
        {66, "F8"}, {67, "F9"}, {68, "F10"}, {69, "NUMLOCK"}, {70, "SCROLL"}, {71, "PAD7"},
        {72, "PAD8"}, {73, "PAD9"}, {74, "PAD-"}, {75, "PAD4"}, {76, "PAD5"}, {77, "PAD6"},
        {78, "PAD+"}, {79, "PAD1"}, {80, "PAD2"}, {81, "PAD3"}, {82, "PAD0"}, {83, "DECIMAL"},
        {86, "OEM_102"}, {87, "F11"}, {88, "F12"}, {100, "F13"}, {101, "F14"}, {102, "F15"},
        {112, "KANA"}, {115, "ABNT_C1"}, {122, "CONVERT"}, {126, "NOCONVERT"}, {131, "YEN"},
        {132, "ABNT_C2"}, {140, "PAD="}, {144, "PREVTRACK"}, {145, "AT"}, {146, "COLON"},
        {147, "UNDERLINE"}, {148, "KANJI"}, {149, "STOP"}, {150, "AX"}, {151, "UNLABELED"},
        {153, "NEXTTRACK"}, {157, "NUMPADENTE"}, {158, "RCONTROL"}, {160, "MUTE"},
        {161, "CALCULATOR"}, {162, "PLAYPAUSE"}, {164, "MEDIASTOP"}, {171, "VOLUMEDOWN"},
        {176, "VOLUMEUP"}, {178, "WEBHOME"}, {179, "NUMPADCOMM"}, {181, "DIVIDE"},
        {183, "SYSRQ"}, {184, "RALT"}, {197, "PAUSE"}, {199, "HOME"}, {200, "UP"},
        {201, "PRIOR"}, {203, "LEFT"}, {205, "RIGHT"}, {207, "END"}, {208, "DOWN"},
        {209, "NEXT"}, {210, "INS"}, {211, "DEL"}, {219, "LWIN"}, {220, "RWIN"}, {221, "APPS"},
        {222, "POWER"}, {223, "SLEEP"}, {227, "WAKE"}, {228, "WEBSEARCH"}, {229, "WEBFAVORIT"},
        {230, "WEBREFRESH"}, {232, "WEBSTOP"}, {233, "WEBFORWARD"}, {234, "WEBBACK"},
        {235, "MYCOMPUTER"}, {236, "MAIL"}, {237, "MEDIASELEC"},
    };
    for (const auto& n : kNamed) names[n.code] = n.name;
  }
};
const KeyNames kKeyNames;

// Indexed by scan code, with 0 for keys that give no character. Letters are upper case only: code
// 30 gives 'A'.
const signed char kKeyChars[88] = {
    'x', 27,  '1', '2',  '3', '4', '5', '6', '7', '8', '9', '0', '-', '=', 8,   9,
    'Q', 'W', 'E', 'R',  'T', 'Y', 'U', 'I', 'O', 'P', '[', ']', 13,  0,   'A', 'S',
    'D', 'F', 'G', 'H',  'J', 'K', 'L', ';', '\'', 0,  0,   '\\', 'Z', 'X', 'C', 'V',
    'B', 'N', 'M', ',',  '.', '/', 0,   '*', 0,   ' ', 0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,    0,   0,   0,   '7', '8', '9', '-', '4', '5', '6', '+', '1',
    '2', '3', '0', '.',  13,  0,   0,   0,
};

// A comma-separated list of exactly `count` integers, each within [lo, hi].
bool ParseInts(const char* text, int count, int* out, int lo, int hi) {
  // Reading stops after the last wanted number and whatever follows is ignored, which is why the
  // newline ending the JOYPAD value does no harm. On failure, out may already hold the first few
  // numbers, so callers parse into a local array.
  const char* p = text;
  for (int i = 0; i < count; i++) {
    char* end;
    long v = strtol(p, &end, 10);
    if (end == p || v < lo || v > hi) return false;
    out[i] = (int)v;
    p = end;
    if (i + 1 < count) {
      if (*p != ',') return false;
      p++;
    }
  }
  return true;
}

}  // namespace

// The DirectInput object comes first because the devices are created from it. The calls that do
// the work are themselves the QASSERT conditions, so the macro must evaluate its argument in every
// build. A force-feedback joystick is preferred; plain joysticks are looked for only when none was
// found.
void InitDirectInput(HWND window, HINSTANCE instance) {
  Log_Printf("InitDirectInput()\n");
  QASSERT(DXInput.Create(instance, window), "Unable to create DirectInput object.");
  QASSERT(DXKeyboard.Create(&DXInput), "Unable to create a keyboard object.");
  QASSERT(DXKeyboard.Acquire(), "Unable to acquire keyboard.");
  QASSERT(DXMouse.Create(&DXInput), "Unable to create a mouse object.");
  DXInput.EnumAttachedFFJoysticks();
  if (DXInput.FFJoystickFound) {
    JoystickAttempted = true;
    QASSERT(DXJoystick.CreateForceFeedback(&DXInput),
            "Unable to create a force-feedback joystick object.");
    DXJoystick.SetAutoCenter(false);
    QASSERT(DXJoystick.Acquire(), "Could not acquire FF device.");
    DXEffects[0].SetupConstantForce();
    QASSERT(DXEffects[0].CreateEffect(&DXJoystick), "Unable to create effect.");
    DXEffects[1].SetupPeriodic();
    QASSERT(DXEffects[1].CreateEffect(&DXJoystick), "Unable to create effect.");
    // Starts the clock for PcInput_Poll, so the first force update comes more than 5 ms from now.
    FFTime = GetTickCount();
  } else {
    DXInput.EnumAttachedJoysticks();
    if (DXInput.JoystickFound) {
      JoystickAttempted = true;
      QASSERT(DXJoystick.Create(&DXInput), "Unable to create a joystick object.");
      DXJoystick.Acquire();
    } else {
      QASSERT(false, "No joystick attached on this system");
    }
  }
  DXMouse.SetRange(0, 0, 608, 448);
  DXMouse.Sensitivity = 128;
}

// The devices go before the DirectInput object they were created from. Clearing the pointer makes
// a second call skip that object's Release.
void PcInput_Release() {
  DXKeyboard.Release();
  DXMouse.Release();
  DXJoystick.Release();
  if (DXInput.pInput) DXInput.pInput->Release();
  DXInput.pInput = nullptr;
}

// The devices are refreshed before the pad word is built, since PcInput_BuildPadWord only looks at
// the state they hold.
void PcInput_Poll() {
  DXKeyboard.Update();
  if (DXMouse.Acquired) DXMouse.Update();
  if (JoystickAttempted) {
    if (!DXJoystick.Update()) Log_Printf("Error polling joystick.\n");
    if (DXJoystick.ForceFeedback) {
      DWORD now = GetTickCount();
      // Sends the force at most once every 6 ms or so: with FFTime at 100, a poll at 105 is
      // skipped and one at 106 goes through. The unsigned subtraction stays right when the tick
      // count wraps.
      if (now - FFTime > 5) {
        SDXEffect& force = DXEffects[0];
        force.ConstantForce.lMagnitude = DXJoystick.ForceMagnitude;
        force.Directions[0] = DXJoystick.ForceDirection;
        force.Directions[1] = 0;
        force.SetParameters(DIEP_DIRECTION | DIEP_TYPESPECIFICPARAMS);
        FFTime = now;
      }
    }
  }
  PcInput_BuildPadWord();
}

void PcInput_BuildPadWord() {
  uint16_t word = 0;
  for (int slot = 0; slot < KEYMAP_SLOTS; slot++)
    if (DXKeyboard.AnyDown(ActiveKeyMap[slot])) word |= KeyMapBits[slot];
  // The stick sets the same bits as the four direction rows of the key map, so keys and stick can
  // be used together. Negative Y is up.
  if (DXJoystick.Acquired) {
    if (DXJoystick.X < -kAxisThreshold) word |= 0x8000;
    if (DXJoystick.X > kAxisThreshold) word |= 0x2000;
    if (DXJoystick.Y < -kAxisThreshold) word |= 0x1000;
    if (DXJoystick.Y > kAxisThreshold) word |= 0x4000;
    if (JoypadMappingOn)
      for (int i = 0; i < 10; i++) {
        // Button numbers come from the options file: only the joystick's 32 count.
        int b = JoypadMap[i];
        if (b >= 0 && b < 32 && DXJoystick.Buttons[b]) word |= kJoypadBits[i];
      }
  }
  // Injected bits last for one word only. A second injection before the next build replaces the
  // first rather than adding to it.
  if (InjectedBits) {
    word |= InjectedBits;
    InjectedBits = 0;
  }
  // With a menu preset, Enter sets 0x0040 whatever the map binds it to, and the word also goes to
  // the current menu player's pad.
  if (KeyPreset != 0) {
    if (DXKeyboard.KeyState[kEnterKey] & 0x80) word |= 0x0040;
    PcInput_PadWords[GMenuPlayer] = word;
  }
  if (GCursorShown) {
    POINT pt;
    GetCursorPos(&pt);
    LastCursor = pt;
    Mouse_SetPosition(pt.x, pt.y, LeftButton);
  }
  // Only the local pad's entry is written here; the other keeps its earlier value.
  PcInput_PadWords[GLocalPad] = word;
}

// Pad 0 takes the low half and pad 1 the high half: words 0x0040 and 0x1000 give 0x10000040.
uint32_t PcInput_ReadPad() {
  const uint16_t kinds = 0x4141;
  PcInput_PadKind[0] = kinds & 0xFF;
  PcInput_PadKind[1] = kinds >> 8;
  return (uint32_t)PcInput_PadWords[0] | ((uint32_t)PcInput_PadWords[1] << 16);
}

// Presets 1 and 2 pick a menu map and load the cursors. Any other value means the game map and
// frees them.
void PcInput_SetKeyPreset(int preset) {
  KeyPreset = preset;
  if (preset == 1) {
    ActiveKeyMap = MenuKeyMap1;
    Mouse_LoadCursors();
  } else if (preset == 2) {
    ActiveKeyMap = MenuKeyMap2;
    Mouse_LoadCursors();
  } else {
    ActiveKeyMap = GameKeyMap;
    Mouse_FreeCursors();
  }
}

int PcInput_GetKeyPreset() { return KeyPreset; }

void PcInput_InjectPadBits(uint16_t bits) { InjectedBits = bits; }

// The result is 0 or 0x80, not 0 or 1, so test it for non-zero.
int PcInput_IsKeyDown(int code) { return DXKeyboard.KeyState[code & 0xFF] & 0x80; }

// Returns the lowest pressed code from first up to 237. As 0 means no key, a caller can continue a
// scan by passing the last code plus one.
int PcInput_FindPressedKey(int first) {
  for (int code = first < 0 ? 0 : first; code <= 237; code++)
    if (DXKeyboard.KeyState[code] & 0x80) return code;
  return 0;
}

// Button 0 is a valid answer, so "none" is -1 here, unlike the key search.
int PcInput_FindPressedJoyButton() {
  for (int b = 0; b < 32; b++)
    if (DXJoystick.Buttons[b]) return b;
  return -1;
}

void PcInput_EnableJoypadMapping(int on) { JoypadMappingOn = on; }

const char* PcInput_GetKeyName(int code) { return kKeyNames.names[code & 0xFF]; }

int PcInput_KeyToChar(int code) {
  if (code < 0 || code >= 88) return 0;
  return kKeyChars[code];
}

void PcInput_OnKeyDown(int key) {
  if (key == VK_TAB) {
    // Tab only moves the write position back to the start. The old text stays readable until the
    // next character, which is followed by a NUL and so cuts it off.
    PcInput_TypedPos = 0;
    return;
  }
  // Past the last character the 16th position is overwritten; the NUL stays inside the buffer.
  int pos = PcInput_TypedPos < kTypedChars ? PcInput_TypedPos : kTypedChars - 1;
  PcInput_TypedText[pos] = (char)key;
  PcInput_TypedPos = pos + 1;
  PcInput_TypedText[PcInput_TypedPos] = 0;
}

// Remembers the button between messages; PcInput_BuildPadWord passes it on with the cursor
// position.
void PcInput_OnMouseButton(UINT message) {
  if (message == WM_LBUTTONDOWN) LeftButton = 1;
  if (message == WM_LBUTTONUP) LeftButton = 0;
}

void PcInput_SetCursorPos(int x, int y) { SetCursorPos(x, y); }

void PcInput_LoadControls() {
  // The current mapping is written out as the default for each entry, in the same format the saver
  // uses.
  char def[PC_OPTION_SIZE], value[PC_OPTION_SIZE];
  snprintf(def, sizeof(def), "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d\n", JoypadMap[0], JoypadMap[1],
           JoypadMap[2], JoypadMap[3], JoypadMap[4], JoypadMap[5], JoypadMap[6], JoypadMap[7],
           JoypadMap[8], JoypadMap[9]);
  PcSys_ReadOption("CONTROLS", "JOYPAD", def, value);
  // Parsed into a local array and copied only as a whole, so one bad number leaves the entire
  // joypad map unchanged. The range is wide open here because PcInput_BuildPadWord skips button
  // numbers outside 0 to 31.
  int joy[10];
  if (ParseInts(value, 10, joy, INT32_MIN, INT32_MAX))
    memcpy(JoypadMap, joy, sizeof(JoypadMap));
  else
    Log_Printf("Bad CONTROLS entry JOYPAD \"%s\": keeping the current joypad buttons\n", value);

  for (SKeyBinding& row : KeyBindings) {
    snprintf(def, sizeof(def), "%d,%d,%d,%d", row.codes[0], row.codes[1], row.codes[2],
             row.codes[3]);
    PcSys_ReadOption("CONTROLS", row.name, def, value);
    int codes[4];
    // The limit of 255 makes each code fit the map's bytes. A bad row is skipped and the remaining
    // rows are still read.
    if (!ParseInts(value, 4, codes, 0, 255)) {
      Log_Printf("Bad CONTROLS entry %s \"%s\": keeping the current keys\n", row.name, value);
      continue;
    }
    for (int i = 0; i < 4; i++) row.codes[i] = (uint8_t)codes[i];
  }
}

void PcInput_SaveControls() {
  char value[PC_OPTION_SIZE];
  snprintf(value, sizeof(value), "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d\n", JoypadMap[0], JoypadMap[1],
           JoypadMap[2], JoypadMap[3], JoypadMap[4], JoypadMap[5], JoypadMap[6], JoypadMap[7],
           JoypadMap[8], JoypadMap[9]);
  PcSys_WriteOption("CONTROLS", "JOYPAD", value);
  for (const SKeyBinding& row : KeyBindings) {
    snprintf(value, sizeof(value), "%d,%d,%d,%d", row.codes[0], row.codes[1], row.codes[2],
             row.codes[3]);
    PcSys_WriteOption("CONTROLS", row.name, value);
  }
}

// Two special codes stand for the first key of slots 1 and 0 in the active map: with MenuKeyMap1,
// 0x8001 becomes 57 and 0x8002 becomes 1.
void PcInput_TranslateKeyCode(int code) {
  if (code == 0x8001)
    CurrentKeyCode = ActiveKeyMap[1][0];
  else if (code == 0x8002)
    CurrentKeyCode = ActiveKeyMap[0][0];
  else
    CurrentKeyCode = code;
}

// Waits first until no key is down, so that the key press that led here is not taken as the
// answer, then for a new one. It blocks the caller and keeps updating the keyboard without a
// pause.
int PcInput_WaitForKey() {
  // A keyboard that cannot be read ends the wait with no key.
  do {
    if (!DXKeyboard.Update()) return 0;
  } while (PcInput_FindPressedKey(0) != 0);
  int code;
  do {
    if (!DXKeyboard.Update()) return 0;
    code = PcInput_FindPressedKey(0);
  } while (code == 0);
  return code;
}

// Upper and lower case count as equal, and the whole text must match, not just its start.
int PcInput_TypedTextEquals(const char* text) {
  return strcasecmp(PcInput_TypedText, text) == 0;
}
