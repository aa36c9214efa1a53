// The emulated memory card. Each card file is a host file in the card folder "CARD" under the
// program folder (the working folder while no program folder is known). The card has 15 blocks
// of 8192 bytes; a file occupies whole blocks and keeps its size from its creation. Every
// operation completes at once: the start calls record their operation and a result of 0
// (done, no error), which the next PsxCard_Sync answers.
//
// Names come from the game and from loaded data, so only card names are taken: 1 to 19
// characters of A-Z, a-z, 0-9, '_', '-' and '.', without "..". Anything else is refused with a
// log line. A write goes to a temporary file that is then renamed over the card file, so a
// crash leaves the old contents or the new ones, never half of them.
#pragma once
#include <cstdint>

constexpr int PSXCARD_BLOCKS = 15;
constexpr int PSXCARD_BLOCK_SIZE = 8192;
constexpr int PSXCARD_NAME_SIZE = 20;

// Last operations.
enum {
  PSXCARD_OP_NONE = 0,
  PSXCARD_OP_CHECK = 1,
  PSXCARD_OP_ACCEPT = 2,
  PSXCARD_OP_READ = 3,
  PSXCARD_OP_WRITE = 4,
};
// The answer of a file operation the card refuses.
constexpr int PSXCARD_REFUSED = 5;

// One directory row as the card lists it.
struct SPsxCardRow {
  char name[PSXCARD_NAME_SIZE];
  int32_t attributes;
  int32_t size;  // bytes: blocks x 8192
  int32_t next;
  int32_t firstBlock;
  uint8_t reserved[4];
};
static_assert(sizeof(SPsxCardRow) == 40, "a directory row is 40 bytes");

void PsxCard_Init(int mode);
void PsxCard_Stop();
// Presence check: answers 1. Contents check of a new card: answers 0.
int PsxCard_StartCheck(int channel);
int PsxCard_StartAccept(int channel);
// Answers 1 with the last operation and its result.
int PsxCard_Sync(int mode, int32_t* operation, int32_t* result);
// Clears rows first .. last - 1, lists the files matching the pattern ('*' and '?') into them
// in name order and writes how many it listed.
int PsxCard_GetDirectory(int channel, const char* pattern, SPsxCardRow* rows, int32_t* count,
                         int first, int last);
// A new file of that many blocks, zero-filled: 0, or PSXCARD_REFUSED for a bad name, an
// existing file or a card without room.
int PsxCard_CreateFile(int channel, const char* name, int blocks);
// 0 when the file is gone, else PSXCARD_REFUSED.
int PsxCard_DeleteFile(int channel, const char* name);
// Reads or writes bytes at an offset inside the file: 1 when done (the operation is then the
// last one), 0 when refused (no such file, a bad name, a range outside the file).
int PsxCard_ReadFile(int channel, const char* name, void* buffer, int offset, int bytes);
int PsxCard_WriteFile(int channel, const char* name, const void* buffer, int offset, int bytes);
int PsxCard_Format(int channel);

// The card-file open and close that nothing calls: a host file of the program folder opened
// with PCopen as the open card file (0, or PSXCARD_REFUSED), and its close (what PCclose
// answered).
int PsxCard_Open(int channel, const char* name, int mode);
int PsxCard_Close();

// True when the name is a card file name.
bool PsxCard_IsCardName(const char* name);
