// The main menu: a wheel of seven items that turns under a fixed pointer, on a full-screen
// background with exit, select and accept prompts; it answers a code for the shell. Also the
// autoload screen, which scans the memory card and loads the newest career save.
#pragma once
#include <cstdint>

#include "frontend/screenelement.h"
#include "render/font.h"

class CRotatableImage;
class CButtonPrompt;
class CTextBox;
class CMemCard;
class D3DSprite;

constexpr int WHEEL_ITEMS = 7;

struct SWheelItem {
  int32_t angle;  // 4096 a turn
  int32_t code;   // the shell code, -1 when the item is not offered
};
extern const SWheelItem WheelItems[WHEEL_ITEMS];
// The item that was current when the main menu was last left.
extern uint8_t WheelLastItem;

// The first palette entry of an item's label on the wheel picture (8 entries each).
int Wheel_LabelEntry(int item);
// The tint of the label under the pointer and the dimmed label of item 0 (15-bit colours).
uint16_t Wheel_Tint(uint16_t colour);
uint16_t Wheel_Dim(uint16_t colour);
// Whether pad 2 is plugged in.
bool Wheel_SecondPadPresent();

class CWheelWindow : public CScreenWindow {
 public:
  CWheelWindow(int targetX, int targetY, int startX, int startY);
  ~CWheelWindow() override;
  int Update() override;
  void Draw(int x, int y) override;
  // The result of this frame's wheel mouse test (run once, from the update).
  bool MouseHit() override { return lastHit; }

  void CopyPalette();
  void Recolour();
  // The wheel's mouse: the seven spots, the pending steps and their presses.
  bool WheelMouse();
  // The turn toward the target: one frame of it.
  void Turn();
  // The item nearest to the angle (plain difference, the first of equals).
  int ItemUnderPointer() const;

  CRotatableImage* picture = nullptr;  // owned, not a child
  int32_t angle = 0;
  int32_t target = 0;
  int32_t itemCount = WHEEL_ITEMS;
  int32_t pointed = 0;
  uint16_t* savedPalette = nullptr;
  uint16_t* workPalette = nullptr;
  int32_t current = 0;
  uint8_t secondPadMissing = 0;
  bool lastHit = false;
};

class CMainMenu : public CScreenWindow {
 public:
  CMainMenu();
  ~CMainMenu() override;
  int Update() override { return CScreenWindow::Update(); }
  // A click on the exit prompt asks to quit; never reports a hit.
  bool MouseHit() override;

  D3DSprite* background = nullptr;
  CWheelWindow* wheel = nullptr;
  CButtonPrompt* exitPrompt = nullptr;
  CButtonPrompt* selectPrompt = nullptr;
  CButtonPrompt* acceptPrompt = nullptr;
  CFont font;
};

// Cross or start on either pad: the wheel's code, with its sound; -1 while nothing is chosen.
int MainMenu_HandleAccept(CMainMenu* menu);
// The main menu's frame loop: 255 to quit, else the accepted item's code.
int MainMenu_Loop();

class CAutoloadScreen : public CScreenWindow {
 public:
  CAutoloadScreen();
  ~CAutoloadScreen() override;
  int Update() override;
  void Draw(int x, int y) override;

  CFont font;
  CMemCard* card = nullptr;
  int32_t status = 1;  // 1 while a card operation runs
  int32_t state = 4;   // 9 loading, 11 failed
  uint8_t done = 0;
  CTextBox* box = nullptr;
  int32_t countdown = 0;
  int32_t timeout = 0;
};

int Autoload_Loop();
void Autoload_Run(int unused, int* result);
