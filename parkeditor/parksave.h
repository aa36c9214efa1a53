// The park save block: a park's cells, gaps and high scores as one self-contained block of
// bytes, as the park slot files and the card's park saves carry it. Pieces are stored by save
// code, so a park loads under any theme. Version 20005 is written; 20004 is still read.
#pragma once
#include <cstdint>

#include "parkeditor/parkmap.h"

constexpr int32_t PARK_SAVE_VERSION = 20005;
constexpr int32_t PARK_SAVE_VERSION_OLD = 20004;
constexpr int PARK_SAVE_HEADER = 12;
constexpr int PARK_SAVE_CELL = 8;
constexpr int PARK_SAVE_GAP = 36;
constexpr int PARK_SAVE_SCORE = 8;
// The largest block: a 30 x 30 park.
constexpr int PARK_SAVE_BLOCK_MAX = 7680;

// Bytes of data and of the whole block for a grid of width x depth cells.
constexpr int32_t ParkSave_DataLength(int width, int depth) {
  return PARK_SAVE_HEADER + PARK_SAVE_CELL * width * depth + PARK_GAPS * PARK_SAVE_GAP +
         PARK_SCORES * PARK_SAVE_SCORE;
}
constexpr int32_t ParkSave_BlockSize(int width, int depth) { return (8 * width * depth + 559) & ~127; }
static_assert(ParkSave_DataLength(30, 30) == 7636);
static_assert(ParkSave_BlockSize(30, 30) == PARK_SAVE_BLOCK_MAX);

// Encodes the current map into a new block from the bottom of the main heap (the caller frees
// it with Mem_Free); stores it in the record and gives its size (0 when there is no map).
int32_t LevelGen_EncodePark(SParkSaveBuffer* record);

// Decodes a block of size bytes into the map's contiguous cell block, gap table and park high
// scores; sizeAndTheme receives the saved grid size index and theme, which the caller applies.
// A block that is not whole and sound is refused with a log line: the map is left as it was,
// sizeAndTheme gets the current size index and theme, and the result is 0; 1 when decoded.
int LevelGen_DecodePark(const uint8_t* block, int32_t size, int sizeAndTheme[2]);
