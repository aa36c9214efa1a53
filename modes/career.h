// The career block: everything the game remembers between levels and between runs (progress of
// every roster character, the high-score tables, the last selections, cheats, a backup of the
// game options and the four created skaters), with the live option globals it backs up.
#pragma once
#include <cstddef>
#include <cstdint>

#include "createskater/custominfo.h"

constexpr int CAREER_LEVELS = 1;
constexpr int CAREER_CHARACTERS = 17;
constexpr int CAREER_HIGHSCORES = 16;  // two tables of 8
constexpr int CAREER_CHEATS = 17;
constexpr uint32_t CAREER_VERSION = 0x61400;
constexpr int CAREER_TRICK_SLOTS = 43;
constexpr int CAREER_SPECIAL_SLOTS = 5;

// Level word bits.
constexpr uint16_t CAREER_GOLD = 0x0400;
constexpr uint16_t CAREER_SILVER = 0x0800;
constexpr uint16_t CAREER_BRONZE = 0x1000;
constexpr uint16_t CAREER_LEVEL_DONE = 0x8000;

struct SCharacterProgress {
  uint8_t tapes;  // goals done on the career levels that are not competitions
  uint8_t bronze;
  uint8_t silver;
  uint8_t gold;
  int32_t moneyEarned;   // ever earned; never goes down
  int32_t moneyToSpend;
  uint16_t goals[CAREER_LEVELS];       // level word: bits 0..9 goals, then the medal and done bits
  uint8_t careerFlags[CAREER_LEVELS];  // eight flags per level for the level scripts
  uint8_t spare0;
  uint32_t decksOwned;  // bit d: deck d of the character's deck set
  int8_t stats[10];     // indexed by ESkaterStat
  uint8_t spare1[2];
  uint32_t moneyPickups[CAREER_LEVELS][2];  // bit n: money pickup n of the level collected
  uint32_t tricksOwned[8];                  // bit t: trick t
  uint8_t trickSlots[CAREER_TRICK_SLOTS];   // the trick on each assignable key slot
  uint8_t specialTricks[CAREER_SPECIAL_SLOTS];  // 255: empty
  uint8_t specialKeys[CAREER_SPECIAL_SLOTS];    // key slot of each special, 255: empty
  uint8_t spare2[3];
};
static_assert(sizeof(SCharacterProgress) == 128);
static_assert(offsetof(SCharacterProgress, moneyEarned) == 4);
static_assert(offsetof(SCharacterProgress, goals) == 12);
static_assert(offsetof(SCharacterProgress, careerFlags) == 14);
static_assert(offsetof(SCharacterProgress, decksOwned) == 16);
static_assert(offsetof(SCharacterProgress, stats) == 20);
static_assert(offsetof(SCharacterProgress, moneyPickups) == 32);
static_assert(offsetof(SCharacterProgress, tricksOwned) == 40);
static_assert(offsetof(SCharacterProgress, trickSlots) == 72);
static_assert(offsetof(SCharacterProgress, specialTricks) == 115);
static_assert(offsetof(SCharacterProgress, specialKeys) == 120);

struct SHighScore {
  char initials[3];  // no terminator
  int8_t skater;     // roster row
  int32_t score;
};
static_assert(sizeof(SHighScore) == 8);

struct SCheatState {
  uint8_t unlocked;
  int8_t skater;  // roster row remembered at unlock
  uint8_t on;     // for cheat 8 a value
  uint8_t spare;
};
static_assert(sizeof(SCheatState) == 4);

struct SCareer {
  uint32_t version;
  SCharacterProgress progress[CAREER_CHARACTERS];
  SHighScore highScores[CAREER_HIGHSCORES];  // 0..7 the levels, 8..15 the park editor
  uint32_t gapBits[CAREER_LEVELS][3];
  int8_t selectedSkater[2];
  int8_t selectedCostume[2];
  int8_t deck[2];
  uint8_t spare0[2];
  uint8_t truckTightness[2];
  uint8_t spare1[6];
  int32_t soundVolume;
  int32_t musicVolume;
  int32_t handicap[2];
  uint8_t spare2[136];
  SCheatState cheats[CAREER_CHEATS];
  int32_t buttonLayout[2][4];
  int32_t autoKick[2];
  int32_t vibration[2];
  uint8_t spare3[32];
  char lastInitials[4];
  uint32_t trickTipsShown[2];
  uint32_t trickTipsMask[2];
  uint32_t contestLevelsDone[CAREER_CHARACTERS];
  int32_t trickTipsOn;
  int32_t panelDisplayOn;
  int32_t horseWordLength;
  char horseWord[16];
  SCustomInfo customSkaters[CUSTOM_SLOTS];
  int8_t deckSet[2];
  uint8_t spare4[2];
  uint32_t noticeBits;
};
static_assert(sizeof(SCareer) == 3688);
static_assert(offsetof(SCareer, progress) == 4);
static_assert(offsetof(SCareer, highScores) == 2180);
static_assert(offsetof(SCareer, gapBits) == 2308);
static_assert(offsetof(SCareer, selectedSkater) == 2320);
static_assert(offsetof(SCareer, selectedCostume) == 2322);
static_assert(offsetof(SCareer, deck) == 2324);
static_assert(offsetof(SCareer, truckTightness) == 2328);
static_assert(offsetof(SCareer, soundVolume) == 2336);
static_assert(offsetof(SCareer, musicVolume) == 2340);
static_assert(offsetof(SCareer, handicap) == 2344);
static_assert(offsetof(SCareer, spare2) == 2352);
static_assert(offsetof(SCareer, cheats) == 2488);
static_assert(offsetof(SCareer, buttonLayout) == 2556);
static_assert(offsetof(SCareer, autoKick) == 2588);
static_assert(offsetof(SCareer, vibration) == 2596);
static_assert(offsetof(SCareer, spare3) == 2604);
static_assert(offsetof(SCareer, lastInitials) == 2636);
static_assert(offsetof(SCareer, trickTipsShown) == 2640);
static_assert(offsetof(SCareer, trickTipsMask) == 2648);
static_assert(offsetof(SCareer, contestLevelsDone) == 2656);
static_assert(offsetof(SCareer, trickTipsOn) == 2724);
static_assert(offsetof(SCareer, panelDisplayOn) == 2728);
static_assert(offsetof(SCareer, horseWordLength) == 2732);
static_assert(offsetof(SCareer, horseWord) == 2736);
static_assert(offsetof(SCareer, customSkaters) == 2752);
static_assert(offsetof(SCareer, deckSet) == 3680);
static_assert(offsetof(SCareer, noticeBits) == 3684);

extern SCareer GCareer;

// The live game options; the career block keeps a backup of each.
extern int32_t GSoundVolume;  // step 0..12
extern int32_t GMusicVolume;  // step 0..6
extern int32_t GSoundLevel;   // step x 1365
// GMusicLevel (step x 21) is the music's own.
extern int32_t GTrickTipsOn;
extern int32_t GPanelDisplayOn;
extern char GHorseWord[16];
extern int32_t GHorseWordLength;
extern char GLastInitials[4];
extern int32_t GPlayerButtonLayout[2][4];
extern int32_t GPlayerAutoKick[2];
extern int32_t GPlayerVibration[2];

// The block's own fields under the names the skater code reads them by: the handicap of
// two-player games and the truck tightness (the board's turning), per player.
extern int32_t (&GCareerHandicap)[2];
extern uint8_t (&GCareerTruckTightness)[2];

struct STwoPlayerRecord {
  int32_t wins[2];
  int32_t losses[2];
  int32_t streak[2];
  int32_t bestGraffiti[2];
};
extern STwoPlayerRecord GTwoPlayerRecord;


SCharacterProgress* Career_GetProgress(int character);
void Career_Reset();
void Career_DefaultOptions();
void Career_DefaultPlayerOptions(int player);
void Career_BackupOptions();
void Career_RestoreOptions();
// Before a career save: the players' skaters and costumes into the block.
void Career_StoreSelections();
// After a career load: the stored skaters back into the player slots, then the options.
void Career_RestoreAfterLoad();

// The rules that turn a level run into career progress, and the cheats.
#include "modes/careerrules.h"
#include "modes/cheats.h"
