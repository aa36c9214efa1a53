#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Pc/d3dpoly.h"
#include "core/init.h"
#include "core/memory.h"
#include "render/ordertable.h"
#include "tests/support/primscene.h"
#include "tests/support/testsupport.h"

namespace {

using qvtest::Head;

// Records drawn by the walk, by their red byte.
std::vector<int>& Drawn = qvtest::DrawnReds;

// A pool with a table and a primitive area carved from it by hand.
class OrderTable : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;  // the working folder, so the log lands here

  void SetUp() override {
    Mem_CreatePool();
    D3dpoly_Init();
    D3dpolyHandlers[PRIM_FLAT_TRI] = qvtest::RecordRed;
    Drawn.clear();
    table = reinterpret_cast<SOTEntry*>(MemoryPool + 1024);
    area = MemoryPool + 256 * 1024;
    pNextPrim = area;
    GPolyBufferEnd = area + 64 * 1024 - PRIM_MAX_RECORD_SIZE;
  }
  void TearDown() override { Mem_DestroyPool(); }

  SPrimFlatTri* Tri(int id) {
    SPrimFlatTri* p = Prim_Alloc<SPrimFlatTri>();
    *p = {};
    p->hdr.r = static_cast<uint8_t>(id);
    p->hdr.code = PRIM_FLAT_TRI;
    p->depth = 1.0f;
    return p;
  }

  SOTEntry* table;
  uint8_t* area;
};

TEST_F(OrderTable, ClearLinksEachEntryToThePreviousAndEntryZeroToNothing) {
  SOTEntry* end = D3dpoly_ClearOTagR(table, 10);
  EXPECT_EQ(end, table + 10);
  EXPECT_TRUE(table[0].link.null());
  for (int i = 0; i < 10; i++) {
    EXPECT_EQ(table[i].zero, 0u);
    if (i) {
      EXPECT_EQ(table[i].link.get(), Head(&table[i - 1])) << i;
    }
  }
  // Nothing linked: the walk from the last entry draws nothing and ends after entry 0.
  D3dpoly_DrawOTag(&table[9]);
  EXPECT_TRUE(Drawn.empty());
}

TEST_F(OrderTable, WalkGoesFromTheBackEntryToEntryZeroAndLaterLinksComeFirst) {
  // Two players: 2 x 4096 + 2 entries; viewport 1's view table is drawn before viewport 0's.
  const int count = 2 * 4096 + 2;
  D3dpoly_ClearOTagR(table, count);
  Prim_Link(&table[2 + 10], Tri(1));         // viewport 0, view index 10
  Prim_Link(&table[4098 + 4095], Tri(2));    // viewport 1, its back
  Prim_Link(&table[0], Tri(3));              // the front
  Prim_Link(&table[4098 + 4095], Tri(4));    // linked later at the same entry: drawn first
  Prim_Link(&table[1], Tri(5));
  SPrimFlatTri* overlay = Tri(6);
  overlay->depth = PRIM_DEPTH_NONE;          // no depth test, still in table order
  Prim_Link(&table[4098 + 4000], overlay);
  D3dpoly_DrawOTag(&table[count - 1]);
  EXPECT_EQ(Drawn, (std::vector<int>{4, 2, 6, 1, 5, 3}));
}

TEST_F(OrderTable, AllocationAtTheEndIsWrittenAndPastItIsDropped) {
  pNextPrim = GPolyBufferEnd;
  SPrimPcPoly* last = Prim_Alloc<SPrimPcPoly>();
  ASSERT_EQ(reinterpret_cast<uint8_t*>(last), GPolyBufferEnd);
  // The largest record started at the end still fits in the area.
  EXPECT_EQ(pNextPrim, area + 64 * 1024);
  uint8_t* before = pNextPrim;
  EXPECT_EQ(Prim_Alloc<SPrimFlatTri>(), nullptr);
  EXPECT_EQ(pNextPrim, before);
  // Without an area every primitive is dropped.
  pNextPrim = nullptr;
  EXPECT_EQ(Prim_Alloc<SPrimTile>(), nullptr);
}

TEST_F(OrderTable, LinkWordsAreOffsetsIntoThePoolAndOutsideRecordsAreRefused) {
  D3dpoly_ClearOTagR(table, 4);
  SPrimFlatTri* tri = Tri(7);
  Prim_Link(&table[3], tri);
  EXPECT_EQ(table[3].link.raw(), static_cast<uint32_t>(reinterpret_cast<uint8_t*>(tri) - MemoryPool));
  EXPECT_EQ(tri->hdr.next.get(), Head(&table[2]));

  SPrimFlatTri outside = {};
  outside.hdr.code = PRIM_FLAT_TRI;
  uint32_t head = table[2].link.raw();
  Prim_Link(&table[2], &outside);
  EXPECT_EQ(table[2].link.raw(), head);
  EXPECT_NE(qvtest::ReadFile(dir.file("QVPCERR.LOG")).find("outside the memory pool"), std::string::npos);
}

TEST(PrimRecords, CommandWordHasTheCodeOnTop) {
  SPrimDrawArea area = {};
  Prim_SetCommandWord(&area, 0xE3000000u);
  EXPECT_EQ(reinterpret_cast<SPrimHeader*>(&area)->code, PRIM_DRAW_AREA);
  SPrimHeader h = {};
  h.r = 1;
  h.g = 2;
  h.b = 3;
  h.code = PRIM_TILE;
  EXPECT_EQ(Prim_CommandWord(&h), 0x60030201u);
}

TEST(PrimRecords, ViewDepthIsNearOverFourTimesTheIndex) {
  EXPECT_FLOAT_EQ(Prim_ViewDepth(100, 4095), 100.0f / 16380.0f);
  EXPECT_FLOAT_EQ(Prim_ViewDepth(100, 1), 25.0f);
  EXPECT_FLOAT_EQ(Prim_ViewDepth(100, 0), 100.0f);
  EXPECT_GT(Prim_ViewDepth(100, 1), Prim_ViewDepth(100, 2));  // larger is nearer
}

}  // namespace
