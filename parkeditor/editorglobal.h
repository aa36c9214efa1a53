// What the rest of the program reaches of the park editor: the park map's rows and the
// current park's name.
#pragma once
#include <cstdint>

constexpr int PARK_ROW_COUNT = 60;
constexpr int PARK_CELL_BLOCK_SIZE = 14400;
constexpr int PARK_NAME_SIZE = 34;

// The park map's table of row pointers; entry 0 is the cell block, also the buffer a saved
// park is loaded into. Null while no map is in memory.
extern uint8_t** pParkMapRows;
// The current park's name and whether there is none.
extern char ParkName[PARK_NAME_SIZE];
extern int ParkIsEmpty;
// 1 while the level being played is the park the editor generated.
extern uint8_t CustomParkLevel;

// Sets the current park's name (null: "empty park"). A non-zero flag also clears the park
// autosave flag of the save manager.
void EditorGlobal_SetParkName(const char* name, int clearAutosave);

// The model file region of the generated park whose flagged items shift.
extern int EditorGlobal_ParkRegion;
// Only while CustomParkLevel is set and when on differs from the previous call's: moves the
// items of the region whose model has flag 2 by +127 or -127 in two of their byte fields.
void EditorGlobal_ShiftFlaggedItems(int on, int region);
