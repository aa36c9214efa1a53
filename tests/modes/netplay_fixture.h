// A scripted network peer for the network game's and the lobby's checks.
#pragma once
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include <string>

#include "modes/dxplay.h"
#include "modes/netmsg.h"
#include "platform/dplay/dplay.h"

namespace qvnet {

// A scripted peer behind the network interface: hands out queued messages, keeps every message
// sent and offers its sessions to a listing.
class NetPlay final : public IDirectPlay4A {
 public:
  struct Message {
    DPID from;
    std::vector<uint8_t> data;
  };
  std::deque<Message> inbox;
  std::vector<std::vector<uint8_t>> sent;
  DWORD sendBytes = 0;
  struct Session {
    const char* name;
    const char* password;  // null for none
  };
  std::vector<Session> sessions;

  HRESULT QueryInterface(REFIID, LPVOID*) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT Close() override { return DP_OK; }
  HRESULT CreatePlayer(LPDPID, LPDPNAME, HANDLE, LPVOID, DWORD, DWORD) override { return DPERR_CANTCREATEPLAYER; }
  HRESULT DestroyPlayer(DPID) override { return DP_OK; }
  HRESULT EnumSessions(LPDPSESSIONDESC2, DWORD, LPDPENUMSESSIONSCALLBACK2 callback, LPVOID context, DWORD) override {
    for (const Session& s : sessions) {
      DPSESSIONDESC2 d{};
      d.dwSize = sizeof(d);
      d.lpszSessionNameA = const_cast<char*>(s.name);
      d.lpszPasswordA = const_cast<char*>(s.password);
      DWORD timeout = 0;
      callback(&d, &timeout, 0, context);
    }
    return DP_OK;
  }
  HRESULT GetSessionDesc(LPVOID, LPDWORD) override { return DPERR_UNSUPPORTED; }
  HRESULT Open(LPDPSESSIONDESC2, DWORD) override { return DPERR_NOSESSIONS; }
  HRESULT Receive(LPDPID from, LPDPID to, DWORD, LPVOID data, LPDWORD size) override {
    if (inbox.empty()) return DPERR_NOMESSAGES;
    Message& m = inbox.front();
    if (*size < m.data.size()) {
      *size = DWORD(m.data.size());
      return DPERR_BUFFERTOOSMALL;
    }
    memcpy(data, m.data.data(), m.data.size());
    *size = DWORD(m.data.size());
    *from = m.from;
    *to = 1;
    inbox.pop_front();
    return DP_OK;
  }
  HRESULT Send(DPID, DPID, DWORD, LPVOID, DWORD) override { return DPERR_UNSUPPORTED; }
  HRESULT InitializeConnection(LPVOID, DWORD) override { return DP_OK; }
  HRESULT SendEx(DPID, DPID, DWORD, LPVOID data, DWORD size, DWORD, DWORD, LPVOID, DWORD_PTR*) override {
    const auto* b = static_cast<const uint8_t*>(data);
    sent.emplace_back(b, b + size);
    return DPERR_PENDING;
  }
  HRESULT GetMessageQueue(DPID, DPID, DWORD flags, LPDWORD messages, LPDWORD bytes) override {
    *messages = flags == DPMESSAGEQUEUE_RECEIVE ? DWORD(inbox.size()) : 0;
    *bytes = flags == DPMESSAGEQUEUE_RECEIVE ? 0 : sendBytes;
    return DP_OK;
  }

  // The messages sent of one type.
  std::vector<std::vector<uint8_t>> Of(int32_t type) const {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& m : sent) {
      int32_t t;
      memcpy(&t, m.data(), 4);
      if (t == type) out.push_back(m);
    }
    return out;
  }

  // The peer's machine drops out of the session.
  void PeerLeaves() {
    const uint32_t type = DPSYS_DESTROYPLAYERORGROUP;
    std::vector<uint8_t> m(sizeof(DPMSG_DESTROYPLAYERORGROUP), 0);
    memcpy(m.data(), &type, 4);
    inbox.push_back({DPID_SYSMSG, m});
  }
};

// A second endpoint in this process that joins a host on 127.0.0.1: its interface and the
// host's address.
inline bool OpenLoopbackJoiner(SDxPlay* join, IDirectPlay4A* host) {
  join->mMaxPlayers = 2;
  join->mSessionFlags = DXPLAY_SESSION_FLAGS;
  DxPlay_SetReceiveBuffer(join, DXPLAY_RECEIVE_SIZE);
  if (DxPlay_CreateInterface(join) != S_OK) return false;
  const std::string address = "127.0.0.1:" + std::to_string(DPlay_HostDiscoveryPort(host));
  return DxPlay_CreateTcpIpAddress(join, address.c_str());
}

// The joiner's status message with its state.
inline void SendStatusFrom(SDxPlay* join, int state) {
  SNetStatus st{};
  st.type = NETMSG_STATUS;
  st.state = uint8_t(state);
  st.version = NET_VERSION;
  SDxPlayMessage m{};
  m.mSize = sizeof(st);
  m.mData = &st;
  DxPlay_Send(join, &m, 0, DPSEND_GUARANTEED);
}

}  // namespace qvnet
