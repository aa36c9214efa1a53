#include "skater/tricks.h"

int TricksLoaded;

// No trick file is read yet: loading marks the tables as present and nothing else.
int LoadTricks() {
  if (TricksLoaded) return 0;
  TricksLoaded = 1;
  return 1;
}

void UnloadTricks() {
  if (!TricksLoaded) return;
  TricksLoaded = 0;
}

void TrickDb_SetupPlayerTricks() {}
// No level has trick objects yet.
void TrickOb_TagAll() {}
void TrickOb_UpdateColours() {}
void TrickOb_Cleanup() {}
void TrickOb_DeleteAll() {}
void TrickTips_Reset() {}
void TrickTips_Update() {}
