#include "skater/rail.h"

int RailCount;

// The node graph has no rail nodes yet, so no rail is built.
void Rail_SetupRails() {}
void Rail_Cleanup() { RailCount = 0; }
void Rail_DeleteAll() { RailCount = 0; }
void Rail_EnableRail(int) {}
void Rail_DisableRail(int) {}
void Rail_SetFlag(int) {}
