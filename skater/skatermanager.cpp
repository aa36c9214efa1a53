#include "skater/skatermanager.h"

#include "Pc/log.h"

SSkaterProfile GSkaterProfiles[] = {
    {"Skater", 0, 1, {"sk1", "sk1b"}, {"sk1l", "sk1bl"}, nullptr, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}},
};
const int GSkaterProfileCount = sizeof(GSkaterProfiles) / sizeof(GSkaterProfiles[0]);

CSkaterManager GSkaterManager;

int CSkaterManager::GetSkater(int slot) {
  if (slot < 0 || slot > 7) {
    QASSERT(0, "Out of range slot");
    return 0;
  }
  return mSkaters[slot];
}

bool CSkaterManager::IsLoadedSkater(int slot) { return slot >= 0 && slot < 8 && mLoaded[slot]; }

int CSkaterManager::GetCurrentSkater() { return GetSkater(mCurrent); }

int CSkaterManager::GetCostume(int slot) { return slot >= 0 && slot < 8 ? mCostumes[slot] : 0; }

static const SSkaterProfile* Profile(int skater, int costume) {
  if (skater < 0 || skater >= GSkaterProfileCount) skater = 0;
  if (costume < 0 || costume > 1) {
    QASSERT(0, "Bad costume index");
    return nullptr;
  }
  return &GSkaterProfiles[skater];
}

const char* Get_Skater_Model(int skater, int costume) {
  const SSkaterProfile* p = Profile(skater, costume);
  return p ? p->models[costume] : "";
}

const char* Get_Skater_LowModel(int skater, int costume) {
  const SSkaterProfile* p = Profile(skater, costume);
  return p ? p->lowModels[costume] : "";
}

int Get_Custom_Skater(int n) {
  for (int row = 0, k = 0; row < GSkaterProfileCount; row++)
    if (GSkaterProfiles[row].flags & 2) {
      if (k == n) return row;
      k++;
    }
  QASSERT(0, "Out of range custom skater index");
  return 0;
}


namespace {
// One deck set shared by every roster row until the roster holds its own: ratings rise with
// the deck number. Decks 8-19 are the custom skaters' decks.
const SSkaterDeck Decks[20] = {
    {"q9dk00.bmp", "Deck 1", 1, 1, 1},  {"q9dk01.bmp", "Deck 2", 2, 1, 1},  {"q9dk02.bmp", "Deck 3", 2, 2, 1},
    {"q9dk03.bmp", "Deck 4", 2, 2, 2},  {"q9dk04.bmp", "Deck 5", 3, 2, 2},  {"q9dk05.bmp", "Deck 6", 3, 3, 2},
    {"q9dk06.bmp", "Deck 7", 3, 3, 3},  {"q9dk07.bmp", "Deck 8", 4, 4, 4},  {"q9dk08.bmp", "Deck 9", 1, 1, 1},
    {"q9dk09.bmp", "Deck 10", 2, 2, 2}, {"q9dk10.bmp", "Deck 11", 3, 3, 3}, {"q9dk11.bmp", "Deck 12", 4, 4, 4},
    {"q9dk12.bmp", "Deck 13", 5, 5, 5}, {"q9dk13.bmp", "Deck 14", 1, 1, 1}, {"q9dk14.bmp", "Deck 15", 2, 2, 2},
    {"q9dk15.bmp", "Deck 16", 3, 3, 3}, {"q9dk16.bmp", "Deck 17", 4, 4, 4}, {"q9dk17.bmp", "Deck 18", 5, 5, 5},
    {"q9dk18.bmp", "Deck 19", 1, 1, 1}, {"q9dk19.bmp", "Deck 20", 2, 2, 2},
};
}  // namespace

const SSkaterDeck* Skater_GetDeck(int skater, int deck) {
  if (skater < 0 || skater > 16) {
    QASSERT(0, "illegal set number");
    return nullptr;
  }
  bool custom = skater < GSkaterProfileCount && (GSkaterProfiles[skater].flags & 2);
  if (deck < 0 || deck > (custom ? 19 : 7)) {
    QASSERT(0, "illegal deck number");
    return nullptr;
  }
  return &Decks[deck];
}
