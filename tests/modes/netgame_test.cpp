// The network game: message receivers, the poll's state machine and rates, the level hooks,
// and a real host with a joining peer on 127.0.0.1.
#include "modes/netgame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Pc/options.h"
#include "Pc/timer.h"
#include "core/gamemain.h"
#include "frontend/front.h"
#include "modes/dxplay.h"
#include "modes/tag.h"
#include "skater/ruvak.h"
#include "skater/skatermanager.h"
#include "tests/modes/netplay_fixture.h"
#include "tests/skater/skater_fixture.h"
#include "tests/support/testsupport.h"

extern int ShellGameType;

namespace {

using qvnet::NetPlay;

// The size may be less than the whole record, for messages that are sent only as far as they are
// filled. It must not exceed sizeof(T), or the copy reads past the record.
template <typename T>
std::vector<uint8_t> Bytes(const T& record, size_t size = sizeof(T)) {
  const auto* b = reinterpret_cast<const uint8_t*>(&record);
  return std::vector<uint8_t>(b, b + size);
}

// The record starts zeroed and takes the smaller of the two sizes, so a short message leaves its
// last fields 0 and a long one cannot overrun the record.
template <typename T>
T As(const std::vector<uint8_t>& bytes) {
  T out{};
  memcpy(&out, bytes.data(), std::min(bytes.size(), sizeof(T)));
  return out;
}

// The sender's id for delivered messages; it has to differ from the local id of 1 given in the
// set-up.
constexpr DPID kPeer = 7;

class NetGameTest : public skatertest::SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    // Host below hands both skaters to the network game, so they must exist before it is called.
    MakePair();
    // Both clocks start well above 0, so a test can move them on or expect a time just before now,
    // such as GGameClock - 1.
    TotalVblanks = 1000;
    GGameClock = 500;
    GGameType = 5;
    GFrontMode = 0;
    GamePaused = 0;
    NETGAME_Init(nullptr);
    ASSERT_EQ(DxPlay_Init(), &GDxPlay);
    // From here on sends land in play.sent and the poll reads play.inbox; no real connection is
    // made.
    GDxPlay.mDirectPlay = &play;
    GDxPlay.mLocalId = 1;
    Host(true);
  }
  void TearDown() override {
    // The interface is a member of this fixture and is not the network layer's to close, so the
    // pointer is dropped before NETGAME_Close.
    GDxPlay.mDirectPlay = nullptr;
    NETGAME_Close();
    // Has to come before the base tear-down, so that the local and remote pointers do not outlast
    // the skaters.
    NETGAME_ClearPlayers();
    GamePaused = 0;
    GGameType = 0;
    SkaterTest::TearDown();
  }
  // Plays the host (a local, b remote) or the joining side (b local).
  void Host(bool host) {
    // The role must be set before the players: the same two set-up calls make a the local skater
    // for a host and b for a joiner. Clearing in between drops the choice made by an earlier call,
    // since the set-up has already played the host.
    GDxPlay.mHost = host ? 1 : 0;
    NetGameActive = 1;
    NETGAME_ClearPlayers();
    NETGAME_SetupPlayer(a);
    NETGAME_SetupPlayer(b);
  }
  // Reads the global at each call, so it follows a later change of role.
  CRuvak* Local() { return GNetLocalSkater; }
  CRuvak* Remote() { return GNetRemoteSkater; }
  // Runs the receiver at once, without the inbox or the poll, so the poll's limits and its record
  // of what arrived play no part.
  void Deliver(const std::vector<uint8_t>& data) { NETGAME_DispatchMessage(kPeer, data.data(), int(data.size())); }
  SNetSkaterState PeerState() {
    // Starts zeroed, so it carries no cars, no trigger offer and no acknowledgement unless a test
    // sets them.
    SNetSkaterState s{};
    s.type = NETMSG_SKATER_STATE;
    s.flags = NETFLAG_SENT;
    return s;
  }
  SNetStatus PeerStatus(int state) {
    SNetStatus s{};
    s.type = NETMSG_STATUS;
    s.state = uint8_t(state);
    s.version = NET_VERSION;
    return s;
  }
  // Each car adds 28 bytes to the base length, so a state without cars is sent as the base alone.
  void DeliverState(const SNetSkaterState& s) { Deliver(Bytes(s, NET_SKATER_STATE_BASE + 28 * s.carCount)); }
  std::string Log() { return qvtest::ReadFile("QVPCERR.LOG"); }

  qvtest::ScratchDir dir;
  NetPlay play;
};

TEST_F(NetGameTest, SetupPicksTheLocalAndRemoteSkaters) {
  EXPECT_EQ(Local(), a);
  EXPECT_EQ(Remote(), b);
  EXPECT_TRUE(NETGAME_IsRemoteSkater(b));
  EXPECT_FALSE(NETGAME_IsRemoteSkater(a));
  EXPECT_EQ(GNetLocalPlayer, 0);
  Host(false);
  EXPECT_EQ(Local(), b);
  EXPECT_EQ(GNetLocalPlayer, 1);
  EXPECT_EQ(GNetViewPlayer, 1);
  EXPECT_EQ(GLocalPad, 1);  // the input layer's name for the same value
  EXPECT_TRUE(NETGAME_IsClient());
  NETGAME_Close();
  // After closing there is no remote skater and both player numbers are 0 again, although the
  // skaters themselves still exist.
  EXPECT_FALSE(NETGAME_IsRemoteSkater(a));
  EXPECT_EQ(GNetLocalPlayer, 0);
  EXPECT_EQ(GNetViewPlayer, 0);
}

TEST_F(NetGameTest, SkaterStateMovesTheRemoteSkaterOnlyDuringPlay) {
  SNetSkaterState s = PeerState();
  s.pos[0] = 4096 * 10;
  s.vel[2] = -300;
  s.frame = 7;
  s.anim = 3;
  s.direction = -1;
  // Word 2 arrives as mPingPongStart, so the order of these words is part of the message format.
  s.animWords[2] = 44;
  s.matrix[1][1] = 4096;
  s.physicsState = PHYS_RAIL;
  s.flags |= NETFLAG_MANUAL;
  // 111 marks the old position. It must survive the delivery in state 10; in state 15 it moves to
  // mOldPos as 40960 takes its place.
  Remote()->mPos[0] = 111;
  GNetLocalState = 10;
  DeliverState(s);
  EXPECT_EQ(Remote()->mPos[0], 111);  // not playing yet
  GNetLocalState = 15;
  DeliverState(s);
  EXPECT_EQ(Remote()->mPos[0], 4096 * 10);
  EXPECT_EQ(Remote()->mOldPos.x, 111);
  EXPECT_EQ(Remote()->mVelocity.z, -300);
  EXPECT_EQ(Remote()->mFrame, 7);
  EXPECT_EQ(Remote()->mAnim, 3);
  EXPECT_EQ(Remote()->mDirection, -1);
  EXPECT_EQ(Remote()->mPingPongStart, 44);
  EXPECT_EQ(Remote()->mOrientation.m[1][1], 4096);
  EXPECT_EQ(Remote()->mPhysicsState, PHYS_RAIL);
  EXPECT_EQ(Remote()->mManual, 1);
  EXPECT_EQ(GNetPeer.flags, s.flags);
}

TEST_F(NetGameTest, TriggerIsOfferedUntilAcknowledgedAndRunOnce) {
  GNetLocalState = 15;
  NETGAME_QueueTrigger(0x55);
  NETGAME_SendSkaterState();
  // The second send repeats the offer because nothing has acknowledged it yet, so one lost message
  // does not lose the trigger.
  NETGAME_SendSkaterState();
  auto states = play.Of(NETMSG_SKATER_STATE);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(As<SNetSkaterState>(states[0]).triggerOffer, 0x55);
  EXPECT_EQ(As<SNetSkaterState>(states[1]).triggerOffer, 0x55);
  EXPECT_EQ(As<SNetSkaterState>(states[0]).flags & NETFLAG_SENT, NETFLAG_SENT);
  EXPECT_EQ(states[0].size(), size_t(NET_SKATER_STATE_BASE));

  // The peer offers its own trigger twice and acknowledges ours.
  SNetSkaterState s = PeerState();
  s.triggerOffer = 0x99;
  DeliverState(s);
  s.triggerAck = 0x55;
  // This state offers 0x99 again and acknowledges 0x55. The count stays at 1 because a trigger
  // already queued is not queued twice.
  DeliverState(s);
  EXPECT_EQ(GNetTriggerCount, 1);
  EXPECT_TRUE(NETGAME_QueueHas(&GNetTriggersToRun, 0x99));
  play.sent.clear();
  NETGAME_SendSkaterState();
  SNetSkaterState out = As<SNetSkaterState>(play.Of(NETMSG_SKATER_STATE).at(0));
  // The acknowledgement has removed our 0x55, and the answer to the peer's offer travels in the
  // same record.
  EXPECT_EQ(out.triggerOffer, 0);
  EXPECT_EQ(out.triggerAck, 0x99);

  // A trigger fired for the remote skater is not offered back.
  NETGAME_RunQueuedTriggers();
  EXPECT_EQ(GNetTriggerCount, 0);
  EXPECT_FALSE(NETGAME_QueueHas(&GNetTriggersToRun, 0x99));
  // A result of 0 means there is nothing to offer, the same 0 that an idle state carries in
  // triggerOffer.
  EXPECT_EQ(NETGAME_QueueNext(&GNetTriggerOffers, 0), 0);
}

TEST_F(NetGameTest, OneShotFlagsAreClearedAfterASend) {
  GNetLocalState = 15;
  NETGAME_NoteBloodSplash(a);
  NETGAME_NoteItemHit(a);
  NETGAME_NoteBloodSplash(b);  // the remote skater's own blood is the peer's to report
  NETGAME_SendSkaterState();
  NETGAME_SendSkaterState();
  auto states = play.Of(NETMSG_SKATER_STATE);
  EXPECT_EQ(As<SNetSkaterState>(states[0]).flags, NETFLAG_SENT | NETFLAG_BLOOD | NETFLAG_ITEM_HIT);
  // Only the blood flag lasts for a single send; the item hit is still set in the second state.
  EXPECT_EQ(As<SNetSkaterState>(states[1]).flags, NETFLAG_SENT | NETFLAG_ITEM_HIT);
}

TEST_F(NetGameTest, EndCodes) {
  SNetEndCode e{NETMSG_END_CODE, 0, 2, 4};
  Deliver(Bytes(e));
  EXPECT_TRUE(play.Of(NETMSG_STATUS).empty());  // a request for anything but 5 does nothing
  // Code 2 asks for something and the value says what: 5 asks for our status, which is sent back
  // at once.
  e.value = 5;
  Deliver(Bytes(e));
  EXPECT_EQ(play.Of(NETMSG_STATUS).size(), 1u);
  e = SNetEndCode{NETMSG_END_CODE, 0, 1, 1};
  Deliver(Bytes(e));
  // Code 1 with value 1 reports a pause, and must not touch the flag for resuming.
  EXPECT_EQ(GNetPeerPaused, 1);
  EXPECT_EQ(GNetPeerResumed, 0);
  NETGAME_SendEndCode(1, 1);
  auto sent = play.Of(NETMSG_END_CODE).at(0);
  ASSERT_EQ(sent.size(), 12u);
  EXPECT_EQ(As<SNetEndCode>(sent).code, 1);
  EXPECT_EQ(As<SNetEndCode>(sent).value, 1);
}

TEST_F(NetGameTest, ChatIsSentPaddedAndReceivedIntoTheLobbyLine) {
  NETGAME_SendChat("hi there");
  auto chat = play.Of(NETMSG_CHAT).at(0);
  ASSERT_EQ(chat.size(), size_t(NetChatSize(8)));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(chat.data() + 4)), "hi there");
  // The text starts at byte 4, after the type, so eight letters end at byte 11. Byte 12 is the
  // terminator that the string made above relies on.
  for (size_t i = 12; i < chat.size(); i++) EXPECT_EQ(chat[i], 0);
  Deliver(chat);
  EXPECT_STREQ(GNetIncomingChat, "hi there");
  EXPECT_EQ(GNetIncomingChatWaiting, 1);

  // A line without a terminator is refused and leaves the buffer alone.
  GNetIncomingChatWaiting = 0;
  std::vector<uint8_t> bad(20, 'x');
  // The cleared type leads to the text receiver, and the sixteen letters after it hold no
  // terminator within the message's size.
  memset(bad.data(), 0, 4);
  Deliver(bad);
  EXPECT_EQ(GNetIncomingChatWaiting, 0);
  EXPECT_NE(Log().find("Net message refused: unterminated text"), std::string::npos);
}

TEST_F(NetGameTest, StatusIsKeptAndTheJoinerTakesTheHostsChoices) {
  Host(false);
  GNetLocalState = 5;
  SNetStatus st = PeerStatus(5);
  st.level = 2;
  st.gameType = 9;
  st.skater = 4;
  st.costume = 1;
  st.tagResults[0] = 6;
  Deliver(Bytes(st));
  EXPECT_EQ(GNetRemoteState, 5);
  // A joiner takes over the host's level and game type, and the host's skater goes to player 0.
  EXPECT_EQ(GLevel, 2);
  EXPECT_EQ(GGameType, 9);
  EXPECT_EQ(NETGAME_GetLevel(0), 2);
  EXPECT_EQ(GSkaterManager.GetSkater(0), 4);
  EXPECT_EQ(GNetTagResults[0][0], 6);  // the host is player 1

  // A level past the table or a skater past the roster is refused.
  st.level = 200;
  Deliver(Bytes(st));
  EXPECT_EQ(GLevel, 2);
  // The level is valid this time, so GLevel staying at 2 shows that one bad field refuses the
  // whole status and not just that field.
  st.level = 1;
  st.skater = 40;
  Deliver(Bytes(st));
  EXPECT_EQ(GLevel, 2);
  EXPECT_EQ(GSkaterManager.GetSkater(0), 4);
  EXPECT_NE(Log().find("Net status: level 200 game type 9 refused"), std::string::npos);

  // A peer that starts negotiating gets our status at once.
  play.sent.clear();
  Deliver(Bytes(PeerStatus(7)));
  EXPECT_EQ(play.Of(NETMSG_STATUS).size(), 1u);
  SNetStatus out = As<SNetStatus>(play.Of(NETMSG_STATUS).at(0));
  EXPECT_EQ(out.version, NET_VERSION);
  // The answer reports our own state, which the peer's move to 7 has not changed.
  EXPECT_EQ(out.state, 5);
}

TEST_F(NetGameTest, RepeatedGraffitiTagIsAppliedOnce) {
  GGameType = 8;
  GNetLocalState = 15;
  SNetStatus st = PeerStatus(15);
  st.offer[0] = 0x1234;
  st.offer[1] = 300;
  st.score = 5000;
  Deliver(Bytes(st));
  // A peer repeats its offer until it is acknowledged, so the second copy must not add a second
  // entry.
  Deliver(Bytes(st));
  EXPECT_EQ(GNetTagAcks.count, 1);
  EXPECT_EQ(GNetStatusDue, 1);
  EXPECT_EQ(Remote()->mPanel.mScore, 5000u);

  // The next status acknowledges it; the peer's acknowledgement of ours removes our offer.
  NETGAME_ItemListAdd(&GNetTagOffers, 0x77, 10);
  NETGAME_SendStatus();
  SNetStatus out = As<SNetStatus>(play.Of(NETMSG_STATUS).back());
  EXPECT_EQ(out.ack[0], 0x1234);
  EXPECT_EQ(out.ack[1], 300);
  EXPECT_EQ(out.offer[0], 0x77);
  // Sending the status settles the one that the peer's offer made due.
  EXPECT_EQ(GNetStatusDue, 0);
  st = PeerStatus(15);
  // The acknowledgement repeats both values of the item, 0x77 and 10, to name the offer it
  // removes.
  st.ack[0] = 0x77;
  st.ack[1] = 10;
  Deliver(Bytes(st));
  EXPECT_EQ(GNetTagOffers.count, 0);
  EXPECT_NE(Log().find("Rcv Graffiti Ack  77  10"), std::string::npos);
}

TEST_F(NetGameTest, SystemMessages) {
  DPMSG_CREATEPLAYERORGROUP cp{};
  cp.dwType = DPSYS_CREATEPLAYERORGROUP;
  cp.dwCurrentPlayers = 2;
  char name[] = "Bob";
  cp.dpnName.lpszShortNameA = name;
  NETGAME_HandleSystemMessage(&cp, sizeof(cp));
  EXPECT_STREQ(GNetPeerName, "Bob");
  EXPECT_NE(Log().find("\"Bob\" has joined  2 Players\r\n"), std::string::npos);
  // A player may come without a name, and the null pointer must lead to a placeholder instead of
  // being read.
  cp.dpnName.lpszShortNameA = nullptr;
  NETGAME_HandleSystemMessage(&cp, sizeof(cp));
  EXPECT_STREQ(GNetPeerName, "unknown");
  NETGAME_HandleSystemMessage(&cp, 8);  // short: ignored
  DWORD lost = DPSYS_SESSIONLOST;
  // This message is just its type, so 4 bytes are enough here, while 8 bytes were too short for
  // the joining message.
  NETGAME_HandleSystemMessage(&lost, 4);
  EXPECT_EQ(NetGameActive, 0);
  EXPECT_EQ(GNetPeerLeft, 1);
  EXPECT_NE(Log().find("Net Session Lost!\n"), std::string::npos);
}

TEST_F(NetGameTest, PollStepsThroughNegotiation) {
  // A poll moves on by one state. Leaving 2 and 7 is tested with the peer in the same state; 8 and
  // 9 are passed while the peer stays at 7.
  GNetLocalState = 2;
  GNetRemoteState = 2;
  NETGAME_Poll();
  EXPECT_EQ(GNetLocalState, 3);
  GNetLocalState = 7;
  GNetRemoteState = 7;
  NETGAME_Poll();
  EXPECT_EQ(GNetLocalState, 8);
  NETGAME_Poll();
  EXPECT_EQ(GNetLocalState, 9);
  NETGAME_Poll();  // every serial is 0: nothing to exchange
  EXPECT_EQ(GNetLocalState, 10);
  EXPECT_TRUE(play.Of(NETMSG_CUSTOM_PARK).empty());
  EXPECT_NE(Log().find("Net State change: L:7 -> 8  R: 7 -> 7"), std::string::npos);
}

TEST_F(NetGameTest, CustomDataIsSentUntilTheSerialsAgree) {
  // Our serial of 1 against the peer's 0 means the peer lacks the park, which holds the game in
  // state 9.
  GNetParkSerial = 1;
  GNetLocalState = 9;
  NETGAME_Poll();
  EXPECT_EQ(GNetLocalState, 9);
  EXPECT_EQ(play.Of(NETMSG_CUSTOM_PARK).size(), 1u);
  EXPECT_EQ(play.Of(NETMSG_CUSTOM_PARK).at(0).size(), size_t(NET_CUSTOM_PARK_SIZE));
  // TotalVblanks has not moved since the first send, so the repeat is not due yet.
  NETGAME_Poll();
  EXPECT_EQ(play.Of(NETMSG_CUSTOM_PARK).size(), 1u);  // the next in 240 ticks
  // Stands for the peer reporting that it now has the same park; equal serials let the state move
  // on.
  GNetPeer.parkSerial = 1;
  NETGAME_Poll();
  EXPECT_EQ(GNetLocalState, 10);
}

TEST_F(NetGameTest, StartOfPlayIsSynchronised) {
  GNetLocalState = 12;
  NETGAME_Poll();
  EXPECT_EQ(GamePaused.load(), 1);
  EXPECT_EQ(GNetLocalState, 12);  // the host waits for the in-game front end
  GNetLocalState = 13;
  GNetRemoteState = 13;
  NETGAME_Poll();
  EXPECT_STREQ(GNetStatusText, "Waiting for other skater...");
  EXPECT_EQ(GNetLocalState, 13);
  // Both sides are at 13, but the poll above stayed there with the clock standing still. After 61
  // more ticks the wait is over.
  TotalVblanks += 61;
  NETGAME_Poll();
  EXPECT_EQ(GNetLocalState, 14);
  GNetRemoteState = 14;
  NETGAME_Poll();
  // Play starts, the pause set in state 12 is lifted and the waiting text goes, all in the same
  // poll.
  EXPECT_EQ(GNetLocalState, 15);
  EXPECT_EQ(GamePaused.load(), 0);
  EXPECT_STREQ(GNetStatusText, "");
}

TEST_F(NetGameTest, JoinerWhoseHostEndsTheRunEndsItsOwn) {
  Host(false);
  GNetLocalState = 15;
  // An end far in the future, so the new value can only come from the host's state 16. One tick
  // before the clock's 500 is already past, which ends the run.
  Local()->mEndOfRunTime = 5000;
  Deliver(Bytes(PeerStatus(16)));
  NETGAME_Poll();
  EXPECT_EQ(Local()->mEndOfRunTime, GGameClock - 1);
}

TEST_F(NetGameTest, HostClockDecidesTheJoinersRun) {
  Host(false);
  GNetLocalState = 15;
  GNetRemoteState = 15;
  SNetSkaterState s = PeerState();
  // The message carries the time left and not an end time, so each side adds it to its own clock:
  // 500 + 900 = 1400 for both skaters.
  s.timeLeft = 900;
  DeliverState(s);
  EXPECT_EQ(Remote()->mEndOfRunTime, GGameClock + 900);
  EXPECT_EQ(Local()->mEndOfRunTime, GGameClock + 900);
}

TEST_F(NetGameTest, SilentPeerIsAskedForItsStatusEveryTwentiethPoll) {
  GNetLocalState = 15;
  NETGAME_Poll();
  TotalVblanks += 61;
  int requests = 0;
  for (int i = 0; i < 40; i++) {
    // Cleared every round so that a request is counted once; 40 polls then give 2 requests.
    play.sent.clear();
    NETGAME_Poll();
    for (auto& e : play.Of(NETMSG_END_CODE)) requests += As<SNetEndCode>(e).code == 2 && As<SNetEndCode>(e).value == 5;
  }
  EXPECT_EQ(requests, 2);
}

TEST_F(NetGameTest, APollHandlesAtMost32Messages) {
  GNetLocalState = 15;
  // The first poll gets the work of entering the state out of the way before messages are counted.
  NETGAME_Poll();
  // Code 2 with value 4 has no effect, so these messages only use up the poll's allowance: 40 less
  // 32 leaves 8.
  for (int i = 0; i < 40; i++) play.inbox.push_back({kPeer, Bytes(SNetEndCode{NETMSG_END_CODE, 0, 2, 4})});
  NETGAME_Poll();
  EXPECT_EQ(play.inbox.size(), 8u);
  NETGAME_Poll();
  EXPECT_TRUE(play.inbox.empty());
}

TEST_F(NetGameTest, NoSkaterStateMarksTheRemoteFlags) {
  GNetLocalState = 15;
  // Goes through the inbox and not through Deliver, since it is the poll that notices whether a
  // skater state came in. The second poll finds none and sets the flag.
  play.inbox.push_back({kPeer, Bytes(PeerState(), NET_SKATER_STATE_BASE)});
  NETGAME_Poll();
  EXPECT_EQ(GNetPeer.flags & NETFLAG_NO_STATE, 0);
  NETGAME_Poll();
  EXPECT_EQ(GNetPeer.flags & NETFLAG_NO_STATE, NETFLAG_NO_STATE);
}

TEST_F(NetGameTest, SendRateFollowsTheSendQueue) {
  GNetLocalState = 15;
  NETGAME_Poll();
  EXPECT_EQ(GNetSendRate, 3);  // 4 on entering, less one for an empty queue
  // With bytes waiting in the queue the rate number rises by one a poll: 3, then 4, then 5.
  play.sendBytes = 50;
  NETGAME_Poll();
  NETGAME_Poll();
  EXPECT_EQ(GNetSendRate, 5);
}

TEST_F(NetGameTest, TagSwapFromThePeerIsTakenAndAcknowledged) {
  GGameType = 9;
  Tag_Init();
  GTagIt = a;
  GTagRunner = b;
  GNetSendFlags = NETFLAG_P1_IT;
  // The peer reports a tag after which player 1 is no longer It.
  GNetPeer.flags = NETFLAG_TAGGED;
  NETGAME_UpdateTag();
  EXPECT_EQ(GTagIt, b);
  EXPECT_EQ(GTagRunner, a);
  EXPECT_EQ(GNetSendFlags & NETFLAG_P1_IT, 0);
  EXPECT_NE(Log().find("1 Tagged 2  (remote)\n"), std::string::npos);

  // Our own tag waits for the peer to agree on who is It.
  NETGAME_NoteTagged(a, b, 1);
  EXPECT_EQ(GNetSendFlags & (NETFLAG_TAGGED | NETFLAG_P1_IT), NETFLAG_TAGGED | NETFLAG_P1_IT);
  // The peer now agrees that player 1 is It, so our tag no longer needs repeating and its flag is
  // dropped.
  GNetPeer.flags = NETFLAG_P1_IT;
  NETGAME_UpdateTag();
  EXPECT_EQ(GNetSendFlags & NETFLAG_TAGGED, 0);
  EXPECT_NE(Log().find("Tag Acknowledged\n"), std::string::npos);
}

TEST_F(NetGameTest, PauseQueriesOfTheJoiner) {
  EXPECT_EQ(NETGAME_PauseRequested(0), 0);  // the host decides its own pause
  Host(false);
  GFrontMode = 1;
  EXPECT_EQ(NETGAME_PauseRequested(0), 1);
  EXPECT_EQ(NETGAME_PauseRequested(1), 0);
  GNetPeer.flags = NETFLAG_PAUSED;
  // With the peer paused and reporting front mode 1 the two answers change places, although our
  // own front mode is unchanged.
  GNetPeer.frontMode = 1;
  EXPECT_EQ(NETGAME_PauseRequested(1), 1);
  EXPECT_EQ(NETGAME_PauseRequested(0), 0);
  // The peer's state 16 alone turns the answer to query 0 back to yes.
  GNetRemoteState = 16;
  EXPECT_EQ(NETGAME_PauseRequested(0), 1);
}

TEST_F(NetGameTest, NetModesAndTheEarlyEndOfARun) {
  ShellGameType = 8;
  EXPECT_TRUE(NETGAME_IsNetMode());
  // The limit is exact: one tick short of 120 the run may not be ended.
  GGameClock = 119;
  EXPECT_FALSE(NETGAME_MayEndRun());
  GGameClock = 120;
  EXPECT_TRUE(NETGAME_MayEndRun());
  ShellGameType = 7;
  EXPECT_FALSE(NETGAME_IsNetMode());
  // The fixture does not reset this global, so the test does it itself.
  ShellGameType = 0;
}

TEST_F(NetGameTest, NameAndAddressLiveInTheOptionsFile) {
  // The folder has to be set before the path is built from it, so that the options file lands in
  // the scratch folder.
  strcpy(ProgramFolder, dir.path().c_str());
  PcSys_BuildOptionsFilePath();
  strcpy(GNetSessionName, "Skatepark");
  strcpy(GNetAddress, "10.0.0.2");
  NETGAME_SaveOptions();
  // Overwritten so that the values checked below can only have come from the file.
  strcpy(GNetSessionName, "x");
  strcpy(GNetAddress, "y");
  NETGAME_LoadOptions();
  EXPECT_STREQ(GNetSessionName, "Skatepark");
  EXPECT_STREQ(GNetAddress, "10.0.0.2");
  // The path leads into this test's scratch folder and must not stay behind for later tests.
  OptionsFilePath[0] = 0;
}

// A real host made by the network game and a joining peer on 127.0.0.1.
bool WaitFor(const std::function<bool()>& cond) {
  // The steady clock keeps the limit of three seconds true even if the system time is changed
  // meanwhile.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < end) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // A last look, for a condition that came true during the final sleep.
  return cond();
}

TEST(NetGameLoopback, HostSeesThePeerAndExchangesStatus) {
  qvtest::ScratchDir dir;
  DPlay_SetDiscoveryPort(0);
  NETGAME_Init(nullptr);
  TotalVblanks = 100;
  strcpy(GNetSessionName, "Park");
  strcpy(GNetPassword, "Secret");
  GNetAddress[0] = 0;
  GNetOn = 1;
  GNetHostRequested = 1;
  NETGAME_Connect();
  ASSERT_EQ(NetGameActive, 1);
  EXPECT_TRUE(NETGAME_IsHost());
  EXPECT_EQ(GNetLocalState, 2);

  SDxPlay join{};
  ASSERT_TRUE(qvnet::OpenLoopbackJoiner(&join, GDxPlay.mDirectPlay));
  // The listing is asked for again on each try, since the host's answer may arrive after the first
  // call returns.
  ASSERT_TRUE(WaitFor([&] {
    DxPlay_EnumSessions(&join, GNetApplicationGuid);
    return GDxPlaySessionCount == 1;
  }));
  // The password never travels with the listing: the session is named, and the host refuses
  // a join with the wrong password.
  ASSERT_NE(NETGAME_GetSessionName(0), nullptr);
  EXPECT_STREQ(NETGAME_GetSessionName(0), "Park");
  char wrong[] = "wrong";
  // Only the pointer is set here, so the array must stay alive for as long as join uses it.
  join.mPassword = wrong;
  EXPECT_NE(DxPlay_JoinSession(&join, 0, "Bob"), 0);
  join.mPassword = GNetPassword;
  ASSERT_EQ(DxPlay_JoinSession(&join, 0, "Bob"), 0);

  // The joiner's status in state 2 is what lets the host go from 2 to 3; the peer's name comes
  // with the join.
  qvnet::SendStatusFrom(&join, 2);
  ASSERT_TRUE(WaitFor([&] {
    NETGAME_Poll();
    return GNetLocalState == 3 && GNetPeerName[0] != 0;
  }));
  EXPECT_STREQ(GNetPeerName, "Bob");
  EXPECT_EQ(GNetRemoteState, 2);

  // The host's status reaches the peer.
  bool gotStatus = false;
  ASSERT_TRUE(WaitFor([&] {
    NETGAME_Poll();
    while (DxPlay_GetReceiveQueueLength(&join) > 0) {
      SDxPlayMessage* r = DxPlay_Receive(&join);
      // System messages and other sizes are passed over; the size is checked before 64 bytes are
      // copied.
      if (r && r->mFrom != DPID_SYSMSG && r->mType == NETMSG_STATUS && r->mSize == 64) {
        SNetStatus in;
        memcpy(&in, r->mData, 64);
        gotStatus = in.version == NET_VERSION && in.state >= 2;
      }
    }
    return gotStatus;
  }));
  // The joiner leaves first, while the host's session still exists.
  DxPlay_Shutdown(&join);
  NETGAME_Close();
  EXPECT_EQ(NetGameActive, 0);
  EXPECT_EQ(GNetLocalState, 0);
}

}  // namespace

namespace {

TEST_F(NetGameTest, AtMostFourCarsOfTheLevelAreSynchronised) {
  // Five objects of the car kinds and one of another kind.
  std::vector<CGameObject*> objects;
  // Kind 100 is the one that is no car, so the cars found are objects 0, 2, 3 and 4, and the last
  // 213 is the fifth car that finds no room.
  for (int kind : {213, 100, 219, 215, 216, 213}) {
    CGameObject* o = new CGameObject;
    o->mKind = uint16_t(kind);
    if (!objects.empty()) objects.back()->mNext = o;
    objects.push_back(o);
  }
  BaddyList = objects[0];
  NetGameActive = 0;  // no poll: these stand-ins are no real cars to send
  NETGAME_InitLevel();
  EXPECT_EQ(GNetCarCount, 4);
  EXPECT_EQ(GNetCars[0], objects[0]);
  EXPECT_EQ(GNetCars[1], objects[2]);
  EXPECT_EQ(GNetCars[3], objects[4]);
  EXPECT_NE(Log().find("NetGame: 4 Cars\n"), std::string::npos);
  // Count and list head are cleared before the deletes, so nothing walks the objects once they are
  // gone.
  GNetCarCount = 0;
  BaddyList = nullptr;
  for (CGameObject* o : objects) {
    // The link is cut first, so deleting one object cannot reach a neighbour through it.
    o->mNext = nullptr;
    delete o;
  }
}

}  // namespace
