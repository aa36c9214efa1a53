/*
 * Runs a two-player game over DirectPlay, with each side simulating its own skater and mirroring
 * the other's. Connecting or joining raises NetGameActive, which gates the traffic. The poll then
 * sends status and skater messages, drains the receive queue and moves GNetLocalState forward by
 * comparing it with the state the peer last reported. Received messages update GNetPeer,
 * GNetRemoteState and the remote skater, which the skater hooks read afterwards. Level hooks set a
 * starting state and some of them block, polling until the peer has caught up. Trigger and tag
 * events wait in offer lists until the peer's acknowledgement removes them.
 */
#include "modes/netgame.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "Pc/log.h"
#include "Pc/options.h"
#include "Pc/pcinput.h"
#include "Pc/timer.h"
#include "Pc/winmain.h"
#include "core/gamemain.h"
#include "core/spool.h"
#include "frontend/front.h"
#include "frontend/leveltable.h"
#include "frontend/screenelement.h"
#include "modes/dxplay.h"
#include "modes/message.h"
#include "modes/tag.h"
#include "objects/blood.h"
#include "objects/car.h"
#include "objects/gameobject.h"
#include "objects/trigger.h"
#include "platform/win32/users.h"
#include "platform/win32/window.h"
#include "skater/combo.h"
#include "skater/physics.h"
#include "skater/ruvak.h"
#include "skater/skatermanager.h"
#include "skater/trickob.h"

// The front end's choices; the shell owns them.
__attribute__((weak)) int ShellLevel;
// Weak definitions give way at link time to ordinary ones elsewhere, and otherwise provide a
// zeroed variable.
__attribute__((weak)) int ShellGameType;
__attribute__((weak)) int AutoTestLevel;
extern int ShellLevel;
extern int ShellGameType;
extern int AutoTestLevel;

int GNetLocalPlayer;
int GNetViewPlayer;
// This and the next name are references, not copies: writing GLocalPad changes GNetLocalPlayer,
// and writing GLocalPlayer changes GNetViewPlayer.
int& GLocalPad = GNetLocalPlayer;
int& GLocalPlayer = GNetViewPlayer;
int NetGameActive;
uint8_t GNetOn;
uint8_t GNetHostRequested;
uint8_t GNetJoinRequested;
uint8_t GNetListing;
int32_t GNetLocalState;
int32_t GNetRemoteState;
// Vblanks between two regular status messages.
int32_t GNetSendInterval = 60;
// Vblanks between two skater states, so a larger number means fewer messages.
int32_t GNetSendRate = 1;
uint8_t GNetPeerLeft;
uint8_t GNetPeerPaused;
uint8_t GNetPeerResumed;
uint8_t GNetLocalPaused;
char GNetStatusText[64];
char GNetPeerName[64];
char GNetSessionName[64];
char GNetAddress[64];
char GNetPassword[64];
char GNetPlayerName[64];
char GNetIncomingChat[NET_CHAT_SIZE];
uint8_t GNetIncomingChatWaiting;
// Names this game's sessions; every copy of the game uses the same value.
const GUID GNetApplicationGuid = {0x51a7e0c2, 0x6b3d, 0x4f19, {0x8e, 0x2a, 0x5c, 0x71, 0x0d, 0x93, 0xb4, 0x6f}};

SNetPeer GNetPeer;
int32_t GNetSendFlags;
int32_t GNetParkSerial;
int32_t GNetSkaterSerial;
// Counts the local player's tags since the level began and doesn't fall when the peer steals one;
// NETGAME_SyncTagCounts does that subtraction.
int32_t GNetTotalTags;
// Asks for a status ahead of its interval; sending any status clears it.
uint8_t GNetStatusDue;
// Row 0 belongs to the host and row 1 to the client. Each side sends its own row and fills the
// other from the peer's status.
int16_t GNetTagResults[2][4];
// Checksums of triggers fired on this side. They leave the queue when the peer's skater state
// acknowledges them.
SNetQueue GNetTriggerOffers;
SNetQueue GNetTriggerAcks;
SNetQueue GNetTriggersToRun;
int32_t GNetTriggerCount;
SNetItemList GNetTagOffers;
SNetItemList GNetTagAcks;
// Borrowed pointers into the level's object list, rebuilt by NETGAME_InitLevel. A car's index here
// is also its index in the skater message.
CItem* GNetCars[NET_MAX_CARS];
int32_t GNetCarCount;
uint8_t GNetCustomPark[NET_CUSTOM_PARK_SIZE];
uint8_t GNetCustomSkater[NET_CUSTOM_SKATER_SIZE];
CRuvak* GNetLocalSkater;
CRuvak* GNetRemoteSkater;

namespace {
constexpr int kGameTrickAttack = 5;
constexpr int kGameGraffiti = 8;
constexpr int kGameTag = 9;
constexpr int kGameContest = 10;
constexpr int kFrontModePause = 1;
constexpr int kFrontModeTimeSelect = 51;
constexpr int kEscapeKey = 0x01;
constexpr DWORD kSendFlags = DPSEND_NOSENDCOMPLETEMSG;

DPID sLocalId;
// The remote skater's player number, or -1 while none is set up.
int sRemotePlayer = -1;
int32_t sPrevLocalState;
int32_t sPrevRemoteState;
// Compared at the start of a poll to detect that a state has just been entered.
int32_t sPollLocalSeen;  // the local state the last poll saw
int32_t sNextStatusTime;
int32_t sNextSkaterTime;
int32_t sPollCount;
int32_t sLocalChangeTime;
int32_t sLastReceiveTime;
int32_t sParkTimer;
int32_t sSkaterTimer;
uint8_t sStateArrived;
// Set while the peer's triggers are being fired here, to stop them being queued as our own.
uint8_t sFiringRemote;
int sPrevTagState;
// The last offer applied, so that its repeats in later statuses are recognised.
SNetItem sLastRemoteTag;
char sLastChatSent[NET_CHAT_SIZE];
SNetStatus sStatus;  // fields not refreshed keep their last values
uint8_t sCustomParkOut[NET_CUSTOM_PARK_SIZE];
uint8_t sCustomSkaterOut[NET_CUSTOM_SKATER_SIZE];

// Time in vblanks, 60 to the second. It runs independently of GGameClock, which the run end times
// use.
int32_t Now() { return TotalVblanks.load(); }
double Seconds() { return Now() / 60.0; }

// The data must begin with its 32-bit type, which is copied into the header. It is addressed to id
// 0, DirectPlay's number for all players. The result of the send is dropped, so callers can't tell
// whether it succeeded.
void Send(const void* data, int size) {
  SDxPlayMessage m{};
  memcpy(&m.mType, data, 4);
  m.mFrom = GDxPlay.mLocalId;
  m.mSize = size;
  m.mData = const_cast<void*>(data);
  DxPlay_Send(&GDxPlay, &m, 0, kSendFlags);
}

bool LocalPauseOpen() { return GFrontMode == kFrontModePause; }

void Freeze(bool on) { GamePaused.store(on ? 1 : 0); }

// Game frames until the local run ends, or -1 once state 16 is reached or when there is no local
// skater.
int32_t TimeLeft() {
  if (GNetLocalState >= 16 || !GNetLocalSkater) return -1;
  return GNetLocalSkater->mEndOfRunTime - GGameClock;
}

// The peer's clock decides: its time left becomes the remote skater's end, and (outside tag)
// the joiner's own end too.
void SetRunEnds(int32_t timeLeft) {
  // Before state 15 the peer isn't in play and its time means nothing. What travels is time left,
  // not an end time, because the two game clocks differ: 600 left at a local clock of 1000 gives
  // an end of 1600.
  if (GNetRemoteState < 15) return;
  if (GNetRemoteSkater) GNetRemoteSkater->mEndOfRunTime = timeLeft + GGameClock;
  if (GGameType != kGameTag && NETGAME_IsClient() && GNetLocalSkater)
    GNetLocalSkater->mEndOfRunTime = timeLeft + GGameClock;
}

// The size must be at least 4, as the subtraction is turned into an unsigned length. The text may
// come without a terminator, so its length is bounded by the message and then by the buffer. A new
// line overwrites one that hasn't been read yet.
void ReceiveChat(const void* data, int size) {
  const char* text = static_cast<const char*>(data) + 4;
  size_t n = strnlen(text, size_t(size - 4));
  if (n >= sizeof(GNetIncomingChat)) n = sizeof(GNetIncomingChat) - 1;
  memcpy(GNetIncomingChat, text, n);
  GNetIncomingChat[n] = 0;
  GNetIncomingChatWaiting = 1;
}

// Applies the peer's skater pose, then its flags, trigger traffic and cars. With no remote skater
// the whole message is dropped, acknowledgements included.
void ReceiveSkaterState(const SNetSkaterState& m) {
  CRuvak* r = GNetRemoteSkater;
  if (!r) return;
  sStateArrived = 1;
  SetRunEnds(m.timeLeft);
  // The pose is taken from the wait for the other player (13) up to the end of the run (17).
  // Outside that range flags, triggers and cars are still handled.
  if (GNetLocalState >= 13 && GNetLocalState <= 17) {
    // The old position moves on only when a different one arrives, so a repeated position doesn't
    // collapse the two into one.
    if (m.pos[0] != r->mPos[0] || m.pos[1] != r->mPos[1] || m.pos[2] != r->mPos[2])
      r->mOldPos = CVector{r->mPos[0], r->mPos[1], r->mPos[2]};
    r->mRenderFlags = m.itemFlags;
    memcpy(r->mPos, m.pos, sizeof(r->mPos));
    r->mVelocity = CVector{m.vel[0], m.vel[1], m.vel[2]};
    memcpy(r->mOrientation.m, m.matrix, sizeof(m.matrix));
    r->mFrame = m.frame;
    r->mAnim = m.anim;
    r->mAnimMode = m.animMode;
    r->mDirection = m.direction;
    r->mPingPongFirst = m.animWords[0];
    r->mPingPongLast = m.animWords[1];
    r->mPingPongStart = m.animWords[2];
    r->mPhysicsState = m.physicsState;
  }
  // Replaces the whole word, which also drops the NETFLAG_NO_STATE bit that the poll sets locally.
  GNetPeer.flags = m.flags;
  if (m.triggerOffer != 0) {
    // Looked up before adding, so a repeated offer isn't counted twice. The acknowledgement is
    // queued even for a repeat, because the peer keeps the offer until one reaches it.
    const bool listed = NETGAME_QueueHas(&GNetTriggersToRun, m.triggerOffer);
    NETGAME_QueueAdd(&GNetTriggersToRun, m.triggerOffer);
    NETGAME_QueueAdd(&GNetTriggerAcks, m.triggerOffer);
    if (!listed) GNetTriggerCount++;
  }
  if (m.triggerAck != 0) NETGAME_QueueRemove(&GNetTriggerOffers, m.triggerAck);
  for (int i = 0; i < m.carCount && i < GNetCarCount; i++) {
    const SNetCar& c = m.cars[i];
    auto* car = static_cast<CCar*>(GNetCars[i]);
    // Both sides build their car lists on their own, so a slot is used only if road node and kind
    // agree. Otherwise the data would move the wrong car.
    if (!car || c.node != car->mNode || c.kind != int16_t(car->mKind)) continue;
    memcpy(car->mPos, c.pos, sizeof(car->mPos));
    memcpy(car->mAngles, c.angles, sizeof(car->mAngles));
    car->mRoadNode = c.roadNode;
  }
  if (m.flags & NETFLAG_SPLAT0) r->QueueSplat(0, 100);
  if (m.flags & NETFLAG_SPLAT1) r->QueueSplat(1, 100);
  if (GGameType != kGameTag) r->mManual = (m.flags & NETFLAG_MANUAL) ? 1 : 0;
}

// Copies the peer's report, then acts on it according to the local state: scores and tags during
// play, skater and level choices while setting up.
void ReceiveStatus(DPID from, const SNetStatus& m) {
  GNetPeer.id = from;
  GNetPeer.sendTime = m.vblanks;
  GNetPeer.skater = m.skater;
  GNetPeer.costume = m.costume;
  GNetPeer.parkSerial = m.parkSerial;
  GNetPeer.skaterSerial = m.skaterSerial;
  GNetPeer.receivedSerial = m.peerSkaterSerial;
  GNetPeer.level = m.level;
  GNetPeer.gameType = m.gameType;
  GNetRemoteState = m.state;
  GNetPeer.version = m.version;
  GNetPeer.totalTags = m.totalTags;
  GNetPeer.endCode = m.levelState;
  // Values above 2 are ignored and the current tag state stays.
  if (m.tagState <= 2) GTagState = m.tagState;
  GNetPeer.frontMode = m.frontMode;
  // The sender's row is the one opposite to ours: the host writes row 1, the client row 0.
  memcpy(GNetTagResults[NETGAME_IsHost() ? 1 : 0], m.tagResults, sizeof(m.tagResults));
  if (GNetLocalState == 15 || GNetLocalState == 16) {
    if (CRuvak* r = GNetRemoteSkater) {
      r->mPanel.mScore = uint32_t(m.score);
      r->mGraffitiCount = m.tagCount;
      r->mStealCount = m.stealCount;
    }
    if (GGameType == kGameGraffiti) {
      // A pair of zeros means that no offer is enclosed. A real one makes a status due, since the
      // acknowledgement travels in a status.
      if (m.offer[0] != 0 || m.offer[1] != 0) {
        NETGAME_ApplyRemoteTag(m.offer[0], m.offer[1]);
        GNetStatusDue = 1;
      }
      if (m.ack[0] != 0 || m.ack[1] != 0) {
        NETGAME_ItemListRemove(&GNetTagOffers, m.ack[0], m.ack[1]);
        Log_Printf("Rcv Graffiti Ack  %X  %d\n", unsigned(m.ack[0]), int(m.ack[1]));
      }
    }
    SetRunEnds(m.timeLeft);
  }
  // Run after the steal count and tag total have been stored, because the held counts derive from
  // both.
  NETGAME_SyncTagCounts();
  // In states 7 and 16 the peer sits in a blocking loop waiting to hear our state, so it is
  // answered at once.
  if (GNetRemoteState == 7 || GNetRemoteState == 16) NETGAME_SendStatus();
  switch (GNetLocalState) {
    case 5: case 6: case 7: case 8: case 11: case 12: case 13: case 14:
      // The peer's choices index the roster and the level table: out-of-range ones are refused.
      if (m.skater < 0 || m.skater >= NUM_SKATERS || m.costume < 0) {
        Log_Printf("Net status: skater %d costume %d refused\n", m.skater, m.costume);
        break;
      }
      // The host takes just the peer's skater, into slot 1. The client puts the host's skater in
      // slot 0 and also adopts the host's level and game type.
      if (NETGAME_IsHost()) {
        GSkaterManager.SetSkater(1, m.skater);
        GSkaterManager.SetCostume(1, m.costume, 1);
      } else if (m.level >= LEVEL_TABLE_ROWS || m.gameType > kGameContest) {
        Log_Printf("Net status: level %d game type %d refused\n", m.level, m.gameType);
      } else {
        GSkaterManager.SetSkater(0, m.skater);
        GSkaterManager.SetCostume(0, m.costume, 1);
        GLevel = ShellLevel = AutoTestLevel = m.level;
        GGameType = ShellGameType = m.gameType;
      }
      break;
    default:
      break;
  }
}

void HandleEndCode(const SNetEndCode& m) {
  // Code 1 reports a pause (1) or a resume (0) and is ignored if this side is already there. Code
  // 2 with value 5 asks for a status. Code 6 ends the program through the message loop.
  switch (m.code) {
    case 1:
      if (m.value != GNetLocalPaused) {
        if (m.value == 1) GNetPeerPaused = 1;
        if (m.value == 0) GNetPeerResumed = 1;
      }
      break;
    case 2:
      if (m.value == 5) NETGAME_SendStatus();
      break;
    case 6:
      PostQuitMessage(0);
      break;
    default:
      break;
  }
}

// Polls at least once, even for 0 ticks, and leaves early if the connection drops.
void PollAndPump(int ticks) {
  const int32_t end = Now() + ticks;
  do {
    NETGAME_Poll();
    WINMAIN_PumpMessages();
  } while (Now() < end && NetGameActive);
}

// Who is It, as the flag word tells the peer.
void SendP1It(bool p1It) {
  // Only the flag word changes here; the next skater state carries it to the peer.
  if (p1It) GNetSendFlags |= NETFLAG_P1_IT;
  else GNetSendFlags &= ~NETFLAG_P1_IT;
}

bool EscapeHeld() { return PcInput_IsKeyDown(kEscapeKey) != 0; }

// Drops the connection state but keeps the host and join requests, the skater pointers, the queues
// and most of what is known of the peer. NETGAME_Init resets those as well.
void ClearConnection() {
  NetGameActive = 0;
  GNetOn = 0;
  GNetLocalState = GNetRemoteState = 0;
  sPrevLocalState = sPrevRemoteState = sPollLocalSeen = 0;
  sLocalId = 0;
  GNetPeer.id = 0;
  GNetLocalPlayer = 0;
  GNetViewPlayer = 0;
  GNetPeerPaused = GNetPeerResumed = 0;
  GNetCarCount = 0;
  GNetListing = 0;
}
}  // namespace

// --- set-up ---

void NETGAME_Init(HINSTANCE) {
  ClearConnection();
  GNetHostRequested = GNetJoinRequested = 0;
  GNetPeer = SNetPeer{};
  GNetSendFlags = 0;
  GNetPeerLeft = 0;
  GNetStatusDue = 0;
  GNetTriggerOffers = SNetQueue{};
  GNetTriggerAcks = SNetQueue{};
  GNetTriggersToRun = SNetQueue{};
  GNetTriggerCount = 0;
  NETGAME_ClearItemList(&GNetTagOffers);
  NETGAME_ClearItemList(&GNetTagAcks);
  GNetLocalSkater = GNetRemoteSkater = nullptr;
  sRemotePlayer = -1;
  sLastReceiveTime = Now();
  GNetSendRate = 1;
  GNetSendInterval = 60;
  // Assumes the peer's version matches until a status brings the real one.
  GNetPeer.version = NET_VERSION;
  GNetParkSerial = GNetSkaterSerial = 0;
  sStatus = SNetStatus{};
  GNetStatusText[0] = 0;
  // The size is set again before the second call because the first one may have changed it. If
  // neither the user nor the computer name can be had, a fixed name is used.
  DWORD size = sizeof(GNetPlayerName);
  if (!GetUserNameA(GNetPlayerName, &size)) {
    size = sizeof(GNetPlayerName);
    if (!GetComputerNameA(GNetPlayerName, &size)) strcpy(GNetPlayerName, "Player");
  }
  GNetPlayerName[sizeof(GNetPlayerName) - 1] = 0;
  // A default that NETGAME_LoadOptions may replace. Both buffers hold 64 characters, so the copy
  // fits.
  strcpy(GNetSessionName, GNetPlayerName);
}

// Also reached from inside a poll, when a system message reports a lost session. Code that handles
// messages in a loop must therefore test NetGameActive again after each one.
void NETGAME_Close() {
  DxPlay_Shutdown(&GDxPlay);
  memset(&GDxPlay, 0, sizeof(GDxPlay));
  ClearConnection();
}

namespace {
// The value passed in serves as the default and is then overwritten. Reading stops at the first
// line break, so "Bob" followed by CR LF gives 3 characters. Longer text is cut to fit with its
// terminator.
void ReadNetOption(const char* key, char* value, size_t capacity) {
  char def[PC_OPTION_SIZE];
  char out[PC_OPTION_SIZE];
  snprintf(def, sizeof(def), "%s\n", value);
  PcSys_ReadOption("NETWORK", key, def, out);
  out[sizeof(out) - 1] = 0;
  size_t n = strcspn(out, "\r\n");
  if (n >= capacity) n = capacity - 1;
  memcpy(value, out, n);
  value[n] = 0;
}
void WriteNetOption(const char* key, const char* value) {
  char text[PC_OPTION_SIZE];
  snprintf(text, sizeof(text), "%s\n", value);
  PcSys_WriteOption("NETWORK", key, text);
}
}  // namespace

void NETGAME_LoadOptions() {
  ReadNetOption("NAME", GNetSessionName, sizeof(GNetSessionName));
  ReadNetOption("ADDRESS", GNetAddress, sizeof(GNetAddress));
}

void NETGAME_SaveOptions() {
  WriteNetOption("NAME", GNetSessionName);
  WriteNetOption("ADDRESS", GNetAddress);
}

// A lobby launch needs no further set-up here than the timer and the player limit. Otherwise a
// host opens its session now, while a joining side gets just the interface and address and becomes
// active in NETGAME_JoinSession.
void NETGAME_Connect() {
  if (!GNetOn) return;
  SDxPlay* dp = DxPlay_Init();
  if (DxPlay_ConnectFromLobby(dp) != S_OK) {
    if (!GNetHostRequested && !GNetJoinRequested) return;
    DxPlay_CreateInterface(dp);
    DxPlay_CreateTcpIpAddress(dp, GNetAddress);
    GNetListing = 1;
    GNetLocalState = 2;
    GNetRemoteState = 0;
    if (GNetHostRequested) {
      // Null tells the wrapper that the session has no password, so an empty string is turned into
      // null.
      dp->mPassword = GNetPassword[0] ? GNetPassword : nullptr;
      if (DxPlay_Host(dp, GNetSessionName, GNetPlayerName, GNetApplicationGuid) != S_OK) {
        DxPlay_Close(dp);
        return;
      }
      NetGameActive = 1;
      sLocalId = dp->mLocalId;
      Log_Printf("Net game inited: id %d,%d\n", int(sLocalId), int(GNetPeer.id));
      GNetPeerLeft = 0;
    }
  }
  sLastReceiveTime = Now();
  DxPlay_SetMaxPlayers(dp, 2);
}

void NETGAME_FindSessions() {
  GNetListing = 1;
  DxPlay_EnumSessions(&GDxPlay, GNetApplicationGuid);
}

// Returns null for a session whose password differs from the one entered, ignoring case, which
// hides it from the list. The returned text belongs to the session list and must be copied if it
// is to outlast it.
const char* NETGAME_GetSessionName(int row) {
  if (!GNetListing) return nullptr;
  SDxPlaySession* s = DxPlay_GetSession(row);
  if (!s || !s->mDesc.lpszSessionNameA) return nullptr;
  const char* pw = s->mDesc.lpszPasswordA;
  if (pw && pw[0] && strcasecmp(pw, GNetPassword) != 0) return nullptr;
  return s->mDesc.lpszSessionNameA;
}

bool NETGAME_JoinSession(int row, const char* playerName) {
  if (!GNetListing) return false;
  SDxPlaySession* s = DxPlay_GetSession(row);
  if (!s) return false;
  char name[64];
  // Copied before joining, so the name no longer depends on the list entry.
  snprintf(name, sizeof(name), "%s", s->mDesc.lpszSessionNameA ? s->mDesc.lpszSessionNameA : "");
  GDxPlay.mPassword = GNetPassword;
  if (DxPlay_JoinSession(&GDxPlay, row, playerName) != S_OK) return false;
  snprintf(GNetSessionName, sizeof(GNetSessionName), "%s", name);
  // The session name serves as the peer's name until a system message about a new player brings
  // another.
  snprintf(GNetPeerName, sizeof(GNetPeerName), "%s", name);
  sLocalId = GDxPlay.mLocalId;
  NetGameActive = 1;
  GNetPeerLeft = 0;
  return true;
}

// --- queries ---

bool NETGAME_IsHost() { return NetGameActive && GDxPlay.mHost == 1; }
// Not the opposite of NETGAME_IsHost: with no active game both are false.
bool NETGAME_IsClient() { return NetGameActive && GDxPlay.mHost != 1; }

bool NETGAME_IsRemoteSkater(CRuvak* skater) {
  return NetGameActive && skater && sRemotePlayer >= 0 && skater->mPlayer == sRemotePlayer;
}

// Tests the shell's choice, not GGameType, so it can differ from the game being played.
bool NETGAME_IsNetMode() {
  return ShellGameType == kGameTrickAttack || ShellGameType == kGameGraffiti || ShellGameType == kGameTag;
}

int NETGAME_GetLevel(int level) { return NETGAME_IsClient() ? GNetPeer.level : level; }

// In a network mode the run can't end during the first 120 frames: at clock 119 the answer is
// false, at 120 it is true.
bool NETGAME_MayEndRun() { return !(NetGameActive && NETGAME_IsNetMode() && GGameClock < 120); }

// The host always gets 0, so the client follows the host's pause and not the reverse. An ask of 1
// answers whether the host is paused in its pause menu. Any other value answers whether the
// client's open pause menu should go, which holds when the host isn't paused or has reached state
// 16.
int NETGAME_PauseRequested(int ask) {
  if (!NETGAME_IsClient()) return 0;
  if (GNetPeer.flags & NETFLAG_PAUSED) {
    if (ask == 1) return GNetPeer.frontMode == kFrontModePause;
    return (LocalPauseOpen() && GNetRemoteState == 16) ? 1 : 0;
  }
  if (ask == 1) return 0;
  return LocalPauseOpen() ? 1 : 0;
}

// --- skater hooks ---

void NETGAME_SetupPlayer(CRuvak* skater) {
  if (!skater) return;
  Log_Printf("NETGAME_SetupPlayer %X  %d \n", unsigned(reinterpret_cast<uintptr_t>(skater)), skater->mPlayer);
  if (!NetGameActive) return;
  // The host plays as player 0 and the client as player 1 on both machines, so the other number
  // marks the remote skater.
  const int local = NETGAME_IsHost() ? 0 : 1;
  if (skater->mPlayer == local) {
    GNetLocalSkater = skater;
    GNetLocalPlayer = GNetViewPlayer = skater->mPlayer;
  } else {
    GNetRemoteSkater = skater;
    sRemotePlayer = skater->mPlayer;
  }
}

void NETGAME_ClearPlayers() {
  GNetLocalSkater = GNetRemoteSkater = nullptr;
  sRemotePlayer = -1;
}

// Only the local skater's events are flagged, as the peer reports its own. The same holds for
// blood.
void NETGAME_NoteItemHit(CRuvak* skater) {
  if (NetGameActive && skater && skater == GNetLocalSkater) GNetSendFlags |= NETFLAG_ITEM_HIT;
}

void NETGAME_NoteBloodSplash(CRuvak* skater) {
  if (NetGameActive && skater && skater == GNetLocalSkater) GNetSendFlags |= NETFLAG_BLOOD;
}

void NETGAME_NoteTagged(CRuvak* newIt, CRuvak*, int newTag) {
  if (!NetGameActive || GGameType != kGameTag) return;
  // Stays raised until NETGAME_UpdateTag finds both sides agreeing on who is It.
  if (newTag) GNetSendFlags |= NETFLAG_TAGGED;
  const bool p1It = newIt && newIt->mPlayer == 0;
  SendP1It(p1It);
  Log_Printf("%d Tagged %d\n", p1It ? 2 : 1, p1It ? 1 : 2);
}

// Counts a tag by the local skater and offers it to the peer. The item is named by checksum, since
// pointers mean nothing on the other machine.
void NETGAME_TrickedOnItem(CRuvak* skater, CItem* item, int value) {
  if (!NetGameActive || GGameType != kGameGraffiti || !skater || skater != GNetLocalSkater || !item) return;
  GNetTotalTags++;
  GNetStatusDue = 1;
  NETGAME_ItemListAdd(&GNetTagOffers, int32_t(Spool_GetItemChecksum(item)), value);
  Log_Printf("NETGAME_TrickedOnItem(%X, %d)  Tags:%d Steals:%d TotTags:%d \n", unsigned(Spool_GetItemChecksum(item)),
             value, skater->mGraffitiCount, skater->mStealCount, GNetTotalTags);
}

void NETGAME_ApplyRemoteTag(int32_t item, int32_t value) {
  Log_Printf("TrickedOnItem Remote( %X, %d)\n", unsigned(item), value);
  // An offer can arrive in several statuses before our acknowledgement gets through. Applying a
  // repeat would score it again.
  if (item == sLastRemoteTag.item && value == sLastRemoteTag.value) return;
  NETGAME_ItemListAdd(&GNetTagAcks, item, value);
  if (CItem* it = Spool_FindItemByChecksum(uint32_t(item)))
    if (GNetRemoteSkater) TrickOb_TrickedOnItem(it, GNetRemoteSkater, value);
  sLastRemoteTag = SNetItem{item, value};
}

void NETGAME_QueueTrigger(int32_t checksum) {
  // Without the second test, triggers fired on the peer's behalf would be offered back to it.
  if (!NetGameActive || sFiringRemote) return;
  NETGAME_QueueAdd(&GNetTriggerOffers, checksum);
}

void NETGAME_RunQueuedTriggers() {
  if (GNetTriggerCount <= 0) return;
  CRuvak* saved = pCurrentSkater;
  // Triggers act on the current skater, so the remote one is put in its place while they fire and
  // the old one is restored afterwards.
  pCurrentSkater = GNetRemoteSkater;
  sFiringRemote = 1;
  for (int32_t& t : GNetTriggersToRun.slots) {
    // Zero marks an empty slot, and a slot is emptied once its trigger has fired.
    if (t != 0) Trig_FireTrigger(t);
    t = 0;
  }
  sFiringRemote = 0;
  pCurrentSkater = saved;
  GNetTriggerCount = 0;
}

void NETGAME_UpdateTag() {
  if (GGameType != kGameTag) return;
  // The client reacts to a change in the tag state: 1 brings the ten-second warning, and 2 assigns
  // the roles from the host's P1_IT flag.
  if (NETGAME_IsClient() && GTagState != sPrevTagState) {
    if (GTagState == 1 && GNetLocalSkater) Tag_ShowMessage(GNetLocalSkater, "10 SECONDS");
    if (GTagState == 2) {
      CRuvak* p1 = GSkaters[0];
      CRuvak* p2 = GSkaters[1];
      const bool p1It = (GNetPeer.flags & NETFLAG_P1_IT) != 0;
      GTagIt = p1It ? p1 : p2;
      GTagRunner = p1It ? p2 : p1;
    }
  }
  sPrevTagState = GTagState;
  // The exclusive-or leaves the bit clear when both sides have the same value, so both set or both
  // clear counts as agreement.
  const bool agree = ((GNetSendFlags ^ GNetPeer.flags) & NETFLAG_P1_IT) == 0;
  if (agree && (GNetSendFlags & NETFLAG_TAGGED)) {
    GNetSendFlags &= ~NETFLAG_TAGGED;
    Log_Printf("Tag Acknowledged\n");
  }
  // The peer reports a tag we don't know of, so its version is adopted. Copying its P1_IT bit into
  // our flags is what lets the peer see agreement and lower its own TAGGED flag.
  if ((GNetPeer.flags & NETFLAG_TAGGED) && !agree) {
    const bool p1It = (GNetPeer.flags & NETFLAG_P1_IT) != 0;
    GTagIt = GSkaters[p1It ? 0 : 1];
    GTagRunner = GSkaters[p1It ? 1 : 0];
    SendP1It(p1It);
    Log_Printf("%d Tagged %d  (remote)\n", p1It ? 2 : 1, p1It ? 1 : 2);
    // Being made It from the other side knocks the local skater down.
    if (GTagIt && GTagIt == GNetLocalSkater) StartBail(GTagIt, 0, 0);
  }
}

// Applies what the last messages asked for to the remote skater: triggers, tag roles, the end of
// the run and blood.
void NETGAME_UpdateRemoteSkater(CRuvak* skater) {
  if (!NetGameActive || !skater) return;
  NETGAME_RunQueuedTriggers();
  NETGAME_UpdateTag();
  if (GNetRemoteState >= 15) CheckTimeUp(skater);
  if (GNetPeer.flags & NETFLAG_BLOOD) {
    // No burst is added once 250 bits exist, which limits the load.
    if (NumBits < 250)
      Bit_BloodBurst(skater, CShortVector{skater->mAngles[0], skater->mAngles[1], skater->mAngles[2]}, 9, CVector{0, 0, 0});
  }
  // No state came in the last poll, so a skater on the ground is carried on along its last
  // velocity. In other physics states it waits for the next message.
  if ((GNetPeer.flags & NETFLAG_NO_STATE) && skater->mPhysicsState == PHYS_GROUND) {
    skater->mPos[0] += skater->mVelocity.x * GFrameScale / 256;
    skater->mPos[1] += skater->mVelocity.y * GFrameScale / 256;
    skater->mPos[2] += skater->mVelocity.z * GFrameScale / 256;
  }
}

// Tags held are the tags made minus those the other side stole: 5 made and 2 stolen leaves 3.
// Works in states 15 and 16 only, when the remote figures are being refreshed.
void NETGAME_SyncTagCounts() {
  if (GNetLocalState != 15 && GNetLocalState != 16) return;
  if (GNetLocalSkater) GNetLocalSkater->mGraffitiCount = GNetTotalTags - (GNetRemoteSkater ? GNetRemoteSkater->mStealCount : 0);
  if (GNetRemoteSkater) GNetRemoteSkater->mGraffitiCount = GNetPeer.totalTags - (GNetLocalSkater ? GNetLocalSkater->mStealCount : 0);
}

void NETGAME_DrawStatusText() {
  if (GNetStatusText[0]) Mess_Print(256, 220, GNetStatusText);
}

void NETGAME_SetLocalState(int state) { GNetLocalState = state; }

// --- senders ---

void NETGAME_SendChat(const char* text) {
  if (!NetGameActive || !text) return;
  uint8_t buffer[4 + NET_CHAT_SIZE + NET_CHAT_PAD] = {};
  // Cuts the text to leave room for a terminator; the zeroed buffer supplies that and the padding.
  size_t n = strnlen(text, NET_CHAT_SIZE - 1);
  const int32_t type = NETMSG_CHAT;
  memcpy(buffer, &type, 4);
  memcpy(buffer + 4, text, n);
  snprintf(sLastChatSent, sizeof(sLastChatSent), "%.*s", int(n), text);
  Send(buffer, NetChatSize(int(n)));
}

// Packs the local skater, one trigger offer, one trigger acknowledgement and, on the host, the
// cars. Without a local skater the pose fields stay zero, but the flags and triggers still go out.
void NETGAME_SendSkaterState() {
  if (!NetGameActive) return;
  SNetSkaterState m{};
  m.type = NETMSG_SKATER_STATE;
  m.timeLeft = TimeLeft();
  if (CRuvak* s = GNetLocalSkater) {
    m.animMode = s->mAnimMode;
    m.direction = s->mDirection;
    m.itemFlags = s->mRenderFlags;
    m.frame = s->mFrame;
    m.anim = s->mAnim;
    m.animWords[0] = s->mPingPongFirst;
    m.animWords[1] = s->mPingPongLast;
    m.animWords[2] = s->mPingPongStart;
    memcpy(m.pos, s->mPos, sizeof(m.pos));
    m.vel[0] = s->mVelocity.x;
    m.vel[1] = s->mVelocity.y;
    m.vel[2] = s->mVelocity.z;
    memcpy(m.matrix, s->mOrientation.m, sizeof(m.matrix));
    m.physicsState = s->mPhysicsState;
    if (s->mManual) GNetSendFlags |= NETFLAG_MANUAL;
  }
  m.flags = GNetSendFlags | NETFLAG_SENT;
  m.triggerOffer = NETGAME_QueueNext(&GNetTriggerOffers, 0);
  m.triggerAck = NETGAME_QueueNext(&GNetTriggerAcks, 1);
  // The host's cars are the reference, so the client sends none.
  m.carCount = NETGAME_IsHost() ? GNetCarCount : 0;
  for (int i = 0; i < m.carCount; i++) {
    auto* car = static_cast<CCar*>(GNetCars[i]);
    SNetCar& c = m.cars[i];
    memcpy(c.pos, car->mPos, sizeof(c.pos));
    memcpy(c.angles, car->mAngles, sizeof(c.angles));
    c.node = car->mNode;
    c.kind = int16_t(car->mKind);
    c.roadNode = car->mRoadNode;
  }
  // Just the car entries in use are sent, at 28 bytes each: 3 cars add 84 bytes to the base size.
  Send(&m, NET_SKATER_STATE_BASE + 28 * m.carCount);
  // One-shot flags have now been sent once and are cleared, so a single event isn't reported
  // again.
  GNetSendFlags &= ~NETFLAG_ONE_SHOT;
}

// Refreshes the kept status record and sends it. Score, counts and offers are updated in states 15
// and 16 only.
void NETGAME_SendStatus() {
  if (!NetGameActive) return;
  NETGAME_SyncTagCounts();
  SNetStatus& m = sStatus;
  m.type = NETMSG_STATUS;
  m.vblanks = Now();
  m.state = uint8_t(GNetLocalState);
  m.level = uint8_t(ShellLevel);
  m.gameType = uint8_t(ShellGameType);
  m.version = NET_VERSION;
  m.tagState = uint8_t(GTagState);
  m.parkSerial = uint8_t(GNetParkSerial);
  m.skaterSerial = uint8_t(GNetSkaterSerial);
  // Echoes the peer's own skater serial back to it, which is how it learns in CustomDataAgreed
  // that we have seen it.
  m.peerSkaterSerial = uint8_t(GNetPeer.skaterSerial);
  const int slot = NETGAME_IsHost() ? 0 : 1;
  m.skater = int16_t(GSkaterManager.GetSkater(slot));
  m.costume = int16_t(GSkaterManager.GetCostume(slot));
  m.totalTags = int16_t(GNetTotalTags);
  memcpy(m.tagResults, GNetTagResults[NETGAME_IsHost() ? 0 : 1], sizeof(m.tagResults));
  m.frontMode = int16_t(GFrontMode);
  if (GNetLocalState == 15 || GNetLocalState == 16) {
    if (CRuvak* s = GNetLocalSkater) {
      m.tagCount = int16_t(s->mGraffitiCount);
      m.stealCount = int16_t(s->mStealCount);
      m.score = int32_t(s->mPanel.mScore);
    }
    m.timeLeft = TimeLeft();
    m.levelState = GLevelState;
    if (GGameType == kGameGraffiti) {
      // Starts as zeros, which the receiver reads as no offer and no acknowledgement.
      SNetItem offer{}, ack{};
      NETGAME_ItemListNext(&GNetTagOffers, &offer, 0);
      NETGAME_ItemListNext(&GNetTagAcks, &ack, 1);
      m.offer[0] = offer.item;
      m.offer[1] = offer.value;
      m.ack[0] = ack.item;
      m.ack[1] = ack.value;
    }
  }
  // States 17 and up skip the block above, so without this an old time would be sent.
  if (GNetLocalState >= 16) m.timeLeft = -1;
  Send(&m, sizeof(m));
  GNetStatusDue = 0;
}

void NETGAME_SendEndCode(int code, int value) {
  if (!NetGameActive) return;
  SNetEndCode m{NETMSG_END_CODE, 0, int16_t(code), int16_t(value)};
  Send(&m, sizeof(m));
}

void NETGAME_SendCustomLevel() {
  if (!NetGameActive) return;
  Log_Printf(" NETGAME_SendCustomLevel  %1.2f\n", Seconds());
  const int32_t type = NETMSG_CUSTOM_PARK;
  // The type takes the first four bytes of the buffer itself, so no separate header is sent.
  memcpy(sCustomParkOut, &type, 4);
  Send(sCustomParkOut, NET_CUSTOM_PARK_SIZE);
}

void NETGAME_SendCustomSkater() {
  if (!NetGameActive) return;
  Log_Printf("NETGAME_SendCustomSkater  %1.2f\n", Seconds());
  const int32_t type = NETMSG_CUSTOM_SKATER;
  memcpy(sCustomSkaterOut, &type, 4);
  Send(sCustomSkaterOut, NET_CUSTOM_SKATER_SIZE);
}

// --- routing ---

void NETGAME_HandleMessage(const SDxPlayMessage* message) {
  if (!message || !message->mData) return;
  sLastReceiveTime = Now();
  // This sender id means that the message comes from DirectPlay and not from a player, and has one
  // of its own layouts.
  if (message->mFrom == DPID_SYSMSG) NETGAME_HandleSystemMessage(message->mData, message->mSize);
  else NETGAME_DispatchMessage(message->mFrom, message->mData, message->mSize);
}

void NETGAME_HandleSystemMessage(const void* data, int size) {
  if (!data || size < 4) return;
  DWORD type;
  memcpy(&type, data, 4);
  switch (type) {
    case DPSYS_CREATEPLAYERORGROUP: {
      // The size is tested before the cast, so a short message isn't read beyond its end.
      if (size < int(sizeof(DPMSG_CREATEPLAYERORGROUP))) break;
      const auto* m = static_cast<const DPMSG_CREATEPLAYERORGROUP*>(data);
      GNetPeer.playerCount = int32_t(m->dwCurrentPlayers);
      const char* name = m->dpnName.lpszShortNameA ? m->dpnName.lpszShortNameA : "unknown";
      snprintf(GNetPeerName, sizeof(GNetPeerName), "%s", name);
      Log_Printf("\"%s\" has joined  %d Players\r\n", GNetPeerName, GNetPeer.playerCount);
      break;
    }
    case DPSYS_DESTROYPLAYERORGROUP:
      Log_Printf("\"%s\" has left\r\n", GNetPeerName);
      // Only noted here; the connection itself stays open.
      GNetPeerLeft = 1;
      break;
    case DPSYS_SESSIONLOST:
      Log_Printf("Net Session Lost!\n");
      // Shuts everything down and clears NetGameActive, which ends the receive loop this was
      // called from.
      NETGAME_Close();
      GNetPeerLeft = 1;
      break;
    case DPSYS_SETSESSIONDESC: {
      if (size < int(sizeof(DPMSG_SETSESSIONDESC))) break;
      const auto* m = static_cast<const DPMSG_SETSESSIONDESC*>(data);
      GNetPeer.playerCount = int32_t(m->dpDesc.dwCurrentPlayers);
      Log_Printf("Session: %d Players\r\n", GNetPeer.playerCount);
      break;
    }
    default:
      break;
  }
}

void NETGAME_DispatchMessage(DPID from, const void* data, int size) {
  sLastReceiveTime = Now();
  const int type = NETMSG_Check(data, size);
  // A negative type means that the message didn't pass the check, and it is dropped.
  if (type < 0) return;
  GNetPeer.lastType = type;
  switch (type) {
    case NETMSG_CHAT:
      ReceiveChat(data, size);
      break;
    case NETMSG_SKATER_STATE: {
      // The message is as long as its car count requires, so the record is zeroed first and unsent
      // cars read as zero. The size must not exceed the record.
      SNetSkaterState m{};
      memcpy(&m, data, size_t(size));
      ReceiveSkaterState(m);
      break;
    }
    case NETMSG_STATUS: {
      SNetStatus m;
      memcpy(&m, data, sizeof(m));
      ReceiveStatus(from, m);
      break;
    }
    case NETMSG_END_CODE: {
      SNetEndCode m;
      memcpy(&m, data, sizeof(m));
      HandleEndCode(m);
      break;
    }
    case NETMSG_CUSTOM_PARK:
      // Also stored as the outgoing park, so a later NETGAME_SendCustomLevel on this side would
      // send the same one.
      memcpy(sCustomParkOut, data, NET_CUSTOM_PARK_SIZE);
      memcpy(GNetCustomPark, data, NET_CUSTOM_PARK_SIZE);
      break;
    case NETMSG_CUSTOM_SKATER:
      memcpy(GNetCustomSkater, data, NET_CUSTOM_SKATER_SIZE);
      break;
    default:
      break;
  }
}

// --- the per-frame poll ---

namespace {
void SetRates(int interval, int rate) {
  GNetSendInterval = interval;
  GNetSendRate = rate;
}

// The park serials must match, the peer must have echoed our skater serial, and its own must be
// the same number. If all are 0, nothing needs sending and state 9 passes straight to 10.
bool CustomDataAgreed() {
  return GNetParkSerial == GNetPeer.parkSerial && GNetSkaterSerial == GNetPeer.receivedSerial &&
         GNetPeer.receivedSerial == GNetPeer.skaterSerial;
}
}  // namespace

// One round: announce a new state, run the state's step, send at most one regular message, then
// receive. Does nothing without an active game.
void NETGAME_Poll() {
  if (!NetGameActive) return;
  const int32_t start = Now();
  sPollCount++;
  sStateArrived = 0;
  // True on the first poll after a change, including a change made by the previous poll's own
  // switch.
  const bool entered = GNetLocalState != sPollLocalSeen;
  if (entered) {
    sLocalChangeTime = start;
    NETGAME_SendStatus();
  }
  if (GNetLocalState != sPrevLocalState || GNetRemoteState != sPrevRemoteState) {
    Log_Printf("Net State change: L:%d -> %d  R: %d -> %d  T:%1.2f\n", sPrevLocalState, GNetLocalState,
               sPrevRemoteState, GNetRemoteState, Seconds());
    sPrevLocalState = GNetLocalState;
    sPrevRemoteState = GNetRemoteState;
  }
  // Recorded before the switch, so a state set there shows up as entered next time and is
  // announced then.
  sPollLocalSeen = GNetLocalState;
  GNetLocalPaused = LocalPauseOpen() ? 1 : 0;
  if (GNetLocalPaused) GNetSendFlags |= NETFLAG_PAUSED;
  else GNetSendFlags &= ~NETFLAG_PAUSED;

  const int r = DxPlay_GetReceiveQueueLength(&GDxPlay);
  const int s = DxPlay_GetSendQueueLength(&GDxPlay);
  if (r > 60 || s > 60) Log_Printf("Net Queues: Send:%d  Rcv:%d  Rate:%d\n", s, r, GNetSendRate);

  // The limit on messages handled in one poll, so a flood can't hold up the frame.
  int allowance = 32;
  switch (GNetLocalState) {
    case 2:
      SetRates(60, 60);
      if (GNetRemoteState >= 2) {
        // A different version is logged, but the connection still moves on.
        if (GNetPeer.version != NET_VERSION)
          Log_Printf("Network versions don't match!  %d  %d\n", NET_VERSION, GNetPeer.version);
        GNetLocalState = 3;
      }
      break;
    case 3:
    case 10:
      break;
    case 5:
    case 6:
      SetRates(60, 200);
      break;
    case 7:
      SetRates(20, 60);
      // Both sides must reach 7 first. After that 8 takes one poll and 9 compares the custom data.
      if (GNetRemoteState >= 7) GNetLocalState = 8;
      break;
    case 8:
    case 11:
      SetRates(30, 200);
      // Allows a long queue to be emptied in the single poll spent here.
      allowance = 202;
      GNetLocalState = 9;
      break;
    case 9:
      if (entered) {
        SetRates(60, 200);
        sParkTimer = start;
        // Starts 6 vblanks after the park timer, so the host's two large messages don't go out
        // together.
        sSkaterTimer = start + 6;
      }
      if (CustomDataAgreed()) {
        GNetLocalState = 10;
      } else {
        // Only the host's park counts. It is sent again after 240 vblanks, 4 seconds, until the
        // peer reports the same serial; skater data repeats likewise.
        if (NETGAME_IsHost() && start >= sParkTimer && GNetParkSerial != GNetPeer.parkSerial) {
          NETGAME_SendCustomLevel();
          sParkTimer = start + 240;
        }
        if (start >= sSkaterTimer && GNetSkaterSerial != GNetPeer.receivedSerial) {
          NETGAME_SendCustomSkater();
          sSkaterTimer = start + 240;
        }
      }
      break;
    case 12:
      SetRates(30, 200);
      Freeze(true);
      GNetStatusText[0] = 0;
      // The client goes on to wait at 13 by itself. The host stays here until something else sets
      // its state.
      if (NETGAME_IsClient()) GNetLocalState = 13;
      break;
    case 13:
      snprintf(GNetStatusText, sizeof(GNetStatusText), "%s", "Waiting for other skater...");
      SetRates(30, 60);
      if (GFrontMode == kFrontModeTimeSelect) {
        GNetLocalState = 12;
      } else if (GNetRemoteState >= 13 && start - sLocalChangeTime > 60) {
        NETGAME_SendStatus();
        GNetLocalState = 14;
      } else {
        Freeze(true);
      }
      break;
    case 14:
      snprintf(GNetStatusText, sizeof(GNetStatusText), "%s", "Synchronizing...");
      SetRates(20, 60);
      if (GFrontMode == kFrontModeTimeSelect) {
        GNetLocalState = 12;
      } else if (GNetRemoteState == 12) {
        Freeze(true);
        GNetLocalState = 13;
      } else if (GNetRemoteState >= 14) {
        Freeze(false);
        // This status still says 14, which lets the peer pass its own test; 15 is announced by the
        // next poll.
        NETGAME_SendStatus();
        GNetLocalState = 15;
        GNetStatusText[0] = 0;
      } else {
        Freeze(true);
      }
      break;
    case 15:
      // Set on entry only, because the lines below go on adjusting the rate.
      if (entered) SetRates(60, 4);
      // A send queue above 40 spaces the skater states further apart, and an empty one brings them
      // closer. The peer's flags push the same way, and the result is held between 1 and 30 when a
      // state is sent.
      if (s > 40 || (GNetPeer.flags & NETFLAG_FASTER)) GNetSendRate++;
      if (s == 0 || (GNetPeer.flags & NETFLAG_SLOWER)) GNetSendRate--;
      // The peer's run is over, so the local end is put one frame in the past and this run ends
      // too.
      if (GNetRemoteState == 16 && GNetLocalSkater) GNetLocalSkater->mEndOfRunTime = GGameClock - 1;
      if (sPollCount % 20 == 0 && GNetStatusDue) NETGAME_SendStatus();
      break;
    case 16:
      SetRates(20, 60);
      if (GNetRemoteState >= 16) {
        GNetLocalState = 17;
        // Sent after the change, so the peer hears 17 at once.
        NETGAME_SendStatus();
      }
      break;
    case 17:
      SetRates(20, 60);
      break;
    default:
      SetRates(60, 60);
      break;
  }
  if (!NetGameActive) return;

  // A due status takes the turn of a skater state, so this block sends one message at most per
  // poll.
  if (start >= sNextStatusTime) {
    NETGAME_SendStatus();
    sNextStatusTime = start + GNetSendInterval;
  } else if (start >= sNextSkaterTime) {
    NETGAME_SendSkaterState();
    if (GNetSendRate < 1) GNetSendRate = 1;
    if (GNetSendRate > 30) GNetSendRate = 30;
    sNextSkaterTime = start + GNetSendRate;
  }
  // Nothing has been heard for over a second, so every 20th poll asks the peer for a status.
  if (GNetLocalState >= 11 && GNetLocalState <= 15 && Now() - sLastReceiveTime > 60 && sPollCount % 20 == 0)
    NETGAME_SendEndCode(2, 5);

  for (int i = 0; i < allowance && NetGameActive && DxPlay_GetReceiveQueueLength(&GDxPlay) > 0; i++) {
    SDxPlayMessage* m = DxPlay_Receive(&GDxPlay);
    if (!m) break;
    NETGAME_HandleMessage(m);
  }
  if (!NetGameActive) return;
  // Tells NETGAME_UpdateRemoteSkater to carry the skater on by itself until a new state replaces
  // the flags.
  if (!sStateArrived) GNetPeer.flags |= NETFLAG_NO_STATE;
  // The client takes over the host's level state when it is 7 or 8 and ends its own run by setting
  // the end time to 0.
  if (NETGAME_IsClient() && (GNetPeer.endCode == 7 || GNetPeer.endCode == 8)) {
    Log_Printf("Remote End code %d\n", GNetPeer.endCode);
    GLevelState = GNetPeer.endCode;
    if (GNetLocalSkater) GNetLocalSkater->mEndOfRunTime = 0;
  }
  const int32_t took = Now() - start;
  if (took > 60) Log_Printf("NETGAME_Poll() took %d Vblanks \n", took);
}

// --- level hooks ---

void NETGAME_SyncOptions() {
  // Blocks until custom data and choices agree, going through states 7, 8 and 9 to 10. Escape or a
  // lost connection also ends the wait.
  Log_Printf("NETGAME_SyncOptions()\n");
  if (!NetGameActive) return;
  GNetLocalState = 7;
  // Forgets the last reported state, so an old value of 7 or more can't pass for the peer being
  // ready.
  GNetRemoteState = 0;
  NETGAME_SendStatus();
  NETGAME_SendEndCode(2, 5);
  GNetTriggerCount = 0;
  int32_t nextDot = Now() + 60;
  while (NetGameActive && GNetLocalState != 10 && !EscapeHeld()) {
    NETGAME_Poll();
    WINMAIN_PumpMessages();
    if (Now() >= nextDot) {
      // Asks the peer for its status again once a second, which covers a lost message.
      NETGAME_SendEndCode(2, 5);
      Log_Printf(".");
      nextDot = Now() + 60;
    }
  }
  Log_Printf("Options set: L%d G%d  ", GLevel, GGameType);
  const int own = NETGAME_IsHost() ? 0 : 1;
  Log_Printf("Local: %d,%d  ", GSkaterManager.GetSkater(own), GSkaterManager.GetCostume(own));
  Log_Printf("Remote: %d,%d  \n", GNetPeer.skater, GNetPeer.costume);
  NETGAME_SendStatus();
}

void NETGAME_InitLevel() {
  Log_Printf("NETGAME_InitLevel %d ----------------\n", ShellLevel);
  NETGAME_ClearItemList(&GNetTagOffers);
  NETGAME_ClearItemList(&GNetTagAcks);
  GNetTotalTags = 0;
  GNetPeer.totalTags = 0;
  GNetCarCount = 0;
  // Kinds 213 to 219 are the cars. Both sides must meet them in the same order for the slots to
  // match, and cars beyond the array's size aren't shared.
  for (CGameObject* o = BaddyList; o && GNetCarCount < NET_MAX_CARS; o = static_cast<CGameObject*>(o->mNext))
    if (o->mKind >= 213 && o->mKind <= 219) GNetCars[GNetCarCount++] = o;
  if (GNetCarCount) Log_Printf("NetGame: %d Cars\n", GNetCarCount);
  NETGAME_Poll();
}

void NETGAME_ReadyToPlay() {
  Log_Printf("Starting: L%d  --------\n", GLevel);
  if (!NetGameActive) return;
  Log_Printf("NETGAME_ReadyToPlay()\n");
  NETGAME_InitLevel();
  NETGAME_SendStatus();
}

void NETGAME_EndLevel() {
  Log_Printf("NETGAME_EndLevel()----------------------\n");
  if (NetGameActive) {
    GNetLocalState = 18;
    NETGAME_SendStatus();
    // Repeats the status after each of three short polls, so at least four announce state 18
    // before the level goes.
    for (int i = 0; i < 3 && NetGameActive; i++) {
      PollAndPump(3);
      NETGAME_SendStatus();
    }
  }
  GNetLocalPlayer = 0;
}

void NETGAME_GameOver() {
  CRuvak* p1 = GSkaters[0];
  CRuvak* p2 = GSkaters[1];
  Log_Printf("Game Over:  sm%1.1f  ts%d \n", p1 ? p1->mSpecial / 4096.0 : 0.0, p1 ? int(p1->mPanel.mScore) : 0);
  if (!NetGameActive) return;
  Log_Printf("NETGAME_GameOver() XFrames=%d  P1:%d  P2:%d\n", GGameClock, p1 ? p1->mEndOfRunTime : 0,
             p2 ? p2->mEndOfRunTime : 0);
  GNetLocalState = 16;
  // Cleared so that only a status received from now on can show that the peer has finished too.
  GNetRemoteState = 0;
  NETGAME_SyncTagCounts();
  int32_t nextDot = Now() + 30;
  // The poll raises the local state from 16 to 17 once the peer reports 16 or more, so both tests
  // are met together. Final scores and tag counts arrive in the statuses handled meanwhile.
  while (NetGameActive && !(GNetRemoteState >= 16 && GNetLocalState >= 17) && !EscapeHeld()) {
    NETGAME_Poll();
    WINMAIN_PumpMessages();
    if (Now() >= nextDot) {
      NETGAME_SendEndCode(2, 5);
      Log_Printf(".");
      nextDot = Now() + 30;
    }
  }
  NETGAME_SyncTagCounts();
  Log_Printf("\nP1: %d points, %d tags, %d steals\n", p1 ? int(p1->mPanel.mScore) : 0, p1 ? p1->mGraffitiCount : 0,
             p1 ? p1->mStealCount : 0);
  Log_Printf("P2: %d points, %d tags, %d steals\n", p2 ? int(p2->mPanel.mScore) : 0, p2 ? p2->mGraffitiCount : 0,
             p2 ? p2->mStealCount : 0);
}
