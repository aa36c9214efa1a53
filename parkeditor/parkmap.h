// The park map: a grid of cells on which pieces are stacked, the park's ten gaps and its
// high-score table, with the grid sizes and themes a park can have.
#pragma once
#include <cstddef>
#include <cstdint>

#include "parkeditor/editorglobal.h"
#include "parkeditor/pieces.h"

// One cell: the piece at each stacking level (-1 empty), its quarter turns, and 1 + the
// levels raised by risers (the next piece goes to level count - 1).
struct SParkCell {
  int16_t piece[PARK_LEVELS];
  uint8_t rotation[PARK_LEVELS];
  uint8_t levelCount;
};
static_assert(sizeof(SParkCell) == 16);
static_assert(offsetof(SParkCell, rotation) == 10);
static_assert(offsetof(SParkCell, levelCount) == 15);
static_assert(PARK_ROW_COUNT * sizeof(CParkRow) == 240);
static_assert(900 * sizeof(SParkCell) == PARK_CELL_BLOCK_SIZE);

enum EParkGapKind : uint8_t {
  GAP_NEW = 1,
  GAP_AIR = 23,
  GAP_RAIL = 29,
  GAP_WALLRIDE = 51,
  GAP_MANUAL = 71,
  GAP_FREE = 0x80,
  GAP_FIRST_SIDE = 0x81,  // only the first side chosen
};

constexpr int PARK_GAP_NAME_SIZE = 27;
constexpr int PARK_GAP_NAME_MAX = 24;  // the longest name the user can enter

// One gap: two sides, side j using element j of each pair. Direction is the edge of the piece
// the side lies on: 0 toward +x, 1 toward -z, 2 toward -x, 3 toward +z.
struct SParkGap {
  uint8_t x[2];
  uint8_t level[2];
  uint8_t z[2];
  uint8_t direction[2];
  uint8_t leftAdjust[2];
  uint8_t rightAdjust[2];
  uint8_t kind;  // EParkGapKind
  char name[PARK_GAP_NAME_SIZE];
  int32_t pointValue;  // index into GapPointValues
};
static_assert(sizeof(SParkGap) == 44);
static_assert(offsetof(SParkGap, kind) == 12);
static_assert(offsetof(SParkGap, name) == 13);
static_assert(offsetof(SParkGap, pointValue) == 40);

constexpr int PARK_GAPS = 10;
constexpr int PARK_MAX_CELLS = 900;  // 30 x 30
constexpr int PARK_GAP_BLOCK_SIZE = PARK_GAPS * static_cast<int>(sizeof(SParkGap));
static_assert(PARK_GAP_BLOCK_SIZE == 440);

constexpr int PARK_GRID_SIZES = 5;
constexpr int PARK_LONG_GRID = 4;  // the 60 by 6 park
struct SParkGridSize {
  int width;
  int depth;
  const char* label;
};
extern const SParkGridSize ParkGridSizes[PARK_GRID_SIZES];
// Theme names in menu order.
extern const char* const ParkThemeNames[PARK_THEMES];

// The label of a complete gap's kind ("Air gap", "Rail gap", "Manual gap", "Wallride gap");
// null for any other kind.
const char* ParkGap_KindName(int kind);

// World position of the corner of cell (x, z) and of stacking level l: the park is centred on
// the origin, world z falls as the cell z grows, and y points down.
inline int ParkCell_WorldX(int x) { return (x - ParkWidth / 2) * 340; }
inline int ParkCell_WorldZ(int z) { return (ParkDepth / 2 - z) * 340; }
inline int ParkLevel_WorldY(int level) { return -170 * level; }

constexpr int GAP_POINT_VALUES = 16;
extern const int32_t GapPointValues[GAP_POINT_VALUES];

// A high-score entry as the career block keeps it.
struct SParkScore {
  char initials[3];
  int8_t skater;
  int32_t score;
};
static_assert(sizeof(SParkScore) == 8);
constexpr int PARK_SCORES = 8;
// The park's high-score table: the second table of the career block.
SParkScore* EditorGlobal_ParkHighScores();

// The caller's record of an encoded park: the block and its size.
struct SParkSaveBuffer {
  uint8_t* block;
  int32_t size;
};

// The map's rows as the generator and the editor see them, and the generator's gaps.
extern CParkRow* GridTab;
extern SParkGap* GapTab;

// Points the rows at the cell block for the current size, sets the cell size and level
// height; with clear set the cells, gaps and high scores are emptied.
void LevelGen_PrepareMap(int clear);

class CLevelGen;
// Creates a generator and brings the map into use (clearing a new map, decoding a loaded save
// block), then builds the park; in play mode also its trigger file.
void LevelGen_CreateGenerator(CLevelGen** generator, int playMode);
