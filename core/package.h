// Resource packages (".pre"): many small files bundled into one file that is read whole into
// memory. While a package is loaded the file layer serves the files it holds from memory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/base.h"

constexpr int PRE_MAX_SLOTS = 16;
constexpr int PRE_NAME_SIZE = 16;  // package and request names: at most 15 characters

// Package file: int32 count, then count entries of a NUL-ended name padded (with its
// terminator) to a multiple of 4, an int32 size, and the data padded to a multiple of 4.
class PREManager : public CBase {
 public:
  PREManager();
  ~PREManager() override;

  // LoadAsync, then FileIO_Sync: the package is loaded when this returns.
  void Load(const char* name, int direction);
  // Takes the lowest free slot, allocates the file's size and starts its load.
  void LoadAsync(const char* name, int direction);
  // Adopts a package image already in a pool block; the manager owns it from then on.
  void AddBuffer(void* buffer, const char* name);
  void Unload(const char* name);
  bool IsLoaded(const char* name);
  // The data of the file of that name (lowered before the lookup) in the lowest slot holding
  // it, with its size, or null.
  void* FindFile(const char* name, int32_t* outSize);
  void PrintSlots(const char* label);

 private:
  struct Slot {
    uint8_t* buffer;  // a pool block, or null when the slot is free
    int32_t size;     // bytes of the buffer that hold the package
    uint8_t damageReported;
    char name[PRE_NAME_SIZE];
  };
  int FreeSlot() const;
  void* FindInSlot(int slot, const char* lowered, int32_t* outSize);
  Slot mSlots[PRE_MAX_SLOTS];
};

extern PREManager* pPREManager;

void PRE_CreateManager();
void PRE_DeleteManager();
void PRE_PrintSlots(const char* label);

// A package image, for the tools and the checks (the game itself never writes one).
struct PreFile {
  std::string name;  // stored as given: packages hold lower-case names
  std::vector<uint8_t> data;
};
std::vector<uint8_t> PRE_BuildImage(const std::vector<PreFile>& files);
