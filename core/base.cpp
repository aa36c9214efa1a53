#include "core/base.h"

#include <cstdint>
#include <cstring>

#include "core/memory.h"

CBase::~CBase() {}

void* CBase::operator new(size_t size) {
  // Anything this large cannot fit the pool; the allocator reports it and stops.
  int32_t request = size > 0x7FFFFFF0u ? 0x7FFFFFF0 : static_cast<int32_t>(size);
  void* block = Mem_Alloc(request, 0, 1, nullptr);
  memset(block, 0, (static_cast<size_t>(request) + 3) & ~size_t{3});
  return block;
}

void CBase::operator delete(void* pointer) {
  if (pointer) Mem_Free(pointer);
}
