// The level's rails, built from the trigger nodes.
#pragma once

void Rail_SetupRails();
void Rail_Cleanup();
void Rail_DeleteAll();
// Rails built and not deleted.
extern int RailCount;
