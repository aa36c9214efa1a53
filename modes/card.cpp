#include "modes/card.h"

#include <cstring>

#include "core/crowd.h"
#include "core/fileio.h"
#include "core/gameservices.h"
#include "core/sfx.h"
#include "core/memory.h"
#include "skater/video.h"

int (*Card_ReplaySource)(const char*, uint8_t*, uint8_t*);

int Card_LoadReplayBuffersFromCD(uint8_t* player1, uint8_t* player2, const char* fileName) {
  if (Card_ReplaySource) return Card_ReplaySource(fileName, player1, player2);
  if (!FileIO_Exists(fileName)) return 1;
  uint8_t* data = static_cast<uint8_t*>(FileIO_OpenLoad(fileName, 1));
  if (!data) return 1;
  // A replay file holds both buffers back to back; anything shorter is not one.
  if (Mem_GetAllocSize(data) < 2 * REPLAY_BUFFER_SIZE) {
    Mem_Free(data);
    return 1;
  }
  memcpy(player1, data, REPLAY_BUFFER_SIZE);
  memcpy(player2, data + REPLAY_BUFFER_SIZE, REPLAY_BUFFER_SIZE);
  Mem_Free(data);
  return 0;
}
