#include "core/init.h"

#include "core/memory.h"

void Init_SplitHeaps(int n) {
  HEAPBOT[0] = MemoryPool;
  HEAPTOP[0] = HEAPBOT[1] = MemoryPool + n;
  HEAPTOP[1] = MemoryPool + MEM_POOL_SIZE;
  Mem_InitHeaps();
}
