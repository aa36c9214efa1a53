// The level table: the static description of every level the front end can launch: its names
// and files, its career goals and unlock needs, its contest figures, and the values that the
// level select, the loading screen, the level loader and the game rules read. It is compiled in;
// the only field that changes at run time is the custom park's name.
#pragma once
#include <cstdint>

// Goal types of a level's career goals.
enum ELevelGoalType : int32_t {
  LEVEL_GOAL_SCORE = 0,          // reach a score
  LEVEL_GOAL_LETTERS = 1,        // the five letters
  LEVEL_GOAL_GAPS = 2,           // goal gaps
  LEVEL_GOAL_COLLECT = 3,        // collected items
  LEVEL_GOAL_OBJECTS = 4,        // goal objects
  LEVEL_GOAL_TRICK_GAP = 5,      // a trick gap
  LEVEL_GOAL_ALL_AND_CASH = 7,   // all goals and cash
};

// One career goal of a level.
struct SLevelGoal {
  int32_t type;               // ELevelGoalType
  int32_t target;             // the score to reach, or how many to collect
  const char* countedName;    // the counted thing in "%d of %d %s"; may be null
  int32_t prize;              // prize money
  const char* text;           // goal text
  const char* checklistText;  // checklist text; null: the goal text is used

  // What the goal checklist shows for the goal.
  const char* ChecklistText() const { return checklistText ? checklistText : text; }
};

constexpr int LEVEL_GOALS = 10;
// The custom park's name: at most this many characters and the terminator.
constexpr int LEVEL_PARK_NAME_CHARS = 33;

struct SLevelInfo {
  char name[64];                  // display name
  const char* location;           // place of the level, shown with its name
  const char* shortName;          // base name of the level's sound bank
  uint8_t competition;            // 1: a contest in career mode, medals instead of goals
  const char* modelFile;          // base name of the level's model and trigger files
  int32_t judgePoints[3];         // run scores, high to low, that the judges turn into marks
  int32_t medalPrizes[3];         // prize money for gold, silver and bronze
  const char* previewPicture;     // BMP of the level select's preview window
  int32_t globeAngle;             // turn of the globe that brings the place to the front
  int32_t globeMarker;            // crosshair height over the place (negative: above); -1 none
  const char* levelPicture;       // BMP of the level select's goal window
  int32_t unlockMoney;            // money that opens the level (when unlock medals is 0)
  int32_t unlockMedals;           // medals that open the level; 0: the money rule applies
  int32_t crowd;                  // non-zero: the level has a crowd sound in career mode
  uint8_t bigCheer;               // non-zero: big combos also play the big cheer or groan
  int32_t extraPrimMemory[2];     // bytes added to each display buffer's primitives, 1 and 2 players
  int32_t noTrickTips;            // non-zero: trick tips are not shown
  int32_t levelMovie;             // non-zero: the level's in-level movie screen runs
  int32_t heatIntroPoint[3];      // the contest camera's point, whole units
  int16_t heatIntroAngles[3];     // the contest camera's x, y, z angles
  int32_t gapRange[2];            // first and last gap id (a gap's id mod 10000 in the range)
  SLevelGoal goals[LEVEL_GOALS];  // the career goals
  const char* const* resetTexts;  // texts, ended by a null pointer, shown when a skater is reset

  // Whether the level select draws a crosshair over the place.
  bool HasGlobeMarker() const { return globeMarker != -1; }
};

constexpr int LEVEL_TABLE_ROWS = 3;
// Row 0 the playable level, row 1 the generated park, row 2 empty.
constexpr int LEVEL_CUSTOM_PARK = 1;
extern SLevelInfo GLevelTable[LEVEL_TABLE_ROWS];

// The row of a level, or null for a level outside the table.
SLevelInfo* LevelTable_Row(int level);
