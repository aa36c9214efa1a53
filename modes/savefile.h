// Save files on the memory card: the career block, replays and parks, each a 512-byte header
// followed by the caller's buffers, and the manager's view of the card's directory. The card
// layer keeps its files in a folder of the host; the names made here and the names listed
// from it are card names only, so nothing leaves that folder.
#pragma once
#include <cstdint>

#include "Pc/psxcard.h"
#include "core/base.h"

// Save types.
enum {
  SAVE_CAREER = 1,
  SAVE_REPLAY = 2,
  SAVE_PARK = 3,
  SAVE_OTHER = 4,
};
// Actions.
enum { MMU_LOAD = 0, MMU_SAVE = 1 };

// Card states.
enum {
  CARD_READY = 0,
  CARD_NONE = 1,
  CARD_UNFORMATTED = 2,
  CARD_BAD = 3,
  CARD_NEW = 4,
};

constexpr int MMU_HEADER_SIZE = 512;
constexpr int MMU_CAREER_BUFFER = 3712;  // the career block padded to 128 bytes
constexpr int MMU_REPLAY_BUFFER = 24064;
constexpr int MMU_MAX_PARK_BUFFER = 7680;
constexpr int MMU_MAX_BUFFERS = 4;
constexpr int MMU_DESCRIPTION_SIZE = 33;

// The header of a save file.
struct SSaveHeader {
  char magic[2];  // 'S', 'C'
  uint8_t iconFlags;  // 0x10 + icon frame count
  uint8_t blocks;
  char title[64];
  uint8_t reserved[28];
  uint16_t palette[16];
  uint8_t frames[3][128];  // 16 x 16 pixels of 4 bits
};
static_assert(sizeof(SSaveHeader) == MMU_HEADER_SIZE);

// The save manager's memory of what was last loaded and where the quick saves go.
extern char MMU_LastFileOpen[32];
extern char MMU_LastParkName[64];
extern char MMU_LastCareerFile[32];
extern char MMU_LastParkFile[32];
extern uint8_t MMU_CareerSavedThisLevel;
extern uint8_t MMU_CareerFileKnown;
extern uint8_t MMU_ParkFileKnown;
extern int32_t MMU_ParkQuickSave;

class CMemCard : public CBase {
 public:
  CMemCard();

  void PollStatus(int32_t* busy);
  int GetState() { return mState; }
  int Scan(int typeFilter);

  int GetFileCount() { return mRowCount; }
  int GetFreeBlocks() { return mFreeBlocks; }
  const char* GetFileName(int i);
  const char* GetDescription(int i);
  int GetFileType(int i);
  void GetTypeAndBlocks(int i, char* typeName, int* blocks);
  int CountFilesOfType(int type);
  int FindFile(const char* name);
  int FindNewestFile();
  bool HasFileName(const char* name);
  bool HasDescription(const char* text);
  bool HasDescriptionElsewhere(const char* text, int row);
  int GetTimeStamp(int row);
  void FormatTimeStamp(char* out, int stamp);
  void MakeFileName(char* out, int type);
  void AddSaveBuffer(void* buffer, int size);

  bool Save(const char* userName, int row, int type);
  bool Load(int row, int type);
  bool Delete(int row);
  bool Format();

  SPsxCardRow mRows[PSXCARD_BLOCKS];
  int32_t mTypes[PSXCARD_BLOCKS];
  char mDescriptions[PSXCARD_BLOCKS][MMU_DESCRIPTION_SIZE];
  int32_t mRowCount;
  int32_t mState;
  int32_t mFreeBlocks;
  int32_t mBufferCount;
  void* mBuffers[MMU_MAX_BUFFERS];
  int32_t mSizes[MMU_MAX_BUFFERS];

 private:
  bool RowOk(int row);
  bool WriteNewFile(const char* name, int blocks, const char* userName, int type);
};

// Card blocks a save of that type needs (action 1: save).
int MMU_BlocksNeeded(int type, int action);
void MMU_WriteHeader(SSaveHeader* header, int blocks, int frameCount, const uint8_t* frame1,
                     const uint8_t* frame2, const uint8_t* frame3, const uint16_t* palette);
void MMU_GetTitlePrefix(char* out, int type);
void MMU_InitCards();
// Waits until the card layer has finished its last operation.
void MMU_WaitCard();
void MMU_GetLastFileOpen(char* out);
void MMU_GetLastParkName(char* out);
// A new career forgets the file it was saved to.
void MMU_ForgetCareerFile();
