// Building the park level: floor tiles, the model image with one model per piece and tile, the
// walls, pits, items and zone grid in a spool region row, the lighting of the models, the
// theme's fog and colours, and the editor's budgets.
#pragma once
#include <cstdint>

#include "parkeditor/levelgen.h"

constexpr int32_t PARK_IMAGE_VERSION = 0x20004;
constexpr int PARK_ZONE_CELLS = 20;
constexpr int PARK_ZONE_CELL_ITEMS = 96;
constexpr int32_t PARK_ZONE_CHUNK_BASE = 6428;
constexpr int PARK_PIT_MODEL_BYTES = 84;
constexpr int PARK_CURTAIN_MODEL_BYTES = 2148;
constexpr int PARK_POLYGON_BUDGET = 4000;

struct SThemeLights {
  int count;
  int contrast;
  int32_t range;
  int falloff;
  int cells[8][2];
};
extern const SThemeLights ThemeLightTable[PARK_THEMES][PARK_GRID_SIZES];
extern const int32_t ParkMemoryBase[PARK_THEMES][PARK_GRID_SIZES];
// The model colour and the background colour of each theme: editor pair, then play pair.
extern const int32_t ThemeColours[PARK_THEMES][2][2];

// The light tables of the last set-up.
extern int32_t LevelGenFalloff[1024];
extern int32_t LevelGenContrast[256];

// Enters an item rectangle (units from the park's min x and max z) into the zone cell lists.
void LevelGen_AddToZoneCells(int item, int left, int top, int width, int depth);
