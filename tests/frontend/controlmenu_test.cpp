// The controller screen: joystick swaps, key capture with its refusals, the keyboard-only rows
// and back restoring the options file's bindings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Pc/d3dpoly.h"
#include "Pc/options.h"
#include "Pc/pcinput.h"
#include "core/pad.h"
#include "frontend/controlmenu.h"
#include "frontend/mouse.h"
#include "tests/frontend/frontfixture.h"

namespace {

using qvfront::FrontTest;

// Works the controller screen through its globals: tests set pad and keyboard states by hand, call
// the menu or the assignment functions, and read back GameKeyMap, JoypadMap and the row texts. The
// key map is not in row order: row 1 is GameKeyMap[1] but row 2 is GameKeyMap[0]. SetUp keeps
// copies of both maps and TearDown puts them back, so an edited binding does not reach the next
// test.
class ControlMenuTest : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    D3dpoly_Init();
    strcpy(ProgramFolder, dir.path().c_str());
    PcSys_BuildOptionsFilePath();
    memcpy(savedKeys, GameKeyMap, sizeof(savedKeys));
    memcpy(savedJoy, JoypadMap, sizeof(savedJoy));
    GControlMode = 0;
    memset(DXKeyboard.KeyState, 0, sizeof(DXKeyboard.KeyState));
  }
  void TearDown() override {
    memcpy(GameKeyMap, savedKeys, sizeof(savedKeys));
    memcpy(JoypadMap, savedJoy, sizeof(savedJoy));
    memset(DXKeyboard.KeyState, 0, sizeof(DXKeyboard.KeyState));
    GControlMode = 0;
    ScreenTools_FrameHook = nullptr;
    FrontTest::TearDown();
  }
  static std::string Column(CControlMenu& m, int row, int column) { return m.items[row]->columns[column].text; }
  SKeyMap savedKeys;
  int32_t savedJoy[10];
};

TEST_F(ControlMenuTest, GivingJumpKicksButtonSwapsThem) {
  JoypadMap[0] = 1;  // cross (JUMP)
  JoypadMap[2] = 2;  // circle (KICK)
  // Button 2 goes to JoypadMap[0], whose old button 1 passes to the entry that held 2, so the two
  // moves do not end up sharing a button.
  ControlMenu_AssignButton(1, 2);
  EXPECT_EQ(JoypadMap[0], 2);
  EXPECT_EQ(JoypadMap[2], 1);
  ControlMenu_AssignButton(11, 5);  // UP has no joystick button
  EXPECT_EQ(JoypadMap[0], 2);
}

TEST_F(ControlMenuTest, StoredKeysSkipTheFunctionKeys) {
  struct {
    int code;
    bool stored;
  } cases[] = {{30, true}, {59, false}, {68, false}, {69, true}, {87, false}, {102, false}, {103, true}};
  for (auto& c : cases) {
    // Cleared for each code, so a refused one such as 59 leaves 0 while 30 is stored as 30.
    GameKeyMap[1][0] = 0;
    ControlMenu_StoreKey(1, 1, c.code);
    EXPECT_EQ(GameKeyMap[1][0], c.stored ? c.code : 0) << c.code;
  }
  ControlMenu_StoreKey(1, 2, 44);
  EXPECT_EQ(GameKeyMap[1][1], 44);
  ControlMenu_StoreKey(0, 1, 44);  // the mode row has no binding
}

TEST_F(ControlMenuTest, CaptureWritesHeldKeysUntilEscape) {
  CControlMenu menu;
  menu.menu->Highlight(2);  // SLIDE
  Pads[0].buttons[PAD_RIGHT].pressed = 1;  // start capturing the first key
  menu.Update();
  EXPECT_EQ(menu.capture, 1);
  DXKeyboard.KeyState[30] = 0x80;  // A held
  for (int frame = 0; frame < 3; frame++) {
    // Cleared in each pass, so that the 30 below can only be this frame's write.
    GameKeyMap[0][0] = 0;
    menu.Update();
    EXPECT_EQ(GameKeyMap[0][0], 30) << frame;  // written every frame
  }
  EXPECT_EQ(Column(menu, 2, 1), PcInput_GetKeyName(30));
  EXPECT_EQ(menu.capture, 1);  // the capture stays on
  DXKeyboard.KeyState[30] = 0;
  DXKeyboard.KeyState[59] = 0x80;  // F1: refused
  menu.Update();
  EXPECT_EQ(GameKeyMap[0][0], 30);
  DXKeyboard.KeyState[59] = 0;
  DXKeyboard.KeyState[28] = 0x80;  // Enter: ignored
  menu.Update();
  EXPECT_EQ(menu.capture, 1);
  DXKeyboard.KeyState[28] = 0;
  // Triangle while capturing is swallowed.
  Pads[0].buttons[PAD_TRIANGLE].pressed = 1;
  EXPECT_FALSE(menu.HandleInput());
  EXPECT_EQ(menu.done, 0);
  DXKeyboard.KeyState[1] = 0x80;  // Escape ends the capture
  menu.Update();
  EXPECT_EQ(menu.capture, 0);
}

TEST_F(ControlMenuTest, JoystickModeBlanksTheDirectionRows) {
  CControlMenu menu;
  menu.menu->Highlight(0);
  Pads[0].buttons[PAD_RIGHT].pressed = 1;
  menu.Update();
  EXPECT_EQ(GControlMode, 1);
  EXPECT_EQ(Column(menu, 0, 1), "JOYSTICK");
  EXPECT_EQ(Column(menu, 1, 1), std::to_string(JoypadMap[0]));
  // The four directions have no joystick button, so their rows show a blank and cannot be selected
  // in this mode.
  for (int row = 11; row <= 14; row++) {
    EXPECT_EQ(Column(menu, row, 1), " ") << row;
    EXPECT_EQ(menu.items[row]->selectable, 0) << row;
  }
  Pads[0].buttons[PAD_LEFT].pressed = 1;  // back to the keyboard: the mode wraps
  menu.Update();
  EXPECT_EQ(GControlMode, 0);
  EXPECT_EQ(menu.items[11]->selectable, 1);
}

TEST_F(ControlMenuTest, BackRestoresTheBindingsOfTheOptionsFile) {
  // Writes the current bindings to the options file first, since backing out restores them from
  // there; the value kept in saved is the one that must return.
  PcInput_SaveControls();
  const uint8_t saved = GameKeyMap[1][0];
  static int frames;
  // Runs once per frame of ControlMenu_Run: frame 1 changes a binding to 99 and frame 2 sends the
  // triangle that ends the screen, which leaves frames at 2 + 1 = 3. The lambda captures nothing,
  // hence the static counter.
  ScreenTools_FrameHook = [](int frame) {
    frames = frame + 1;
    if (frame == 1) GameKeyMap[1][0] = 99;  // an edit made on the screen
    if (frame == 2) PcInput_InjectPadBits(PADBIT_TRIANGLE);
  };
  EXPECT_EQ(ControlMenu_Run(), -1);
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(GameKeyMap[1][0], saved);
  EXPECT_EQ(JoypadMappingOn, 1);
  EXPECT_EQ(MouseHover, 1);
}

}  // namespace
