/*
 * Keeps whole package files in memory and finds single files inside them by name. A package enters
 * a slot by loading or by handing over a buffer, and from then on the manager owns that memory.
 * FindFile copies nothing: it returns a pointer into the package, which is valid until the package
 * is unloaded or the manager deleted. PRE_BuildImage writes the same layout that FindInSlot reads:
 * a count, then for each file a name, a size and the data, padded to 4 bytes.
 */
#include "core/package.h"

#include <cstdio>
#include <cstring>

#include "core/fileio.h"
#include "core/memory.h"
#include "Pc/log.h"

PREManager* pPREManager;

namespace {

int32_t ReadInt(const uint8_t* p) {
  int32_t v;
  // memcpy reads the value at any alignment.
  memcpy(&v, p, 4);
  return v;
}

inline int64_t Round4(int64_t v) { return (v + 3) & ~int64_t{3}; }

}  // namespace

// Zeroed slots have a null buffer, which marks them free, and an empty name.
PREManager::PREManager() { memset(mSlots, 0, sizeof(mSlots)); }

PREManager::~PREManager() {
  for (Slot& s : mSlots) {
    if (s.buffer) Mem_Free(s.buffer);
    s = Slot{};
  }
}

int PREManager::FreeSlot() const {
  for (int i = 0; i < PRE_MAX_SLOTS; ++i)
    if (!mSlots[i].buffer) return i;
  return -1;
}

void PREManager::Load(const char* name, int direction) {
  LoadAsync(name, direction);
  // LoadAsync may return before the data has arrived. Its callers must sync themselves before
  // looking up files in the package.
  FileIO_Sync();
}

void PREManager::LoadAsync(const char* name, int direction) {
  int slot = FreeSlot();
  QASSERT(slot >= 0, "out of PREManager slots");
  if (slot < 0) return;
  Slot& s = mSlots[slot];
  // The open comes first because it supplies the size for the allocation.
  int32_t size = FileIO_Open(name);
  if (size < 0) FileIO_FatalMissing(name);
  s.buffer = static_cast<uint8_t*>(Mem_Alloc(size, direction, 1, nullptr));
  s.size = size;
  s.damageReported = 0;
  if (s.buffer)
    FileIO_Load(s.buffer);
  else
    Log_Printf("\nMemory error loading %s", name);
  snprintf(s.name, sizeof(s.name), "%s", name);
}

void PREManager::AddBuffer(void* buffer, const char* name) {
  QASSERT(buffer != nullptr, "No PREBuffer");
  QASSERT(name != nullptr, "No filename");
  if (!buffer || !name) return;
  QASSERT(!IsLoaded(name), "File %s is already loaded", name);
  int slot = FreeSlot();
  QASSERT(slot >= 0, "out of PREManager slots");
  if (slot < 0) return;
  Slot& s = mSlots[slot];
  s.buffer = static_cast<uint8_t*>(buffer);
  // The buffer must come from Mem_Alloc, since its size is asked of the allocator here and
  // Mem_Free releases it later. If the call returns early, the buffer still belongs to the caller.
  s.size = Mem_GetAllocSize(buffer);
  s.damageReported = 0;
  snprintf(s.name, sizeof(s.name), "%s", name);
}

void PREManager::Unload(const char* name) {
  for (Slot& s : mSlots) {
    // The comparison is exact, upper and lower case included, so the name must be spelled as it
    // was on loading.
    if (!s.name[0] || strcmp(s.name, name) != 0) continue;
    if (s.buffer) Mem_Free(s.buffer);
    s = Slot{};
    return;
  }
  QASSERT(false, "PRE file is not loaded");
}

bool PREManager::IsLoaded(const char* name) {
  for (const Slot& s : mSlots) {
    if (!s.buffer) break;
    if (strcmp(s.name, name) == 0) return true;
  }
  return false;
}

// Walks one package's entries. Everything is checked against the package's size: a package
// that lies (a count past its end, a name without its terminator, a size past the end) is
// reported once and serves nothing beyond the damage.
void* PREManager::FindInSlot(int slot, const char* lowered, int32_t* outSize) {
  Slot& s = mSlots[slot];
  const int64_t size = s.size;
  const uint8_t* b = s.buffer;
  const char* damage = nullptr;
  if (size < 4) {
    damage = "no entry count";
  } else {
    const int32_t count = ReadInt(b);
    if (count < 0) damage = "negative entry count";
    int64_t pos = 4;
    for (int32_t i = 0; i < count && !damage; ++i) {
      if (pos >= size) {
        damage = "more entries than the file holds";
        break;
      }
      // The search is limited to the bytes left, so a missing terminator cannot lead it out of the
      // package.
      const uint8_t* nul = static_cast<const uint8_t*>(memchr(b + pos, 0, size - pos));
      if (!nul) {
        damage = "name without its terminator";
        break;
      }
      // Padding is counted from the start of the package. A first name "a.bin" at 4 has its
      // terminator at 9, so the size is at 12 and the data at 16; with 5 bytes of data the next
      // entry begins at 24.
      const int64_t sizeAt = Round4(nul - b + 1);
      if (sizeAt + 4 > size) {
        damage = "entry cut short";
        break;
      }
      const int32_t dataSize = ReadInt(b + sizeAt);
      // The sum is made in 64 bits, so even the largest size cannot wrap past the check.
      if (dataSize < 0 || sizeAt + 4 + dataSize > size) {
        damage = "data past the end of the file";
        break;
      }
      // An entry ahead of the damage is still found, because the walk returns before it gets
      // there.
      if (strcmp(reinterpret_cast<const char*>(b + pos), lowered) == 0) {
        if (outSize) *outSize = dataSize;
        return const_cast<uint8_t*>(b + sizeAt + 4);
      }
      pos = Round4(sizeAt + 4 + dataSize);
    }
  }
  if (damage && !s.damageReported) {
    s.damageReported = 1;
    Log_Printf("PRE package %s is damaged (%s)\r\n", s.name, damage);
  }
  return nullptr;
}

void* PREManager::FindFile(const char* name, int32_t* outSize) {
  char lowered[PRE_NAME_SIZE];
  size_t len = strlen(name);
  if (len >= sizeof(lowered)) return nullptr;  // no stored name is this long
  // The loop includes the terminator. Only the name asked for is lowered, so names stored with
  // capitals do not match.
  for (size_t i = 0; i <= len; ++i) {
    char c = name[i];
    lowered[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
  }
  for (int i = 0; i < PRE_MAX_SLOTS; ++i) {
    if (!mSlots[i].buffer) continue;
    // If several packages hold the name, the lowest slot wins. outSize is left untouched when
    // nothing is found.
    if (void* data = FindInSlot(i, lowered, outSize)) return data;
  }
  return nullptr;
}

void PREManager::PrintSlots(const char* label) {
  Log_Printf("\n====================\n");
  Log_Printf("Checking PRE: %s\n", label);
  Log_Printf("this PREManager is at %x\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
  for (const Slot& s : mSlots) {
    if (s.buffer) {
      Log_Printf("Not all slots are empty!!!\n");
      break;
    }
  }
  Log_Printf("====================\n");
}

void PRE_CreateManager() {
  QASSERT(pPREManager == nullptr, "PRE Manager already created");
  pPREManager = new PREManager();
}

void PRE_DeleteManager() {
  QASSERT(pPREManager != nullptr, "no PRE Manager to delete");
  if (!pPREManager) return;
  delete pPREManager;
  pPREManager = nullptr;
}

void PRE_PrintSlots(const char* label) {
  if (pPREManager) pPREManager->PrintSlots(label);
}

std::vector<uint8_t> PRE_BuildImage(const std::vector<PreFile>& files) {
  // An empty list gives four zero bytes, which FindInSlot reads as a valid package without
  // entries.
  std::vector<uint8_t> out(4);
  const int32_t count = static_cast<int32_t>(files.size());
  memcpy(out.data(), &count, 4);
  for (const PreFile& f : files) {
    out.insert(out.end(), f.name.begin(), f.name.end());
    out.push_back(0);
    // The padding is measured from the start of the image, just as the reader does it.
    out.resize(Round4(out.size()), 0);
    const int32_t size = static_cast<int32_t>(f.data.size());
    const uint8_t* s = reinterpret_cast<const uint8_t*>(&size);
    out.insert(out.end(), s, s + 4);
    out.insert(out.end(), f.data.begin(), f.data.end());
    out.resize(Round4(out.size()), 0);
  }
  return out;
}
