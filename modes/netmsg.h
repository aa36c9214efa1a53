// The messages two machines of a network game exchange: their byte layouts, the size checks
// every received message passes before it is read, and the two small lists that carry events
// reliably over the skater state (the trigger-event queue and the graffiti item lists).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int NET_VERSION = 10;

enum ENetMessage : int32_t {
  NETMSG_CHAT = 0,
  NETMSG_SKATER_STATE = 2,
  NETMSG_STATUS = 5,
  NETMSG_END_CODE = 6,
  NETMSG_CUSTOM_PARK = 8,
  NETMSG_CUSTOM_SKATER = 9,
};

// Bits of the flag word of a skater state.
constexpr int32_t NETFLAG_SENT = 0x10;
constexpr int32_t NETFLAG_ITEM_HIT = 0x20;
constexpr int32_t NETFLAG_SPLAT0 = 0x40;
constexpr int32_t NETFLAG_SPLAT1 = 0x80;
constexpr int32_t NETFLAG_BLOOD = 0x100;
constexpr int32_t NETFLAG_PAUSED = 0x200;
constexpr int32_t NETFLAG_NO_STATE = 0x400;
constexpr int32_t NETFLAG_P1_IT = 0x800;
constexpr int32_t NETFLAG_TAGGED = 0x1000;
constexpr int32_t NETFLAG_MANUAL = 0x4000;
constexpr int32_t NETFLAG_FASTER = 0x8000;
constexpr int32_t NETFLAG_SLOWER = 0x10000;
// Cleared after each send.
constexpr int32_t NETFLAG_ONE_SHOT = NETFLAG_BLOOD | NETFLAG_MANUAL | NETFLAG_FASTER | NETFLAG_SLOWER;

constexpr int NET_MAX_CARS = 4;
constexpr int NET_CHAT_SIZE = 64;  // the incoming chat buffer, terminator included
constexpr int NET_CHAT_PAD = 13;   // zero bytes after a chat line's terminator

// Type 0: the text and its terminator follow the type word.
constexpr int NetChatSize(int length) { return length + 18; }

struct SNetCar {
  int32_t pos[3];
  int16_t angles[3];
  int16_t node;  // the car's own trigger node
  int16_t kind;  // object kind 213..219
  int16_t pad;
  int32_t roadNode;
};
static_assert(sizeof(SNetCar) == 28);

// Type 2.
struct SNetSkaterState {
  int32_t type;
  int32_t timeLeft;  // -1 from game over
  uint8_t animMode;
  int8_t direction;
  uint16_t itemFlags;
  int16_t frame;
  uint16_t anim;
  int16_t animWords[3];
  int16_t pad0;
  int32_t pos[3];
  int32_t vel[3];
  int16_t matrix[3][3];
  int16_t pad1;
  int32_t physicsState;
  int32_t flags;
  int32_t triggerOffer;
  int32_t triggerAck;
  int32_t carCount;
  SNetCar cars[NET_MAX_CARS];
};
constexpr int NET_SKATER_STATE_BASE = 88;
static_assert(offsetof(SNetSkaterState, animWords) == 16 && offsetof(SNetSkaterState, pos) == 24);
static_assert(offsetof(SNetSkaterState, vel) == 36 && offsetof(SNetSkaterState, matrix) == 48);
static_assert(offsetof(SNetSkaterState, physicsState) == 68 && offsetof(SNetSkaterState, flags) == 72);
static_assert(offsetof(SNetSkaterState, triggerOffer) == 76 && offsetof(SNetSkaterState, carCount) == 84);
static_assert(offsetof(SNetSkaterState, cars) == NET_SKATER_STATE_BASE);
static_assert(sizeof(SNetSkaterState) == NET_SKATER_STATE_BASE + 28 * NET_MAX_CARS);

// Type 5.
struct SNetStatus {
  int32_t type;
  int32_t vblanks;
  uint8_t state;
  uint8_t level;
  uint8_t gameType;
  uint8_t version;
  uint8_t tagState;
  uint8_t parkSerial;
  uint8_t skaterSerial;
  uint8_t peerSkaterSerial;
  int16_t skater;
  int16_t costume;
  int16_t tagCount;
  int16_t stealCount;
  int16_t totalTags;
  int16_t tagResults[4];
  int16_t frontMode;
  int32_t score;
  int32_t timeLeft;
  int32_t levelState;
  int32_t offer[2];  // graffiti tag: item id, value
  int32_t ack[2];
};
static_assert(offsetof(SNetStatus, state) == 8 && offsetof(SNetStatus, skater) == 16);
static_assert(offsetof(SNetStatus, tagResults) == 26 && offsetof(SNetStatus, frontMode) == 34);
static_assert(offsetof(SNetStatus, score) == 36 && offsetof(SNetStatus, levelState) == 44);
static_assert(offsetof(SNetStatus, offer) == 48 && offsetof(SNetStatus, ack) == 56);
static_assert(sizeof(SNetStatus) == 64);

// Type 6.
struct SNetEndCode {
  int32_t type;
  int32_t zero;
  int16_t code;
  int16_t value;
};
static_assert(sizeof(SNetEndCode) == 12);

constexpr int NET_CUSTOM_PARK_SIZE = 8228;
constexpr int NET_CUSTOM_SKATER_SIZE = 136;

// Checks a received message against its type's size rules. Gives its type, or -1 (logged) for
// a message that is short, long, has a bad car count or an unterminated chat line; unknown
// types pass (the dispatcher ignores them).
int NETMSG_Check(const void* data, int size);

// A rotating cursor over 16 event slots (0 = empty).
constexpr int NET_QUEUE_SLOTS = 16;
struct SNetQueue {
  int32_t cursor;
  int32_t slots[NET_QUEUE_SLOTS];
};
void NETGAME_QueueAdd(SNetQueue* q, int32_t value);
int32_t NETGAME_QueueNext(SNetQueue* q, int remove);
void NETGAME_QueueRemove(SNetQueue* q, int32_t value);
bool NETGAME_QueueHas(const SNetQueue* q, int32_t value);

// Graffiti item lists: 16 (item id, value) pairs, (0, 0) free.
struct SNetItem {
  int32_t item;
  int32_t value;
};
struct SNetItemList {
  int32_t cursor;
  int32_t count;
  SNetItem items[NET_QUEUE_SLOTS];
};
void NETGAME_ClearItemList(SNetItemList* l);
// Gives the new count (or the count for a pair already listed), 0 when full.
int NETGAME_ItemListAdd(SNetItemList* l, int32_t item, int32_t value);
void NETGAME_ItemListRemove(SNetItemList* l, int32_t item, int32_t value);
// The next listed pair from the cursor into out; 0 when the list is empty.
int NETGAME_ItemListNext(SNetItemList* l, SNetItem* out, int remove);
void NETGAME_LogItemList(const SNetItemList* l);
