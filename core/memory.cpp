/*
 * Hands out blocks from two heaps inside one pool, with an 8-byte header before each block's data.
 * New blocks come from heap 1, from its low or its high end, and freed ones return to the heap
 * named in their header, where they merge with free neighbours. Mem_New and its companions work on
 * data pointers, while Mem_Alloc and its companions use pointers 4 bytes lower, so a block must be
 * released through the family that made it. The pool has to be created and the heap bounds set
 * before Mem_InitHeaps, and that call before the first request. There is no locking.
 */
#include "core/memory.h"

#include <cstdlib>
#include <cstring>

#include "Pc/log.h"

uint8_t* MemoryPool;
int MemLowFlag;

uint8_t* HEAPBOT[2];
uint8_t* HEAPTOP[2];
MemBlock* MemFreeList[2];
int32_t MemBytesInUse[2];
int32_t MemLowMark;

namespace {

constexpr uint32_t kHeader = sizeof(MemBlock);
// The header keeps the size in 28 bits, so a size of 2^28 or more would lose its top bits.
constexpr uint64_t kSizeLimit = 1u << 28;

inline void SetHeader(MemBlock* block, uint32_t size, uint32_t heap) {
  // A block of 64 bytes in heap 1 is stored as 64 * 16 + 1 = 1025. A free block's 0xF reads back
  // as -1 through heap().
  block->sizeAndHeap = (size << 4) | (heap & 0xF);
}

inline void UpdateLowFlag() { MemLowFlag = MemBytesInUse[1] >= MemLowMark ? 1 : 0; }

inline bool InHeap(int heap, const void* first, const void* last) {
  // The addresses are compared as integers, because ordering pointers into different objects has
  // no defined result. The end may equal HEAPTOP, which is one past the last byte.
  uintptr_t a = reinterpret_cast<uintptr_t>(first), b = reinterpret_cast<uintptr_t>(last);
  return a >= reinterpret_cast<uintptr_t>(HEAPBOT[heap]) && a <= b &&
         b <= reinterpret_cast<uintptr_t>(HEAPTOP[heap]);
}

// The header of a data pointer, or null when the pointer cannot be a block of the pool.
// A block that names heap 0 or 1 must also lie inside that heap.
MemBlock* BlockOf(void* data, int* heap) {
  *heap = -1;
  if (!MemoryPool || !data) return nullptr;
  // For a pointer below the pool the unsigned subtraction wraps to a huge offset, which the upper
  // limit then rejects.
  uintptr_t offset = reinterpret_cast<uintptr_t>(data) - reinterpret_cast<uintptr_t>(MemoryPool);
  if (offset < kHeader || offset > MEM_POOL_SIZE || (offset & 3)) return nullptr;
  MemBlock* block = reinterpret_cast<MemBlock*>(static_cast<uint8_t*>(data) - kHeader);
  *heap = block->heap();
  // The block is still returned when its heap is set to -1, so callers have to test the heap
  // number and not just the pointer.
  if ((*heap == 0 || *heap == 1) && !InHeap(*heap, block, block->end())) *heap = -1;
  return block;
}

// Rounds a request up to whole words, in 64 bits so that no request wraps to a small size.
uint64_t SizeRule(int32_t requested) {
  // A request of 5 becomes 8. A negative one turns into a value of at least 2^31, and -1 ends up
  // as 2^32; the searches compare in 64 bits, so it cannot match a small block.
  uint64_t size = (static_cast<uint64_t>(static_cast<uint32_t>(requested)) + 3) & ~uint64_t{3};
  QASSERT(size != 0, "Zero size sent to Mem_New");
  QASSERT(size < kSizeLimit, "size exceeds 28 bit range");
  return size;
}

// Puts a block into a heap's free list, absorbing it into the free block just below and the
// one just above when they touch it.
void FreeListInsert(int heap, MemBlock* block) {
  SetHeader(block, block->size(), MEM_FREE_HEAP);
  MemBlock* lower = nullptr;
  MemBlock* upper = MemFreeList[heap];
  // Keeping the list in address order means that only the two neighbours found here can touch the
  // block.
  while (upper && upper < block) {
    lower = upper;
    upper = upper->next.get();
  }
  if (lower && lower->end() == reinterpret_cast<uint8_t*>(block)) {
    // The absorbed block's header becomes data too. A free block at offset 16 with 24 bytes ends
    // at 48; joined with one of 40 bytes at 48 it holds 24 + 40 + 8 = 72 and ends at 96. Its link
    // already leads to upper, so it stays as it is.
    SetHeader(lower, lower->size() + block->size() + kHeader, MEM_FREE_HEAP);
    block = lower;
  } else {
    block->next.set(upper);
    if (lower)
      lower->next.set(block);
    else
      MemFreeList[heap] = block;
  }
  // Here block may already be the enlarged lower one, so a block freed between two free neighbours
  // leaves a single block in place of three.
  if (upper && block->end() == reinterpret_cast<uint8_t*>(upper)) {
    SetHeader(block, block->size() + upper->size() + kHeader, MEM_FREE_HEAP);
    block->next = upper->next;
  }
}

inline void Unlink(int heap, MemBlock* lower, MemBlock* block) {
  // No lower block means that the block is the head of the list. Otherwise lower must be its
  // direct predecessor there.
  if (lower)
    lower->next = block->next;
  else
    MemFreeList[heap] = block->next.get();
}

// Marks a block as heap 1's, counts it, fills it and hands out its data.
void* HandOut(MemBlock* block, uint32_t size) {
  SetHeader(block, block->size(), 1);
  // Mem_Alloc gives this link word to its callers as their first four bytes, so it gets the same
  // fill as the data.
  memset(static_cast<void*>(&block->next), 0x33, sizeof(block->next));
  // The block's real size is counted, which can be a little above the request, because Mem_Delete
  // later subtracts the size it finds in the header.
  MemBytesInUse[1] += static_cast<int32_t>(block->size() + kHeader);
  UpdateLowFlag();
  memset(block->data(), 0x33, size);
  return block->data();
}

[[noreturn]] void Exhausted(uint64_t size) {
  Log_Printf("Mem_New: no free block of %llu bytes in heap 1 (%d bytes free)\n",
             static_cast<unsigned long long>(size), Mem_GetFreeBytes(1));
  Mem_OutOfMemory(128, 0, 0);
}

void* NewLow(uint64_t size, int fatal) {
  MemBlock* lower = nullptr;
  MemBlock* block = MemFreeList[1];
  while (block && block->size() < size) {
    lower = block;
    block = block->next.get();
  }
  if (!block) {
    if (fatal) Exhausted(size);
    return nullptr;
  }
  uint32_t found = block->size();
  uint32_t want = static_cast<uint32_t>(size);
  // A split needs room for a header and at least 4 bytes of data. With 88 wanted, a block of 100
  // leaves a remainder of 4, while a block of 96 is handed out whole.
  if (found > want + kHeader) {
    // The remainder takes the block's place in the list; nothing free touches it, since the
    // block it came from had no free neighbour.
    MemBlock* rest = reinterpret_cast<MemBlock*>(block->data() + want);
    SetHeader(rest, found - want - kHeader, MEM_FREE_HEAP);
    // The link has to be copied before HandOut, which overwrites it with the fill pattern.
    rest->next = block->next;
    if (lower)
      lower->next.set(rest);
    else
      MemFreeList[1] = rest;
    SetHeader(block, want, 1);
  } else {
    Unlink(1, lower, block);
  }
  return HandOut(block, want);
}

void* NewHigh(uint64_t size) {
  MemBlock* best = nullptr;
  MemBlock* bestLower = nullptr;
  MemBlock* lower = nullptr;
  // The walk does not stop at a fit: the list rises in address, so the last fitting block is the
  // highest.
  for (MemBlock* block = MemFreeList[1]; block; lower = block, block = block->next.get()) {
    if (block->size() >= size) {
      best = block;
      bestLower = lower;
    }
  }
  if (!best) Exhausted(size);
  uint32_t found = best->size();
  uint32_t want = static_cast<uint32_t>(size);
  MemBlock* block = best;
  if (found > want + kHeader) {
    // The low part keeps its place and link in the list, so just its size changes. With 40 wanted
    // from 100, it shrinks to 52 and the new block takes the upper 48 bytes, header included. The
    // size must be written first, because end() is computed from it.
    SetHeader(best, found - want - kHeader, MEM_FREE_HEAP);
    block = reinterpret_cast<MemBlock*>(best->end());
    SetHeader(block, want, 1);
  } else {
    Unlink(1, bestLower, best);
  }
  return HandOut(block, want);
}

}  // namespace

void Mem_CreatePool() {
  if (!MemoryPool) MemoryPool = static_cast<uint8_t*>(calloc(1, MEM_POOL_SIZE));
}

void Mem_DestroyPool() {
  free(MemoryPool);
  MemoryPool = nullptr;
  for (int heap = 0; heap < 2; heap++) {
    HEAPBOT[heap] = HEAPTOP[heap] = nullptr;
    MemFreeList[heap] = nullptr;
    MemBytesInUse[heap] = 0;
  }
  MemLowMark = 0;
  MemLowFlag = 0;
}

uint32_t PoolOffset_Outside(const void* pointer) {
  QASSERT(0, "Pointer %p outside the memory pool", pointer);
  return 0;
}

void* Mem_New(int32_t size, int direction, int fatal, void* placement) {
  uint64_t rounded = SizeRule(size);
  QASSERT(placement == nullptr, "unhandled placement new case");
  // The fatal flag counts for the bottom-up search alone; NewHigh returns a block or ends the
  // program.
  return direction == 0 ? NewHigh(rounded) : NewLow(rounded, fatal);
}

void* Mem_NewHigh(int32_t size) { return NewHigh(SizeRule(size)); }

void Mem_Delete(void* data) {
  QASSERT(data != nullptr, "NULL pointer sent to Mem_Delete");
  if (!data) return;
  int heap;
  MemBlock* block = BlockOf(data, &heap);
  QASSERT(heap == 0 || heap == 1, "Invalid pointer sent to Mem_Delete");
  if (heap != 0 && heap != 1) return;
  // The count is taken before the insertion, which may merge the block and change the size in its
  // header.
  MemBytesInUse[heap] -= static_cast<int32_t>(block->size() + kHeader);
  FreeListInsert(heap, block);
  if (heap == 1) UpdateLowFlag();
}

void Mem_Shrink(void* data, int32_t newSize) {
  int heap;
  MemBlock* block = BlockOf(data, &heap);
  uint32_t size = block ? block->size() : 0;
  uint32_t wanted = static_cast<uint32_t>(newSize);
  QASSERT(!block || wanted <= size, "Illegal newsize %d sent to Mem_Shrink", newSize);
  QASSERT((wanted & 3) == 0, "newsize %d not lword aligned", newSize);
  QASSERT(heap == 0 || heap == 1, "Corrupt block header, parent heap (%d) out of range", heap);
  if (heap != 0 && heap != 1) return;
  // An unaligned size keeps all the bytes asked for, so the tail's header stays aligned.
  wanted = (wanted + 3) & ~3u;
  // A tail too small for a header and 4 bytes stays with the block. Shrinking 100 to 92 changes
  // nothing; shrinking it to 88 frees a tail of 4 bytes and lowers the bytes in use by 12.
  if (wanted > size || wanted + kHeader >= size) return;
  MemBlock* tail = reinterpret_cast<MemBlock*>(block->data() + wanted);
  SetHeader(tail, size - wanted - kHeader, MEM_FREE_HEAP);
  SetHeader(block, wanted, static_cast<uint32_t>(heap));
  MemBytesInUse[heap] -= static_cast<int32_t>(size - wanted);
  // Going through the normal insertion lets the tail merge with a free block directly above it.
  FreeListInsert(heap, tail);
  if (heap == 1) UpdateLowFlag();
}

int32_t Mem_GetBlockSize(void* data) {
  int heap;
  MemBlock* block = BlockOf(data, &heap);
  QASSERT(heap == 0 || heap == 1, "Invalid pointer sent to Mem_GetBlockSize");
  return block ? static_cast<int32_t>(block->size()) : 0;
}

void Mem_InitHeaps() {
  Log_Printf("Heap sizes: ");
  for (int heap = 0; heap < 2; heap++) {
    uintptr_t bottom = reinterpret_cast<uintptr_t>(HEAPBOT[heap]);
    uintptr_t top = reinterpret_cast<uintptr_t>(HEAPTOP[heap]);
    bool valid = bottom != 0 && bottom + kHeader < top && top - bottom <= MEM_POOL_SIZE;
    QASSERT(valid, "Bad values for HEAPBOT and HEAPTOP");
    MemFreeList[heap] = nullptr;
    MemBytesInUse[heap] = 0;
    if (valid) {
      MemBlock* block = reinterpret_cast<MemBlock*>(HEAPBOT[heap]);
      // The header is taken off and the rest rounded down to whole words, as block sizes must be
      // multiples of 4.
      SetHeader(block, static_cast<uint32_t>((top - bottom - kHeader) & ~uintptr_t{3}), MEM_FREE_HEAP);
      FreeListInsert(heap, block);
    }
    Log_Printf("Heap %d: %ld bytes, ", heap, static_cast<long>(top - bottom));
  }
  Log_Printf("\n");
  int64_t size1 = MemFreeList[1] ? reinterpret_cast<uintptr_t>(HEAPTOP[1]) -
                                       reinterpret_cast<uintptr_t>(HEAPBOT[1])
                                 : 0;
  // For a heap of 4194288 bytes the mark is 4110402. A heap with bad bounds gives 0, which sets
  // the low flag at once.
  MemLowMark = static_cast<int32_t>(size1 * 98 / 100);
  UpdateLowFlag();
}

int32_t Mem_GetFreeBytes(int8_t heap) {
  QASSERT(heap == 0 || heap == 1, "Invalid heap %d sent to Mem_GetFreeBytes", heap);
  if (heap != 0 && heap != 1) return 0;
  // This is a total over the heap and counts the headers of free blocks as free, so one request of
  // this size can still fail.
  return static_cast<int32_t>(HEAPTOP[heap] - HEAPBOT[heap]) - MemBytesInUse[heap];
}

void Mem_OutOfMemory(int red, int green, int blue) {
  // The console build painted a bar in this colour; here the log line is all that shows.
  Log_Printf("Mem_OutOfMemory: out of memory, the game stops\n");
  // The process ends without running destructors or atexit handlers.
  std::_Exit(EXIT_FAILURE);
}

void* Mem_Alloc(int32_t size, int direction, int fatal, void* placement) {
  // Mem_New refuses a size of zero, so the smallest request must leave something after the 4 bytes
  // are taken off.
  if (size <= 4) size = 8;
  void* where = placement ? static_cast<uint8_t*>(placement) + 16 : nullptr;
  // The link word serves as the first 4 bytes of the caller's area: a request for 100 asks for 96,
  // and the whole block takes 104 with its header.
  uint8_t* data = static_cast<uint8_t*>(Mem_New(size - 4, direction, fatal, where));
  return data ? data - 4 : nullptr;
}

void Mem_Free(void* pointer) { Mem_Delete(pointer ? static_cast<uint8_t*>(pointer) + 4 : nullptr); }

void Mem_ShrinkAlloc(void* pointer, int32_t newSize) {
  if (newSize <= 4) newSize = 8;
  Mem_Shrink(pointer ? static_cast<uint8_t*>(pointer) + 4 : nullptr, newSize - 4);
}

int32_t Mem_GetAllocSize(void* pointer) {
  // The result reflects rounding: a block requested with 101 bytes reports 104.
  return Mem_GetBlockSize(pointer ? static_cast<uint8_t*>(pointer) + 4 : nullptr) + 4;
}

void Mem_Copy(void* destination, const void* source, int32_t count) {
  uint8_t* to = static_cast<uint8_t*>(destination);
  const uint8_t* from = static_cast<const uint8_t*>(source);
  for (int32_t words = count / 4; words > 0; words--, to += 4, from += 4) {
    // Going through a local word with memcpy lets both addresses be unaligned.
    uint32_t word;
    memcpy(&word, from, 4);
    memcpy(to, &word, 4);
  }
  for (int32_t bytes = count % 4; bytes > 0; bytes--) *to++ = *from++;
}

void Mem_Swap(void* a, void* b, int32_t count) {
  QASSERT(count >= 0 && count <= 1499999, "Illegal number of bytes (%d) to swap in Mem_Swap", count);
  uint8_t* p = static_cast<uint8_t*>(a);
  uint8_t* q = static_cast<uint8_t*>(b);
  for (int32_t i = 0; i < count; i++) {
    uint8_t t = p[i];
    p[i] = q[i];
    q[i] = t;
  }
}

int Mem_InitHook() { return 0; }
void Mem_AllocHook() {}
void Mem_ScreenExitHook() {}
