// Shared by the screen-rectangle and fade checks: a frame's tables in the pool and a walk of
// one entry's chain.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "Pc/display.h"
#include "core/init.h"
#include "core/memory.h"
#include "frontend/leveltable.h"
#include "render/services.h"
#include "render/dbuffer.h"
#include "render/ordertable.h"
#include "tests/support/testsupport.h"

namespace qvscreen {

// The records linked at an entry, in drawing order, up to the next table entry.
inline std::vector<SPrimHeader*> Chain(SOTEntry* entry) {
  std::vector<SPrimHeader*> out;
  const uint8_t* tableStart = reinterpret_cast<uint8_t*>(pDoubleBuffer->OT);
  const uint8_t* tableEnd = tableStart + sizeof(SOTEntry) * Db_GetOTLength();
  for (SPrimHeader* h = entry->link.get(); h && out.size() < 1000; h = h->next.get()) {
    const uint8_t* p = reinterpret_cast<uint8_t*>(h);
    if (p >= tableStart && p < tableEnd) break;
    out.push_back(h);
  }
  return out;
}

class FrameTest : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;

  void SetUp() override {
    Mem_CreatePool();
    Init_SplitHeaps(16);
    GNumPlayers = 1;
    ScreenWidth = 1024;
    ScreenHeight = 768;
    Db_Init(0, 0, 1);
    Db_BeginFrame();
  }
  void TearDown() override {
    Db_FreeBuffers();
    Mem_DestroyPool();
  }
  // Leaves exactly `bytes` of room before the area's limit.
  void LeaveRoom(int bytes) { pNextPrim = GPolyBufferEnd - bytes; }
  std::string Log() { return qvtest::ReadFile("QVPCERR.LOG"); }
};

}  // namespace qvscreen
