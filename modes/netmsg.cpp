/*
 * Screens received messages by type and size, and keeps two fixed tables of pending events that
 * are read round-robin. The check looks at the type word first, then applies that type's size
 * rule, and each refusal goes through one logging helper that yields -1. The tables hold their
 * state in the caller's struct: adding fills the first free slot, while reading starts at a cursor
 * that moves on past whatever it returns.
 */
#include "modes/netmsg.h"

#include <cstring>

#include "Pc/log.h"

namespace {
int Refuse(const char* what, int type, int size) {
  Log_Printf("Net message refused: %s (type %d, %d bytes)\n", what, type, size);
  return -1;
}
// A message whose type fixes its size.
int Exactly(int type, int size, int expected) {
  if (size != expected) return Refuse(size < expected ? "short" : "long", type, size);
  return type;
}
}  // namespace

int NETMSG_Check(const void* data, int size) {
  if (!data || size < 4) return Refuse("too short for a type", -1, size);
  int32_t type;
  // Copied out because the buffer may not be aligned for an int32_t.
  memcpy(&type, data, 4);
  const auto* bytes = static_cast<const uint8_t*>(data);
  switch (type) {
    case NETMSG_CHAT: {
      if (size < 5) return Refuse("short", type, size);
      // The limit is 63 + 18 = 81 bytes.
      if (size > NetChatSize(NET_CHAT_SIZE - 1)) return Refuse("long", type, size);
      if (!memchr(bytes + 4, 0, size_t(size - 4))) return Refuse("unterminated text", type, size);
      return type;
    }
    case NETMSG_SKATER_STATE: {
      if (size < NET_SKATER_STATE_BASE) return Refuse("short", type, size);
      int32_t cars;
      memcpy(&cars, bytes + offsetof(SNetSkaterState, carCount), 4);
      // The count is bounded before it enters the size sum, so a wild value cannot overflow it.
      // Two cars give 88 + 28 * 2 = 144 bytes.
      if (cars < 0 || cars > NET_MAX_CARS) return Refuse("bad car count", type, size);
      return Exactly(type, size, NET_SKATER_STATE_BASE + 28 * cars);
    }
    case NETMSG_STATUS:
      return Exactly(type, size, int(sizeof(SNetStatus)));
    case NETMSG_END_CODE:
      return Exactly(type, size, int(sizeof(SNetEndCode)));
    case NETMSG_CUSTOM_PARK:
      return Exactly(type, size, NET_CUSTOM_PARK_SIZE);
    case NETMSG_CUSTOM_SKATER:
      return Exactly(type, size, NET_CUSTOM_SKATER_SIZE);
    default:
      return type;
  }
}

bool NETGAME_QueueHas(const SNetQueue* q, int32_t value) {
  for (int32_t s : q->slots)
    if (s == value) return true;
  return false;
}

void NETGAME_QueueAdd(SNetQueue* q, int32_t value) {
  // Zero marks a free slot, so it cannot be stored as an event.
  if (value == 0 || NETGAME_QueueHas(q, value)) return;
  for (int32_t& s : q->slots) {
    if (s == 0) {
      s = value;
      return;
    }
  }
  Log_Printf("ERROR: %s at %s line %d\n", "Trigger list full!", __FILE__, __LINE__);
}

// Even without remove the cursor advances, so repeated calls cycle through the pending events
// instead of giving the same one again.
int32_t NETGAME_QueueNext(SNetQueue* q, int remove) {
  for (int i = 0; i < NET_QUEUE_SLOTS; i++) {
    // The double modulo brings any cursor into 0..15, negative ones too: -1 becomes 15.
    const int at = ((q->cursor % NET_QUEUE_SLOTS) + NET_QUEUE_SLOTS) % NET_QUEUE_SLOTS;
    q->cursor = (at + 1) % NET_QUEUE_SLOTS;
    const int32_t v = q->slots[at];
    if (v != 0) {
      if (remove) q->slots[at] = 0;
      return v;
    }
  }
  return 0;
}

void NETGAME_QueueRemove(SNetQueue* q, int32_t value) {
  if (value == 0) return;
  for (int32_t& s : q->slots)
    if (s == value) s = 0;
}

void NETGAME_ClearItemList(SNetItemList* l) { memset(l, 0, sizeof(*l)); }

int NETGAME_ItemListAdd(SNetItemList* l, int32_t item, int32_t value) {
  // The whole list is searched before a slot is taken, since a free slot can lie ahead of the same
  // pair.
  for (const SNetItem& it : l->items)
    if (it.item == item && it.value == value) return l->count;
  for (SNetItem& it : l->items) {
    if (it.item == 0 && it.value == 0) {
      it.item = item;
      it.value = value;
      return ++l->count;
    }
  }
  Log_Printf("ERROR: %s at %s line %d\n", "Graffiti list full!", __FILE__, __LINE__);
  return 0;
}

void NETGAME_ItemListRemove(SNetItemList* l, int32_t item, int32_t value) {
  for (SNetItem& it : l->items) {
    // The non-zero test keeps a (0, 0) request from matching free slots and lowering the count.
    if ((it.item != 0 || it.value != 0) && it.item == item && it.value == value) {
      it = SNetItem{};
      if (l->count > 0) l->count--;
    }
  }
}

int NETGAME_ItemListNext(SNetItemList* l, SNetItem* out, int remove) {
  for (int i = 0; i < NET_QUEUE_SLOTS; i++) {
    const int at = ((l->cursor % NET_QUEUE_SLOTS) + NET_QUEUE_SLOTS) % NET_QUEUE_SLOTS;
    l->cursor = (at + 1) % NET_QUEUE_SLOTS;
    SNetItem& it = l->items[at];
    if (it.item != 0 || it.value != 0) {
      if (out) *out = it;
      if (remove) {
        it = SNetItem{};
        if (l->count > 0) l->count--;
      }
      return 1;
    }
  }
  // A full pass found nothing, so the cursor and count are reset to match an empty list.
  l->cursor = 0;
  l->count = 0;
  if (out) *out = SNetItem{};
  return 0;
}

void NETGAME_LogItemList(const SNetItemList* l) {
  Log_Printf("%d %d:  ", l->count, l->cursor);
  for (const SNetItem& it : l->items) Log_Printf("%X ", unsigned(it.item));
  Log_Printf("\n");
}
