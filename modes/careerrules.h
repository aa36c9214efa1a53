// The career rules: what a level run adds to the career block. Goals ("tapes"), gaps, money
// pickups, goal items, medals, bought stats and tricks, and which levels are open. All of it
// acts on the current character (the skater manager's current slot) and the current level.
#pragma once
#include <cstdint>

#include "frontend/leveltable.h"

struct SCharacterProgress;

constexpr int CAREER_GOALS = LEVEL_GOALS;
constexpr int CAREER_MAX_GAPS = 96;
constexpr int CAREER_MAX_MONEY = 64;
constexpr int CAREER_TAPES_TO_CLEAR = 50;

// Goal types (the level table's, and the power-up of kind 16).
constexpr int GOAL_SCORE = LEVEL_GOAL_SCORE;
constexpr int GOAL_LETTERS = LEVEL_GOAL_LETTERS;
constexpr int GOAL_GAPS = LEVEL_GOAL_GAPS;
constexpr int GOAL_ITEMS = LEVEL_GOAL_COLLECT;
constexpr int GOAL_OBJECTS = LEVEL_GOAL_OBJECTS;
constexpr int GOAL_TRICK_GAPS = LEVEL_GOAL_TRICK_GAP;
constexpr int GOAL_POWERUP = 6;
constexpr int GOAL_CASH = LEVEL_GOAL_ALL_AND_CASH;


// One row of the current level's gap table.
struct SGapRecord {
  uint16_t flags;      // the kind: states that cancel a pending check; 0x08, 0x40 special gaps
  int16_t careerType;  // 1 a goal gap, 2 a trick gap
  int16_t id;          // -1 ends the table, -2 a checklist divider
  int16_t points;
  char name[36];
};
static_assert(sizeof(SGapRecord) == 44);
constexpr int16_t GAP_GOAL = 1;
constexpr int16_t GAP_TRICK = 2;
// The current level's gap table, null when it has none.
extern const SGapRecord* GGapTable;
// Gaps landed since start-up.
extern int CareerGapsLanded;

// What the current run has done; reset when a level starts.
struct SCareerRunState {
  int32_t moneyAtStart;
  int32_t openLevelsAtStart;
  int32_t gaps;
  int32_t goalGaps;
  int32_t trickGaps;
  int32_t moneyPickups;
  int32_t goalItems;
  int32_t goalItemsCollected;
  uint32_t goalsDone;      // bits 0..9
  uint32_t goalGapsDone;   // bit = ordinal among the goal gaps
  uint32_t trickGapsDone;  // bit = ordinal among the trick gaps
  uint8_t clearedAtStart;
};
extern SCareerRunState GCareerRun;

// ---- Goals ----
bool Career_GotGoal(int goal);
bool Career_GotGoalThisRun(int goal);
int Career_CountGoals(const SCharacterProgress* progress, int level);
int Career_CountLevelGoals();
int Career_FindGoalOfType(int goalType);
int Career_GotGoalOfType(int goalType);
void Career_AwardGoalOfType(int goalType);
void Career_AwardGoal(int goal);
// The HUD panel calls this when the first player's score changes.
void Career_CheckScoreGoals();
void Career_CheckCashGoal();
// The model checksum of an items goal's items, 0 for the default model.
uint32_t Career_GoalItemChecksum(int goal);

// ---- Gaps (gap record index into GGapTable) ----
int Career_CountBits(uint32_t word);
bool Career_IsGapInLevel(int gap);
bool Career_IsGoalGap(int gap);
bool Career_IsTrickGap(int gap);
int Career_GapIndex(int gap);
int Career_GoalGapIndex(int gap);
int Career_TrickGapIndex(int gap);
bool Career_GotGap(int gap);
void Career_SetGapBit(int gap);
bool Career_GotGoalGapThisRun(int gap);
bool Career_GotTrickGapThisRun(int gap);
void Career_NoteGoalGap(int gap);
void Career_NoteTrickGap(int gap);
int Career_CountGoalGapsThisRun();
int Career_CountTrickGapsThisRun();
// A gap landed by a skater or a level trigger.
void Career_GapLanded(int gap);
// A remembered trick gap inside a landed combo (the HUD panel).
void Career_TrickGapLanded(int gap);

// ---- Money and goal items (trigger node numbers) ----
int Career_GetCashIndex(int node);
int Career_GotMoney(int node);
void Career_CollectMoney(int node, int amount);
int Career_CountCashCollected();
void Career_CollectGoalItem();

// ---- Medals and clearing ----
void Career_AwardMedal(int level, int bit);
bool Career_GotGoldMedal(const SCharacterProgress* progress);
bool Career_IsCleared(int row);
bool Career_JustCleared();

// ---- Stats and tricks ----
// The stats of the current character (stat 0..9): a raise that pays the cost, a lowering that
// refunds it, and the cost of the next point.
bool Career_RaiseStat(int stat, int32_t cost);
bool Career_LowerStat(int stat);
int32_t Career_GetStatPointCost();
bool Career_HasTrick(const SCharacterProgress* progress, int trick);
bool Career_BuyTrick(SCharacterProgress* progress, int trick, int32_t cost);
void Career_SetTrickSlot(SCharacterProgress* progress, int slot, int trick);
bool Career_AssignSpecialTrick(SCharacterProgress* progress, int keySlot, int trick);

// ---- Level access ----
bool Career_IsLevelOpen(int level, int gameType);
bool Career_MeetsLevelNeeds(int level, const SCharacterProgress* progress);
int32_t Career_GetLevelUnlockNeed(int level);
int32_t Career_CountOpenLevels(int gameType);

// ---- Level start and pages ----
// Opens a run: counts the level's gaps, numbers its money pickups and counts its goal items.
void Career_StartLevel();
// The goal checklist page drawn while a career level loads (choice: which prompt picture). It
// leaves its background and prompt in the loading screen's LoadScreenPicture and
// LoadScreenButton, which the loading screen draws and frees.
void Career_ShowGoalChecklist(int choice);
// Debug menu: random money and medals or goals for every record.
void Career_DebugRandomise();
