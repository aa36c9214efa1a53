// The roster of playable skaters and the skater manager: which skater, costume and custom
// skater each player slot has chosen, and copies of custom skaters loaded from saves.
#pragma once
#include <cstdint>

#include "core/base.h"
#include "createskater/custominfo.h"

class CRuvak;

constexpr int NUM_SKATERS = 17;
constexpr int NUM_COSTUMES = 4;
constexpr int NUM_SKATER_SLOTS = 8;
constexpr int NUM_ROSTER_DECKS = 8;
constexpr int NUM_CUSTOM_DECKS = 12;

// Roster flags.
constexpr uint32_t SKATER_SECOND_VOICE = 0x01;   // the second voice set in two-player games
constexpr uint32_t SKATER_CUSTOM = 0x02;         // a custom-skater row
constexpr uint32_t SKATER_TWO_COSTUMES = 0x08;   // only the first two costumes are offered
constexpr uint32_t SKATER_THREE_COSTUMES = 0x10; // only the first three
constexpr uint32_t SKATER_NO_HIGHSCORE = 0x20;   // never named in the default high scores

// A deck of a roster row's deck set: picture, name and its three ratings (1-5).
struct SSkaterDeck {
  const char* picture;
  const char* name;
  int32_t unused;
  int32_t weight;
  int32_t speed;
  int32_t durability;
  int32_t spare[2];
};

struct SSkaterCostume {
  const char* model;     // model file base name, null when the costume does not exist
  const char* lowModel;  // its low-detail version
};

struct SSkaterProfile {
  SSkaterCostume costumes[NUM_COSTUMES];
  char name[32];  // full name
  const char* firstName;
  SSkaterDeck decks[NUM_ROSTER_DECKS];
  int8_t stats[10];  // base stats in displayed points, in ESkaterStat order
  int8_t style;      // 0-2: the style icon of the skater select
  int8_t stance;     // 0 regular, 1 goofy: the natural stance
  const char* face;  // face bitmap file name
  const char* const* biography;  // lines of the skater select, ended by a null pointer
  const char* highScoreText;
  uint32_t flags;
  int32_t available;    // non-zero: the skater may be chosen
  int32_t selectTurn;   // the model's turn on the select screen, 4096 to a full turn
  int32_t selectAnim;   // the animation the select screen plays
  int32_t movie;        // the ending movie, played after the last contest with every gold
  const char* const* logos;  // sponsor logo file names, zero-terminated; the digit before the
                             // extension gives the width class ('1' to '4')
};

extern SSkaterProfile GSkaterProfiles[NUM_SKATERS];
extern const int GSkaterProfileCount;
// Non-zero: the low-detail models stand in for the full ones.
extern int32_t GLowDetailModels;

// Deck n (0-7, 0-19 for a custom row) of roster row skater (0-16); null after the assertion
// "illegal set number" or "illegal deck number".
const SSkaterDeck* Skater_GetDeck(int skater, int deck);

struct SSkaterSlot {
  int32_t skater;   // roster row 0-16
  int32_t custom;   // custom-skater index 0-3
  int32_t costume;
};

// A custom skater taken from a save: its trick choices (43 key slots, 5 special tricks and
// their 5 keys) and its appearance.
struct SLoadedSkater {
  int32_t loaded;
  uint8_t tricks[56];
  SCustomInfo info;
};
constexpr int LOADED_TRICK_BYTES = 53;

class CSkaterManager : public CBase {
 public:
  void SetCurrentSlot(int slot);
  int GetCurrentSkater();
  int GetCurrentCostume();
  int GetCurrentCustom();
  int GetSkater(int slot);
  int GetCostume(int slot);
  void SetCustom(int slot, int n);
  int GetRememberedCostume(int skater);
  void EndSelection() {}
  bool IsLoadedSkater(int slot);
  void ClearLoadedSkater();
  const uint8_t* GetLoadedTricks(int slot);

  // Choose a skater for the current slot, or for a given slot. A new skater comes with the
  // costume last chosen for it; the skater already in the slot keeps its costume.
  void SelectSkater(int id);
  void SetSkater(int slot, int id);
  void SetCostume(int slot, int costume, int wrap);

  void SetLoadedSkater(int n);
  void SwapLoadedSkater(int slot);
  void GetSkaterName(int slot, char* out);
  const char* GetFaceBitmap(int slot);
  void ClearLoadedFlags();

  SSkaterSlot mSlots[NUM_SKATER_SLOTS];
  int32_t mCurrent;
  int32_t mRememberedCostumes[NUM_SKATERS];
  SLoadedSkater mLoaded[NUM_SKATER_SLOTS];

 private:
  bool SlotOk(int slot);
  void Assign(int slot, int id);
};

extern CSkaterManager GSkaterManager;

int Get_Num_Costumes(int id);
const char* Get_Skater_Model(int skater, int costume);
const char* Get_Skater_LowModel(int skater, int costume);
// The number of custom rows before row id ("Not a custom skater %d" when it is not one).
int Get_Custom_Index(int id);
// The roster row of the n-th custom row ("Out of range custom skater index" and 0 when none).
int Get_Custom_Skater(int n);

// The player slots (-1 is slot 0).
int Get_Selected_Skater(int slot);
void Set_Selected_Skater(int id, int slot);
int Cycle_Selected_Skater(int delta);
void Clear_Loaded_Skaters();
// The two selection globals of the player select screens that a clear resets.
extern int32_t GPlayselLoadedChoice[2];

// Index 0..18 of the model part with that id in the skater's part order.
int GetPartIndex(CRuvak* skater, int partId);
