/*
 * Provides Win32 windows, messages, focus and cursors on top of SDL. A class is registered first,
 * then CreateWindowExA makes windows of it. PeekMessageA pumps SDL, whose events EventToMessages
 * posts to one queue shared by all threads; GetMessageA takes messages from there and
 * DispatchMessageA runs the window's procedure. All of this shares one WindowState behind a mutex
 * that is not recursive, so the lock is released before a window procedure or another locking
 * function is called.
 */
#include "platform/win32/window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <strings.h>
#include <thread>
#include <vector>

#include "platform/win32/keymap.h"
#include "platform/win32/lasterror.h"
#include "platform/win32/sdlevents.h"
#include "platform/win32/sdlwindow.h"
#include "platform/win32/window_internal.h"

// The system's cursors, icons and stock objects are fixed objects; their handles point at them.
struct HICON__ {
  int resource;
};
struct HGDIOBJ__ {
  int object;
};

namespace {

// The name is held here as a copy; the name pointers inside info are cleared at registration and
// must not be read.
struct WindowClass {
  std::string name;
  WNDCLASSA info;
};

struct WindowState {
  // The queue and the window list: PostMessageA may be called from any thread.
  std::mutex mutex;
  std::vector<WindowClass> classes;
  std::vector<HWND> windows;
  std::deque<MSG> queue;
  // Quit is a flag and not a queue entry, so messages already posted can be delivered before it.
  bool quitPending = false;
  int quitCode = 0;
  HWND focus = nullptr;
  HCURSOR cursor = nullptr;
  // The cursor shows while this is 0 or more, so it starts out visible.
  int cursorCount = 0;
};

// The index is the id minus 32512; LoadCursorA and LoadIconA rely on these tables having no gaps.
HICON__ SystemCursors[] = {{32512}, {32513}, {32514}, {32515}};
HICON__ SystemIcons[] = {{32512}, {32513}, {32514}, {32515}, {32516}, {32517}};
HGDIOBJ__ StockObjects[20] = {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9},
                              {10}, {11}, {12}, {13}, {14}, {15}, {16}, {17}, {18}, {19}};

// Never destroyed: a message may still be posted while the process ends.
WindowState& State() {
  // A static local is initialised once, even when two threads get here first together.
  static WindowState* state = [] {
    auto* s = new WindowState;
    s->cursor = &SystemCursors[0];
    return s;
  }();
  return *state;
}

// The caller holds the mutex. The handle is only compared, not followed, so a stale one may be
// passed.
bool IsLive(const WindowState& s, HWND window) {
  return window && std::find(s.windows.begin(), s.windows.end(), window) != s.windows.end();
}

// The result points into s.classes, so it is valid only while the caller keeps the mutex. Names
// match without regard to case.
const WindowClass* FindClass(const WindowState& s, const char* name) {
  for (const WindowClass& c : s.classes)
    if (strcasecmp(c.name.c_str(), name) == 0) return &c;
  return nullptr;
}

// Before video runs this does nothing; the state is kept, and StartVideo applies it later.
void ApplyCursor() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  WindowState& s = State();
  bool visible;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    visible = s.cursorCount >= 0 && s.cursor != nullptr;
  }
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// The window an event belongs to: by its SDL window id, or the first window for an event
// that names none.
HWND WindowOfEvent(uint32_t windowId) {
  WindowState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.windows.empty()) return nullptr;
  if (windowId == 0) return s.windows.front();
  for (HWND w : s.windows)
    if (w->sdlWindow && SDL_GetWindowID(w->sdlWindow) == windowId) return w;
  return nullptr;
}

void EventToMessages(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      int vk = Win32_VirtualKeyFromSDL(event.key.keysym.sym, event.key.keysym.scancode);
      HWND w = WindowOfEvent(event.key.windowID);
      // lParam: a repeat count of 1, and bit 30 for a key that was already down.
      if (vk && w) PostMessageA(w, WM_KEYDOWN, WPARAM(vk), LPARAM(1 | (event.key.repeat ? 1 << 30 : 0)));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.button != SDL_BUTTON_LEFT) break;
      HWND w = WindowOfEvent(event.button.windowID);
      bool down = event.type == SDL_MOUSEBUTTONDOWN;
      if (w)
        PostMessageA(w, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? MK_LBUTTON : 0,
                     MAKELPARAM(event.button.x, event.button.y));
      break;
    }
    case SDL_WINDOWEVENT: {
      HWND w = WindowOfEvent(event.window.windowID);
      if (!w) break;
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) PostMessageA(w, WM_ACTIVATEAPP, TRUE, 0);
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) PostMessageA(w, WM_ACTIVATEAPP, FALSE, 0);
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) PostMessageA(w, WM_CLOSE, 0, 0);
      break;
    }
    case SDL_QUIT: {
      // A quit request (the last window closed, or an interrupt) closes every window.
      std::vector<HWND> windows;
      {
        // PostMessageA takes the same mutex, so the list is copied and the lock released before
        // posting. A window destroyed in between only makes its post fail.
        WindowState& s = State();
        std::lock_guard<std::mutex> lock(s.mutex);
        windows = s.windows;
      }
      for (HWND w : windows) PostMessageA(w, WM_CLOSE, 0, 0);
      break;
    }
    default:
      break;
  }
}

bool StartVideo() {
  // Set before the early return, so events are translated even when other code has started video.
  Win32_EventToMessages = EventToMessages;
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  ApplyCursor();
  return true;
}

// Copies the pointer out so that the caller can run the procedure without the lock; the procedure
// may well call back into these functions.
WNDPROC ProcOf(HWND window) {
  WindowState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return IsLive(s, window) ? window->windowProc : nullptr;
}

// A null window matches every message, and 0 to 0 means no range. Otherwise both ends count:
// 0x0200 to 0x0208 takes WM_MOUSEMOVE through WM_MBUTTONUP.
bool Matches(const MSG& m, HWND window, UINT filterMin, UINT filterMax) {
  if (window && m.hwnd != window) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return m.message >= filterMin && m.message <= filterMax;
}

}  // namespace

SDL_Window* Win32_GetSDLWindow(HWND window) {
  WindowState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return IsLive(s, window) ? window->sdlWindow : nullptr;
}

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
  Win32_EventToMessages = EventToMessages;
  if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName ||
      !windowClass->lpszClassName[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WindowState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (FindClass(s, windowClass->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  WindowClass c{windowClass->lpszClassName, *windowClass};
  c.info.lpszClassName = nullptr;  // the caller's text need not outlive the call
  c.info.lpszMenuName = nullptr;
  s.classes.push_back(std::move(c));
  // The size is read after the push, hence the minus 1: the first class gets 0xC000.
  return ATOM(0xC000 + s.classes.size() - 1);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  WindowState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!className) return FALSE;
  for (auto it = s.classes.begin(); it != s.classes.end(); ++it) {
    if (strcasecmp(it->name.c_str(), className) != 0) continue;
    // A class cannot go while a window made from it still exists.
    for (HWND w : s.windows)
      if (strcasecmp(w->className.c_str(), className) == 0) return FALSE;
    s.classes.erase(it);
    return TRUE;
  }
  SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
  return FALSE;
}

HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND, HMENU, HINSTANCE, LPVOID param) {
  // Taken from the class under the lock and kept in the window, because the class list may change
  // once the lock is released.
  WNDPROC proc = nullptr;
  {
    WindowState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    const WindowClass* c = className ? FindClass(s, className) : nullptr;
    if (!c) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    proc = c->info.lpfnWndProc;
  }
  if (!StartVideo()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Uint32 flags = (style & WS_VISIBLE) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  // Without the full caption mask, as for a plain WS_POPUP, the window has no border.
  if ((style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
  if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  const char* title = windowName ? windowName : "";
  width = std::max(width, 1);
  height = std::max(height, 1);
  // Made for OpenGL so that the display device can draw into it; a video driver without
  // OpenGL still gets its window.
  SDL_Window* sdlWindow = SDL_CreateWindow(title, x, y, width, height, flags | SDL_WINDOW_OPENGL);
  if (!sdlWindow) sdlWindow = SDL_CreateWindow(title, x, y, width, height, flags);
  if (!sdlWindow) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  HWND window = new HWND__;
  window->sdlWindow = sdlWindow;
  window->windowProc = proc;
  window->className = className;
  window->style = style;
  {
    WindowState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Listed before WM_CREATE is sent, because SendMessageA reaches only windows in the list.
    s.windows.push_back(window);
  }
  // WM_CREATE carries param itself as its lParam. An answer of -1 refuses the window, which then
  // still receives WM_DESTROY on its way out.
  if (SendMessageA(window, WM_CREATE, 0, LPARAM(param)) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  return window;
}

BOOL DestroyWindow(HWND window) {
  WindowState& s = State();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // The flag stops a second DestroyWindow, for example from the WM_DESTROY handler, which would
    // otherwise recurse and free the window twice.
    if (!IsLive(s, window) || window->destroying) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    window->destroying = true;
  }
  // Sent while the window is still listed and its SDL window exists, so the handler can use both.
  SendMessageA(window, WM_DESTROY, 0, 0);
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.windows.erase(std::find(s.windows.begin(), s.windows.end(), window));
    // Messages still waiting for this window go too, so that none is delivered with a freed
    // handle.
    s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(),
                                 [window](const MSG& m) { return m.hwnd == window; }),
                  s.queue.end());
    if (s.focus == window) s.focus = nullptr;
  }
  // Freed only after leaving the list, when lookups no longer find it.
  if (window->sdlWindow) SDL_DestroyWindow(window->sdlWindow);
  delete window;
  return TRUE;
}

BOOL IsWindow(HWND window) {
  WindowState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return IsLive(s, window);
}

BOOL ShowWindow(HWND window, int showCommand) {
  SDL_Window* w = Win32_GetSDLWindow(window);
  if (!w) return FALSE;
  // The result is the visibility before the call, not success.
  BOOL wasVisible = (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) ? TRUE : FALSE;
  switch (showCommand) {
    case SW_HIDE: SDL_HideWindow(w); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: SDL_MinimizeWindow(w); break;
    case SW_SHOWMAXIMIZED: SDL_ShowWindow(w); SDL_MaximizeWindow(w); break;
    default: SDL_ShowWindow(w); break;
  }
  return wasVisible;
}

// Nothing is painted and no WM_PAINT is sent; the answer only tells whether the window exists.
BOOL UpdateWindow(HWND window) { return IsWindow(window); }

// Null clears the focus. A null result can mean an error or simply that no window had the focus
// before.
HWND SetFocus(HWND window) {
  WindowState& s = State();
  HWND previous;
  SDL_Window* w = nullptr;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (window && !IsLive(s, window)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    previous = s.focus;
    s.focus = window;
    if (window) w = window->sdlWindow;
  }
  if (w) SDL_RaiseWindow(w);
  return previous;
}

HWND GetFocus() {
  WindowState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.focus;
}

HCURSOR SetCursor(HCURSOR cursor) {
  WindowState& s = State();
  HCURSOR previous;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    previous = s.cursor;
    s.cursor = cursor;
  }
  ApplyCursor();
  return previous;
}

int ShowCursor(BOOL show) {
  WindowState& s = State();
  int count;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // Calls add up: two hides from 0 give -2, one show gives -1 and stays hidden, the second gives
    // 0 and shows the cursor again.
    count = s.cursorCount += show ? 1 : -1;
  }
  ApplyCursor();
  return count;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  uintptr_t id = uintptr_t(name);
  // The name is used as a number here: ids 32512 to 32517 give entries 0 to 5.
  if (!instance && id >= 32512 && id <= 32517) return &SystemIcons[id - 32512];
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  uintptr_t id = uintptr_t(name);
  if (!instance && id >= 32512 && id <= 32515) return &SystemCursors[id - 32512];
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

HGDIOBJ GetStockObject(int object) {
  if (object < 0 || object >= int(sizeof(StockObjects) / sizeof(StockObjects[0]))) return nullptr;
  return &StockObjects[object];
}

int GetSystemMetrics(int index) {
  if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
  // The size may be asked for before any window exists, so this call can be what starts video.
  if (!StartVideo()) return 0;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
  return index == SM_CXSCREEN ? mode.w : mode.h;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // A null window is accepted; such a message can be fetched, but DispatchMessageA ignores it.
  if (window && !IsLive(s, window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  MSG m{};
  m.hwnd = window;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = SDL_GetTicks();
  s.queue.push_back(m);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  WindowState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // A second call before delivery replaces the code; there is still just one WM_QUIT.
  s.quitPending = true;
  s.quitCode = exitCode;
}

BOOL PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  // Must run before the lock is taken: translating events calls PostMessageA, which takes the same
  // mutex.
  Win32_PumpSDLEvents();
  WindowState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
    if (!Matches(*it, window, filterMin, filterMax)) continue;
    if (message) *message = *it;
    // The message was copied above, and returning at once avoids using the iterator that erase has
    // made invalid.
    if (removeFlags & PM_REMOVE) s.queue.erase(it);
    return TRUE;
  }
  // The window filter does not hold back WM_QUIT, but the range does: with 0x0200 to 0x0208 it
  // stays pending, being 0x0012.
  bool quitWanted = (filterMin == 0 && filterMax == 0) || (WM_QUIT >= filterMin && WM_QUIT <= filterMax);
  if (s.quitPending && quitWanted) {
    if (message) {
      *message = MSG{};
      message->message = WM_QUIT;
      message->wParam = WPARAM(s.quitCode);
      message->time = SDL_GetTicks();
    }
    // Without PM_REMOVE the flag stays, and the next call reports the quit again.
    if (removeFlags & PM_REMOVE) s.quitPending = false;
    return TRUE;
  }
  return FALSE;
}

BOOL GetMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax) {
  MSG taken;
  for (;;) {
    if (PeekMessageA(&taken, window, filterMin, filterMax, PM_REMOVE)) break;
    // An SDL event ends the wait early and, with a null pointer, stays queued for the next pump. A
    // message posted by another thread wakes nothing; it is found on the next round, after about
    // 10 ms at most.
    if (SDL_WasInit(SDL_INIT_EVENTS))
      SDL_WaitEventTimeout(nullptr, 10);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (message) *message = taken;
  // FALSE on WM_QUIT ends the caller's message loop; the message is filled in all the same, with
  // the exit code in wParam.
  return taken.message != WM_QUIT;
}

// No WM_CHAR is made from key messages.
BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* message) {
  if (!message || !message->hwnd) return 0;
  WNDPROC proc = ProcOf(message->hwnd);
  // The window may have been destroyed since the message was taken; it then has no procedure and
  // the result is 0.
  return proc ? proc(message->hwnd, message->message, message->wParam, message->lParam) : 0;
}

// Runs the procedure at once on the calling thread, past the queue. A result of 0 may also mean a
// dead window, which sets the last error.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = ProcOf(window);
  if (!proc) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return proc(window, message, wParam, lParam);
}

// Closing destroys the window but posts no quit; the program's own procedure has to call
// PostQuitMessage. The handle is no longer valid afterwards.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM) {
  if (message == WM_CLOSE) DestroyWindow(window);
  return 0;
}
