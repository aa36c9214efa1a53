// The level table: the static description of the levels the front end can launch. Only the
// fields that the engine reads are held here so far.
#pragma once
#include <cstdint>

struct SLevelInfo {
  char name[64];                  // display name
  const char* location;           // place of the level
  const char* shortName;          // base name of the level's sound bank
  uint8_t competition;            // 1: a contest in career mode
  const char* modelFile;          // base name of the level's model and trigger files
  int32_t crowd;                  // non-zero: the level has a crowd sound in career mode
  uint8_t bigCheer;               // non-zero: big combos also play the big cheer or groan
  int32_t extraPrimMemory[2];     // bytes added to each display buffer's primitives, 1 and 2 players
  int32_t levelMovie;             // non-zero: the level's in-level movie screen runs
  int16_t heatIntroAngles[3];     // the heat intro's start view: x, y, z rotation angles
  int32_t heatIntroPoint[3];      // where the heat intro's camera travels from, whole units
};

constexpr int LEVEL_TABLE_ROWS = 3;
// Row 0 the playable level, row 1 the generated park, row 2 empty.
extern SLevelInfo GLevelTable[LEVEL_TABLE_ROWS];
