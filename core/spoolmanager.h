// The background spool manager: loads a list of files spread over frames while a menu screen
// keeps running. Model files go through the spool queue as load-only requests; other files
// are read into pool buffers that the screen takes.
#pragma once
#include <cstdint>

#include "core/base.h"

constexpr int SPOOLMANAGER_MAX_ITEMS = 64;
constexpr int SPOOLMANAGER_NAME_MAX = 18;

struct SSpoolItem {
  uint8_t loaded;
  char name[SPOOLMANAGER_NAME_MAX + 1];
  int isModel;
  int region;
  void* buffer;
  int heap;
  int padSize;
};

class CSpoolManager : public CBase {
 public:
  CSpoolManager();
  ~CSpoolManager() override;

  // Gives the new item's index, or -1 when the item is refused (list full, name too long).
  int AddFile(const char* name, int notModel, int heap, int padSize);
  void Start();
  void Update();
  void Pause();
  void Resume();
  bool IsFinished() const;
  bool IsLoaded(int index);
  void* TakeBuffer(int index);
  void KillAll();
  bool IsQueued(const char* name) const;
  bool IsLoadedByName(const char* name);
  void* TakeBufferByName(const char* name);

  SSpoolItem mItems[SPOOLMANAGER_MAX_ITEMS];
  int mCount;
  int mCurrent;
  int mState;  // 0 idle, 1 loading, 2 paused

 private:
  void StartCurrent();
  void FinishCurrent();
  void Advance();
  void KillItem(SSpoolItem& item);
};

extern CSpoolManager* pSpoolManager;
extern int SpoolerBusy;

void Spooler_Create();
void Spooler_Destroy();
void Spooler_MakeNearFirstOrder(int* out, int count, int start);
