// Two-player network games: the connection, the local and remote state numbers both sides
// exchange, the per-frame poll that sends and handles the messages, the level hooks, and the
// queries the skater, the HUD, the tag and graffiti rules and the front end ask.
#pragma once
#include <cstdint>

#include "modes/netmsg.h"
#include "platform/dplay/dplay.h"
#include "platform/win32/win32.h"

class CRuvak;
class CItem;
struct SDxPlayMessage;

// The local skater's player number (its pad slot takes the local controls) and the player
// whose viewport a single-view screen draws; both 0 outside a network game. The older names
// the input layer and the renderer read refer to the same values.
extern int GNetLocalPlayer;
extern int GNetViewPlayer;
extern int& GLocalPad;
extern int& GLocalPlayer;
// Set while a network game runs.
extern int NetGameActive;
extern uint8_t GNetOn;
extern uint8_t GNetHostRequested;
extern uint8_t GNetJoinRequested;
extern uint8_t GNetListing;
extern int32_t GNetLocalState;
extern int32_t GNetRemoteState;
extern int32_t GNetSendInterval;
extern int32_t GNetSendRate;
extern uint8_t GNetPeerLeft;
extern uint8_t GNetPeerPaused;
extern uint8_t GNetPeerResumed;
extern uint8_t GNetLocalPaused;
extern char GNetStatusText[64];
extern char GNetPeerName[64];
extern char GNetSessionName[64];
extern char GNetAddress[64];
extern char GNetPassword[64];
extern char GNetPlayerName[64];
extern char GNetIncomingChat[NET_CHAT_SIZE];
extern uint8_t GNetIncomingChatWaiting;
extern const GUID GNetApplicationGuid;

// What is known of the peer, mostly from its last status message.
struct SNetPeer {
  DPID id;
  int32_t sendTime;
  int32_t skater;
  int32_t costume;
  int32_t level;
  int32_t gameType;
  int32_t version;
  int32_t endCode;  // its GLevelState
  int32_t totalTags;
  int32_t frontMode;
  int32_t parkSerial;
  int32_t skaterSerial;
  int32_t receivedSerial;  // the serial of our custom skater it holds
  int32_t flags;           // its last skater state's flag word
  int32_t playerCount;
  int32_t lastType;
};
extern SNetPeer GNetPeer;
// The flag word of the next skater state.
extern int32_t GNetSendFlags;
// Our own custom data serials and total graffiti tags.
extern int32_t GNetParkSerial;
extern int32_t GNetSkaterSerial;
extern int32_t GNetTotalTags;
extern uint8_t GNetStatusDue;
// Each player's four tag-game result numbers (wins, losses, streak, best streak).
extern int16_t GNetTagResults[2][4];
// Reliable events: triggers offered and to acknowledge, triggers the peer fired, and graffiti
// tags offered and to acknowledge.
extern SNetQueue GNetTriggerOffers;
extern SNetQueue GNetTriggerAcks;
extern SNetQueue GNetTriggersToRun;
extern int32_t GNetTriggerCount;
extern SNetItemList GNetTagOffers;
extern SNetItemList GNetTagAcks;
// The level's synchronised cars.
extern CItem* GNetCars[NET_MAX_CARS];
extern int32_t GNetCarCount;
// Custom data received from the peer, whole messages.
extern uint8_t GNetCustomPark[NET_CUSTOM_PARK_SIZE];
extern uint8_t GNetCustomSkater[NET_CUSTOM_SKATER_SIZE];
extern CRuvak* GNetLocalSkater;
extern CRuvak* GNetRemoteSkater;

void NETGAME_Init(HINSTANCE instance);
void NETGAME_Close();
void NETGAME_LoadOptions();
void NETGAME_SaveOptions();
void NETGAME_Connect();
void NETGAME_FindSessions();
const char* NETGAME_GetSessionName(int row);
bool NETGAME_JoinSession(int row, const char* playerName);

bool NETGAME_IsHost();
bool NETGAME_IsClient();
bool NETGAME_IsRemoteSkater(CRuvak* skater);
bool NETGAME_IsNetMode();
int NETGAME_GetLevel(int level);
bool NETGAME_MayEndRun();
int NETGAME_PauseRequested(int ask);

void NETGAME_SetupPlayer(CRuvak* skater);
void NETGAME_ClearPlayers();
void NETGAME_NoteItemHit(CRuvak* skater);
void NETGAME_NoteBloodSplash(CRuvak* skater);
void NETGAME_NoteTagged(CRuvak* newIt, CRuvak* newRunner, int newTag);
void NETGAME_TrickedOnItem(CRuvak* skater, CItem* item, int value);
void NETGAME_QueueTrigger(int32_t checksum);
void NETGAME_UpdateRemoteSkater(CRuvak* skater);
void NETGAME_DrawStatusText();
void NETGAME_SetLocalState(int state);
void NETGAME_SyncTagCounts();
void NETGAME_UpdateTag();
void NETGAME_RunQueuedTriggers();
void NETGAME_ApplyRemoteTag(int32_t item, int32_t value);

void NETGAME_SyncOptions();
void NETGAME_InitLevel();
void NETGAME_ReadyToPlay();
void NETGAME_EndLevel();
void NETGAME_GameOver();
void NETGAME_Poll();

// Senders: nothing outside a network game.
void NETGAME_SendChat(const char* text);
void NETGAME_SendSkaterState();
void NETGAME_SendStatus();
void NETGAME_SendEndCode(int code, int value);
void NETGAME_SendCustomLevel();
void NETGAME_SendCustomSkater();

// Routing of a received message: from id 0 to the system handler, else checked and dispatched.
void NETGAME_HandleMessage(const SDxPlayMessage* message);
void NETGAME_HandleSystemMessage(const void* data, int size);
void NETGAME_DispatchMessage(DPID from, const void* data, int size);
