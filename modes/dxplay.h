// The DirectPlay session wrapper: owns the program's one DirectPlay object and offers the network
// messages and the network game a small set of operations (create the interface, connect from
// lobby settings, build a TCP/IP address, list sessions, host, join, send, receive, queue sizes).
// Errors are HRESULTs kept in the object and logged.
#pragma once
#include <cstdint>

#include "platform/dplay/dplay.h"
#include "platform/win32/win32.h"

struct SDxPlay {
  IDirectPlay4A* mDirectPlay;  // null when none
  int32_t mResult;             // last HRESULT
  HANDLE mEvent;               // handed to CreatePlayer for the local player
  DPID mLocalId;
  int32_t mHost;  // 1 when this side created the session
  uint8_t* mReceiveBuffer;
  int32_t mReceiveSize;
  int32_t mMaxPlayers;
  int32_t mCurrentPlayers;
  int32_t mSessionFlags;
  int32_t mSendQueueBytes;
  int32_t mSendQueueMessages;
  char* mPassword;  // used when hosting (and sent when joining); null for none
};

// One message in or out: the type is the first 32-bit word of the data.
struct SDxPlayMessage {
  int32_t mType;
  DPID mFrom;
  DPID mTo;
  int32_t mSize;
  void* mData;
};

// One listed session: the enumeration flags and context of the call that listed it, and a copy
// of its description whose name and password point at heap copies of their own.
struct SDxPlaySession {
  int32_t mFlags;
  void* mContext;
  DPSESSIONDESC2 mDesc;
};

#define DXPLAY_MAX_SESSIONS 25
#define DXPLAY_RECEIVE_SIZE 4096
#define DXPLAY_SESSION_FLAGS (DPSESSION_DIRECTPLAYPROTOCOL | DPSESSION_NOPRESERVEORDER | DPSESSION_OPTIMIZELATENCY)
// The receive buffer grows in 64-byte steps up to this size; a message that would need more is
// left unread and logged.
#define DXPLAY_MAX_RECEIVE (DPLAY_MAX_MESSAGE + 4096)

extern SDxPlay GDxPlay;
extern SDxPlaySession GDxPlaySessions[DXPLAY_MAX_SESSIONS];
extern int GDxPlaySessionCount;

SDxPlay* DxPlay_Init();
HRESULT DxPlay_CreateInterface(SDxPlay* dp);
HRESULT DxPlay_ConnectFromLobby(SDxPlay* dp);
uint8_t* DxPlay_SetReceiveBuffer(SDxPlay* dp, int size);
void DxPlay_Shutdown(SDxPlay* dp);
int DxPlay_Close(SDxPlay* dp);
int DxPlay_GetReceiveQueueLength(SDxPlay* dp);
int DxPlay_GetSendQueueLength(SDxPlay* dp);
SDxPlayMessage* DxPlay_Receive(SDxPlay* dp);
HRESULT DxPlay_Send(SDxPlay* dp, SDxPlayMessage* message, DPID to, DWORD flags);
HRESULT DxPlay_InitializeConnection(SDxPlay* dp, void* connection);
bool DxPlay_CreateTcpIpAddress(SDxPlay* dp, const char* address);
bool DxPlay_EnumSessions(SDxPlay* dp, const GUID& application);
SDxPlaySession* DxPlay_GetSession(int row);
void DxPlay_FreeSessions();
HRESULT DxPlay_Host(SDxPlay* dp, const char* sessionName, const char* playerName, const GUID& application);
HRESULT DxPlay_Join(SDxPlay* dp, const GUID& instance, const char* playerName);
HRESULT DxPlay_JoinSession(SDxPlay* dp, int row, const char* playerName);
int DxPlay_SetMaxPlayers(SDxPlay* dp, int count);
const char* DxPlay_GetErrorName(HRESULT hr);
