// The trick database: a catalogue of every trick in "tricks.bin" (name, cost, category flags
// and its key, the script offset), built from the all-tricks list and the scripts. It gives a
// skater its default tricks and key assignments, rebuilds the two player trick tables that the
// trick input matches against, and answers the trick menus. While a database exists the trick
// file stays loaded.
#pragma once
#include <cstdint>

#include "core/base.h"

// Category and table bits of a trick's flags.
constexpr uint16_t TRICKDB_FLIP = 0x0200;     // main button circle ("G")
constexpr uint16_t TRICKDB_GRAB = 0x0400;     // main button square ("K")
constexpr uint16_t TRICKDB_GRIND = 0x0800;    // main button triangle ("Gr")
constexpr uint16_t TRICKDB_MANUAL = 0x2000;   // main button up or down
constexpr uint16_t TRICKDB_LIP = 0x4000;
constexpr uint16_t TRICKDB_SPECIAL = 0x8000;
constexpr int TRICKDB_MAX_TRICKS = 256;
constexpr int TRICKDB_NAME_SIZE = 32;
constexpr int TRICKDB_COMBOS = 30;
constexpr int TRICKDB_SPECIAL_COMBOS = 36;
constexpr int TRICKDB_EMPTY = 255;
// Trick choices of a skater: 43 key slots, then 5 special trick ids and their 5 combo indices.
constexpr int TRICKDB_CHOICE_SLOTS = 43;
constexpr int TRICKDB_CHOICE_BYTES = 53;

struct STrick {
  char name[TRICKDB_NAME_SIZE];  // lower case, NUL-terminated
  uint16_t key;                  // script offset in the trick file
  int32_t cost;                  // 123 when the script names none
  uint16_t flags;
  uint16_t tableFlags;           // the flags word of its all-tricks entry
};

// A key-table entry as the player table builder reads it.
struct STrickCombo {
  int32_t count;
  int32_t buttons[3];
  uint16_t flags;  // the database flags of its key, 0 when the key is not in the database
  uint16_t key;
};

class CTrickDb : public CBase {
 public:
  CTrickDb();
  ~CTrickDb() override;

  void AddFromScript(uint8_t* script, uint16_t key, uint16_t flags, uint16_t tableFlags);
  void AddTrick(const char* name, uint16_t flags, int32_t cost, uint16_t key, uint16_t tableFlags);
  STrick* GetTrickByKey(uint16_t key);
  int GetTrickIndex(uint16_t key);
  int GetNumTricks() const { return mCount; }
  STrick* GetTrick(int i);

  // The configurable key combinations.
  int GetNumCombos();
  int GetComboButtonCount(int i);
  int GetComboButton(int i, int j);
  int FindCombo(int count, const int* buttons);
  int FindSpecialCombo(int count, const int* buttons);

  // Defaults of a roster row, written into its career progress record.
  void SetDefaultTricks(int skater);
  void SetDefaultKeys(int skater);

  // Writes the trick table of player slot `slot` over the 512 words at out.
  void BuildPlayerTable(int slot, uint8_t* out);
  // Entries of a roster row's default key table (at most max); the number read.
  int ReadKeyTable(int skater, STrickCombo* combos, int max);

  // Diagnostics.
  void Dump();
  void DumpPlayerTable(const uint8_t* table);
  void ReportAnimSizes();

  STrick mTricks[TRICKDB_MAX_TRICKS];
  int32_t mCount = 0;
  int32_t mOwnsFile = 0;
};

// Removes braces; for a grind, also an "fs " or "bs " at the first or second character.
void CleanTrickName(char* name, bool grind);
// Rebuilds the player trick tables from the players' skaters and their trick choices.
void TrickDb_SetupPlayerTricks();

// Button names of the trick tables ("U", "DL", "Gr", ...), null for an unknown code.
const char* TrickDb_ButtonName(int code);
