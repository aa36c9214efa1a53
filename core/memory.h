// The memory pool and its block allocator.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t MEM_POOL_SIZE = 4194304;

// The 4 MB pool, or null before start-up and after the window has closed.
extern uint8_t* MemoryPool;

// Takes the pool from the process heap, zeroed (start-up).
void Mem_CreatePool();
// Returns the pool to the process heap and forgets it; nothing happens when there is none.
void Mem_DestroyPool();

extern int MemLowFlag;

void* Mem_Alloc(int32_t size, int direction, int fatal, void* placement);
void Mem_Free(void* pointer);
void Mem_ShrinkAlloc(void* pointer, int32_t newSize);
int32_t Mem_GetAllocSize(void* pointer);
