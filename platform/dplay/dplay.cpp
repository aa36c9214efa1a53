// DirectPlay over ENet. One interface object is one endpoint: it hosts a session (an ENet host
// on a free port plus a UDP socket that answers session queries) or joins one (an ENet client
// with one peer, the host). The host is the hub: it hands each joining side a block of player
// ids, keeps the player list and passes messages between the joining sides. Everything that
// arrives from the network is checked against its size before use; a bad packet is logged and
// dropped. Passwords are never logged and never sent: session queries only say that one is
// needed, and a joining side proves it knows it with a digest of the host's challenge and the
// password (letter case ignored).
#include "platform/dplay/dplay.h"

#include <enet/enet.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/dplay/dphash.h"
#include "platform/dplay/dpparse.h"
#include "platform/win32/debug.h"

// These are matched by value in QueryInterface, CoCreateInstance and the address parsing, so no
// two of one kind may be equal.
const GUID CLSID_DirectPlay = {0x5a0c3e41, 0x7d12, 0x4b6e, {0x91, 0x2f, 0x3c, 0x44, 0x08, 0xd1, 0x6a, 0x01}};
const GUID IID_IDirectPlay2A = {0x5a0c3e42, 0x7d12, 0x4b6e, {0x91, 0x2f, 0x3c, 0x44, 0x08, 0xd1, 0x6a, 0x02}};
const GUID IID_IDirectPlay4A = {0x5a0c3e44, 0x7d12, 0x4b6e, {0x91, 0x2f, 0x3c, 0x44, 0x08, 0xd1, 0x6a, 0x04}};
const GUID IID_IDirectPlayLobbyA = {0x5a0c3e51, 0x7d12, 0x4b6e, {0x91, 0x2f, 0x3c, 0x44, 0x08, 0xd1, 0x6b, 0x01}};
const GUID IID_IDirectPlayLobby3A = {0x5a0c3e53, 0x7d12, 0x4b6e, {0x91, 0x2f, 0x3c, 0x44, 0x08, 0xd1, 0x6b, 0x03}};
const GUID DPSPGUID_TCPIP = {0x5a0c3e61, 0x7d12, 0x4b6e, {0x91, 0x2f, 0x3c, 0x44, 0x08, 0xd1, 0x6c, 0x01}};
const GUID DPAID_ServiceProvider = {0x5a0c3e71, 0x7d12, 0x4b6e, {0x91, 0x2f, 0x3c, 0x44, 0x08, 0xd1, 0x6d, 0x01}};
const GUID DPAID_INet = {0x5a0c3e72, 0x7d12, 0x4b6e, {0x91, 0x2f, 0x3c, 0x44, 0x08, 0xd1, 0x6d, 0x02}};

namespace {

void Note(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Note(const char* format, ...) {
  char text[512];
  int n = snprintf(text, sizeof(text), "DirectPlay: ");
  va_list args;
  va_start(args, format);
  // Writes behind the 12-character prefix with what is left of the buffer, so a long message is
  // cut and still ends in a terminator.
  vsnprintf(text + n, sizeof(text) - n, format, args);
  va_end(args);
  OutputDebugStringA(text);
}

// ---- COM -------------------------------------------------------------------------------------
std::mutex gComMutex;
// Guarded by gComMutex: CoInitialize calls not yet matched by CoUninitialize. CoCreateInstance
// refuses to work at 0.
int gComCount;

std::once_flag gEnetOnce;
bool gEnetReady;
bool EnsureEnet() {
  // Runs once for the process, and a failure is remembered: later calls return false without
  // trying again.
  std::call_once(gEnetOnce, [] { gEnetReady = enet_initialize() == 0; });
  return gEnetReady;
}

// -1 means no port was set in code, and DPlay_GetDiscoveryPort then looks at the environment and
// its default.
std::atomic<int> gDiscoveryPort{-1};

// ---- Wire formats ----------------------------------------------------------------------------
// All numbers little-endian. A session query and its answer travel as plain UDP datagrams; the
// session's own traffic is ENet packets on channel 0 whose first byte names their kind.
constexpr uint32_t kQueryMagic = 0x51445651;  // "QVDQ"
constexpr uint32_t kReplyMagic = 0x52445651;  // "QVDR"
constexpr uint32_t kAddressMagic = 0x41445651;  // "QVDA"
// Sent in session queries and answers. Both parsers demand an exact match, so sides with different
// versions do not see each other.
constexpr uint8_t kWireVersion = 1;
constexpr size_t kMaxDatagram = 512;
constexpr size_t kMaxPassword = 64;
// This and the byte limit (8 << 20 = 8388608) apply to players' messages only; see Queue for why
// system messages are exempt.
constexpr size_t kMaxReceiveQueue = 4096;
constexpr size_t kMaxReceiveBytes = 8u << 20;
// The high 16 bits of a player id name the endpoint and the low 16 count its players. The host's
// first player is 0x10001 and the first joining side's is 0x20001, so sides can number players
// without asking and not collide.
constexpr DPID kIdBlock = 0x10000;
// Longest wait for the host's answer, used for joining and for the confirmation of a new player.
constexpr int kWaitMs = 3000;

// The numbers are part of the wire format, so existing ones must stay. kPlayerAdd is a request
// when a joining side sends it and an announcement when the host does.
enum : uint8_t {
  kHello = 1,      // joiner: instance, password digest
  kWelcome = 2,    // host: id base, max, flags, session name, player list
  kRefuse = 3,     // host: result code
  kPlayerAdd = 4,  // id, current players, name
  kPlayerNak = 5,  // id, result code
  kPlayerDel = 6,  // id, current players
  kData = 7,       // from, to, payload
  kChallenge = 8,  // host, on connection: 16 random bytes
};
constexpr size_t kNonce = 16;
constexpr size_t kDigest = 32;

// The proof of a password: the digest of the challenge followed by the lower-cased password.
void PasswordDigest(const uint8_t nonce[kNonce], const std::string& password, uint8_t out[kDigest]) {
  // Built with an explicit length, because the challenge is random bytes and may contain zeros
  // that would end a C string.
  std::string text(reinterpret_cast<const char*>(nonce), kNonce);
  // Folds A to Z only ('A' is 65, 65 + 32 = 97), independent of locale. Both sides must fold alike
  // or equal passwords give different digests.
  for (char c : password) text += (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
  DPlay_Digest(text.data(), text.size(), out);
}

bool SameDigest(const uint8_t* a, const uint8_t* b) {
  uint8_t diff = 0;
  // Gathers differences over all 32 bytes without leaving early, so the time taken does not show
  // where the first difference is.
  for (size_t i = 0; i < kDigest; i++) diff |= a[i] ^ b[i];
  return diff == 0;
}

// Builds a packet byte by byte, low byte first, so the result does not depend on the machine's
// byte order. Reader is its mirror and must read the fields in the same order and widths.
struct Writer {
  std::vector<uint8_t> bytes;
  void U8(uint8_t v) { bytes.push_back(v); }
  void U16(uint16_t v) {
    U8(v & 0xFF);
    U8(v >> 8);
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; i++) U8((v >> (8 * i)) & 0xFF);
  }
  void Guid(const GUID& g) {
    U32(g.Data1);
    U16(g.Data2);
    U16(g.Data3);
    for (uint8_t b : g.Data4) U8(b);
  }
  void Name(const std::string& s) {
    // Cuts the name to what Reader::Name accepts. A longer one would make the other side refuse
    // the whole packet.
    size_t n = std::min(s.size(), size_t(DPLAY_MAX_NAME - 1));
    U8(uint8_t(n));
    bytes.insert(bytes.end(), s.begin(), s.begin() + n);
  }
  // Writes no length, so the reader takes whatever is left; raw data must therefore come last in a
  // packet.
  void Raw(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
};

// Reads a received packet; every read checks the bytes left, and a short read marks it bad.
struct Reader {
  const uint8_t* p;
  size_t left;
  bool ok = true;
  // Failure sticks: after one short read, later reads give zeros and move nothing. Parsers can
  // thus read all their fields in a row and test ok once at the end.
  bool Need(size_t n) {
    if (!ok || left < n) ok = false;
    return ok;
  }
  uint8_t U8() {
    if (!Need(1)) return 0;
    left--;
    return *p++;
  }
  uint16_t U16() {
    // The low byte is read in its own statement, since C++ does not fix which operand of | would
    // be evaluated first.
    uint16_t lo = U8();
    return lo | uint16_t(U8() << 8);
  }
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) v |= uint32_t(U8()) << (8 * i);
    return v;
  }
  GUID Guid() {
    GUID g{};
    g.Data1 = U32();
    g.Data2 = U16();
    g.Data3 = U16();
    for (uint8_t& b : g.Data4) b = U8();
    return g;
  }
  // A length-prefixed name: at most DPLAY_MAX_NAME - 1 bytes, cut at an embedded terminator.
  std::string Name() {
    size_t n = U8();
    // A length that is too large is treated like a short read and marks the packet bad, and no
    // bytes are taken.
    if (n >= DPLAY_MAX_NAME || !Need(n)) {
      ok = false;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(p), n);
    p += n;
    left -= n;
    size_t z = s.find('\0');
    if (z != std::string::npos) s.resize(z);
    return s;
  }
};

std::string BoundedText(const char* s, size_t limit) {
  if (!s) return {};
  // Reads at most limit - 1 characters, so text without a terminator within the limit is cut. A
  // null pointer gives an empty string.
  size_t n = strnlen(s, limit - 1);
  return std::string(s, n);
}

// Fills all 16 bytes from the system's random source. It names one opening of a session, so that
// two sessions with the same name can be told apart.
GUID RandomGuid() {
  std::random_device rd;
  GUID g;
  g.Data1 = rd();
  uint32_t w = rd();
  g.Data2 = uint16_t(w);
  g.Data3 = uint16_t(w >> 16);
  for (int i = 0; i < 8; i += 4) {
    uint32_t v = rd();
    memcpy(g.Data4 + i, &v, 4);
  }
  return g;
}

// A peer's packets are refused by the transport above the largest message and its header.
void LimitPackets(ENetHost* host) {
  // The largest packet with a message has 9 bytes in front of it (kind, from, to), well within the
  // 64 spare bytes.
  host->maximumPacketSize = DPLAY_MAX_MESSAGE + 64;
  // Limits what ENet holds for a peer while its packets wait to be picked up.
  host->maximumWaitingData = 4 * (DPLAY_MAX_MESSAGE + 64);
}

// ---- The DirectPlay object --------------------------------------------------------------------
struct Player {
  DPID id;
  std::string name;
  bool local;
  ENetPeer* owner;  // host side: the joining side's peer; null for the host's own players
};

// An entry of the receive queue. A player's message uses data; a system message uses player,
// currentPlayers and name, and Receive builds the DPMSG structure from them when it is fetched.
struct Message {
  DPID from, to;
  DWORD sysType;  // 0 for a player's message
  std::vector<uint8_t> data;
  DPID player = 0;
  DWORD currentPlayers = 0;
  std::string name;
};

// A session heard of through a query. instance is its key: a newer answer with the same one
// replaces the entry, and Open looks the session up by it.
struct KnownSession {
  GUID instance, application;
  DWORD flags, maxPlayers, currentPlayers;
  std::string name;
  ENetAddress address;  // the session's game port
  std::chrono::steady_clock::time_point heard;
};

// Fills application even when it returns false, so callers may use it only after true. Bytes left
// over count as an error, just as missing ones do.
bool ParseQuery(const uint8_t* data, size_t size, GUID* application) {
  Reader r{data, size};
  uint32_t magic = r.U32();
  uint8_t version = r.U8();
  *application = r.Guid();
  return r.ok && !r.left && magic == kQueryMagic && version == kWireVersion;
}

// Same rule as ParseQuery: the outputs count only after true. A port of 0 is refused because
// nobody can connect to it. address and heard are left to the caller, which knows the sender and
// the time.
bool ParseReply(const uint8_t* data, size_t size, KnownSession* s, uint16_t* port) {
  Reader r{data, size};
  uint32_t magic = r.U32();
  uint8_t version = r.U8();
  s->instance = r.Guid();
  s->application = r.Guid();
  s->flags = r.U32();
  s->maxPlayers = r.U32();
  s->currentPlayers = r.U32();
  *port = r.U16();
  s->name = r.Name();
  return r.ok && !r.left && magic == kReplyMagic && version == kWireVersion && *port != 0;
}

// What the host knows of one connection. It is created on the connect event, hangs on the ENet
// peer's data pointer, and is deleted by PeerGone or Teardown.
struct PeerState {
  bool welcomed = false;
  DPID base = 0;
  // Drawn anew for each connection, so a digest taken from one connection does not fit another.
  uint8_t nonce[kNonce];
};

enum class Mode { None, Host, Join };

// The program's calls and a service thread share this object, and mutex_ guards the session state
// between them. The service thread keeps ENet running and turns packets into queued messages;
// Receive hands them out. The lock is not recursive, so the private helpers expect it to be held
// and do not take it.
class DirectPlay final : public IDirectPlay4A {
 public:
  DirectPlay() = default;

  HRESULT QueryInterface(REFIID riid, LPVOID* object) override {
    if (!object) return DPERR_INVALIDPARAMS;
    if (riid == IID_IDirectPlay4A || riid == IID_IDirectPlay2A) {
      AddRef();
      *object = static_cast<IDirectPlay4A*>(this);
      return DP_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) {
      // Close has to come before the delete: it stops the service thread, which works on this
      // object's members.
      Close();
      delete this;
    }
    return left;
  }

  HRESULT InitializeConnection(LPVOID connection, DWORD flags) override;
  HRESULT Open(LPDPSESSIONDESC2 desc, DWORD flags) override;
  HRESULT Close() override;
  HRESULT CreatePlayer(LPDPID id, LPDPNAME name, HANDLE event, LPVOID data, DWORD dataSize,
                       DWORD flags) override;
  HRESULT DestroyPlayer(DPID id) override;
  HRESULT EnumSessions(LPDPSESSIONDESC2 desc, DWORD timeout, LPDPENUMSESSIONSCALLBACK2 callback,
                       LPVOID context, DWORD flags) override;
  HRESULT GetSessionDesc(LPVOID data, LPDWORD size) override;
  HRESULT Receive(LPDPID from, LPDPID to, DWORD flags, LPVOID data, LPDWORD size) override;
  HRESULT Send(DPID from, DPID to, DWORD flags, LPVOID data, DWORD size) override {
    return SendEx(from, to, flags, data, size, 0, 0, nullptr, nullptr);
  }
  HRESULT SendEx(DPID from, DPID to, DWORD flags, LPVOID data, DWORD size, DWORD priority, DWORD timeout,
                 LPVOID context, DWORD_PTR* messageId) override;
  HRESULT GetMessageQueue(DPID from, DPID to, DWORD flags, LPDWORD messages, LPDWORD bytes) override;

  // Runs one packet through the parsers, as a host (with a welcomed or a new joining side) or as
  // a joining side, on a session with a player of each side and no network.
  void ParseOnePacket(int role, const uint8_t* data, size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A zeroed peer is in ENet's disconnected state, so sends to it are turned down and SendPacket
    // frees the packet. host_ is null, so broadcasts return at once.
    ENetPeer peer{};
    PeerState* ps = new PeerState;
    // Role 0 is a host with a welcomed peer, 1 a host with a peer that has not joined yet, and 2 a
    // joining side.
    ps->welcomed = role == 0;
    ps->base = 2 * kIdBlock;
    peer.data = ps;
    mode_ = role == 2 ? Mode::Join : Mode::Host;
    // With the two players below, this leaves room for exactly one more, so one player request can
    // be accepted.
    session_.dwMaxPlayers = 3;
    players_ = {{kIdBlock + 1, "Host", role != 2, nullptr}, {2 * kIdBlock + 1, "Peer", role == 2, role == 2 ? nullptr : &peer}};
    // For a joining side, the packet's size picks the stage: even means still waiting for the
    // welcome, odd means welcomed.
    welcome_ = role == 2 ? int(size & 1) : 0;
    challenged_ = false;
    // A request left open on purpose, so that a confirmation or refusal carrying this id reaches
    // its branch.
    pendingId_ = 2 * kIdBlock + 2;
    pendingState_ = 0;
    Reader r{data, size};
    uint8_t kind = r.U8();
    if (!r.ok) Refuse("empty", size);
    else if (mode_ == Mode::Host) HostPacket(&peer, r, kind, size);
    else JoinPacket(r, kind, size);
    GUID application;
    KnownSession k{};
    uint16_t port;
    ParseQuery(data, size, &application);
    ParseReply(data, size, &k, &port);
    delete static_cast<PeerState*>(peer.data);
    // Clears what the packet changed in the lists and ends the pretended session, since the same
    // object takes the next packet.
    players_.clear();
    queue_.clear();
    queueBytes_ = 0;
    mode_ = Mode::None;
    session_ = {};
  }

  // The port really bound, which differs from the configured one when that is 0; 0 when this
  // object is not hosting.
  int HostDiscoveryPort() {
    std::lock_guard<std::mutex> lock(mutex_);
    return mode_ == Mode::Host ? discoveryBound_ : 0;
  }

 private:
  ~DirectPlay() override = default;

  // All below run with mutex_ held.
  void Pump();
  void HandleEvent(ENetEvent& ev);
  void HostPacket(ENetPeer* peer, Reader& r, uint8_t kind, size_t total);
  void JoinPacket(Reader& r, uint8_t kind, size_t total);
  void PeerGone(ENetPeer* peer);
  void AnswerQueries();
  void ReadReplies(const GUID& application);
  void SendPacket(ENetPeer* peer, const Writer& w, bool reliable);
  void Broadcast(const Writer& w, ENetPeer* except);
  void Queue(Message m);
  void QueuePlayerMessage(DWORD type, const Player& p);
  // Only logs. The packet is dropped by the caller and the peer stays connected.
  void Refuse(const char* what, size_t size) {
    Note("refused a malformed %s packet of %zu bytes from a peer\n", what, size);
  }
  // Returns a pointer into players_, which is good only until a player is added or removed.
  Player* FindPlayer(DPID id) {
    for (Player& p : players_)
      if (p.id == id) return &p;
    return nullptr;
  }
  size_t MessageBytes(const Message& m) const;
  void StartService();
  void StopService();
  void Teardown(bool graceful);
  bool ResolveQueryTarget(ENetAddress* out, bool* broadcast);

  // Starts at 1, the reference that the creating call hands to its caller.
  std::atomic<ULONG> refs_{1};
  std::mutex mutex_;
  std::thread service_;
  // Atomic because the service loop tests it without holding mutex_.
  std::atomic<bool> running_{false};

  bool connected_ = false;  // InitializeConnection done
  // Empty means no host was named, and session queries are then broadcast.
  std::string inetAddress_;
  // 0 means the address gave no port, and DPlay_GetDiscoveryPort decides.
  int queryPort_ = 0;

  Mode mode_ = Mode::None;
  // Set when the host's connection ends. mode_ stays Join, so the messages already queued can
  // still be fetched; sending fails until Close and a new Open.
  bool lost_ = false;
  ENetHost* host_ = nullptr;
  ENetPeer* server_ = nullptr;  // joining side: the host
  ENetSocket discovery_ = ENET_SOCKET_NULL;
  int discoveryBound_ = 0;
  ENetSocket query_ = ENET_SOCKET_NULL;
  std::chrono::steady_clock::time_point lastQuery_{};

  DPSESSIONDESC2 session_{};
  std::string sessionName_;
  std::string password_;
  std::vector<Player> players_;
  // The last id given out at this endpoint. CreatePlayer increments it before use, so the block's
  // base itself is not a player.
  DPID nextId_ = 0;
  // Host only: the block that the next joining side gets.
  DPID nextBase_ = 0;
  std::deque<Message> queue_;
  // Sum of MessageBytes over the queue. Queue adds and Receive subtracts the same figure, so both
  // have to use that function.
  size_t queueBytes_ = 0;
  std::vector<KnownSession> known_;

  // Joining side waits.
  int welcome_ = 0;  // 0 waiting, 1 welcomed, -1 refused
  bool challenged_ = false;
  uint8_t nonce_[kNonce] = {};
  HRESULT refusal_ = DP_OK;
  // The id CreatePlayer is waiting for, 0 when none is.
  DPID pendingId_ = 0;
  int pendingState_ = 0;  // 0 waiting, 1 confirmed, -1 refused
  HRESULT pendingResult_ = DP_OK;
};

// The bytes Receive needs for this message. System messages are a structure followed by the name
// and its terminator, so "Ann" adds 4. Receive writes exactly this layout, and a change there has
// to be made here too.
size_t DirectPlay::MessageBytes(const Message& m) const {
  switch (m.sysType) {
    case 0: return m.data.size();
    case DPSYS_CREATEPLAYERORGROUP: return sizeof(DPMSG_CREATEPLAYERORGROUP) + m.name.size() + 1;
    case DPSYS_DESTROYPLAYERORGROUP: return sizeof(DPMSG_DESTROYPLAYERORGROUP) + m.name.size() + 1;
    default: return sizeof(DPMSG_SESSIONLOST);
  }
}

void DirectPlay::Queue(Message m) {
  size_t bytes = MessageBytes(m);
  // System messages pass even when the queue is full. A flood of data can thus not hide that a
  // player came or went, and the callers that adjust queue_.back() afterwards can rely on finding
  // their message there.
  if (m.sysType == 0 && (queue_.size() >= kMaxReceiveQueue || queueBytes_ + bytes > kMaxReceiveBytes)) {
    Note("receive queue full: a message of %zu bytes is dropped\n", bytes);
    return;
  }
  queueBytes_ += bytes;
  queue_.push_back(std::move(m));
}

// To be called after the player list has changed: the count is taken from it, so on a departure it
// no longer includes the player that left.
void DirectPlay::QueuePlayerMessage(DWORD type, const Player& p) {
  Message m{};
  m.from = DPID_SYSMSG;
  m.to = DPID_ALLPLAYERS;
  m.sysType = type;
  m.player = p.id;
  m.currentPlayers = DWORD(players_.size());
  m.name = p.name;
  Queue(std::move(m));
}

void DirectPlay::SendPacket(ENetPeer* peer, const Writer& w, bool reliable) {
  if (!peer) return;
  ENetPacket* packet = enet_packet_create(w.bytes.data(), w.bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  // ENet takes the packet over when the send succeeds. On failure it is still ours and has to be
  // destroyed here.
  if (packet && enet_peer_send(peer, 0, packet) != 0) enet_packet_destroy(packet);
}

void DirectPlay::Broadcast(const Writer& w, ENetPeer* except) {
  if (!host_) return;
  for (size_t i = 0; i < host_->peerCount; i++) {
    ENetPeer* peer = &host_->peers[i];
    if (peer == except || peer->state != ENET_PEER_STATE_CONNECTED) continue;
    PeerState* ps = static_cast<PeerState*>(peer->data);
    // A peer that is connected but not welcomed gets nothing: it has no player list yet, and the
    // welcome will bring the full one.
    if (ps && ps->welcomed) SendPacket(peer, w, true);
  }
}

// ---- Connection and address ------------------------------------------------------------------
HRESULT DirectPlay::InitializeConnection(LPVOID connection, DWORD flags) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (connected_) return DPERR_ALREADYINITIALIZED;
  if (!connection) return DPERR_INVALIDPARAMS;
  // The address is the one the lobby's CreateCompoundAddress built in this process; it is still
  // read with its sizes checked.
  const uint8_t* p = static_cast<const uint8_t*>(connection);
  uint32_t magic, count;
  // The address starts with the magic and the element count, 8 bytes. They are copied out with
  // memcpy since the caller's buffer may not be aligned.
  memcpy(&magic, p, 4);
  memcpy(&count, p + 4, 4);
  if (magic != kAddressMagic || count > 16) return DPERR_INVALIDPARAMS;
  p += 8;
  bool tcpip = false;
  std::string inet;
  // An element is a type GUID, a 4-byte size and that many bytes, so the next one starts 20 + size
  // bytes further. Types not known here are skipped by their size.
  for (uint32_t i = 0; i < count; i++) {
    GUID type;
    uint32_t size;
    memcpy(&type, p, sizeof(GUID));
    memcpy(&size, p + sizeof(GUID), 4);
    p += sizeof(GUID) + 4;
    if (size > 1024) return DPERR_INVALIDPARAMS;
    if (type == DPAID_ServiceProvider) {
      GUID sp{};
      if (size != sizeof(GUID)) return DPERR_INVALIDPARAMS;
      memcpy(&sp, p, sizeof(GUID));
      tcpip = sp == DPSPGUID_TCPIP;
    } else if (type == DPAID_INet) {
      // Stops at the terminator or at the element's end, so text without a terminator is not read
      // beyond its size.
      inet.assign(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), size));
    }
    p += size;
  }
  // Members are set only at the very end, so a refused address leaves the object unconnected and
  // the call can be repeated.
  if (!tcpip) return DPERR_UNAVAILABLE;
  // "host:port" names the query port as well.
  int port = 0;
  size_t colon = inet.rfind(':');
  if (colon != std::string::npos) {
    std::string digits = inet.substr(colon + 1);
    // Digits only and at most five, which keeps atoi in range. "pc:2000" leaves "pc" and 2000,
    // while "pc:" and "pc:70000" are refused.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
      return DPERR_INVALIDPARAMS;
    port = atoi(digits.c_str());
    if (port < 1 || port > 65535) return DPERR_INVALIDPARAMS;
    inet.resize(colon);
  }
  inetAddress_ = inet;
  queryPort_ = port;
  connected_ = true;
  return DP_OK;
}

bool DirectPlay::ResolveQueryTarget(ENetAddress* out, bool* broadcast) {
  // A port in the address wins over the configured discovery port.
  out->port = uint16_t(queryPort_ ? queryPort_ : DPlay_GetDiscoveryPort());
  *broadcast = inetAddress_.empty();
  if (*broadcast) {
    out->host = ENET_HOST_BROADCAST;
    return true;
  }
  // False when the name cannot be resolved; EnumSessions then sends no query this time.
  return enet_address_set_host(out, inetAddress_.c_str()) == 0;
}

// ---- Service ----------------------------------------------------------------------------------
void DirectPlay::StartService() {
  // Set before the thread exists, or its loop could see false and end at once.
  running_ = true;
  service_ = std::thread([this] {
    while (running_) {
      {
        // Held for one round only and let go before the sleep, so the program's calls get their
        // turn.
        std::lock_guard<std::mutex> lock(mutex_);
        Pump();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
}

void DirectPlay::StopService() {
  running_ = false;
  // Must be called without mutex_ held: the thread may be waiting for that lock, and the join
  // would then not return. Also works when no thread was started.
  if (service_.joinable()) service_.join();
}

void DirectPlay::Pump() {
  if (host_) {
    ENetEvent ev;
    // Takes what is ready without waiting, at most 256 events a round, so heavy traffic cannot
    // keep the lock from the program's calls.
    for (int i = 0; i < 256 && enet_host_service(host_, &ev, 0) > 0; i++) HandleEvent(ev);
    // Sends what the handlers and the program have queued since the last round.
    enet_host_flush(host_);
  }
  if (mode_ == Mode::Host) AnswerQueries();
}

void DirectPlay::HandleEvent(ENetEvent& ev) {
  switch (ev.type) {
    case ENET_EVENT_TYPE_CONNECT:
      if (mode_ == Mode::Host) {
        PeerState* ps = new PeerState;
        std::random_device rd;
        // Four draws of 4 bytes fill the 16 bytes of the challenge.
        for (size_t i = 0; i < kNonce; i += 4) {
          uint32_t v = rd();
          memcpy(ps->nonce + i, &v, 4);
        }
        ev.peer->data = ps;
        // In ENet's terms a retry limit of 32, and 3000 and 10000 ms as the least and greatest
        // time before a silent peer is given up.
        enet_peer_timeout(ev.peer, 32, 3000, 10000);
        Writer w;
        w.U8(kChallenge);
        w.Raw(ps->nonce, kNonce);
        // The first packet on a connection: the joining side cannot compute its digest before it
        // has this.
        SendPacket(ev.peer, w, true);
      }
      break;
    case ENET_EVENT_TYPE_RECEIVE: {
      size_t total = ev.packet->dataLength;
      Reader r{ev.packet->data, total};
      uint8_t kind = r.U8();
      if (!r.ok) {
        Refuse("empty", total);
      } else if (mode_ == Mode::Host) {
        HostPacket(ev.peer, r, kind, total);
      } else if (mode_ == Mode::Join && ev.peer == server_) {
        JoinPacket(r, kind, total);
      }
      // The Reader points into this packet, so the handlers copy whatever they keep before it is
      // destroyed here.
      enet_packet_destroy(ev.packet);
      break;
    }
    case ENET_EVENT_TYPE_DISCONNECT:
      if (mode_ == Mode::Host) {
        PeerGone(ev.peer);
      } else if (ev.peer == server_) {
        // ENet has already reset the peer, and with a null pointer later sends to the host do
        // nothing.
        server_ = nullptr;
        if (!lost_) {
          lost_ = true;
          // After the welcome, the program is told through a session-lost message. Before it, Open
          // is still waiting, and this ends the wait with an error. After a refusal, the refusal's
          // own code is kept.
          if (welcome_ == 1) {
            Message m{};
            m.sysType = DPSYS_SESSIONLOST;
            Queue(std::move(m));
          } else if (welcome_ == 0) {
            welcome_ = -1;
            refusal_ = DPERR_NOCONNECTION;
          }
        }
      }
      break;
    default: break;
  }
}

void DirectPlay::PeerGone(ENetPeer* peer) {
  PeerState* ps = static_cast<PeerState*>(peer->data);
  // Cleared because ENet reuses the peer slot; a leftover pointer would be taken for the state of
  // a later connection.
  peer->data = nullptr;
  delete ps;
  // One peer may own several players. The index moves on only when nothing was erased, as the next
  // player slides into the gap.
  for (size_t i = 0; i < players_.size();) {
    if (players_[i].owner == peer) {
      // Copied because the erase destroys the entry that the two messages below still describe.
      Player p = players_[i];
      players_.erase(players_.begin() + i);
      QueuePlayerMessage(DPSYS_DESTROYPLAYERORGROUP, p);
      Writer w;
      w.U8(kPlayerDel);
      w.U32(p.id);
      w.U32(DWORD(players_.size()));
      Broadcast(w, peer);
    } else {
      i++;
    }
  }
}

// Handles a packet from a joining side. Until a peer is welcomed, only kHello is taken from it.
// After that it may add and remove its own players and send messages as them, and the host passes
// the results on to the other sides.
void DirectPlay::HostPacket(ENetPeer* peer, Reader& r, uint8_t kind, size_t total) {
  PeerState* ps = static_cast<PeerState*>(peer->data);
  if (!ps) return;
  if (kind == kHello) {
    GUID instance = r.Guid();
    // The digest is the rest of the packet, so exactly 32 bytes must be left. A second hello from
    // a welcomed peer is refused, or it would get another id block.
    if (!r.ok || r.left != kDigest || ps->welcomed) return Refuse("join", total);
    uint8_t expected[kDigest];
    PasswordDigest(ps->nonce, password_, expected);
    HRESULT hr = DP_OK;
    // The first reason that applies is reported: wrong session, closed to new players, full, then
    // wrong password. Without a password the digest is not looked at.
    if (!(instance == session_.guidInstance)) hr = DPERR_NOSESSIONS;
    else if (session_.dwFlags & (DPSESSION_JOINDISABLED | DPSESSION_NEWPLAYERSDISABLED)) hr = DPERR_NONEWPLAYERS;
    else if (session_.dwMaxPlayers && players_.size() >= session_.dwMaxPlayers) hr = DPERR_NONEWPLAYERS;
    else if (!password_.empty() && !SameDigest(r.p, expected)) hr = DPERR_INVALIDPASSWORD;
    if (hr != DP_OK) {
      Writer w;
      w.U8(kRefuse);
      w.U32(uint32_t(hr));
      SendPacket(peer, w, true);
      // Disconnects once the queued packets are out, so the refusal still arrives; an immediate
      // disconnect could discard it.
      enet_peer_disconnect_later(peer, 0);
      return;
    }
    ps->welcomed = true;
    ps->base = nextBase_;
    // Blocks are handed out in rising order (0x20000, 0x30000, ...) and not reused within the
    // session, so a late packet cannot hit a new side's player.
    nextBase_ += kIdBlock;
    Writer w;
    w.U8(kWelcome);
    w.U32(ps->base);
    w.U32(session_.dwMaxPlayers);
    w.U32(session_.dwFlags);
    w.Name(sessionName_);
    // The count is one byte, so both it and the loop below stop at 255; they must agree or the
    // other side refuses the packet.
    w.U8(uint8_t(std::min<size_t>(players_.size(), 255)));
    for (size_t i = 0; i < players_.size() && i < 255; i++) {
      w.U32(players_[i].id);
      w.Name(players_[i].name);
    }
    SendPacket(peer, w, true);
    return;
  }
  if (!ps->welcomed) return Refuse("unexpected", total);
  if (kind == kPlayerAdd) {
    DPID id = r.U32();
    // The sender's player count is read to step over it and not used: the host's own list is what
    // counts.
    r.U32();
    std::string name = r.Name();
    // The id must lie in this peer's own block, above its base, and be unused. For base 0x20000
    // that is 0x20001 to 0x2FFFF.
    if (!r.ok || r.left || id <= ps->base || id >= ps->base + kIdBlock || FindPlayer(id))
      return Refuse("player", total);
    // Checked again here, because several sides may have been welcomed while one place was left.
    // The request is well formed, so it is answered with a refusal instead of being dropped.
    if (session_.dwMaxPlayers && players_.size() >= session_.dwMaxPlayers) {
      Writer w;
      w.U8(kPlayerNak);
      w.U32(id);
      w.U32(uint32_t(DPERR_CANTADDPLAYER));
      SendPacket(peer, w, true);
      return;
    }
    players_.push_back({id, name, false, peer});
    QueuePlayerMessage(DPSYS_CREATEPLAYERORGROUP, players_.back());
    Writer w;
    w.U8(kPlayerAdd);
    w.U32(id);
    w.U32(DWORD(players_.size()));
    w.Name(name);
    Broadcast(w, nullptr);  // the sender takes it as its confirmation
    return;
  }
  if (kind == kPlayerDel) {
    DPID id = r.U32();
    r.U32();
    Player* p = FindPlayer(id);
    // A peer may remove only players it owns, so it cannot throw out another side's.
    if (!r.ok || r.left || !p || p->owner != peer) return Refuse("player", total);
    Player gone = *p;
    players_.erase(players_.begin() + (p - players_.data()));
    QueuePlayerMessage(DPSYS_DESTROYPLAYERORGROUP, gone);
    Writer w;
    w.U8(kPlayerDel);
    w.U32(id);
    w.U32(DWORD(players_.size()));
    // Leaves out the sender, which took the player off its own list before telling the host.
    Broadcast(w, peer);
    return;
  }
  if (kind == kData) {
    DPID from = r.U32();
    DPID to = r.U32();
    Player* sender = FindPlayer(from);
    // The sending player must belong to this peer, so one side cannot speak for another's player.
    if (!r.ok || r.left > DPLAY_MAX_MESSAGE || !sender || sender->owner != peer) return Refuse("message", total);
    const uint8_t* payload = r.p;
    size_t size = r.left;
    Player* target = to ? FindPlayer(to) : nullptr;
    // Not treated as malformed: the player may have left while the message was on its way.
    if (to && !target) return;  // a player that has left
    // to = 0 means everyone, so such a message is both queued here and passed on. One for a host's
    // player is only queued, and one for another side is only passed on.
    if (!to || target->local) {
      Message m{};
      m.from = from;
      m.to = to;
      m.data.assign(payload, payload + size);
      Queue(std::move(m));
    }
    if (!to || !target->local) {
      Writer w;
      w.U8(kData);
      w.U32(from);
      w.U32(to);
      w.Raw(payload, size);
      // Passed on reliably whatever the sender chose, as the packet does not carry that choice.
      // The broadcast leaves out the side it came from.
      if (to) SendPacket(target->owner, w, true);
      else Broadcast(w, peer);
    }
    return;
  }
  Refuse("unknown", total);
}

// Handles a packet from the host. Open's waiting loop runs it first; later the service thread or
// CreatePlayer does, through Pump. welcome_ decides what is taken: the challenge, welcome or
// refusal before joining, player changes and messages after.
void DirectPlay::JoinPacket(Reader& r, uint8_t kind, size_t total) {
  // Only the first challenge counts, so the one the digest was made from cannot be swapped later.
  if (kind == kChallenge && welcome_ == 0 && !challenged_) {
    if (!r.Need(kNonce) || r.left != kNonce) return Refuse("challenge", total);
    memcpy(nonce_, r.p, kNonce);
    challenged_ = true;
    return;
  }
  if (kind == kWelcome && welcome_ == 0) {
    DPID base = r.U32();
    DWORD maxPlayers = r.U32();
    DWORD flags = r.U32();
    std::string name = r.Name();
    size_t count = r.U8();
    std::vector<Player> list;
    // Stops at the first short read, so a large count in a short packet does not fill the list
    // with empty players.
    for (size_t i = 0; i < count && r.ok; i++) {
      DPID id = r.U32();
      std::string pname = r.Name();
      list.push_back({id, pname, false, nullptr});
    }
    // Everything has been read into locals up to here, so a bad welcome changes nothing and Open
    // goes on waiting.
    if (!r.ok || r.left || base == 0) return Refuse("welcome", total);
    // The first player made on this side becomes base + 1, the lowest id the host accepts from it.
    nextId_ = base;
    session_.dwMaxPlayers = maxPlayers;
    session_.dwFlags = flags;
    sessionName_ = name;
    players_ = std::move(list);
    welcome_ = 1;
    return;
  }
  if (kind == kRefuse && welcome_ == 0) {
    HRESULT hr = HRESULT(r.U32());
    if (!r.ok || r.left) return Refuse("refusal", total);
    welcome_ = -1;
    // If the host sent a code that is not a failure, a general error takes its place, so that Open
    // cannot report a refusal as success.
    refusal_ = FAILED(hr) ? hr : DPERR_GENERIC;
    return;
  }
  if (welcome_ != 1) return Refuse("unexpected", total);
  if (kind == kPlayerAdd) {
    DPID id = r.U32();
    DWORD current = r.U32();
    std::string name = r.Name();
    if (!r.ok || r.left || id == 0) return Refuse("player", total);
    // The answer to our own request: the player is entered as local and CreatePlayer's wait ends.
    // No system message is queued, since the program learns it from the call.
    if (id == pendingId_ && pendingState_ == 0) {
      pendingState_ = 1;
      players_.push_back({id, name, true, nullptr});
      return;
    }
    if (FindPlayer(id)) return Refuse("player", total);
    players_.push_back({id, name, false, nullptr});
    QueuePlayerMessage(DPSYS_CREATEPLAYERORGROUP, players_.back());
    // Replaces the count of the local list by the host's. The message just queued is at the back,
    // because Queue does not drop system messages.
    queue_.back().currentPlayers = current;
    return;
  }
  if (kind == kPlayerNak) {
    DPID id = r.U32();
    HRESULT hr = HRESULT(r.U32());
    if (!r.ok || r.left) return Refuse("player", total);
    // An answer for any other id, or one after the wait has ended, is ignored.
    if (id == pendingId_ && pendingState_ == 0) {
      pendingState_ = -1;
      pendingResult_ = FAILED(hr) ? hr : DPERR_CANTADDPLAYER;
    }
    return;
  }
  if (kind == kPlayerDel) {
    DPID id = r.U32();
    DWORD current = r.U32();
    Player* p = FindPlayer(id);
    // The host can remove other sides' players here but not local ones; those go through
    // DestroyPlayer.
    if (!r.ok || r.left || !p || p->local) return Refuse("player", total);
    Player gone = *p;
    players_.erase(players_.begin() + (p - players_.data()));
    QueuePlayerMessage(DPSYS_DESTROYPLAYERORGROUP, gone);
    queue_.back().currentPlayers = current;
    return;
  }
  if (kind == kData) {
    DPID from = r.U32();
    DPID to = r.U32();
    Player* sender = FindPlayer(from);
    // A message said to come from a local player is refused: the host does not send a side its own
    // messages back.
    if (!r.ok || r.left > DPLAY_MAX_MESSAGE || !sender || sender->local) return Refuse("message", total);
    // to = 0 is for everyone and is accepted as it is; otherwise the target has to be a player of
    // this side.
    if (to) {
      Player* target = FindPlayer(to);
      if (!target || !target->local) return;
    }
    Message m{};
    m.from = from;
    m.to = to;
    m.data.assign(r.p, r.p + r.left);
    Queue(std::move(m));
    return;
  }
  Refuse("unknown", total);
}

// ---- Session queries ---------------------------------------------------------------------------
void DirectPlay::AnswerQueries() {
  if (discovery_ == ENET_SOCKET_NULL) return;
  // At most 32 queries a round. The socket does not block, so an empty one ends the loop.
  for (int i = 0; i < 32; i++) {
    uint8_t data[kMaxDatagram];
    ENetBuffer buffer{data, sizeof(data)};
    ENetAddress from{};
    int got = enet_socket_receive(discovery_, &from, &buffer, 1);
    if (got <= 0) break;
    GUID application;
    if (!ParseQuery(data, size_t(got), &application)) {
      Refuse("session query", size_t(got));
      continue;
    }
    GUID none{};
    // A query with an all-zero application asks for sessions of any application. Another
    // application's query gets no answer at all.
    if (!(application == none) && !(application == session_.guidApplication)) continue;
    Writer w;
    w.U32(kReplyMagic);
    w.U8(kWireVersion);
    w.Guid(session_.guidInstance);
    w.Guid(session_.guidApplication);
    // The password flag is added to the answer according to whether a password is set, and not
    // stored in the session's own flags.
    w.U32(session_.dwFlags | (password_.empty() ? 0 : DPSESSION_PASSWORDREQUIRED));
    w.U32(session_.dwMaxPlayers);
    w.U32(DWORD(players_.size()));
    // The game port is chosen by the system and differs from the query port, so the joining side
    // can learn it only from here.
    w.U16(host_->address.port);
    w.Name(sessionName_);
    ENetBuffer out{w.bytes.data(), w.bytes.size()};
    enet_socket_send(discovery_, &from, &out, 1);
  }
}

void DirectPlay::ReadReplies(const GUID& application) {
  if (query_ == ENET_SOCKET_NULL) return;
  for (int i = 0; i < 64; i++) {
    uint8_t data[kMaxDatagram];
    ENetBuffer buffer{data, sizeof(data)};
    ENetAddress from{};
    int got = enet_socket_receive(query_, &from, &buffer, 1);
    if (got <= 0) break;
    KnownSession s{};
    uint16_t port = 0;
    if (!ParseReply(data, size_t(got), &s, &port)) {
      Refuse("session answer", size_t(got));
      continue;
    }
    GUID none{};
    if (!(application == none) && !(application == s.application)) continue;
    // The host's address is taken from where the answer came from, and the port from its content,
    // because the answer was sent from the query port.
    s.address = from;
    s.address.port = port;
    s.heard = std::chrono::steady_clock::now();
    bool found = false;
    // A further answer from a known session updates its player count and the time it was last
    // heard. The same session may answer twice, through broadcast and loopback.
    for (KnownSession& k : known_)
      if (k.instance == s.instance) {
        k = s;
        found = true;
      }
    // Limits the list to 64 sessions, however many answers come in.
    if (!found && known_.size() < 64) known_.push_back(s);
  }
}

HRESULT DirectPlay::EnumSessions(LPDPSESSIONDESC2 desc, DWORD timeout, LPDPENUMSESSIONSCALLBACK2 callback,
                                 LPVOID context, DWORD flags) {
  using Clock = std::chrono::steady_clock;
  // The sessions are copied here so that the callbacks run without the lock; a callback may then
  // call other methods of this object.
  std::vector<KnownSession> list;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!connected_) return DPERR_UNINITIALIZED;
    // Handled before desc and callback are checked, so stopping needs neither. Known sessions are
    // kept, and Open can still join one.
    if (flags & DPENUMSESSIONS_STOPASYNC) {
      if (query_ != ENET_SOCKET_NULL) enet_socket_destroy(query_);
      query_ = ENET_SOCKET_NULL;
      return DP_OK;
    }
    if (!desc || !callback) return DPERR_INVALIDPARAMS;
    if (!EnsureEnet()) return DPERR_GENERIC;
    // The socket is kept from call to call, so an asynchronous caller picks up answers to earlier
    // queries.
    if (query_ == ENET_SOCKET_NULL) {
      query_ = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
      if (query_ == ENET_SOCKET_NULL) return DPERR_GENERIC;
      enet_socket_set_option(query_, ENET_SOCKOPT_NONBLOCK, 1);
      enet_socket_set_option(query_, ENET_SOCKOPT_BROADCAST, 1);
      ENetAddress any{ENET_HOST_ANY, 0};
      enet_socket_bind(query_, &any);
      // Forgets the time of the last query, so a query on the new socket is not held back by one
      // sent on an earlier socket.
      lastQuery_ = {};
    }
    bool async = (flags & DPENUMSESSIONS_ASYNC) != 0;
    Clock::time_point now = Clock::now();
    // An asynchronous caller may call as often as it likes, for instance each frame, and still
    // sends at most one query a second.
    if (!async || now - lastQuery_ >= std::chrono::milliseconds(1000)) {
      ENetAddress target;
      bool broadcast;
      if (ResolveQueryTarget(&target, &broadcast)) {
        Writer w;
        w.U32(kQueryMagic);
        w.U8(kWireVersion);
        w.Guid(desc->guidApplication);
        ENetBuffer out{w.bytes.data(), w.bytes.size()};
        enet_socket_send(query_, &target, &out, 1);
        if (broadcast) {  // the loopback interface hears no broadcast: ask it too
          ENetAddress loop = target;
          enet_address_set_host_ip(&loop, "127.0.0.1");
          enet_socket_send(query_, &loop, &out, 1);
        }
      }
      lastQuery_ = now;
      // A waiting call starts from an empty list and reports only sessions that answer now; an
      // asynchronous one builds on earlier answers.
      if (!async) known_.clear();
    }
    if (async) {
      ReadReplies(desc->guidApplication);
      // Drops sessions silent for over 5 seconds. With a query a second that takes several lost
      // answers in a row.
      for (size_t i = 0; i < known_.size();)
        if (now - known_[i].heard > std::chrono::seconds(5)) known_.erase(known_.begin() + i);
        else i++;
    }
  }
  if (!(flags & DPENUMSESSIONS_ASYNC)) {
    // A bounded wait for answers: the time-out given, else one second, never more than five.
    DWORD ms = timeout ? std::min<DWORD>(timeout, 5000) : 1000;
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    // Sleeps without the lock and takes it just to read, so other calls can run during the wait.
    while (Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::lock_guard<std::mutex> lock(mutex_);
      ReadReplies(desc->guidApplication);
    }
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const KnownSession& k : known_) {
      // Leaves out sessions that are full or closed to new players. A limit of 0 means no limit.
      // Sessions with a password stay in.
      if ((flags & DPENUMSESSIONS_AVAILABLE) &&
          ((k.maxPlayers && k.currentPlayers >= k.maxPlayers) ||
           (k.flags & (DPSESSION_JOINDISABLED | DPSESSION_NEWPLAYERSDISABLED))))
        continue;
      list.push_back(k);
    }
  }
  DWORD wait = timeout;
  for (KnownSession& k : list) {
    DPSESSIONDESC2 d{};
    d.dwSize = sizeof(d);
    d.dwFlags = k.flags;
    d.guidInstance = k.instance;
    d.guidApplication = k.application;
    d.dwMaxPlayers = k.maxPlayers;
    d.dwCurrentPlayers = k.currentPlayers;
    // Points into the local list, so the callback has to copy the name if it wants to keep it.
    d.lpszSessionNameA = k.name.data();
    // A callback that returns false ends the enumeration at once, without the closing call below.
    if (!callback(&d, &wait, 0, context)) return DP_OK;
  }
  // The closing call has no session and the timed-out flag, which tells the program that the list
  // is complete.
  callback(nullptr, &wait, DPESC_TIMEDOUT, context);
  return DP_OK;
}

// ---- Sessions ---------------------------------------------------------------------------------
HRESULT DirectPlay::Open(LPDPSESSIONDESC2 desc, DWORD flags) {
  using Clock = std::chrono::steady_clock;
  // A unique_lock, because the join below has to let go of the mutex while it waits.
  std::unique_lock<std::mutex> lock(mutex_);
  if (!desc) return DPERR_INVALIDPARAMS;
  if (!connected_) return DPERR_UNINITIALIZED;
  if (mode_ != Mode::None) return DPERR_ALREADYINITIALIZED;
  if (!EnsureEnet()) return DPERR_GENERIC;
  lost_ = false;
  players_.clear();
  // Close leaves the queue alone, so messages of the last session can be fetched until a new Open
  // clears them here.
  queue_.clear();
  queueBytes_ = 0;
  if (flags & DPOPEN_CREATE) {
    session_ = *desc;
    session_.dwSize = sizeof(session_);
    session_.guidInstance = RandomGuid();
    session_.dwCurrentPlayers = 0;
    // The text pointers belong to the caller. The texts are copied into members, and no pointer to
    // them is kept past this call.
    session_.lpszSessionNameA = nullptr;
    session_.lpszPasswordA = nullptr;
    sessionName_ = BoundedText(desc->lpszSessionNameA, DPLAY_MAX_NAME);
    password_ = BoundedText(desc->lpszPasswordA, kMaxPassword);
    if (session_.dwMaxPlayers > 250) session_.dwMaxPlayers = 250;
    // Two peers more than players, so that a side too many can still connect and be told why it is
    // refused. A limit of 4 gives 6 peers; without a limit there are 16.
    size_t peers = session_.dwMaxPlayers ? session_.dwMaxPlayers + 2 : 16;
    ENetAddress any{ENET_HOST_ANY, 0};
    host_ = enet_host_create(&any, peers, 1, 0, 0);
    if (!host_) return DPERR_CANTCREATESESSION;
    LimitPackets(host_);
    ENetAddress bound{};
    // The host was created on port 0, which lets the system choose. The real port is read back
    // because session answers carry it.
    if (enet_socket_get_address(host_->socket, &bound) == 0) host_->address.port = bound.port;
    discovery_ = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    ENetAddress local{ENET_HOST_ANY, uint16_t(DPlay_GetDiscoveryPort())};
    if (discovery_ == ENET_SOCKET_NULL || enet_socket_bind(discovery_, &local) != 0) {
      // A session nobody can find is not opened: when the query port cannot be bound, the ENet
      // host is taken down again too.
      Note("cannot answer session queries on port %d: no session opened\n", int(local.port));
      if (discovery_ != ENET_SOCKET_NULL) enet_socket_destroy(discovery_);
      discovery_ = ENET_SOCKET_NULL;
      enet_host_destroy(host_);
      host_ = nullptr;
      return DPERR_CANTCREATESESSION;
    }
    enet_socket_set_option(discovery_, ENET_SOCKOPT_NONBLOCK, 1);
    discoveryBound_ = local.port;
    // Reads back the real port, which matters when the configured one is 0.
    if (enet_socket_get_address(discovery_, &bound) == 0) discoveryBound_ = bound.port;
    nextId_ = kIdBlock;
    nextBase_ = 2 * kIdBlock;
    mode_ = Mode::Host;
    // Started last. The thread's first round waits for mutex_ and so sees a complete session.
    StartService();
    return DP_OK;
  }
  if (!(flags & DPOPEN_JOIN)) return DPERR_INVALIDFLAGS;
  const KnownSession* target = nullptr;
  // Only a session already heard of through EnumSessions can be joined, as the address comes from
  // there.
  for (const KnownSession& k : known_)
    if (k.instance == desc->guidInstance) target = &k;
  if (!target) return DPERR_NOSESSIONS;
  // A copy, since the lock is released during the wait and another call could change known_.
  KnownSession chosen = *target;
  host_ = enet_host_create(nullptr, 1, 1, 0, 0);
  if (!host_) return DPERR_GENERIC;
  LimitPackets(host_);
  // Only starts the connection; it is completed by the service calls in the loop below. The host
  // side is capped at one peer, the session's host.
  server_ = enet_host_connect(host_, &chosen.address, 1, 0);
  if (!server_) {
    enet_host_destroy(host_);
    host_ = nullptr;
    return DPERR_NOCONNECTION;
  }
  enet_peer_timeout(server_, 32, 3000, 10000);
  mode_ = Mode::Join;
  welcome_ = 0;
  challenged_ = false;
  // Connect, say hello and wait for the host's answer, each wait bounded.
  Clock::time_point end = Clock::now() + std::chrono::milliseconds(kWaitMs);
  bool helloSent = false;
  // The service thread is not running yet, so this loop drives ENet itself: receive, say hello
  // once, send, sleep, until the welcome, a refusal or the time limit.
  while (welcome_ == 0 && Clock::now() < end) {
    ENetEvent ev;
    while (host_ && enet_host_service(host_, &ev, 0) > 0) {
      if (ev.type == ENET_EVENT_TYPE_CONNECT) continue;
      HandleEvent(ev);
    }
    // The hello needs both an open connection and the challenge, since the digest is made from the
    // challenge.
    if (!helloSent && challenged_ && server_ && server_->state == ENET_PEER_STATE_CONNECTED) {
      uint8_t digest[kDigest];
      PasswordDigest(nonce_, BoundedText(desc->lpszPasswordA, kMaxPassword), digest);
      Writer w;
      w.U8(kHello);
      w.Guid(chosen.instance);
      w.Raw(digest, kDigest);
      SendPacket(server_, w, true);
      helloSent = true;
    }
    // Sends the hello now; the next service call is a sleep away.
    enet_host_flush(host_);
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    lock.lock();
  }
  if (welcome_ != 1) {
    // Tells three failures apart: the host refused or dropped us, it did not answer our hello in
    // time, or we never got as far as sending one.
    HRESULT hr = welcome_ == -1 ? refusal_ : (helloSent ? DPERR_TIMEOUT : DPERR_NOCONNECTION);
    Teardown(false);
    return hr;
  }
  // The player limit and flags were set from the welcome; the identities come from the session
  // that was chosen.
  session_.dwSize = sizeof(session_);
  session_.guidInstance = chosen.instance;
  session_.guidApplication = chosen.application;
  StartService();
  return DP_OK;
}

// Frees all that belongs to a session and returns to Mode::None. The service thread must not be
// running. The receive queue, the known sessions and the connection address are left as they are.
void DirectPlay::Teardown(bool graceful) {
  if (host_) {
    if (graceful) {
      // Asks for a disconnect after the queued packets are sent, so last messages still go out.
      // The loop below allows this 300 ms in all.
      for (size_t i = 0; i < host_->peerCount; i++)
        if (host_->peers[i].state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect_later(&host_->peers[i], 0);
      auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
      ENetEvent ev;
      while (std::chrono::steady_clock::now() < end) {
        bool any = false;
        for (size_t i = 0; i < host_->peerCount; i++)
          if (host_->peers[i].state != ENET_PEER_STATE_DISCONNECTED) any = true;
        if (!any) break;
        // Messages arriving now have no receiver any more, but their packets are still ours to
        // free.
        if (enet_host_service(host_, &ev, 5) > 0 && ev.type == ENET_EVENT_TYPE_RECEIVE)
          enet_packet_destroy(ev.packet);
      }
    }
    for (size_t i = 0; i < host_->peerCount; i++) {
      // ENet knows nothing of what the data pointer holds, so the states have to be deleted before
      // the host and its peers go.
      delete static_cast<PeerState*>(host_->peers[i].data);
      host_->peers[i].data = nullptr;
    }
    enet_host_destroy(host_);
    host_ = nullptr;
  }
  server_ = nullptr;
  if (discovery_ != ENET_SOCKET_NULL) enet_socket_destroy(discovery_);
  discovery_ = ENET_SOCKET_NULL;
  discoveryBound_ = 0;
  players_.clear();
  mode_ = Mode::None;
  sessionName_.clear();
  password_.clear();
  session_ = {};
}

HRESULT DirectPlay::Close() {
  // Has to come before the lock is taken, or the join could wait for a thread that is itself
  // waiting for mutex_.
  StopService();
  std::lock_guard<std::mutex> lock(mutex_);
  // Also closes the query socket when no session is open, since a program may only have searched
  // for sessions.
  if (query_ != ENET_SOCKET_NULL) enet_socket_destroy(query_);
  query_ = ENET_SOCKET_NULL;
  if (mode_ == Mode::None) return DP_OK;
  if (host_) enet_host_flush(host_);
  Teardown(true);
  return DP_OK;
}

// Makes a local player. On the host it exists at once. On a joining side the host has to confirm
// it, and the call waits for that. The event, player data and flags arguments are ignored.
HRESULT DirectPlay::CreatePlayer(LPDPID id, LPDPNAME name, HANDLE, LPVOID, DWORD, DWORD) {
  using Clock = std::chrono::steady_clock;
  std::unique_lock<std::mutex> lock(mutex_);
  if (!id) return DPERR_INVALIDPARAMS;
  if (mode_ == Mode::None || lost_) return DPERR_NOCONNECTION;
  std::string text = name ? BoundedText(name->lpszShortNameA, DPLAY_MAX_NAME) : std::string();
  if (session_.dwMaxPlayers && players_.size() >= session_.dwMaxPlayers) return DPERR_CANTADDPLAYER;
  // The block is used up when the low 16 bits are all set: after 0x1FFFF the next id would be
  // 0x20000, in another side's block.
  if ((nextId_ & (kIdBlock - 1)) == kIdBlock - 1) return DPERR_CANTCREATEPLAYER;
  DPID newId = ++nextId_;
  Writer w;
  w.U8(kPlayerAdd);
  w.U32(newId);
  w.U32(DWORD(players_.size() + 1));
  w.Name(text);
  if (mode_ == Mode::Host) {
    players_.push_back({newId, text, true, nullptr});
    Broadcast(w, nullptr);
    *id = newId;
    return DP_OK;
  }
  // The request must be noted before the packet goes out, as JoinPacket recognises the answer by
  // this id.
  pendingId_ = newId;
  pendingState_ = 0;
  SendPacket(server_, w, true);
  Clock::time_point end = Clock::now() + std::chrono::milliseconds(kWaitMs);
  while (pendingState_ == 0 && !lost_ && Clock::now() < end) {
    // Runs the network itself and so does not depend on the service thread's next round; both do
    // so under the same lock.
    Pump();
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    lock.lock();
  }
  HRESULT hr = pendingState_ == 1 ? DP_OK
               : pendingState_ == -1 ? pendingResult_
               : lost_ ? DPERR_SESSIONLOST
                       : DPERR_TIMEOUT;
  // No request is open any more. The id stays used even after a failure, and the next player gets
  // a higher one.
  pendingId_ = 0;
  if (hr == DP_OK) *id = newId;
  return hr;
}

HRESULT DirectPlay::DestroyPlayer(DPID id) {
  std::lock_guard<std::mutex> lock(mutex_);
  Player* p = FindPlayer(id);
  // Players of other sides cannot be removed through this call.
  if (!p || !p->local) return DPERR_INVALIDPLAYER;
  players_.erase(players_.begin() + (p - players_.data()));
  Writer w;
  w.U8(kPlayerDel);
  w.U32(id);
  w.U32(DWORD(players_.size()));
  if (mode_ == Mode::Host) Broadcast(w, nullptr);
  else if (server_) SendPacket(server_, w, true);
  // Sends at once instead of at the next service round. No system message is queued for the
  // program's own player.
  if (host_) enet_host_flush(host_);
  return DP_OK;
}

HRESULT DirectPlay::GetSessionDesc(LPVOID data, LPDWORD size) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!size) return DPERR_INVALIDPARAMS;
  if (mode_ == Mode::None) return DPERR_NOCONNECTION;
  // The name with its terminator is placed right behind the structure. A caller can pass a null
  // buffer first to learn the size.
  DWORD need = DWORD(sizeof(DPSESSIONDESC2) + sessionName_.size() + 1);
  if (!data || *size < need) {
    *size = need;
    return DPERR_BUFFERTOOSMALL;
  }
  DPSESSIONDESC2* d = static_cast<DPSESSIONDESC2*>(data);
  *d = session_;
  d->dwCurrentPlayers = DWORD(players_.size());
  char* text = reinterpret_cast<char*>(d + 1);
  memcpy(text, sessionName_.c_str(), sessionName_.size() + 1);
  // Points into the caller's own buffer, so the name is valid for as long as that is, and a byte
  // copy elsewhere still points back here.
  d->lpszSessionNameA = text;
  d->lpszPasswordA = nullptr;
  *size = need;
  return DP_OK;
}

// ---- Messages ---------------------------------------------------------------------------------
HRESULT DirectPlay::Receive(LPDPID from, LPDPID to, DWORD flags, LPVOID data, LPDWORD size) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!size) return DPERR_INVALIDPARAMS;
  // Finds the oldest message that matches. A filter counts only when both its flag and its pointer
  // are given.
  size_t index = 0;
  for (; index < queue_.size(); index++) {
    const Message& m = queue_[index];
    if ((flags & DPRECEIVE_FROMPLAYER) && from && m.from != *from) continue;
    if ((flags & DPRECEIVE_TOPLAYER) && to && m.to != *to) continue;
    break;
  }
  if (index == queue_.size()) return DPERR_NOMESSAGES;
  const Message& m = queue_[index];
  size_t need = MessageBytes(m);
  // The message stays in the queue, so the caller can fetch it again with a buffer of the size
  // reported.
  if (!data || *size < need) {
    *size = DWORD(need);
    return DPERR_BUFFERTOOSMALL;
  }
  uint8_t* out = static_cast<uint8_t*>(data);
  if (m.sysType == 0) {
    if (!m.data.empty()) memcpy(out, m.data.data(), m.data.size());
  } else if (m.sysType == DPSYS_CREATEPLAYERORGROUP) {
    DPMSG_CREATEPLAYERORGROUP msg{};
    char* text = reinterpret_cast<char*>(out + sizeof(msg));
    msg.dwType = m.sysType;
    msg.dwPlayerType = DPPLAYERTYPE_PLAYER;
    msg.dpId = m.player;
    msg.dwCurrentPlayers = m.currentPlayers;
    msg.dpnName.dwSize = sizeof(DPNAME);
    msg.dpnName.lpszShortNameA = text;
    // The structure is built on the stack and copied, so the caller's buffer needs no special
    // alignment. The name follows directly, where the pointer inside says.
    memcpy(out, &msg, sizeof(msg));
    memcpy(text, m.name.c_str(), m.name.size() + 1);
  } else if (m.sysType == DPSYS_DESTROYPLAYERORGROUP) {
    DPMSG_DESTROYPLAYERORGROUP msg{};
    char* text = reinterpret_cast<char*>(out + sizeof(msg));
    msg.dwType = m.sysType;
    msg.dwPlayerType = DPPLAYERTYPE_PLAYER;
    msg.dpId = m.player;
    msg.dpnName.dwSize = sizeof(DPNAME);
    msg.dpnName.lpszShortNameA = text;
    memcpy(out, &msg, sizeof(msg));
    memcpy(text, m.name.c_str(), m.name.size() + 1);
  } else {
    DPMSG_SESSIONLOST msg{m.sysType};
    memcpy(out, &msg, sizeof(msg));
  }
  *size = DWORD(need);
  if (from) *from = m.from;
  if (to) *to = m.to;
  if (!(flags & DPRECEIVE_PEEK)) {
    // A peek skips this, so the next call finds the same message again.
    queueBytes_ -= need;
    queue_.erase(queue_.begin() + index);
  }
  return DP_OK;
}

// Sends as a local player to one player or, with to = 0, to all others. A joining side gives
// everything for other sides to the host, which passes it on. Priority, time-out and context are
// ignored.
HRESULT DirectPlay::SendEx(DPID from, DPID to, DWORD flags, LPVOID data, DWORD size, DWORD, DWORD, LPVOID,
                           DWORD_PTR* messageId) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (mode_ == Mode::None) return DPERR_NOCONNECTION;
  if (lost_) return DPERR_SESSIONLOST;
  if (size > DPLAY_MAX_MESSAGE) return DPERR_SENDTOOBIG;
  // An empty message is allowed, and its data pointer may then be null.
  if (size && !data) return DPERR_INVALIDPARAMS;
  Player* sender = FindPlayer(from);
  if (!sender || !sender->local) return DPERR_INVALIDPLAYER;
  Player* target = to ? FindPlayer(to) : nullptr;
  if (to && !target) return DPERR_INVALIDPLAYER;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  // A player at this same endpoint gets the message straight into the queue, with no network in
  // between. A message to all is not queued here, so local players do not receive it.
  if (target && target->local) {
    Message m{};
    m.from = from;
    m.to = to;
    m.data.assign(bytes, bytes + size);
    Queue(std::move(m));
  } else {
    Writer w;
    w.U8(kData);
    w.U32(from);
    w.U32(to);
    w.Raw(bytes, size);
    bool reliable = (flags & DPSEND_GUARANTEED) != 0;
    if (mode_ == Mode::Join) SendPacket(server_, w, reliable);
    else if (target) SendPacket(target->owner, w, reliable);
    else {
      // Like Broadcast, but with the reliability the caller asked for, where Broadcast is always
      // reliable.
      for (size_t i = 0; i < host_->peerCount; i++) {
        ENetPeer* peer = &host_->peers[i];
        PeerState* ps = static_cast<PeerState*>(peer->data);
        if (peer->state == ENET_PEER_STATE_CONNECTED && ps && ps->welcomed) SendPacket(peer, w, reliable);
      }
    }
  }
  if (messageId) *messageId = 0;
  // With the async flag, DPERR_PENDING is the normal result and does not mean failure. The packet
  // leaves with the next service round.
  return (flags & DPSEND_ASYNC) ? DPERR_PENDING : DP_OK;
}

HRESULT DirectPlay::GetMessageQueue(DPID, DPID, DWORD flags, LPDWORD messages, LPDWORD bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  DWORD count = 0, total = 0;
  if (flags & DPMESSAGEQUEUE_RECEIVE) {
    count += DWORD(queue_.size());
    // The total covers system messages as well as players' messages, in the sizes Receive would
    // report.
    total += DWORD(queueBytes_);
  }
  if ((flags & DPMESSAGEQUEUE_SEND) && host_) {
    // Packets handed to the transport and not yet sent, or sent reliably and not yet
    // acknowledged; each packet is counted once however many fragments it has.
    for (size_t i = 0; i < host_->peerCount; i++) {
      ENetPeer* peer = &host_->peers[i];
      ENetList* lists[] = {&peer->outgoingCommands, &peer->sentReliableCommands};
      for (ENetList* list : lists) {
        ENetPacket* last = nullptr;
        for (ENetListIterator it = enet_list_begin(list); it != enet_list_end(list); it = enet_list_next(it)) {
          // The cast works because the list node is the first member of ENet's command structure.
          ENetOutgoingCommand* cmd = reinterpret_cast<ENetOutgoingCommand*>(it);
          // Commands without a packet are the transport's own traffic. Fragments of one packet
          // follow each other in the list, so comparing with the last one is enough.
          if (!cmd->packet || cmd->packet == last) continue;
          last = cmd->packet;
          count++;
          total += DWORD(cmd->packet->dataLength);
        }
      }
    }
  }
  if (messages) *messages = count;
  if (bytes) *bytes = total;
  return DP_OK;
}

// ---- The lobby --------------------------------------------------------------------------------
class Lobby final : public IDirectPlayLobby3A {
 public:
  HRESULT QueryInterface(REFIID riid, LPVOID* object) override {
    if (!object) return DPERR_INVALIDPARAMS;
    if (riid == IID_IDirectPlayLobbyA || riid == IID_IDirectPlayLobby3A) {
      AddRef();
      *object = static_cast<IDirectPlayLobby3A*>(this);
      return DP_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  // There is no lobby that could have started the program, so this and the two settings calls
  // report that it was not launched from one.
  HRESULT Connect(DWORD, LPDIRECTPLAY2A* out, LPUNKNOWN) override {
    if (out) *out = nullptr;
    return DPERR_NOTLOBBIED;
  }
  HRESULT GetConnectionSettings(DWORD, LPVOID, LPDWORD) override { return DPERR_NOTLOBBIED; }
  HRESULT SetConnectionSettings(DWORD, DWORD, LPDPLCONNECTION) override { return DPERR_NOTLOBBIED; }
  HRESULT CreateAddress(REFGUID sp, REFGUID dataType, LPCVOID data, DWORD dataSize, LPVOID address,
                        LPDWORD addressSize) override {
    // The casts are there because the element's data pointer is not const; CreateCompoundAddress
    // only reads through it.
    DPCOMPOUNDADDRESSELEMENT elements[2] = {{DPAID_ServiceProvider, sizeof(GUID), const_cast<GUID*>(&sp)},
                                            {dataType, dataSize, const_cast<LPVOID>(data)}};
    return CreateCompoundAddress(elements, 2, address, addressSize);
  }
  HRESULT CreateCompoundAddress(LPCDPCOMPOUNDADDRESSELEMENT elements, DWORD count, LPVOID address,
                                LPDWORD addressSize) override {
    // The limits of 16 elements and 1024 bytes are those InitializeConnection checks, so an
    // address built here is not refused there for its size.
    if (!addressSize || (count && !elements) || count > 16) return DPERR_INVALIDPARAMS;
    // Magic and count take 8 bytes, and an element takes 20 plus its data. The TCP/IP provider
    // alone needs 8 + 20 + 16 = 44.
    size_t need = 8;
    for (DWORD i = 0; i < count; i++) {
      if (elements[i].dwDataSize > 1024 || (elements[i].dwDataSize && !elements[i].lpData)) return DPERR_INVALIDPARAMS;
      need += sizeof(GUID) + 4 + elements[i].dwDataSize;
    }
    // Nothing is written to the address unless all of it fits; the caller gets the size to
    // provide.
    if (!address || *addressSize < need) {
      *addressSize = DWORD(need);
      return DPERR_BUFFERTOOSMALL;
    }
    uint8_t* p = static_cast<uint8_t*>(address);
    uint32_t magic = kAddressMagic;
    memcpy(p, &magic, 4);
    memcpy(p + 4, &count, 4);
    p += 8;
    for (DWORD i = 0; i < count; i++) {
      memcpy(p, &elements[i].guidDataType, sizeof(GUID));
      memcpy(p + sizeof(GUID), &elements[i].dwDataSize, 4);
      p += sizeof(GUID) + 4;
      if (elements[i].dwDataSize) memcpy(p, elements[i].lpData, elements[i].dwDataSize);
      p += elements[i].dwDataSize;
    }
    *addressSize = DWORD(need);
    return DP_OK;
  }

 private:
  ~Lobby() = default;
  std::atomic<ULONG> refs_{1};
};

}  // namespace

HRESULT CoInitialize(LPVOID) {
  std::lock_guard<std::mutex> lock(gComMutex);
  // S_OK for the first call and S_FALSE for a repeated one. Both count, so each needs its own
  // CoUninitialize.
  return gComCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  std::lock_guard<std::mutex> lock(gComMutex);
  // A call too many is ignored, since a negative count would spoil the next CoInitialize.
  if (gComCount > 0) gComCount--;
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD, REFIID iid, LPVOID* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  {
    std::lock_guard<std::mutex> lock(gComMutex);
    // The count belongs to the process and not to a thread: one CoInitialize anywhere is enough
    // here.
    if (gComCount == 0) return CO_E_NOTINITIALIZED;
  }
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!(clsid == CLSID_DirectPlay)) return REGDB_E_CLASSNOTREG;
  // Both interface ids lead to the same object and pointer, as in DirectPlay::QueryInterface.
  if (!(iid == IID_IDirectPlay4A) && !(iid == IID_IDirectPlay2A)) return E_NOINTERFACE;
  if (!EnsureEnet()) return E_FAIL;
  *out = static_cast<IDirectPlay4A*>(new DirectPlay);
  return S_OK;
}

HRESULT DirectPlayLobbyCreateA(LPGUID, LPDIRECTPLAYLOBBYA* out, LPUNKNOWN outer, LPVOID, DWORD) {
  if (!out) return DPERR_INVALIDPARAMS;
  *out = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  *out = new Lobby;
  return DP_OK;
}

BOOL CloseHandle(HANDLE handle) { return handle ? TRUE : FALSE; }

// A negative value takes the setting back, and the environment or the default applies again. A
// session already open keeps the port it has bound.
void DPlay_SetDiscoveryPort(int port) { gDiscoveryPort = port; }

// A port set in code comes first, then the environment variable if it is within 0 to 65535, then
// the default. Hosting and searching both ask here, so the two sides must end up with the same
// number to find each other.
int DPlay_GetDiscoveryPort() {
  int port = gDiscoveryPort;
  if (port >= 0) return port;
  if (const char* env = getenv("QUARVEL_DPLAY_PORT")) {
    int v = atoi(env);
    if (v >= 0 && v <= 65535) return v;
  }
  return 27460;
}

void DPlay_ParsePacket(int role, const uint8_t* data, size_t size) {
  // One object serves all calls and is not released. It has no connection and no service thread.
  static DirectPlay* parser = new DirectPlay;
  parser->ParseOnePacket(role, data, size);
}

int DPlay_HostDiscoveryPort(IDirectPlay4A* dp) {
  // The cast gives null for a null pointer or another implementation of the interface, and the
  // answer is then 0.
  DirectPlay* d = dynamic_cast<DirectPlay*>(dp);
  return d ? d->HostDiscoveryPort() : 0;
}
