/*
 * Queues texture files for custom skaters and feeds them one at a time to the background spooler.
 * Add puts a request into mEntries, and Update, called once per step, moves the front entry into
 * mCurrent, starts its load and on a later step hands the bytes to the skater that asked. mBusy
 * says whether mCurrent is in flight. Pending entries are kept in order at the front of the array,
 * which both Add and Update rely on.
 */
#include "createskater/createspool.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Pc/log.h"
#include "core/fileio.h"
#include "core/memory.h"
#include "core/spoolmanager.h"
#include "createskater/custommodel.h"

CCreateSpooler GCreateSpooler;

namespace {

// The zeroing alone would leave free at 0, which means in use, so the flag has to be set after it.
// The handle becomes -1 because negative values stand for no load.
void FreeEntry(SCreateSpoolEntry& e) {
  memset(&e, 0, sizeof(e));
  e.free = 1;
  e.spoolHandle = -1;
}

}  // namespace

CCreateSpooler::CCreateSpooler() { Reset(); }

CCreateSpooler::~CCreateSpooler() { Reset(); }

void CCreateSpooler::Reset() {
  for (SCreateSpoolEntry& e : mEntries) FreeEntry(e);
  FreeEntry(mCurrent);
  mBusy = 0;
}

// With entries pending at 0, 2 and 5, they end up at 0, 1 and 2, and everything from 3 on is
// freed, including the stale copy left at 5.
void CCreateSpooler::Compact() {
  int to = 0;
  for (int from = 0; from < CREATESPOOL_ENTRIES; from++) {
    if (mEntries[from].free) continue;
    if (to != from) mEntries[to] = mEntries[from];
    to++;
  }
  for (int i = to; i < CREATESPOOL_ENTRIES; i++) FreeEntry(mEntries[i]);
}

int CCreateSpooler::FirstFree() {
  Compact();
  for (int i = 0; i < CREATESPOOL_ENTRIES; i++)
    if (mEntries[i].free) return i;
  return -1;
}

void CCreateSpooler::Add(uint32_t checksum, const char* fileName, int32_t texPart, int32_t setId, int32_t partial,
                         CCustomSkater* skater) {
  if (!fileName) return;
  // A newer choice for a texture still waiting replaces the file it waits for.
  for (SCreateSpoolEntry& e : mEntries)
    if (!e.free && e.checksum == checksum && e.texPart == texPart) {
      snprintf(e.fileName, sizeof(e.fileName), "%s", fileName);
      return;
    }
  const int slot = FirstFree();
  if (slot < 0) {
    QASSERT(0, "Too many spooler entries");
    return;
  }
  SCreateSpoolEntry& e = mEntries[slot];
  e.checksum = checksum;
  snprintf(e.fileName, sizeof(e.fileName), "%s", fileName);
  e.spoolHandle = -1;
  e.texPart = texPart;
  e.free = 0;
  e.partial = partial;
  e.setId = setId;
  // The entry keeps the bare pointer, so the queue must be emptied before this skater is deleted.
  e.skater = skater;
}

int CCreateSpooler::Update() {
  const std::string saved = FileIO_GetSubDir();
  FileIO_SetSubDir(CUSTOM_TEXTURE_DIR);
  int result = 1;
  CSpoolManager* spooler = pSpoolManager;
  if (mBusy) {
    if (!spooler) {
      // Nothing can finish the load any more.
      QASSERT(0, "No spool manager");
      mBusy = 0;
    } else {
      spooler->Update();
      if (spooler->IsLoaded(mCurrent.spoolHandle)) {
        void* buffer = spooler->TakeBuffer(mCurrent.spoolHandle);
        if (buffer && mCurrent.skater)
          mCurrent.skater->ApplyLoadedTexture(static_cast<const uint8_t*>(buffer), Mem_GetAllocSize(buffer),
                                              mCurrent.checksum, mCurrent.texPart, mCurrent.fileName, mCurrent.setId,
                                              mCurrent.partial);
        // The buffer belongs to this function once taken, so ApplyLoadedTexture must be done with
        // the bytes when it returns.
        if (buffer) Mem_Free(buffer);
        mBusy = 0;
        if (FirstFree() != 0) result = 0;
      } else {
        result = 0;
      }
    }
    if (mBusy) {
      FileIO_SetSubDir(saved.c_str());
      return result;
    }
  }
  // FirstFree compacts first, so its answer also tells the fill: 0 is an empty queue, 3 means
  // three waiting, -1 a full one. Anything but 0 guarantees that entry 0 is pending.
  if (FirstFree() != 0) {
    if (!spooler) {
      // Without the background spooler the waiting loads can never arrive.
      QASSERT(0, "No spool manager");
      Reset();
    } else {
      mCurrent = mEntries[0];
      FreeEntry(mEntries[0]);
      spooler->KillAll();
      mCurrent.spoolHandle = spooler->AddFile(mCurrent.fileName, 1, 1, -1);
      result = 0;
      if (mCurrent.spoolHandle < 0) {
        // A name the spooler refuses is dropped, or the queue would wait for it for ever.
        Log_Printf("Skater texture %s not loaded\n", mCurrent.fileName);
      } else {
        spooler->Start();
        mBusy = 1;
      }
    }
  }
  FileIO_SetSubDir(saved.c_str());
  return result;
}

int Create_UpdateSpool() { return GCreateSpooler.Update(); }

void Create_ResetSpool() { GCreateSpooler.Reset(); }
