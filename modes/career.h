// The career: options, progress per character, goals and cheats; the two-player record.
#pragma once
#include <cstdint>

constexpr int CAREER_LEVELS = 3;
constexpr int CAREER_CHARACTERS = 17;

struct SCharacterProgress {
  uint16_t goals[CAREER_LEVELS];      // bits 0..10, one per goal
  uint8_t careerFlags[CAREER_LEVELS];
  uint8_t goalFlags[CAREER_LEVELS];   // the level's goal-flag byte
  uint32_t levelWords[CAREER_LEVELS][2];
  uint32_t decksOwned;  // bit d: deck d of the character's deck set
  int8_t stats[10];     // indexed by ESkaterStat, ten times the displayed stat
};

struct STwoPlayerRecord {
  int32_t wins[2];
  int32_t losses[2];
  int32_t streak[2];
  int32_t bestGraffiti[2];
};

extern STwoPlayerRecord GTwoPlayerRecord;
extern char GHorseWord[16];

// Per player: the handicap of two-player games, the truck tightness (the board's turning) and
// the auto-kick option.
extern int32_t GCareerHandicap[2];
extern uint8_t GCareerTruckTightness[2];
extern int32_t GPlayerAutoKick[2];
// The time limit of timed two-player games, in GGameClock ticks.
extern int32_t GMultiplayerTimeLimit;

// Cheat flags read by the skater.
extern int32_t GCheatKidMode;
extern int32_t GCheatPerfectBalance;
extern int32_t GCheatAlwaysSpecial;
extern int32_t GCheatStatOverride;  // 0 off, else the stat value / 10
extern int32_t GCheatLevelFlip;

void Career_DefaultOptions();
void Career_Reset();
// The cheat's on byte; "Out of range cheat %d" for a number outside 0..16.
int Career_IsCheatOn(int cheat);
void Career_SetCheat(int cheat, int on, int apply);
int Career_GotGoalOfType(int goalType);
SCharacterProgress* Career_GetProgress(int character);
// A gap landed by a skater (gap record index).
void Career_GapLanded(int gap);
// One row of the current level's gap table.
struct SGapRecord {
  uint16_t flags;  // 0x08 first special gap, 0x40 second special gap
  int16_t id;      // -1 ends the table, -2 a checklist divider
  int16_t points;
  char name[38];
};
static_assert(sizeof(SGapRecord) == 44);
// The current level's gap table, null when it has none.
extern const SGapRecord* GGapTable;
// Gaps landed since start-up.
extern int CareerGapsLanded;
// Counts the level's goals and gaps when the trigger nodes are parsed.
void Career_StartLevel();

constexpr int CHEAT_WIREFRAME = 9;
constexpr int CHEAT_MATRIX = 10;
constexpr int CHEAT_SIM = 12;
constexpr int CHEAT_MOON = 14;
constexpr int CHEAT_DISCO = 15;
constexpr int CHEAT_LEVEL_FLIP = 16;

// The stats of the current character (stat 0..9): a raise that pays the cost, a lowering, and
// the cost of the next point.
bool Career_RaiseStat(int stat, int32_t cost);
bool Career_LowerStat(int stat);
int32_t Career_GetStatPointCost();
