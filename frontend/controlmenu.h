// The controller screen: each game action bound to keyboard keys or to a joystick button,
// edited in the input layer's tables, saved on accept and read again on back.
#pragma once
#include <cstdint>

#include "frontend/menu.h"
#include "frontend/playerui.h"
#include "frontend/screenelement.h"
#include "frontend/shell.h"
#include "render/font.h"

constexpr int CONTROL_MENU_ROWS = 15;

struct SControlMenuRow {
  const char* label;     // shown as written
  uint8_t* keys;         // the four scan codes of the action's binding, null for the mode row
  int32_t* joyButton;    // the joystick button of the action's pad button, or null
};
extern SControlMenuRow GControlMenuRows[CONTROL_MENU_ROWS];
extern const char* const GControlModeNames[2];
// 0 keyboard, 1 joystick; 0 at program start, never saved.
extern int32_t GControlMode;

class CControlMenu : public CSettingsScreen {
 public:
  CControlMenu();
  ~CControlMenu() override;
  int Update() override;
  void Draw(int x, int y) override;
  bool HandleInput() override;
  void ScreenHook(int result) override;

  // Shows a row; step moves the mode (row 0) or the captured column (keyboard rows).
  void RefreshRow(int row, int step);
  void RefreshAll();

  CScreenHelper helper;
  int32_t capture = 0;  // 0 none, 1 first key, 2 second key
  int32_t previousButton = -1, currentButton = -1;
  int32_t blink = 0;  // 0..19
  CButtonPrompt* prompts[3] = {};
  CColumnItem* items[CONTROL_MENU_ROWS] = {};
};

// The shell entry: 1 accept (bindings saved), -1 back (bindings read again).
int ControlMenu_Run();
void ControlMenu_ScreenHook(int result);
// Gives a row's action a joystick button; a row that had it takes this row's old one.
void ControlMenu_AssignButton(int row, int button);
// Stores a key as the first (column 1) or second (column 2) code of a row's binding; function
// keys (59..68, 87..102) are refused.
void ControlMenu_StoreKey(int row, int column, int code);
