// A pool, a working folder for the log and a freshly allocated park map of the default size
// and theme 0 for each check.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/init.h"
#include "core/memory.h"
#include "parkeditor/editorglobal.h"
#include "parkeditor/levelgen.h"
#include "parkeditor/parkmap.h"
#include "parkeditor/pieces.h"
#include "tests/support/testsupport.h"

class ParkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mem_CreatePool();
    Init_SplitHeaps(16);
    pParkMapRows = nullptr;
    pParkGapTable = nullptr;
    GridTab = nullptr;
    GapTab = nullptr;
    ParkMapState = PARK_MAP_NONE;
    CustomParkLevel = 0;
    CustomParkRegion = -1;
    SetSize(1);
    SetPieceTheme(0);
    EditorGlobal_AllocMap();
  }
  void TearDown() override {
    pParkMapRows = nullptr;
    pParkGapTable = nullptr;
    GridTab = nullptr;
    GapTab = nullptr;
    ParkMapState = PARK_MAP_NONE;
    Mem_DestroyPool();
  }

  static void SetSize(int index) {
    GridSizeIndex = index;
    ParkWidth = ParkGridSizes[index].width;
    ParkDepth = ParkGridSizes[index].depth;
  }
  // The map of the current size, emptied.
  static void ClearMap() { LevelGen_PrepareMap(1); }
  static SParkCell& Cell(int x, int z) { return GridTab[z][x]; }
  // The cell block as bytes.
  static uint8_t* CellBytes() { return reinterpret_cast<uint8_t*>(static_cast<SParkCell*>(pParkMapRows[0])); }
  static SParkGap& Gap(int g) { return GapTab[g]; }

  std::string Log() { return qvtest::ReadFile(dir.file("QVPCERR.LOG")); }

  qvtest::ScratchDir dir;
};
