// The level table: the static description of the levels the front end can launch. Only the
// fields that the engine reads are held here so far.
#pragma once
#include <cstdint>

// A career goal of a level. Types: 0 reach a score, 1 the five letters, 2 goal gaps, 3 collected
// items, 4 goal objects, 5 a trick gap, 7 all goals and cash.
struct SLevelGoal {
  int32_t type;
  int32_t target;             // the score to reach, or how many to collect
  const char* name;           // the counted thing ("%d of %d %s"), or the trick of a trick gap
  int32_t prize;
  const char* text;
  const char* checklistText;  // null: the goal text
};

constexpr int LEVEL_GOALS = 10;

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
  SLevelGoal goals[LEVEL_GOALS];  // the level's career goals
  const char* const* resetTexts;  // null-ended; one is shown when a skater is reset
};

constexpr int LEVEL_TABLE_ROWS = 3;
// Row 0 the playable level, row 1 the generated park, row 2 empty.
extern SLevelInfo GLevelTable[LEVEL_TABLE_ROWS];
