#include "core/memory.h"

#include <cstdlib>
#include <cstring>

uint8_t* MemoryPool;
int MemLowFlag;

void Mem_CreatePool() {
  if (!MemoryPool) MemoryPool = static_cast<uint8_t*>(calloc(1, MEM_POOL_SIZE));
}

void Mem_DestroyPool() {
  free(MemoryPool);
  MemoryPool = nullptr;
}
