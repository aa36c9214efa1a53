/*
 * Drives a Win32-style window, message queue, cursor and key table built on SDL, and checks them
 * both through the Win32 calls and through SDL's own queries. The window procedure used here
 * records what it receives in the shared Messages vector and then hands it to the default
 * procedure. Drain takes waiting messages without dispatching them, so Messages shows what reached
 * the procedure and Drain what was still queued. Input is simulated by pushing SDL events and
 * reading back the messages they turn into.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "platform/win32/keymap.h"
#include "platform/win32/lasterror.h"
#include "platform/win32/sdlevents.h"
#include "platform/win32/sdlwindow.h"
#include "platform/win32/window.h"

// Each test runs in its own process, so classes and windows start fresh.
namespace {

struct Seen {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Creating a window already records WM_CREATE here, so tests that count later messages clear it
// first.
std::vector<Seen> Messages;

// Records before the default handling runs, so a message sent from inside that handling lands
// after the one that caused it: WM_CLOSE, then WM_DESTROY.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Messages.push_back({window, message, wParam, lParam});
  return DefWindowProcA(window, message, wParam, lParam);
}

// The default style leaves out WS_VISIBLE; the SDL event test asks for a visible window instead.
HWND MakeWindow(DWORD style = WS_CAPTION) {
  WNDCLASSA c{};
  c.lpfnWndProc = RecordingProc;
  c.lpszClassName = "Test";
  RegisterClassA(&c);
  return CreateWindowExA(0, "Test", "Test", style, 0, 0, 320, 200, nullptr, nullptr, nullptr, nullptr);
}

// Takes every waiting message without dispatching it.
std::vector<MSG> Drain() {
  // The null window and the 0, 0 range switch filtering off, so messages for any window, or for
  // none, are taken.
  std::vector<MSG> out;
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) out.push_back(m);
  return out;
}

// The event carries no window id, and the scancode stays unknown unless given, so the translation
// has to work from the key code.
void PushKey(SDL_Keycode key, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = scancode;
  SDL_PushEvent(&e);
}

}  // namespace

TEST(Win32Window, ClassesAndTheWindow) {
  WNDCLASSA c{};
  c.lpfnWndProc = RecordingProc;
  c.lpszClassName = "Quarvel";
  c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  c.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  EXPECT_NE(c.hCursor, nullptr);
  EXPECT_NE(c.hbrBackground, nullptr);
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(101)), nullptr);  // no icon resources here
  ATOM atom = RegisterClassA(&c);
  EXPECT_NE(atom, 0);
  EXPECT_EQ(RegisterClassA(&c), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
  c.lpszClassName = "QUARVEL";  // class names ignore case
  EXPECT_EQ(RegisterClassA(&c), 0);
  EXPECT_EQ(CreateWindowExA(0, "Missing", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS));

  int width = GetSystemMetrics(SM_CXSCREEN);
  int height = GetSystemMetrics(SM_CYSCREEN);
  ASSERT_GT(width, 0);
  ASSERT_GT(height, 0);
  // The expected screen size comes from SDL's desktop mode for display 0, not from a fixed number.
  SDL_DisplayMode desktop;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  EXPECT_EQ(width, desktop.w);
  EXPECT_EQ(height, desktop.h);

  HWND window = CreateWindowExA(0, "quarvel", "Quarvel",
                                WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                                0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // No message has been pumped yet, so WM_CREATE must have reached the procedure directly, before
  // CreateWindowExA returned. It is also the only message, even for a visible window.
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].message, UINT(WM_CREATE));
  SDL_Window* sdl = Win32_GetSDLWindow(window);
  ASSERT_NE(sdl, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(sdl), "Quarvel");
  int w = 0, h = 0;
  SDL_GetWindowSize(sdl, &w, &h);
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
  EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN);
  EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL);
  EXPECT_EQ(UnregisterClassA("Quarvel", nullptr), FALSE);  // still in use

  // SetFocus returns the window that had the focus before, and here there was none.
  EXPECT_EQ(SetFocus(window), nullptr);
  EXPECT_EQ(GetFocus(), window);
  EXPECT_TRUE(UpdateWindow(window));
  // The cursor shows while the count is not negative and a cursor is set.
  EXPECT_NE(SetCursor(nullptr), nullptr);
  // The count is still 0 at this point, so the missing cursor alone hides the pointer.
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  // ShowCursor returns the new count. At -1, setting a cursor again is not enough to show it;
  // raising the count back to 0 is.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  SetCursor(c.hCursor);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

  // Destroying the window clears the focus and the SDL lookup, and releases the class, which could
  // not be unregistered while the window lived.
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(Win32_GetSDLWindow(window), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_TRUE(UnregisterClassA("Quarvel", nullptr));
}

TEST(Win32Window, QueueOrderFiltersAndQuit) {
  HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  Drain();
  // The quit is requested ahead of both posts, so a plain first-in, first-out queue would fail
  // this test.
  PostQuitMessage(7);
  EXPECT_TRUE(PostMessageA(window, WM_USER, 1, 2));
  EXPECT_TRUE(PostMessageA(nullptr, WM_USER + 1, 3, 4));
  MSG m;
  // A peek without removing leaves the message first in line.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, UINT(WM_USER));
  // With equal bounds the filter skips the WM_USER in front and leaves it in place; the later
  // GetMessageA still finds it first.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 1, WM_USER + 1, PM_NOREMOVE));
  EXPECT_EQ(m.message, UINT(WM_USER + 1));
  EXPECT_EQ(m.hwnd, nullptr);
  // The pending quit must not be handed out in place of a key message.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
  // The quit comes once everything posted before it has been taken.
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.hwnd, window);
  EXPECT_EQ(m.message, UINT(WM_USER));
  EXPECT_EQ(m.wParam, 1u);
  EXPECT_EQ(m.lParam, 2);
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, UINT(WM_USER + 1));
  // Zero is what ends a usual message loop. The message is still filled in, with the exit code in
  // wParam, and the quit is delivered only once.
  EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, UINT(WM_QUIT));
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));

  // Dispatch calls the class's procedure; translation makes no character messages.
  Messages.clear();
  PostMessageA(window, WM_KEYDOWN, 'A', 1);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(TranslateMessage(&m));
  DispatchMessageA(&m);
  // Peeking does not call the procedure, so the single entry comes from DispatchMessageA.
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].message, UINT(WM_KEYDOWN));
  EXPECT_EQ(Messages[0].wParam, WPARAM('A'));
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST(Win32Window, DefaultCloseDestroysTheWindowAndDropsItsMessages) {
  HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  Drain();
  Messages.clear();
  // Left waiting so that the destruction has something to discard: it never reaches Messages, and
  // the queue is empty afterwards.
  PostMessageA(window, WM_USER, 0, 0);
  // SendMessageA calls the procedure at once, ahead of the waiting WM_USER. Both WM_CLOSE and the
  // WM_DESTROY it leads to are recorded before it returns.
  EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 0);
  ASSERT_EQ(Messages.size(), 2u);
  EXPECT_EQ(Messages[0].message, UINT(WM_CLOSE));
  EXPECT_EQ(Messages[1].message, UINT(WM_DESTROY));
  EXPECT_FALSE(IsWindow(window));
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_FALSE(DestroyWindow(window));
}

TEST(Win32Window, SDLEventsBecomeMessages) {
  HWND window = MakeWindow(WS_VISIBLE | WS_CAPTION);
  ASSERT_NE(window, nullptr);
  Drain();
  // Static because a lambda without captures can still reach it.
  static int listened;
  Win32_AddEventListener([](const SDL_Event& e, void*) { listened += e.type == SDL_KEYDOWN; }, nullptr);

  PushKey(SDLK_a);
  PushKey(SDLK_LSHIFT);
  PushKey(SDLK_RALT);
  PushKey(SDLK_F10);
  PushKey(SDLK_RGUI);
  PushKey(SDLK_APPLICATION);
  PushKey(SDLK_UNKNOWN);  // no virtual key: no message
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 30;
  e.button.y = 40;
  SDL_PushEvent(&e);
  e.button.button = SDL_BUTTON_RIGHT;  // only the left button is passed on
  SDL_PushEvent(&e);
  e.type = SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  SDL_PushEvent(&e);
  // SDL_Event is a union, so without this reset the old mouse bytes would show through as window
  // fields.
  e = SDL_Event{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(Win32_GetSDLWindow(window));
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  SDL_PushEvent(&e);
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&e);
  e.window.windowID = 999;  // not ours
  SDL_PushEvent(&e);
  e = SDL_Event{};
  // Expected as a second WM_CLOSE, not as WM_QUIT, so the window's own close handling gets to
  // decide.
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);

  std::vector<MSG> got = Drain();
  struct Want {
    UINT message;
    WPARAM wParam;
  };
  // Fifteen events give twelve messages: the unknown key, the right button and the foreign window
  // id drop out. Left and right Shift or Alt share one code, while the right GUI key keeps its
  // side. Alt and F10 arrive as plain WM_KEYDOWN. In the mouse messages wParam holds the buttons
  // still down, hence 0 on release.
  const Want want[] = {{WM_KEYDOWN, 'A'},         {WM_KEYDOWN, VK_SHIFT},    {WM_KEYDOWN, VK_MENU},
                       {WM_KEYDOWN, VK_F10},      {WM_KEYDOWN, VK_RWIN},     {WM_KEYDOWN, VK_APPS},
                       {WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0},      {WM_ACTIVATEAPP, FALSE},
                       {WM_ACTIVATEAPP, TRUE},    {WM_CLOSE, 0},             {WM_CLOSE, 0}};
  // Must be an ASSERT, because the loop and got[6] index by this size.
  ASSERT_EQ(got.size(), sizeof(want) / sizeof(want[0]));
  for (size_t i = 0; i < got.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].hwnd, window);
    EXPECT_EQ(got[i].message, want[i].message);
    EXPECT_EQ(got[i].wParam, want[i].wParam);
  }
  // x is in the low word and y in the high word: 40 * 65536 + 30 = 2621470.
  EXPECT_EQ(got[6].lParam, MAKELPARAM(30, 40));
  // Seven keys were pushed and six became messages, so listeners also see events that translate to
  // nothing.
  EXPECT_EQ(listened, 7);
}

TEST(Win32Window, VirtualKeyTable) {
  struct Case {
    SDL_Keycode key;
    SDL_Scancode scancode;
    int vk;
  };
  // Letters change case on the way: SDL's 'a' (97) becomes 'A' (65). Both Enter keys give
  // VK_RETURN, and 0 stands for no virtual key.
  const Case cases[] = {
      {SDLK_a, SDL_SCANCODE_A, 'A'},          {SDLK_z, SDL_SCANCODE_Z, 'Z'},
      {SDLK_0, SDL_SCANCODE_0, '0'},          {SDLK_9, SDL_SCANCODE_9, '9'},
      {SDLK_F1, SDL_SCANCODE_F1, VK_F1},      {SDLK_F10, SDL_SCANCODE_F10, VK_F10},
      {SDLK_F12, SDL_SCANCODE_F12, VK_F12},   {SDLK_RETURN, SDL_SCANCODE_RETURN, VK_RETURN},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, VK_RETURN}, {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, VK_ESCAPE},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, VK_SPACE}, {SDLK_TAB, SDL_SCANCODE_TAB, VK_TAB},
      {SDLK_LCTRL, SDL_SCANCODE_LCTRL, VK_CONTROL}, {SDLK_RCTRL, SDL_SCANCODE_RCTRL, VK_CONTROL},
      {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, VK_SHIFT}, {SDLK_LALT, SDL_SCANCODE_LALT, VK_MENU},
      {SDLK_LGUI, SDL_SCANCODE_LGUI, VK_LWIN}, {SDLK_UP, SDL_SCANCODE_UP, VK_UP},
      {SDLK_KP_7, SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7}, {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, VK_OEM_1},
      {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, VK_OEM_3},
      // A letter key of a non-Latin layout goes by its position.
      {0x43B, SDL_SCANCODE_K, 'K'},           {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Win32_VirtualKeyFromSDL(c.key, c.scancode), c.vk) << c.key;
}
