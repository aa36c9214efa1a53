// The texture-set database of create-a-skater: every look a player can choose (complexion and
// head, torso style and logo, legs, shins, shoes) as named groups of up to four texture file
// names, read from "cretex.bin". Sets of one kind form families: a root set and the variants
// that follow it.
#pragma once
#include <cstdint>

#include "core/base.h"

constexpr int TEXDB_MAX_TEXTURES = 512;
constexpr int TEXDB_MAX_SETS = 448;
constexpr int TEXDB_MAX_SET_TEXTURES = 4;
constexpr int TEXDB_MAX_LEGS_GROUPS = 12;
constexpr int TEXDB_NAME_CHARS = 16;      // texture file names: 15 characters and the NUL
constexpr int TEXDB_SET_NAME_CHARS = 32;  // group and display names: 31 and the NUL

// Kinds of texture set.
enum : int32_t {
  TEXSET_HEAD = 0,
  TEXSET_TORSO = 1,
  TEXSET_LEGS = 4,
  TEXSET_SHINS = 5,
  TEXSET_SHOES = 6,
};

// One distinct texture file name.
struct STextureEntry {
  int32_t index;                 // entries held when this one was added
  char name[TEXDB_NAME_CHARS];   // lower case
  uint8_t partialRecolour;       // 1: recolouring touches only palette entries 0..127
};

// The distinct texture names, sorted by name in byte order.
class CTextureDatabase : public CBase {
 public:
  CTextureDatabase();
  ~CTextureDatabase() override;
  // The entry of that name (any case), added when missing.
  STextureEntry* FindOrAdd(const char* name);
  // Lower-cases the entry's name and inserts a pool copy in sorted place; returns the copy.
  STextureEntry* Insert(STextureEntry* entry);
  void Dump();

  STextureEntry* mEntries[TEXDB_MAX_TEXTURES];
  int32_t mCount;
};

struct STextureSet {
  int32_t id;    // its position in the database
  int32_t root;  // -1 for a root set, else the id of its family's root
  int32_t kind;
  char groupName[TEXDB_SET_NAME_CHARS];    // body group variant it shows; "DUMMY" for 5, 6
  char displayName[TEXDB_SET_NAME_CHARS];
  STextureEntry* textures[TEXDB_MAX_SET_TEXTURES];
  int32_t textureCount;
  // Head: has a cap texture; torso: has a forearm texture; legs: the shins stay visible.
  int32_t flag;
};

class CTextureSetDatabase : public CBase {
 public:
  // Reads "cretex.bin".
  CTextureSetDatabase();
  // An empty database (the checks and tools fill it with Load or Parse).
  explicit CTextureSetDatabase(int empty);
  ~CTextureSetDatabase() override;

  void Load(const char* fileName);
  // Reads a cretex.bin image that is already in memory. A damaged image is logged and
  // refused whole: the database keeps no set of it. Returns false for a refused image.
  bool Parse(const uint8_t* data, int32_t size, const char* fileName);
  void AddSet(const STextureSet* set);
  STextureSet* FindSet(int32_t id);
  int32_t FirstOfKind(int32_t kind);
  int32_t Step(int32_t rootFilter, int32_t currentId, int32_t direction);
  int32_t FindPrevInFamily(int32_t rootFilter, int32_t currentId);
  void Dump();

  STextureSet mSets[TEXDB_MAX_SETS];
  int32_t mCount;
  CTextureDatabase mTextures;

 private:
  int IndexOf(int32_t id) const;
};

// The database the shell keeps alive between the create-a-skater screens; null when none.
extern CTextureSetDatabase* GTextureSetDatabase;
