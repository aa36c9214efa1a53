/*
 * Runs the network lobby as a state machine, then shows a versus screen before a level.
 * NETMENU_Run builds a CNetMenu and steps it once a frame until GNetLobbyDone or GNetLobbyLeave is
 * set, then returns GNetLobbyResult to the caller. A step polls the network, handles back and
 * Delete, and runs the code of the current state, which may set the state for the next step.
 * Choosing a game type leaves the lobby altogether; a later call with returning set resumes from
 * the network globals, so these carry the session between calls.
 */
#include "modes/netmenu.h"

#include <cstdio>
#include <cstring>

#include "Pc/log.h"
#include "Pc/pcinput.h"
#include "Pc/timer.h"
#include "core/fileio.h"
#include "core/gamemain.h"
#include "core/pad.h"
#include "core/spoolmanager.h"
#include "frontend/controls.h"
#include "frontend/leveltable.h"
#include "frontend/menu.h"
#include "frontend/mouse.h"
#include "frontend/playerui.h"
#include "frontend/shell.h"
#include "modes/dxplay.h"
#include "modes/netgame.h"
#include "render/dbuffer.h"
#include "render/fontslots.h"
#include "skater/skatermanager.h"

const char* const GameModeNames[GAME_MODE_COUNT] = {"NONE",  "CAREER", "PRACTICE", "SINGLE",   "SKATE",  "TRICK Attack",
                                                    "HOOPS", "HORSE",  "GRAFFITI", "TAG",      "CONTEST"};

// An index outside the table gives "NONE", so a game type taken from elsewhere can't read past the
// names.
const char* NETMENU_GameModeName(int gameType) {
  return gameType >= 0 && gameType < GAME_MODE_COUNT ? GameModeNames[gameType] : GameModeNames[0];
}

// Either flag ends the loop in NETMENU_Run: done for a choice made, leave for backing out.
uint8_t GNetLobbyDone;
uint8_t GNetLobbyLeave;
int32_t GNetLobbyResult;
int32_t GNetMenuReturning;
CNetSummary* GNetSummary;

namespace {

constexpr int kGameTrickAttack = 5;
constexpr int kGameHorse = 7;
constexpr int kGameGraffiti = 8;
constexpr int kGameTag = 9;
constexpr int kKeyEnter = 28;
constexpr int kKeyDelete = 211;
constexpr int kSlideIn = 580;  // window pictures start this far to the left of their place
constexpr int kHiddenY = -100;

// A row's index becomes its item id, so Step's cases 1, 2, 5, 6 and 9 must follow any row moved
// here. A positive y is absolute and a negative one is a distance below the row before: NETWORK at
// 40, HOST at 56, JOIN at 68.
const SNetMenuRow kConnectionRows[] = {
    {NETROW_TITLE, "NETWORK", 200, 40},   {NETROW_TEXT, "HOST", 220, -16},   {NETROW_TEXT, "JOIN", 220, -12},
    {NETROW_BLANK, " ", 0, -10},          {NETROW_TITLE, "INTERNET", 200, -12}, {NETROW_TEXT, "HOST", 220, -16},
    {NETROW_TEXT, "JOIN", 220, -12},      {NETROW_BLANK, " ", 0, -10},       {NETROW_TITLE, "HOT SEAT", 200, -12},
    {NETROW_TEXT, "HORSE", 220, -16},     {NETROW_END, nullptr, 0, 0},
};
// Step turns ids 3 to 5 into a game type through its own array, which must keep the order of these
// rows.
const SNetMenuRow kHostRows[] = {
    {NETROW_ENTRY, "Game name:", 100, 92}, {NETROW_ENTRY, "Password:", 100, -14}, {NETROW_TITLE, "Game Type", 100, -20},
    {NETROW_TEXT, "Tag", 120, -16},         {NETROW_TEXT, "Trick Attack", 120, -12}, {NETROW_TEXT, "Graffiti", 120, -12},
    {NETROW_BLANK, " ", 0, -12},            {NETROW_END, nullptr, 0, 0},
};
// UpdateChat tests ids 0 and 2, the entry and Start.
const SNetMenuRow kChatRows[] = {
    {NETROW_ENTRY, "Chat:", 90, 150}, {NETROW_TEXT, "Create", 150, 174}, {NETROW_TEXT, "Start", 300, 174},
    {NETROW_END, nullptr, 0, 0},
};
const SNetMenuRow kJoinRows[] = {
    {NETROW_ENTRY, "IP Address:", 100, 95}, {NETROW_ENTRY, "Password:", 100, -14}, {NETROW_TEXT, "CONNECT", 100, -20},
    {NETROW_END, nullptr, 0, 0},
};
// Row i shows session i, and its id is passed to NETGAME_JoinSession. The constructor blanks the
// texts before they are first drawn.
const SNetMenuRow kSessionRows[] = {
    {NETROW_TEXT, "X", 110, 132}, {NETROW_TEXT, "X", 110, -12}, {NETROW_TEXT, "X", 110, -12},
    {NETROW_TEXT, "X", 110, -12}, {NETROW_END, nullptr, 0, 0},
};
// Indexed by the MENU_ values, so the order here must match theirs.
const SNetMenuRow* const kMenuTables[CNetMenu::MENU_COUNT] = {kConnectionRows, kHostRows, kChatRows, kJoinRows,
                                                              kSessionRows};

// The window pictures in pairs: chat, host setup, join, session list.
const struct {
  const char* file;
  int x, y;
} kPictures[CNetMenu::PICTURE_COUNT] = {
    {"kzo\\netwina.bmp", 80, 30},   {"kzo\\netwinb.bmp", 335, 30},   {"kzo\\nehwina.bmp", 80, 80},
    {"kzo\\nehwinb.bmp", 335, 80},  {"kzo\\nejwin1a.bmp", 80, 80},   {"kzo\\nejwin1b.bmp", 335, 80},
    {"kzo\\nejwin2a.bmp", 80, 100}, {"kzo\\nejwin2b.bmp", 335, 100},
};
// Bit n stands for pictures 2n and 2n + 1 of kPictures; ShowPictures depends on that pairing.
enum { SHOW_CHAT = 1, SHOW_HOST = 2, SHOW_JOIN = 4, SHOW_SESSIONS = 8 };

// A button prompt at (x, 220) sliding up from below; none when its picture is missing.
CButtonPrompt* AddPrompt(CScreenWindow* window, const char* picture, const char* text, CFont* font, int x,
                         int16_t mask) {
  // Callers must expect null, as Step does before it tests the mouse on prompts[1].
  if (!FileIO_Exists(Mouse_MapPromptBitmap(picture))) return nullptr;
  auto* prompt = new CButtonPrompt(picture, text, font, x, 220, x, 260);
  // A zero mask leaves the prompt's own mouseMask alone. Main Menu is added that way, and Step
  // tests the mouse on it directly.
  if (mask) prompt->mouseMask = mask;
  window->AddElement(prompt);
  return prompt;
}

// Unchecked cast: valid just for items that PlaceItems made from a NETROW_ENTRY row.
CTextEntryItem* Entry(CMenuItem* item) { return static_cast<CTextEntryItem*>(item); }

// Must hold before GLevelTable is indexed with ShellLevel.
bool LevelChosen() { return LevelTable_Row(ShellLevel) != nullptr && ShellLevel >= 0; }

}  // namespace

// The call stands left of each ||, so all three presses are taken even when the first already
// counts. Swapping the operands would leave the later ones untaken.
bool NetMenu_AcceptPressed() {
  bool accept = ScreenTools_TakePress(0, PAD_CROSS);
  accept = ScreenTools_TakePress(1, PAD_CROSS) || accept;
  accept = ScreenTools_TakePress(0, PAD_START) || accept;
  return accept;
}

// ---- The lobby ----

CNetMenu::CNetMenu(int startState) {
  SetUpLook("kzo\\ntbk.bmp", 2400, 2048);
  for (int i = 0; i < 2; i++) {
    Menu_CopyFont(&chatFonts[i], &fonts[0]);
    chatFonts[i].hAlign = 0;
    chatFonts[i].vAlign = 1;
    chatFonts[i].scale = 2048;
  }
  chatFonts[0].SetRGB(128, 128, 128);
  chatFonts[1].SetRGB(255, 96, 32);
  titleProperties = new CMenuProperties();
  titleProperties->CopyFont(&fonts[0]);
  titleProperties->font.hAlign = 0;
  titleProperties->font.vAlign = 3;
  for (int c = 0; c < 3; c++) titleProperties->highlightedColour[c] = 128;
  titleProperties->normalScale = titleProperties->highlightedScale = 3000;

  for (int i = 0; i < PICTURE_COUNT; i++) {
    // A missing picture leaves its slot unset, which ShowPictures skips.
    if (!FileIO_Exists(kPictures[i].file)) continue;
    pictures[i] = new CSpriteElement(kPictures[i].file, kPictures[i].x, kPictures[i].y, kPictures[i].x - kSlideIn,
                                     kPictures[i].y, 0, 0);
    pictures[i]->hidden = 1;
    AddElement(pictures[i]);
  }
  prompts[0] = AddPrompt(this, "EscKey.bmp", "back", &fonts[1], 40, PADBIT_TRIANGLE);
  prompts[1] = AddPrompt(this, "DelKey.bmp", "Main Menu", &fonts[1], 172, 0);
  prompts[2] = AddPrompt(this, "EnterKey.bmp", "next", &fonts[1], 372, PADBIT_CROSS);

  for (int m = 0; m < MENU_COUNT; m++) {
    menus[m] = new CMenu(0, 0, 400, 200, 0, 0, 2, 0);
    itemCounts[m] = PlaceItems(menus[m], kMenuTables[m], items[m], NET_MENU_ITEMS);
  }
  // The entries edit the network globals in place, so nothing is copied back on accept. The host
  // and join password rows share GNetPassword, and what is typed in one shows in the other.
  Entry(items[MENU_HOST][0])->SetBuffer(GNetSessionName, 16, 180);
  Entry(items[MENU_HOST][1])->SetBuffer(GNetPassword, 16, 180);
  Entry(items[MENU_HOST][1])->masked = 1;
  Entry(items[MENU_CHAT][0])->SetBuffer(chatTyped, NET_CHAT_LINE_SIZE, 60);
  Entry(items[MENU_JOIN][0])->SetBuffer(GNetAddress, 16, 180);
  Entry(items[MENU_JOIN][0])->digitsOnly = 1;
  Entry(items[MENU_JOIN][1])->SetBuffer(GNetPassword, 16, 180);
  Entry(items[MENU_JOIN][1])->masked = 1;
  // Kept before HideJoinRows first moves these rows; from the table they are 95 and 129.
  joinRowY[0] = items[MENU_JOIN][0]->y;
  joinRowY[1] = items[MENU_JOIN][2]->y;
  // The session list starts empty.
  for (int i = 0; i < NET_SESSION_ROWS; i++) {
    items[MENU_SESSIONS][i]->SetText(" ");
    items[MENU_SESSIONS][i]->selectable = 0;
  }

  state = startState;
  previousState = 0;  // the first step enters the start state
  // The connection menu ignores input until two vblanks have passed.
  inputTime = TotalVblanks + 2;
  nextRefresh = TotalVblanks;
}

CNetMenu::~CNetMenu() {
  // The items are deleted here one by one, using the counts PlaceItems returned, and before
  // titleProperties, which the title items were built with.
  for (int m = 0; m < MENU_COUNT; m++) {
    for (int i = 0; i < itemCounts[m]; i++) {
      QASSERT(items[m][i] != nullptr, "no item to delete");
      delete items[m][i];
      items[m][i] = nullptr;
    }
    delete menus[m];
    menus[m] = nullptr;
  }
  delete titleProperties;
  for (CFont& f : chatFonts) Menu_ReleaseFontCopy(&f);
}

// Input is handled in Step, where it depends on the state.
bool CNetMenu::HandleInput() { return false; }

int CNetMenu::PlaceItems(CMenu* menu, const SNetMenuRow* rows, CMenuItem** out, int capacity) {
  int count = 0;
  // Stops at the end row or at capacity, whichever comes first, so a table longer than the item
  // array is cut and not overrun.
  for (; count < capacity && rows[count].kind != NETROW_END; count++) {
    const SNetMenuRow& row = rows[count];
    CMenuItem* item;
    if (row.kind == NETROW_TITLE) {
      item = new CTitleItem(count, row.text, titleProperties, 0);
    } else if (row.kind == NETROW_ENTRY) {
      item = new CTextEntryItem(count, row.text, properties, 2);
    } else if (row.kind == NETROW_TEXT) {
      item = new CTextItem(count, row.text, properties);
    } else {
      item = new CTextItem(count, " ", properties);
      item->selectable = 0;
    }
    out[count] = item;
    menu->AddItem(item);
  }
  // Layout has to come before the loop, which overrides its positions. A zero x or y in the table
  // keeps the value Layout gave.
  menu->Layout();
  int previousY = 0;
  for (int i = 0; i < count; i++) {
    CMenuItem* item = out[i];
    int x = item->x, y = item->y;
    if (rows[i].x != 0) x = rows[i].x;
    if (rows[i].y > 0) y = rows[i].y;
    // y is negative here, so subtracting moves down: after a row at 92, -14 gives 106.
    if (rows[i].y < 0) y = previousY - rows[i].y;
    item->SetPosition(x, y);
    previousY = y;
  }
  return count;
}

// Null clears the status, and text too long for the buffer is cut. Step prints nothing while it is
// empty.
void CNetMenu::SetStatus(const char* text) { snprintf(status, sizeof(status), "%s", text ? text : ""); }

// Without input the menu is still updated and drawn but doesn't react to the direction.
void CNetMenu::RunMenu(int m, bool input) {
  CMenu* menu = menus[m];
  menu->UpdateItems();
  menu->Draw();
  if (input) menu->HandleInput(direction);
}

void CNetMenu::ShowPictures(int pairs) {
  for (int i = 0; i < PICTURE_COUNT; i++) {
    CSpriteElement* picture = pictures[i];
    if (!picture) continue;
    // Pictures 4 and 5 both test bit 2, which is SHOW_JOIN.
    const bool show = (pairs >> (i / 2)) & 1;
    // The slide restarts just when a hidden picture becomes visible, so calling this every frame
    // with the same pairs lets it finish. A picture placed at 80 starts from -500.
    if (show && picture->hidden) picture->currentX = picture->targetX - kSlideIn;
    picture->hidden = show ? 0 : 1;
  }
}

// Leaves the password row alone, so the session list can show it without the address and CONNECT
// rows. Those are moved above the screen and made unselectable, and the highlight goes to the
// password, row 1.
void CNetMenu::HideJoinRows(bool hide) {
  CMenuItem* rows[2] = {items[MENU_JOIN][0], items[MENU_JOIN][2]};
  for (int i = 0; i < 2; i++) {
    rows[i]->selectable = hide ? 0 : 1;
    rows[i]->SetPosition(rows[i]->x, hide ? kHiddenY : joinRowY[i]);
  }
  if (hide) menus[MENU_JOIN]->Highlight(1);
}

void CNetMenu::Connect(bool lan) {
  // A listing left from an earlier try is closed first: a second connect would lose it.
  if (GDxPlay.mDirectPlay) NETGAME_Close();
  GNetOn = 1;
  if (!lan) {
    NETGAME_Connect();
    return;
  }
  // A LAN search asks the whole network, not the internet host remembered in the options.
  char address[sizeof(GNetAddress)];
  // The address row edits this same buffer, so the typed address is put back once the call
  // returns.
  memcpy(address, GNetAddress, sizeof(address));
  GNetAddress[0] = 0;
  NETGAME_Connect();
  memcpy(GNetAddress, address, sizeof(address));
}

void CNetMenu::Disconnect() {
  // Read before the close, so the choice doesn't depend on what NETGAME_Close leaves in the flags.
  // A host returns to the game type menu, a joiner to the connection menu.
  const bool host = hosting || GNetHostRequested;
  NETGAME_Close();
  state = host ? NETLOBBY_HOST_LAN : NETLOBBY_CONNECTION;
}

// Called every frame while waiting. The change of state ends those calls, so the line enters the
// chat once per connection.
void CNetMenu::ConnectOnPeer(const char* before, const char* name, const char* after) {
  if (GNetLocalState < 3) return;
  char line[96];
  snprintf(line, sizeof(line), "%s%s%s", before, name, after);
  AddChatLine(NETCHAT_SYSTEM, line);
  state = NETLOBBY_CONNECTED;
}

void CNetMenu::Back() {
  // Step calls this before its state switch; clearing the presses keeps the same press from acting
  // again in the state chosen here.
  Pad_ClearPressed(&Pads[0]);
  Pad_ClearPressed(&Pads[1]);
  Log_Printf("NetMenu backup\n");
  status[0] = 0;
  switch (state) {
    case 0:
    case NETLOBBY_CONNECTION:
      GNetLobbyResult = NETLOBBY_NOTHING;
      GNetLobbyLeave = 1;
      break;
    case NETLOBBY_HOST_LAN:
    case NETLOBBY_HOST_NET:
    case NETLOBBY_JOIN_LAN:
    case NETLOBBY_JOIN_NET:
    case NETLOBBY_HOST_OPEN:
      state = NETLOBBY_CONNECTION;
      break;
    case NETLOBBY_HOST_WAIT:
      state = NETLOBBY_HOST_LAN;  // the session stays open
      break;
    case NETLOBBY_JOIN_LAN2:
    case NETLOBBY_SESSIONS:
      NETGAME_Close();
      state = NETLOBBY_CONNECTION;
      break;
    case NETLOBBY_SEARCH:
      // The connection isn't closed at this point; Connect closes one still open before the next
      // try, and NETMENU_Run does so when the lobby ends with nothing chosen.
      state = NETLOBBY_JOIN_NET;
      break;
    case NETLOBBY_CONNECTING:
    case NETLOBBY_CONNECTED:
    case NETLOBBY_CHAT:
    case NETLOBBY_FINISH:
      Disconnect();
      break;
    default:
      break;
  }
}

void CNetMenu::RefreshSessions() {
  NETGAME_FindSessions();
  // Counted afresh from the rows that got a name. Step joins or takes input from the list just
  // while this is above zero.
  sessionCount = 0;
  for (int i = 0; i < NET_SESSION_ROWS; i++) {
    CMenuItem* item = items[MENU_SESSIONS][i];
    const char* name = NETGAME_GetSessionName(i);
    if (name && name[0]) {
      char shown[MENU_TEXT_LENGTH];
      snprintf(shown, sizeof(shown), "%s", name);
      item->SetText(shown);
      item->selectable = 1;
      sessionCount++;
    } else {
      item->SetText(" ");
      item->selectable = 0;
    }
  }
  // Rows may have gone blank, so the highlight is set again after each refresh, which also moves
  // it off the row the player had chosen.
  menus[MENU_SESSIONS]->HighlightFirst();
}

void CNetMenu::AddChatLine(int kind, const char* text) {
  if (!text) text = "";
  Log_Printf("Add chat: %s\n", text);
  // Scrolls up one line: the oldest drops out and the last slot is freed. The kinds must move in
  // step with the texts, since DrawChat picks the colour from them. The ranges overlap, hence
  // memmove.
  memmove(chatLines[0], chatLines[1], sizeof(chatLines[0]) * (NET_CHAT_LINES - 1));
  memmove(&chatKinds[0], &chatKinds[1], sizeof(chatKinds[0]) * (NET_CHAT_LINES - 1));
  char line[256];
  if (kind == NETCHAT_OWN)
    snprintf(line, sizeof(line), "%s: %s", GNetPlayerName, text);
  else if (kind == NETCHAT_PEER)
    snprintf(line, sizeof(line), "%s: %s", GNetPeerName, text);
  else
    snprintf(line, sizeof(line), "%s", text);
  // Cut to what a chat line holds.
  char* last = chatLines[NET_CHAT_LINES - 1];
  // One byte is held back for the terminator, so the copy fills the slot at most exactly.
  const size_t n = strnlen(line, NET_CHAT_LINE_SIZE - 1);
  memcpy(last, line, n);
  last[n] = 0;
  chatKinds[NET_CHAT_LINES - 1] = kind;
}

void CNetMenu::DrawChat() {
  for (int i = 0; i < NET_CHAT_LINES; i++) {
    if (!chatLines[i][0]) continue;
    CFont& font = chatKinds[i] == NETCHAT_OWN ? chatFonts[0] : chatFonts[1];
    font.Print(80, 50 + 12 * i, chatLines[i], 0);
  }
}

void CNetMenu::UpdateChat() {
  CMenuItem* start = items[MENU_CHAT][2];
  // Set before the menu runs, so this frame's input already sees it. The comparison relies on the
  // order of the NETLOBBY_ values: states below NETLOBBY_CONNECTED can't start a game.
  start->selectable = state >= NETLOBBY_CONNECTED ? 1 : 0;
  RunMenu(MENU_CHAT, true);
  // The buffer holds a single message; clearing the flag after the copy marks it as taken.
  if (GNetIncomingChatWaiting) {
    AddChatLine(NETCHAT_PEER, GNetIncomingChat);
    GNetIncomingChat[0] = 0;
    GNetIncomingChatWaiting = 0;
  }
  if (NetMenu_AcceptPressed()) {
    GNetHostRequested = GNetJoinRequested = 0;
    const int id = menus[MENU_CHAT]->GetHighlightedId();
    if (id == 2 && start->selectable) {
      GNetLobbyDone = 1;
      GMenuPlayer = NETGAME_IsHost() ? 0 : 1;
      NETGAME_SetLocalState(6);
      GNetLobbyResult = NETLOBBY_START;
    } else if (id == 0 && PcInput_IsKeyDown(kKeyEnter) && state == NETLOBBY_CONNECTED && chatTyped[0]) {
      NETGAME_SendChat(chatTyped);
      AddChatLine(NETCHAT_OWN, chatTyped);
      chatTyped[0] = 0;
    }
  }
  // The game line waits until the peer's state is above 4; LevelChosen guards the table index
  // below.
  if ((NETGAME_IsHost() || state >= NETLOBBY_CONNECTED) && GNetRemoteState > 4 && LevelChosen()) {
    char line[160];
    snprintf(line, sizeof(line), "%s  %s  %s", GNetSessionName, GLevelTable[ShellLevel].name,
             NETMENU_GameModeName(ShellGameType));
    fonts[1].Print(80, 10, line, 0);
  }
  DrawChat();
}

void CNetMenu::Step() {
  // Updated just while a game is active, so the role is still known after the game has ended, when
  // Disconnect needs it.
  if (NetGameActive) hosting = NETGAME_IsHost() ? 1 : 0;
  // Polled first, so the states below see this frame's messages and peer state.
  NETGAME_Poll();
  direction = Menu_GetDirection(0);
  const bool back0 = Pads[0].buttons[PAD_TRIANGLE].pressed != 0;
  const bool back1 = Pads[1].buttons[PAD_TRIANGLE].pressed != 0;
  if (back0 || back1) Back();
  const bool mainMenuClicked = MouseCursorOn && MouseClicked && prompts[1] && prompts[1]->MouseHit();
  if (PcInput_IsKeyDown(kKeyDelete) || mainMenuClicked) {
    GNetLobbyResult = NETLOBBY_NOTHING;
    GNetLobbyLeave = 1;
  }
  // Compared after Back, so a state it sets counts as entered in this step. One set inside the
  // switch below counts in the next.
  stateChanged = state != previousState;
  if (stateChanged) {
    Log_Printf("NetMenu state: %d-->%d\n", previousState, state);
    previousState = state;
  }

  const bool input = TotalVblanks >= inputTime;
  switch (state) {
    case NETLOBBY_CONNECTION:
      ShowPictures(0);
      RunMenu(MENU_CONNECTION, input);
      if (input && NetMenu_AcceptPressed()) {
        GNetHostRequested = GNetJoinRequested = 0;
        // The default for every choice in this menu; hot seat replaces it with Horse, and a host
        // picks its own on the next menu.
        ShellGameType = kGameTrickAttack;
        switch (menus[MENU_CONNECTION]->GetHighlightedId()) {
          case 1:
            GNetHostRequested = 1;
            state = NETLOBBY_HOST_LAN;
            break;
          case 2:
            GNetJoinRequested = 1;
            state = NETLOBBY_JOIN_LAN;
            break;
          case 5:
            GNetHostRequested = 1;
            state = NETLOBBY_HOST_NET;
            break;
          case 6:
            GNetJoinRequested = 1;
            state = NETLOBBY_JOIN_NET;
            break;
          case 9:
            ShellGameType = kGameHorse;
            GNetLobbyResult = NETLOBBY_START;
            GNetLobbyDone = 1;
            break;
          default:
            break;
        }
      }
      break;
    case NETLOBBY_HOST_LAN:
    case NETLOBBY_HOST_NET:
      ShowPictures(SHOW_HOST);
      RunMenu(MENU_HOST, true);
      if (NetMenu_AcceptPressed()) {
        const int id = menus[MENU_HOST]->GetHighlightedId();
        const int types[3] = {kGameTag, kGameTrickAttack, kGameGraffiti};
        if (id >= 3 && id <= 5) {
          ShellGameType = types[id - 3];
          // Leaves the lobby with GNetHostRequested still set, which is what makes a returning
          // NETMENU_Run open the session.
          GNetLobbyResult = NETLOBBY_GAME_TYPE;
          GNetLobbyDone = 1;
        }
      }
      break;
    // Lasts one step and takes no input. Setting nextRefresh to now makes the session list fill on
    // the next step.
    case NETLOBBY_JOIN_LAN:
    case NETLOBBY_JOIN_LAN2:
      HideJoinRows(true);
      Connect(true);
      SetStatus("Looking...");
      nextRefresh = TotalVblanks;
      state = NETLOBBY_SESSIONS;
      break;
    case NETLOBBY_JOIN_NET:
      ShowPictures(SHOW_JOIN);
      RunMenu(MENU_JOIN, true);
      if (NetMenu_AcceptPressed()) {
        Connect(false);
        nextRefresh = TotalVblanks;
        state = NETLOBBY_SEARCH;
      }
      break;
    case NETLOBBY_HOST_OPEN:
      // Set again because an accept press in the chat clears it, and a host whose peer left comes
      // back through this state.
      GNetHostRequested = 1;
      Connect(false);
      // NetGameActive after Connect tells whether the session opened.
      SetStatus(NetGameActive ? "Waiting for players..." : "Could not open the game");
      state = NETLOBBY_HOST_WAIT;
      break;
    case NETLOBBY_HOST_WAIT:
      ShowPictures(SHOW_CHAT);
      UpdateChat();
      ConnectOnPeer("", GNetPeerName, " has joined!");
      break;
    case NETLOBBY_SEARCH:
      ShowPictures(SHOW_JOIN);
      RunMenu(MENU_JOIN, false);
      SetStatus("Searching for host...");
      if (TotalVblanks >= nextRefresh) {
        RefreshSessions();
        nextRefresh = TotalVblanks + 60;
        const int row = menus[MENU_SESSIONS]->GetHighlightedId();
        // An internet search joins the highlighted session by itself, without showing the list. If
        // none is found or the join fails, the state stays and the next try comes 60 vblanks
        // later.
        if (sessionCount > 0 && NETGAME_JoinSession(row, GNetPlayerName)) {
          HideJoinRows(false);
          state = NETLOBBY_CONNECTING;
        }
      }
      break;
    case NETLOBBY_CONNECTING:
      ShowPictures(SHOW_CHAT);
      SetStatus("Connecting...");
      DrawChat();
      ConnectOnPeer("Connected to ", GNetSessionName, "!");
      break;
    case NETLOBBY_SESSIONS:
      ShowPictures(SHOW_SESSIONS);
      HideJoinRows(true);
      RunMenu(MENU_JOIN, false);  // the password can still be typed
      if (TotalVblanks >= nextRefresh) {
        RefreshSessions();
        // A refresh resets the highlight, so a list with sessions is refreshed every 300 vblanks
        // and an empty one every 60.
        nextRefresh = TotalVblanks + (sessionCount ? 300 : 60);
      }
      RunMenu(MENU_SESSIONS, sessionCount > 0);
      if (sessionCount > 0) {
        SetStatus("Press enter to select");
        if (NetMenu_AcceptPressed()) {
          const int row = menus[MENU_SESSIONS]->GetHighlightedId();
          // The range is tested before the row is used as an index, and blank rows are refused as
          // unselectable.
          const bool listed = row >= 0 && row < NET_SESSION_ROWS && items[MENU_SESSIONS][row]->selectable;
          if (listed && NETGAME_JoinSession(row, GNetPlayerName)) {
            SetStatus("Joining...");
            HideJoinRows(false);
            state = NETLOBBY_CONNECTING;
          } else {
            Log_Printf("NetMenu: could not join session %d\n", row);
            // A failed join refreshes the list on the next step.
            nextRefresh = TotalVblanks;
          }
        }
      }
      break;
    case NETLOBBY_CONNECTED:
      ShowPictures(SHOW_CHAT);
      // True for the first step in this state, so the local state is set to 5 once and not on
      // every frame.
      if (stateChanged) {
        NETGAME_SetLocalState(5);
        SetStatus("Connected");
      }
      if (GNetPeerLeft) {
        GNetPeerLeft = 0;
        SetStatus("Connection Lost!");
        AddChatLine(NETCHAT_SYSTEM, "Connection Lost!");
        // Copied before the close. A host opens its session again for another player, while a
        // joiner goes back to the connection menu.
        const bool host = hosting;
        NETGAME_Close();
        state = host ? NETLOBBY_HOST_OPEN : NETLOBBY_CONNECTION;
        DrawChat();
        break;
      }
      UpdateChat();
      break;
    case NETLOBBY_CHAT:
      ShowPictures(SHOW_CHAT);
      UpdateChat();
      break;
    case NETLOBBY_FINISH:
      SetStatus("Connected");
      GNetLobbyDone = 1;
      break;
    default:
      break;
  }

  if (status[0]) fonts[0].Print(256, 200, status, 0);
  CScreenWindow::Draw(0, 0);
  DrawBackground();
}

int NETMENU_Run(int returning) {
  Log_Printf("Start NetMenu\n");
  GNetMenuReturning = returning;
  GNetLobbyDone = GNetLobbyLeave = 0;
  GNetLobbyResult = NETLOBBY_NOTHING;
  // The returned colour is put back into BackgroundColour on the way out.
  const int32_t savedColour = ScreenTools_EnterSettings();
  if (pSpoolManager) pSpoolManager->KillAll();
  Pad_ClearPressed(&Pads[0]);
  Pad_ClearPressed(&Pads[1]);
  // A returning call keeps the values chosen since the first one; loading here would overwrite
  // them.
  if (!returning) NETGAME_LoadOptions();

  int start = NETLOBBY_CONNECTION;
  if (returning) {
    // A session still waiting for its joiner goes back to the wait, not to the chat.
    if (NetGameActive)
      start = GNetLocalState >= 3 ? NETLOBBY_CONNECTED : NETLOBBY_HOST_WAIT;
    else if (GNetHostRequested)
      start = NETLOBBY_HOST_OPEN;
  } else {
    GGameType = kGameTrickAttack;
  }
  auto* screen = new CNetMenu(start);
  ScreenTools_RunFrames([screen] {
    screen->Update();
    screen->Step();
    return !GNetLobbyDone && !GNetLobbyLeave;
  });

  // On a returning call, backing out reloads the stored options over this visit's edits, while a
  // choice saves them.
  if (returning) {
    if (GNetLobbyLeave)
      NETGAME_LoadOptions();
    else
      NETGAME_SaveOptions();
  }
  // With no choice made, no connection is kept.
  if (GNetLobbyResult == NETLOBBY_NOTHING) {
    NETGAME_LoadOptions();
    NETGAME_Close();
  }
  BackgroundColour = savedColour;
  delete screen;
  Log_Printf("Exit NetMenu %d\n", GNetLobbyResult);
  return GNetLobbyResult;
}

// ---- The versus screen ----

CNetSummary::CNetSummary() : CScreenWindow(0, 0) {
  ScreenTools_SetUpFont(fonts[0], "mainf.fnt", 1, 1, 128, 128, 128, 2048);
  ScreenTools_SetUpFont(fonts[1], "q9font2.fnt", 1, 1, 128, 128, 128, 4096);
  AddPrompt(this, "q9prmpt4.bmp", "select", &fonts[1], 159, 0);
  AddPrompt(this, "q9prmpt1.bmp", "accept", &fonts[1], 272, 0);
  if (FileIO_Exists("q9versus.bmp")) AddElement(new CSpriteElement("q9versus.bmp", 220, 60, -1, -1, 0, 0));
  for (int slot = 0; slot < 2; slot++) {
    // Slot 0 goes on the left and slot 1 on the right, here and for the names in Draw. A missing
    // face picture is left out.
    const char* face = GSkaterManager.GetFaceBitmap(slot);
    if (face && face[0] && FileIO_Exists(face))
      AddElement(new CSpriteElement(face, slot == 0 ? 108 : 364, 90, -1, -1, 0, 0));
  }
}

CNetSummary::~CNetSummary() {
  // The font copies are released before the fonts they came from are unloaded.
  for (CFont& f : fonts) Menu_ReleaseFontCopy(&f);
  FontTools_Unload("mainf.fnt");
  FontTools_Unload("q9font2.fnt");
}

void CNetSummary::Draw(int x, int y) {
  if (const SLevelInfo* level = LevelTable_Row(GLevel)) {
    char line[160];
    snprintf(line, sizeof(line), "%s, %s", level->name, level->location ? level->location : "");
    fonts[0].Print(256, 180, line, 0);
  }
  for (int slot = 0; slot < 2; slot++) {
    // Zeroed first, so a slot for which no name is written is skipped.
    char name[128] = {};
    GSkaterManager.GetSkaterName(slot, name);
    if (name[0]) fonts[1].Print(slot == 0 ? 128 : 384, 60, name, 0);
  }
  CScreenWindow::Draw(x, y);
}

// Does nothing outside a network game. The options are synced before the screen is built, because
// its constructor reads the face pictures. Deleting the old screen allows a repeated call.
void NETMENU_InitSummary() {
  Log_Printf("NETMENU_InitSummary \n");
  if (!NetGameActive) return;
  NETGAME_SyncOptions();
  delete GNetSummary;
  GNetSummary = new CNetSummary();
}

void NETMENU_UpdateSummary() {
  if (!GNetSummary) return;
  // Keeps messages handled while the versus screen is up; without a screen this function does
  // nothing.
  NETGAME_Poll();
  GNetSummary->Update();
  GNetSummary->Draw(0, 0);
}

void NETMENU_FreeSummary() {
  delete GNetSummary;
  // Null turns later updates into no-ops and makes a second free harmless.
  GNetSummary = nullptr;
}
