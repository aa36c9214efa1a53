#include "core/base.h"

#include <cstdint>
#include <cstring>

#include "core/memory.h"

CBase::~CBase() {}

// Pool blocks handed out by Mem_Alloc sit 4 bytes past an 8-byte boundary or on one, but an
// object with virtual operations needs 8-byte alignment. The object therefore takes 8 bytes more
// and starts at the next 8-byte boundary after the block's first word; the word just before the
// object holds how far it was moved, so that delete finds the block again.
void* CBase::operator new(size_t size) {
  // Anything this large cannot fit the pool; the allocator reports it and stops.
  size_t padded = size + 8;
  int32_t request = padded > 0x7FFFFFF0u ? 0x7FFFFFF0 : static_cast<int32_t>(padded);
  uint8_t* block = static_cast<uint8_t*>(Mem_Alloc(request, 0, 1, nullptr));
  const uint32_t shift = 8 - static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block) & 7);
  uint8_t* object = block + shift;
  memcpy(object - 4, &shift, 4);
  memset(object, 0, (size + 3) & ~size_t{3});
  return object;
}

void CBase::operator delete(void* pointer) {
  if (!pointer) return;
  uint32_t shift;
  memcpy(&shift, static_cast<uint8_t*>(pointer) - 4, 4);
  Mem_Free(static_cast<uint8_t*>(pointer) - shift);
}
