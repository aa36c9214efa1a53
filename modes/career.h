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
};

struct STwoPlayerRecord {
  int32_t wins[2];
  int32_t losses[2];
  int32_t streak[2];
  int32_t bestGraffiti[2];
};

extern STwoPlayerRecord GTwoPlayerRecord;
extern char GHorseWord[16];

void Career_DefaultOptions();
void Career_Reset();
// The cheat's on byte; "Out of range cheat %d" for a number outside 0..16.
int Career_IsCheatOn(int cheat);
void Career_SetCheat(int cheat, int on, int apply);
int Career_GotGoalOfType(int goalType);
SCharacterProgress* Career_GetProgress(int character);

constexpr int CHEAT_WIREFRAME = 9;
constexpr int CHEAT_MATRIX = 10;
constexpr int CHEAT_DISCO = 15;
constexpr int CHEAT_LEVEL_FLIP = 16;
