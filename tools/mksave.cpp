// mksave: writes sample save files (a new career, a one-player replay of blank buffers and a
// small park block) onto the memory card of a program folder, through the game's own saver.
//   mksave programfolder
#include <cstdio>
#include <cstring>
#include <vector>

#include "Pc/options.h"
#include "core/init.h"
#include "core/memory.h"
#include "modes/career.h"
#include "modes/savefile.h"
#include "render/services.h"

namespace {

bool SaveOne(int type, const char* name, void* data, int size) {
  CMemCard card;
  int32_t busy = 1;
  for (int frame = 0; frame < 2 && busy; frame++) card.PollStatus(&busy);
  if (card.GetState() != CARD_READY || card.Scan(0) != 0) return false;
  card.AddSaveBuffer(data, size);
  return card.Save(name, card.GetFileCount(), type);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    printf("Usage: mksave programfolder\n");
    return 1;
  }
  snprintf(ProgramFolder, sizeof(ProgramFolder), "%s", argv[1]);
  Mem_CreatePool();
  Init_SplitHeaps(16);
  GNumPlayers = 1;
  Career_DefaultOptions();
  Career_Reset();
  std::vector<uint8_t> career(MMU_CAREER_BUFFER, 0);
  memcpy(career.data(), &GCareer, sizeof(GCareer));
  std::vector<uint8_t> replay(MMU_REPLAY_BUFFER, 0);
  std::vector<uint8_t> park(1024, 0);
  for (size_t i = 0; i < park.size(); i++) park[i] = static_cast<uint8_t>(i * 13);
  const bool ok = SaveOne(SAVE_CAREER, "CAREER A", career.data(), MMU_CAREER_BUFFER) &&
                  SaveOne(SAVE_REPLAY, "REPLAY A", replay.data(), MMU_REPLAY_BUFFER) &&
                  SaveOne(SAVE_PARK, "PARK A", park.data(), static_cast<int>(park.size()));
  Mem_DestroyPool();
  if (!ok) printf("mksave: a save failed\n");
  return ok ? 0 : 1;
}
