// DirectPlay over the network: two endpoints in one process on 127.0.0.1. The host takes a free
// query port, so tests running side by side never clash.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dplay/dphash.h"
#include "platform/dplay/dplay.h"

namespace {

const GUID kApp = {0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};

// Needs COM to be initialised on entry, otherwise creation fails and the result is null. The
// caller owns the reference.
IDirectPlay4A* NewPlay() {
  void* out = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_DirectPlay, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay4A, &out), S_OK);
  return static_cast<IDirectPlay4A*>(out);
}

// Builds the connection block for TCP/IP with the given host text, as InitializeConnection takes
// it. The lobby object is needed only for this and is released before returning; the block is a
// plain byte copy that the caller must keep alive for the call.
std::vector<uint8_t> Address(const std::string& text) {
  LPDIRECTPLAYLOBBYA first = nullptr;
  LPDIRECTPLAYLOBBY3A lobby = nullptr;
  EXPECT_EQ(DirectPlayLobbyCreateA(nullptr, &first, nullptr, nullptr, 0), DP_OK);
  EXPECT_EQ(first->QueryInterface(IID_IDirectPlayLobby3A, reinterpret_cast<void**>(&lobby)), DP_OK);
  first->Release();
  // The length of the text includes its closing null, so a text of n characters gives an element
  // of n + 1 bytes.
  DPCOMPOUNDADDRESSELEMENT e[2] = {{DPAID_ServiceProvider, sizeof(GUID), const_cast<GUID*>(&DPSPGUID_TCPIP)},
                                   {DPAID_INet, DWORD(text.size() + 1), const_cast<char*>(text.c_str())}};
  DWORD size = 0;
  // The first call passes no buffer and is meant to fail: it reports the size that the second call
  // then fills.
  EXPECT_EQ(lobby->CreateCompoundAddress(e, 2, nullptr, &size), DPERR_BUFFERTOOSMALL);
  std::vector<uint8_t> block(size);
  EXPECT_EQ(lobby->CreateCompoundAddress(e, 2, block.data(), &size), DP_OK);
  lobby->Release();
  return block;
}

// Waits (at most two seconds) until the condition holds.
bool WaitFor(const std::function<bool()>& cond) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < end) {
    // The condition may run many times, so it must bear being repeated. WaitFor returns as soon as
    // it holds, and the pause between tries keeps the loop from taking a whole processor.
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // One last look after the deadline, in case the condition came true during the final pause.
  return cond();
}

// Counts waiting messages without taking any out, which makes it fit for use in WaitFor.
DWORD ReceiveCount(IDirectPlay4A* dp) {
  DWORD messages = 0, bytes = 0;
  dp->GetMessageQueue(0, 0, DPMESSAGEQUEUE_RECEIVE, &messages, &bytes);
  return messages;
}

struct Received {
  HRESULT hr;
  DPID from, to;
  std::vector<uint8_t> data;
};

// Takes the next message out of the queue, whoever it is from or to. The buffer is far larger than
// any message these tests send. If nothing could be read, hr holds the reason and data stays
// empty.
Received Take(IDirectPlay4A* dp) {
  Received r{};
  std::vector<uint8_t> buffer(70000);
  DWORD size = DWORD(buffer.size());
  r.hr = dp->Receive(&r.from, &r.to, DPRECEIVE_ALL, buffer.data(), &size);
  if (r.hr == DP_OK) r.data.assign(buffer.begin(), buffer.begin() + size);
  return r;
}

// System messages begin with a 4-byte type. Shorter data gives 0, and copying the bytes avoids
// reading them at an unaligned address.
DWORD TypeOf(const Received& r) {
  DWORD type = 0;
  if (r.data.size() >= 4) memcpy(&type, r.data.data(), 4);
  return type;
}

// The three lists run in parallel, one entry per session. Names are copied into strings of their
// own, so nothing needs the text pointers inside descs once the callback has returned.
struct SessionList {
  std::vector<DPSESSIONDESC2> descs;
  std::vector<std::string> names;
  std::vector<bool> passwords;
};

BOOL Collect(LPCDPSESSIONDESC2 desc, LPDWORD, DWORD flags, LPVOID context) {
  // This comes before any use of desc, because a timeout call carries no session. FALSE ends the
  // enumeration instead of waiting for another round.
  if (flags & DPESC_TIMEDOUT) return FALSE;
  SessionList* list = static_cast<SessionList*>(context);
  list->descs.push_back(*desc);
  list->names.push_back(desc->lpszSessionNameA ? desc->lpszSessionNameA : "");
  list->passwords.push_back(desc->lpszPasswordA != nullptr);
  return TRUE;
}

// A host with one player and a joining side that has listed its session.
class DPlayPair : public ::testing::Test {
 protected:
  void SetUp() override {
    // SUCCEEDED also accepts S_FALSE, which CoInitialize gives when COM is already initialised on
    // this thread.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    // Set before any session is opened, since the host picks its query port when it opens one.
    DPlay_SetDiscoveryPort(0);
    host = NewPlay();
    join = NewPlay();
    ASSERT_TRUE(host && join);
    std::vector<uint8_t> any = Address("");
    // Only the host is connected here. The joining side needs the host's port, which is not known
    // until OpenHost has run.
    ASSERT_EQ(host->InitializeConnection(any.data(), 0), DP_OK);
  }
  void TearDown() override {
    // Both pointers may be null if SetUp stopped early. The objects go before COM is shut down.
    if (join) join->Release();
    if (host) host->Release();
    CoUninitialize();
  }
  // Opens the session, adds the host's player and then points the joining side at the query port
  // that was chosen. The order matters, because the port exists only once the session is open. A
  // null password leaves the session open to all; the host's player counts toward maxPlayers.
  void OpenHost(DWORD maxPlayers, const char* password) {
    DPSESSIONDESC2 d{};
    d.dwSize = sizeof(d);
    d.dwFlags = DPSESSION_DIRECTPLAYPROTOCOL | DPSESSION_NOPRESERVEORDER | DPSESSION_OPTIMIZELATENCY;
    d.guidApplication = kApp;
    d.dwMaxPlayers = maxPlayers;
    d.lpszSessionNameA = const_cast<char*>("Ramp Session");
    d.lpszPasswordA = const_cast<char*>(password);
    ASSERT_EQ(host->Open(&d, DPOPEN_CREATE), DP_OK);
    DPNAME name{sizeof(DPNAME), 0, const_cast<char*>("Hosty"), nullptr};
    ASSERT_EQ(host->CreatePlayer(&hostId, &name, nullptr, nullptr, 0, 0), DP_OK);
    int port = DPlay_HostDiscoveryPort(host);
    ASSERT_GT(port, 0);
    std::vector<uint8_t> addr = Address("127.0.0.1:" + std::to_string(port));
    ASSERT_EQ(join->InitializeConnection(addr.data(), 0), DP_OK);
  }
  // Asks the host for its sessions and waits up to 300 ms for answers. OpenHost must have run, as
  // it gives the joining side its connection.
  SessionList List(DWORD flags = DPENUMSESSIONS_AVAILABLE) {
    SessionList list;
    DPSESSIONDESC2 d{};
    d.dwSize = sizeof(d);
    d.guidApplication = kApp;
    EXPECT_EQ(join->EnumSessions(&d, 300, Collect, &list, flags), DP_OK);
    return list;
  }
  // Names the session only by its instance, which comes from an earlier listing. The result is
  // returned unchecked so that tests can expect refusals.
  HRESULT Join(const GUID& instance, const char* password) {
    DPSESSIONDESC2 d{};
    d.dwSize = sizeof(d);
    d.guidInstance = instance;
    d.lpszPasswordA = const_cast<char*>(password);
    return join->Open(&d, DPOPEN_JOIN);
  }
  IDirectPlay4A* host = nullptr;
  IDirectPlay4A* join = nullptr;
  // Stays 0 until OpenHost has created the host's player.
  DPID hostId = 0;
};

TEST_F(DPlayPair, HostJoinPlayersMessagesAndSessionLost) {
  OpenHost(2, nullptr);
  SessionList list = List();
  ASSERT_EQ(list.descs.size(), 1u);
  EXPECT_EQ(list.names[0], "Ramp Session");
  EXPECT_EQ(list.descs[0].dwCurrentPlayers, 1u);
  EXPECT_EQ(list.descs[0].dwMaxPlayers, 2u);
  EXPECT_TRUE(list.descs[0].guidApplication == kApp);
  EXPECT_EQ(list.descs[0].dwFlags & DPSESSION_PASSWORDREQUIRED, 0u);

  ASSERT_EQ(Join(list.descs[0].guidInstance, nullptr), DP_OK);
  DPID joinId = 0;
  DPNAME name{sizeof(DPNAME), 0, const_cast<char*>("Joiner"), nullptr};
  ASSERT_EQ(join->CreatePlayer(&joinId, &name, nullptr, nullptr, 0, 0), DP_OK);
  EXPECT_NE(joinId, 0u);
  EXPECT_NE(joinId, hostId);

  // The host hears of the new player.
  ASSERT_TRUE(WaitFor([&] { return ReceiveCount(host) >= 1; }));
  Received created = Take(host);
  ASSERT_EQ(created.hr, DP_OK);
  EXPECT_EQ(created.from, DWORD(DPID_SYSMSG));
  ASSERT_EQ(TypeOf(created), DWORD(DPSYS_CREATEPLAYERORGROUP));
  // Guards the copy below, which reads a whole record from the message.
  ASSERT_GE(created.data.size(), sizeof(DPMSG_CREATEPLAYERORGROUP));
  DPMSG_CREATEPLAYERORGROUP cp;
  memcpy(&cp, created.data.data(), sizeof(cp));
  EXPECT_EQ(cp.dpId, joinId);
  EXPECT_EQ(cp.dwCurrentPlayers, 2u);
  // The name lies in the message's own bytes, after the record.
  EXPECT_STREQ(reinterpret_cast<const char*>(created.data.data() + sizeof(cp)), "Joiner");

  // Messages both ways keep their sizes; the queue counts what waits.
  std::vector<uint8_t> small(88, 0x5A), large(5000);
  // The pattern repeats only after 256 bytes, so pieces of the message put together in the wrong
  // order would be likely to show. At 5000 bytes it does not fit in one Ethernet frame.
  for (size_t i = 0; i < large.size(); i++) large[i] = uint8_t(i * 7);
  // An asynchronous send answers DPERR_PENDING when it has been accepted, so here that is the good
  // result.
  EXPECT_EQ(join->SendEx(joinId, DPID_ALLPLAYERS, DPSEND_ASYNC | DPSEND_NOSENDCOMPLETEMSG, small.data(), 88, 0, 500,
                         nullptr, nullptr),
            DPERR_PENDING);
  EXPECT_EQ(join->SendEx(joinId, hostId, DPSEND_GUARANTEED, large.data(), 5000, 0, 500, nullptr, nullptr), DP_OK);
  ASSERT_TRUE(WaitFor([&] { return ReceiveCount(host) == 2; }));
  DWORD messages = 0, bytes = 0;
  host->GetMessageQueue(0, 0, DPMESSAGEQUEUE_RECEIVE, &messages, &bytes);
  // 88 + 5000: the count covers the payload alone, with no headers added.
  EXPECT_EQ(bytes, 5088u);

  // A buffer that is too small is told the size needed and the message stays.
  DWORD size = 16;
  uint8_t tiny[16];
  DPID from = 0, to = 0;
  EXPECT_EQ(host->Receive(&from, &to, DPRECEIVE_ALL, tiny, &size), DPERR_BUFFERTOOSMALL);
  EXPECT_EQ(size, 88u);
  // The initialisers run from left to right, so a is the older message. The small one comes first
  // again, which proves that the failed read did not remove it.
  Received a = Take(host), b = Take(host);
  EXPECT_EQ(a.from, joinId);
  EXPECT_EQ(a.data, small);
  EXPECT_EQ(b.to, hostId);
  EXPECT_EQ(b.data, large);
  EXPECT_EQ(Take(host).hr, DPERR_NOMESSAGES);

  EXPECT_EQ(host->SendEx(hostId, 0, DPSEND_GUARANTEED, small.data(), 20, 0, 500, nullptr, nullptr), DP_OK);
  // Starting at 99 shows that the call really writes both counts.
  DWORD sendMessages = 99, sendBytes = 99;
  EXPECT_EQ(host->GetMessageQueue(0, 0, DPMESSAGEQUEUE_SEND, &sendMessages, &sendBytes), DP_OK);
  EXPECT_LE(sendMessages, 2u);
  ASSERT_TRUE(WaitFor([&] { return ReceiveCount(join) == 1; }));
  Received back = Take(join);
  EXPECT_EQ(back.from, hostId);
  EXPECT_EQ(back.data.size(), 20u);
  // Sent messages leave the send queue only after some time, so the test waits for both counts to
  // reach 0.
  ASSERT_TRUE(WaitFor([&] {
    host->GetMessageQueue(0, 0, DPMESSAGEQUEUE_SEND, &sendMessages, &sendBytes);
    return sendMessages == 0 && sendBytes == 0;
  }));

  // Sends that cannot go.
  EXPECT_EQ(join->SendEx(hostId, 0, 0, small.data(), 4, 0, 0, nullptr, nullptr), DPERR_INVALIDPLAYER);
  EXPECT_EQ(join->SendEx(joinId, 0x7777, 0, small.data(), 4, 0, 0, nullptr, nullptr), DPERR_INVALIDPLAYER);
  // Only 88 bytes stand behind the pointer, so the size has to be refused before the data is
  // touched.
  EXPECT_EQ(join->SendEx(joinId, 0, 0, small.data(), DPLAY_MAX_MESSAGE + 1, 0, 0, nullptr, nullptr), DPERR_SENDTOOBIG);

  // The host leaves: its player goes, then the session is lost.
  EXPECT_EQ(host->DestroyPlayer(hostId), DP_OK);
  EXPECT_EQ(host->Close(), DP_OK);
  ASSERT_TRUE(WaitFor([&] { return ReceiveCount(join) == 2; }));
  // Taken in order of arrival: the player's end must come before the loss of the session, and the
  // checks below depend on it.
  Received gone = Take(join), lost = Take(join);
  ASSERT_EQ(TypeOf(gone), DWORD(DPSYS_DESTROYPLAYERORGROUP));
  DPMSG_DESTROYPLAYERORGROUP dp;
  memcpy(&dp, gone.data.data(), sizeof(dp));
  EXPECT_EQ(dp.dpId, hostId);
  EXPECT_STREQ(reinterpret_cast<const char*>(gone.data.data() + sizeof(dp)), "Hosty");
  EXPECT_EQ(TypeOf(lost), DWORD(DPSYS_SESSIONLOST));
  EXPECT_EQ(lost.from, DWORD(DPID_SYSMSG));
  // The joining side still has its player, yet it can no longer send once the loss has been seen.
  EXPECT_EQ(join->SendEx(joinId, 0, 0, small.data(), 4, 0, 0, nullptr, nullptr), DPERR_SESSIONLOST);
}

TEST_F(DPlayPair, LeavingPlayerIsDestroyedAtTheHost) {
  OpenHost(4, nullptr);
  SessionList list = List();
  ASSERT_EQ(list.descs.size(), 1u);
  ASSERT_EQ(Join(list.descs[0].guidInstance, nullptr), DP_OK);
  DPID joinId = 0;
  DPNAME name{sizeof(DPNAME), 0, const_cast<char*>("Leaver"), nullptr};
  ASSERT_EQ(join->CreatePlayer(&joinId, &name, nullptr, nullptr, 0, 0), DP_OK);
  // The joining side closes without destroying its player: the host still hears it leave.
  join->Close();
  // The count reaches 2 with the player's arrival and its departure, which are then taken in that
  // order.
  ASSERT_TRUE(WaitFor([&] { return ReceiveCount(host) == 2; }));
  EXPECT_EQ(TypeOf(Take(host)), DWORD(DPSYS_CREATEPLAYERORGROUP));
  Received gone = Take(host);
  ASSERT_EQ(TypeOf(gone), DWORD(DPSYS_DESTROYPLAYERORGROUP));
  DPMSG_DESTROYPLAYERORGROUP dp;
  memcpy(&dp, gone.data.data(), sizeof(dp));
  EXPECT_EQ(dp.dpId, joinId);
}

TEST_F(DPlayPair, PasswordIsCheckedAtJoinAndNeverListed) {
  OpenHost(2, "Kickflip");
  SessionList list = List();
  ASSERT_EQ(list.descs.size(), 1u);
  EXPECT_NE(list.descs[0].dwFlags & DPSESSION_PASSWORDREQUIRED, 0u);
  // The listing says that a password is needed, but its text must not travel with it.
  EXPECT_FALSE(list.passwords[0]);
  // A refused join leaves the joining side able to try again, which lets the three attempts run on
  // one object.
  EXPECT_EQ(Join(list.descs[0].guidInstance, nullptr), DPERR_INVALIDPASSWORD);
  EXPECT_EQ(Join(list.descs[0].guidInstance, "heelflip"), DPERR_INVALIDPASSWORD);
  // Upper and lower case do not matter: this is the host's password in capitals.
  EXPECT_EQ(Join(list.descs[0].guidInstance, "KICKFLIP"), DP_OK);
}

TEST_F(DPlayPair, FullSessionIsNotListedAndRefusesJoins) {
  OpenHost(1, nullptr);
  // The host's own player fills the single place, so the default listing of available sessions
  // leaves this one out, while DPENUMSESSIONS_ALL still shows it.
  EXPECT_EQ(List().descs.size(), 0u);
  SessionList all = List(DPENUMSESSIONS_ALL);
  ASSERT_EQ(all.descs.size(), 1u);
  EXPECT_EQ(Join(all.descs[0].guidInstance, nullptr), DPERR_NONEWPLAYERS);
  GUID unknown{};
  // An instance that was not in the listing belongs to no session, which gives a different error
  // from a full one.
  EXPECT_EQ(Join(unknown, nullptr), DPERR_NOSESSIONS);
}

TEST_F(DPlayPair, AsynchronousListingNeverBlocks) {
  OpenHost(2, nullptr);
  SessionList list;
  DPSESSIONDESC2 d{};
  d.dwSize = sizeof(d);
  d.guidApplication = kApp;
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitFor([&] {
    // Cleared on each try, since every call lists the known sessions afresh and repeats would add
    // up past 1.
    list = {};
    // With the asynchronous flag the call reports what has been heard so far. The first tries may
    // find nothing, and the answer turns up in a later one.
    EXPECT_EQ(join->EnumSessions(&d, 0, Collect, &list, DPENUMSESSIONS_AVAILABLE | DPENUMSESSIONS_ASYNC), DP_OK);
    return list.descs.size() == 1;
  }));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  // Another application's sessions are not listed.
  d.guidApplication.Data1 ^= 1;
  list = {};
  EXPECT_EQ(join->EnumSessions(&d, 100, Collect, &list, DPENUMSESSIONS_AVAILABLE), DP_OK);
  EXPECT_EQ(list.descs.size(), 0u);
}

// Raw datagrams and packets that do not follow the protocol are refused, and the session goes on.
TEST_F(DPlayPair, MalformedPacketsAreRefused) {
  OpenHost(4, nullptr);
  ENetAddress query{};
  enet_address_set_host_ip(&query, "127.0.0.1");
  query.port = uint16_t(DPlay_HostDiscoveryPort(host));
  ENetSocket s = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  ASSERT_NE(s, ENET_SOCKET_NULL);
  // A proper query has 21 bytes: a 5-byte start and a 16-byte application id. This one has the
  // same start but 40 bytes, so only its length is wrong.
  uint8_t junk[40] = {0x51, 0x56, 0x44, 0x51, 1};  // a query of the wrong length
  ENetBuffer b{junk, sizeof(junk)};
  // The capture starts before the first bad datagram, so that each refusal up to the end of the
  // exchange lands in the same text.
  testing::internal::CaptureStderr();
  enet_socket_send(s, &query, &b, 1);
  enet_socket_destroy(s);

  // A transport-level client that speaks garbage and then claims another player's id.
  ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
  ASSERT_NE(client, nullptr);
  ENetAddress game = query;
  // Find the host's game port through its answer to a well-formed query.
  {
    ENetSocket q = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    enet_socket_set_option(q, ENET_SOCKOPT_NONBLOCK, 1);
    uint8_t good[21] = {0x51, 0x56, 0x44, 0x51, 1};
    // The id is copied field by field behind the 5-byte start: 4 bytes at 5, 2 at 9, 2 at 11 and 8
    // at 13, which ends at 21.
    memcpy(good + 5, &kApp.Data1, 4);
    memcpy(good + 9, &kApp.Data2, 2);
    memcpy(good + 11, &kApp.Data3, 2);
    memcpy(good + 13, kApp.Data4, 8);
    ENetBuffer gb{good, sizeof(good)};
    enet_socket_send(q, &query, &gb, 1);
    uint8_t reply[512];
    ENetBuffer rb{reply, sizeof(reply)};
    ENetAddress from{};
    int got = 0;
    // Waits up to 100 times 20 ms, about two seconds, for the answer on a socket that does not
    // block.
    for (int i = 0; i < 100 && got <= 0; i++) {
      uint32_t wait = ENET_SOCKET_WAIT_RECEIVE;
      enet_socket_wait(q, &wait, 20);
      got = enet_socket_receive(q, &from, &rb, 1);
    }
    // The reply must reach past its fixed part of 51 bytes. The port is the last 2 of them, at 5 +
    // 32 + 12 = 49, so both bytes read below have been received.
    ASSERT_GT(got, 5 + 32 + 12 + 2);
    // The port is stored low byte first.
    game.port = uint16_t(reply[49] | (reply[50] << 8));
    enet_socket_destroy(q);
  }
  ENetPeer* peer = enet_host_connect(client, &game, 1, 0);
  ASSERT_NE(peer, nullptr);
  ENetEvent ev;
  bool connected = false;
  // The connect call only starts the handshake; servicing the client is what carries it out, here
  // for about two seconds at most.
  for (int i = 0; i < 200 && !connected; i++)
    if (enet_host_service(client, &ev, 10) > 0 && ev.type == ENET_EVENT_TYPE_CONNECT) connected = true;
  ASSERT_TRUE(connected);
  auto send = [&](std::vector<uint8_t> bytes) {
    // ENet copies the bytes into the packet, so the vector may go away when the lambda returns.
    // Reliable packets on one channel arrive in the order sent.
    enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
  };
  send({});                        // empty
  send({7, 1, 0, 1, 0, 0, 0, 0});  // a message before saying hello
  send({1, 9, 9});                 // a short hello
  // Sending only queues the packets. These rounds put them on the wire and leave the host time to
  // log its refusals before the capture ends.
  for (int i = 0; i < 20; i++) enet_host_service(client, &ev, 10);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("refused a malformed session query packet of 40 bytes"), std::string::npos) << err;
  EXPECT_NE(err.find("refused a malformed empty packet"), std::string::npos) << err;
  EXPECT_NE(err.find("refused a malformed unexpected packet of 8 bytes"), std::string::npos) << err;
  EXPECT_NE(err.find("refused a malformed join packet of 3 bytes"), std::string::npos) << err;
  // None of the packets may reach the player's queue as a message.
  EXPECT_EQ(ReceiveCount(host), 0u);
  enet_host_destroy(client);
}

// The password proof's digest, on the standard's own examples (one block, two blocks, many).
TEST(DPlayDigest, KnownDigests) {
  // The expected values are SHA-256 digests. The 56-character text needs a second 64-byte block
  // for its padding, and a million characters fill 15625 blocks exactly, so the padding gets a
  // block to itself.
  struct Case {
    std::string text;
    const char* hex;
  } cases[] = {
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    uint8_t out[32];
    DPlay_Digest(c.text.data(), c.text.size(), out);
    char hex[65];
    // Each byte becomes two digits and a closing null, which the next round overwrites; 64 digits
    // and the last null fill the 65 places.
    for (int i = 0; i < 32; i++) snprintf(hex + 2 * i, 3, "%02x", out[i]);
    // Prints the length on failure, as the longest text has a million characters.
    EXPECT_STREQ(hex, c.hex) << c.text.size();
  }
}

TEST(DPlayLobby, NotLobbiedAndAddressSizes) {
  LPDIRECTPLAYLOBBYA lobby = nullptr;
  ASSERT_EQ(DirectPlayLobbyCreateA(nullptr, &lobby, nullptr, nullptr, 0), DP_OK);
  DWORD size = 0;
  EXPECT_EQ(lobby->GetConnectionSettings(0, nullptr, &size), DPERR_NOTLOBBIED);
  // Not null at first, so the check after the call shows that a refusal clears the pointer.
  LPDIRECTPLAY2A dp2 = reinterpret_cast<LPDIRECTPLAY2A>(1);
  EXPECT_EQ(lobby->Connect(0, &dp2, nullptr), DPERR_NOTLOBBIED);
  EXPECT_EQ(dp2, nullptr);
  void* other = nullptr;
  EXPECT_EQ(lobby->QueryInterface(IID_IDirectPlay4A, &other), E_NOINTERFACE);
  lobby->Release();

  // Without COM no object is made; an unknown class is refused.
  void* out = nullptr;
  // Relies on COM not being initialised on this thread, so each earlier CoInitialize must have
  // been paired with a CoUninitialize.
  EXPECT_EQ(CoCreateInstance(CLSID_DirectPlay, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay4A, &out),
            CO_E_NOTINITIALIZED);
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  // The second call succeeds with S_FALSE and still counts, which is why the test ends with two
  // calls to CoUninitialize.
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  // An interface id in place of a class id serves as the unknown class.
  EXPECT_EQ(CoCreateInstance(IID_IDirectPlay4A, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay4A, &out),
            REGDB_E_CLASSNOTREG);
  IDirectPlay4A* dp = NewPlay();
  ASSERT_NE(dp, nullptr);
  // A session needs a connection first, and a connection a service provider.
  DPSESSIONDESC2 d{};
  d.dwSize = sizeof(d);
  EXPECT_EQ(dp->Open(&d, DPOPEN_CREATE), DPERR_UNINITIALIZED);
  // The address block itself can be built; the port is refused on connecting, as 99999 is above
  // 65535.
  std::vector<uint8_t> bad = Address("127.0.0.1:99999");
  EXPECT_EQ(dp->InitializeConnection(bad.data(), 0), DPERR_INVALIDPARAMS);
  std::vector<uint8_t> good = Address("127.0.0.1:4000");
  // The refused address left the object unconnected, so a valid one is still accepted, but only
  // once.
  EXPECT_EQ(dp->InitializeConnection(good.data(), 0), DP_OK);
  EXPECT_EQ(dp->InitializeConnection(good.data(), 0), DPERR_ALREADYINITIALIZED);
  DWORD messages = 5;
  // Both queues can be asked about in one call, and the byte count may be left out.
  EXPECT_EQ(dp->GetMessageQueue(0, 0, DPMESSAGEQUEUE_RECEIVE | DPMESSAGEQUEUE_SEND, &messages, nullptr), DP_OK);
  EXPECT_EQ(messages, 0u);
  // The connection is set up, but no session has been opened or joined, so there is nowhere to
  // send.
  EXPECT_EQ(dp->SendEx(1, 0, 0, nullptr, 0, 0, 0, nullptr, nullptr), DPERR_NOCONNECTION);
  dp->Release();
  CoUninitialize();
  CoUninitialize();
}

}  // namespace
