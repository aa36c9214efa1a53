#include "parkeditor/parkmap.h"

#include <cstdio>
#include <cstring>

#include "Pc/log.h"
#include "core/memory.h"
#include "parkeditor/editorglobal.h"
#include "parkeditor/levelgen.h"
#include "parkeditor/parksave.h"

const SParkGridSize ParkGridSizes[PARK_GRID_SIZES] = {
    {16, 16, "16 by 16"}, {24, 24, "24 by 24"}, {30, 30, "30 by 30"}, {30, 18, "30 by 18"}, {60, 6, "60 by 6"},
};

const char* const ParkThemeNames[PARK_THEMES] = {"Power Plant", "Industrial", "Outdoor", "School"};

const int32_t GapPointValues[GAP_POINT_VALUES] = {50,   100,  150,  200,  300,  400,  500,  750,
                                                  1000, 1250, 1500, 1750, 2000, 2500, 3000, 5000};

const char* ParkGap_KindName(int kind) {
  switch (kind) {
    case GAP_AIR:
      return "Air gap";
    case GAP_RAIL:
      return "Rail gap";
    case GAP_MANUAL:
      return "Manual gap";
    case GAP_WALLRIDE:
      return "Wallride gap";
    default:
      return nullptr;
  }
}

CParkRow* GridTab;
SParkGap* GapTab;

// Until the career block keeps the park's scores, the park keeps a table of its own.
__attribute__((weak)) SParkScore* EditorGlobal_ParkHighScores() {
  static SParkScore scores[PARK_SCORES];
  return scores;
}

void LevelGen_PrepareMap(int clear) {
  if (!pParkMapRows || !pParkMapRows[0]) {
    QASSERT(0, "level map memory has not been allocated");
    return;
  }
  SParkCell* cells = pParkMapRows[0];
  // Rows are z rows of ParkWidth cells; the rows past the depth keep what they held.
  int depth = ParkDepth < PARK_ROW_COUNT ? ParkDepth : PARK_ROW_COUNT;
  for (int z = 0; z < depth; z++) pParkMapRows[z] = cells + z * ParkWidth;
  GridTab = pParkMapRows;
  QASSERT(pParkGapTable != nullptr, "gap table has not been allocated");
  GapTab = reinterpret_cast<SParkGap*>(pParkGapTable);
  ParkCellSize = 340;
  ParkLevelHeight = 170;
  if (clear) {
    for (int z = 0; z < depth; z++) {
      for (int x = 0; x < ParkWidth; x++) {
        SParkCell& cell = GridTab[z][x];
        for (int level = 0; level < PARK_LEVELS; level++) {
          cell.piece[level] = -1;
          cell.rotation[level] = 0;
        }
        cell.levelCount = 1;
      }
    }
    // A free slot's sides mean nothing; they are zeroed so that a saved empty park is the
    // same every time.
    for (int g = 0; GapTab && g < PARK_GAPS; g++) {
      memset(&GapTab[g], 0, sizeof(SParkGap));
      GapTab[g].kind = GAP_FREE;
      snprintf(GapTab[g].name, sizeof(GapTab[g].name), "Gap %d", g + 1);
      GapTab[g].pointValue = 0;
    }
    SParkScore* scores = EditorGlobal_ParkHighScores();
    for (int i = 0; i < PARK_SCORES; i++) {
      memcpy(scores[i].initials, "AAA", 3);
      scores[i].skater = 0;
      scores[i].score = 0;
    }
  }
  ParkRegion = -1;
}

void LevelGen_CreateGenerator(CLevelGen** generator, int playMode) {
  CLevelGen* gen = new CLevelGen(playMode);
  if (generator) *generator = gen;
  int theme = GenerateThemeNumber;
  int sizeIndex = GridSizeIndex;
  if (ParkMapState == PARK_MAP_NEW) {
    LevelGen_PrepareMap(1);
    ParkMapState = PARK_MAP_IN_USE;
  } else if (ParkMapState == PARK_MAP_LOADED && pParkMapRows && pParkMapRows[0]) {
    ParkMapState = PARK_MAP_IN_USE;
    // The decoder writes the cells over the block it reads, so it reads a copy.
    auto* copy = static_cast<uint8_t*>(Mem_Alloc(PARK_SAVE_BLOCK_MAX, 0, 1, nullptr));
    memcpy(copy, pParkMapRows[0], PARK_SAVE_BLOCK_MAX);
    LevelGen_PrepareMap(0);
    int decoded[2] = {sizeIndex, theme};
    if (LevelGen_DecodePark(copy, PARK_SAVE_BLOCK_MAX, decoded)) {
      sizeIndex = decoded[0];
      theme = decoded[1];
    } else {
      // The cell block still holds the refused block's bytes: start from an empty park of
      // the kept size and theme.
      LevelGen_PrepareMap(1);
    }
    Mem_Free(copy);
  }
  // A full reload: the generator takes theme and size afresh.
  GenerateThemeNumber = -1;
  GridSizeIndex = -1;
  gen->SetThemeAndSize(theme, sizeIndex, 0);
  gen->Generate(&CustomParkRegion, 1);
  if (playMode) {
    gen->CreateRails();
    gen->BuildTriggerFile();
  }
}
