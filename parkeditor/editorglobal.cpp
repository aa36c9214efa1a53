#include "parkeditor/editorglobal.h"

#include <cstdio>

uint8_t** pParkMapRows;
char ParkName[PARK_NAME_SIZE];
int ParkIsEmpty = 1;
uint8_t CustomParkLevel;

void EditorGlobal_SetParkName(const char* name, int clearAutosave) {
  if (name) {
    ParkIsEmpty = 0;
    snprintf(ParkName, sizeof(ParkName), "%s", name);
  } else {
    ParkIsEmpty = 1;
    snprintf(ParkName, sizeof(ParkName), "%s", "empty park");
  }
  // The autosave flag lives with the save manager's memory-card screens, which do not
  // exist yet; there is nothing to clear.
  (void)clearAutosave;
}

int EditorGlobal_ParkRegion = -1;

// The generated park's items are not built yet: there is nothing flagged to shift.
void EditorGlobal_ShiftFlaggedItems(int, int) {}
