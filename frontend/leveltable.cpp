/*
 * Holds the data of the levels in one table indexed by level number: texts, prizes, pictures,
 * globe position, camera and goals. Row 0 is an ordinary level, row 1 the custom park and row 2 an
 * entry with empty texts. LevelTable_Row is the range-checked way in and answers null for a number
 * outside the table.
 */
#include "frontend/leveltable.h"

namespace {

// Each list ends with a null pointer instead of carrying a count, so a new text goes before it.
const char* const kLevelResetTexts[] = {"Oooooh...hole!", "Pretty clever!", "Where am I?", "Hmmmm...", "Hole in one!",
                                        nullptr};
const char* const kParkResetTexts[] = {"You got shafted",  "Who put that there?", "Don't build this at home!",
                                       "Serve, set, spike!", "Shish kabob?",        nullptr};
const char* const kEmptyResetTexts[] = {"", nullptr};

constexpr SLevelGoal kTempScore = {LEVEL_GOAL_SCORE, 10000000, nullptr, 1000, "Temp Score", nullptr};
constexpr SLevelGoal kHighScoreA = {LEVEL_GOAL_SCORE, 10000, nullptr, 1000, "High Score A", nullptr};
constexpr SLevelGoal kTenMillion = {LEVEL_GOAL_SCORE, 10000000, nullptr, 1000, "Ten Million!", nullptr};

// A macro, because an array member cannot be initialised from another array; eight and two make
// the ten goals of a row.
#define PARK_GOALS \
  { kHighScoreA, kHighScoreA, kHighScoreA, kHighScoreA, kHighScoreA, kHighScoreA, kHighScoreA, kHighScoreA, \
    kTenMillion, kTenMillion }

}  // namespace

// Not const, as the park's name is written into row 1 at run time. The order of the rows matters:
// LevelAccessible treats row 1 as the park.
SLevelInfo GLevelTable[LEVEL_TABLE_ROWS] = {
    {
        "Marseille", "France", "mar", 1, "SkMar_T",
        {50000, 35000, 20000},       // judge points
        {3500, 2500, 1000},          // medal prizes
        "q9rend01.bmp", 0, -21,      // preview, globe angle and marker
        "q9levl01.bmp", 0, 0,        // level picture, unlock money and medals
        1, 1,                        // crowd, big cheers
        {0, 0}, 0, -20,              // extra primitive memory, no trick tips, level movie
        {4000, -800, 4000}, {0, 2048, 0},  // contest camera
        {3000, 3299},                // gap range
        {kTempScore, kTempScore, kTempScore, kTempScore, kTempScore, kTempScore, kTempScore, kTempScore, kTempScore,
         kTempScore},
        kLevelResetTexts,
    },
    {
        // The park name buffer: the park editor writes the current park's name here.
        "Custom park name goes here       ", " ", "sked", 0, "",
        {0, 0, 0}, {0, 0, 0},
        "levna.bmp", 2708, -1,
        "q9levl10.bmp", 0, 0,
        0, 0,
        {0, 0}, 0, 0,
        {0, 0, 0}, {0, 0, 0},
        {2700, 2799},
        PARK_GOALS,
        kParkResetTexts,
    },
    {
        "", "", "", 0, "",
        {0, 0, 0}, {0, 0, 0},
        "", 0, -1,
        "", 0, 0,
        0, 0,
        {0, 0}, 0, 1,
        {0, 0, 0}, {0, 0, 0},
        {0, 0},
        PARK_GOALS,
        kEmptyResetTexts,
    },
};

SLevelInfo* LevelTable_Row(int level) {
  return level >= 0 && level < LEVEL_TABLE_ROWS ? &GLevelTable[level] : nullptr;
}
