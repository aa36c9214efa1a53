#include "modes/career.h"

#include <cstring>

#include "Pc/log.h"
#include "skater/skatermanager.h"

STwoPlayerRecord GTwoPlayerRecord;
char GHorseWord[16];
int32_t GCareerHandicap[2];
uint8_t GCareerTruckTightness[2] = {1, 1};
int32_t GPlayerAutoKick[2] = {1, 1};
int32_t GMultiplayerTimeLimit = 7230;
int32_t GCheatKidMode;
int32_t GCheatPerfectBalance;
int32_t GCheatAlwaysSpecial;
int32_t GCheatStatOverride;
int32_t GCheatLevelFlip;

namespace {
uint8_t Cheats[17];
SCharacterProgress Progress[CAREER_CHARACTERS];
}  // namespace

extern int GMirrorMode;

void Career_DefaultOptions() { strcpy(GHorseWord, "HORSE"); }

void Career_Reset() {
  memset(Progress, 0, sizeof(Progress));
  memset(&GTwoPlayerRecord, 0, sizeof(GTwoPlayerRecord));
  for (int i = 0; i < CAREER_CHARACTERS; i++) {
    const SSkaterProfile& row = GSkaterProfiles[i < GSkaterProfileCount ? i : 0];
    memcpy(Progress[i].stats, row.stats, sizeof(Progress[i].stats));
    Progress[i].decksOwned = (row.flags & 2) ? 1023 : 1;
  }
  GCareerHandicap[0] = GCareerHandicap[1] = 0;
  GCareerTruckTightness[0] = GCareerTruckTightness[1] = 1;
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
  if (cheat == CHEAT_LEVEL_FLIP) GMirrorMode = GCheatLevelFlip = on ? 1 : 0;
}

// No goals can be reached yet.
int Career_GotGoalOfType(int) { return 0; }

SCharacterProgress* Career_GetProgress(int character) {
  if (character < 0 || character >= CAREER_CHARACTERS) character = 0;
  return &Progress[character];
}

// No gap goals are kept yet: a landed gap is only counted.
void Career_GapLanded(int) { CareerGapsLanded++; }
// The level has no goal or gap list yet.
void Career_StartLevel() {}

const SGapRecord* GGapTable;
int CareerGapsLanded;

// Until the stat rules are built no stat moves and points cost nothing.
bool Career_RaiseStat(int, int32_t) { return false; }
bool Career_LowerStat(int) { return false; }
int32_t Career_GetStatPointCost() { return 0; }
