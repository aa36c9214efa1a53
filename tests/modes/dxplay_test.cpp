// The session wrapper: a real host and joining side on 127.0.0.1 in one process, and a scripted
// interface for the listing and receive edge cases.
#include "modes/dxplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/testsupport.h"

namespace {

// The host and the listing side must pass the same application GUID, as DirectPlay matches
// sessions by it.
const GUID kApp = {0x0badf00d, 0x1234, 0x5678, {9, 8, 7, 6, 5, 4, 3, 2}};

std::string LogText() { return qvtest::ReadFile("QVPCERR.LOG"); }

// Polls every 2 ms for at most two seconds. The condition is tried once more after the deadline,
// so a change during the last sleep is not missed. It may run many times and must stand being
// repeated.
bool WaitFor(const std::function<bool()>& cond) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < end) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return cond();
}

// Receives the next message, waiting for one to arrive.
SDxPlayMessage* Next(SDxPlay* dp) {
  SDxPlayMessage* m = nullptr;
  WaitFor([&] { return DxPlay_GetReceiveQueueLength(dp) > 0; });
  // A timeout is not reported here: the queue is then empty, Receive gives null and the caller's
  // ASSERT_NE stops the test.
  m = DxPlay_Receive(dp);
  return m;
}

// Takes the bytes by value because the message needs a writable pointer; the copy lives until
// DxPlay_Send has returned.
HRESULT SendBytes(SDxPlay* dp, std::vector<uint8_t> bytes, DWORD flags = DPSEND_NOSENDCOMPLETEMSG) {
  SDxPlayMessage m{};
  m.mSize = int32_t(bytes.size());
  m.mData = bytes.data();
  return DxPlay_Send(dp, &m, 0, flags);
}

// Builds a message with its type in the first four bytes and a pattern behind it. Byte 4, for
// instance, is 4 * 13 + 1 = 53. As 13 is odd the pattern repeats only after 256 bytes, so lost or
// shifted data shows in a memcmp. Below four bytes there is no room for a type.
std::vector<uint8_t> Typed(int32_t type, size_t size) {
  std::vector<uint8_t> b(size);
  for (size_t i = 0; i < size; i++) b[i] = uint8_t(i * 13 + 1);
  if (size >= 4) memcpy(b.data(), &type, 4);
  return b;
}

// Follows one session from start to end, and each step relies on the one before: host, list, join,
// exchange messages, then close the host while the other side listens. The messages must be read
// in order, since an unread one would turn up in a later check.
TEST(DxPlay, HostJoinSendReceiveAndSessionLost) {
  qvtest::ScratchDir dir;
  // Port 0 lets the system choose a free one, so parallel runs do not collide. The port actually
  // taken is read back from the host further down to build the joining address.
  DPlay_SetDiscoveryPort(0);
  SDxPlay* host = DxPlay_Init();
  ASSERT_EQ(host, &GDxPlay);
  EXPECT_EQ(host->mReceiveSize, 4096);
  EXPECT_EQ(host->mMaxPlayers, 4);
  EXPECT_EQ(host->mSessionFlags, 0xE000);
  ASSERT_EQ(DxPlay_CreateInterface(host), S_OK);
  ASSERT_TRUE(DxPlay_CreateTcpIpAddress(host, ""));
  DxPlay_SetMaxPlayers(host, 2);
  ASSERT_EQ(DxPlay_Host(host, "Park", "Hosty", kApp), 0);
  EXPECT_EQ(host->mHost, 1);
  EXPECT_NE(host->mLocalId, 0u);

  // DxPlay_Init works on the one global GDxPlay, which the host uses. The second side is a local
  // object and has to be given its player limit, session flags and receive buffer by hand.
  SDxPlay join{};
  join.mMaxPlayers = 2;
  join.mSessionFlags = DXPLAY_SESSION_FLAGS;
  DxPlay_SetReceiveBuffer(&join, DXPLAY_RECEIVE_SIZE);
  ASSERT_EQ(DxPlay_CreateInterface(&join), S_OK);
  std::string address = "127.0.0.1:" + std::to_string(DPlay_HostDiscoveryPort(host->mDirectPlay));
  ASSERT_TRUE(DxPlay_CreateTcpIpAddress(&join, address.c_str()));
  // The answer comes over the network, so the listing is repeated until it does. Each listing
  // replaces the rows of the last, so the count stays at 1 however many rounds it takes.
  ASSERT_TRUE(WaitFor([&] {
    DxPlay_EnumSessions(&join, kApp);
    return GDxPlaySessionCount == 1;
  }));
  ASSERT_NE(DxPlay_GetSession(0), nullptr);
  EXPECT_STREQ(DxPlay_GetSession(0)->mDesc.lpszSessionNameA, "Park");
  EXPECT_EQ(DxPlay_GetSession(0)->mDesc.lpszPasswordA, nullptr);
  EXPECT_EQ(DxPlay_GetSession(1), nullptr);
  ASSERT_EQ(DxPlay_JoinSession(&join, 0, "Bob"), 0);
  EXPECT_EQ(join.mHost, 0);
  EXPECT_NE(join.mLocalId, 0u);

  // The host hears the new player as a system message.
  SDxPlayMessage* m = Next(host);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->mFrom, DWORD(DPID_SYSMSG));
  EXPECT_EQ(m->mType, DPSYS_CREATEPLAYERORGROUP);
  // A system message is a DirectPlay structure, and its type decides which one. The cast holds
  // only because mType was checked just before.
  const DPMSG_CREATEPLAYERORGROUP* cp = static_cast<const DPMSG_CREATEPLAYERORGROUP*>(m->mData);
  EXPECT_EQ(cp->dpId, join.mLocalId);
  EXPECT_STREQ(cp->dpnName.lpszShortNameA, "Bob");

  // A skater-state sized message; an asynchronous send's pending answer is no error.
  EXPECT_EQ(SendBytes(&join, Typed(2, 88)), DPERR_PENDING);
  m = Next(host);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->mType, 2);
  EXPECT_EQ(m->mSize, 88);
  EXPECT_EQ(m->mFrom, join.mLocalId);
  // The payload handed out still includes the four type bytes.
  EXPECT_EQ(memcmp(m->mData, Typed(2, 88).data(), 88), 0);

  // Longer than the buffer: it grows in 64-byte steps and the message comes whole.
  EXPECT_EQ(SendBytes(&join, Typed(8, 5000), DPSEND_GUARANTEED), DP_OK);
  m = Next(host);
  ASSERT_NE(m, nullptr);
  // 5000 - 4096 = 904 bytes are lacking, which takes 15 steps of 64 and gives 5056. The buffer
  // keeps that size afterwards.
  EXPECT_EQ(host->mReceiveSize, 4096 + 15 * 64);
  EXPECT_EQ(m->mSize, 5000);
  EXPECT_EQ(memcmp(m->mData, Typed(8, 5000).data(), 5000), 0);

  // Three bytes or less are dropped; the queue counts what waits.
  SendBytes(&join, {1, 2, 3}, DPSEND_GUARANTEED);
  SendBytes(&join, Typed(5, 64), DPSEND_GUARANTEED);
  SendBytes(&join, Typed(6, 12), DPSEND_GUARANTEED);
  // All three must be waiting before the first read, or the counts below would depend on timing.
  ASSERT_TRUE(WaitFor([&] { return DxPlay_GetReceiveQueueLength(host) == 3; }));
  // The short message is taken off the queue and null is returned although two more wait. Null
  // therefore does not mean that the queue is empty.
  EXPECT_EQ(DxPlay_Receive(host), nullptr);
  EXPECT_EQ(DxPlay_GetReceiveQueueLength(host), 2);
  ASSERT_NE(m = DxPlay_Receive(host), nullptr);
  EXPECT_EQ(m->mType, 5);
  ASSERT_NE(m = DxPlay_Receive(host), nullptr);
  EXPECT_EQ(m->mType, 6);
  EXPECT_EQ(m->mSize, 12);
  EXPECT_EQ(DxPlay_Receive(host), nullptr);

  // The send queue numbers are kept; once everything is acknowledged they are zero.
  host->mSendQueueMessages = -1;
  EXPECT_EQ(SendBytes(host, Typed(0, 40), DPSEND_GUARANTEED), DP_OK);
  EXPECT_GE(DxPlay_GetSendQueueLength(host), 0);
  // The -1 set above is no possible count, so a value from 0 up proves that the field was
  // refreshed.
  EXPECT_GE(host->mSendQueueMessages, 0);
  // The call on the left must run first: it returns the waiting bytes and stores the message count
  // that the right side reads.
  ASSERT_TRUE(WaitFor([&] { return DxPlay_GetSendQueueLength(host) == 0 && host->mSendQueueMessages == 0; }));
  m = Next(&join);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->mFrom, host->mLocalId);
  EXPECT_EQ(m->mSize, 40);

  // The host closes: its player leaves and the session is lost.
  DxPlay_Close(host);
  EXPECT_EQ(host->mDirectPlay, nullptr);
  EXPECT_EQ(host->mReceiveBuffer, nullptr);
  EXPECT_EQ(host->mReceiveSize, 0);
  // The departure of the host's player is reported before the loss of the session, and a reader
  // sees both.
  m = Next(&join);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->mType, DPSYS_DESTROYPLAYERORGROUP);
  m = Next(&join);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->mType, DPSYS_SESSIONLOST);
  EXPECT_EQ(m->mFrom, DWORD(DPID_SYSMSG));
  DxPlay_Close(&join);
  DxPlay_Shutdown(host);
  EXPECT_EQ(GDxPlaySessionCount, 0);

  std::string log = LogText();
  EXPECT_NE(log.find("Host Session: Park  P=Hosty \n"), std::string::npos) << log;
  EXPECT_NE(log.find("Join: Bob\n"), std::string::npos) << log;
  // The pending answer of the asynchronous send earlier must not have been logged as an error.
  EXPECT_EQ(log.find("DPlay Error!"), std::string::npos) << log;
}

// A scripted interface: lists the given sessions and hands out the given receive answers.
class ScriptedPlay final : public IDirectPlay4A {
 public:
  // The reported size is kept apart from the data, so a test can announce more bytes than are
  // really delivered.
  struct Answer {
    HRESULT hr;
    DWORD size;  // the size reported
    std::vector<uint8_t> data;
  };
  std::vector<DPSESSIONDESC2> sessions;
  // Counts the sessions offered to the callback, which shows where the wrapper ended the listing.
  int listed = 0;
  std::deque<Answer> answers;
  int receives = 0;
  HRESULT sendResult = DP_OK;
  DWORD sentFlags = 0, sentTimeout = 0;
  DPID sentFrom = 0;

  HRESULT QueryInterface(REFIID, LPVOID*) override { return E_NOINTERFACE; }
  // The reference counts are fixed because the fixture owns the object; Release must never delete
  // it.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT Close() override { return DP_OK; }
  HRESULT CreatePlayer(LPDPID, LPDPNAME, HANDLE, LPVOID, DWORD, DWORD) override { return DPERR_CANTCREATEPLAYER; }
  HRESULT DestroyPlayer(DPID) override { return DP_OK; }
  HRESULT EnumSessions(LPDPSESSIONDESC2, DWORD, LPDPENUMSESSIONSCALLBACK2 cb, LPVOID context, DWORD) override {
    DWORD timeout = 0;
    for (const DPSESSIONDESC2& d : sessions) {
      listed++;
      // A callback that returns false ends the listing at once, without the closing time-out call.
      // Otherwise that call comes last, with no description and DPESC_TIMEDOUT, as DirectPlay does
      // it.
      if (!cb(&d, &timeout, 0, context)) return DP_OK;
    }
    cb(nullptr, &timeout, DPESC_TIMEDOUT, context);
    return DP_OK;
  }
  HRESULT GetSessionDesc(LPVOID, LPDWORD) override { return DPERR_UNSUPPORTED; }
  HRESULT Open(LPDPSESSIONDESC2, DWORD) override { return DPERR_NOSESSIONS; }
  // Plays the front answer. A scripted DPERR_BUFFERTOOSMALL stays in the queue and is repeated for
  // ever, while an ordinary answer that does not fit asks for room once and is delivered on the
  // next try.
  HRESULT Receive(LPDPID from, LPDPID to, DWORD, LPVOID data, LPDWORD size) override {
    receives++;
    if (answers.empty()) return DPERR_NOMESSAGES;
    Answer& a = answers.front();
    if (a.hr == DPERR_BUFFERTOOSMALL) {
      *size = a.size;
      return a.hr;  // never satisfied
    }
    if (*size < a.data.size()) {
      *size = DWORD(a.data.size());
      return DPERR_BUFFERTOOSMALL;
    }
    memcpy(data, a.data.data(), a.data.size());
    *size = a.size;
    *from = 7;
    *to = 9;
    answers.pop_front();
    return a.hr;
  }
  // Refuses, so a send succeeds only if the wrapper goes through SendEx.
  HRESULT Send(DPID, DPID, DWORD, LPVOID, DWORD) override { return DPERR_UNSUPPORTED; }
  HRESULT InitializeConnection(LPVOID, DWORD) override { return DP_OK; }
  HRESULT SendEx(DPID from, DPID, DWORD flags, LPVOID, DWORD, DWORD, DWORD timeout, LPVOID, DWORD_PTR*) override {
    sentFrom = from;
    sentFlags = flags;
    sentTimeout = timeout;
    return sendResult;
  }
  // The receive queue counts the answers still scripted. The send queue has fixed and different
  // figures, 3 messages and 300 bytes, so a mix-up of the two would be noticed.
  HRESULT GetMessageQueue(DPID, DPID, DWORD flags, LPDWORD messages, LPDWORD bytes) override {
    *messages = flags == DPMESSAGEQUEUE_RECEIVE ? DWORD(answers.size()) : 3;
    *bytes = flags == DPMESSAGEQUEUE_RECEIVE ? 0 : 300;
    return DP_OK;
  }
};

// The description only points at the name and password, so the caller's strings must live until
// the listing is over. The GUID starts from n + 1 so that no session has an all-zero one.
DPSESSIONDESC2 Session(int n, DWORD current, const char* name, const char* password) {
  DPSESSIONDESC2 d{};
  d.dwSize = sizeof(d);
  d.guidInstance.Data1 = DWORD(n + 1);
  d.dwCurrentPlayers = current;
  d.dwMaxPlayers = 2;
  d.lpszSessionNameA = const_cast<char*>(name);
  d.lpszPasswordA = const_cast<char*>(password);
  return d;
}

// Puts the scripted interface in the place of a real one in the global GDxPlay. TearDown takes it
// out before the shutdown, because the object is a member of the fixture and not the wrapper's to
// release.
class DxPlayScripted : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(DxPlay_Init(), &GDxPlay);
    GDxPlay.mDirectPlay = &play;
    DxPlay_SetMaxPlayers(&GDxPlay, 2);
  }
  void TearDown() override {
    GDxPlay.mDirectPlay = nullptr;
    DxPlay_Shutdown(&GDxPlay);
  }
  qvtest::ScratchDir dir;
  ScriptedPlay play;
};

TEST_F(DxPlayScripted, AtMostTwentyFiveRowsAndAFullSessionEndsTheListing) {
  std::vector<std::string> names;
  for (int i = 0; i < 30; i++) names.push_back("Session " + std::to_string(i));
  // A separate loop on purpose: growing the vector can move the strings, so their pointers are
  // taken only once all 30 names are in place.
  for (int i = 0; i < 30; i++) play.sessions.push_back(Session(i, 1, names[i].c_str(), i == 3 ? "secret" : nullptr));
  ASSERT_TRUE(DxPlay_EnumSessions(&GDxPlay, kApp));
  EXPECT_EQ(GDxPlaySessionCount, 25);
  EXPECT_EQ(DxPlay_GetSession(25), nullptr);
  ASSERT_NE(DxPlay_GetSession(24), nullptr);
  EXPECT_STREQ(DxPlay_GetSession(24)->mDesc.lpszSessionNameA, "Session 24");
  EXPECT_NE(DxPlay_GetSession(24)->mDesc.lpszSessionNameA, names[24].c_str());  // a copy of its own
  EXPECT_STREQ(DxPlay_GetSession(3)->mDesc.lpszPasswordA, "secret");
  EXPECT_EQ(DxPlay_GetSession(2)->mDesc.lpszPasswordA, nullptr);
  EXPECT_EQ(DxPlay_GetSession(0)->mContext, &GDxPlay);

  // A full session (current players at the maximum) is not kept and ends the listing.
  play.sessions.clear();
  play.listed = 0;
  for (int i = 0; i < 6; i++) play.sessions.push_back(Session(i, i == 2 ? 2 : 0, names[i].c_str(), nullptr));
  ASSERT_TRUE(DxPlay_EnumSessions(&GDxPlay, kApp));
  // Session 2 has 2 of 2 players. Rows 0 and 1 are kept, the third offer stops the listing, and
  // sessions 3 to 5 are never offered. The 25 earlier rows are gone, as each listing starts
  // afresh.
  EXPECT_EQ(GDxPlaySessionCount, 2);
  EXPECT_EQ(play.listed, 3);
  EXPECT_EQ(DxPlay_GetSession(2), nullptr);

  // Without an interface nothing is listed and the rows are gone.
  GDxPlay.mDirectPlay = nullptr;
  EXPECT_FALSE(DxPlay_EnumSessions(&GDxPlay, kApp));
  EXPECT_EQ(GDxPlaySessionCount, 0);
}

TEST_F(DxPlayScripted, ReceiveChecksTheSizeItIsGiven) {
  // A message reported larger than the buffer it was written into is refused.
  play.answers.push_back({DP_OK, 9000, std::vector<uint8_t>(8, 1)});
  // The 8 bytes of data fit, so the interface reports success, but with a size of 9000 against a
  // 4096-byte buffer. Believing that size would let readers run past the buffer's end.
  EXPECT_EQ(DxPlay_Receive(&GDxPlay), nullptr);
  // An interface that never stops asking for more room: the growth stops at its bound.
  play.answers.clear();
  play.answers.push_back({DPERR_BUFFERTOOSMALL, 1u << 30, {}});
  play.receives = 0;
  EXPECT_EQ(DxPlay_Receive(&GDxPlay), nullptr);
  EXPECT_LE(GDxPlay.mReceiveSize, DXPLAY_MAX_RECEIVE);
  // One try with the first 4096 bytes and one after each 64-byte step up to the bound. The
  // gigabyte asked for is thus never allocated in one go.
  EXPECT_EQ(play.receives, 1 + (DXPLAY_MAX_RECEIVE - 4096) / 64);
  EXPECT_EQ(GDxPlay.mResult, DPERR_BUFFERTOOSMALL);
  // A good message after that.
  play.answers.clear();
  // Four bytes is the smallest message accepted: just the type, here 2 in little-endian order.
  play.answers.push_back({DP_OK, 4, {2, 0, 0, 0}});
  SDxPlayMessage* m = DxPlay_Receive(&GDxPlay);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->mType, 2);
  EXPECT_EQ(m->mFrom, 7u);
  EXPECT_EQ(m->mTo, 9u);
  std::string log = LogText();
  EXPECT_NE(log.find("DPlay: refused a message of 9000 bytes for a 4096-byte buffer\n"), std::string::npos) << log;
  EXPECT_NE(log.find("larger than the receive buffer may grow"), std::string::npos) << log;
}

TEST_F(DxPlayScripted, SendFlagsResultsAndQueues) {
  GDxPlay.mLocalId = 0x10001;
  play.sendResult = DPERR_PENDING;
  EXPECT_EQ(SendBytes(&GDxPlay, Typed(2, 88)), DPERR_PENDING);
  // DPSEND_ASYNC is added to a send that is not guaranteed. The guaranteed one below goes out with
  // exactly the flags given.
  EXPECT_EQ(play.sentFlags, DWORD(DPSEND_ASYNC | DPSEND_NOSENDCOMPLETEMSG));
  EXPECT_EQ(play.sentTimeout, 500u);
  EXPECT_EQ(play.sentFrom, 0x10001u);
  EXPECT_EQ(SendBytes(&GDxPlay, Typed(2, 88), DPSEND_GUARANTEED), DPERR_PENDING);
  EXPECT_EQ(play.sentFlags, DWORD(DPSEND_GUARANTEED));
  EXPECT_EQ(LogText().find("DPlay Error!"), std::string::npos);
  play.sendResult = DPERR_INVALIDPLAYER;
  EXPECT_EQ(SendBytes(&GDxPlay, Typed(2, 88)), DPERR_INVALIDPLAYER);
  EXPECT_EQ(GDxPlay.mResult, DPERR_INVALIDPLAYER);
  // The number is DPERR_INVALIDPLAYER in hexadecimal. The text stops before the source line, so
  // moving code in the wrapper does not break the test.
  EXPECT_NE(LogText().find("DPlay Error! #88770096   line:"), std::string::npos) << LogText();

  // The return value is the bytes; the message count is only left in the field.
  EXPECT_EQ(DxPlay_GetSendQueueLength(&GDxPlay), 300);
  EXPECT_EQ(GDxPlay.mSendQueueBytes, 300);
  EXPECT_EQ(GDxPlay.mSendQueueMessages, 3);
  // Without an interface the queue calls answer 0 and Receive gives null, so a caller may go on
  // polling after the connection is gone.
  GDxPlay.mDirectPlay = nullptr;
  EXPECT_EQ(DxPlay_GetReceiveQueueLength(&GDxPlay), 0);
  EXPECT_EQ(DxPlay_GetSendQueueLength(&GDxPlay), 0);
  EXPECT_EQ(DxPlay_Receive(&GDxPlay), nullptr);
}

// Walks through the ways to be refused, from no interface at all to an interface with no matching
// session. The order matters, as each step adds just one thing that was lacking before.
TEST(DxPlayRefusals, NoLobbyNoInterfaceNoRow) {
  qvtest::ScratchDir dir;
  SDxPlay* dp = DxPlay_Init();
  ASSERT_NE(dp, nullptr);
  EXPECT_EQ(DxPlay_ConnectFromLobby(dp), DPERR_NOTLOBBIED);
  EXPECT_EQ(dp->mResult, DPERR_NOTLOBBIED);
  EXPECT_EQ(dp->mDirectPlay, nullptr);
  EXPECT_EQ(DxPlay_Host(dp, "S", "P", kApp), DPERR_INVALIDOBJECT);
  EXPECT_EQ(DxPlay_Join(dp, kApp, "P"), DPERR_INVALIDOBJECT);
  EXPECT_FALSE(DxPlay_CreateTcpIpAddress(dp, "127.0.0.1"));
  // Nothing has been listed, so row 0 does not exist. The E_FAIL appears in the log as 80004005.
  EXPECT_EQ(DxPlay_JoinSession(dp, 0, "P"), E_FAIL);
  EXPECT_STREQ(DxPlay_GetErrorName(DPERR_BUFFERTOOSMALL), " ");
  ASSERT_EQ(DxPlay_CreateInterface(dp), S_OK);
  // Joining a session that was never listed fails, closes and logs.
  EXPECT_EQ(DxPlay_Join(dp, kApp, "P"), DPERR_UNINITIALIZED);
  EXPECT_TRUE(DxPlay_CreateTcpIpAddress(dp, "127.0.0.1:9"));
  // With an address set the answer moves on from DPERR_UNINITIALIZED to DPERR_NOSESSIONS, which
  // the log shows as 887700DC.
  EXPECT_EQ(DxPlay_Join(dp, kApp, "P"), DPERR_NOSESSIONS);
  DxPlay_Shutdown(dp);
  std::string log = LogText();
  EXPECT_NE(log.find("DPlay Error! #80004005   line:"), std::string::npos) << log;
  EXPECT_NE(log.find("DPlay Error! #887700DC   line:"), std::string::npos) << log;
}

}  // namespace
