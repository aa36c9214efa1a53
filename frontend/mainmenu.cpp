/*
 * Runs two front-end screens: a menu whose choices sit on a turning wheel, and a screen that loads
 * the newest career save from a memory card. Each menu frame reads the pads, checks for an
 * accepted item, updates the wheel and then draws. Mouse clicks on the wheel are turned into pad
 * bits, so they share the buttons' path, and labels are lit or dimmed by rewriting the picture's
 * palette. The chosen item and the item passing under the pointer are tracked separately during a
 * turn. The autoload screen follows the card's polled status and a small state number.
 */
#include "frontend/mainmenu.h"

#include <cstdio>
#include <cstring>

#include "Pc/log.h"
#include "Pc/pcinput.h"
#include "Pc/winmain.h"
#include "Pc/psxlib.h"
#include "Pc/sprite.h"
#include "Pc/timer.h"
#include "core/gamemain.h"
#include "core/memory.h"
#include "core/package.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "core/spool.h"
#include "core/util.h"
#include "frontend/controls.h"
#include "frontend/menu.h"
#include "frontend/mouse.h"
#include "frontend/playerui.h"
#include "frontend/shell.h"
#include "modes/career.h"
#include "modes/savefile.h"
#include "render/dbuffer.h"
#include "render/fontslots.h"
#include "render/image.h"
#include "render/palette.h"

// The angles fall as the index rises, with item 0 at angle 0 standing for 4096 as well. A press of
// right therefore turns the wheel toward smaller angles.
const SWheelItem WheelItems[WHEEL_ITEMS] = {
    {0, -1}, {3483, -1}, {2905, MAINMENU_SINGLE}, {2350, -1}, {1811, MAINMENU_OPTIONS}, {1239, -1}, {645, -1},
};
uint8_t WheelLastItem = 2;

namespace {

constexpr int kTurn = 4096;
constexpr int kQKey = 16;
constexpr int kMenuQuit = 255;
constexpr int kPaletteSize = 256;

struct SWheelSpot {
  int x, y, steps;
};
// Where a click turns the wheel: each spot's steps bring its item to the top.
const SWheelSpot WheelSpots[WHEEL_ITEMS] = {{255, 68, 0},   {324, 94, -1}, {347, 146, -2}, {288, 187, -3},
                                            {197, 179, 3},  {155, 135, 2}, {183, 92, 1}};

// Takes the press from both pads at once, so two players pressing together move the wheel by one
// step, not two.
bool TakeEither(int button) {
  const bool pressed = Pads[0].buttons[button].pressed || Pads[1].buttons[button].pressed;
  Pads[0].buttons[button].pressed = 0;
  Pads[1].buttons[button].pressed = 0;
  return pressed;
}

// The next offered item from `from`, stepping by `step` (wrapping).
int NextOffered(int from, int step) {
  int item = from;
  for (int i = 0; i < WHEEL_ITEMS; i++) {
    // Adding WHEEL_ITEMS keeps the remainder from going negative: from item 0 with step -1 this
    // gives 6. From item 2 with step 1, item 3 has code -1 and is passed over, so the answer is 4.
    item = (item + step + WHEEL_ITEMS) % WHEEL_ITEMS;
    if (WheelItems[item].code != -1) return item;
  }
  return from;
}

}  // namespace

// The labels lie in the palette in reverse item order after item 0: item 0 starts at 200, item 6
// at 208 and item 1 at 248, whose eight entries end exactly at the palette's last one, 255.
int Wheel_LabelEntry(int item) { return 200 + 8 * ((7 - item) % 7); }

// Keeps red and bit 15, doubles green up to its limit of 31 and sets blue to full. A grey of 10,
// 10, 10 becomes 10, 20, 31.
uint16_t Wheel_Tint(uint16_t colour) {
  const int red = colour & 31;
  int green = ((colour >> 5) & 31) * 2;
  if (green > 31) green = 31;
  return static_cast<uint16_t>((colour & 0x8000) | red | (green << 5) | (31 << 10));
}

// One shift halves all three channels together. The mask 0x3DEF removes the low bit that each
// channel would drop into the top of its neighbour, so 0x7FFF becomes 0x3DEF, which is 15 in each
// channel.
uint16_t Wheel_Dim(uint16_t colour) { return static_cast<uint16_t>(((colour >> 1) & 0x3DEF) | (colour & 0x8000)); }

bool Wheel_SecondPadPresent() {
  const int kind = Pads[1].kind;
  return kind == 0x41 || kind == 0x73 || kind == 0x53;
}

// ---- The wheel ----

CWheelWindow::CWheelWindow(int targetX, int targetY, int startX, int startY)
    : CScreenWindow(targetX, targetY, startX, startY) {
  picture = new CRotatableImage("q9wheel.bmp", 1, 0, 0);
  picture->hAlign = 1;
  picture->vAlign = 1;
  AddElement(new CSpriteElement("q9arrow3.bmp", 1, -81, -1, -1, 1, 1));
  // The remembered item indexes WheelItems, so a value out of range falls back to item 2. Setting
  // angle and target alike opens the menu with the wheel at rest.
  current = WheelLastItem < WHEEL_ITEMS ? WheelLastItem : 2;
  angle = target = WheelItems[current].angle;
  pointed = current;
  secondPadMissing = !Wheel_SecondPadPresent();
  // The palette must be copied first, because Recolour does nothing until both buffers exist.
  CopyPalette();
  Recolour();
}

CWheelWindow::~CWheelWindow() {
  delete[] savedPalette;
  delete[] workPalette;
  // Stores the chosen item, even if the wheel is still turning toward it, for the next constructor
  // to start from.
  WheelLastItem = static_cast<uint8_t>(current);
  delete picture;
}

void CWheelWindow::CopyPalette() {
  // The buffers are allocated zeroed and only once, so a repeated call refreshes the colours
  // without leaking.
  if (!savedPalette) savedPalette = new uint16_t[kPaletteSize]();
  if (!workPalette) workPalette = new uint16_t[kPaletteSize]();
  if (picture) picture->GetPaletteColours(savedPalette);
  memcpy(workPalette, savedPalette, sizeof(uint16_t) * kPaletteSize);
}

void CWheelWindow::Recolour() {
  if (!savedPalette || !workPalette) return;
  // Each recolouring starts from the saved colours; otherwise tints and dimming would pile up with
  // every change.
  memcpy(workPalette, savedPalette, sizeof(uint16_t) * kPaletteSize);
  // Item 0 gets no tint while pad 2 is missing, so its label is then only dimmed.
  if (pointed != 0 || !secondPadMissing) {
    const int first = Wheel_LabelEntry(pointed);
    for (int i = first; i < first + 8 && i < kPaletteSize; i++) workPalette[i] = Wheel_Tint(workPalette[i]);
  }
  if (secondPadMissing)
    for (int i = 200; i < 208; i++) workPalette[i] = Wheel_Dim(workPalette[i]);
  if (picture) picture->SetPaletteColours(workPalette);
}

bool CWheelWindow::WheelMouse() {
  bool hit = false;
  // With no steps pending, the mouse is tested and a click may queue steps; with steps pending,
  // clicks are ignored until they have been played out as presses.
  if (MouseWheelSteps == 0) {
    hit = Mouse_InCircle(255, 128, 150);
    if (hit && MouseClicked) {
      // The loop does not stop at the first match. The squares of neighbouring spots can overlap,
      // as around (175, 157), where both 3 and 2 match and the later spot's 2 is kept.
      for (const SWheelSpot& spot : WheelSpots) {
        if (!Mouse_InRect(spot.x - 25, spot.y - 25, 50, 50)) continue;
        MouseWheelSteps = spot.steps;
        if (spot.steps == 0) PcInput_InjectPadBits(PADBIT_CROSS);
      }
    }
    MouseWheelTimer++;
    return hit;
  }
  // The timer restarts at 1 after a press, so queued presses come five calls apart. It also runs
  // while idle, so the first press after a click usually needs no wait.
  if (MouseWheelTimer > 4) {
    if (MouseWheelSteps < 0) {
      PcInput_InjectPadBits(PADBIT_RIGHT);
      MouseWheelSteps++;
    } else {
      PcInput_InjectPadBits(PADBIT_LEFT);
      MouseWheelSteps--;
    }
    MouseWheelTimer = 0;
  }
  MouseWheelTimer++;
  return false;
}

void CWheelWindow::Turn() {
  // Moves 128 a frame while far off and 64 when nearer, then snaps to the target within 64. From
  // 2905 to 1811 the difference is -1094: four steps of 128, nine of 64 and a final snap, 14
  // frames in all.
  const int d = target - angle;
  if (d < -600)
    angle -= 128;
  else if (d >= 601)
    angle += 128;
  else if (d < -64)
    angle -= 64;
  else if (d <= 64)
    angle = target;
  else
    angle += 64;
  // Angle and target shift by a whole turn together, so the distance left is unchanged while the
  // angle stays within 0 to 4095.
  if (angle < 0) {
    angle += kTurn;
    target += kTurn;
  } else if (angle >= kTurn) {
    angle -= kTurn;
    target -= kTurn;
  }
}

// This follows the moving wheel, not the chosen item, so labels light up as they pass: at angle
// 2600 item 3 is 250 away and item 2 is 305 away, which gives 3.
int CWheelWindow::ItemUnderPointer() const {
  int best = 0;
  int bestDistance = -1;
  for (int i = 0; i < itemCount && i < WHEEL_ITEMS; i++) {
    int d = WheelItems[i].angle - angle;
    if (d < 0) d = -d;
    if (bestDistance < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

int CWheelWindow::Update() {
  lastHit = WheelMouse();
  // Holding L1 on pad 1 discards the presses of both pads, so the wheel cannot be turned
  // meanwhile.
  if (Pads[0].buttons[PAD_L1].held) {
    Pad_ClearPressed(&Pads[0]);
    Pad_ClearPressed(&Pads[1]);
  }
  if (TakeEither(PAD_RIGHT)) {
    SFX_Play(233, 8192, 0);
    current = NextOffered(current, 1);
    target = WheelItems[current].angle;
    // Right must lower the angle, so a target above it is moved down a turn: from item 4 at 1811
    // to item 2, the target 2905 becomes -1191. Left does the reverse.
    if (target > angle) target -= kTurn;
  }
  if (TakeEither(PAD_LEFT)) {
    SFX_Play(233, 8192, 0);
    current = NextOffered(current, -1);
    target = WheelItems[current].angle;
    if (target < angle) target += kTurn;
  }
  Turn();
  const int under = ItemUnderPointer();
  const uint8_t missing = !Wheel_SecondPadPresent();
  // The palette is rewritten only when the item under the pointer or the presence of pad 2 has
  // changed.
  if (under != pointed || missing != secondPadMissing) {
    pointed = under;
    secondPadMissing = missing;
    Recolour();
  }
  return CScreenWindow::Update();
}

void CWheelWindow::Draw(int x, int y) {
  CScreenWindow::Draw(x, y);
  if (picture) picture->DrawRotated(x + currentX, y + currentY, angle);
}

// ---- The main menu ----

CMainMenu::CMainMenu() : CScreenWindow(0, 0) {
  // The package stays loaded until the pictures and fonts below have been set up.
  if (pPREManager) pPREManager->Load("mainmenu.pre", 0);
  background = ScreenTools_LoadSprite("q9bgd2.bmp");
  wheel = new CWheelWindow(255, 129, -110, 128);
  AddElement(wheel);
  FontTools_Load("mainf.fnt");
  ScreenTools_SetUpFont(font, "q9font2.fnt", 0, 3, 128, 128, 128, 4096);
  font.doublePass = false;
  font.spacing = 0;
  exitPrompt = new CButtonPrompt("Kzoexit.bmp", " ", &font, 50, 220, 50, 260);
  selectPrompt = new CButtonPrompt("KzoselectA.bmp", " ", &font, 207, 220, 207, 260);
  acceptPrompt = new CButtonPrompt("KzoAccept.bmp", " ", &font, 400, 220, 400, 260);
  AddElement(exitPrompt);
  AddElement(selectPrompt);
  AddElement(acceptPrompt);
  if (pPREManager) pPREManager->Unload("mainmenu.pre");
}

CMainMenu::~CMainMenu() {
  delete background;
  Menu_ReleaseFontCopy(&font);  // the glyphs belong to the loaded font
}

bool CMainMenu::MouseHit() {
  if (exitPrompt && exitPrompt->MouseHit() && MouseClicked) MainMenuQuitClicked = 1;
  return false;
}

int MainMenu_HandleAccept(CMainMenu* menu) {
  const bool l1 = Pads[0].buttons[PAD_L1].held;
  // L1 blocks cross but not start.
  const bool cross = !l1 && (Pads[0].buttons[PAD_CROSS].pressed || Pads[1].buttons[PAD_CROSS].pressed);
  const bool start = Pads[0].buttons[PAD_START].pressed || Pads[1].buttons[PAD_START].pressed;
  if (!cross && !start) return -1;
  // The presses are used up on both pads even when the item turns out not to be offered.
  for (SPad& pad : Pads) {
    pad.buttons[PAD_CROSS].pressed = 0;
    pad.buttons[PAD_START].pressed = 0;
  }
  // The chosen item counts, not the one under the pointer, so accepting during a turn takes the
  // item the wheel is heading for.
  const int item = menu && menu->wheel ? menu->wheel->current : 0;
  const int code = WheelItems[item].code;
  SFX_Play(code != -1 ? 145 : 146, 8192, 0);
  return code;
}

int MainMenu_Loop() {
  const int32_t savedColour = BackgroundColour;
  BackgroundColour = 0;
  Db_ApplyBackgroundColour();
  Spool_FreeUnusedTextures();
  Pal_FreeUnused();
  PsxStub_Sync();
  auto* menu = new CMainMenu();
  int code = -1;
  GameRun_NewLoop();
  for (;;) {
    GameRun_FrameStep();
    WINMAIN_PumpMessages();
    PcSys_UpdateTicksFromClock();
    D3DTIMER_UpdateFrameRate();
    FrontEnd2_UpdateMusic();
    if (PcInput_IsKeyDown(kQKey) || MainMenuQuitClicked) {
      MainMenuQuitClicked = 0;
      code = kMenuQuit;
      break;
    }
    GLastFrameTick = TotalVblanks;
    Db_BeginFrame();
    SetPolyBufferEnd();
    Pad_Update();
    // This has to come before the menu's update, which discards presses while L1 is held; start
    // would otherwise be lost then.
    code = MainMenu_HandleAccept(menu);
    if (code != -1) break;
    menu->Update();
    // A soft reset leaves the loop with the code still -1.
    if (Front_CheckSoftReset()) break;
    menu->Draw(0, 0);
    // Linked after the menu's elements and therefore drawn before them, which puts the background
    // behind.
    if (menu->background) menu->background->Draw(pDoubleBuffer->ViewOT, 0, 0);
    PsxLib_WaitDrawDone(0);
    Util_WaitVBlank(1);
    D3DTIMER_WaitForFrameEnd();
    Db_EndFrame();
    FrameShownHook();
    // A whole-program run with a frame limit leaves the menu as the player would.
    if (GameRun_FrameLimitReached()) {
      code = kMenuQuit;
      break;
    }
  }
  delete menu;
  BackgroundColour = savedColour;
  Mem_ScreenExitHook();
  return code;
}

void MainMenu_Run(int, int* result) {
  const int code = MainMenu_Loop();
  if (result) *result = code;
}

// ---- The autoload screen ----

namespace {
constexpr int kCareerSaveSize = MMU_CAREER_BUFFER;
constexpr int kCareerFileType = SAVE_CAREER;
}  // namespace

CAutoloadScreen::CAutoloadScreen() : CScreenWindow(0, 0) {
  ScreenTools_SetUpFont(font, "q9font2.fnt", 1, 3, 128, 128, 128, 4096);
  font.doublePass = true;
  font.shadowX = 2;
  font.shadowY = 2;
  font.spacing = 2;
  card = new CMemCard();
  // This text is never shown, since a new text is set before the box is drawn in each case.
  box = new CTextBox(&font, "TEMP", 256, 215);
  box->backdrop = 1;
}

CAutoloadScreen::~CAutoloadScreen() {
  delete box;
  delete card;
  Menu_ReleaseFontCopy(&font);
}

int CAutoloadScreen::Update() {
  const int32_t previous = status;
  card->PollStatus(&status);
  if (status == 1) return 0;
  // The status starts at 1, so this drop to 0 marks the moment a card operation has just ended.
  if (previous == 1 && status == 0) {
    if (card->GetState() == 0) {
      card->Scan(0);
      if (card->CountFilesOfType(kCareerFileType) > 0) {
        // Only Draw lowers this, so the autoloading message is on screen for three frames before
        // the load begins.
        countdown = 3;
        const int newest = card->FindNewestFile();
        char text[256];
        const char* description = newest >= 0 ? card->GetDescription(newest) : "";
        snprintf(text, sizeof(text), "Autoloading [%s]...&do not remove memory card&in memory card slot 1",
                 description ? description : "");
        box->SetText(text);
        state = 9;
      } else {
        done = 1;
      }
    } else if (state != 11) {
      done = 1;
    }
  } else if (status != 0) {
    QASSERT(0, "Should be idle");
  }
  if (state == 9) {
    if (countdown <= 0) {
      auto* buffer = static_cast<uint8_t*>(Mem_Alloc(kCareerSaveSize, 1, 1, nullptr));
      if (buffer) {
        // Load is given no destination, so the buffer has to be registered with the card
        // beforehand.
        card->AddSaveBuffer(buffer, kCareerSaveSize);
        const int newest = card->FindNewestFile();
        if (newest >= 0 && card->Load(newest, kCareerFileType)) {
          // The career is overwritten only after a successful load, and is restored from the
          // copied data afterwards.
          memcpy(&GCareer, buffer, sizeof(SCareer));
          Career_RestoreAfterLoad();
          done = 1;
        } else {
          box->SetText("loading failed");
          state = 11;
          timeout = 45;
          Career_Reset();
        }
        Mem_Free(buffer);
      } else {
        done = 1;
      }
    }
  } else if (state == 11) {
    // Without a press of cross, the failure message closes on the 46th update after it is set,
    // when 45 has been counted down past zero.
    if (--timeout < 0) done = 1;
    if (Pads[0].buttons[PAD_CROSS].pressed || Pads[1].buttons[PAD_CROSS].pressed) {
      SFX_Play(180, 8192, 0);
      done = 1;
    }
  } else if (state != 4) {
    Log_Printf("Unrecognized state %d\n", state);
  }
  return 0;
}

void CAutoloadScreen::Draw(int x, int y) {
  if (!done) {
    if (status == 1) {
      box->SetText("Scanning memory card&in memory card slot 1");
      box->Draw();
    } else if (state == 9 || state == 11) {
      countdown--;
      box->Draw();
    }
  }
  CScreenWindow::Draw(x, y);
}

int Autoload_Loop() {
  const int32_t saved = ScreenTools_Enter(0);
  FontTools_Load("q9tricks.fnt");
  FontTools_Load("q9font2.fnt");
  auto* screen = new CAutoloadScreen();
  ScreenTools_RunFrames([&] {
    // Update comes first so that a finished screen ends the loop without another draw.
    screen->Update();
    if (screen->done || Front_CheckSoftReset()) return false;
    screen->Draw(0, 0);
    return true;
  });
  delete screen;
  // Drops leftover presses, such as the cross that closed the failure message, before the next
  // screen runs.
  Pad_ClearPressed(&Pads[0]);
  Pad_ClearPressed(&Pads[1]);
  ScreenTools_Leave(saved);
  return 0;
}

void Autoload_Run(int, int* result) {
  const int value = Autoload_Loop();
  if (result) *result = value;
}
