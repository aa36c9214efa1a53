// The roster and the skater manager's player slots.
#pragma once
#include <cstdint>

class CRuvak;

struct SSkaterProfile {
  const char* name;
  uint32_t flags;   // 2: a custom skater
  int stance;       // 0: the stance flag is set
  const char* models[2];     // costume model file base names
  const char* lowModels[2];  // their low-detail versions
  const char* const* logos;  // sponsor logo file names, zero-terminated; the digit before the
                             // extension gives the width class ('1' to '4')
  int8_t stats[10];          // base stats in displayed points (a career stat byte is the same)
};

extern SSkaterProfile GSkaterProfiles[];
extern const int GSkaterProfileCount;

// A deck of a roster row's deck set: picture, name and its three ratings.
struct SSkaterDeck {
  const char* picture;
  const char* name;
  int32_t weight;
  int32_t speed;
  int32_t durability;
};
// Deck n (0-7, 0-19 for a custom row) of roster row skater (0-16); null after the assertion
// "illegal set number" or "illegal deck number".
const SSkaterDeck* Skater_GetDeck(int skater, int deck);

class CSkaterManager {
 public:
  // Roster id held in slot 0..7 ("Out of range slot").
  int GetSkater(int slot);
  bool IsLoadedSkater(int slot);
  int GetCurrentSkater();
  int GetCostume(int slot);
  void SetCurrentSlot(int slot) { mCurrent = slot; }

  int mSkaters[8];
  int mCostumes[8];
  uint8_t mLoaded[8];
  int mCurrent;
};

extern CSkaterManager GSkaterManager;

// The roster row of the n-th custom row ("Out of range custom skater index" and 0 when none).
int Get_Custom_Skater(int n);
// The roster row of the skater selected for a player slot (-1 is slot 0).
int Get_Selected_Skater(int slot);
const char* Get_Skater_Model(int skater, int costume);
const char* Get_Skater_LowModel(int skater, int costume);
// Index 0..18 of the model part with that id in the skater's part order.
int GetPartIndex(CRuvak* skater, int partId);
