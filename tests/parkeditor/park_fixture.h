// A pool, a working folder for the log and a freshly allocated park map of the default size
// and theme 0 for each check.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/fileio.h"
#include "core/init.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "parkeditor/editorglobal.h"
#include "parkeditor/levelgen.h"
#include "parkeditor/parkmap.h"
#include "parkeditor/pieces.h"
#include "tests/support/packwriter.h"
#include "tests/support/testsupport.h"
#include "tools/parkthemewriter.h"

// A pack holding the sample theme files of every theme: "SkEd%d", its "_L" file and the walls
// of each grid size.
inline std::vector<qvtest::PackFile> ParkThemeFiles() {
  std::vector<qvtest::PackFile> files;
  for (int theme = 0; theme < PARK_THEMES; theme++) {
    std::string base = "SkEd" + std::to_string(theme + 1);
    files.push_back({"data/", base + ".psx", psxw::Build(parktheme::ThemeFile(theme)), RESCOMP_NONE});
    files.push_back({"data/", base + "_L.psx", psxw::Build(parktheme::LightsFile(theme)), RESCOMP_NONE});
    files.push_back({"data/", base + "_T.trg", trigw::Build(parktheme::RailFile(theme)), RESCOMP_NONE});
    for (int size = 0; size < PARK_GRID_SIZES; size++)
      files.push_back({"data/", base + "_W" + std::to_string(size + 1) + ".psx",
                       psxw::Build(parktheme::WallsFile(theme, ParkGridSizes[size].width, ParkGridSizes[size].depth)),
                       RESCOMP_NONE});
  }
  return files;
}

inline const std::vector<uint8_t>& ParkThemePack() {
  static const std::vector<uint8_t> pack = qvtest::BuildPackImage(ParkThemeFiles());
  return pack;
}

// Forgets the park map and its state (the pool it lay in is gone or new).
inline void ParkFixture_ForgetMap() {
  pParkMapRows = nullptr;
  pParkGapTable = nullptr;
  GridTab = nullptr;
  GapTab = nullptr;
  ParkMapState = PARK_MAP_NONE;
}

// A fresh map of the default size (24 x 24) and theme 0 in the current pool, no park in play.
inline void ParkFixture_NewMap() {
  ParkFixture_ForgetMap();
  CustomParkLevel = 0;
  CustomParkRegion = -1;
  GridSizeIndex = 1;
  ParkWidth = ParkGridSizes[1].width;
  ParkDepth = ParkGridSizes[1].depth;
  SetPieceTheme(0);
  EditorGlobal_AllocMap();
}

class ParkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mem_CreatePool();
    Init_SplitHeaps(16);
    LevelGen_ForgetMemory();
    pSpoolTextureTable = &SpoolHeadlessTextureTable;
    Spool_Reset();
    qvtest::WriteBytes("Demo.pkr", ParkThemePack());
    FileIO_Init();
    ParkFixture_NewMap();
  }
  void TearDown() override {
    ParkFixture_ForgetMap();
    ParkRegion = -1;
    LevelGen_ForgetMemory();
    Spool_Reset();
    FileIO_Close();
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

  // A generator with the sample theme loaded for a grid size and an empty map.
  static CLevelGen* MakeGenerator(int playMode, int sizeIndex, int theme = 0) {
    ParkMapState = PARK_MAP_IN_USE;
    auto* gen = new CLevelGen(playMode);
    GenerateThemeNumber = -1;
    GridSizeIndex = -1;
    gen->SetThemeAndSize(theme, sizeIndex, 1);
    return gen;
  }

  std::string Log() { return qvtest::ReadFile(dir.file("QVPCERR.LOG")); }

  qvtest::ScratchDir dir;
};
