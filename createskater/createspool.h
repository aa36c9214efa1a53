// The queue of a custom skater's pending texture loads. While a menu runs, the bitmaps of
// "skatedit\" are read one at a time through the background file spooler so that the screen
// keeps its frame rate; each one is handed to the skater that asked for it when it arrives.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/base.h"

class CCustomSkater;

constexpr int CREATESPOOL_ENTRIES = 64;
// The folder of the custom skaters' bitmaps.
constexpr char CUSTOM_TEXTURE_DIR[] = "skatedit\\";

struct SCreateSpoolEntry {
  uint32_t checksum;  // the base-model texture to replace
  char fileName[16];
  int32_t spoolHandle;  // the background spooler's item while loading
  int32_t texPart;
  int32_t free;  // 1: not in use
  int32_t partial;
  int32_t setId;
  CCustomSkater* skater;
};

class CCreateSpooler : public CBase {
 public:
  CCreateSpooler();
  ~CCreateSpooler() override;

  void Reset();
  void Add(uint32_t checksum, const char* fileName, int32_t texPart, int32_t setId, int32_t partial,
           CCustomSkater* skater);
  // One step: finishes at most one load and starts at most one; 1 when nothing is loading or
  // pending.
  int Update();
  // Pending entries to the front in their order; the rest free.
  void Compact();
  // The first free entry after compacting, -1 when all are pending.
  int FirstFree();

  uint8_t mBusy;
  SCreateSpoolEntry mEntries[CREATESPOOL_ENTRIES];
  SCreateSpoolEntry mCurrent;
};

extern CCreateSpooler GCreateSpooler;

// One step of GCreateSpooler: 1 when no texture load is left.
int Create_UpdateSpool();
// Empties GCreateSpooler.
void Create_ResetSpool();
