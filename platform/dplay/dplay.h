// DirectPlay 4 with its lobby, and the few COM calls that create it, as the game's session layer
// uses them. Sessions run over ENet on UDP: a host opens a session and answers session queries
// on its discovery port; a joining side lists the sessions it hears and connects to one. Each
// interface keeps its own receive queue, filled by a service thread, with the players' messages
// and the system messages (player created, player destroyed, session lost).
#pragma once
#include <cstddef>

#include "platform/win32/win32.h"

struct IUnknown;
typedef IUnknown* LPUNKNOWN;

typedef DWORD DPID;
typedef DPID* LPDPID;
typedef uintptr_t DWORD_PTR;
typedef const GUID& REFCLSID;

// Result codes (facility 0x877).
#define MAKE_DPHRESULT(code) MAKE_HRESULT(1, 0x877, code)
#define DP_OK S_OK
#define DPERR_ALREADYINITIALIZED MAKE_DPHRESULT(5)
#define DPERR_ACCESSDENIED MAKE_DPHRESULT(10)
#define DPERR_BUFFERTOOSMALL MAKE_DPHRESULT(30)
#define DPERR_CANTADDPLAYER MAKE_DPHRESULT(40)
#define DPERR_CANTCREATEPLAYER MAKE_DPHRESULT(60)
#define DPERR_CANTCREATESESSION MAKE_DPHRESULT(70)
#define DPERR_GENERIC E_FAIL
#define DPERR_INVALIDFLAGS MAKE_DPHRESULT(120)
#define DPERR_INVALIDOBJECT MAKE_DPHRESULT(130)
#define DPERR_INVALIDPARAMS E_INVALIDARG
#define DPERR_INVALIDPLAYER MAKE_DPHRESULT(150)
#define DPERR_NOCONNECTION MAKE_DPHRESULT(170)
#define DPERR_NOMESSAGES MAKE_DPHRESULT(190)
#define DPERR_NOSESSIONS MAKE_DPHRESULT(220)
#define DPERR_PENDING E_PENDING
#define DPERR_SENDTOOBIG MAKE_DPHRESULT(230)
#define DPERR_TIMEOUT MAKE_DPHRESULT(240)
#define DPERR_UNAVAILABLE MAKE_DPHRESULT(250)
#define DPERR_UNSUPPORTED E_NOTIMPL
#define DPERR_NOINTERFACE E_NOINTERFACE
#define DPERR_SESSIONLOST MAKE_DPHRESULT(310)
#define DPERR_UNINITIALIZED MAKE_DPHRESULT(320)
#define DPERR_NONEWPLAYERS MAKE_DPHRESULT(330)
#define DPERR_INVALIDPASSWORD MAKE_DPHRESULT(340)
#define DPERR_NOTLOBBIED MAKE_DPHRESULT(1070)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154)

#define CLSCTX_INPROC_SERVER 0x1

// Player ids.
#define DPID_SYSMSG 0
#define DPID_ALLPLAYERS 0
#define DPID_SERVERPLAYER 1

// Open flags.
#define DPOPEN_JOIN 0x00000001
#define DPOPEN_CREATE 0x00000002

// Session flags.
#define DPSESSION_NEWPLAYERSDISABLED 0x00000001
#define DPSESSION_JOINDISABLED 0x00000020
#define DPSESSION_PASSWORDREQUIRED 0x00000400
#define DPSESSION_OPTIMIZELATENCY 0x00002000
#define DPSESSION_NOPRESERVEORDER 0x00004000
#define DPSESSION_DIRECTPLAYPROTOCOL 0x00008000

// Session enumeration.
#define DPENUMSESSIONS_AVAILABLE 0x00000001
#define DPENUMSESSIONS_ALL 0x00000002
#define DPENUMSESSIONS_ASYNC 0x00000010
#define DPENUMSESSIONS_STOPASYNC 0x00000020
#define DPESC_TIMEDOUT 0x00000001

// Send, receive and queue flags.
#define DPSEND_GUARANTEED 0x00000001
#define DPSEND_ASYNC 0x00000200
#define DPSEND_NOSENDCOMPLETEMSG 0x00000400
#define DPRECEIVE_ALL 0x00000001
#define DPRECEIVE_TOPLAYER 0x00000002
#define DPRECEIVE_FROMPLAYER 0x00000004
#define DPRECEIVE_PEEK 0x00000008
#define DPMESSAGEQUEUE_SEND 0x00000001
#define DPMESSAGEQUEUE_RECEIVE 0x00000002

// System message types (the first word of a message from DPID_SYSMSG).
#define DPSYS_CREATEPLAYERORGROUP 0x0003
#define DPSYS_DESTROYPLAYERORGROUP 0x0005
#define DPSYS_SESSIONLOST 0x0031
#define DPSYS_SETSESSIONDESC 0x0104
#define DPPLAYERTYPE_PLAYER 0x00000001

// Lobby connection flags.
#define DPLCONNECTION_JOINSESSION 0x00000001
#define DPLCONNECTION_CREATESESSION 0x00000002

// Largest message a player may send.
#define DPLAY_MAX_MESSAGE 65536
// Longest player or session name kept (the terminator included); longer names are cut.
#define DPLAY_MAX_NAME 64

struct DPSESSIONDESC2 {
  DWORD dwSize;
  DWORD dwFlags;
  GUID guidInstance;
  GUID guidApplication;
  DWORD dwMaxPlayers;
  DWORD dwCurrentPlayers;
  LPSTR lpszSessionNameA;
  LPSTR lpszPasswordA;
  DWORD_PTR dwReserved1;
  DWORD_PTR dwReserved2;
  DWORD_PTR dwUser1;
  DWORD_PTR dwUser2;
  DWORD_PTR dwUser3;
  DWORD_PTR dwUser4;
};
typedef DPSESSIONDESC2* LPDPSESSIONDESC2;
typedef const DPSESSIONDESC2* LPCDPSESSIONDESC2;
static_assert(offsetof(DPSESSIONDESC2, guidInstance) == 8 && offsetof(DPSESSIONDESC2, dwMaxPlayers) == 40 &&
                  offsetof(DPSESSIONDESC2, lpszSessionNameA) == 48,
              "session description layout");

struct DPNAME {
  DWORD dwSize;
  DWORD dwFlags;
  LPSTR lpszShortNameA;
  LPSTR lpszLongNameA;
};
typedef DPNAME* LPDPNAME;

// System messages as Receive delivers them: the names point into the same buffer.
struct DPMSG_GENERIC {
  DWORD dwType;
};
struct DPMSG_CREATEPLAYERORGROUP {
  DWORD dwType;
  DWORD dwPlayerType;
  DPID dpId;
  DWORD dwCurrentPlayers;
  LPVOID lpData;
  DWORD dwDataSize;
  DPNAME dpnName;
  DPID dpIdParent;
  DWORD dwFlags;
};
struct DPMSG_DESTROYPLAYERORGROUP {
  DWORD dwType;
  DWORD dwPlayerType;
  DPID dpId;
  LPVOID lpLocalData;
  DWORD dwLocalDataSize;
  LPVOID lpRemoteData;
  DWORD dwRemoteDataSize;
  DPNAME dpnName;
  DPID dpIdParent;
  DWORD dwFlags;
};
struct DPMSG_SESSIONLOST {
  DWORD dwType;
};
struct DPMSG_SETSESSIONDESC {
  DWORD dwType;
  DPSESSIONDESC2 dpDesc;
};

// The lobby's connection settings.
struct DPLCONNECTION {
  DWORD dwSize;
  DWORD dwFlags;
  LPDPSESSIONDESC2 lpSessionDesc;
  LPDPNAME lpPlayerName;
  GUID guidSP;
  LPVOID lpAddress;
  DWORD dwAddressSize;
};
typedef DPLCONNECTION* LPDPLCONNECTION;

// One element of a compound address.
struct DPCOMPOUNDADDRESSELEMENT {
  GUID guidDataType;
  DWORD dwDataSize;
  LPVOID lpData;
};
typedef DPCOMPOUNDADDRESSELEMENT* LPCDPCOMPOUNDADDRESSELEMENT;

typedef BOOL (*LPDPENUMSESSIONSCALLBACK2)(LPCDPSESSIONDESC2 desc, LPDWORD timeout, DWORD flags,
                                          LPVOID context);

// Class, interface and address-type names.
extern const GUID CLSID_DirectPlay;
extern const GUID IID_IDirectPlay2A;
extern const GUID IID_IDirectPlay4A;
extern const GUID IID_IDirectPlayLobbyA;
extern const GUID IID_IDirectPlayLobby3A;
extern const GUID DPSPGUID_TCPIP;
extern const GUID DPAID_ServiceProvider;
extern const GUID DPAID_INet;

class IDirectPlay2A {
 public:
  virtual HRESULT QueryInterface(REFIID riid, LPVOID* object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT CreatePlayer(LPDPID id, LPDPNAME name, HANDLE event, LPVOID data, DWORD dataSize,
                               DWORD flags) = 0;
  virtual HRESULT DestroyPlayer(DPID id) = 0;
  virtual HRESULT EnumSessions(LPDPSESSIONDESC2 desc, DWORD timeout, LPDPENUMSESSIONSCALLBACK2 callback,
                               LPVOID context, DWORD flags) = 0;
  virtual HRESULT GetSessionDesc(LPVOID data, LPDWORD size) = 0;
  virtual HRESULT Open(LPDPSESSIONDESC2 desc, DWORD flags) = 0;
  virtual HRESULT Receive(LPDPID from, LPDPID to, DWORD flags, LPVOID data, LPDWORD size) = 0;
  virtual HRESULT Send(DPID from, DPID to, DWORD flags, LPVOID data, DWORD size) = 0;

 protected:
  virtual ~IDirectPlay2A() = default;
};

class IDirectPlay4A : public IDirectPlay2A {
 public:
  virtual HRESULT InitializeConnection(LPVOID connection, DWORD flags) = 0;
  virtual HRESULT SendEx(DPID from, DPID to, DWORD flags, LPVOID data, DWORD size, DWORD priority,
                         DWORD timeout, LPVOID context, DWORD_PTR* messageId) = 0;
  virtual HRESULT GetMessageQueue(DPID from, DPID to, DWORD flags, LPDWORD messages, LPDWORD bytes) = 0;
};
typedef IDirectPlay2A* LPDIRECTPLAY2A;
typedef IDirectPlay4A* LPDIRECTPLAY4A;

class IDirectPlayLobbyA {
 public:
  virtual HRESULT QueryInterface(REFIID riid, LPVOID* object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT Connect(DWORD flags, LPDIRECTPLAY2A* out, LPUNKNOWN outer) = 0;
  virtual HRESULT CreateAddress(REFGUID sp, REFGUID dataType, LPCVOID data, DWORD dataSize, LPVOID address,
                                LPDWORD addressSize) = 0;
  virtual HRESULT GetConnectionSettings(DWORD appId, LPVOID data, LPDWORD size) = 0;
  virtual HRESULT SetConnectionSettings(DWORD flags, DWORD appId, LPDPLCONNECTION connection) = 0;

 protected:
  virtual ~IDirectPlayLobbyA() = default;
};

class IDirectPlayLobby3A : public IDirectPlayLobbyA {
 public:
  virtual HRESULT CreateCompoundAddress(LPCDPCOMPOUNDADDRESSELEMENT elements, DWORD count, LPVOID address,
                                        LPDWORD addressSize) = 0;
};
typedef IDirectPlayLobbyA* LPDIRECTPLAYLOBBYA;
typedef IDirectPlayLobby3A* LPDIRECTPLAYLOBBY3A;

// COM start-up and object creation, as far as DirectPlay needs them. CoInitialize answers S_OK
// the first time and S_FALSE when already initialised; each call needs a CoUninitialize.
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* out);

// The lobby. A program here is never started by a lobby: its connection settings answer
// DPERR_NOTLOBBIED.
HRESULT DirectPlayLobbyCreateA(LPGUID sp, LPDIRECTPLAYLOBBYA* out, LPUNKNOWN outer, LPVOID data, DWORD size);

// Closes a handle; a null handle is refused. Handles that reach the session layer are events,
// whose records stay with the module that made them.
BOOL CloseHandle(HANDLE handle);

// Settings: the UDP port on which hosts answer session queries and to which the listing sends
// them (QUARVEL_DPLAY_PORT, else 27460). An address of the form "host:port" names both. Port 0
// makes a host take a free port; DPlay_HostDiscoveryPort tells which one a host interface got.
void DPlay_SetDiscoveryPort(int port);
int DPlay_GetDiscoveryPort();
int DPlay_HostDiscoveryPort(IDirectPlay4A* dp);
