/*
 * Shows the closing picture and acts on the player's choice. The screen function converts the area
 * and bar tables once, loads the picture into a sprite, waits for the quit key to come up and then
 * tests the mouse against the converted areas in every frame. Area 0 lets the frame finish and
 * returns to the caller, while a web area hands over to the shell helper, which ends the process.
 */
#include "Pc/endscreen.h"

#include <cstdint>
#include <cstdio>

#include "Pc/log.h"
#include "Pc/pcinput.h"
#include "Pc/psxlib.h"
#include "Pc/sprite.h"
#include "Pc/timer.h"
#include "Pc/winmain.h"
#include "core/fileio.h"
#include "core/gamemain.h"
#include "core/memory.h"
#include "core/pad.h"
#include "core/spool.h"
#include "frontend/mouse.h"
#include "platform/win32/process.h"
#include "platform/win32/shell.h"
#include "platform/win32/window.h"
#include "render/dbuffer.h"
#include "render/palette.h"
#include "render/rect.h"

const SDemoEndRect DemoEndAreas[DEMOEND_AREAS] = {
    {564, 424, 94, 32}, {16, 119, 156, 60}, {14, 195, 161, 80}, {23, 289, 143, 93}, {15, 406, 159, 45},
};
// Bar i belongs to area i + 1: it has that area's x and width and starts 5 below its lower edge,
// so area 1 (119 + 60) has its bar at 184.
const SDemoEndRect DemoEndBars[DEMOEND_AREAS - 1] = {
    {16, 184, 156, 2}, {14, 280, 161, 2}, {23, 387, 143, 2}, {15, 456, 159, 2},
};
char DemoEndWebAddresses[DEMOEND_AREAS - 1][DEMOEND_WEB_ADDRESS_SIZE] = {
    "https://studio.example.com/",
    "https://publisher.example.com/",
    "https://boards.example.com/",
    "https://soundtrack.example.com/",
};

void (*PcSys_DemoEndFrameHook)(int frame);

// The bar {16, 184, 156, 2} becomes {12, 92, 124, 1}; a source height of 1 would truncate to 0.
SDemoEndRect PcSys_DemoEndToScreen(const SDemoEndRect& r) {
  return {static_cast<int32_t>(r.x * 0.8), static_cast<int32_t>(r.y * 0.5), static_cast<int32_t>(r.w * 0.8),
          static_cast<int32_t>(r.h * 0.5)};
}

void PcSys_RunDemoEndScreen() {
  BackgroundColour = 0;
  Db_ApplyBackgroundColour();
  Spool_FreeUnusedTextures();
  Pal_FreeUnused();
  PsxStub_Sync();
  Pad_ClearPressed(&Pads[0]);
  Pad_ClearPressed(&Pads[1]);

  SDemoEndRect areas[DEMOEND_AREAS], bars[DEMOEND_AREAS - 1];
  for (int i = 0; i < DEMOEND_AREAS; i++) areas[i] = PcSys_DemoEndToScreen(DemoEndAreas[i]);
  for (int i = 0; i < DEMOEND_AREAS - 1; i++) bars[i] = PcSys_DemoEndToScreen(DemoEndBars[i]);

  auto* bmp = static_cast<uint8_t*>(FileIO_OpenLoad(DEMOEND_PICTURE, 1));
  auto* sprite = new D3DSprite(bmp, Mem_GetAllocSize(bmp), DEMOEND_PICTURE, 1);

  // The key that quit the menu must be let go first.
  GameRun_NewLoop();
  // A key still held would end the main loop on its first frame, before the picture is drawn.
  while (PcInput_IsKeyDown(DEMOEND_QUIT_KEY)) {
    GameRun_FrameStep();
    WINMAIN_PumpMessages();
    Pad_Update();
    if (GameRun_FrameLimitReached()) break;
  }

  GameRun_NewLoop();
  for (int frame = 0;; frame++) {
    GameRun_FrameStep();
    WINMAIN_PumpMessages();
    PcSys_UpdateTicksFromClock();
    D3DTIMER_UpdateFrameRate();
    // This exit comes before Db_BeginFrame, and area 0 just sets finished, so both leave the loop
    // with no frame half drawn.
    if (PcInput_IsKeyDown(DEMOEND_QUIT_KEY) || MouseExitRequest) break;
    GLastFrameTick = TotalVblanks;
    Db_BeginFrame();
    SetPolyBufferEnd();
    Pad_Update();
    if (PcSys_DemoEndFrameHook) PcSys_DemoEndFrameHook(frame);
    bool finished = false;
    if (MouseClicked) {
      for (int i = 0; i < DEMOEND_AREAS; i++) {
        const SDemoEndRect& a = areas[i];
        if (!Mouse_InRect(a.x, a.y, a.w, a.h)) continue;
        if (i == 0) {
          finished = true;
        } else {
          // The call below does not return, so the delete after the loop is not reached on this
          // path.
          delete sprite;
          PcSys_OpenWebPageAndExit(DemoEndWebAddresses[i - 1]);
        }
      }
    } else {
      for (int i = 1; i < DEMOEND_AREAS; i++) {
        const SDemoEndRect& a = areas[i];
        const SDemoEndRect& b = bars[i - 1];
        if (Mouse_InRect(a.x, a.y, a.w, a.h)) Gfx_AddFlatRect(b.x, b.y, b.w, b.h, 255, 255, 255);
      }
    }
    sprite->Draw(pDoubleBuffer->OT, 0, 0);
    Db_EndFrame();
    if (finished) break;
    // Whole-program runs: the frame limit leaves the screen as it leaves every frame loop.
    if (GameRun_FrameLimitReached()) break;
  }
  delete sprite;
}

void PcSys_OpenWebPageAndExit(const char* address) {
  // The close frees the pool: keep the address.
  char kept[DEMOEND_WEB_ADDRESS_SIZE];
  // A null address becomes an empty string, and a longer one is cut to 31 characters.
  snprintf(kept, sizeof(kept), "%s", address ? address : "");
  WINMAIN_LeaveGame();
  // PostMessageA just queues the close; the pump after it handles the message before the shell is
  // called.
  PostMessageA(MainWindow, WM_CLOSE, 0, 0);
  WINMAIN_PumpMessages();
  // The result is logged and nothing more: the process ends with 0 whether or not the address
  // could be opened.
  HINSTANCE result = ShellExecuteA(MainWindow, "open", kept, nullptr, nullptr, SW_SHOWNORMAL);
  Log_Printf("SHELL EXECUTE OUT: %i\r\n", static_cast<int>(reinterpret_cast<intptr_t>(result)));
  WINMAIN_PumpMessages();
  ExitProcess(0);
}
