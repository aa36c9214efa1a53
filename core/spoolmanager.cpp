/*
 * Loads a list of files one after another while the caller keeps running. AddFile fills the list,
 * Start begins it, and repeated calls of Update move the read along, mark items loaded and start
 * the next one. Models go through Spool_PSX into a region; other files are read into a pool buffer
 * that TakeBuffer hands over. Pause and KillAll complete the file being read before they stop.
 * While a list is loading, SpoolerBusy is 1 between the manager's calls and 0 during its own calls
 * to the file layer and the queue.
 */
#include "core/spoolmanager.h"

#include <cstring>

#include "Pc/log.h"
#include "core/fileio.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolqueue.h"

CSpoolManager* pSpoolManager;
int SpoolerBusy;

CSpoolManager::CSpoolManager() {
  mCount = mCurrent = mState = 0;
  SpoolerBusy = 0;
  for (SSpoolItem& item : mItems) {
    item.loaded = 0;
    item.region = -1;
    item.buffer = nullptr;
  }
}

CSpoolManager::~CSpoolManager() { KillAll(); }

int CSpoolManager::AddFile(const char* name, int notModel, int heap, int padSize) {
  if (mCount >= SPOOLMANAGER_MAX_ITEMS) {
    QASSERT(0, "Too many spooled items");
    return -1;
  }
  if (!name || strlen(name) > SPOOLMANAGER_NAME_MAX) {
    Log_Printf("Spooled file name refused, longer than %d characters: %.40s\n", SPOOLMANAGER_NAME_MAX,
               name ? name : "(null)");
    return -1;
  }
  SSpoolItem& item = mItems[mCount];
  memset(&item, 0, sizeof item);
  strcpy(item.name, name);
  item.region = -1;
  char* dot = strrchr(item.name, '.');
  // A name without an extension stays a plain file.
  QASSERT(dot != nullptr, "irregular file name %s", name);
  // Only "psx" and "PSX" count as model extensions; "a.Psx" is a plain file.
  item.isModel = notModel == 0 && dot && (strcmp(dot + 1, "psx") == 0 || strcmp(dot + 1, "PSX") == 0);
  // Spool_PSX adds ".psx" itself, so the extension is cut; the lookups by name must ask for a
  // model without it.
  if (item.isModel) *dot = 0;
  QASSERT(heap == 0 || heap == 1, "Unrecognized heap");
  item.heap = heap == 0 ? 0 : 1;
  item.padSize = padSize;
  return mCount++;
}

void CSpoolManager::StartCurrent() {
  SSpoolItem& item = mItems[mCurrent];
  SpoolerBusy = 0;
  if (item.isModel) {
    // The item's heap and pad size play no part for a model, which asks for heap 1.
    item.region = Spool_PSX(item.name, SPOOL_LOADONLY, 1, 1);
  } else {
    int32_t size = FileIO_Open(item.name);
    QASSERT(size > 0, "file %s not found", item.name);
    if (size > 0) {
      // A pad size of -1 means none: a file of 1000 bytes gets a block of 1000, and one of 1200
      // with a pad size of 1200.
      int32_t bytes = size;
      if (item.padSize != -1) {
        QASSERT(item.padSize >= size, "Specified pad size is smaller than actual file size for %s", item.name);
        // A pad below the file's size would be overrun by the read: the file's size is used.
        if (item.padSize >= size) bytes = item.padSize;
      }
      item.buffer = Mem_Alloc(bytes, item.heap, 1, nullptr);
      QASSERT(item.buffer != nullptr, "not enough memory for %s", item.name);
      if (item.buffer) FileIO_Load(item.buffer);
    }
  }
  SpoolerBusy = 1;
}

void CSpoolManager::Advance() {
  mItems[mCurrent].loaded = 1;
  mCurrent++;
  if (mCurrent >= mCount) {
    mState = 0;
    SpoolerBusy = 0;
  }
}

void CSpoolManager::Start() {
  if (mCurrent >= mCount) return;
  mState = 1;
  SpoolerBusy = 1;
  StartCurrent();
}

void CSpoolManager::Update() {
  if (mState != 1) return;
  SpoolerBusy = 0;
  FileIO_Continue();
  if (mItems[mCurrent].isModel) Spool_Update();
  SpoolerBusy = 1;
  if (FileIOLoadState != 0) return;
  Advance();
  if (mState == 1) StartCurrent();
}

// Completes the file being read at once.
void CSpoolManager::FinishCurrent() {
  SpoolerBusy = 0;
  if (mItems[mCurrent].isModel) SpoolSync();
  else FileIO_Sync();
  Advance();
}

void CSpoolManager::Pause() {
  // Only a list being read has a current file to finish.
  if (mState != 1) return;
  FinishCurrent();
  // After the last file Advance has set the state to 0, and there is nothing to resume.
  if (mCurrent < mCount) mState = 2;
  SpoolerBusy = 0;
}

void CSpoolManager::Resume() {
  if (mState != 2) return;
  SpoolerBusy = 1;
  mState = 1;
  StartCurrent();
}

bool CSpoolManager::IsFinished() const { return mCurrent == mCount; }

bool CSpoolManager::IsLoaded(int index) {
  if (index < 0 || index >= mCount) return false;
  const SSpoolItem& item = mItems[index];
  if (item.loaded && !item.isModel) QASSERT(item.buffer != nullptr, "Data doesn't exist for file marked loaded");
  return item.loaded != 0;
}

void* CSpoolManager::TakeBuffer(int index) {
  if (index < 0 || index >= mCount) return nullptr;
  SSpoolItem& item = mItems[index];
  if (item.isModel) {
    QASSERT(0, "can't get buffer for %s, not right file type", item.name);
    return nullptr;
  }
  void* buffer = item.buffer;
  // The caller owns the buffer from here on. With loaded cleared, KillItem passes the item by and
  // does not free it.
  item.buffer = nullptr;
  item.loaded = 0;
  return buffer;
}

void CSpoolManager::KillItem(SSpoolItem& item) {
  if (!item.loaded) return;
  if (item.isModel) {
    // A load-only region is set up by its user; one still waiting is set up here.
    if (item.region >= 0 && Regions[item.region].state == REGION_LOADING && Regions[item.region].image)
      Spool_SetupRegion(item.region);
    // Spool_ClearRegionByName ignores a region in REGION_LOADING, so without the set-up above the
    // region would stay.
    Spool_ClearRegionByName(item.name);
    SpoolSync();
    item.region = -1;
  } else {
    QASSERT(item.buffer != nullptr, "can't kill file %s, no memory buffer", item.name);
    if (item.buffer) Mem_Free(item.buffer);
    item.buffer = nullptr;
    item.loaded = 0;
  }
}

void CSpoolManager::KillAll() {
  // KillItem skips items that are not loaded, so the current file is completed first; its buffer
  // would otherwise be forgotten.
  if (mState == 1) FinishCurrent();
  SpoolerBusy = 0;
  for (int i = 0; i < mCount; i++) KillItem(mItems[i]);
  mCount = mCurrent = mState = 0;
  SpoolerBusy = 0;
}

bool CSpoolManager::IsQueued(const char* name) const {
  for (int i = 0; i < mCount; i++)
    if (strcmp(mItems[i].name, name) == 0) return true;
  return false;
}

bool CSpoolManager::IsLoadedByName(const char* name) {
  for (int i = 0; i < mCount; i++)
    if (mItems[i].loaded && strcmp(mItems[i].name, name) == 0) return IsLoaded(i);
  QASSERT(0, "file %s not in spool queue", name);
  return false;
}

void* CSpoolManager::TakeBufferByName(const char* name) {
  for (int i = 0; i < mCount; i++)
    if (mItems[i].loaded && strcmp(mItems[i].name, name) == 0) return TakeBuffer(i);
  QASSERT(0, "file %s not available for consumption", name);
  return nullptr;
}

void Spooler_Create() {
  QASSERT(pSpoolManager == nullptr, "Spool Manager already created");
  if (pSpoolManager) return;
  pSpoolManager = new CSpoolManager;
}

void Spooler_Destroy() {
  if (!pSpoolManager) return;
  delete pSpoolManager;
  pSpoolManager = nullptr;
}

// Gives start, then start + 1, start - 1, start + 2 and so on, going round at the ends: count 5
// and start 1 give 1, 2, 0, 3, 4. The array needs room for count entries.
void Spooler_MakeNearFirstOrder(int* out, int count, int start) {
  if (count <= 0) return;
  // The remainder of a negative number is negative, so count is added and the remainder taken
  // again: -1 with count 5 becomes 4.
  auto wrap = [count](int x) { return ((x % count) + count) % count; };
  int n = 0;
  out[n++] = wrap(start);
  for (int k = 1; n < count; k++) {
    out[n++] = wrap(start + k);
    if (n < count) out[n++] = wrap(start - k);
  }
}
