// The level's rails, built from the trigger nodes.
#pragma once

void Rail_SetupRails();
void Rail_Cleanup();
void Rail_DeleteAll();
// Rails built and not deleted.
extern int RailCount;
// Switch on or off the rail that contains a rail node (nothing when no rail contains it).
void Rail_EnableRail(int node);
void Rail_DisableRail(int node);
// An empty routine; trigger commands 136 and 137 call it with 1 and 0.
void Rail_SetFlag(int flag);
