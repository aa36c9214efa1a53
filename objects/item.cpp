#include "objects/item.h"

#include <cstring>

#include "core/memory.h"

namespace {

// Pool blocks start 4 bytes past an 8-byte boundary; objects holding pointers are placed on
// the next boundary, with the distance kept in the word before them.
void* AllocAligned(size_t size) {
  int32_t request = size > 0x7FFFFF00u ? 0x7FFFFF00 : static_cast<int32_t>(size);
  request = (request + 3) & ~3;
  uint8_t* block = static_cast<uint8_t*>(Mem_Alloc(request + 12, 0, 1, nullptr));
  uintptr_t start = (reinterpret_cast<uintptr_t>(block) + 4 + 7) & ~uintptr_t{7};
  uint8_t* object = reinterpret_cast<uint8_t*>(start);
  uint32_t distance = static_cast<uint32_t>(object - block);
  memcpy(object - 4, &distance, 4);
  memset(object, 0, static_cast<size_t>(request));
  return object;
}

void FreeAligned(void* pointer) {
  if (!pointer) return;
  uint8_t* object = static_cast<uint8_t*>(pointer);
  uint32_t distance;
  memcpy(&distance, object - 4, 4);
  Mem_Free(object - distance);
}

}  // namespace

CItem::~CItem() = default;

void* CItem::operator new(size_t size) { return AllocAligned(size); }
void CItem::operator delete(void* pointer) { FreeAligned(pointer); }
void* CItem::operator new[](size_t size) { return AllocAligned(size); }
void CItem::operator delete[](void* pointer) { FreeAligned(pointer); }
