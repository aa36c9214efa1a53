// Save files on the memory card: the career block, replays and parks, each a 512-byte header
// followed by the caller's buffers, and the manager's view of the card's directory.
#pragma once
#include <cstdint>

// The save manager's memory of what was last loaded and where the quick saves go.
extern char MMU_LastFileOpen[32];
extern char MMU_LastParkName[64];
extern char MMU_LastCareerFile[32];
extern char MMU_LastParkFile[32];
extern uint8_t MMU_CareerSavedThisLevel;
extern uint8_t MMU_CareerFileKnown;
extern uint8_t MMU_ParkFileKnown;
extern int32_t MMU_ParkQuickSave;

// A new career forgets the file it was saved to.
void MMU_ForgetCareerFile();
