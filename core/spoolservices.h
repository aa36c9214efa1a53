// Services of other subsystems that the spooler calls. Until the module that owns one is
// linked, a weak default in core/spoolservices.cpp stands in for it (the owner's definition
// replaces it).
#pragma once
#include <cstdint>

#include "core/util.h"

// Cheats (career): non-zero while the cheat is on. 13 is "Smooth".
int Career_IsCheatOn(int cheat);
// The zone grid of an environment slot (render/m3dzone.h).
void M3dZone_Build(int slot, uint8_t* chunk, int32_t length);
void M3dZone_Clear(int slot);
// The players' trick animations, appended to the extra list of GExtraAnims.
void AddTrickAnimsForPlayers();
// The default animations ended by -1, then the extra animations ended by -1.
extern int16_t GExtraAnims[];
// Recorded skaters swapped in for a replay.
extern int16_t GReplaySkaterCount;

// Aligned pool blocks for records that hold native pointers (pool blocks start 4 bytes past
// an 8-byte boundary).
void* Spool_AllocAligned(int32_t size, int direction);
void Spool_FreeAligned(void* pointer);
