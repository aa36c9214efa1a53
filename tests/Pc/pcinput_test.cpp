/*
 * Feeds simulated key, button and axis states into the input layer through the TestInput calls and
 * compares the pad bits, log text or options file that come out. A test that reads pad bits first
 * runs InitDirectInput, picks a key preset and then alternates state changes with Frame, because a
 * change reaches the pad word through a poll. The control tests point the options path at a
 * scratch directory and pass GameKeyMap and JoypadMap through QV2_OPT.CFG. The maps, pad words and
 * typed text are globals, so what a test writes there outlives it within the process.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Pc/options.h"
#include "Pc/pcinput.h"
#include "platform/dinput/testinput.h"
#include "tests/support/testsupport.h"

namespace {

// A non-null handle with no window behind it, which spares the tests from creating one.
HWND FakeWindow() { return reinterpret_cast<HWND>(uintptr_t{1}); }

// Takes a DIK code and converts it to the scancode that the simulated keyboard expects. The ASSERT
// leaves just this helper when it fails; the calling test runs on.
void Key(int dik, bool down) {
  ASSERT_TRUE(TestInput_KeyScancode(TestInput_ScancodeOfDIK(dik), down)) << dik;
}

// One frame of the input layer: the word of pad 0.
uint16_t Frame() {
  // The poll has to come first, since the read hands back what the last poll gathered.
  PcInput_Poll();
  // The upper 16 bits belong to pad 1, so they are cut off here; tests that need them call
  // PcInput_ReadPad directly.
  return (uint16_t)(PcInput_ReadPad() & 0xFFFF);
}

std::string Log(const qvtest::ScratchDir& dir) { return qvtest::ReadFile(dir.file("QVPCERR.LOG")); }

// The folder must be set before the path is built from it; the other way round, saves and loads
// would miss the scratch directory.
void UseOptionsFileIn(const qvtest::ScratchDir& dir) {
  strcpy(ProgramFolder, dir.path().c_str());
  PcSys_BuildOptionsFilePath();
}

}  // namespace

TEST(PcInput, GameMapKeysGiveTheirPadBits) {
  qvtest::ScratchDir dir;
  InitDirectInput(FakeWindow(), nullptr);
  std::string log = Log(dir);
  EXPECT_NE(log.find("InitDirectInput()\n"), std::string::npos);
  EXPECT_NE(log.find("No joystick attached on this system"), std::string::npos);
  // A missing joystick is logged as a plain note, not as a failed call.
  EXPECT_EQ(log.find("Unable to"), std::string::npos);

  PcInput_SetKeyPreset(0);
  struct Case {
    int dik;
    uint16_t bits;
  } cases[] = {
      {57, 0x0040},  {47, 0x0010},  {1, 0x0800},   {28, 0x0040},  {46, 0x0080}, {48, 0x0020},
      {17, 0x1000},  {31, 0x4000},  {30, 0x8000},  {32, 0x2000},  {71, 0x0004}, {79, 0x0001},
      {73, 0x0008},  {81, 0x0002},  {24, 0x0100},  {200, 0x1000}, {205, 0x2000}, {16, 0},
  };
  // Several keys may share a bit: 57 and 28 both give 0x0040. Checking for 0 after each release
  // proves that no bit sticks into the next case. Key 16 has no binding yet and gets one further
  // down.
  for (const Case& c : cases) {
    Key(c.dik, true);
    EXPECT_EQ(Frame(), c.bits) << c.dik;
    Key(c.dik, false);
    EXPECT_EQ(Frame(), 0) << c.dik;
  }
  Key(57, true);
  Key(47, true);
  // Bits of keys held together are combined: 0x0040 | 0x0010 = 0x0050.
  EXPECT_EQ(Frame(), 0x0050);
  Key(57, false);
  Key(47, false);

  // A binding of four codes reacts to exactly those four keys.
  uint8_t four[4] = {16, 17, 18, 19};
  // Row 2 of the map drives bit 0x0080, so its four bytes are replaced in place, without going
  // through the options file.
  memcpy(GameKeyMap[2], four, 4);
  for (int dik : four) {
    Key(dik, true);
    // The mask is needed because a key can sit in more than one row: 17 still gives 0x1000 from
    // its own binding, which makes the whole word 0x1080.
    EXPECT_EQ(Frame() & 0x0080, 0x0080) << dik;
    Key(dik, false);
  }
  Key(20, true);
  EXPECT_EQ(Frame(), 0);
}

TEST(PcInput, MenuMapsInjectedBitsAndTheMenuPlayer) {
  qvtest::ScratchDir dir;
  InitDirectInput(FakeWindow(), nullptr);
  EXPECT_EQ(ActiveKeyMap, MenuKeyMap1);  // at program start
  PcInput_SetKeyPreset(1);
  EXPECT_EQ(PcInput_GetKeyPreset(), 1);
  EXPECT_EQ(GCursorShown, 0);  // no cursor pictures here, so no cursor
  Key(28, true);
  EXPECT_EQ(Frame(), 0x0040);
  Key(28, false);
  Key(1, true);
  // The same key gave 0x0800 under the game map, so the result depends on the active preset.
  EXPECT_EQ(Frame(), 0x0010);
  Key(1, false);
  Key(156, true);  // keypad Enter
  EXPECT_EQ(Frame(), 0x0040);
  Key(156, false);

  // Menu map 2 (park editor): Delete is triangle, F1 L1.
  PcInput_SetKeyPreset(2);
  Key(211, true);
  Key(59, true);
  // Two keys of different bindings at once: 0x0010 | 0x0004.
  EXPECT_EQ(Frame(), 0x0014);
  Key(211, false);
  Key(59, false);

  // Injected bits appear in exactly one pad word.
  PcInput_InjectPadBits(0x0900);
  EXPECT_EQ(Frame(), 0x0900);
  EXPECT_EQ(Frame(), 0);

  // While a menu map is active the word is also the menu player's.
  GMenuPlayer = 1;
  Key(200, true);
  PcInput_Poll();
  // With GMenuPlayer at 1, the bits 0x1000 appear in the low half for pad 0 and again in the high
  // half for pad 1.
  EXPECT_EQ(PcInput_ReadPad(), 0x10001000u);
  EXPECT_EQ(PcInput_PadKind[0], 0x41);
  EXPECT_EQ(PcInput_PadKind[1], 0x41);
  Key(200, false);
  Frame();
  PcInput_SetKeyPreset(0);
  EXPECT_EQ(GCursorShown, 0);
  Key(200, true);
  // Zeroed by hand so that anything the next poll wrote to this word would show in the upper half
  // of the result.
  PcInput_PadWords[1] = 0;
  PcInput_Poll();
  EXPECT_EQ(PcInput_ReadPad(), 0x00001000u);  // the game map leaves the menu player's word
}

TEST(PcInput, JoystickAxesAndMappedButtons) {
  qvtest::ScratchDir dir;
  int j = TestInput_AttachJoystick(2, 12, 1);
  ASSERT_GE(j, 0);
  InitDirectInput(FakeWindow(), nullptr);
  EXPECT_EQ(Log(dir).find("No joystick"), std::string::npos);
  EXPECT_EQ(DXJoystick.Acquired, 1);
  PcInput_SetKeyPreset(0);

  // Raw axis values are scaled to about -1000 to 1000, and a direction needs more than 500 either
  // way. 16450 x 1000 / 32767 is about 502, so it counts. Both axes past the limit combine: 0x2000
  // | 0x4000 = 0x6000.
  struct Case {
    int x, y;
    uint16_t bits;
  } cases[] = {
      {16383, 0, 0},            // exactly 500: no direction
      {-16384, -16384, 0},      // exactly -500
      {16450, 0, 0x2000},       // just past 500
      {32767, 0, 0x2000},       {-32768, 0, 0x8000},
      {0, -32768, 0x1000},      {0, 32767, 0x4000},
      {32767, 32767, 0x6000},
  };
  for (const Case& c : cases) {
    TestInput_SetAxis(j, 0, c.x);
    TestInput_SetAxis(j, 1, c.y);
    EXPECT_EQ(Frame(), c.bits) << c.x << "," << c.y;
  }
  TestInput_SetAxis(j, 0, 16383);
  Frame();
  EXPECT_EQ(DXJoystick.X, 500);
  TestInput_SetAxis(j, 0, 0);
  TestInput_SetAxis(j, 1, 0);

  // The default JOYPAD map: button 1 cross, 3 triangle, 2 circle, 0 square, 9 start.
  struct Button {
    int button;
    uint16_t bits;
  } buttons[] = {{1, 0x0040}, {3, 0x0010}, {2, 0x0020}, {0, 0x0080}, {4, 0x0004}, {6, 0x0001},
                 {5, 0x0008}, {7, 0x0002}, {9, 0x0800}, {8, 0x0100}, {10, 0}};
  // The pad bit goes through JoypadMap while PcInput_FindPressedJoyButton reports the raw button,
  // so button 10, which has no slot, gives no bit but is still found.
  for (const Button& b : buttons) {
    TestInput_SetButton(j, b.button, true);
    EXPECT_EQ(Frame(), b.bits) << b.button;
    EXPECT_EQ(PcInput_FindPressedJoyButton(), b.button);
    TestInput_SetButton(j, b.button, false);
  }
  EXPECT_EQ(Frame(), 0);
  // -1 stands for no button, because 0 is a valid button number.
  EXPECT_EQ(PcInput_FindPressedJoyButton(), -1);
  PcInput_EnableJoypadMapping(0);
  TestInput_SetButton(j, 1, true);
  EXPECT_EQ(Frame(), 0);
  // Switching the mapping off silences the pad bits but not the button search. The button stays
  // held throughout, so its bit returns below without a new press.
  EXPECT_EQ(PcInput_FindPressedJoyButton(), 1);
  PcInput_EnableJoypadMapping(1);
  EXPECT_EQ(Frame(), 0x0040);
}

TEST(PcInput, TypedTextStaysInsideItsBuffer) {
  // Twenty letters go in: A to O fill places 0 to 14, then P to T each land in place 15, leaving T
  // there.
  for (char c = 'A'; c <= 'T'; c++) PcInput_OnKeyDown(c);
  EXPECT_STREQ(PcInput_TypedText, "ABCDEFGHIJKLMNOT");  // the 16th place keeps being overwritten
  EXPECT_EQ(PcInput_TypedPos, 16);
  EXPECT_EQ(PcInput_TypedText[16], 0);
  // The comparison ignores case.
  EXPECT_TRUE(PcInput_TypedTextEquals("abcdefghijklmnot"));
  PcInput_OnKeyDown(VK_TAB);
  EXPECT_EQ(PcInput_TypedPos, 0);
  PcInput_OnKeyDown('Z');
  EXPECT_EQ(PcInput_TypedText[0], 'Z');
  // None of the old letters may show behind the new one, although sixteen were there before the
  // Tab.
  EXPECT_EQ(PcInput_TypedText[1], 0);
  EXPECT_TRUE(PcInput_TypedTextEquals("z"));
}

TEST(PcInput, KeyNamesCharactersAndKeySearch) {
  qvtest::ScratchDir dir;
  EXPECT_STREQ(PcInput_GetKeyName(1), "ESC");
  EXPECT_STREQ(PcInput_GetKeyName(3), "2 ");
  EXPECT_STREQ(PcInput_GetKeyName(43), "\\");
  EXPECT_STREQ(PcInput_GetKeyName(84), "..");
  EXPECT_STREQ(PcInput_GetKeyName(157), "NUMPADENTE");
  EXPECT_STREQ(PcInput_GetKeyName(237), "MEDIASELEC");
  // Just the low byte of the code counts: 0x100 + 57 is looked up as 57.
  EXPECT_STREQ(PcInput_GetKeyName(0x100 + 57), "SPACE");
  EXPECT_EQ(PcInput_KeyToChar(0), 'x');
  EXPECT_EQ(PcInput_KeyToChar(1), 27);
  EXPECT_EQ(PcInput_KeyToChar(28), 13);
  EXPECT_EQ(PcInput_KeyToChar(57), ' ');
  EXPECT_EQ(PcInput_KeyToChar(78), '+');
  EXPECT_EQ(PcInput_KeyToChar(84), 13);
  EXPECT_EQ(PcInput_KeyToChar(87), 0);
  EXPECT_EQ(PcInput_KeyToChar(88), 0);
  EXPECT_EQ(PcInput_KeyToChar(-1), 0);

  InitDirectInput(FakeWindow(), nullptr);
  Key(44, true);
  Key(200, true);
  Frame();
  EXPECT_EQ(PcInput_FindPressedKey(0), 44);
  // The search runs upwards from the given code, so passing the last hit plus one finds the next
  // held key; 0 means there are no more.
  EXPECT_EQ(PcInput_FindPressedKey(45), 200);
  EXPECT_EQ(PcInput_FindPressedKey(201), 0);
  EXPECT_NE(PcInput_IsKeyDown(0x100 + 44), 0);
  EXPECT_EQ(PcInput_IsKeyDown(45), 0);
  PcInput_Release();
  // Release must clear the pointers as well, so that nothing keeps using a released device.
  EXPECT_EQ(DXInput.pInput, nullptr);
  EXPECT_EQ(DXKeyboard.pDevice, nullptr);
}

TEST(PcInputControls, RoundTripThroughTheOptionsFile) {
  qvtest::ScratchDir dir;
  UseOptionsFileIn(dir);
  PcInput_SaveControls();
  std::string file = qvtest::ReadFile(dir.file("QV2_OPT.CFG"));
  EXPECT_NE(file.find("[CONTROLS]"), std::string::npos);
  EXPECT_NE(file.find("JOYPAD=1,3,2,0,4,6,5,7,9,8"), std::string::npos);
  EXPECT_NE(file.find("JUMP=80,57,28,0"), std::string::npos);
  EXPECT_NE(file.find("SLIDE=72,47,0,0"), std::string::npos);
  EXPECT_NE(file.find("SELECT=78,24,0,0"), std::string::npos);
  int keys = 0;
  // The step at the end of each pass moves beyond the equals sign just found; without it the
  // search would find the same one forever.
  for (size_t at = 0; (at = file.find('=', at)) != std::string::npos; at++) keys++;
  EXPECT_EQ(keys, 15);

  // Change everything in memory; loading brings the saved values back.
  SKeyMap saved;
  memcpy(saved, GameKeyMap, sizeof(saved));
  int32_t savedJoy[10];
  memcpy(savedJoy, JoypadMap, sizeof(savedJoy));
  // 9 and 31 occur in none of the entries checked above, so a value that loading fails to restore
  // stands out.
  memset(GameKeyMap, 9, sizeof(GameKeyMap));
  for (int32_t& b : JoypadMap) b = 31;
  PcInput_LoadControls();
  EXPECT_EQ(memcmp(saved, GameKeyMap, sizeof(saved)), 0);
  EXPECT_EQ(memcmp(savedJoy, JoypadMap, sizeof(savedJoy)), 0);

  // New bindings survive a save and a load.
  GameKeyMap[1][3] = 211;
  JoypadMap[0] = 11;
  PcInput_SaveControls();
  GameKeyMap[1][3] = 0;
  JoypadMap[0] = 1;
  PcInput_LoadControls();
  EXPECT_EQ(GameKeyMap[1][3], 211);
  EXPECT_EQ(JoypadMap[0], 11);
  EXPECT_EQ(Log(dir).find("Bad CONTROLS"), std::string::npos);
}

TEST(PcInputControls, MissingAndMalformedEntriesKeepTheirValues) {
  qvtest::ScratchDir dir;
  UseOptionsFileIn(dir);
  SKeyMap defaults;
  memcpy(defaults, GameKeyMap, sizeof(defaults));
  PcInput_LoadControls();  // no file at all
  EXPECT_EQ(memcmp(defaults, GameKeyMap, sizeof(defaults)), 0);
  EXPECT_EQ(JoypadMap[0], 1);

  // A row is taken whole or not at all: SLIDE has three usable codes, but 300 does not fit a byte,
  // so all four old values stay. GRAB sits between bad lines to show that reading goes on after a
  // refused entry.
  qvtest::WriteFile(dir.file("QV2_OPT.CFG"),
                    "[CONTROLS]\n"
                    "JOYPAD=5,3,2\n"
                    "JUMP=banana\n"
                    "SLIDE=1,2,300,4\n"
                    "GRAB=16,17,18,19\n"
                    "KICK=-1,0,0,0\n");
  PcInput_LoadControls();
  EXPECT_EQ(JoypadMap[0], 1);  // a short JOYPAD list changes nothing
  EXPECT_EQ(memcmp(GameKeyMap[1], defaults[1], 4), 0);
  EXPECT_EQ(memcmp(GameKeyMap[0], defaults[0], 4), 0);
  EXPECT_EQ(memcmp(GameKeyMap[3], defaults[3], 4), 0);
  const uint8_t grab[4] = {16, 17, 18, 19};
  EXPECT_EQ(memcmp(GameKeyMap[2], grab, 4), 0);
  std::string log = Log(dir);
  EXPECT_NE(log.find("Bad CONTROLS entry JOYPAD"), std::string::npos);
  EXPECT_NE(log.find("Bad CONTROLS entry JUMP \"banana\""), std::string::npos);
  EXPECT_NE(log.find("Bad CONTROLS entry SLIDE"), std::string::npos);
  EXPECT_NE(log.find("Bad CONTROLS entry KICK"), std::string::npos);
  EXPECT_EQ(log.find("Bad CONTROLS entry GRAB"), std::string::npos);
}

TEST(PcInputControls, JoystickButtonBoundInControlsDrivesItsBit) {
  qvtest::ScratchDir dir;
  UseOptionsFileIn(dir);
  // Ten numbers make the list complete, so it is accepted even with 99, -1 and 2000000000 in it;
  // loading does not check button ranges.
  qvtest::WriteFile(dir.file("QV2_OPT.CFG"),
                    "[CONTROLS]\nJOYPAD=7,99,-1,0,4,6,5,2000000000,9,8\n");
  PcInput_LoadControls();
  EXPECT_EQ(JoypadMap[0], 7);
  EXPECT_EQ(JoypadMap[1], 99);
  int j = TestInput_AttachJoystick(2, 32, 0);
  ASSERT_GE(j, 0);
  InitDirectInput(FakeWindow(), nullptr);
  PcInput_SetKeyPreset(0);
  TestInput_SetButton(j, 7, true);
  EXPECT_EQ(Frame(), 0x0040);
  TestInput_SetButton(j, 7, false);
  TestInput_SetButton(j, 1, true);  // cross's old button does nothing now
  EXPECT_EQ(Frame(), 0);
  TestInput_SetButton(j, 1, false);
  // Button numbers outside the joystick's 32 never match.
  for (int b = 0; b < 32; b++) TestInput_SetButton(j, b, b != 0 && b != 4 && b != 5 && b != 6 && b != 7 && b != 8 && b != 9);
  // Buttons 1 to 3 and 10 to 31 are held, while 0 and 4 to 9 stay up because the list binds them.
  // Any bit here would have to come from one of the three out-of-range slots.
  EXPECT_EQ(Frame(), 0);
}
