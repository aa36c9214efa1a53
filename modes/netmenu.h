// The network lobby and the versus screen. The lobby is where two players set up a game: LAN
// or internet play as host or joiner, or a two-player HORSE on one machine; the host names the
// game, sets a password and picks the game type, the joiner finds the host, then both chat and
// start. The shell runs it twice for a hosted game: once to pick the game type (the shell then
// runs the level and skater choice) and once more, returning, to open the session and wait.
// The versus screen shows both skaters and the level while the two machines agree the options.
#pragma once
#include <cstdint>

#include "frontend/screenelement.h"
#include "render/font.h"

class CMenu;
class CMenuItem;
class CMenuProperties;
class CSpriteElement;
class CButtonPrompt;

// The display names of the game types 0..10.
constexpr int GAME_MODE_COUNT = 11;
extern const char* const GameModeNames[GAME_MODE_COUNT];
// A game type's name, "NONE" for one out of range.
const char* NETMENU_GameModeName(int gameType);

// The lobby's run: done and leave end it; the result is 0 nothing, 1 start the game, 2 the host
// chose a game type (the shell takes it as the next screen). The argument of the run.
extern uint8_t GNetLobbyDone;
extern uint8_t GNetLobbyLeave;
extern int32_t GNetLobbyResult;
extern int32_t GNetMenuReturning;
enum { NETLOBBY_NOTHING = 0, NETLOBBY_START = 1, NETLOBBY_GAME_TYPE = 2 };

// One row of a lobby menu table. A non-zero x sets the item's x; a positive y sets its y and a
// negative one puts it that far below the previous item.
enum { NETROW_TITLE = 0, NETROW_BLANK = 1, NETROW_TEXT = 2, NETROW_ENTRY = 5, NETROW_END = 6 };
struct SNetMenuRow {
  int32_t kind;
  const char* text;
  int32_t x, y;
};

// Chat line kinds.
enum { NETCHAT_OWN = 0, NETCHAT_PEER = 1, NETCHAT_SYSTEM = 2 };
constexpr int NET_CHAT_LINES = 7;
constexpr int NET_CHAT_LINE_SIZE = 32;  // 31 characters and the terminator
constexpr int NET_SESSION_ROWS = 4;
constexpr int NET_MENU_ITEMS = 12;

// Lobby states.
enum ENetLobbyState {
  NETLOBBY_CONNECTION = 1,   // the connection menu
  NETLOBBY_HOST_LAN = 2,     // host setup (also the game-type choice)
  NETLOBBY_HOST_NET = 3,
  NETLOBBY_JOIN_LAN = 4,
  NETLOBBY_JOIN_NET = 5,     // the join menu
  NETLOBBY_HOST_OPEN = 6,    // the returning host opens the session
  NETLOBBY_HOST_WAIT = 7,    // the host waits for a joiner
  NETLOBBY_JOIN_LAN2 = 8,
  NETLOBBY_SEARCH = 9,       // the internet joiner looks for the host
  NETLOBBY_CONNECTING = 10,
  NETLOBBY_SESSIONS = 11,    // the LAN joiner's session list
  NETLOBBY_CONNECTED = 12,
  NETLOBBY_CHAT = 13,
  NETLOBBY_FINISH = 14,
};

// Cross on either pad or start on pad 1; the presses are cleared.
bool NetMenu_AcceptPressed();

class CNetMenu : public CSettingsScreen {
 public:
  explicit CNetMenu(int startState);
  // The background, the two fonts, the menus and their items.
  ~CNetMenu() override;
  // The lobby reads its input in Step.
  bool HandleInput() override;

  // Builds the items of a table (up to the end row) into the menu and places them; gives the
  // number of items. Item ids are the row numbers.
  int PlaceItems(CMenu* menu, const SNetMenuRow* rows, CMenuItem** out, int capacity);
  // One frame of the lobby after the window's update: poll, input, state, drawing.
  void Step();
  // Lists the sessions again: up to 4 named ones (the others blank and disabled).
  void RefreshSessions();
  // The chat part of the connected states.
  void UpdateChat();
  // Scrolls the chat log up by one and adds the line, cut to 31 characters.
  void AddChatLine(int kind, const char* text);
  void SetStatus(const char* text);

  enum { MENU_CONNECTION = 0, MENU_HOST, MENU_CHAT, MENU_JOIN, MENU_SESSIONS, MENU_COUNT };
  enum { PICTURE_CHAT = 0, PICTURE_HOST = 2, PICTURE_JOIN = 4, PICTURE_SESSIONS = 6, PICTURE_COUNT = 8 };

  CMenu* menus[MENU_COUNT] = {};
  CMenuItem* items[MENU_COUNT][NET_MENU_ITEMS] = {};
  int32_t itemCounts[MENU_COUNT] = {};
  CMenuProperties* titleProperties = nullptr;
  CSpriteElement* pictures[PICTURE_COUNT] = {};  // children; null for a missing picture
  CButtonPrompt* prompts[3] = {};                // back, main menu, next; children
  CFont chatFonts[2];                            // own lines, peer and system lines

  char status[64] = {};
  char chatLines[NET_CHAT_LINES][NET_CHAT_LINE_SIZE] = {};
  int32_t chatKinds[NET_CHAT_LINES] = {};
  char chatTyped[NET_CHAT_LINE_SIZE + 1] = {};

  int32_t state = 0;
  int32_t previousState = 0;
  uint8_t stateChanged = 0;
  int32_t nextRefresh = 0;
  int32_t sessionCount = 0;
  int32_t direction = -1;
  int32_t inputTime = 0;  // no menu input before this tick
  uint8_t hosting = 0;    // this side opened the session (kept after the connection closes)

 private:
  void Back();
  // Draws a menu; with input it also takes the mouse and this frame's direction. Its items
  // update either way (a text entry shows its buffer).
  void RunMenu(int menu, bool input);
  // Shows only the pictures of one pair (-1 none), sliding them in when they appear.
  void ShowPictures(int pair);
  // Hides or shows the join menu's address and connect rows.
  void HideJoinRows(bool hide);
  // Opens the network side: the old interface closed, network on, connect.
  void Connect(bool lan);
  // Leaves the connected states: closes the network game; a host goes back to its setup.
  void Disconnect();
  void DrawChat();
  // Once the network side has seen the peer: the system line and the connected state.
  void ConnectOnPeer(const char* before, const char* name, const char* after);

  int32_t joinRowY[2] = {};
};

// The versus screen.
class CNetSummary : public CScreenWindow {
 public:
  CNetSummary();
  ~CNetSummary() override;
  // The level line, the skaters' names and the window.
  void Draw(int x, int y) override;

  CFont fonts[2];  // "mainf.fnt" centred, "q9font2.fnt" centred
};
// The versus screen while it exists (null otherwise).
extern CNetSummary* GNetSummary;

// The lobby's run: logs, the screen's frame loop, the options kept or restored. Gives the
// result (0 nothing, 1 start, 2 the host chose a game type).
int NETMENU_Run(int returning);
// The versus screen of a network game: made after the options are agreed, polled and drawn
// each frame, deleted. Nothing outside a network game.
void NETMENU_InitSummary();
void NETMENU_UpdateSummary();
void NETMENU_FreeSummary();
