// The Windows entry: the window, the message pump, start-up and shutdown.
#pragma once
#include <cstdint>

#include "platform/win32/win32.h"

// The pump's result while no quit message has been taken.
constexpr int WINMAIN_PUMP_RUNNING = 117;

extern HWND MainWindow;
extern LPSTR CommandLine;
// 0 from the end of start-up, 1 once the orderly shutdown begins (read by the texture table).
extern uint8_t ShuttingDown;

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
int WINMAIN_PumpMessages();
LRESULT CALLBACK WINMAIN_WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void WINMAIN_ShutDown();
LONG WINMAIN_ReportException(EXCEPTION_POINTERS* exception);
LONG WINMAIN_ExceptionFilter(EXCEPTION_POINTERS* exception);
void WINMAIN_StartupHook(LPSTR commandLine, HINSTANCE instance);
void WINMAIN_PostInitHook();
// For a game that closes the window and then ends the process itself (the closing screen's
// web areas): from now on a close of the window no longer ends the process at once.
void WINMAIN_LeaveGame();

// Test seams. The step hook (unset in the program) is called with the number of each start-up
// step (1 to 11) just before it runs; step 10 runs the game entry (GameMain); the window
// procedure's default processing is DefWindowProcA.
extern void (*WinMain_StepHook)(int step);
extern int (*WinMain_GameEntry)();
extern LRESULT (*WinMain_DefWindowProc)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
