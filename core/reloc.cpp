/*
 * Loads named modules into the pool, patches their images for the place they landed in, and
 * dispatches calls to native functions through a linked list of records. An entry must be
 * registered before its module is loaded, because loading looks it up by name hash and refuses the
 * module without it. The entry then fills in the record that later calls and the unload go
 * through. Modules are told apart by hash alone, so two names with equal hashes count as the same
 * module.
 */
#include "core/reloc.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/fileio.h"
#include "core/memory.h"
#include "Pc/log.h"

SRelocModule* RelocModules;

namespace {

constexpr int kMaxEntries = 16;

struct EntryLink {
  uint32_t hash;
  RelocEntry entry;
};
// A null entry marks a free place, so the hash of such a place means nothing.
EntryLink gEntries[kMaxEntries];

uint32_t Get32(const uint8_t* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

void Put32(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }

RelocEntry FindEntry(uint32_t hash) {
  for (const EntryLink& link : gEntries)
    if (link.entry && link.hash == hash) return link.entry;
  return nullptr;
}

// Stands in the unload field until the module's entry replaces it; an entry that sets no unload
// function leaves this to report at unload time.
void NotLoaded() { QASSERT(0, "relocatable function not loaded."); }

// The record holds native pointers, so it starts at the next 8-byte boundary after the
// block's first word; the word before it holds how far it was moved.
SRelocModule* NewRecord() {
  uint8_t* block = static_cast<uint8_t*>(Mem_Alloc(sizeof(SRelocModule) + 8, 0, 1, nullptr));
  if (!block) Mem_OutOfMemory(255, 0, 0);
  // The shift is 8 for a block on an 8-byte boundary and 4 for one lying 4 past it, so there is
  // room for the shift word in front of the record in both cases. The 8 extra bytes requested
  // above cover the larger move.
  const uint32_t shift = 8 - static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block) & 7);
  uint8_t* place = block + shift;
  memcpy(place - 4, &shift, 4);
  // The empty braces null every function slot, which Reloc_Call relies on to recognise slots the
  // entry did not fill.
  return new (place) SRelocModule{};
}

// The record does not start where its block does, so it must be released here and never passed to
// Mem_Free directly.
void FreeRecord(SRelocModule* module) {
  uint32_t shift;
  uint8_t* place = reinterpret_cast<uint8_t*>(module);
  memcpy(&shift, place - 4, 4);
  Mem_Free(place - shift);
}

void LinkAtHead(SRelocModule* module) {
  module->previous = nullptr;
  module->next = RelocModules;
  if (RelocModules) RelocModules->previous = module;
  RelocModules = module;
}

void Unlink(SRelocModule* module) {
  if (module->previous) module->previous->next = module->next;
  else RelocModules = module->next;
  if (module->next) module->next->previous = module->previous;
  module->next = module->previous = nullptr;
}

SRelocModule* FindModule(uint32_t hash) {
  for (SRelocModule* m = RelocModules; m; m = m->next)
    if (m->nameHash == hash) return m;
  return nullptr;
}

}  // namespace

void Reloc_InitHook() {}

void Reloc_EmptyFunction() {}

// Each character is mixed with the low byte of the hash, and its eight bits then decide, lowest
// first, whether the constant is applied after each rotation. The hash is case-sensitive, and an
// empty name gives 0xFFFFFFFF.
uint32_t Reloc_HashName(const char* name) {
  uint32_t hash = 0xFFFFFFFFu;
  for (const char* p = name; *p; ++p) {
    int8_t b = static_cast<int8_t>(static_cast<uint8_t>(*p) ^ static_cast<uint8_t>(hash));
    for (int i = 0; i < 8; ++i) {
      hash = (hash << 1) | (hash >> 31);
      if (b & 1) hash ^= 0xEDB88320u;
      b = static_cast<int8_t>(b >> 1);
    }
  }
  return hash;
}

void Reloc_RegisterEntry(const char* name, RelocEntry entry) {
  const uint32_t hash = Reloc_HashName(name);
  // Looking for the hash before a free place keeps one name from taking two places. Registering
  // null over a match frees that place.
  for (EntryLink& link : gEntries) {
    if (link.entry && link.hash == hash) {
      link.entry = entry;
      return;
    }
  }
  if (!entry) return;
  for (EntryLink& link : gEntries) {
    if (!link.entry) {
      link = {hash, entry};
      return;
    }
  }
  QASSERT(0, "Too many module entries, %s not linked", name);
}

bool Reloc_Relocate(uint8_t* code, int32_t codeSize, const uint8_t* list, int32_t listSize,
                    uint32_t base, const char* name) {
  // A negative size counts as zero: any patch then falls outside the code, and an empty list fails
  // for want of its end marker. Up to three odd bytes at the end of the list are ignored.
  const uint64_t size = codeSize > 0 ? static_cast<uint64_t>(codeSize) : 0;
  const int32_t count = listSize > 0 ? listSize / 4 : 0;
  // First the whole list is checked, so a refused image is never half relocated.
  bool ended = false;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t index = i;
    const uint32_t entry = Get32(list + 4 * static_cast<size_t>(i));
    // Must be tested before the entry is split, since the marker's low two bits would read as a
    // jump.
    if (entry == RELOC_LIST_END) {
      ended = true;
      break;
    }
    const uint32_t offset = entry & ~3u;
    const uint32_t type = entry & 3u;
    // The sum is made in 64 bits because an offset such as 0xFFFFFFFC plus 4 would wrap to 0 in 32
    // bits and pass.
    if (static_cast<uint64_t>(offset) + 4 > size) {
      Log_Printf("Reloc: %s.rel entry %d patches offset %u outside the %d-byte code\n", name, i,
                 offset, codeSize);
      return false;
    }
    const uint32_t word = Get32(code + offset);
    uint64_t target = 0;
    bool inside = true;
    switch (type) {
      case RELOC_WORD:
        target = word;
        // A word may point just past the last byte, as an end pointer does, whereas a jump target
        // must lie inside the code.
        inside = target <= size;
        break;
      case RELOC_HIGH:
        if (i + 1 >= count) {
          Log_Printf("Reloc: %s.rel entry %d has no value after it\n", name, i);
          return false;
        }
        // Stepping i here keeps the value from being read as an entry of its own, even if it
        // equals the end marker. The log still names the entry itself through index.
        target = Get32(list + 4 * static_cast<size_t>(++i));
        inside = target <= size;
        break;
      case RELOC_LOW:
        break;  // half of an address; its high half's entry carries the whole of it
      case RELOC_JUMP:
        target = static_cast<uint64_t>(word & 0x3FFFFFFu) * 4;
        inside = target < size;
        break;
    }
    if (!inside) {
      Log_Printf("Reloc: %s.rel entry %d points at %llu, outside the %d-byte code\n", name, index,
                 static_cast<unsigned long long>(target), codeSize);
      return false;
    }
  }
  if (!ended) {
    Log_Printf("Reloc: %s.rel has no end marker within its %d bytes\n", name, listSize);
    return false;
  }
  // Repeats the walk without bounds checks, since the first pass has covered every offset and
  // following value up to the marker. It must consume the value after a high half in the same way,
  // or the two passes would disagree about what is an entry.
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t entry = Get32(list + 4 * static_cast<size_t>(i));
    if (entry == RELOC_LIST_END) break;
    uint8_t* at = code + (entry & ~3u);
    const uint32_t word = Get32(at);
    switch (entry & 3u) {
      case RELOC_WORD:
        Put32(at, word + base);
        break;
      case RELOC_HIGH: {
        const uint32_t v = Get32(list + 4 * static_cast<size_t>(++i));
        // The added 0x8000 makes up for the low half being taken as signed. With v = 0x7000 and
        // base 0x12000 the address is 0x19000: the high half becomes 2 and the low half 0x9000,
        // which is -0x7000, and 0x20000 - 0x7000 gives 0x19000.
        Put32(at, (word & 0xFFFF0000u) | (((v + base + 0x8000u) >> 16) & 0xFFFFu));
        break;
      }
      case RELOC_LOW:
        Put32(at, (word & 0xFFFF0000u) | ((word + base) & 0xFFFFu));
        break;
      case RELOC_JUMP:
        // Word 0x0C000010 names byte 0x40; with base 0x12000 it becomes 0x0C004810. The top six
        // bits are taken from the old word, so what the multiplication pushes out of range does
        // not matter.
        Put32(at, (word & 0xFC000000u) | (((base + word * 4) >> 2) & 0x3FFFFFFu));
        break;
    }
  }
  return true;
}

void Reloc_Load(const char* name, int heap) {
  const uint32_t hash = Reloc_HashName(name);
  // Loads are not counted: a second load does nothing, and a single unload removes the module.
  if (FindModule(hash)) return;
  SRelocModule* module = NewRecord();
  LinkAtHead(module);
  module->unload = NotLoaded;
  module->nameHash = hash;
  module->code = static_cast<uint8_t*>(FileIO_OpenLoad((std::string(name) + ".bin").c_str(), heap));
  uint8_t* list = static_cast<uint8_t*>(FileIO_OpenLoad((std::string(name) + ".rel").c_str(), heap));

  // Both are checked against the blocks they were loaded into (the files rounded up to
  // whole words).
  PoolOffset<uint8_t> base;
  base.set(module->code);
  bool ok = Reloc_Relocate(module->code, Mem_GetAllocSize(module->code), list,
                           Mem_GetAllocSize(list), base.raw(), name);
  // The list is needed only for patching and goes before the entry runs; the image stays until the
  // module is unloaded.
  Mem_Free(list);
  RelocEntry entry = ok ? FindEntry(hash) : nullptr;
  if (ok && !entry) Log_Printf("Reloc: module %s has no entry in this program\n", name);
  if (!entry) {
    Log_Printf("Reloc: module %s refused\n", name);
    Mem_Free(module->code);
    Unlink(module);
    FreeRecord(module);
    return;
  }
  // Runs last, so the entry sees a relocated image and a record already in the list.
  entry(module);
}

void Reloc_Unload(uint32_t hash) {
  SRelocModule* module = FindModule(hash);
  if (!module) return;
  // The unload function runs while the image and the record still exist, so it may read both.
  // Freeing comes after it.
  if (module->unload) module->unload();
  Mem_Free(module->code);
  Unlink(module);
  FreeRecord(module);
}

void Reloc_UnloadByName(const char* name) { Reloc_Unload(Reloc_HashName(name)); }

void Reloc_Call(const char* name, int slot, int a, int b) {
  const uint32_t hash = Reloc_HashName(name);
  if (slot >= 0 && slot < RELOC_FUNCTION_SLOTS) {
    for (SRelocModule* m = RelocModules; m; m = m->next) {
      // A matching module with an empty slot is passed over, so the call ends in the report below,
      // as do an unknown name and a slot outside 0 to 7.
      if (m->nameHash == hash && m->functions[slot]) {
        m->functions[slot](a, b);
        return;
      }
    }
  }
  QASSERT(0, "Bad user function call");
}
