// Window classes, the one game window, the cursor and the thread's message queue.
// Messages come from SDL's events: key-downs (Windows virtual keys), the left mouse button,
// focus as WM_ACTIVATEAPP and the window's close (or a quit request) as WM_CLOSE.
#pragma once
#include "platform/win32/win32.h"

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

#define MK_LBUTTON 0x0001
#define WHITE_BRUSH 0
#define NULL_BRUSH 5
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MINIMIZE 6

#define MAKELPARAM(low, high) ((LPARAM)(DWORD)(((WORD)(low)) | (((DWORD)(WORD)(high)) << 16)))
#define LOWORD(value) ((WORD)(((DWORD)(value)) & 0xFFFF))
#define HIWORD(value) ((WORD)((((DWORD)(value)) >> 16) & 0xFFFF))

ATOM RegisterClassA(const WNDCLASSA* windowClass);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);

// Makes an SDL window (video is started on first use). The window is made for OpenGL so
// that the display device can draw into it; sends WM_CREATE before returning.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);
// Sends WM_DESTROY, closes the SDL window and drops the window's waiting messages.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL ShowWindow(HWND window, int showCommand);
BOOL UpdateWindow(HWND window);
HWND SetFocus(HWND window);
HWND GetFocus();

// The cursor shows while the display count is not negative and a cursor is set.
HCURSOR SetCursor(HCURSOR cursor);
int ShowCursor(BOOL show);
// No icon resources are built into the program: always null.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
// The system cursors (null instance); null for a resource of the program.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HGDIOBJ GetStockObject(int object);
// SM_CXSCREEN and SM_CYSCREEN from the desktop's display mode; 0 when video is unavailable.
int GetSystemMetrics(int index);

// The message queue of the (single) game thread. PeekMessageA and GetMessageA first turn
// SDL's waiting events into messages. WM_QUIT is taken once no other message matches.
BOOL PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL GetMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax);
// No character messages are made here: returns FALSE.
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageA(const MSG* message);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Default processing: WM_CLOSE destroys the window; everything else returns 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
