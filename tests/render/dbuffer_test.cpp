/*
 * Checks how two frame buffers take turns being filled, drawn and shown, and how their memory
 * follows the player count and the level. Tests mark a buffer with tiles whose red byte is an id,
 * and a recording handler collects the ids as the ordering table is walked, so draw order can be
 * compared as a plain list. Db_Init comes first, then the begin and end calls go around the marks.
 * Game frames carry a buffer through its flip flags, while front-end frames swap at the start and
 * leave those flags clear.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Pc/d3dpoly.h"
#include "core/init.h"
#include "core/memory.h"
#include "frontend/leveltable.h"
#include "render/dbuffer.h"
#include "Pc/display.h"
#include "render/services.h"
#include "tests/support/primscene.h"
#include "tests/support/testsupport.h"

namespace {

using qvtest::Head;

// Tiles drawn by the walk, by their red byte; draw areas seen by their y after the fold.
std::vector<int>& Drawn = qvtest::DrawnReds;

class DoubleBuffer : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;  // the working folder, so the log lands here

  // The pool must exist before the heaps are split. The recorder is installed after D3dpoly_Init
  // so that the init cannot overwrite it, and Drawn is a shared global, so it is emptied for each
  // test.
  void SetUp() override {
    Mem_CreatePool();
    Init_SplitHeaps(16);
    GNumPlayers = 1;
    ScreenWidth = 640;
    ScreenHeight = 480;
    D3dpoly_Init();
    D3dpolyHandlers[PRIM_TILE] = qvtest::RecordRed;
    Drawn.clear();
  }
  // The buffers live in the pool, so they are given back before it is destroyed.
  void TearDown() override {
    Db_FreeBuffers();
    Mem_DestroyPool();
  }

  // A tile with a marker in the current buffer, at view index 100 of viewport 0.
  void Mark(int id) {
    SPrimTile* tile = Prim_Alloc<SPrimTile>();
    // A fatal assertion here leaves only Mark; the calling test carries on.
    ASSERT_NE(tile, nullptr);
    *tile = {};
    tile->hdr.code = PRIM_TILE;
    tile->hdr.r = static_cast<uint8_t>(id);
    tile->depth = 0.5f;
    // ViewOT starts two entries into OT, so this is OT[102].
    Prim_Link(&pDoubleBuffer->ViewOT[100], tile);
  }

  SDoubleBuffer* A = &DoubleBuffers[0];
  SDoubleBuffer* B = &DoubleBuffers[1];
};

TEST_F(DoubleBuffer, InitSetsUpBothBuffersAndStartsWithB) {
  Db_Init(0, 0, 1);
  // 4096 entries for the one player plus the two in front of ViewOT.
  EXPECT_EQ(Db_GetOTLength(), 4098);
  EXPECT_EQ(pDoubleBuffer, B);
  EXPECT_EQ(pOtherDoubleBuffer, A);
  EXPECT_EQ(B->PrimArea, A->PrimArea + Db_GetPrimAreaSize());
  EXPECT_EQ(Db_GetPrimAreaSize(), 563200);
  for (SDoubleBuffer* buffer : {A, B}) {
    EXPECT_EQ(buffer->ViewOT, buffer->OT + 2);
    EXPECT_EQ(buffer->DrawAreaRect.y, buffer == A ? 0 : 256);
    EXPECT_EQ(buffer->DrawAreaRect.w, 512);
    EXPECT_EQ(buffer->DrawAreaRect.h, 240);
    EXPECT_EQ(buffer->DrawEnv.ClearFlag, 1);
    // Entries link downwards, from the last to entry 0, whose null link ends the walk. A higher
    // index is therefore drawn earlier.
    EXPECT_EQ(buffer->OT[4097].link.get(), Head(&buffer->OT[4096]));
    EXPECT_TRUE(buffer->OT[0].link.null());
    EXPECT_FALSE(buffer->Displayed || buffer->RenderNow || buffer->Rendering || buffer->FlipPending);
  }
}

TEST_F(DoubleBuffer, GameFramesMoveEachBufferThroughItsStates) {
  Db_Init(0, 0, 1);
  Db_BeginGameFrame();
  EXPECT_EQ(pNextPrim, B->PrimArea);
  // The usable end lies 192 bytes short of the area's real end.
  EXPECT_EQ(GPolyBufferEnd, B->PrimArea + 563200 - 192);
  Mark(0xB);
  Db_EndGameFrame();
  // B was drawn at once and waits to be shown; A is filled next.
  EXPECT_EQ(Drawn, (std::vector<int>{0xB}));
  EXPECT_TRUE(B->FlipPending);
  EXPECT_FALSE(B->Rendering || B->RenderNow || B->Displayed);
  EXPECT_EQ(pDoubleBuffer, A);
  // The frame's draw area was linked at entry 1 and folded to the first buffer's y.
  EXPECT_EQ(B->DrawAreaPrim->y, 0);
  EXPECT_EQ(B->DrawAreaPrim->w, 512);
  EXPECT_EQ(B->OT[1].link.get(), Head(B->DrawAreaPrim));
  EXPECT_EQ(B->DrawAreaPrim->depth, -1.0f);

  Db_BeginGameFrame();
  EXPECT_EQ(pNextPrim, A->PrimArea);
  Mark(0xA);
  Db_EndGameFrame();
  // The service shows B and draws A.
  EXPECT_EQ(Drawn, (std::vector<int>{0xB, 0xA}));
  // Ending A's frame is what moves B from FlipPending to Displayed.
  EXPECT_TRUE(B->Displayed);
  EXPECT_TRUE(A->FlipPending);
  EXPECT_EQ(pDoubleBuffer, B);

  Db_BeginGameFrame();
  Mark(0xC);
  Db_EndGameFrame();
  EXPECT_TRUE(A->Displayed);
  EXPECT_FALSE(B->Displayed);
  EXPECT_EQ(Drawn, (std::vector<int>{0xB, 0xA, 0xC}));
  EXPECT_EQ(qvtest::ReadFile(dir.file("QVPCERR.LOG")).find("ASSERT!"), std::string::npos);
}

TEST_F(DoubleBuffer, FrontEndFramesSwapFillAndDrawTheCurrentBuffer) {
  Db_Init(0, 0, 1);
  Db_BeginFrame();
  // Db_BeginFrame swaps before filling, so the first frame goes to A although Db_Init left B
  // current.
  EXPECT_EQ(pDoubleBuffer, A);
  EXPECT_EQ(pNextPrim, A->PrimArea);
  Mark(1);
  Db_EndFrame();
  Db_BeginFrame();
  EXPECT_EQ(pDoubleBuffer, B);
  Mark(2);
  Db_EndFrame();
  EXPECT_EQ(Drawn, (std::vector<int>{1, 2}));
  EXPECT_FALSE(A->Displayed || A->FlipPending || B->Displayed || B->FlipPending);
}

TEST_F(DoubleBuffer, ClearedFlagsOfBackgroundMinusOneKeepTheClearColour) {
  Db_Init(0, 0, 1);
  BackgroundColour = 0x102030;
  Db_ApplyBackgroundColour();
  EXPECT_EQ(A->DrawEnv.ClearR, 0x10);
  EXPECT_EQ(B->DrawEnv.ClearG, 0x20);
  EXPECT_EQ(B->DrawEnv.ClearB, 0x30);
  BackgroundColour = -1;
  Db_ApplyBackgroundColour();
  for (SDoubleBuffer* buffer : {A, B}) {
    // With -1 only the clear flag drops; the colour bytes from 0x102030 stay.
    EXPECT_EQ(buffer->DrawEnv.ClearFlag, 0);
    EXPECT_EQ(buffer->DrawEnv.ClearR, 0x10);
    EXPECT_EQ(buffer->DrawEnv.ClearB, 0x30);
  }
}

TEST_F(DoubleBuffer, MorePlayersReallocateTheTablesInsteadOfWritingPastThem) {
  Db_Init(0, 0, 1);
  EXPECT_EQ(Db_GetOTLength(), 4098);
  // The player count grows without Db_FreeBuffers: the tables must grow with it.
  GNumPlayers = 2;
  Db_Init(0, 0, 1);
  ASSERT_EQ(Db_GetOTLength(), 2 * 4096 + 2);
  for (SDoubleBuffer* buffer : {A, B}) {
    EXPECT_GE(Mem_GetAllocSize(buffer->OT), 8194 * 8);
    EXPECT_EQ(buffer->OT[8193].link.get(), Head(&buffer->OT[8192]));
    EXPECT_TRUE(PrimLink_InPool(buffer->DrawAreaPrim, sizeof(SPrimDrawArea)));
  }
  // Viewport 1's view table is drawn before viewport 0's.
  Db_BeginGameFrame();
  Mark(1);
  SPrimTile* back = Prim_Alloc<SPrimTile>();
  *back = {};
  back->hdr.code = PRIM_TILE;
  back->hdr.r = 2;
  // The last entry of viewport 1, OT[8193], where the walk begins; tile 1 sits far lower at
  // OT[102].
  Prim_Link(&pDoubleBuffer->ViewOT[4096 + 4095], back);
  Db_EndGameFrame();
  EXPECT_EQ(Drawn, (std::vector<int>{2, 1}));

  // Fewer players keep the larger blocks.
  SOTEntry* table = A->OT;
  GNumPlayers = 1;
  Db_Init(0, 0, 1);
  EXPECT_EQ(Db_GetOTLength(), 4098);
  // Only the reported length shrinks; the same block is reused.
  EXPECT_EQ(A->OT, table);
}

TEST_F(DoubleBuffer, ALevelWithMorePrimitiveMemoryGetsLargerAreas) {
  Db_Init(0, 0, 1);
  GLevel = 0;
  // The index is the player count minus one.
  GLevelTable[0].extraPrimMemory[1] = 4000;  // two players only
  GNumPlayers = 2;
  Db_Init(0, 0, 1);
  EXPECT_EQ(Db_GetPrimAreaSize(), 563200 + 4000);
  EXPECT_EQ(B->PrimArea, A->PrimArea + 567200);
  EXPECT_GE(Mem_GetAllocSize(A->PrimArea), 2 * 567200);
  Db_BeginGameFrame();
  EXPECT_EQ(GPolyBufferEnd, B->PrimArea + 567200 - 192);
  // The level table is global and would carry the extra 4000 bytes into later tests.
  GLevelTable[0].extraPrimMemory[1] = 0;
}

TEST_F(DoubleBuffer, GrowingMidFrameMovesTheWritePointerToTheNewArea) {
  Db_Init(0, 0, 1);
  Db_BeginGameFrame();
  GNumPlayers = 2;
  Db_AllocBuffers();
  // The write pointer was set by Db_BeginGameFrame, before the reallocation, so it has to follow
  // the buffer to its new area.
  EXPECT_EQ(pNextPrim, pDoubleBuffer->PrimArea);
  EXPECT_EQ(GPolyBufferEnd, pDoubleBuffer->PrimArea + 563200 - 192);
  EXPECT_EQ(pDoubleBuffer->OT[8193].link.get(), Head(&pDoubleBuffer->OT[8192]));
}

TEST_F(DoubleBuffer, FreeingDropsLaterPrimitivesAndInitAllocatesAgain) {
  Db_Init(0, 0, 1);
  Db_BeginGameFrame();
  int32_t freeBefore = Mem_GetFreeBytes(1);
  Db_FreeBuffers();
  // The gain must exceed the two primitive areas alone, 1126400 bytes.
  EXPECT_GT(Mem_GetFreeBytes(1), freeBefore + 2 * 563200);
  EXPECT_EQ(A->PrimArea, nullptr);
  EXPECT_EQ(Prim_Alloc<SPrimTile>(), nullptr);
  Db_Init(0, 0, 1);
  EXPECT_NE(A->PrimArea, nullptr);
  Db_BeginGameFrame();
  EXPECT_NE(Prim_Alloc<SPrimTile>(), nullptr);
}

TEST_F(DoubleBuffer, AFrameStartedWhileStillQueuedIsReported) {
  Db_Init(0, 0, 1);
  // Set by hand to imitate a buffer still waiting to be drawn when its next frame begins.
  pDoubleBuffer->RenderNow = 1;
  Db_BeginGameFrame();
  EXPECT_NE(qvtest::ReadFile(dir.file("QVPCERR.LOG")).find("Still RenderNow  Set"), std::string::npos);
}

}  // namespace
