/*
 * Runs two display buffers in turn, each with an ordering table and a primitive area. Db_Init must
 * come first, as it allocates the blocks and sets the two buffer pointers. Db_BeginFrame and
 * Db_EndFrame switch, draw and flip directly, without the state flags. Db_BeginGameFrame and
 * Db_EndGameFrame instead move each buffer through RenderNow, Rendering, FlipPending and
 * Displayed, with Db_ServiceBuffers and Db_PollDrawDone making the steps. pNextPrim and
 * GPolyBufferEnd must follow the buffer being filled.
 */
#include "render/dbuffer.h"

#include "Pc/d3dfunc.h"
#include "Pc/d3dpoly.h"
#include "Pc/log.h"
#include "Pc/psxlib.h"
#include "Pc/timer.h"
#include "core/memory.h"
#include "frontend/leveltable.h"
#include "render/model.h"
#include "render/services.h"

SDoubleBuffer DoubleBuffers[2];
SDoubleBuffer* pDoubleBuffer;
SDoubleBuffer* pOtherDoubleBuffer;
int32_t BackgroundColour;

namespace {

SDoubleBuffer& BufferA = DoubleBuffers[0];
SDoubleBuffer& BufferB = DoubleBuffers[1];

// The sizes in use now. They may be smaller than the allocated ones, because the blocks are remade
// only to grow.
int OTLength;
int32_t PrimAreaSize;

// What the current blocks were allocated for.
uint8_t* PrimBlock;
int AllocatedOTLength;
int32_t AllocatedAreaSize;

SDoubleBuffer* Other(SDoubleBuffer* buffer) { return buffer == &BufferA ? &BufferB : &BufferA; }

// Extra primitive memory of the level table's row: the first count for one player, the second
// for two.
int32_t LevelExtraPrimMemory() {
  // A level outside the table gets no extra memory, and a negative table value counts as 0.
  if (GLevel < 0 || GLevel >= LEVEL_TABLE_ROWS) return 0;
  int players = GNumPlayers >= 2 ? 1 : 0;
  int32_t extra = GLevelTable[GLevel].extraPrimMemory[players];
  return extra > 0 ? extra : 0;
}

// Bytes of a table block: the entries (plus the console's two spare bytes, kept as a word), then
// the frame's draw-area record.
int32_t TableBlockSize(int entries) {
  return entries * static_cast<int32_t>(sizeof(SOTEntry)) + 4 + static_cast<int32_t>(sizeof(SPrimDrawArea));
}

void ClearTable(SDoubleBuffer* buffer) {
  if (buffer->OT) D3dpoly_ClearOTagR(buffer->OT, OTLength);
}

// Both draw calls start from this entry, so it follows the length in use and not the allocated
// one.
SOTEntry* LastEntry(SDoubleBuffer* buffer) { return buffer->OT + (OTLength - 1); }

// The end address counts as inside, since a completely filled area leaves the pointer there.
bool InBlock(const uint8_t* p) {
  return PrimBlock && p >= PrimBlock && p <= PrimBlock + 2 * AllocatedAreaSize;
}

void ReleaseBlocks() {
  // Tested before anything is freed, because InBlock needs PrimBlock and AllocatedAreaSize.
  if (InBlock(pNextPrim) || InBlock(GPolyBufferEnd)) {
    // Builders must not write into freed memory: with no area every primitive is dropped.
    pNextPrim = nullptr;
    GPolyBufferEnd = nullptr;
  }
  if (PrimBlock) Mem_Free(PrimBlock);
  for (SDoubleBuffer* buffer : {&BufferA, &BufferB}) {
    if (buffer->OT) Mem_Free(buffer->OT);
    buffer->OT = buffer->ViewOT = buffer->CurrentViewOT = nullptr;
    buffer->DrawAreaPrim = nullptr;
    buffer->PrimArea = nullptr;
  }
  PrimBlock = nullptr;
  AllocatedOTLength = 0;
  AllocatedAreaSize = 0;
}

void AllocateBlocks() {
  // One block holds both areas, A first and B behind it. It is freed through PrimBlock; the
  // PrimArea pointers own nothing.
  PrimBlock = static_cast<uint8_t*>(Mem_Alloc(2 * PrimAreaSize, 1, 1, nullptr));
  AllocatedAreaSize = PrimAreaSize;
  AllocatedOTLength = OTLength;
  BufferA.PrimArea = PrimBlock;
  BufferB.PrimArea = PrimBlock + PrimAreaSize;
  for (SDoubleBuffer* buffer : {&BufferA, &BufferB}) {
    uint8_t* table = static_cast<uint8_t*>(Mem_Alloc(TableBlockSize(OTLength), 1, 1, nullptr));
    buffer->OT = reinterpret_cast<SOTEntry*>(table);
    // The view tables start at entry 2, which keeps entry 1 free for the frame's draw-area record.
    buffer->ViewOT = buffer->OT + 2;
    buffer->CurrentViewOT = buffer->ViewOT;
    // This offset must agree with TableBlockSize, which reserves the 4 bytes and the record behind
    // the entries.
    buffer->DrawAreaPrim = reinterpret_cast<SPrimDrawArea*>(table + OTLength * sizeof(SOTEntry) + 4);
  }
}

// The frame's full-screen draw area, depth -1, linked at entry 1.
void LinkFrameDrawArea(SDoubleBuffer* buffer) {
  SPrimDrawArea* prim = buffer->DrawAreaPrim;
  PsxLib_MakeDrawAreaPrim(prim, &buffer->DrawAreaRect);
  prim->depth = PRIM_DEPTH_NONE;
  Prim_Link(&buffer->OT[1], prim);
}

void ClearTarget(SDoubleBuffer* buffer) {
  D3dfunc_ClearViewport(255, buffer->DrawEnv.ClearR, buffer->DrawEnv.ClearG, buffer->DrawEnv.ClearB);
}

}  // namespace

int Db_GetOTLength() { return OTLength; }

int32_t Db_GetPrimAreaSize() { return PrimAreaSize; }

void Db_AllocBuffers(int, int) {
  // One player needs 4098 entries, two need 8194.
  OTLength = GNumPlayers * DB_VIEW_TABLE_LENGTH + 2;
  PrimAreaSize = DB_BASE_PRIM_AREA_SIZE + LevelExtraPrimMemory();
  if (PrimBlock && OTLength <= AllocatedOTLength && PrimAreaSize <= AllocatedAreaSize) return;

  // Nothing allocated yet, or the new counts outgrow the blocks (a second player, a level with
  // more primitive memory): the tables and areas are made again at the new size.
  bool regrow = PrimBlock != nullptr;
  // Read before the release, which sets pNextPrim to null when it points into the old block.
  bool wasFilling = regrow && InBlock(pNextPrim);
  if (regrow) ReleaseBlocks();
  AllocateBlocks();
  if (regrow) {
    // New tables hold no valid links yet. On a first allocation Db_Init clears them instead.
    ClearTable(&BufferA);
    ClearTable(&BufferB);
    if (wasFilling && pDoubleBuffer) {
      // Filling restarts at the beginning of the new area; primitives already built for this frame
      // are gone with the old one.
      pNextPrim = pDoubleBuffer->PrimArea;
      SetPolyBufferEnd();
    }
  }
}

void Db_FreeBuffers() { ReleaseBlocks(); }

void SetPolyBufferEnd() {
  if (!pDoubleBuffer || !pDoubleBuffer->PrimArea) return;
  GPolyBufferEnd = pDoubleBuffer->PrimArea + PrimAreaSize - PRIM_MAX_RECORD_SIZE;
}

void Db_Init(int, int, int) {
  BackgroundColour = 0;
  // Comes before the loop below, which clears the tables allocated here.
  Db_AllocBuffers();
  BufferA.DrawOffsetY = 0;
  BufferB.DrawOffsetY = 256;
  Db_ApplyBackgroundColour();
  for (SDoubleBuffer* buffer : {&BufferA, &BufferB}) {
    buffer->Displayed = 0;
    buffer->Rendering = 0;
    buffer->FlipPending = 0;
    buffer->RenderNow = 0;
    buffer->DrawAreaRect = {0, static_cast<int16_t>(buffer->DrawOffsetY), 512, 240};
    ClearTable(buffer);
  }
  // Db_BeginFrame switches first, so the first front-end frame fills A, while Db_BeginGameFrame
  // fills the current buffer, B.
  pDoubleBuffer = &BufferB;
  pOtherDoubleBuffer = &BufferA;
  M3dInit_CalcAspect();
}

void Db_ApplyBackgroundColour() {
  for (SDoubleBuffer* buffer : {&BufferA, &BufferB}) {
    // With -1 only the flag changes and the old clear colour bytes stay. Otherwise 0x102030 gives
    // red 16, green 32, blue 48.
    if (BackgroundColour == -1) {
      buffer->DrawEnv.ClearFlag = 0;
    } else {
      buffer->DrawEnv.ClearFlag = 1;
      buffer->DrawEnv.ClearR = (BackgroundColour >> 16) & 255;
      buffer->DrawEnv.ClearG = (BackgroundColour >> 8) & 255;
      buffer->DrawEnv.ClearB = BackgroundColour & 255;
    }
  }
  D3dpoly_SetFogColour(BackgroundColour);
}

void Db_BeginFrame() {
  SDoubleBuffer* old = pDoubleBuffer;
  pOtherDoubleBuffer = old;
  pDoubleBuffer = Other(old);
  // The table is cleared and the primitive pointer rewound together, so no entry keeps linking to
  // records about to be overwritten.
  ClearTable(pDoubleBuffer);
  pNextPrim = pDoubleBuffer->PrimArea;
  SetPolyBufferEnd();
  Mouse_DrawCursor();
}

void Db_EndFrame() {
  D3dfunc_BeginScene();
  ClearTarget(pDoubleBuffer);
  D3dpoly_DrawOTag(LastEntry(pDoubleBuffer));
  D3dfunc_EndSceneAndFlip();
}

void Db_BeginGameFrame() {
  // The buffer may still be marked as drawing. The wait lets the poll turn Rendering into
  // FlipPending before its table is cleared.
  if (pDoubleBuffer->Rendering) {
    PsxLib_WaitDrawDone(0);
    Db_PollDrawDone();
  }
  QASSERT(!pDoubleBuffer->Rendering, "Still Rendering after drawsync");
  QASSERT(!pDoubleBuffer->RenderNow, "Still RenderNow  Set");
  ClearTable(pDoubleBuffer);
  pNextPrim = pDoubleBuffer->PrimArea;
  SetPolyBufferEnd();
}

void Db_EndGameFrame() {
  D3dfunc_BeginScene();
  QASSERT(!pOtherDoubleBuffer->RenderNow, "pOtherDoubleBuffer->RenderNow set");
  QASSERT(!pDoubleBuffer->RenderNow, "pDoubleBuffer->RenderNow set");
  QASSERT(!pDoubleBuffer->Rendering, "pDoubleBuffer->Rendering set");
  // Linked before RenderNow is set, since the service call below may draw the table at once.
  LinkFrameDrawArea(pDoubleBuffer);
  pDoubleBuffer->RenderNow = 1;
  SDoubleBuffer* finished = pDoubleBuffer;
  pDoubleBuffer = Other(finished);
  pOtherDoubleBuffer = finished;
  // Must stay between beginning and ending the scene, because it issues the draw. The poll after
  // it can then mark the buffer as ready to show, which the next service call acts on.
  Db_ServiceBuffers();
  Db_PollDrawDone();
  D3dfunc_EndSceneAndFlip();
}

void Db_ServiceBuffers() {
  QASSERT(!(BufferA.FlipPending && BufferB.FlipPending), "Both Buffers Set to Flip");
  // Flips are handled before drawing: showing one buffer takes the other off display, so that one
  // can be drawn in the same call.
  for (SDoubleBuffer* buffer : {&BufferA, &BufferB}) {
    if (buffer->FlipPending) {
      buffer->FlipPending = 0;
      buffer->Displayed = 1;
      Other(buffer)->Displayed = 0;
      buffer->FlipTick = TotalVblanks.load();
    }
  }
  QASSERT(!(BufferA.RenderNow && BufferB.RenderNow), "Both Buffers Set to RenderNow");
  for (SDoubleBuffer* buffer : {&BufferA, &BufferB}) {
    // A buffer is drawn only when it is not on display and neither buffer is being drawn;
    // otherwise RenderNow stays set for a later call.
    if (buffer->RenderNow && !buffer->Rendering && !Other(buffer)->Rendering && !buffer->Displayed) {
      buffer->RenderNow = 0;
      buffer->Rendering = 1;
      ClearTarget(buffer);
      D3dpoly_DrawOTag(LastEntry(buffer));
    }
  }
}

void Db_PollDrawDone() {
  if (!BufferA.Rendering && !BufferB.Rendering) return;
  if (PsxLib_WaitDrawDone(1) != 0) return;  // still drawing (never, on this platform)
  for (SDoubleBuffer* buffer : {&BufferA, &BufferB}) {
    if (buffer->Rendering) {
      // Being drawn and waiting to be shown are separate states, so the flag moves on in one step.
      buffer->Rendering = 0;
      buffer->FlipPending = 1;
    }
  }
}

// Exchanges the pointers only; pNextPrim and GPolyBufferEnd stay with the old buffer until a begin
// call resets them.
void Db_SwapAndShow() {
  SDoubleBuffer* old = pDoubleBuffer;
  pOtherDoubleBuffer = old;
  pDoubleBuffer = Other(old);
}

// The console library never calls the draw-done callback on this platform.
void Db_InstallDrawCallback() { PsxLib_SetDrawDoneCallback(Db_PollDrawDone); }

void Db_DebugFileHook(const char*, int, const char*) {}
