// Saves: the memory-card layer and replays saved on the disc.
#pragma once
#include <cstdint>

#include "modes/savefile.h"

// Loads a replay file from the disc into the two replay buffers (24064 bytes each);
// 0 on success, non-zero on error.
int Card_LoadReplayBuffersFromCD(uint8_t* player1, uint8_t* player2, const char* fileName);

// Reads the header of a replay file from the game's data into GVideoRestart: the skater
// count (1 or 2), or 0 when the file is missing or refused.
int Card_LoadReplayFromCD(const char* fileName);
// Writes the players' replay buffers, each headed by its header, to a file of the program
// folder; false (logged) when the name or the write fails.
bool MMU_SaveReplayToDisk(const char* fileName);

// Reads a replay saved on the memory card (the card file name) into the players' buffers,
// 24064 bytes each; the second only when given. True when every read completed.
bool Card_LoadReplay(uint8_t* player1, uint8_t* player2, const char* cardFileName);

// Where replay files come from: the game's data files unless a check sets another source,
// which gets the name and fills the two buffers (returns 0 on success).
extern int (*Card_ReplaySource)(const char* fileName, uint8_t* player1, uint8_t* player2);
