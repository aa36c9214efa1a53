/*
 * Scales the system cursor into the 512 x 240 menu space, finds moves and clicks, and tests areas
 * of the screen against the result. Mouse_SetPosition has to run before the tests in a frame,
 * because they read the globals it writes. A hit on the start bar or in the park editor is passed
 * on as injected pad bits, so it acts like a button press. The prompt table serves both the
 * picture lookup and the mask lookup.
 */
#include "frontend/mouse.h"

#include <strings.h>

#include "Pc/display.h"
#include "Pc/log.h"
#include "Pc/pcinput.h"
#include "core/fileio.h"
#include "core/pad.h"
#include "modes/message.h"
#include "render/image.h"

int32_t MouseX, MouseY;
int32_t MouseButton;
uint8_t MouseMoved;
uint8_t MouseClicked;
uint8_t MouseHover;
uint8_t MouseOverButton;
uint8_t GCursorShown;
// Another name for the same byte, so a write through either name shows in both.
uint8_t& MouseCursorOn = GCursorShown;
uint8_t MouseSteering;
CBmpImage* MouseCursors[2];
int32_t MouseColumn;
uint8_t MainMenuQuitClicked;
uint8_t LoadStartClicked;
int32_t MouseWheelSteps, MouseWheelTimer;
int32_t LastEntryKey;
uint8_t MouseExitRequest;


namespace {

// The null console name ends both scans, so rows without a console picture hold "xxx" instead of
// null.
struct SPromptRow {
  uint16_t mask;
  const char* console;
  const char* pc;
};

// Read in order; the last matching row counts.
const SPromptRow PromptTable[] = {
    {PADBIT_CROSS, "q9prmpt1.bmp", "KzoAccept.bmp"},
    {PADBIT_TRIANGLE, "q9prmpt2.bmp", "KzoBack.bmp"},
    {PADBIT_CIRCLE, "q9prmpt0.bmp", "Pad6Key.bmp"},
    {PADBIT_SQUARE, "q9prmpt3.bmp", "Pad4Key.bmp"},
    {PADBIT_RIGHT, "q9prmpt4.bmp", "KzoselectA.bmp"},
    {PADBIT_DOWN, "q9prmpt5.bmp", "KzoselectB.bmp"},
    {PADBIT_LEFT | PADBIT_RIGHT, "xxx", "KzoselectA.bmp"},
    {PADBIT_UP | PADBIT_DOWN, "xxx", "KzoselectB.bmp"},
    {PADBIT_CIRCLE | PADBIT_SQUARE, "xxx", "KzoRotate.bmp"},
    {0, nullptr, nullptr},
};

const char* const CursorFiles[2] = {"kzo\\mcursor.bmp", "kzo\\mcursor2.bmp"};

// The park editor's reference point of the drag mode, in window pixels.
POINT DragReference = {320, 240};

}  // namespace

void Mouse_SetPosition(int x, int y, int button) {
  // A size not yet known falls back to 512 x 240, which avoids a division by zero. In a window 640
  // wide, x 320 becomes 320 * 512 / 640 = 256.
  const uint32_t w = ScreenWidth > 0 ? static_cast<uint32_t>(ScreenWidth) : 512u;
  const uint32_t h = ScreenHeight > 0 ? static_cast<uint32_t>(ScreenHeight) : 240u;
  const int32_t mx = static_cast<int32_t>(static_cast<uint32_t>(x) * 512u / w);
  const int32_t my = static_cast<int32_t>(static_cast<uint32_t>(y) * 240u / h);
  MouseClicked = 0;
  if (mx == MouseX && my == MouseY && button == MouseButton) {
    MouseMoved = 0;
  } else {
    MouseMoved = 1;
    MouseOverButton = 0;
    // The old button state is compared before it is overwritten below; a change from held to 0 is
    // the click.
    if (button == 0 && MouseButton != 0) {
      MouseClicked = 1;
      Log_Printf("Mouse Pos: %d,%d\n", MouseX, MouseY);
    }
  }
  MouseX = mx;
  MouseY = my;
  MouseButton = button;
}

bool Mouse_InRect(int x, int y, int width, int height) {
  return x <= MouseX && MouseX <= x + width && y <= MouseY && MouseY <= y + height;
}

bool Mouse_InCircle(int x, int y, int radius) {
  const int64_t dx = MouseX - x, dy = MouseY - y;
  // The circle's edge is outside: radius 5 with offsets 3 and 4 gives 25 > 25, a miss. Squaring
  // hides the sign, so a radius of 0 or less is refused separately.
  return int64_t{radius} * radius > dx * dx + dy * dy && radius > 0;
}

void Mouse_LoadCursors() {
  MouseHover = 1;
  MainMenuQuitClicked = 0;
  for (int i = 0; i < 2; i++) {
    // Pictures already loaded are kept, so repeated calls do not leak them. This path also skips
    // switching the cursor on, which is why Mouse_SetPauseCursor sets the flag itself.
    if (MouseCursors[i]) continue;
    if (!FileIO_Exists(CursorFiles[i])) {
      Log_Printf("Error: %s not found\n", CursorFiles[i]);
      continue;
    }
    MouseCursors[i] = new CBmpImage(CursorFiles[i], 1, 0, 0);
    MouseCursorOn = 1;
  }
  LoadStartClicked = 0;
}

void Mouse_FreeCursors() {
  for (CBmpImage*& cursor : MouseCursors) {
    delete cursor;
    // The null lets a later Mouse_LoadCursors load the picture again.
    cursor = nullptr;
  }
  MouseCursorOn = 0;
}

void Mouse_DrawCursor() {
  if (!MouseCursorOn || !MouseCursors[0] || MouseSteering) return;
  CBmpImage* cursor = MouseOverButton && MouseCursors[1] ? MouseCursors[1] : MouseCursors[0];
  cursor->Draw(MouseX, MouseY, 0);
}

void Mouse_SetPauseCursor(int paused) {
  if (paused) {
    Log_Printf("------PAUSE-------\n");
    Mouse_LoadCursors();
    MouseCursorOn = 1;
  } else {
    MouseCursorOn = 0;
  }
}

const char* Mouse_MapPromptBitmap(const char* consolePicture) {
  const char* pc = consolePicture;
  if (!consolePicture) return pc;
  for (const SPromptRow* row = PromptTable; row->console; row++)
    if (strcasecmp(row->console, consolePicture) == 0) pc = row->pc;
  return pc;
}

const char* Mouse_MapPromptText(const char*) { return " "; }

uint16_t Mouse_PromptPadMask(const char* pcPicture) {
  uint16_t mask = 0;
  if (!pcPicture) return mask;
  // Rows can share a PC picture and the last one wins: KzoselectA.bmp gives left and right
  // together, not right alone.
  for (const SPromptRow* row = PromptTable; row->console; row++)
    if (strcasecmp(row->pc, pcPicture) == 0) mask = row->mask;
  return mask;
}

void Mouse_PrintPressEnter() {
  Mess_SetJustify(0);
  Mess_SetScale(192);
  Mess_SetColour(150, 100, 25);
  Mess_Print(256, 222, "Press ENTER to continue");
}

bool Mouse_TestStartBar() {
  if (!Mouse_InRect(0, 220, 512, 20)) return false;
  MouseOverButton = 1;
  // Tests the held state, not the click, so cross is injected on each call while the button stays
  // down over the bar.
  if (MouseButton) {
    LoadStartClicked = 1;
    PcInput_InjectPadBits(PADBIT_CROSS);
  }
  return true;
}

bool ParkEditor_MouseHit() {
  if (MouseSteering) {
    if (MouseButton && !MouseClicked) {
      const POINT& at = LastCursor;
      uint16_t bits = 0;
      // One pixel either way counts as no motion. With the reference at 320, x 321 gives nothing
      // and 322 gives right.
      if (at.x < DragReference.x - 1) bits |= PADBIT_LEFT;
      if (at.x > DragReference.x + 1) bits |= PADBIT_RIGHT;
      if (at.y < DragReference.y - 1) bits |= PADBIT_UP;
      if (at.y > DragReference.y + 1) bits |= PADBIT_DOWN;
      if (bits) {
        // Cursor and reference return to the same point together, so the next call measures only
        // new motion.
        PcInput_SetCursorPos(320, 240);
        DragReference = {320, 240};
        PcInput_InjectPadBits(bits);
      }
    } else {
      MouseSteering = 0;
      DragReference = LastCursor;
      PcInput_SetCursorPos(320, 240);
    }
    return false;
  }
  if (MouseClicked && Mouse_InRect(13, 10, 180, 35))
    PcInput_InjectPadBits(MouseY < 30 ? PADBIT_L1 : PADBIT_L2);
  else if (MouseClicked && Mouse_InRect(290, 10, 180, 35))
    PcInput_InjectPadBits(MouseY < 30 ? PADBIT_R1 : PADBIT_R2);
  else if (MouseButton && Mouse_InRect(64, 64, 360, 124)) {
    MouseSteering = 1;
    // Dragging starts from where the cursor is, so no direction is sent until it moves.
    DragReference = LastCursor;
  }
  return false;
}
