#include "modes/card.h"

#include <cstring>

#include "core/crowd.h"
#include "core/fileio.h"
#include "core/gameservices.h"
#include "core/sfx.h"
#include "core/memory.h"
#include "Pc/hostfile.h"
#include "Pc/log.h"
#include "Pc/psxcard.h"
#include "skater/video.h"

int (*Card_ReplaySource)(const char*, uint8_t*, uint8_t*);

namespace {

// A replay file's name stays in its folder: a bare name without separators or "..".
bool BareFileName(const char* name) {
  if (!name || !*name || strstr(name, "..")) return false;
  for (const char* p = name; *p; p++)
    if (*p == '/' || *p == '\\' || *p == ':') return false;
  return true;
}

// The whole replay file from the game's data (freed by the caller with Mem_Free), or null with
// a log line. A file shorter than one player's buffer is not a replay.
uint8_t* LoadReplayFile(const char* fileName, int32_t* size) {
  if (!BareFileName(fileName) || !FileIO_Exists(fileName)) {
    QASSERT(0, "file not found in Card_LoadReplayFromCD()");
    Log_Printf("Replay file %s not found\n", fileName ? fileName : "");
    return nullptr;
  }
  uint8_t* data = static_cast<uint8_t*>(FileIO_OpenLoad(fileName, 1));
  *size = data ? Mem_GetAllocSize(data) : 0;
  if (!data || *size < REPLAY_BUFFER_SIZE) {
    Log_Printf("Replay file %s refused: %d bytes, at least %d are needed\n", fileName, *size, REPLAY_BUFFER_SIZE);
    if (data) Mem_Free(data);
    return nullptr;
  }
  return data;
}

}  // namespace

int Card_LoadReplayBuffersFromCD(uint8_t* player1, uint8_t* player2, const char* fileName) {
  if (Card_ReplaySource) return Card_ReplaySource(fileName, player1, player2);
  int32_t size = 0;
  uint8_t* data = LoadReplayFile(fileName, &size);
  if (!data) return 1;
  memcpy(player1, data, REPLAY_BUFFER_SIZE);
  // A one-player file holds one buffer; the second is then left empty.
  if (player2) {
    if (size >= 2 * REPLAY_BUFFER_SIZE) memcpy(player2, data + REPLAY_BUFFER_SIZE, REPLAY_BUFFER_SIZE);
    else memset(player2, 0, REPLAY_BUFFER_SIZE);
  }
  Mem_Free(data);
  return 0;
}

int Card_LoadReplayFromCD(const char* fileName) {
  int32_t size = 0;
  uint8_t* data = LoadReplayFile(fileName, &size);
  if (!data) return 0;
  SVideoHeader h;
  memcpy(&h, data, sizeof h);
  Mem_Free(data);
  if (h.numSkaters != 1 && h.numSkaters != 2) {
    Log_Printf("Replay file %s refused: %d skaters\n", fileName, h.numSkaters);
    return 0;
  }
  Video_RestartFromHeader(h);
  return h.numSkaters;
}

bool MMU_SaveReplayToDisk(const char* fileName) {
  Log_Printf("\nSaving video replay buffer to disk\n\n");
  uint8_t* one = GVInfo[0].pBlockStart;
  uint8_t* two = GVInfo[1].pBlockStart;
  QASSERT(one, "player 1 header does not exist");
  if (!one) return false;
  if (!BareFileName(fileName)) {
    Log_Printf("Replay not saved: %s is not a file name of the program folder\n", fileName ? fileName : "");
    return false;
  }
  SVideoHeader h{};
  Video_WriteHeader(&h, 0);
  memcpy(one, &h, sizeof h);
  if (two) {
    Log_Printf("player 2 buffer exists\n");
    SVideoHeader h2{};
    Video_WriteHeader(&h2, 1);
    memcpy(two, &h2, sizeof h2);
  }
  // The host-file layer was started with the program; starting it again here would close the
  // open files and reload the data pack.
  const int handle = PCcreate(fileName);
  if (handle < 0) {
    Log_Printf("Could not create %s\n", fileName);
    return false;
  }
  PClseek(handle, 0, 0);
  Log_Printf("\nWriting the data buffer, size %d", REPLAY_BUFFER_SIZE);
  bool ok = PCwrite(handle, one, REPLAY_BUFFER_SIZE) == REPLAY_BUFFER_SIZE;
  if (two) {
    Log_Printf("\nWriting the 2 player data buffer, size %d", REPLAY_BUFFER_SIZE);
    ok = ok && PCwrite(handle, two, REPLAY_BUFFER_SIZE) == REPLAY_BUFFER_SIZE;
  }
  PCclose(handle);
  if (!ok) Log_Printf("Could not write %s\n", fileName);
  return ok;
}

bool Card_LoadReplay(uint8_t* player1, uint8_t* player2, const char* cardFileName) {
  MMU_WaitCard();
  Log_Printf("filename = %s %d\n", cardFileName ? cardFileName : "", player2 ? 2 : 1);
  QASSERT(player1, "No load buffer");
  if (!player1 || !cardFileName || !PsxCard_IsCardName(cardFileName)) {
    Log_Printf("Replay %s not loaded: no buffer or not a card file name\n", cardFileName ? cardFileName : "");
    return false;
  }
  int32_t operation = 0, result = 0;
  // Each buffer is read aside and kept only when its read completed.
  static uint8_t staged[MMU_REPLAY_BUFFER];
  auto readInto = [&](uint8_t* out, int offset) {
    if (PsxCard_ReadFile(0, cardFileName, staged, offset, MMU_REPLAY_BUFFER) != 1) {
      Log_Printf("Could not read %d bytes at %d of %s\n", MMU_REPLAY_BUFFER, offset, cardFileName);
      return false;
    }
    PsxCard_Sync(0, &operation, &result);
    QASSERT(operation == PSXCARD_OP_READ, "not complete");
    QASSERT(result == 0, "Load failed");
    if (operation != PSXCARD_OP_READ || result != 0) return false;
    memcpy(out, staged, MMU_REPLAY_BUFFER);
    return true;
  };
  if (!readInto(player1, MMU_HEADER_SIZE)) return false;
  if (player2) {
    Log_Printf("2 player buffer exists %d %d\n", MMU_HEADER_SIZE + MMU_REPLAY_BUFFER, MMU_REPLAY_BUFFER);
    if (!readInto(player2, MMU_HEADER_SIZE + MMU_REPLAY_BUFFER)) return false;
  }
  return result == 0;
}
