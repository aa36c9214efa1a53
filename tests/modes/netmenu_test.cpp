// The network lobby and the versus screen: the connection choices, backing out, the peer lost,
// the chat log, the session list and the masked password, with a scripted peer behind a
// stand-in network interface.
#include "modes/netmenu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Pc/hostfile.h"
#include "Pc/pcinput.h"
#include "Pc/timer.h"
#include "core/gamemain.h"
#include "frontend/controls.h"
#include "frontend/menu.h"
#include "frontend/shell.h"
#include "modes/netmsg.h"
#include "render/fontslots.h"
#include "modes/dxplay.h"
#include "modes/netgame.h"
#include "tests/frontend/frontfixture.h"
#include "tests/modes/netplay_fixture.h"

namespace {

using qvnet::NetPlay;

// Runs the network lobby and the versus screen with pads, keys and mouse set by the test, against
// a scripted peer. Some tests let NETMENU_Run have its own loop and feed it through the frame
// hook; others build a lobby in a chosen state and step it one frame at a time, then read its
// state, chat lines and menus. Input, session and results live in globals, so they must be set
// before a frame and released after it. The last test uses a real host and joiner on the loopback
// address.
constexpr int SCAN_A = 30;

class NetMenuTest : public qvfront::FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    // The lobby's fonts, arrows, prompts and the chat window; the other pictures are missing.
    std::vector<qvtest::PackFile> files = {{"data/", "MAINF.FNT", qvfront::MenuFontFile()},
                                           {"data/", "Q9FONT2.FNT", qvfront::MenuFontFile()}};
    for (const char* name : {"Q9ARROW6.BMP", "Q9ARROW7.BMP", "ESCKEY.BMP", "DELKEY.BMP", "ENTERKEY.BMP"})
      files.push_back({"data/", name, qvfront::Picture(16, 8)});
    for (const char* name : {"NTBK.BMP", "NETWINA.BMP", "NETWINB.BMP"})
      files.push_back({"data/kzo/", name, qvfront::Picture(64, 32)});
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage(files));
    // The base set-up has already run, so a pack that is open must be closed before FileIO_Init
    // can pick up the one just written.
    PCunloadPack();
    FileIO_Init();
    // Key states are global; a key still down from an earlier test would be typed into this lobby.
    memset(DXKeyboard.KeyState, 0, sizeof(DXKeyboard.KeyState));
    LastEntryKey = 0;
    NETGAME_Init(nullptr);
    strcpy(GNetPlayerName, "Ann");
    GNetPassword[0] = 0;
    TotalVblanks = 1000;
    ShellLevel = -1;
    ShellGameType = 0;
  }
  void TearDown() override {
    // The hook is global too, and must not run in frames of a later test.
    ScreenTools_FrameHook = nullptr;
    memset(DXKeyboard.KeyState, 0, sizeof(DXKeyboard.KeyState));
    NETGAME_Close();
    GMenuPlayer = 0;
    Db_FreeBuffers();  // the tables live in the pool the fixture destroys
    FrontTest::TearDown();
  }
  // A session open on the stand-in interface: host or joiner, the peer seen.
  void Connected(bool host) {
    ASSERT_EQ(DxPlay_Init(), &GDxPlay);
    GDxPlay.mDirectPlay = &play;
    GDxPlay.mLocalId = 1;
    GDxPlay.mHost = host ? 1 : 0;
    NetGameActive = 1;
    GNetOn = 1;
    // State 3 means the peer has been seen. Tests that want a host still waiting set 2 afterwards.
    GNetLocalState = 3;
    strcpy(GNetPeerName, "Bob");
  }
  // One frame of the lobby after its input.
  static void Frame(CNetMenu& lobby) {
    // The table must be fresh before the lobby draws into it. The clock moves 2 ticks after the
    // step, the same pace the frame hooks keep.
    Db_BeginFrame();
    lobby.Update();
    lobby.Step();
    TotalVblanks += 2;
  }
  // A held key is marked by the top bit of its byte, as DirectInput reports it.
  static void Key(int code, bool down) { DXKeyboard.KeyState[code] = down ? 0x80 : 0; }
  static std::string Line(const CNetMenu& lobby, int i) { return lobby.chatLines[i]; }

  NetPlay play;
};

TEST_F(NetMenuTest, HotSeatHorseLeavesWithAStartAndNoConnection) {
  // Up from the first choice wraps to HORSE, cross takes it.
  ScreenTools_FrameHook = [](int frame) {
    // NETMENU_Run returns only when the lobby is left, so the clock and the input have to be
    // driven from inside its loop.
    TotalVblanks += 2;
    if (frame == 2) PcInput_InjectPadBits(PADBIT_UP);
    if (frame == 4) PcInput_InjectPadBits(PADBIT_CROSS);
  };
  EXPECT_EQ(NETMENU_Run(0), NETLOBBY_START);
  // HORSE on one machine is shell game type 7 played as game type 5; no session is opened for it.
  EXPECT_EQ(ShellGameType, 7);
  EXPECT_EQ(GGameType, 5);
  EXPECT_EQ(NetGameActive, 0);
  EXPECT_EQ(GNetOn, 0);
  EXPECT_EQ(GDxPlay.mDirectPlay, nullptr);
  EXPECT_TRUE(Logged("Start NetMenu\n"));
  EXPECT_TRUE(Logged("NetMenu state: 0-->1\n"));
  EXPECT_TRUE(Logged("Exit NetMenu 1\n"));
}

TEST_F(NetMenuTest, BackingOutOfTheConnectionMenuLeavesWithNothing) {
  ScreenTools_FrameHook = [](int frame) {
    TotalVblanks += 2;
    if (frame == 3) PcInput_InjectPadBits(PADBIT_TRIANGLE);
  };
  EXPECT_EQ(NETMENU_Run(0), NETLOBBY_NOTHING);
  EXPECT_TRUE(Logged("NetMenu backup\n"));
  EXPECT_TRUE(Logged("Exit NetMenu 0\n"));
}

TEST_F(NetMenuTest, TheReturningRunWaitsOrChatsAsThePeerWasSeen) {
  // Local state 2 is a host without a peer, which returns to the waiting state 7; state 3 has seen
  // a peer and returns to the chat, state 12.
  const struct {
    int localState;
    const char* entered;
  } cases[] = {{2, "NetMenu state: 0-->7\n"}, {3, "NetMenu state: 0-->12\n"}};
  ScreenTools_FrameHook = [](int frame) {
    TotalVblanks += 2;
    // Pressing on odd frames only leaves a frame without input between presses, so each counts as
    // a new press.
    if (frame % 2 == 1) PcInput_InjectPadBits(PADBIT_TRIANGLE);  // back, back, back...
  };
  for (const auto& c : cases) {
    // Backing out closes the session, so each case has to open it again.
    Connected(true);
    GNetLocalState = c.localState;
    EXPECT_EQ(NETMENU_Run(1), NETLOBBY_NOTHING);
    EXPECT_TRUE(Logged(c.entered)) << c.localState;
    EXPECT_EQ(NetGameActive, 0);
  }
  // Without a session the host that asked to host opens one; anyone else starts over.
  GNetHostRequested = 0;
  EXPECT_EQ(NETMENU_Run(1), NETLOBBY_NOTHING);
  EXPECT_TRUE(Logged("NetMenu state: 0-->1\n"));
}

TEST_F(NetMenuTest, DeleteOrAClickOnMainMenuLeavesFromAnyState) {
  for (bool click : {false, true}) {
    CNetMenu lobby(NETLOBBY_JOIN_NET);
    // Moves the menus straight to their final places, so the click at 180, 220 meets the settled
    // layout.
    lobby.SnapX();
    lobby.SnapY();
    GNetLobbyLeave = 0;
    // Set to another result first, so that finding NETLOBBY_NOTHING proves that leaving wrote it.
    GNetLobbyResult = NETLOBBY_START;
    if (click) {
      MouseCursorOn = 1;
      MouseX = 180;
      MouseY = 220;
      MouseClicked = 1;
    } else {
      // 211 is the DirectInput scan code of the Delete key.
      Key(211, true);
    }
    Frame(lobby);
    Key(211, false);
    MouseCursorOn = 0;
    MouseClicked = 0;
    EXPECT_EQ(GNetLobbyLeave, 1) << click;
    EXPECT_EQ(GNetLobbyResult, NETLOBBY_NOTHING);
  }
}

TEST_F(NetMenuTest, HostSetupPicksTheGameType) {
  const struct {
    int item, type;
  } cases[] = {{3, 9}, {4, 5}, {5, 8}};
  for (const auto& c : cases) {
    CNetMenu lobby(NETLOBBY_HOST_LAN);
    // The flag stays set after a round, so without this the second and third cases would pass
    // unearned.
    GNetLobbyDone = 0;
    lobby.menus[CNetMenu::MENU_HOST]->Highlight(c.item);
    Press(0, PAD_CROSS);
    Frame(lobby);
    EXPECT_EQ(GNetLobbyDone, 1) << c.item;
    EXPECT_EQ(GNetLobbyResult, NETLOBBY_GAME_TYPE);
    EXPECT_EQ(ShellGameType, c.type);
  }
}

TEST_F(NetMenuTest, BackingOutOfTheWaitingHostKeepsTheSession) {
  Connected(true);
  GNetLocalState = 2;  // nobody has joined yet
  CNetMenu lobby(NETLOBBY_HOST_WAIT);
  Frame(lobby);
  EXPECT_EQ(lobby.state, NETLOBBY_HOST_WAIT);
  // The second pad works as well as the first for backing out.
  Press(1, PAD_TRIANGLE);
  Frame(lobby);
  // The same button acts differently by state: while waiting it returns to the setup with the
  // session kept, and in the chat below it closes the session.
  EXPECT_EQ(lobby.state, NETLOBBY_HOST_LAN);
  EXPECT_EQ(NetGameActive, 1);
  EXPECT_EQ(GDxPlay.mDirectPlay, &play);
  // The chat window goes, the setup window (missing here) would come.
  ASSERT_NE(lobby.pictures[CNetMenu::PICTURE_CHAT], nullptr);
  EXPECT_EQ(lobby.pictures[CNetMenu::PICTURE_CHAT]->hidden, 1);
  EXPECT_EQ(lobby.pictures[CNetMenu::PICTURE_HOST], nullptr);
  // Backing out of the chat closes the session and sends the host back to its setup.
  CNetMenu connected(NETLOBBY_CONNECTED);
  Press(0, PAD_TRIANGLE);
  Frame(connected);
  EXPECT_EQ(connected.state, NETLOBBY_HOST_LAN);
  EXPECT_EQ(NetGameActive, 0);
}

TEST_F(NetMenuTest, ThePeerLostInTheChatSendsTheJoinerHomeAndTheHostHostsAgain) {
  for (bool host : {false, true}) {
    Connected(host);
    GNetHostRequested = 0;  // a chat accept clears the requests
    CNetMenu lobby(NETLOBBY_CONNECTED);
    Frame(lobby);
    // The first frame in the chat moves the local state from 3 to 5.
    EXPECT_EQ(GNetLocalState, 5) << host;
    EXPECT_STREQ(lobby.status, "Connected");
    play.PeerLeaves();
    Frame(lobby);
    EXPECT_STREQ(lobby.status, "Connection Lost!") << host;
    EXPECT_EQ(Line(lobby, NET_CHAT_LINES - 1), "Connection Lost!");
    EXPECT_EQ(lobby.chatKinds[NET_CHAT_LINES - 1], NETCHAT_SYSTEM);
    EXPECT_EQ(NetGameActive, 0);
    // The lobby has used up the notice, so the loss is reported once.
    EXPECT_EQ(GNetPeerLeft, 0);
    // The host's role alone sends it to open a game again, as the request to host is already 0
    // here.
    EXPECT_EQ(lobby.state, host ? NETLOBBY_HOST_OPEN : NETLOBBY_CONNECTION);
  }
}

TEST_F(NetMenuTest, TheHostSeesTheJoinerArriveAndBothStart) {
  Connected(true);
  GNetLocalState = 2;
  CNetMenu lobby(NETLOBBY_HOST_WAIT);
  Frame(lobby);
  EXPECT_EQ(lobby.items[CNetMenu::MENU_CHAT][2]->selectable, 0);  // no start without a peer
  CSpriteElement* window = lobby.pictures[CNetMenu::PICTURE_CHAT + 1];
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->hidden, 0);
  EXPECT_LT(window->currentX, window->targetX);  // sliding in from the left
  // Stands for the poll having seen the peer. This frame announces it and enters the chat; the
  // frame after makes the start choice selectable.
  GNetLocalState = 3;
  Frame(lobby);
  EXPECT_EQ(Line(lobby, NET_CHAT_LINES - 1), "Bob has joined!");
  EXPECT_EQ(lobby.state, NETLOBBY_CONNECTED);
  Frame(lobby);
  EXPECT_EQ(lobby.items[CNetMenu::MENU_CHAT][2]->selectable, 1);
  lobby.menus[CNetMenu::MENU_CHAT]->Highlight(2);
  Press(0, PAD_START);
  Frame(lobby);
  EXPECT_EQ(GNetLobbyDone, 1);
  EXPECT_EQ(GNetLobbyResult, NETLOBBY_START);
  EXPECT_EQ(GNetLocalState, 6);
  EXPECT_EQ(GMenuPlayer, 0);
  // The press is used up, so it cannot also act on the screen that follows.
  EXPECT_FALSE(Pressed(0, PAD_START));
}

TEST_F(NetMenuTest, ChatLinesScrollAndAreCut) {
  CNetMenu lobby(NETLOBBY_CONNECTION);
  for (int i = 1; i <= 8; i++) lobby.AddChatLine(NETCHAT_SYSTEM, std::to_string(i).c_str());
  // The log holds seven lines: after eight are added, "2" to "8" remain.
  EXPECT_EQ(Line(lobby, 0), "2");  // the eighth pushed the first out
  EXPECT_EQ(Line(lobby, NET_CHAT_LINES - 1), "8");
  lobby.AddChatLine(NETCHAT_OWN, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
  EXPECT_EQ(Line(lobby, NET_CHAT_LINES - 1), "Ann: ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // "Ann: " takes 5 of the 31 characters kept, which leaves room for the 26 letters and cuts the
  // digits.
  EXPECT_EQ(Line(lobby, NET_CHAT_LINES - 1).size(), 31u);
  EXPECT_EQ(lobby.chatKinds[NET_CHAT_LINES - 1], NETCHAT_OWN);
  EXPECT_EQ(Line(lobby, 0), "3");
  // The kinds scroll along with the lines, so a line keeps its own kind.
  EXPECT_EQ(lobby.chatKinds[NET_CHAT_LINES - 2], NETCHAT_SYSTEM);
  EXPECT_TRUE(Logged("Add chat: 8\n"));
}

TEST_F(NetMenuTest, ChatIsTypedSentAndReceived) {
  Connected(false);
  CNetMenu lobby(NETLOBBY_CONNECTED);
  Frame(lobby);
  // A received line and a typed one are handled in the same frame; the received one is added first
  // and so stands above our own.
  strcpy(GNetIncomingChat, "hi there");
  GNetIncomingChatWaiting = 1;
  strcpy(lobby.chatTyped, "HELLO");
  // 28 is the scan code of Enter. Sending needs Enter held together with the cross press, which
  // tells it apart from a click.
  Key(28, true);  // Enter held
  Press(0, PAD_CROSS);
  Frame(lobby);
  Key(28, false);
  EXPECT_EQ(Line(lobby, NET_CHAT_LINES - 2), "Bob: hi there");
  EXPECT_EQ(lobby.chatKinds[NET_CHAT_LINES - 2], NETCHAT_PEER);
  EXPECT_EQ(GNetIncomingChatWaiting, 0);
  EXPECT_EQ(Line(lobby, NET_CHAT_LINES - 1), "Ann: HELLO");
  EXPECT_EQ(play.Of(NETMSG_CHAT).size(), 1u);
  EXPECT_STREQ(lobby.chatTyped, "");
  EXPECT_EQ(GNetLobbyDone, 0);
  // Cross without Enter (a click) sends nothing.
  strcpy(lobby.chatTyped, "AGAIN");
  Press(0, PAD_CROSS);
  Frame(lobby);
  EXPECT_EQ(play.Of(NETMSG_CHAT).size(), 1u);
  EXPECT_STREQ(lobby.chatTyped, "AGAIN");
}

TEST_F(NetMenuTest, SessionListShowsOnlySessionsThePasswordOpens) {
  ASSERT_EQ(DxPlay_Init(), &GDxPlay);
  GDxPlay.mDirectPlay = &play;
  play.sessions = {{"Locked", "KEY"}, {"Park", nullptr}};
  CNetMenu lobby(NETLOBBY_SESSIONS);
  lobby.RefreshSessions();
  CMenuItem* const* rows = lobby.items[CNetMenu::MENU_SESSIONS];
  EXPECT_EQ(lobby.sessionCount, 1);
  // A session that the password does not open keeps its row, blank and not selectable, so row
  // numbers still match the session numbers. The highlight moves on to row 1.
  EXPECT_EQ(rows[0]->selectable, 0);
  EXPECT_STREQ(static_cast<CTextItem*>(rows[0])->text, " ");
  EXPECT_STREQ(static_cast<CTextItem*>(rows[1])->text, "Park");
  EXPECT_EQ(lobby.menus[CNetMenu::MENU_SESSIONS]->GetHighlightedId(), 1);
  // Small letters open "KEY", so case does not matter in this comparison.
  strcpy(GNetPassword, "key");
  lobby.RefreshSessions();
  EXPECT_EQ(lobby.sessionCount, 2);
  EXPECT_STREQ(static_cast<CTextItem*>(rows[0])->text, "Locked");
  EXPECT_EQ(rows[2]->selectable, 0);
}

TEST_F(NetMenuTest, PasswordIsShownMaskedAndNeverLogged) {
  strcpy(GNetPassword, "SECRET");
  CNetMenu lobby(NETLOBBY_HOST_LAN);
  lobby.menus[CNetMenu::MENU_HOST]->Highlight(1);
  Key(SCAN_A, true);
  Frame(lobby);
  Key(SCAN_A, false);
  EXPECT_STREQ(GNetPassword, "SECRETA");
  auto* entry = static_cast<CTextEntryItem*>(lobby.items[CNetMenu::MENU_HOST][1]);
  EXPECT_EQ(std::string(entry->columns[1].text).substr(0, 7), "*******");
  // Looked for in the whole column, in case the password stood behind the stars.
  EXPECT_EQ(std::string(entry->columns[1].text).find("SECRET"), std::string::npos);
  // "SECRET" is also the start of "SECRETA", so this covers the password before and after the
  // added letter.
  EXPECT_FALSE(Logged("SECRET"));
}

TEST_F(NetMenuTest, GameModeNamesAndTheVersusScreenOutsideANetworkGame) {
  EXPECT_STREQ(GameModeNames[5], "TRICK Attack");
  EXPECT_STREQ(NETMENU_GameModeName(9), "TAG");
  EXPECT_STREQ(NETMENU_GameModeName(11), "NONE");
  NETMENU_InitSummary();
  EXPECT_TRUE(Logged("NETMENU_InitSummary \n"));
  EXPECT_EQ(GNetSummary, nullptr);
  // Outside a network game no summary was made, so updating and freeing must cope with a null
  // GNetSummary.
  NETMENU_UpdateSummary();
  NETMENU_FreeSummary();
}

TEST_F(NetMenuTest, TheVersusScreenOpensOnceTheOptionsAreAgreed) {
  Connected(true);
  SNetStatus peer{};
  peer.type = NETMSG_STATUS;
  peer.state = 7;
  peer.version = NET_VERSION;
  const auto* b = reinterpret_cast<const uint8_t*>(&peer);
  // This one status in state 7 is all the peer sends, so NETMENU_InitSummary must do the polling
  // itself and reach state 10 before it returns.
  play.inbox.push_back({7, std::vector<uint8_t>(b, b + sizeof(peer))});
  GLevel = 0;
  NETMENU_InitSummary();
  EXPECT_EQ(GNetLocalState, 10);
  ASSERT_NE(GNetSummary, nullptr);
  EXPECT_TRUE(Logged("Options set: L0"));
  NETMENU_UpdateSummary();
  NETMENU_FreeSummary();
  EXPECT_EQ(GNetSummary, nullptr);
  // The screen's font goes with it when it is freed.
  EXPECT_FALSE(FontTools_IsLoaded("q9font2.fnt"));
}

// A real host opened by the lobby on 127.0.0.1, a joiner that knows the password, and the
// joiner leaving: the host opens its game again.
TEST_F(NetMenuTest, AHostOnTheLoopbackSeesItsJoinerAndHostsAgainWhenItLeaves) {
  DPlay_SetDiscoveryPort(0);
  strcpy(GNetSessionName, "Park");
  strcpy(GNetPassword, "SECRET");
  GNetAddress[0] = 0;
  CNetMenu lobby(NETLOBBY_HOST_OPEN);
  Frame(lobby);
  ASSERT_EQ(NetGameActive, 1);
  // One frame in the opening state both makes the session and moves on to waiting.
  EXPECT_EQ(lobby.state, NETLOBBY_HOST_WAIT);
  EXPECT_STREQ(lobby.status, "Waiting for players...");

  SDxPlay join{};
  ASSERT_TRUE(qvnet::OpenLoopbackJoiner(&join, GDxPlay.mDirectPlay));
  auto until = [&](const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!done() && std::chrono::steady_clock::now() < end) {
      // The lobby runs a frame on each try, because the host's side only moves on when it is
      // stepped.
      Frame(lobby);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  };
  ASSERT_TRUE(until([&] {
    DxPlay_EnumSessions(&join, GNetApplicationGuid);
    return GDxPlaySessionCount == 1;
  }));
  // Differs from the host's password only in case and is still accepted.
  char password[] = "secret";
  join.mPassword = password;
  ASSERT_EQ(DxPlay_JoinSession(&join, 0, "Bob"), S_OK);
  // The lobby enters the chat once the host has also had the joiner's status.
  qvnet::SendStatusFrom(&join, 2);
  ASSERT_TRUE(until([&] { return lobby.state == NETLOBBY_CONNECTED; }));
  EXPECT_EQ(Line(lobby, NET_CHAT_LINES - 1), "Bob has joined!");
  Frame(lobby);
  EXPECT_EQ(GNetLocalState, 5);

  DxPlay_Shutdown(&join);
  // The loss leads through opening a session again and ends in the waiting state, as if the host
  // had just begun.
  ASSERT_TRUE(until([&] { return lobby.state == NETLOBBY_HOST_WAIT; }));
  EXPECT_EQ(Line(lobby, NET_CHAT_LINES - 1), "Connection Lost!");
  EXPECT_EQ(NetGameActive, 1);  // open again for the next joiner
  EXPECT_EQ(GNetLocalState, 2);
}

}  // namespace
