/*
 * Checks the pool allocator: how blocks are sized, split, merged, shrunk and freed in heap 1,
 * which holds the whole 4 MiB pool except its first 16 bytes. The Memory fixture builds a fresh
 * pool for each test, and the tests compare the allocator's own globals, such as MemFreeList and
 * MemBytesInUse, with exact offsets and sizes. Small layouts are worked out by hand first; the
 * closing test plays a random sequence against HeapModel, an interval map with the same placement
 * rules. The log file counts as a result too: bad arguments must leave their message there, and
 * many other tests require that no ASSERT! line appears.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/base.h"
#include "core/init.h"
#include "core/memory.h"
#include "tests/support/testsupport.h"

namespace {

constexpr uint32_t kHeap1Size = MEM_POOL_SIZE - 16;

// Mem_New returns the address just past an 8-byte header, so stepping back 8 reaches the MemBlock.
// A pointer from Mem_Alloc lies 4 bytes inside that header and needs + 4 first, as in Header(p +
// 4).
MemBlock* Header(void* data) { return reinterpret_cast<MemBlock*>(static_cast<uint8_t*>(data) - 8); }
uint8_t* Bytes(void* p) { return static_cast<uint8_t*>(p); }

// Offsets and data sizes of heap 1's free list, in list order.
std::vector<std::pair<uint32_t, uint32_t>> FreeBlocks() {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  // The cap of 100000 entries ends the walk if a damaged list loops back on itself, so a test
  // fails on a comparison instead of hanging.
  for (MemBlock* b = MemFreeList[1]; b && out.size() < 100000; b = b->next.get())
    out.emplace_back(static_cast<uint32_t>(reinterpret_cast<uint8_t*>(b) - HEAPBOT[1]), b->size());
  return out;
}

// Gives the header offset for a data pointer, the same measure FreeBlocks reports, so the two
// compare directly. The lowest block of heap 1 gives 0.
uint32_t Off(void* data) { return static_cast<uint32_t>(Bytes(data) - 8 - HEAPBOT[1]); }

bool AllBytes(const void* p, uint8_t value, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; i++)
    if (b[i] != value) return false;
  return true;
}

// The scratch directory is a member, so it exists before SetUp logs the heap sizes and is still
// there when TearDown destroys the pool. Splitting at 16 leaves heap 0 room for one 8-byte header
// and 8 data bytes; everything else goes to heap 1.
class Memory : public ::testing::Test {
 protected:
  void SetUp() override {
    Mem_CreatePool();
    Init_SplitHeaps(16);
  }
  void TearDown() override { Mem_DestroyPool(); }
  std::string Log() { return qvtest::ReadFile(dir.file("QVPCERR.LOG")); }

  qvtest::ScratchDir dir;
};

TEST_F(Memory, SplitMakesOneFreeBlockPerHeapAndLogsTheSizes) {
  EXPECT_NE(Log().find("Heap sizes: Heap 0: 16 bytes, Heap 1: 4194288 bytes, \n"), std::string::npos);
  EXPECT_EQ(HEAPBOT[0], MemoryPool);
  EXPECT_EQ(HEAPTOP[0], MemoryPool + 16);
  EXPECT_EQ(HEAPBOT[1], MemoryPool + 16);
  EXPECT_EQ(HEAPTOP[1], MemoryPool + MEM_POOL_SIZE);
  ASSERT_EQ(MemFreeList[0], reinterpret_cast<MemBlock*>(MemoryPool));
  EXPECT_EQ(MemFreeList[0]->size(), 8u);
  EXPECT_TRUE(MemFreeList[0]->next.null());
  EXPECT_EQ(FreeBlocks(), (std::vector<std::pair<uint32_t, uint32_t>>{{0, kHeap1Size - 8}}));
  EXPECT_EQ(MemBytesInUse[0], 0);
  EXPECT_EQ(MemBytesInUse[1], 0);
  // Mem_GetFreeBytes counts headers as free space while size() does not: heap 0 reports 16 here,
  // though its one free block holds 8 data bytes.
  EXPECT_EQ(Mem_GetFreeBytes(0), 16);
  EXPECT_EQ(Mem_GetFreeBytes(1), static_cast<int32_t>(kHeap1Size));
  // The mark is 98 percent of heap 1, cut to a whole number: 4194288 x 0.98 = 4110402.24.
  EXPECT_EQ(MemLowMark, 4110402);
  EXPECT_EQ(MemLowFlag, 0);
}

TEST_F(Memory, PublicBlocksHaveAFourByteHeaderAndAnEightByteMinimum) {
  // Sizes are rounded up to a multiple of 4, with 8 as the floor. A request of 9 becomes 12; the
  // block beneath holds 12 - 4 = 8 data bytes, and with its 8-byte header it takes 16 bytes of the
  // heap, 4 more than the public size.
  struct Case {
    int32_t request, allocSize, heapBytes;
  } cases[] = {{-5, 8, 12}, {0, 8, 12}, {1, 8, 12}, {2, 8, 12}, {3, 8, 12}, {4, 8, 12},
               {5, 8, 12},  {8, 8, 12}, {9, 12, 16}, {12, 12, 16}, {100, 100, 104}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    Mem_InitHeaps();
    uint8_t* p = static_cast<uint8_t*>(Mem_Alloc(c.request, 1, 1, nullptr));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Mem_GetAllocSize(p), c.allocSize);
    EXPECT_EQ(Mem_GetBlockSize(p + 4), c.allocSize - 4);
    EXPECT_EQ(MemBytesInUse[1], c.heapBytes);
    EXPECT_EQ(Header(p + 4)->heap(), 1);
    // The fill is checked from p itself, so it also covers the last 4 bytes of the block header,
    // which belong to the caller while the block is in use.
    EXPECT_TRUE(AllBytes(p, 0x33, c.allocSize)) << "fresh blocks read as 0x33";
    Mem_Free(p);
    EXPECT_EQ(MemBytesInUse[1], 0);
    EXPECT_EQ(FreeBlocks().size(), 1u);
  }
  EXPECT_EQ(Log().find("ASSERT!"), std::string::npos);
}

// A hole of 100 data bytes at the bottom of heap 1 and one just below the top, each held
// in place by small blocks; then one request of each direction.
TEST_F(Memory, ExactFitIsHandedOutWholeAndTwelveMoreIsSplit) {
  // A hole is split only if what remains can hold a header and at least one word. For the 100-byte
  // hole, 88 leaves 100 - 88 - 8 = 4 data bytes and is split, while 92 would leave 0 and gets the
  // whole hole. A request of 89 is first rounded to 92, so it is not split either.
  struct Case {
    int direction;
    int32_t request;
    uint32_t dataSize;  // of the block handed out
    bool split;
  } cases[] = {{1, 100, 100, false}, {1, 96, 100, false}, {1, 92, 100, false}, {1, 88, 88, true},
               {1, 4, 4, true},      {0, 100, 100, false}, {0, 92, 100, false}, {0, 89, 100, false},
               {0, 88, 88, true},    {0, 4, 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << c.direction << " request " << c.request);
    Mem_InitHeaps();
    void* low = Mem_New(100, 1, 1, nullptr);
    // The small blocks keep the two holes from merging with the large free block between them once
    // low and high are deleted, which gives the three free blocks asserted below.
    Mem_New(4, 1, 1, nullptr);
    Mem_NewHigh(4);
    void* high = Mem_NewHigh(100);
    Mem_NewHigh(4);
    void* hole = c.direction == 1 ? low : high;
    Mem_Delete(low);
    Mem_Delete(high);
    int32_t before = MemBytesInUse[1];
    size_t freeCount = FreeBlocks().size();
    ASSERT_EQ(freeCount, 3u);

    uint8_t* p = static_cast<uint8_t*>(Mem_New(c.request, c.direction, 1, nullptr));
    EXPECT_EQ(Mem_GetBlockSize(p), static_cast<int32_t>(c.dataSize));
    // The bytes in use grow by the size handed out, not the size asked for: a request of 92 that
    // takes the whole hole adds 108.
    EXPECT_EQ(MemBytesInUse[1], before + static_cast<int32_t>(c.dataSize) + 8);
    EXPECT_EQ(FreeBlocks().size(), c.split ? freeCount : freeCount - 1);
    uint8_t* holeEnd = static_cast<uint8_t*>(hole) + 100;
    if (c.direction == 1) {
      EXPECT_EQ(p, hole) << "first fit from the bottom";
      // A bottom-up split leaves the rest above the new block, so the free block gets a new header
      // at p + dataSize and stays first in the list.
      if (c.split) { EXPECT_EQ(FreeBlocks()[0], std::make_pair(Off(p + c.dataSize + 8), 100 - c.dataSize - 8)); }
    } else {
      EXPECT_EQ(p + c.dataSize, holeEnd) << "carved from the top of the highest fitting hole";
      // A top-down split leaves the rest below the new block, so the free block keeps the hole's
      // old header and only shrinks. It remains third, behind the low hole and the large block.
      if (c.split) { EXPECT_EQ(FreeBlocks()[2], std::make_pair(Off(hole), 100 - c.dataSize - 8)); }
    }
    // Only the request rounded up to a word is checked for the fill, even where the block handed
    // out is larger.
    EXPECT_TRUE(AllBytes(p, 0x33, (c.request + 3) & ~3));
  }
}

TEST_F(Memory, FreeingBetweenTwoFreeBlocksLeavesOneCoveringAllThree) {
  // Each order of freeing the three touching blocks ends in one free block.
  int orders[][3] = {{0, 2, 1}, {1, 0, 2}, {2, 1, 0}, {0, 1, 2}};
  for (auto& order : orders) {
    Mem_InitHeaps();
    void* blocks[3] = {Mem_New(40, 1, 1, nullptr), Mem_New(48, 1, 1, nullptr), Mem_New(56, 1, 1, nullptr)};
    void* keep = Mem_New(4, 1, 1, nullptr);
    for (int i : order) Mem_Delete(blocks[i]);
    auto list = FreeBlocks();
    ASSERT_EQ(list.size(), 2u);
    // Two of the three headers turn into data when the blocks merge, hence the extra 16: 40 + 48 +
    // 56 + 16 = 160.
    EXPECT_EQ(list[0], std::make_pair(0u, 40u + 48u + 56u + 16u));
    // What remains is the keep block, 4 data bytes and its header. It separates the merged block
    // from the rest of the heap until it is deleted too.
    EXPECT_EQ(MemBytesInUse[1], 12);
    Mem_Delete(keep);
    EXPECT_EQ(FreeBlocks(), (std::vector<std::pair<uint32_t, uint32_t>>{{0, kHeap1Size - 8}}));
    EXPECT_EQ(Mem_GetFreeBytes(1), static_cast<int32_t>(kHeap1Size));
  }
}

TEST_F(Memory, ShrinkCutsOnlyWhenMoreThanEightBytesGo) {
  // The tail needs its own 8-byte header and at least 4 data bytes. Going from 100 to 92 frees
  // only 8 bytes, so nothing changes; going to 88 frees 12 and leaves a free block of 4. Sizes
  // under 8 stop at the public minimum of 8.
  struct Case {
    int32_t newAllocSize, allocSizeAfter;
  } cases[] = {{100, 100}, {96, 100}, {92, 100}, {88, 88}, {52, 52}, {8, 8}, {4, 8}, {1, 8}};
  for (bool guarded : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.newAllocSize << (guarded ? " guarded" : " free above"));
      Mem_InitHeaps();
      void* p = Mem_Alloc(100, 1, 1, nullptr);
      // A live block right above p keeps the cut tail on its own. Without it the tail touches the
      // free rest of the heap and must merge with it.
      if (guarded) Mem_Alloc(8, 1, 1, nullptr);
      int32_t before = MemBytesInUse[1];
      auto freeBefore = FreeBlocks();
      Mem_ShrinkAlloc(p, c.newAllocSize);
      EXPECT_EQ(Mem_GetAllocSize(p), c.allocSizeAfter);
      EXPECT_EQ(MemBytesInUse[1], before - (100 - c.allocSizeAfter));
      auto list = FreeBlocks();
      // The tail's header begins where the shortened data ends. The public size includes 4 bytes
      // of the block header, hence the - 4: shrinking the lowest block to 88 puts the tail at 0 +
      // 8 + 84 = 92.
      uint32_t tailOff = Off(Bytes(p) + 4) + 8 + c.allocSizeAfter - 4;
      if (c.allocSizeAfter == 100) {
        EXPECT_EQ(list, freeBefore);
      } else if (guarded) {
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0], std::make_pair(tailOff, static_cast<uint32_t>(100 - c.allocSizeAfter - 8)));
      } else {
        // The tail merges with the free rest of the heap.
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].first, tailOff);
        EXPECT_EQ(Mem_GetFreeBytes(1), static_cast<int32_t>(kHeap1Size) - MemBytesInUse[1]);
        EXPECT_EQ(list[0].second, kHeap1Size - tailOff - 8);
      }
    }
  }
  EXPECT_EQ(Log().find("ASSERT!"), std::string::npos);
}

TEST_F(Memory, LowFlagFollowsNinetyEightPercentOfHeapOne) {
  // Bytes in use move in steps of 4, the mark is 4110402: 4110400 is below, 4110404 above.
  void* big = Mem_New(4110400 - 12 - 8, 1, 1, nullptr);
  void* a = Mem_New(4, 1, 1, nullptr);
  EXPECT_EQ(MemBytesInUse[1], 4110400);
  EXPECT_EQ(MemLowFlag, 0);
  void* b = Mem_New(4, 1, 1, nullptr);
  EXPECT_EQ(MemLowFlag, 1);
  Mem_Delete(b);
  EXPECT_EQ(MemLowFlag, 0);
  void* c = Mem_NewHigh(4);
  EXPECT_EQ(MemLowFlag, 1) << "top-down requests count too";
  // Twelve bytes is the smallest cut that takes effect, and it outweighs the 12 that c added: the
  // total drops from 4110412 back to 4110400, under the mark.
  Mem_Shrink(big, 4110400 - 12 - 8 - 12);
  EXPECT_EQ(MemLowFlag, 0) << "a shrink can bring it back under";
  Mem_Delete(a);
  Mem_Delete(c);
  Mem_Delete(big);
  EXPECT_EQ(MemBytesInUse[1], 0);
  EXPECT_EQ(MemLowFlag, 0);
}

TEST_F(Memory, TopDownTakesTheHighestFittingBlock) {
  // Layout from the bottom: [hole 200][guard][large free][guard][hole 200][guard].
  void* low = Mem_New(200, 1, 1, nullptr);
  Mem_New(4, 1, 1, nullptr);
  // The first top-down block ends exactly at the top of the heap, and the later ones stack
  // downwards below it.
  void* top = Mem_NewHigh(4);
  void* high = Mem_NewHigh(200);
  void* guard = Mem_NewHigh(4);
  EXPECT_EQ(Bytes(top) + 4, HEAPTOP[1]);
  EXPECT_GT(Bytes(top), Bytes(high));
  Mem_Delete(low);
  Mem_Delete(high);

  uint8_t* small = static_cast<uint8_t*>(Mem_NewHigh(50));
  // The request of 50 is rounded to 52 and placed at the upper end of the hole, so both end at the
  // same address.
  EXPECT_EQ(small + 52, Bytes(high) + 200) << "the high hole, though the others fit too";
  // Neither 200-byte hole can hold 300, so the search must settle on the large block in the
  // middle. Its end touches the guard's header, which lies 8 bytes before guard.
  uint8_t* medium = static_cast<uint8_t*>(Mem_New(300, 0, 0, nullptr));
  EXPECT_EQ(medium + 300 + 8, Bytes(guard)) << "the large block, just below the guard";
  uint8_t* lowest = static_cast<uint8_t*>(Mem_New(50, 1, 0, nullptr));
  EXPECT_EQ(lowest, Bytes(low)) << "bottom-up takes the lowest";
}

TEST_F(Memory, BadArgumentsAreAssertedAndLogged) {
  int32_t outside[4] = {};
  // Each row names the text that must reach the log and the call that causes it. With
  // changesNothing set, heap 1 must afterwards be entirely free again, in one block; the other
  // rows leave a live block behind or damage a header on purpose.
  struct Case {
    const char* message;
    std::function<void()> action;
    bool changesNothing;
  } cases[] = {
      {"Zero size sent to Mem_New", [] { EXPECT_NE(Mem_New(0, 1, 1, nullptr), nullptr); }, false},
      {"size exceeds 28 bit range", [] { EXPECT_EQ(Mem_New(1 << 28, 1, 0, nullptr), nullptr); }, true},
      {"size exceeds 28 bit range", [] { EXPECT_EQ(Mem_New(-8, 1, 0, nullptr), nullptr); }, true},
      {"NULL pointer sent to Mem_Delete", [] { Mem_Delete(nullptr); }, true},
      {"NULL pointer sent to Mem_Delete", [] { Mem_Free(nullptr); }, true},
      {"Invalid pointer sent to Mem_Delete",
       [] {
         void* p = Mem_New(16, 1, 1, nullptr);
         // A header packs the data size into the upper 28 bits and the heap number into the lower
         // 4. Heap 5 does not exist, so the delete is refused and the block's 16 + 8 bytes stay
         // counted.
         Header(p)->sizeAndHeap = (16 << 4) | 5;
         Mem_Delete(p);
         EXPECT_EQ(MemBytesInUse[1], 24);
       },
       false},
      {"Invalid pointer sent to Mem_Delete",
       [] {
         void* p = Mem_New(16, 1, 1, nullptr);
         Mem_Delete(p);
         // The first delete already merged the block into the free rest of the heap. The second
         // one must be refused, or the bytes in use would be subtracted twice.
         Mem_Delete(p);
       },
       true},
      {"Invalid pointer sent to Mem_Delete", [&outside] { Mem_Delete(&outside[2]); }, true},
      {"Invalid pointer sent to Mem_Delete",
       [] {
         // A header that claims heap 1 but would reach past the end of the heap.
         uint8_t* p = HEAPTOP[1] - 16;
         // The forged header claims 64 data bytes where only 16 remain before the top. It is
         // written into free space, so no live block is damaged.
         reinterpret_cast<MemBlock*>(p - 8)->sizeAndHeap = (64 << 4) | 1;
         Mem_Delete(p);
         EXPECT_EQ(FreeBlocks().size(), 1u);
       },
       true},
      {"Invalid pointer sent to Mem_GetBlockSize",
       [] {
         void* p = Mem_New(16, 1, 1, nullptr);
         Header(p)->sizeAndHeap = (16 << 4) | 0xE;
         Mem_GetBlockSize(p);
       },
       false},
      {"Illegal newsize 200 sent to Mem_Shrink",
       [] {
         void* p = Mem_New(100, 1, 1, nullptr);
         Mem_Shrink(p, 200);
         EXPECT_EQ(Mem_GetBlockSize(p), 100);
       },
       false},
      {"Illegal newsize -4 sent to Mem_Shrink",
       [] {
         void* p = Mem_New(100, 1, 1, nullptr);
         Mem_Shrink(p, -4);
         EXPECT_EQ(Mem_GetBlockSize(p), 100);
       },
       false},
      {"newsize 50 not lword aligned",
       [] {
         void* p = Mem_New(100, 1, 1, nullptr);
         Mem_Shrink(p, 50);
         EXPECT_EQ(Mem_GetBlockSize(p), 52) << "cut at the next word, keeping what was asked";
         // The tail starts after the rounded 52 bytes, so the two bytes beyond the requested 50
         // stay with the block.
         EXPECT_EQ(FreeBlocks()[0].first, Off(p) + 8 + 52);
       },
       false},
      {"Corrupt block header, parent heap (3) out of range",
       [] {
         void* p = Mem_New(100, 1, 1, nullptr);
         // The heap number is overwritten while the size stays right, so only the heap check can
         // stop this shrink. Size and bytes in use must stay at 100 and 108.
         Header(p)->sizeAndHeap = (100 << 4) | 3;
         Mem_Shrink(p, 40);
         EXPECT_EQ(Header(p)->size(), 100u);
         EXPECT_EQ(MemBytesInUse[1], 108);
       },
       false},
      {"Illegal number of bytes (-1) to swap in Mem_Swap",
       [] {
         uint8_t a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
         Mem_Swap(a, b, -1);
         EXPECT_EQ(a[0], 1);
       },
       true},
      {"Illegal number of bytes (1500000) to swap in Mem_Swap",
       [] {
         void* a = Mem_Alloc(1500000, 1, 1, nullptr);
         void* b = Mem_Alloc(1500000, 1, 1, nullptr);
         memset(a, 1, 1500000);
         memset(b, 2, 1500000);
         // A count this large is reported but still carried out, unlike the negative count above,
         // which leaves both buffers alone.
         Mem_Swap(a, b, 1500000);
         EXPECT_TRUE(AllBytes(a, 2, 1500000)) << "swapped anyway";
         EXPECT_TRUE(AllBytes(b, 1, 1500000));
       },
       false},
      {"unhandled placement new case",
       [] {
         void* p = Mem_Alloc(32, 1, 1, HEAPBOT[1] + 1000);
         // The address asked for is not honoured: the block comes from the bottom of the empty
         // heap, at offset 0.
         EXPECT_EQ(Off(Bytes(p) + 4), 0u) << "an ordinary block instead";
       },
       false},
      {"Invalid heap 2 sent to Mem_GetFreeBytes", [] { EXPECT_EQ(Mem_GetFreeBytes(2), 0); }, true},
      {"Pointer", [] {
         PoolOffset<int> offset;
         // The address just past the end of the pool is already out of range, so the link is
         // stored as null.
         offset.set(reinterpret_cast<int*>(MemoryPool + MEM_POOL_SIZE));
         EXPECT_TRUE(offset.null());
       },
       true},
      {"Bad values for HEAPBOT and HEAPTOP",
       [] {
         // Eight bytes would hold a header and no data, so heap 0 gets no free list at all. The
         // proper top is put back before the checks that follow the action.
         HEAPTOP[0] = HEAPBOT[0] + 8;
         Mem_InitHeaps();
         EXPECT_EQ(MemFreeList[0], nullptr);
         EXPECT_EQ(FreeBlocks().size(), 1u) << "heap 1 is still set up";
         HEAPTOP[0] = HEAPBOT[0] + 16;
         Mem_InitHeaps();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Splitting again wipes whatever the previous row left behind, including damaged headers. It
    // also writes to the log, so the log's length is taken only afterwards.
    Init_SplitHeaps(16);
    size_t logged = Log().size();
    c.action();
    std::string added = Log().substr(logged);
    EXPECT_NE(added.find(std::string("ASSERT!: ")), std::string::npos) << added;
    EXPECT_NE(added.find(std::string(":\t") + c.message), std::string::npos) << added;
    if (c.changesNothing) {
      EXPECT_EQ(MemBytesInUse[1], 0);
      EXPECT_EQ(FreeBlocks(), (std::vector<std::pair<uint32_t, uint32_t>>{{0, kHeap1Size - 8}}));
    }
  }
}

TEST_F(Memory, NonFatalBottomUpFailureGivesNull) {
  void* keep = Mem_New(4000000, 1, 1, nullptr);
  auto list = FreeBlocks();
  // After the 4000000-byte block, 4194288 - 4000008 = 194280 bytes are left, too few for 200000.
  // With direction 1 and the third argument 0, the failure is an ordinary null result that leaves
  // the free list and the log's assert count untouched.
  EXPECT_EQ(Mem_New(200000, 1, 0, nullptr), nullptr);
  EXPECT_EQ(Mem_Alloc(200000, 1, 0, nullptr), nullptr);
  EXPECT_EQ(FreeBlocks(), list);
  EXPECT_EQ(MemBytesInUse[1], 4000008);
  Mem_Delete(keep);
  EXPECT_EQ(Log().find("ASSERT!"), std::string::npos);
}

using MemoryDeathTest = Memory;

TEST_F(MemoryDeathTest, ExhaustedMemoryStopsTheProgram) {
  // Running out of memory ends the process, except for a bottom-up request without the fatal flag.
  // Top-down requests stop it whatever the flag says, and objects are allocated top-down.
  struct Case {
    const char* what;
    std::function<void()> request;
  } cases[] = {
      {"bottom-up with the fatal flag", [] { Mem_New(5000000, 1, 1, nullptr); }},
      {"top-down without the fatal flag", [] { Mem_New(5000000, 0, 0, nullptr); }},
      {"top-down", [] { Mem_NewHigh(kHeap1Size); }},
      {"public block", [] { Mem_Alloc(kHeap1Size, 0, 0, nullptr); }},
      {"object", [] {
         struct Huge : CBase {
           uint8_t bytes[5000000];
         };
         new Huge;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // EXPECT_EXIT runs the statement in a child process, so the heap filled there does not carry
    // over to the next row. A request that returned would reach _Exit(0), and that exit code fails
    // the test.
    EXPECT_EXIT(
        {
          Mem_NewHigh(kHeap1Size - 8 - 16);  // leaves one 8-byte hole: nothing bigger fits
          c.request();
          fprintf(stderr, "went on after the stop\n");
          std::_Exit(0);
        },
        testing::ExitedWithCode(EXIT_FAILURE), "Mem_OutOfMemory: out of memory, the game stops");
  }
  std::string log = Log();
  // The 16 free bytes are the 8-byte hole left by the filling block plus its header.
  EXPECT_NE(log.find("Mem_New: no free block of 5000000 bytes in heap 1 (16 bytes free)\n"
                     "Mem_OutOfMemory: out of memory, the game stops\n"),
            std::string::npos)
      << log;
}

// The members have mixed sizes so that the zero fill is checked across uneven fields. The
// destructor counts its calls, which shows whether deleting through a CBase pointer reaches the
// derived class.
struct Counted : CBase {
  static int destroyed;
  int32_t a;
  int16_t b;
  uint8_t c[13];
  ~Counted() override { destroyed++; }
};
int Counted::destroyed = 0;

TEST_F(Memory, ObjectsAreZeroFilledFromTheTopAndFreedByTheirDestructor) {
  // Leave 0x33 where the object will go, so that the zero fill shows.
  void* stale = Mem_NewHigh(sizeof(Counted) + 4);
  Mem_Delete(stale);
  void* data = Mem_New(64, 1, 1, nullptr);

  int32_t before = MemBytesInUse[1];
  Counted* object = new Counted;
  // Objects are 8-byte aligned inside a block from the top that is 8 bytes larger.
  const int32_t blockBytes = static_cast<int32_t>(((sizeof(Counted) + 8 + 3) & ~size_t{3}) + 4);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % 8, 0u);
  EXPECT_GT(reinterpret_cast<uint8_t*>(object), Bytes(data));
  EXPECT_EQ(MemBytesInUse[1] - before, blockBytes);
  EXPECT_LE(reinterpret_cast<uint8_t*>(object) + sizeof(Counted), HEAPTOP[1]);
  // Alignment may leave a gap above the object, but at most the 8 extra bytes of the block.
  EXPECT_GE(reinterpret_cast<uint8_t*>(object) + sizeof(Counted) + 8, HEAPTOP[1]);
  EXPECT_EQ(object->a, 0);
  EXPECT_EQ(object->b, 0);
  EXPECT_TRUE(AllBytes(object->c, 0, sizeof(object->c)));
  int32_t used = MemBytesInUse[1];

  CBase* base = object;
  delete base;
  EXPECT_EQ(Counted::destroyed, 1);
  // The bytes in use must fall by the whole block, alignment bytes included, not just by the
  // object's size.
  EXPECT_EQ(MemBytesInUse[1], used - blockBytes);
  // Unlike Mem_Delete, the object delete accepts null silently; the log check at the end depends
  // on that.
  CBase::operator delete(nullptr);
  Mem_Delete(data);
  EXPECT_EQ(MemBytesInUse[1], 0);
  EXPECT_EQ(Log().find("ASSERT!"), std::string::npos);
}

TEST_F(Memory, CopyAndSwapMoveEveryByte) {
  // Counts from 0 to 11 combined with four source offsets cover the empty case, whole words and
  // leftover bytes at each alignment. The highest byte touched is 3 + 10 = 13, well inside the
  // 24-byte arrays.
  for (int32_t count = 0; count <= 11; count++) {
    for (int shift = 0; shift < 4; shift++) {
      SCOPED_TRACE(testing::Message() << count << " bytes at +" << shift);
      uint8_t a[24], b[24], expectA[24], expectB[24];
      for (int i = 0; i < 24; i++) {
        a[i] = static_cast<uint8_t>(i + 1);
        b[i] = static_cast<uint8_t>(100 + i);
      }
      memcpy(expectA, a, 24);
      memcpy(expectB, b, 24);
      memcpy(expectB + 1, a + shift, count);
      Mem_Copy(b + 1, a + shift, count);
      // Comparing all 24 bytes also catches a write before or after the requested range.
      EXPECT_EQ(0, memcmp(b, expectB, 24));

      // The copy changed b, so both expectations are taken afresh before the swap.
      memcpy(expectA, a, 24);
      memcpy(expectB, b, 24);
      memcpy(expectA + shift, b + 3, count);
      memcpy(expectB + 3, a + shift, count);
      Mem_Swap(a + shift, b + 3, count);
      EXPECT_EQ(0, memcmp(a, expectA, 24));
      EXPECT_EQ(0, memcmp(b, expectB, 24));
    }
  }
  EXPECT_EQ(Mem_InitHook(), 0);
  Mem_AllocHook();
  Mem_ScreenExitHook();
  EXPECT_EQ(Log().find("ASSERT!"), std::string::npos);
}

TEST_F(Memory, PoolOffsetStoresPoolPointersInThirtyTwoBits) {
  struct Record {
    uint32_t word;
    PoolOffset<Record> link;
  };
  // The link must stay 4 bytes wide whatever the size of a pointer, so that a block header of size
  // and link fits in 8 bytes.
  static_assert(sizeof(Record) == 8);
  Record* a = static_cast<Record*>(Mem_Alloc(sizeof(Record), 1, 1, nullptr));
  Record* b = static_cast<Record*>(Mem_Alloc(sizeof(Record), 0, 1, nullptr));
  memset(a, 0, sizeof(Record));
  EXPECT_TRUE(a->link.null()) << "zeroed memory holds null";
  EXPECT_EQ(a->link.get(), nullptr);
  a->link.set(b);
  EXPECT_EQ(a->link.get(), b);
  EXPECT_EQ(a->link.raw(), static_cast<uint32_t>(reinterpret_cast<uint8_t*>(b) - MemoryPool));
  a->link.setNull();
  EXPECT_TRUE(a->link.null());
  a->link.set(nullptr);
  EXPECT_EQ(a->link.get(), nullptr);
  EXPECT_EQ(Log().find("ASSERT!"), std::string::npos);
}

// A reference model of heap 1 kept in ordered maps, offsets from HEAPBOT[1]: the same
// first-fit / highest-fit / merge rules, stated over intervals.
struct HeapModel {
  std::map<uint32_t, uint32_t> free{{0, kHeap1Size - 8}};  // header offset -> data size
  int32_t inUse = 0;

  // Adds a free interval and merges it with touching neighbours, the lower one first. With 40
  // bytes free at 0, adding 48 at offset 48 gives one block of 96 at 0, since the second header
  // becomes data. The upper iterator stays valid because erasing another map entry does not affect
  // it.
  void Insert(uint32_t off, uint32_t size) {
    auto upper = free.upper_bound(off);
    if (upper != free.begin()) {
      auto lower = std::prev(upper);
      if (lower->first + 8 + lower->second == off) {
        lower->second += size + 8;
        off = lower->first;
        size = lower->second;
        free.erase(lower);
      }
    }
    if (upper != free.end() && off + 8 + size == upper->first) {
      size += upper->second + 8;
      free.erase(upper);
    }
    free[off] = size;
  }
  // Returns the header offset and data size of the new block, or false when nothing fits.
  bool Alloc(uint32_t size, bool bottomUp, uint32_t* off, uint32_t* dataSize) {
    auto pick = free.end();
    // Bottom-up stops at the first fit. Top-down keeps looking, so the last match, the highest
    // one, wins.
    for (auto it = free.begin(); it != free.end(); ++it) {
      if (it->second >= size) {
        pick = it;
        if (bottomUp) break;
      }
    }
    if (pick == free.end()) return false;
    uint32_t at = pick->first, found = pick->second;
    // Split only when the rest has room for a header and some data; otherwise the whole block goes
    // out and dataSize exceeds the request.
    if (found > size + 8) {
      if (bottomUp) {
        free.erase(pick);
        free[at + 8 + size] = found - size - 8;
        *off = at;
      } else {
        // The rest keeps its offset, so only the size changes. The bottom-up branch must erase and
        // insert again because there the key moves.
        pick->second = found - size - 8;
        *off = at + 8 + pick->second;
      }
      *dataSize = size;
    } else {
      free.erase(pick);
      *off = at;
      *dataSize = found;
    }
    inUse += *dataSize + 8;
    return true;
  }
};

// One allocated block as the test expects it. The tag is written over all its data, so that an
// overwrite by a neighbour shows up later.
struct Live {
  uint32_t dataSize;
  uint8_t tag;
  bool pub;  // from Mem_Alloc
};

// Returns void because the ASSERT macros need that; callers wrap it in ASSERT_NO_FATAL_FAILURE to
// stop as well. Comparing the contents reads every live byte, so it is optional.
void CheckAgainstModel(const HeapModel& model, const std::map<uint32_t, Live>& live, bool contents) {
  // The free list is the model's, in address order, with no two free blocks touching.
  auto list = FreeBlocks();
  ASSERT_EQ(list.size(), model.free.size());
  size_t i = 0;
  for (auto& [off, size] : model.free) {
    ASSERT_EQ(list[i], std::make_pair(off, size)) << "free block " << i;
    if (i > 0) { ASSERT_LT(list[i - 1].first + 8 + list[i - 1].second, list[i].first); }
    i++;
  }
  ASSERT_EQ(MemBytesInUse[1], model.inUse);
  ASSERT_EQ(MemLowFlag, model.inUse >= MemLowMark ? 1 : 0);
  // Walking the headers from the bottom meets every live block and every free block in turn
  // and ends exactly at the top: nothing overlaps and nothing is lost.
  uint32_t pos = 0;
  auto nextFree = model.free.begin();
  auto nextLive = live.begin();
  int32_t used = 0;
  while (pos < kHeap1Size) {
    MemBlock* block = reinterpret_cast<MemBlock*>(HEAPBOT[1] + pos);
    if (nextFree != model.free.end() && nextFree->first == pos) {
      ASSERT_EQ(block->size(), nextFree->second);
      ++nextFree;
    } else {
      ASSERT_TRUE(nextLive != live.end() && nextLive->first == pos) << "stray block at " << pos;
      ASSERT_EQ(block->heap(), 1);
      ASSERT_EQ(block->size(), nextLive->second.dataSize);
      if (contents) {
        ASSERT_TRUE(AllBytes(block->data(), nextLive->second.tag, block->size()))
            << "block at " << pos << " was overwritten";
      }
      used += block->size() + 8;
      ++nextLive;
    }
    // Each step moves at least 8 bytes, so the walk ends even if a header holds size 0; a wrong
    // size makes the next offset match neither map.
    pos += 8 + block->size();
  }
  ASSERT_EQ(pos, kHeap1Size);
  ASSERT_EQ(nextLive, live.end());
  ASSERT_EQ(used, model.inUse);
}

// Mostly small blocks: 60 percent up to 64 bytes, 30 percent up to 2048, 8 percent up to 65536,
// and the rest from 100000 to 499999 to put pressure on the heap.
uint32_t RandomSize(std::mt19937& rng) {
  uint32_t r = rng() % 100;
  if (r < 60) return 1 + rng() % 64;
  if (r < 90) return 1 + rng() % 2048;
  if (r < 98) return 1 + rng() % 65536;
  return 100000 + rng() % 400000;
}

TEST_F(Memory, RandomSequenceMatchesTheModel) {
  // The fixed seed makes a failing step repeatable.
  std::mt19937 rng(20261218);
  HeapModel model;
  std::map<uint32_t, Live> live;  // header offset -> block
  uint8_t nextTag = 1;
  int nulls = 0, shrinks = 0, highs = 0, low = 0;
  for (int step = 0; step < 20000; step++) {
    // Mostly balanced churn, with a phase now and then that fills the holes.
    bool filling = step % 4000 >= 3000 && step % 4000 < 3300 && !model.free.empty();
    uint32_t op = rng() % 100;
    // Normally 45 percent allocate, 40 percent free and 15 percent shrink. While filling,
    // allocations rise to 70 percent at the expense of frees. An empty heap forces an allocation,
    // since the other branches pick a live block.
    if (op < (filling ? 70u : 45u) || live.empty()) {
      // Allocate, through either interface, in either direction.
      bool pub = rng() % 2;
      bool bottomUp = rng() % 3 != 0;
      int32_t request = static_cast<int32_t>(RandomSize(rng));
      if (filling) {
        // Fill a random hole almost exactly, to drive the heap to its low mark.
        auto hole = std::next(model.free.begin(), rng() % model.free.size());
        // The request falls up to 23 bytes short of the hole, which reaches both sides of the
        // split limit.
        request = std::max<int32_t>(1, static_cast<int32_t>(hole->second) - static_cast<int32_t>(rng() % 24));
      }
      // Repeats the allocator's rounding. A public request of 9 gives 9 - 4 = 5, rounded to 8 data
      // bytes.
      uint32_t coreSize = pub ? ((request <= 4 ? 8 : request) - 4 + 3) & ~3u : (request + 3) & ~3u;
      uint32_t off = 0, dataSize = 0;
      // The outcome is predicted on a copy before the real call and adopted only once the heap has
      // returned a block.
      HeapModel trial = model;
      bool fits = trial.Alloc(coreSize, bottomUp, &off, &dataSize);
      if (!fits && !bottomUp) continue;  // a top-down failure stops the program
      uint8_t* data;
      if (pub) {
        uint8_t* p = static_cast<uint8_t*>(Mem_Alloc(request, bottomUp ? 1 : 0, 0, nullptr));
        data = p ? p + 4 : nullptr;
      } else {
        data = static_cast<uint8_t*>(Mem_New(request, bottomUp ? 1 : 0, 0, nullptr));
      }
      if (!fits) {
        ASSERT_EQ(data, nullptr);
        nulls++;
      } else {
        ASSERT_NE(data, nullptr);
        model = trial;
        ASSERT_EQ(Off(data), off) << "step " << step;
        ASSERT_EQ(Mem_GetBlockSize(data), static_cast<int32_t>(dataSize));
        ASSERT_TRUE(AllBytes(data, 0x33, coreSize));
        uint8_t tag = nextTag++;
        // The tag wraps after 255 and skips 0, so zeroed memory never passes for a block's own
        // contents.
        if (nextTag == 0) nextTag = 1;
        memset(data, tag, dataSize);
        live[off] = {dataSize, tag, pub};
        highs += !bottomUp;
      }
    } else if (op < 85) {
      auto it = std::next(live.begin(), rng() % live.size());
      uint8_t* data = HEAPBOT[1] + it->first + 8;
      if (it->second.pub)
        Mem_Free(data - 4);
      else
        Mem_Delete(data);
      model.inUse -= it->second.dataSize + 8;
      model.Insert(it->first, it->second.dataSize);
      live.erase(it);
    } else {
      auto it = std::next(live.begin(), rng() % live.size());
      uint8_t* data = HEAPBOT[1] + it->first + 8;
      uint32_t old = it->second.dataSize;
      // A multiple of 4 between 4 and the old size. It may equal the old size, which must change
      // nothing.
      uint32_t newSize = 4 * (1 + rng() % (old / 4));
      if (it->second.pub)
        Mem_ShrinkAlloc(data - 4, static_cast<int32_t>(newSize + 4));
      else
        Mem_Shrink(data, static_cast<int32_t>(newSize));
      if (newSize + 8 < old) {
        it->second.dataSize = newSize;
        model.inUse -= old - newSize;
        // The tail's header takes 8 of the freed bytes: cutting 100 to 88 inserts a free block of
        // 4, which Insert merges with a free neighbour above.
        model.Insert(it->first + 8 + newSize, old - newSize - 8);
        shrinks++;
      }
    }
    if (step % 4 == 0) {
      // The structure is compared every fourth step and the contents every 500th, which is itself
      // a multiple of 4 and so is never skipped by the outer test.
      ASSERT_NO_FATAL_FAILURE(CheckAgainstModel(model, live, step % 500 == 0)) << "step " << step;
    }
    low += MemLowFlag;
  }
  ASSERT_NO_FATAL_FAILURE(CheckAgainstModel(model, live, true));
  // The sequence reached the interesting states.
  EXPECT_GT(nulls, 0);
  // These minimums fail the test if a change in sizes or odds stops the sequence from exercising
  // these paths.
  EXPECT_GT(shrinks, 100);
  EXPECT_GT(highs, 1000);
  EXPECT_GT(low, 0);
  printf("%d steps with the low flag on, %d null results, %d cuts, %d top-down blocks\n", low, nulls, shrinks, highs);
  EXPECT_EQ(Log().find("ASSERT!"), std::string::npos);
}

}  // namespace
