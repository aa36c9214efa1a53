// The memory pool and its block allocator.
//
// One 4 MB pool split into two heaps. Each heap keeps an address-ordered free list whose
// neighbours are merged at once. Loaded data is taken first-fit from the bottom of heap 1,
// long-lived objects highest-fit from its top, so that freeing a level leaves one hole.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t MEM_POOL_SIZE = 4194304;

// The 4 MB pool, or null before start-up and after the window has closed.
extern uint8_t* MemoryPool;

// Takes the pool from the process heap, zeroed (start-up).
void Mem_CreatePool();
// Returns the pool to the process heap and forgets it and its heaps; nothing happens when
// there is none.
void Mem_DestroyPool();

// Stores a pointer that does not lie inside the pool: asserts and gives the null offset.
uint32_t PoolOffset_Outside(const void* pointer);

// A pointer held in a 32-bit field: the offset of its target from the start of the pool,
// 0 for null. The pool's first byte is heap 0's header and is never a target. The type is
// trivial, so it can sit in fixed-layout records and zero-filled memory (zero = null).
template <typename T>
class PoolOffset {
 public:
  T* get() const { return mOffset ? reinterpret_cast<T*>(MemoryPool + mOffset) : nullptr; }
  void set(const T* pointer) {
    if (!pointer) {
      mOffset = 0;
      return;
    }
    uintptr_t offset = reinterpret_cast<uintptr_t>(pointer) - reinterpret_cast<uintptr_t>(MemoryPool);
    mOffset = (offset != 0 && offset < MEM_POOL_SIZE) ? static_cast<uint32_t>(offset)
                                                      : PoolOffset_Outside(pointer);
  }
  void setNull() { mOffset = 0; }
  bool null() const { return mOffset == 0; }
  uint32_t raw() const { return mOffset; }

 private:
  uint32_t mOffset;
};
static_assert(sizeof(PoolOffset<int>) == 4);

// The two words before the data of every block.
struct MemBlock {
  // Bits 4-31: data size in bytes (a multiple of 4, below 2^28). Bits 0-3: owning heap as a
  // signed 4-bit number; anything but 0 or 1 marks a free, corrupt or foreign block.
  uint32_t sizeAndHeap;
  // In a free block the next free block of the same heap; unused in an allocated block.
  PoolOffset<MemBlock> next;

  uint32_t size() const { return sizeAndHeap >> 4; }
  int heap() const { return static_cast<int32_t>(sizeAndHeap << 28) >> 28; }
  uint8_t* data() { return reinterpret_cast<uint8_t*>(this) + sizeof(MemBlock); }
  uint8_t* end() { return data() + size(); }
};
static_assert(sizeof(MemBlock) == 8);
static_assert(offsetof(MemBlock, next) == 4);

// Heap number written into the header of a free block (so that a second free is caught).
constexpr uint32_t MEM_FREE_HEAP = 0xF;

// The heap table: first byte and one past the last byte of each heap, the head of its free
// list, and the bytes it has in use (headers included).
extern uint8_t* HEAPBOT[2];
extern uint8_t* HEAPTOP[2];
extern MemBlock* MemFreeList[2];
extern int32_t MemBytesInUse[2];
// 98 % of heap 1's size, set by Mem_InitHeaps.
extern int32_t MemLowMark;
// 1 while heap 1's bytes in use are at or above the low mark.
extern int MemLowFlag;

// Core allocator. Direction 0 takes the highest fitting block of heap 1 and carves the new
// block from its top end; any other direction takes the first fitting block from the bottom.
// A top-down request that cannot be met stops the program; a bottom-up one does so only with
// the fatal flag and otherwise gives null. Fresh data is filled with 0x33. Placement
// addresses are not supported: one is asserted and an ordinary block is handed out.
void* Mem_New(int32_t size, int direction, int fatal, void* placement);
void* Mem_NewHigh(int32_t size);
void Mem_Delete(void* data);
void Mem_Shrink(void* data, int32_t newSize);
int32_t Mem_GetBlockSize(void* data);
// Makes each heap one free block and computes the low mark.
void Mem_InitHeaps();
int32_t Mem_GetFreeBytes(int8_t heap);
// The stop on exhausted memory: logs it and ends the process with a failure code.
[[noreturn]] void Mem_OutOfMemory(int red, int green, int blue);

// Public blocks: the pointer addresses the block's link word, so a request of n bytes
// (at least 8) uses n + 4 bytes of the heap.
void* Mem_Alloc(int32_t size, int direction, int fatal, void* placement);
void Mem_Free(void* pointer);
void Mem_ShrinkAlloc(void* pointer, int32_t newSize);
int32_t Mem_GetAllocSize(void* pointer);

// Copies count / 4 words, then count % 4 bytes, front to back; the areas must not overlap.
void Mem_Copy(void* destination, const void* source, int32_t count);
// Swaps two areas byte by byte.
void Mem_Swap(void* a, void* b, int32_t count);

int Mem_InitHook();
void Mem_AllocHook();
void Mem_ScreenExitHook();
