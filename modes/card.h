// Saves: the memory-card layer and replays saved on the disc.
#pragma once
#include <cstdint>

#include "modes/savefile.h"

// Loads a replay file from the disc into the two replay buffers (24064 bytes each);
// 0 on success, non-zero on error.
int Card_LoadReplayBuffersFromCD(uint8_t* player1, uint8_t* player2, const char* fileName);

// Where replay files come from: the game's data files unless a check sets another source,
// which gets the name and fills the two buffers (returns 0 on success).
extern int (*Card_ReplaySource)(const char* fileName, uint8_t* player1, uint8_t* player2);
