/*
 * Brings the program up in a fixed order, from the window through sound, input and Direct3D to the
 * timer and network, runs the game entry, then takes everything down again. Posted messages reach
 * WINMAIN_WindowProc through WINMAIN_PumpMessages, and start-up checks the pump's result twice so
 * that a quit can end it early. A window close and a normal end of the game meet in the WM_CLOSE
 * case, where GameRunning decides whether the process ends on the spot. A fault in the game entry
 * goes to the exception filter, which logs it and passes it on.
 */
#include "Pc/winmain.h"

#include <cfenv>
#include <cstdio>

#include "Pc/d3dfunc.h"
#include "Pc/d3dpoly.h"
#include "Pc/display.h"
#include "Pc/hostfile.h"
#include "Pc/log.h"
#include "Pc/movie.h"
#include "Pc/options.h"
#include "Pc/pcinput.h"
#include "Pc/soundlib.h"
#include "Pc/texture.h"
#include "Pc/timer.h"
#include "core/gamemain.h"
#include "core/memory.h"
#include "core/music.h"
#include "modes/netgame.h"
#include "platform/win32/guard.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"
#include "render/ordertable.h"

HWND MainWindow;
LPSTR CommandLine;
uint8_t ShuttingDown;

void (*WinMain_StepHook)(int step);
int (*WinMain_GameEntry)() = GameMain;
LRESULT (*WinMain_DefWindowProc)(HWND, UINT, WPARAM, LPARAM) = DefWindowProcA;

namespace {

// Set while the game entry runs: a close of the window then ends the process once the
// close handling has released everything, since the game's loops would run on into the
// freed pool.
bool GameRunning;

void Step(int step) {
  if (WinMain_StepHook) WinMain_StepHook(step);
}

}  // namespace

void WINMAIN_StartupHook(LPSTR, HINSTANCE) {}
void WINMAIN_PostInitHook() {}
void WINMAIN_LeaveGame() { GameRunning = false; }

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
  Step(1);
  WNDCLASSA windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = WINMAIN_WindowProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(101));
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = "Quarvel";
  if (!RegisterClassA(&windowClass)) return -1;

  Step(2);
  CommandLine = commandLine;
  WINMAIN_StartupHook(commandLine, instance);

  Step(3);
  PCinit();

  Step(4);
  PcSys_BuildOptionsFilePath();
  PcSys_LoadOptions();
  PcSys_SaveOptions();

  Step(5);
  // The window has to exist before step 6, because sound, input and DirectDraw are all given its
  // handle.
  MainWindow = CreateWindowExA(0, "Quarvel", "Quarvel",
                               WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                               0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                               nullptr, nullptr, instance, nullptr);
  ShowWindow(MainWindow, showCommand);
  UpdateWindow(MainWindow);
  SetFocus(MainWindow);
  SetCursor(nullptr);
  ShowCursor(FALSE);
  WINMAIN_PumpMessages();

  Step(6);
  Soundlib_Init(MainWindow);
  InitDirectInput(MainWindow, instance);
  WINMAIN_InitDirectDraw(MainWindow);
  WINMAIN_InitDirect3D(1);

  Step(7);
  // A quit taken here means there is no window left to play in, so its exit code becomes the
  // program's result instead of the game starting.
  int pump = WINMAIN_PumpMessages();
  if (pump != WINMAIN_PUMP_RUNNING) {
    D3dfunc_ReleaseAll(1);
    return pump;
  }

  Step(8);
  D3dfunc_ClearBuffers();
  Log_Printf("DirectX and Direct3D Are Up\r\n");
  D3dpoly_Init();
  ChooseTextureFormat();
  D3DTIMER_Init();
  NETGAME_Init(instance);
  WINMAIN_PostInitHook();
  ShuttingDown = 0;
  PcInput_SetKeyPreset(1);

  Step(9);
  pump = WINMAIN_PumpMessages();
  if (pump != WINMAIN_PUMP_RUNNING) {
    D3dfunc_ReleaseAll(1);
    return pump;
  }

  Step(10);
  GameRunning = true;
  Win32_RunGuarded(WinMain_GameEntry, WINMAIN_ExceptionFilter);
  // Cleared before the WM_CLOSE below is handled; otherwise that close would end the process
  // inside the window procedure and WinMain would never return.
  GameRunning = false;

  Step(11);
  PCunloadPack();
  ShuttingDown = 1;
  WINMAIN_ShutDown();
  // The close is only queued here and handled by the pump below. It runs WINMAIN_ShutDown a second
  // time, so whatever that calls must bear repeating, as D3DTIMER_Shutdown does by clearing its
  // event id.
  PostMessageA(MainWindow, WM_CLOSE, 0, 0);
  WINMAIN_PumpMessages();
  return 0;
}

int WINMAIN_PumpMessages() {
  MSG message;
  // Peeking without removing keeps GetMessageA from blocking on an empty queue. GetMessageA
  // returns 0 for WM_QUIT, whose code is then the result; a quit code of 117 would look like
  // WINMAIN_PUMP_RUNNING, but WM_DESTROY posts 0.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
    if (!GetMessageA(&message, nullptr, 0, 0)) return int(message.wParam);
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return WINMAIN_PUMP_RUNNING;
}

LRESULT CALLBACK WINMAIN_WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_SIZE:
      return 0;
    case WM_CLOSE: {
      PCunloadPack();
      WINMAIN_ShutDown();
      Mem_DestroyPool();
      // Default handling destroys the window, which sends WM_DESTROY and so queues the quit
      // message before this call returns.
      LRESULT result = WinMain_DefWindowProc(window, message, wParam, lParam);
      // Closed in the middle of play: everything is released and the pool is gone, so no
      // game code may run on. The process ends here, as after a normal quit.
      if (GameRunning) ExitProcess(0);
      return result;
    }
    case WM_ACTIVATEAPP:
      // wParam is non-zero when the program becomes the active one; surfaces can be lost while
      // another program has the screen.
      if (wParam == 1 || wParam == 2) D3dfunc_RestoreSurfaces();
      return 0;
    case WM_KEYDOWN:
      PcInput_OnKeyDown(int(wParam));
      // PcInput_OnKeyDown has already seen the key; returning 0 for these only withholds them from
      // the default processing.
      switch (wParam) {
        case VK_SHIFT:
        case VK_CONTROL:
        case VK_MENU:
        case VK_LWIN:
        case VK_RWIN:
        case VK_APPS:
        case VK_F10:
          return 0;
        default:
          break;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      PcInput_OnMouseButton(message);
      break;
    default:
      break;
  }
  return WinMain_DefWindowProc(window, message, wParam, lParam);
}

void WINMAIN_ShutDown() {
  Log_Printf("WINMAIN_ShutDown \n");
  NETGAME_Close();
  D3DTIMER_Shutdown();
  PcInput_Release();
  PCMOVIE_CloseFMV();
  PCMOVIE_StopMusic();
  D3dfunc_ReleaseAll(1);
}

// Runs inside the fault handler: only async-signal-safe calls, text built by hand.
LONG WINMAIN_ReportException(EXCEPTION_POINTERS* exception) {
  // On the stack, as a fault handler must not allocate. The longest text, with two addresses of 16
  // digits, takes 23 + 16 + 3 + 16 + 3 = 61 bytes including the final zero.
  char line[128];
  // A primitive pointer past the buffer's end is logged first, since the overrun may explain the
  // fault; a pointer exactly at the end is not reported.
  if (uintptr_t(pNextPrim) > uintptr_t(GPolyBufferEnd)) {
    char* p = line;
    for (const char* s = "\t\tToo Many Polygons... "; *s;) *p++ = *s++;
    p = Log_FormatHex(p, uintptr_t(pNextPrim), 8);
    for (const char* s = " > "; *s;) *p++ = *s++;
    p = Log_FormatHex(p, uintptr_t(GPolyBufferEnd), 8);
    *p++ = '\r';
    *p++ = '\n';
    *p = 0;
    Log_WriteSignalSafe(line);
  }
  // Without a record the code and address are both logged as 0, and the switch takes its default
  // case.
  const EXCEPTION_RECORD* record = exception ? exception->ExceptionRecord : nullptr;
  DWORD code = record ? record->ExceptionCode : 0;
  {
    char* p = line;
    for (const char* s = "Exception "; *s;) *p++ = *s++;
    p = Log_FormatHex(p, code, 1);
    for (const char* s = " at "; *s;) *p++ = *s++;
    p = Log_FormatHex(p, record ? uintptr_t(record->ExceptionAddress) : 0, 1);
    for (const char* s = " :"; *s;) *p++ = *s++;
    *p = 0;
    // No line end yet: each case of the switch below finishes this line.
    Log_WriteSignalSafe(line);
  }
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
      Log_WriteSignalSafe("Access Violation\n");
      break;
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
      feclearexcept(FE_ALL_EXCEPT);
      Log_WriteSignalSafe("floating-point ");
      Log_WriteSignalSafe("Divide by 0\n");
      break;
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      Log_WriteSignalSafe("Divide by 0\n");
      break;
    default:
      Log_WriteSignalSafe("\n");
      break;
  }
  // The fault is only logged, not handled: the search goes on to the next handler, and the game is
  // not resumed.
  return EXCEPTION_CONTINUE_SEARCH;
}

LONG WINMAIN_ExceptionFilter(EXCEPTION_POINTERS* exception) {
  return WINMAIN_ReportException(exception);
}
