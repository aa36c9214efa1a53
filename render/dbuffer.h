// The display double buffer: two display buffers, each with its ordering table and primitive
// area, one being filled while the other is drawn and shown; the frame calls of the front-end
// screens and of the level loop.
#pragma once
#include <cstdint>

#include "render/ordertable.h"

// Of the console draw environment this platform reads only the clear flag and colour.
struct SDrawEnv {
  uint8_t ClearFlag;
  uint8_t ClearR, ClearG, ClearB;
};

// The console display environment; nothing of it is read on this platform.
struct SDispEnv {
  int32_t unused;
};

struct SRect16 {
  int16_t x, y, w, h;
};

struct SDoubleBuffer {
  SDrawEnv DrawEnv;
  SDispEnv DispEnv;
  int32_t Displayed;    // on screen; not drawn into
  int32_t RenderNow;    // filled, waiting to be drawn
  int32_t Rendering;    // being drawn
  int32_t FlipPending;  // drawn, waiting to be shown
  int32_t FlipTick;     // TotalVblanks when last shown
  SOTEntry* OT;             // Db_GetOTLength entries
  SOTEntry* ViewOT;         // OT + 2: the first view table
  SOTEntry* CurrentViewOT;  // view table of the viewport being rendered
  int32_t DrawOffsetY;      // 0 for A, 256 for B
  SRect16 DrawAreaRect;     // (0, DrawOffsetY, 512, 240)
  // The frame's full-screen draw-area record. It lives in the pool right after the table's
  // entries, so that entry 1 can link to it.
  SPrimDrawArea* DrawAreaPrim;
  uint8_t* PrimArea;
};

// The two records, A and B.
extern SDoubleBuffer DoubleBuffers[2];
extern SDoubleBuffer* pDoubleBuffer;       // being filled this frame
extern SDoubleBuffer* pOtherDoubleBuffer;  // the other one
// Packed 0xRRGGBB clear colour of the screens; -1 clears the clear flags instead.
extern int32_t BackgroundColour;

constexpr int32_t DB_BASE_PRIM_AREA_SIZE = 563200;
constexpr int32_t DB_VIEW_TABLE_LENGTH = 4096;

int Db_GetOTLength();
// Size in bytes of each buffer's primitive area.
int32_t Db_GetPrimAreaSize();

// Sets the entry count and area size for the current level and player count and allocates the
// areas and tables when none are allocated, or again when the new counts no longer fit in what
// is allocated. The arguments have no effect.
void Db_AllocBuffers(int unusedSize = 0, int unusedFlag = 0);
void Db_FreeBuffers();
// Resets both buffers for a new screen or level; the arguments have no effect here.
void Db_Init(int unusedSize = 0, int unusedSize2 = 0, int blanking = 1);
void Db_ApplyBackgroundColour();
void Db_BeginFrame();
void Db_EndFrame();
void Db_BeginGameFrame();
void Db_EndGameFrame();
void Db_ServiceBuffers();
void Db_PollDrawDone();
void Db_SwapAndShow();
void Db_InstallDrawCallback();
void Db_DebugFileHook(const char* fileName, int line, const char* sourceFile);

// GPolyBufferEnd = the end of the current buffer's primitive area less room for one record of
// the largest kind. Every frame loop calls it after switching buffers.
void SetPolyBufferEnd();
