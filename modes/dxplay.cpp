/*
 * Wraps DirectPlay 4 for finding, hosting and joining sessions and for passing messages. After
 * DxPlay_Init, an interface comes either from DxPlay_CreateInterface followed by a connection, or
 * ready connected from the lobby. Sessions are then listed and joined, or one is hosted, before
 * messages can flow. State lives in one global connection, one table of session rows and one
 * message record, so a new listing or received message replaces the last. Most failures leave
 * their code in mResult.
 */
#include "modes/dxplay.h"

#include <cstdlib>
#include <cstring>

#include "Pc/log.h"

SDxPlay GDxPlay;
SDxPlaySession GDxPlaySessions[DXPLAY_MAX_SESSIONS];
int GDxPlaySessionCount;

namespace {
// The single record that DxPlay_Receive hands out. Its data points into the receive buffer, so
// both are good only until the next receive or until the buffer is freed.
SDxPlayMessage GMessage;

void LogDPlayError(HRESULT hr, int line) {
  Log_Printf("DPlay Error! #%X %s line:%d %s\n", unsigned(hr), DxPlay_GetErrorName(hr), line, __FILE__);
}
void LogError(HRESULT hr, int line) { Log_Printf("ERROR: %s at %s line %d\n", DxPlay_GetErrorName(hr), __FILE__, line); }

// A heap copy of a name or password from a session description (null stays null).
char* CopyText(const char* text) {
  if (!text) return nullptr;
  size_t n = strnlen(text, 255);
  char* copy = static_cast<char*>(malloc(n + 1));
  if (!copy) return nullptr;
  memcpy(copy, text, n);
  copy[n] = 0;
  return copy;
}

// Nulling the pointers lets a row be freed again or freed while unused.
void FreeRow(SDxPlaySession* row) {
  free(row->mDesc.lpszSessionNameA);
  free(row->mDesc.lpszPasswordA);
  row->mDesc.lpszSessionNameA = nullptr;
  row->mDesc.lpszPasswordA = nullptr;
}

// Called by DirectPlay for each session found; returning FALSE ends the enumeration and TRUE asks
// for the next one. The timeout call carries no session and ends it.
BOOL SessionCallback(LPCDPSESSIONDESC2 desc, LPDWORD, DWORD flags, LPVOID context) {
  if (flags & DPESC_TIMEDOUT) return FALSE;
  SDxPlay* dp = static_cast<SDxPlay*>(context);
  if (!desc) return FALSE;
  // The rows hold 25 sessions; any further session is not listed.
  if (GDxPlaySessionCount >= DXPLAY_MAX_SESSIONS) return TRUE;
  SDxPlaySession* row = &GDxPlaySessions[GDxPlaySessionCount];
  row->mFlags = int32_t(flags);
  row->mContext = context;
  // The structure copy still holds DirectPlay's own string pointers. They must be replaced by
  // copies before FreeRow can touch the row.
  row->mDesc = *desc;
  row->mDesc.lpszSessionNameA = CopyText(desc->lpszSessionNameA);
  row->mDesc.lpszPasswordA = CopyText(desc->lpszPasswordA);
  if (int32_t(desc->dwCurrentPlayers) >= dp->mMaxPlayers) {
    FreeRow(row);
    return FALSE;
  }
  // The count moves only once the row is accepted, so a rejected row's slot is free for the next
  // session.
  GDxPlaySessionCount++;
  return TRUE;
}

// DirectPlay signals mEvent when a message arrives for this player. The id is stored only on
// success, so DxPlay_Close does not destroy a player that was not created.
HRESULT CreateLocalPlayer(SDxPlay* dp, const char* playerName) {
  DPNAME name{};
  name.dwSize = sizeof(name);
  name.lpszShortNameA = const_cast<char*>(playerName);
  DPID id = 0;
  HRESULT hr = dp->mDirectPlay->CreatePlayer(&id, &name, dp->mEvent, nullptr, 0, 0);
  if (SUCCEEDED(hr)) dp->mLocalId = id;
  return hr;
}
}  // namespace

const char* DxPlay_GetErrorName(HRESULT) { return " "; }

SDxPlay* DxPlay_Init() {
  HRESULT hr = CoInitialize(nullptr);
  // The memset wipes the pointer, so a buffer left from an earlier start has to be freed before
  // it.
  free(GDxPlay.mReceiveBuffer);
  memset(&GDxPlay, 0, sizeof(GDxPlay));
  if (FAILED(hr)) {
    LogDPlayError(hr, __LINE__);
    DxPlay_Close(&GDxPlay);
    CoUninitialize();
    return nullptr;
  }
  DxPlay_SetReceiveBuffer(&GDxPlay, DXPLAY_RECEIVE_SIZE);
  GDxPlay.mMaxPlayers = 4;
  GDxPlay.mSessionFlags = DXPLAY_SESSION_FLAGS;
  return &GDxPlay;
}

// Needs COM, so it comes after DxPlay_Init. Call it with no interface held, because the stored
// pointer is simply replaced.
HRESULT DxPlay_CreateInterface(SDxPlay* dp) {
  void* object = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_DirectPlay, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay4A, &object);
  dp->mResult = hr;
  if (FAILED(hr)) {
    LogError(hr, __LINE__);
    return hr;
  }
  dp->mDirectPlay = static_cast<IDirectPlay4A*>(object);
  return hr;
}

// Joins or creates the session that a lobby program set up for this game. Each step runs only if
// the one before succeeded, and the single exit releases whatever was obtained.
HRESULT DxPlay_ConnectFromLobby(SDxPlay* dp) {
  LPDIRECTPLAYLOBBYA lobby = nullptr;
  LPDIRECTPLAY2A dp2 = nullptr;
  IDirectPlay4A* dp4 = nullptr;
  DPLCONNECTION* settings = nullptr;
  HRESULT hr = DirectPlayLobbyCreateA(nullptr, &lobby, nullptr, nullptr, 0);
  if (SUCCEEDED(hr)) {
    DWORD size = 0;
    // The first call passes no buffer and just learns the size; the second fills the allocated
    // block.
    hr = lobby->GetConnectionSettings(0, nullptr, &size);
    if (hr == DPERR_BUFFERTOOSMALL) {
      settings = static_cast<DPLCONNECTION*>(malloc(size ? size : 1));
      hr = settings ? lobby->GetConnectionSettings(0, settings, &size) : E_OUTOFMEMORY;
    }
  }
  if (SUCCEEDED(hr) && settings) {
    // The game's own flags and player limit replace the lobby's, and must be written back before
    // Connect uses them.
    if (settings->lpSessionDesc) {
      settings->lpSessionDesc->dwFlags = DWORD(dp->mSessionFlags);
      settings->lpSessionDesc->dwMaxPlayers = DWORD(dp->mMaxPlayers);
    }
    hr = lobby->SetConnectionSettings(0, 0, settings);
    if (SUCCEEDED(hr)) hr = lobby->Connect(0, &dp2, nullptr);
    if (SUCCEEDED(hr)) hr = dp2->QueryInterface(IID_IDirectPlay4A, reinterpret_cast<LPVOID*>(&dp4));
    if (SUCCEEDED(hr)) {
      DPID id = 0;
      hr = dp4->CreatePlayer(&id, settings->lpPlayerName, dp->mEvent, nullptr, 0, 0);
      if (SUCCEEDED(hr)) {
        // Ownership passes to dp here. Clearing dp4 keeps the release below from dropping the
        // interface that was just stored.
        dp->mDirectPlay = dp4;
        dp4 = nullptr;
        dp->mLocalId = id;
        dp->mHost = (settings->dwFlags & DPLCONNECTION_CREATESESSION) ? 1 : 0;
      }
    }
  }
  if (dp4) dp4->Release();
  if (dp2) dp2->Release();
  if (lobby) lobby->Release();
  free(settings);
  dp->mResult = hr;
  return hr;
}

// Replaces the buffer and loses its contents; size 0 only frees it. mReceiveSize is 0 whenever
// there is no block, so it can be given to DirectPlay as the true capacity.
uint8_t* DxPlay_SetReceiveBuffer(SDxPlay* dp, int size) {
  free(dp->mReceiveBuffer);
  dp->mReceiveBuffer = nullptr;
  dp->mReceiveSize = 0;
  if (size > 0) {
    dp->mReceiveBuffer = static_cast<uint8_t*>(malloc(size_t(size)));
    if (dp->mReceiveBuffer) dp->mReceiveSize = size;
  }
  return dp->mReceiveBuffer;
}

// The interface has to be released while COM is still up, so the close comes before
// CoUninitialize.
void DxPlay_Shutdown(SDxPlay* dp) {
  DxPlay_Close(dp);
  CoUninitialize();
  DxPlay_FreeSessions();
}

// Takes things down in reverse: the player, the session, the interface, then the event the player
// was using and the buffer. Each step clears what it released, so a second call does nothing.
int DxPlay_Close(SDxPlay* dp) {
  if (dp->mDirectPlay) {
    if (dp->mLocalId) dp->mDirectPlay->DestroyPlayer(dp->mLocalId);
    dp->mLocalId = 0;
    dp->mDirectPlay->Close();
    dp->mDirectPlay->Release();
    dp->mDirectPlay = nullptr;
  }
  if (dp->mEvent) CloseHandle(dp->mEvent);
  dp->mEvent = nullptr;
  DxPlay_SetReceiveBuffer(dp, 0);
  return 0;
}

// An id of 0 on both sides counts messages for any sender and receiver. A failure also gives 0,
// and only mResult tells it from an empty queue.
int DxPlay_GetReceiveQueueLength(SDxPlay* dp) {
  if (!dp->mDirectPlay) return 0;
  DWORD messages = 0, bytes = 0;
  HRESULT hr = dp->mDirectPlay->GetMessageQueue(0, 0, DPMESSAGEQUEUE_RECEIVE, &messages, &bytes);
  if (FAILED(hr)) {
    dp->mResult = hr;
    return 0;
  }
  return int(messages);
}

// Returns the waiting bytes, not the message count; both are stored in dp.
int DxPlay_GetSendQueueLength(SDxPlay* dp) {
  if (!dp->mDirectPlay) return 0;
  DWORD messages = 0, bytes = 0;
  HRESULT hr = dp->mDirectPlay->GetMessageQueue(0, 0, DPMESSAGEQUEUE_SEND, &messages, &bytes);
  if (FAILED(hr)) {
    dp->mResult = hr;
    return 0;
  }
  dp->mSendQueueBytes = int32_t(bytes);
  dp->mSendQueueMessages = int32_t(messages);
  return int(bytes);
}

// Takes the next waiting message, or gives null when there is none or it cannot be used. The
// message's size covers the 4-byte type at its start, and mData points at that type, not past it.
SDxPlayMessage* DxPlay_Receive(SDxPlay* dp) {
  if (!dp->mDirectPlay) return nullptr;
  DPID from = 0, to = 0;
  DWORD size = DWORD(dp->mReceiveSize);
  HRESULT hr = dp->mDirectPlay->Receive(&from, &to, DPRECEIVE_ALL, dp->mReceiveBuffer, &size);
  // A message that does not fit stays in the queue, so the receive can be tried again. With a
  // 128-byte buffer, a 200-byte message takes two steps, to 192 and then 256. The larger buffer is
  // kept for later messages.
  while (hr == DPERR_BUFFERTOOSMALL) {
    // Grow in 64-byte steps until the waiting message fits, within a bound.
    if (dp->mReceiveSize + 64 > DXPLAY_MAX_RECEIVE) {
      Log_Printf("DPlay: a message of %u bytes is larger than the receive buffer may grow\n", unsigned(size));
      dp->mResult = hr;
      return nullptr;
    }
    // The result goes to a separate pointer, so a failed realloc leaves the old buffer and its
    // size in use.
    uint8_t* grown = static_cast<uint8_t*>(realloc(dp->mReceiveBuffer, size_t(dp->mReceiveSize) + 64));
    if (!grown) {
      dp->mResult = E_OUTOFMEMORY;
      return nullptr;
    }
    dp->mReceiveBuffer = grown;
    dp->mReceiveSize += 64;
    size = DWORD(dp->mReceiveSize);
    hr = dp->mDirectPlay->Receive(&from, &to, DPRECEIVE_ALL, dp->mReceiveBuffer, &size);
  }
  if (FAILED(hr)) {
    // An empty queue is the normal case when polling and is not recorded as an error.
    if (hr != DPERR_NOMESSAGES) dp->mResult = hr;
    return nullptr;
  }
  if (size > DWORD(dp->mReceiveSize)) {
    Log_Printf("DPlay: refused a message of %u bytes for a %d-byte buffer\n", unsigned(size), int(dp->mReceiveSize));
    return nullptr;
  }
  // Too short to hold the 4-byte type read below.
  if (size <= 3) return nullptr;
  int32_t type;
  memcpy(&type, dp->mReceiveBuffer, 4);
  GMessage.mType = type;
  GMessage.mFrom = from;
  GMessage.mTo = to;
  GMessage.mSize = int32_t(size);
  GMessage.mData = dp->mReceiveBuffer;
  return &GMessage;
}

// Sends mData as it stands. mType is not added, so the block itself must begin with the type that
// DxPlay_Receive reads at the other end.
HRESULT DxPlay_Send(SDxPlay* dp, SDxPlayMessage* message, DPID to, DWORD flags) {
  if (!dp->mDirectPlay) return dp->mResult = DPERR_INVALIDOBJECT;
  // Suppressing the completion message has meaning only for an asynchronous send, so that flag
  // alone gets the asynchronous one added. Other combinations pass unchanged.
  if (flags == DPSEND_NOSENDCOMPLETEMSG) flags = DPSEND_ASYNC | DPSEND_NOSENDCOMPLETEMSG;
  DWORD size = message->mSize > 0 ? DWORD(message->mSize) : 0;
  HRESULT hr =
      dp->mDirectPlay->SendEx(dp->mLocalId, to, flags, message->mData, size, 0, 500, nullptr, nullptr);
  // A pending result means the asynchronous send was queued, so it is returned but not logged as
  // an error.
  if (FAILED(hr) && hr != DPERR_PENDING) {
    dp->mResult = hr;
    LogDPlayError(hr, __LINE__);
  }
  return hr;
}

// Binds the interface to a service provider and address; needed before listing, hosting or joining
// when the lobby was not used.
HRESULT DxPlay_InitializeConnection(SDxPlay* dp, void* connection) {
  if (!dp->mDirectPlay) return dp->mResult = DPERR_INVALIDOBJECT;
  HRESULT hr = dp->mDirectPlay->InitializeConnection(connection, 0);
  dp->mResult = hr;
  if (FAILED(hr)) LogError(hr, __LINE__);
  return hr;
}

// Builds a compound address of the TCP/IP provider and the address text, then connects with it. A
// null address is treated as empty text.
bool DxPlay_CreateTcpIpAddress(SDxPlay* dp, const char* address) {
  LPDIRECTPLAYLOBBYA first = nullptr;
  LPDIRECTPLAYLOBBY3A lobby = nullptr;
  HRESULT hr = DirectPlayLobbyCreateA(nullptr, &first, nullptr, nullptr, 0);
  if (SUCCEEDED(hr)) hr = first->QueryInterface(IID_IDirectPlayLobby3A, reinterpret_cast<LPVOID*>(&lobby));
  if (first) first->Release();
  if (FAILED(hr)) {
    dp->mResult = hr;
    return false;
  }
  const char* text = address ? address : "";
  DPCOMPOUNDADDRESSELEMENT elements[2] = {
      {DPAID_ServiceProvider, sizeof(GUID), const_cast<GUID*>(&DPSPGUID_TCPIP)},
      {DPAID_INet, DWORD(strlen(text) + 1), const_cast<char*>(text)},
  };
  DWORD size = 0;
  // Asks for the size first, then builds into a block of that size, which is needed only until the
  // connection is initialised.
  hr = lobby->CreateCompoundAddress(elements, 2, nullptr, &size);
  void* block = nullptr;
  if (hr == DPERR_BUFFERTOOSMALL) {
    block = malloc(size ? size : 1);
    hr = block ? lobby->CreateCompoundAddress(elements, 2, block, &size) : E_OUTOFMEMORY;
  }
  if (SUCCEEDED(hr)) hr = DxPlay_InitializeConnection(dp, block);
  else dp->mResult = hr;
  free(block);
  lobby->Release();
  return SUCCEEDED(hr);
}

// The asynchronous flag makes this return without waiting for hosts to answer, so early lists may
// be short and a repeated call refreshes them. True means only that there was an interface; the
// outcome is in mResult.
bool DxPlay_EnumSessions(SDxPlay* dp, const GUID& application) {
  DxPlay_FreeSessions();
  if (!dp->mDirectPlay) return false;
  DPSESSIONDESC2 desc{};
  desc.dwSize = sizeof(desc);
  desc.guidApplication = application;
  HRESULT hr = dp->mDirectPlay->EnumSessions(&desc, 0, SessionCallback, dp,
                                             DPENUMSESSIONS_AVAILABLE | DPENUMSESSIONS_ASYNC);
  dp->mResult = hr;
  return true;
}

// The pointer is into the shared table, and its texts are freed by the next listing.
SDxPlaySession* DxPlay_GetSession(int row) {
  if (row < 0 || row >= GDxPlaySessionCount) return nullptr;
  return &GDxPlaySessions[row];
}

// Goes over the whole table, not just the counted rows; unused rows hold null texts.
void DxPlay_FreeSessions() {
  for (SDxPlaySession& row : GDxPlaySessions) FreeRow(&row);
  GDxPlaySessionCount = 0;
}

// Opens the session first, since a player can only be created inside one. If either step fails the
// session is closed again, but the interface is kept for another try.
HRESULT DxPlay_Host(SDxPlay* dp, const char* sessionName, const char* playerName, const GUID& application) {
  if (!dp->mDirectPlay) return dp->mResult = DPERR_INVALIDOBJECT;
  Log_Printf("Host Session: %s  P=%s \n", sessionName, playerName);
  DPSESSIONDESC2 desc{};
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DWORD(dp->mSessionFlags);
  desc.guidApplication = application;
  desc.dwMaxPlayers = DWORD(dp->mMaxPlayers);
  desc.lpszSessionNameA = const_cast<char*>(sessionName);
  desc.lpszPasswordA = dp->mPassword;
  HRESULT hr = dp->mDirectPlay->Open(&desc, DPOPEN_CREATE);
  if (SUCCEEDED(hr)) hr = CreateLocalPlayer(dp, playerName);
  dp->mResult = hr;
  if (FAILED(hr)) {
    dp->mDirectPlay->Close();
    return hr;
  }
  dp->mHost = 1;
  return 0;
}

// Finds the session by its instance id, so no player limit is given; that was set by the host. A
// failed player creation leaves the session again.
HRESULT DxPlay_Join(SDxPlay* dp, const GUID& instance, const char* playerName) {
  if (!dp->mDirectPlay) return dp->mResult = DPERR_INVALIDOBJECT;
  Log_Printf("Join: %s\n", playerName);
  DPSESSIONDESC2 desc{};
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DWORD(dp->mSessionFlags);
  desc.guidInstance = instance;
  desc.lpszPasswordA = dp->mPassword;  // checked by the host; never listed with the session
  HRESULT hr = dp->mDirectPlay->Open(&desc, DPOPEN_JOIN);
  if (SUCCEEDED(hr)) hr = CreateLocalPlayer(dp, playerName);
  dp->mResult = hr;
  if (FAILED(hr)) {
    dp->mDirectPlay->Close();
    LogDPlayError(hr, __LINE__);
    return hr;
  }
  dp->mHost = 0;
  return 0;
}

// The row must come from the current list, because a new listing can put another session at the
// same number.
HRESULT DxPlay_JoinSession(SDxPlay* dp, int row, const char* playerName) {
  SDxPlaySession* session = DxPlay_GetSession(row);
  if (!session) {
    dp->mResult = E_FAIL;
    LogDPlayError(E_FAIL, __LINE__);
    return E_FAIL;
  }
  return DxPlay_Join(dp, session->mDesc.guidInstance, playerName);
}

// Applies to sessions hosted or connected through the lobby afterwards and to the full-session
// test in SessionCallback; a session already open keeps its limit.
int DxPlay_SetMaxPlayers(SDxPlay* dp, int count) {
  dp->mMaxPlayers = count;
  return count;
}
