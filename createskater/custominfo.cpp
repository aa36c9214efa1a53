/*
 * Fills custom skater records with defaults and random looks. Create_ResetCustomSkater writes the
 * default record together with the skater's stats, tricks and keys; Create_RandomizeLooks then
 * draws style, stance, texture sets and colours on top, so it runs second. Both borrow the
 * caller's two databases, keep the texture one in GBuildTexSetDb while they work and clear it
 * before returning, which the next call checks for.
 */
#include "createskater/custominfo.h"

#include <cstdio>
#include <cstring>

#include "Pc/log.h"
#include "core/util.h"
#include "createskater/create.h"
#include "createskater/texturedb.h"
#include "modes/career.h"
#include "skater/skatermanager.h"
#include "skater/tricks.h"

// Bound to the career block itself, so when a loaded career is copied into GCareer these records
// change with it.
SCustomInfo (&GCustomInfo)[CUSTOM_SLOTS] = GCareer.customSkaters;
CTextureSetDatabase* GBuildTexSetDb;
const char* const CustomDefaultHometown = "Anytown";

// Skater records store row numbers of this table, so moving a row would recolour skaters already
// saved.
const int32_t CustomColorTable[CUSTOM_COLOURS][3] = {
    {0, 127, 127},   {0, 0, 255},     {80, 33, 127},   {0, 0, 102},     {0, 25, 25},
    {30, 127, 255},  {20, 127, 127},  {10, 229, 229},  {340, 127, 127}, {340, 127, 102},
    {290, 102, 153}, {290, 127, 127}, {290, 153, 102}, {260, 127, 127}, {230, 102, 191},
    {230, 127, 127}, {230, 153, 127}, {200, 102, 191}, {200, 127, 127}, {200, 153, 102},
    {210, 102, 191}, {210, 127, 127}, {210, 153, 102}, {160, 127, 127}, {90, 102, 191},
    {90, 127, 127},  {90, 153, 102},  {60, 191, 255},  {70, 191, 255},  {50, 165, 216},
    {25, 165, 216},  {25, 102, 216},  {25, 153, 102},  {110, 127, 127}, {120, 127, 127},
    {130, 127, 102},
};

const int8_t CustomStyleStatTables[3][10] = {
    {2, 1, -1, 2, 1, -1, 0, -2, 0, -2},
    {-1, -2, 1, 1, -1, 1, 1, 1, -2, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

namespace {

// The opening checks of a reset and of random looks; false when the call cannot go on.
bool Begin(CTextureSetDatabase* texSets, CTrickDb* tricks) {
  QASSERT(texSets, "No texture database");
  QASSERT(tricks, "No trick database");
  QASSERT(!GBuildTexSetDb, "Possible mem leak");
  // Set even when a check has failed, so the callers also clear it on their early return.
  GBuildTexSetDb = texSets;
  return texSets && tricks;
}

// Starts from the profile's base stats each time, so a second call replaces the earlier style's
// changes instead of adding to them. A base of 5 in the first stat becomes 7 with style 0 and 4
// with style 1.
void SetStats(int slot) {
  const int row = Get_Custom_Skater(slot);
  const int style = GCustomInfo[slot].style;
  SCharacterProgress* progress = Career_GetProgress(row);
  const int8_t* base = GSkaterProfiles[row < GSkaterProfileCount ? row : 0].stats;
  for (int stat = 0; stat < 10; stat++)
    progress->stats[stat] = static_cast<int8_t>(base[stat] + CustomStyleStatTables[style][stat]);
}

int32_t FirstOfKind(int kind) {
  QASSERT(GBuildTexSetDb, "No texture set database");
  return GBuildTexSetDb ? GBuildTexSetDb->FirstOfKind(kind) : -1;
}

}  // namespace

void Create_ResetCustomSkater(int slot, CTextureSetDatabase* texSets, CTrickDb* tricks) {
  const bool ok = Begin(texSets, tricks);
  QASSERT(slot >= 0 && slot <= 3, "Out of range custom skater");
  QASSERT(GBuildTexSetDb, "No texture database");
  QASSERT(slot < CUSTOM_SLOTS, "Too many custom skaters");
  if (!ok || slot < 0 || slot >= CUSTOM_SLOTS) {
    GBuildTexSetDb = nullptr;
    return;
  }
  SCustomInfo& info = GCustomInfo[slot];
  snprintf(info.name, sizeof(info.name), "Skater %c", 'A' + slot);
  snprintf(info.hometown, sizeof(info.hometown), "%s", CustomDefaultHometown);
  info.style = 1;
  info.stance = 0;
  info.age = 18;
  info.pointsLeft = 5;
  info.weight = 100;
  info.initialRevision = 1;
  for (int32_t& v : info.bodyGroupVariants) v = 0;
  for (SCustomColour& c : info.colours) {
    c.hue = 0;
    c.saturation = 128;
    c.value = 128;
  }
  info.capColour = info.shirtColour = info.sleeveColour = info.pantsColour = 0;
  for (int32_t& id : info.textureSetIds) id = 0;
  SetStats(slot);
  const int row = Get_Custom_Skater(slot);
  tricks->SetDefaultTricks(row);
  tricks->SetDefaultKeys(row);
  for (int kind = 0; kind < CUSTOM_TEXSET_SLOTS; kind++) info.textureSetIds[kind] = FirstOfKind(kind);
  // The record now has a name, such as Skater C for slot 2, yet the slot counts as empty.
  info.used = 0;
  GBuildTexSetDb = nullptr;
}

void Create_RandomizeLooks(int slot, CTextureSetDatabase* texSets, CTrickDb* tricks) {
  const bool ok = Begin(texSets, tricks);
  QASSERT(slot >= 0 && slot <= 3, "Out of range custom skater");
  if (!ok || slot < 0 || slot >= CUSTOM_SLOTS) {
    GBuildTexSetDb = nullptr;
    return;
  }
  SCustomInfo& info = GCustomInfo[slot];
  int32_t* ids = info.textureSetIds;
  info.stance = static_cast<int8_t>(slot == 0 ? 0 : Util_Random(2));
  info.style = static_cast<int8_t>(Util_Random(3));
  info.initialRevision = 1;
  SetStats(slot);

  for (int kind = 0; kind < CUSTOM_TEXSET_SLOTS; kind++) {
    ids[kind] = FirstOfKind(kind);
    if (kind == 2) ids[2] = FirstOfKind(TEXSET_TORSO);
  }
  // Head: a complexion, then a head of that complexion's family.
  for (int n = Util_Random(3); n > 0; n--) ids[0] = texSets->Step(-1, ids[0], 1);
  // Kept because ids[0] moves on below while the family stays the same. If the next draw is 0, the
  // head remains the complexion set itself.
  const int32_t complexion = ids[0];
  for (int n = Util_Random(10); n > 0; n--) ids[0] = texSets->Step(complexion, ids[0], 1);
  // The other slots step through the root sets of their kind; a count is drawn for every
  // slot, the head and the unused slot included.
  for (int i = 0; i < CUSTOM_TEXSET_SLOTS; i++) {
    // Drawn before the skip, so that skipping a slot does not shift the random numbers the later
    // slots get.
    const int n = Util_Random(10);
    if (i == 0 || i == 3) continue;
    for (int k = 0; k < n; k++) ids[i] = texSets->Step(-1, ids[i], 1);
  }
  // Logo: the torso style or one of its variants.
  ids[2] = ids[1];
  // A logo has to belong to the torso in slot 1, so the steps start from that torso; a draw of 0
  // leaves it plain.
  for (int n = Util_Random(20); n > 0; n--) ids[2] = texSets->Step(ids[1], ids[2], 1);

  info.capColour = static_cast<uint8_t>(Util_Random(CUSTOM_COLOURS));
  // One draw for both, so the sleeves match the shirt.
  info.shirtColour = info.sleeveColour = static_cast<uint8_t>(Util_Random(CUSTOM_COLOURS));
  info.pantsColour = static_cast<uint8_t>(Util_Random(CUSTOM_COLOURS));
  GBuildTexSetDb = nullptr;
}

void Create_InitCustomSkaters() {
  GPlayerCustomSkaters[0] = nullptr;
  GPlayerCustomSkaters[1] = nullptr;
  CTrickDb* tricks = new CTrickDb;
  CTextureSetDatabase* texSets = new CTextureSetDatabase;
  int slot = 0;
  // Slots are handed out in row order to the rows with flag 2: if rows 10 and 12 have it, they get
  // slots 0 and 1. Flagged rows beyond the fourth are counted but not written, since there is no
  // record for them.
  for (int row = 0; row < GSkaterProfileCount; row++) {
    if (!(GSkaterProfiles[row].flags & 2)) continue;
    QASSERT(slot < CUSTOM_SLOTS, "Too many custom skaters");
    if (slot < CUSTOM_SLOTS) {
      Create_ResetCustomSkater(slot, texSets, tricks);
      Create_RandomizeLooks(slot, texSets, tricks);
    }
    slot++;
  }
  delete texSets;
  delete tricks;
}
