/*
 * Holds the globals that describe the current park, owns the memory of its map and gap table, and
 * routes numbered editor calls to the code that runs, generates, releases or encodes. ParkMapState
 * guards the memory: allocation expects no map and leaves a new one, release expects a map and
 * returns to none. Each allocation also resets the park name, so a caller sets the real name
 * afterwards.
 */
#include "parkeditor/editorglobal.h"

#include <cstdio>
#include <cstring>

#include "Pc/log.h"
#include "core/memory.h"
#include "parkeditor/leveleditor.h"
#include "parkeditor/levelgen.h"
#include "parkeditor/parkmap.h"
#include "parkeditor/parksave.h"

int ParkMapState;
CParkRow* pParkMapRows;
uint8_t* pParkGapTable;
int ParkWidth = 24;
int ParkDepth = 24;
int GridSizeIndex = 1;
int ParkCellSize = 340;
int ParkLevelHeight = 170;
int GenerateThemeNumber;
char ParkName[PARK_NAME_SIZE] = "Custom park name goes here       ";
uint8_t ParkIsEmpty = 1;
uint8_t CustomParkLevel;
int CustomParkRegion = -1;
// A reference, not a copy: a write through either name is seen through the other.
int& EditorGlobal_ParkRegion = CustomParkRegion;

// The save manager's flag that lets a park be quick-saved over the card file it came from.
__attribute__((weak)) uint8_t MMU_ParkFileKnown;

void EditorGlobal_SetParkName(const char* name, int clearAutosave) {
  if (name) {
    ParkIsEmpty = 0;
    // Longer names are cut to 33 characters, since snprintf keeps the last byte for the
    // terminator.
    snprintf(ParkName, sizeof(ParkName), "%s", name);
  } else {
    ParkIsEmpty = 1;
    snprintf(ParkName, sizeof(ParkName), "%s", "empty park");
  }
  if (clearAutosave) MMU_ParkFileKnown = 0;
}

void EditorGlobal_AllocMap() {
  QASSERT(ParkMapState == PARK_MAP_NONE, "map already in memory");
  if (!pParkMapRows) {
    pParkMapRows = static_cast<CParkRow*>(Mem_Alloc(PARK_ROW_COUNT * sizeof(CParkRow), 1, 1, nullptr));
    memset(static_cast<void*>(pParkMapRows), 0, PARK_ROW_COUNT * sizeof(CParkRow));
    // Only entry 0 gets a block here; the other 59 stay zero from the memset until they are set
    // elsewhere.
    pParkMapRows[0] = static_cast<SParkCell*>(Mem_Alloc(PARK_CELL_BLOCK_SIZE, 1, 1, nullptr));
  }
  if (!pParkGapTable) pParkGapTable = static_cast<uint8_t*>(Mem_Alloc(PARK_GAP_BLOCK_SIZE, 1, 1, nullptr));
  ParkMapState = PARK_MAP_NEW;
  EditorGlobal_SetParkName(nullptr, 1);
}

void EditorGlobal_ReleaseMap() {
  QASSERT(ParkMapState != PARK_MAP_NONE, "map already freed");
  if (pParkMapRows) {
    // The cell block is reached through entry 0, so it has to be freed before the table that holds
    // it.
    if (pParkMapRows[0]) Mem_Free(pParkMapRows[0]);
    Mem_Free(pParkMapRows);
    pParkMapRows = nullptr;
  }
  if (pParkGapTable) {
    Mem_Free(pParkGapTable);
    pParkGapTable = nullptr;
  }
  // Cleared along with the blocks, so that code testing GapTab, as the curtain builder does, finds
  // no table.
  GridTab = nullptr;
  GapTab = nullptr;
  ParkMapState = PARK_MAP_NONE;
}

void EditorGlobal_LoadEditorModule() {}
void EditorGlobal_UnloadEditorModule() {}

namespace {

void EditorGlobal_EnterEditor() { CLevelEditor::Run(); }

// The generated region, its items and the trigger file stay for the level.
void EditorGlobal_GenerateForPlay() {
  CLevelGen* generator = nullptr;
  LevelGen_CreateGenerator(&generator, 1);
  delete generator;
}

void EditorGlobal_ReleaseParkRegion() { LevelGen_ReleaseRegion(0); }

void EditorGlobal_EncodePark(void* saveBuffer) {
  auto* record = static_cast<SParkSaveBuffer*>(saveBuffer);
  if (!record) {
    QASSERT(0, "no save buffer record");
    return;
  }
  // The encoder's return value becomes the size stored in the same record.
  record->size = LevelGen_EncodePark(record);
}

}  // namespace

// Only the encode entry reads saveBuffer, so the other entries can be called with null.
void EditorGlobal_CallEditor(int entry, void* saveBuffer) {
  switch (entry) {
    case EDITOR_ENTER:
      EditorGlobal_EnterEditor();
      break;
    case EDITOR_GENERATE_FOR_PLAY:
      EditorGlobal_GenerateForPlay();
      break;
    case EDITOR_RELEASE_REGION:
      EditorGlobal_ReleaseParkRegion();
      break;
    case EDITOR_ENCODE_PARK:
      EditorGlobal_EncodePark(saveBuffer);
      break;
    default:
      break;
  }
}
