/*
 * Edits the key and joystick bindings in place: the rows point straight into GameKeyMap and
 * JoypadMap, so a change is in the tables at once, and accept or back decides whether it is saved
 * or replaced by a fresh load. Update reads raw keys and buttons and writes the bindings, Draw
 * moves the highlight, and HandleInput ends the screen. They share capture: at 0 the menu
 * navigates, at 1 or 2 that key column waits for a key and navigation is off.
 */
#include "frontend/controlmenu.h"

#include <cstdio>
#include <cstring>

#include "Pc/log.h"
#include "Pc/pcinput.h"
#include "Pc/psxlib.h"
#include "Pc/sprite.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "core/spool.h"
#include "frontend/mouse.h"
#include "render/dbuffer.h"
#include "render/fontslots.h"
#include "render/image.h"
#include "render/palette.h"

namespace {

// Indexed by column number. Column 1 also shows the mode name and the joystick button; column 2 is
// used for the second key.
constexpr int KEY_COLUMN_X[3] = {0, 240, 330};

bool IsFunctionKey(int code) { return (code >= 59 && code <= 68) || (code >= 87 && code <= 102); }

}  // namespace

// Key bindings in the game map's slot order (SLIDE, JUMP, GRAB, KICK, UP, DOWN, LEFT, RIGHT, L1,
// L2, R1, R2, START, SELECT); joystick buttons in the input layer's order (cross, triangle,
// circle, square, L1, L2, R1, R2, start, select).
SControlMenuRow GControlMenuRows[CONTROL_MENU_ROWS] = {
    {"CONTROL SELECT", nullptr, nullptr},
    {"JUMP", GameKeyMap[1], &JoypadMap[0]},
    {"SLIDE ", GameKeyMap[0], &JoypadMap[1]},
    {"GRIP ", GameKeyMap[2], &JoypadMap[3]},
    {"KICK ", GameKeyMap[3], &JoypadMap[2]},
    {"SPIN LEFT CONTINUOUS ", GameKeyMap[8], &JoypadMap[4]},
    {"SPIN RIGHT CONTINUOUS ", GameKeyMap[10], &JoypadMap[6]},
    {"SPIN LEFT 180 ", GameKeyMap[9], &JoypadMap[5]},
    {"SPIN RIGHT 180 ", GameKeyMap[11], &JoypadMap[7]},
    {"PAUSE ", GameKeyMap[12], &JoypadMap[8]},
    {"SPECIAL ", GameKeyMap[13], &JoypadMap[9]},
    {"UP ", GameKeyMap[4], nullptr},
    {"DOWN ", GameKeyMap[5], nullptr},
    {"LEFT ", GameKeyMap[6], nullptr},
    {"RIGHT ", GameKeyMap[7], nullptr},
};
const char* const GControlModeNames[2] = {"KEYBOARD", "JOYSTICK"};
int32_t GControlMode = 0;

void ControlMenu_ScreenHook(int) {}

// Swaps rather than overwrites, so buttons that were unique stay unique. If JUMP has 2 and SLIDE
// has 5, giving JUMP 5 first writes 2 to SLIDE, then 5 to JUMP. A row given the button it already
// has is unchanged.
void ControlMenu_AssignButton(int row, int button) {
  if (row < 0 || row >= CONTROL_MENU_ROWS || !GControlMenuRows[row].joyButton) return;
  int32_t* mine = GControlMenuRows[row].joyButton;
  const int32_t old = *mine;
  for (int other = 0; other < CONTROL_MENU_ROWS; other++) {
    int32_t* theirs = GControlMenuRows[other].joyButton;
    if (other != row && theirs && *theirs == button) *theirs = old;
  }
  *mine = button;
}

// Writes the first two of the binding's four codes. A refused key or a bad row or column changes
// nothing, and the caller is not told. Other rows are not searched for the same key.
void ControlMenu_StoreKey(int row, int column, int code) {
  if (row < 0 || row >= CONTROL_MENU_ROWS || !GControlMenuRows[row].keys) return;
  if (column < 1 || column > 2 || IsFunctionKey(code)) return;
  GControlMenuRows[row].keys[column - 1] = static_cast<uint8_t>(code);
}

CControlMenu::CControlMenu() {
  SetUpLook("kzo\\conbk.bmp", 1600, 1600);
  AddElement(new CSpriteElement("kzo\\conwina.bmp", 75, 14, -500, 14, 0, 0));
  AddElement(new CSpriteElement("kzo\\conwinb.bmp", 330, 14, -245, 14, 0, 0));
  const struct {
    const char* picture;
    int x;
  } prompt[] = {{"kzoBack.bmp", 50}, {"kzoSelectA.bmp", 207}, {"kzoAccept.bmp", 400}};
  for (int i = 0; i < 3; i++) {
    prompts[i] = new CButtonPrompt(prompt[i].picture, " ", &fonts[1], prompt[i].x, 220, prompt[i].x, 260);
    AddElement(prompts[i]);
  }
  menu = new CMenu(89, 36, 500, 100, 0, 0, 3, 0);
  for (int row = 0; row < CONTROL_MENU_ROWS; row++) {
    const bool modeRow = row == 0;
    // The item's id is its row number, which lets Update use GetHighlightedId as an index into
    // items. The arrows go to the mode row alone.
    items[row] = new CColumnItem(row, GControlMenuRows[row].label, properties, 3, modeRow ? leftArrow : nullptr,
                                 modeRow ? rightArrow : nullptr);
    items[row]->mouseMask = modeRow ? 8192 : 0;
    items[row]->selectable = 1;
    menu->AddItem(items[row]);
    // Must follow the assignment to items[row], as RefreshRow returns at once for a null item.
    RefreshRow(row, 0);
  }
  menu->Layout();
  // Done after Layout to replace its positions: the binding rows stand 9 apart from y 80, so row
  // 14 is at 80 + 9 * 13 = 197.
  for (int row = 1; row < CONTROL_MENU_ROWS; row++) items[row]->SetPosition(89, 80 + 9 * (row - 1));
}

CControlMenu::~CControlMenu() {
  for (CColumnItem*& item : items) {
    QASSERT(item != nullptr, "no item to delete");
    delete item;
    item = nullptr;
  }
}

void CControlMenu::RefreshRow(int row, int step) {
  if (row < 0 || row >= CONTROL_MENU_ROWS || !items[row]) return;
  CColumnItem* item = items[row];
  const SControlMenuRow& r = GControlMenuRows[row];
  if (row == 0) {
    // Adding 2 keeps the remainder from being negative: from mode 0 with step -1, -1 % 2 is -1,
    // plus 2 is 1, so left wraps to the joystick.
    GControlMode = ((GControlMode + step) % 2 + 2) % 2;
    item->SetColumn(GControlModeNames[GControlMode], 1, KEY_COLUMN_X[1], properties);
    return;
  }
  // In joystick mode step has no effect; the second column is blanked to remove the key name left
  // from keyboard mode.
  if (GControlMode == 1) {
    char text[16] = " ";
    if (r.joyButton) snprintf(text, sizeof(text), "%d", *r.joyButton);
    item->SetColumn(text, 1, KEY_COLUMN_X[1], properties);
    item->SetColumn(" ", 2, KEY_COLUMN_X[2], properties);
    return;
  }
  if (step != 0) {
    // The column is clamped, not wrapped: right from 0 starts on the first key, and left from 1
    // returns to 0, which ends the capture.
    capture += step;
    if (capture < 0) capture = 0;
    if (capture > 2) capture = 2;
  }
  for (int column = 1; column <= 2; column++) {
    const char* name = r.keys ? PcInput_GetKeyName(r.keys[column - 1]) : " ";
    item->SetColumn(name && name[0] ? name : " ", column, KEY_COLUMN_X[column], properties);
  }
}

void CControlMenu::RefreshAll() {
  for (int row = 0; row < CONTROL_MENU_ROWS; row++) RefreshRow(row, 0);
  // Rows 11 to 14 are the directions, which have no joystick button, so they can be selected in
  // keyboard mode alone.
  for (int row = 11; row <= 14; row++) items[row]->selectable = GControlMode == 0;
}

int CControlMenu::Update() {
  // Hovering is off during a capture because Draw still calls the menu's MouseHit then.
  MouseHover = capture == 0;
  // The last frame's button is kept so that a held button is assigned once, on the frame it
  // changes.
  previousButton = currentButton;
  currentButton = PcInput_FindPressedJoyButton();
  const int key = PcInput_FindPressedKey(0);
  const int row = menu ? menu->GetHighlightedId() : -1;
  CColumnItem* item = row >= 0 && row < CONTROL_MENU_ROWS ? items[row] : nullptr;
  bool changed = false;
  bool clickHit = false;
  if (MouseClicked && item) {
    clickHit = item->MouseHit();
    changed = clickHit;
  }
  // Of the 20 blink steps, 0, 5 and 10 show the row again and 15 blanks the captured column, so
  // the key name disappears for 5 frames in 20.
  if (blink % 5 == 0 && item) {
    if (blink <= 10)
      RefreshRow(row, 0);
    else if (capture > 0)
      item->SetColumn(" ", capture, KEY_COLUMN_X[capture], properties);
  }
  if (GControlMode == 1) {
    capture = 0;
    if (currentButton != previousButton && currentButton != -1 && item && GControlMenuRows[row].joyButton) {
      ControlMenu_AssignButton(row, currentButton);
      RefreshRow(row, 0);
      changed = true;
    }
  } else if (item) {
    // A click on a key column starts capturing there directly, without stepping through with left
    // and right.
    if (clickHit && row != 0 && MouseColumn >= 1 && MouseColumn <= 2) capture = MouseColumn;
    if (capture > 0) {
      // These three codes end the capture and the three below are ignored, so none of the six can
      // be bound. Storing a key leaves the capture on: the next key replaces it.
      if (key == 1 || key == 200 || key == 208) {
        capture = 0;
      } else if (key != 0 && key != 28 && key != 203 && key != 205) {
        ControlMenu_StoreKey(row, capture, key);
        RefreshRow(row, 0);
      }
    }
  }
  if (item) {
    if (ScreenTools_TakePress(0, PAD_LEFT)) {
      RefreshRow(row, -1);
      changed = true;
    } else if (ScreenTools_TakePress(0, PAD_RIGHT)) {
      RefreshRow(row, 1);
      changed = true;
    }
  }
  if (changed) RefreshAll();
  return CScreenWindow::Update();
}

void CControlMenu::Draw(int x, int y) {
  blink = (blink + 1) % 20;
  if (menu) {
    menu->Draw();
    menu->MouseHit();
    // Without this test, keys pressed for a binding would also move the highlight to another row.
    if (capture == 0) menu->HandleInput(Menu_GetDirection(0));
    menu->UpdateItems();
  }
  CScreenWindow::Draw(x, y);
  DrawBackground();
}

bool CControlMenu::HandleInput() {
  SPad& pad = Pads[0];
  const bool cross = pad.buttons[PAD_CROSS].pressed || pad.buttons[PAD_START].pressed;
  const bool back = pad.buttons[PAD_TRIANGLE].pressed != 0;
  if (!cross && !back) return false;
  // Cross and start are consumed even when triangle was pressed as well; back then wins over
  // accept.
  ScreenTools_TakePress(0, PAD_CROSS);
  ScreenTools_TakePress(0, PAD_START);
  if (capture > 0) {
    // A key being captured: the buttons are the keys' own.
    ScreenTools_TakePress(0, PAD_TRIANGLE);
    return false;
  }
  if (back) {
    ScreenTools_TakePress(0, PAD_TRIANGLE);
    result = -1;
    done = 1;
    SFX_Play(146, 8192, 0);
    return true;
  }
  result = 1;
  done = 1;
  SFX_Play(145, 8192, 0);
  return true;
}

void CControlMenu::ScreenHook(int r) { ControlMenu_ScreenHook(r); }

int ControlMenu_Run() {
  const int32_t savedColour = ScreenTools_EnterSettings();
  auto* screen = new CControlMenu();
  PcInput_LoadControls();
  PcInput_EnableJoypadMapping(0);  // captured buttons are not pad presses
  // The constructor filled the rows before the controls were loaded, so they are refreshed from
  // the tables just read.
  screen->RefreshAll();
  const int result = ScreenTools_RunSettingsLoop(screen);
  BackgroundColour = savedColour;
  delete screen;
  PcInput_EnableJoypadMapping(1);
  // Reading the controls again is what undoes the edits on back, since they were made directly in
  // the live tables.
  if (result == -1)
    PcInput_LoadControls();
  else
    PcInput_SaveControls();
  // Update may have left hovering off if a capture was under way.
  MouseHover = 1;
  return result;
}
