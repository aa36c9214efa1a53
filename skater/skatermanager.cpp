#include "skater/skatermanager.h"

#include "Pc/log.h"

SSkaterProfile GSkaterProfiles[] = {
    {"Skater", 0, 1, {"sk1", "sk1b"}, {"sk1l", "sk1bl"}},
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

// No model parts are loaded yet: every part sits in its own id's place.
int GetPartIndex(CRuvak*, int partId) { return partId; }
