// The cheats: seventeen switches (one a value) kept in the career block, unlocked one at a time
// by clearing the career and switched on and off from the options' cheat list.
#pragma once
#include <cstdint>

constexpr int CHEAT_HIDDEN_1 = 0;
constexpr int CHEAT_HIDDEN_2 = 1;
constexpr int CHEAT_HIDDEN_3 = 2;
constexpr int CHEAT_SKIP_TO_RESTART = 3;
constexpr int CHEAT_KID_MODE = 4;
constexpr int CHEAT_PERFECT_BALANCE = 5;
constexpr int CHEAT_ALWAYS_SPECIAL = 6;
constexpr int CHEAT_STUD = 7;
constexpr int CHEAT_WEIGHT = 8;
constexpr int CHEAT_WIREFRAME = 9;
constexpr int CHEAT_MATRIX = 10;
constexpr int CHEAT_BIG_HEAD = 11;
constexpr int CHEAT_SIM = 12;
constexpr int CHEAT_SMOOTH = 13;
constexpr int CHEAT_MOON = 14;
constexpr int CHEAT_DISCO = 15;
constexpr int CHEAT_LEVEL_FLIP = 16;

// How the cheat list shows a row.
constexpr int CHEAT_KIND_CHARACTER = 0;
constexpr int CHEAT_KIND_SWITCH = 1;
constexpr int CHEAT_KIND_VALUE = 2;

// The flags that switching sets (not saved: the on bytes are, and the cheat list re-applies them).
extern int32_t GCheatSkipToRestart;
extern int32_t GCheatKidMode;
extern int32_t GCheatPerfectBalance;
extern int32_t GCheatAlwaysSpecial;
extern int32_t GCheatStatOverride;  // 0 off, else the stat value / 10
extern int32_t GCheatDisco;
extern int32_t GCheatLevelFlip;

// Marks the cheat unlocked by a roster row; a created-skater row is remembered as the nearest
// lower row that is not one. Returns the row stored.
int Career_UnlockCheat(int cheat, int skater);
bool Career_IsCheatUnlocked(int cheat);
// The cheat's on byte; "Out of range cheat %d" for a number outside 0..16.
int Career_IsCheatOn(int cheat);
// Stores the on byte and, when it changed, switches the cheat's flags. With apply set, kid mode
// also resizes the first player's skater and disco mode re-tags the trick items.
void Career_SetCheat(int cheat, int on, int apply);
int Career_CountUnlockedCheats();
// The cheat the current character earns by clearing the career.
int Career_PickCheatReward();
const char* Career_GetCheatName(int cheat);
int Career_GetCheatKind(int cheat);
