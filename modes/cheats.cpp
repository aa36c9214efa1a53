/*
 * Keeps the unlocked and on states of the cheats in GCareer.cheats and passes the on state to the
 * globals that switch the effects. Career_PickCheatReward chooses a reward for the current skater,
 * Career_UnlockCheat records it with a roster row, and Career_SetCheat turns it on or off.
 * Unlocking and switching are separate: Career_SetCheat does not ask whether a cheat is unlocked.
 */
#include "modes/cheats.h"

#include "Pc/log.h"
#include "core/gamemain.h"
#include "modes/career.h"
#include "render/m3d.h"
#include "skater/ruvak.h"
#include "skater/skateranim.h"
#include "skater/skatermanager.h"
#include "skater/tricks.h"

int32_t GCheatSkipToRestart;
int32_t GCheatKidMode;
int32_t GCheatPerfectBalance;
int32_t GCheatAlwaysSpecial;
int32_t GCheatStatOverride;
int32_t GCheatDisco;
int32_t GCheatLevelFlip;

extern int GMirrorMode;

namespace {

// Indexed by cheat number, so the order must follow the CHEAT_ constants.
const char* const CheatNames[CAREER_CHEATS] = {
    "The Night Courier", "Copper Jack", "Tiny Tomas", "skip to restart", "Kid mode", "Perfect balance",
    "Always special", "STUD", "Weight", "Wireframe", "Matrix", "Big head", "Sim mode", "Smooth",
    "Moon physics", "Disco mode", "Level flip",
};

bool InRange(int cheat) { return cheat >= 0 && cheat < CAREER_CHEATS; }

// Kid mode's size for the first player's skater: 2900 on every axis, 4096 normal.
void SizeKid(bool on) {
  CRuvak* skater = GSkaters[0];
  if (!skater) return;
  const int16_t scale = on ? 2900 : 4096;
  for (int16_t& s : skater->mScale) s = scale;
  ApplyWeight(skater, -120, on ? 0 : 1);
}

}  // namespace

// A created skater is replaced by the nearest row below it that is not one: if rows 13 and 14 are
// created and 12 is not, skater 14 is stored as 12. The stored row is returned; a bad cheat number
// returns the skater unchanged.
int Career_UnlockCheat(int cheat, int skater) {
  if (!InRange(cheat)) {
    QASSERT(0, "Out of range cheat %d", cheat);
    return skater;
  }
  int row = skater;
  while (row > 0 && row < NUM_SKATERS && (GSkaterProfiles[row].flags & SKATER_CUSTOM)) row--;
  GCareer.cheats[cheat].unlocked = 1;
  GCareer.cheats[cheat].skater = static_cast<int8_t>(row);
  return row;
}

bool Career_IsCheatUnlocked(int cheat) {
  if (!InRange(cheat)) {
    QASSERT(0, "Out of range cheat %d", cheat);
    return false;
  }
  return GCareer.cheats[cheat].unlocked != 0;
}

int Career_IsCheatOn(int cheat) {
  if (!InRange(cheat)) {
    QASSERT(0, "Out of range cheat %d", cheat);
    return 0;
  }
  return GCareer.cheats[cheat].on;
}

void Career_SetCheat(int cheat, int on, int apply) {
  if (!InRange(cheat)) {
    QASSERT(0, "Out of range cheat %d", cheat);
    return;
  }
  // The record keeps the whole byte, because the weight cheat holds a value, while the switches
  // below get just 0 or 1.
  const uint8_t value = static_cast<uint8_t>(on);
  // An unchanged value stops here, so its effects are not applied a second time.
  if (GCareer.cheats[cheat].on == value) return;
  GCareer.cheats[cheat].on = value;
  const int32_t flag = value ? 1 : 0;
  switch (cheat) {
    case CHEAT_SKIP_TO_RESTART: GCheatSkipToRestart = flag; break;
    case CHEAT_PERFECT_BALANCE: GCheatPerfectBalance = flag; break;
    case CHEAT_ALWAYS_SPECIAL: GCheatAlwaysSpecial = flag; break;
    case CHEAT_STUD: GCheatStatOverride = flag ? 10 : 0; break;
    case CHEAT_KID_MODE:
      // Kid mode brings perfect balance with it and takes it away again, whatever cheat 5 says.
      GCheatKidMode = flag;
      // With apply at 0 the flags change but the skater in play is not resized.
      if (apply) SizeKid(flag != 0);
      GCheatPerfectBalance = flag;
      break;
    case CHEAT_WIREFRAME:
      // Switching off resets the drawing mode; switching on only records the state here.
      if (!flag) M3dDebugMode = 0;
      break;
    case CHEAT_DISCO:
      GCheatDisco = flag;
      if (flag && apply) TrickOb_TagAll();
      break;
    case CHEAT_LEVEL_FLIP:
      // The pads and the views mirror through GMirrorMode.
      GCheatLevelFlip = GMirrorMode = flag;
      break;
    default: break;
  }
}

int Career_CountUnlockedCheats() {
  int count = 0;
  for (const SCheatState& c : GCareer.cheats) count += c.unlocked ? 1 : 0;
  return count;
}

int Career_PickCheatReward() {
  int row = GSkaterManager.GetCurrentSkater();
  if (row < 0 || row >= NUM_SKATERS) row = 0;
  const uint32_t flags = GSkaterProfiles[row].flags;
  int pick;
  // The first matching flag wins, so these three come before the tests on row 0 and created
  // skaters.
  if (flags & 0x40) {
    pick = CHEAT_MOON;
  } else if (flags & 0x80) {
    pick = CHEAT_DISCO;
  } else if (flags & 0x100) {
    pick = CHEAT_LEVEL_FLIP;
  } else if (row == 0) {
    pick = CHEAT_HIDDEN_1;
  } else if (flags & SKATER_CUSTOM) {
    pick = CHEAT_HIDDEN_2;
  } else {
    // Other skaters get the first cheat still locked from here upwards. The search stops at the
    // last cheat even if that one is unlocked, which keeps the index inside the table.
    pick = CHEAT_HIDDEN_3;
    while (pick < CAREER_CHEATS - 1 && GCareer.cheats[pick].unlocked) pick++;
    QASSERT(pick <= 16, "Cheat pick out of range");
  }
  // The fixed rewards above are not searched, so an unlocked one is reported but still returned.
  QASSERT(!GCareer.cheats[pick].unlocked, "Cheat %d already unlocked", pick);
  return pick;
}

const char* Career_GetCheatName(int cheat) {
  if (!InRange(cheat)) {
    QASSERT(0, "Unknown cheat");
    return "";
  }
  return CheatNames[cheat];
}

int Career_GetCheatKind(int cheat) {
  if (cheat >= 0 && cheat <= 2) return CHEAT_KIND_CHARACTER;
  if (cheat == CHEAT_WEIGHT) return CHEAT_KIND_VALUE;
  return CHEAT_KIND_SWITCH;
}
