#include "modes/career.h"

#include <cstring>

#include "Pc/log.h"

STwoPlayerRecord GTwoPlayerRecord;
char GHorseWord[16];

namespace {
uint8_t Cheats[17];
SCharacterProgress Progress[CAREER_CHARACTERS];
}  // namespace

extern int GMirrorMode;

void Career_DefaultOptions() { strcpy(GHorseWord, "HORSE"); }

void Career_Reset() {
  memset(Progress, 0, sizeof(Progress));
  memset(&GTwoPlayerRecord, 0, sizeof(GTwoPlayerRecord));
}

int Career_IsCheatOn(int cheat) {
  if (cheat < 0 || cheat > 16) {
    QASSERT(0, "Out of range cheat %d", cheat);
    return 0;
  }
  return Cheats[cheat];
}

void Career_SetCheat(int cheat, int on, int) {
  if (cheat < 0 || cheat > 16) {
    QASSERT(0, "Out of range cheat %d", cheat);
    return;
  }
  Cheats[cheat] = static_cast<uint8_t>(on);
  if (cheat == CHEAT_LEVEL_FLIP) GMirrorMode = on ? 1 : 0;
}

// No goals can be reached yet.
int Career_GotGoalOfType(int) { return 0; }

SCharacterProgress* Career_GetProgress(int character) {
  if (character < 0 || character >= CAREER_CHARACTERS) character = 0;
  return &Progress[character];
}
