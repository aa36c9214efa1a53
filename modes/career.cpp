/*
 * Keeps one global career block in step with the live option globals and the skater manager, and
 * builds the block for a new career. Options live outside the block, so they must be backed up
 * into it before it is saved and restored from it after a load; the players' skaters and costumes
 * travel the same way. A reset clears the block, refills it with default scores, stats, decks and
 * tricks, and carries over the created skaters and the current options.
 */
#include "modes/career.h"

#include <cstring>

#include "Pc/log.h"
#include "core/memory.h"
#include "core/music.h"
#include "core/util.h"
#include "modes/savefile.h"
#include "skater/skatermanager.h"
#include "skater/tricks.h"

SCareer GCareer;

int32_t GSoundVolume = 12;
int32_t GMusicVolume = 6;
// Sound step 12 times 1365.
int32_t GSoundLevel = 16380;
int32_t GTrickTipsOn = 1;
int32_t GPanelDisplayOn = 1;
char GHorseWord[16] = "HORSE";
int32_t GHorseWordLength = 5;
char GLastInitials[4] = "AAA";
int32_t GPlayerButtonLayout[2][4] = {{0, 1, 2, 3}, {0, 1, 2, 3}};
int32_t GPlayerAutoKick[2] = {1, 1};
int32_t GPlayerVibration[2] = {1, 1};

// References into the block, not copies: clearing or loading GCareer changes these at once, so
// they need no backup or restore step.
int32_t (&GCareerHandicap)[2] = GCareer.handicap;
uint8_t (&GCareerTruckTightness)[2] = GCareer.truckTightness;

// Held outside GCareer, so Career_Reset leaves it alone.
STwoPlayerRecord GTwoPlayerRecord;

namespace {

// The initials of the default high scores.
const char* const DefaultInitials[] = {
    "ACE", "BOB", "CAT", "DAN", "EVE", "FOX", "GUS", "HAL", "IVY", "JAX", "KIT", "LOU",
    "MAX", "NED", "OLA", "PAM", "RAY", "SAM", "TED", "UMA", "VIC", "WES", "ZOE", nullptr,
};

// A roster row that may be named in a default high score.
bool HighScoreRow(int row) {
  const SSkaterProfile& p = GSkaterProfiles[row];
  return p.available && !(p.flags & (SKATER_CUSTOM | SKATER_NO_HIGHSCORE));
}

// Draws random roster rows until one qualifies; after 10000 misses it asserts and falls back to
// row 0.
int PickHighScoreSkater() {
  // The roster always holds such rows; the bound only keeps an edited roster from hanging.
  for (int tries = 0; tries < 10000; tries++) {
    const int row = Util_Random(NUM_SKATERS);
    if (HighScoreRow(row)) return row;
  }
  QASSERT(0, "No skater for the high scores");
  return 0;
}

void FillHighScores(int count) {
  for (int i = 0; i < CAREER_HIGHSCORES; i++) {
    SHighScore& e = GCareer.highScores[i];
    // Each table of 8 runs from 40000 down to 5000 in steps of 5000; entry 8 starts the second
    // table at 40000 again.
    e.score = 40000 - 5000 * (i % 8);
    const int pick = Util_Random(count);
    QASSERT(pick < count, "problem");
    // Exactly three characters are copied, since the field has no room for a terminator.
    memcpy(e.initials, DefaultInitials[pick < count ? pick : 0], 3);
    e.skater = static_cast<int8_t>(PickHighScoreSkater());
  }
}

}  // namespace

SCharacterProgress* Career_GetProgress(int character) {
  // An index out of range is served by character 0, so the result is never null.
  if (character < 0 || character >= CAREER_CHARACTERS) character = 0;
  return &GCareer.progress[character];
}

void Career_DefaultPlayerOptions(int player) {
  if (player < 0 || player > 1) return;
  GPlayerAutoKick[player] = 1;
  GPlayerVibration[player] = 1;
  for (int i = 0; i < 4; i++) GPlayerButtonLayout[player][i] = i;
}

// Resets the live globals only; the block keeps its old values until Career_BackupOptions runs.
void Career_DefaultOptions() {
  GSoundVolume = 12;
  GMusicVolume = 6;
  GSoundLevel = 16380;
  GMusicLevel = 126;
  GTrickTipsOn = 1;
  GPanelDisplayOn = 1;
  Career_DefaultPlayerOptions(0);
  Career_DefaultPlayerOptions(1);
  memset(GHorseWord, 0, sizeof(GHorseWord));
  strcpy(GHorseWord, "HORSE");
  GHorseWordLength = 5;
  strcpy(GLastInitials, "AAA");
}

void Career_BackupOptions() {
  GCareer.soundVolume = GSoundVolume;
  GCareer.musicVolume = GMusicVolume;
  GCareer.trickTipsOn = GTrickTipsOn;
  GCareer.panelDisplayOn = GPanelDisplayOn;
  GCareer.horseWordLength = GHorseWordLength;
  memcpy(GCareer.horseWord, GHorseWord, sizeof(GCareer.horseWord));
  // Blanks what follows the word up to index 10: with length 4, the 7 bytes at 4 to 10. Longer
  // words stay as copied.
  if (GHorseWordLength >= 0 && GHorseWordLength <= 10)
    memset(GCareer.horseWord + GHorseWordLength, 0, static_cast<size_t>(11 - GHorseWordLength));
  memcpy(GCareer.lastInitials, GLastInitials, sizeof(GCareer.lastInitials));
  memcpy(GCareer.buttonLayout, GPlayerButtonLayout, sizeof(GCareer.buttonLayout));
  memcpy(GCareer.autoKick, GPlayerAutoKick, sizeof(GCareer.autoKick));
  memcpy(GCareer.vibration, GPlayerVibration, sizeof(GCareer.vibration));
}

void Career_RestoreOptions() {
  GSoundVolume = GCareer.soundVolume;
  GMusicVolume = GCareer.musicVolume;
  GTrickTipsOn = GCareer.trickTipsOn;
  GPanelDisplayOn = GCareer.panelDisplayOn;
  // A loaded block may hold anything: the word keeps its terminator and its length fits it.
  memcpy(GHorseWord, GCareer.horseWord, sizeof(GHorseWord));
  // Must come before the strlen below, which relies on this terminator to stop inside the buffer.
  GHorseWord[sizeof(GHorseWord) - 1] = 0;
  GHorseWordLength = GCareer.horseWordLength;
  if (GHorseWordLength < 0 || GHorseWordLength > 15) {
    QASSERT(0, "Bad HORSE word length %d", static_cast<int>(GHorseWordLength));
    GHorseWordLength = static_cast<int32_t>(strlen(GHorseWord));
  }
  memcpy(GLastInitials, GCareer.lastInitials, sizeof(GLastInitials));
  GLastInitials[3] = 0;
  memcpy(GPlayerButtonLayout, GCareer.buttonLayout, sizeof(GPlayerButtonLayout));
  memcpy(GPlayerAutoKick, GCareer.autoKick, sizeof(GPlayerAutoKick));
  memcpy(GPlayerVibration, GCareer.vibration, sizeof(GPlayerVibration));
}

void Career_StoreSelections() {
  for (int p = 0; p < 2; p++) {
    GCareer.selectedSkater[p] = static_cast<int8_t>(Get_Selected_Skater(p));
    GCareer.selectedCostume[p] = static_cast<int8_t>(GSkaterManager.GetCostume(p));
  }
}

// Expects GCareer to hold the loaded block already. A stored row that is out of range or
// unavailable gives that player skater 0 in costume 0.
void Career_RestoreAfterLoad() {
  for (int p = 0; p < 2; p++) {
    const int row = GCareer.selectedSkater[p];
    int costume = GCareer.selectedCostume[p];
    if (row >= 0 && row < NUM_SKATERS && GSkaterProfiles[row].available) {
      // The costume comes from the file: one the skater does not have is its first.
      if (costume < 0 || costume >= Get_Num_Costumes(row)) costume = 0;
      GSkaterManager.SetSkater(p, row);
      GSkaterManager.SetCostume(p, costume, 0);
    } else {
      GSkaterManager.SetSkater(p, 0);
      GSkaterManager.SetCostume(p, 0, 0);
    }
  }
  Career_RestoreOptions();
}

void Career_Reset() {
  // The created skaters outlive a new career.
  constexpr size_t kCustomBytes = sizeof(GCareer.customSkaters);
  SCustomInfo local[CUSTOM_SLOTS];
  void* aside = Mem_Alloc(static_cast<int32_t>(kCustomBytes), 0, 0, nullptr);
  // Without heap memory the created skaters wait in the stack copy instead.
  void* keep = aside ? aside : local;
  memcpy(keep, GCareer.customSkaters, kCustomBytes);

  memset(&GCareer, 0, sizeof(GCareer));
  GCareer.version = CAREER_VERSION;

  // Counts up to the null end marker, so initials can be added to the table without changing a
  // number here.
  int count = 0;
  while (DefaultInitials[count]) count++;
  FillHighScores(count);

  GCareer.handicap[0] = GCareer.handicap[1] = 0;
  GCareer.truckTightness[0] = GCareer.truckTightness[1] = 1;

  Log_Printf("Copying Initial Stats\n");
  for (int i = 0; i < CAREER_CHARACTERS; i++) {
    const SSkaterProfile& row = GSkaterProfiles[i];
    memcpy(GCareer.progress[i].stats, row.stats, sizeof(GCareer.progress[i].stats));
    // 1023 sets bits 0 to 9, giving custom characters ten decks; the others start with deck 0
    // only.
    GCareer.progress[i].decksOwned = (row.flags & SKATER_CUSTOM) ? 1023 : 1;
  }

  CTrickDb* tricks = new CTrickDb;
  for (int i = 0; i < CAREER_CHARACTERS; i++) {
    tricks->SetDefaultTricks(i);
    tricks->SetDefaultKeys(i);
  }
  delete tricks;

  // The clearing above wiped the stored options too; without this, a later restore would load
  // zeros over the player's settings.
  Career_BackupOptions();

  memcpy(GCareer.customSkaters, keep, kCustomBytes);
  if (aside) Mem_Free(aside);

  // Has to follow the memset, which zeroed it; this cheat's field holds a value rather than a
  // switch.
  GCareer.cheats[8].on = 100;
  GCareer.handicap[0] = GCareer.handicap[1] = 0;
  MMU_ForgetCareerFile();
}
