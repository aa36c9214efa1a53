// What the rest of the program reaches of the park editor: the park map and its state, the
// current park's name, and the editor's entry points.
#pragma once
#include <cstdint>

#include "core/memory.h"

constexpr int PARK_ROW_COUNT = 60;
constexpr int PARK_CELL_BLOCK_SIZE = 14400;
constexpr int PARK_NAME_SIZE = 34;

// 0 no map; 1 a new empty map (cleared when a generator takes it); 2 in use; 3 the cell block
// holds a park save block still to be decoded.
enum EParkMapState { PARK_MAP_NONE = 0, PARK_MAP_NEW = 1, PARK_MAP_IN_USE = 2, PARK_MAP_LOADED = 3 };
extern int ParkMapState;

struct SParkCell;

// One entry of the park map's row table: the row's cells as a 32-bit offset into the pool,
// so that the table keeps its 240 bytes. Reads as a pointer to the row's first cell.
class CParkRow {
 public:
  operator SParkCell*() const { return mRow.get(); }
  CParkRow& operator=(SParkCell* row) {
    mRow.set(row);
    return *this;
  }

 private:
  PoolOffset<SParkCell> mRow;
};
static_assert(sizeof(CParkRow) == 4);

// The park map's table of row pointers; entry 0 is the cell block, also the buffer a saved
// park is loaded into. Null while no map is in memory.
extern CParkRow* pParkMapRows;
// The park's ten gap records, null while no map is in memory.
extern uint8_t* pParkGapTable;
// Grid size in cells and its row of the grid size table.
extern int ParkWidth;
extern int ParkDepth;
extern int GridSizeIndex;
// World units per cell edge and per stacking level.
extern int ParkCellSize;
extern int ParkLevelHeight;
// The park's theme, 0..3.
extern int GenerateThemeNumber;
// The current park's name and whether there is none.
extern char ParkName[PARK_NAME_SIZE];
extern uint8_t ParkIsEmpty;
// 1 while the level being played is the park the editor generated.
extern uint8_t CustomParkLevel;
// The spool region row that holds the park generated for play (-1 none).
extern int CustomParkRegion;

// Sets the current park's name (null: "empty park"). A non-zero flag also clears the park
// autosave flag of the save manager.
void EditorGlobal_SetParkName(const char* name, int clearAutosave);

// Allocates the map (row table, cell block, gap block) when it is not there and marks it new.
void EditorGlobal_AllocMap();
// Frees the map.
void EditorGlobal_ReleaseMap();

// Brackets of every call into the editor.
void EditorGlobal_LoadEditorModule();
void EditorGlobal_UnloadEditorModule();
// The editor's entries: 0 run the editor screen, 1 generate the park as the level to be played,
// 2 release the generated park's region, 3 encode the park into a save block (saveBuffer is an
// SParkSaveBuffer). Other entries do nothing.
enum EEditorEntry {
  EDITOR_ENTER = 0,
  EDITOR_GENERATE_FOR_PLAY = 1,
  EDITOR_RELEASE_REGION = 2,
  EDITOR_ENCODE_PARK = 3,
};
void EditorGlobal_CallEditor(int entry, void* saveBuffer);

// The model file region of the generated park whose flagged items shift (the play region).
extern int& EditorGlobal_ParkRegion;
// Only while CustomParkLevel is set and when on differs from the previous call's: moves the
// items of the region whose model has flag 2 by +127 or -127 in two of their byte fields.
void EditorGlobal_ShiftFlaggedItems(int on, int region);
