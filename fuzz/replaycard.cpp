// Fuzz target: a replay file of any contents on the memory card, loaded as the level start
// loads the replay chosen on the card screen: read into the players' blocks, checked, its
// animations scanned and its frames played back.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Pc/options.h"
#include "Pc/psxcard.h"
#include "core/gamemain.h"
#include "core/init.h"
#include "core/memory.h"
#include "modes/savefile.h"
#include "objects/gameobject.h"
#include "skater/replay.h"
#include "skater/ruvak.h"
#include "skater/trickfile.h"
#include "skater/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 6 * PSXCARD_BLOCK_SIZE) return 0;
  strcpy(ProgramFolder, ".");
  Mem_CreatePool();
  Init_SplitHeaps(16);
  for (CGameObject** list : {&BaddyList, &MechList, &EnvironmentalObjectList, &PowerUpList}) *list = nullptr;
  GSkaters[0] = GSkaters[1] = nullptr;
  // The header's own skater count picks the players, as the card screen hands it over.
  const int players = size > MMU_HEADER_SIZE + 44 && data[MMU_HEADER_SIZE + 44] == 2 ? 2 : 1;
  GNumPlayers = players;
  GGameType = 2;
  GLevelState = 0;
  Video_AllocStreams();

  const char* name = "QRVL2_V01.SAV";
  PsxCard_Init(1);
  PsxCard_DeleteFile(0, name);
  char path[64];
  snprintf(path, sizeof(path), "./CARD/%s", name);
  if (FILE* f = fopen(path, "wb")) {
    fwrite(data, 1, size, f);
    fclose(f);
  }
  snprintf(MMU_LastFileOpen, sizeof(MMU_LastFileOpen), "%s", name);
  GReplayActive = 1;
  GVideoRestart = SVideoRestart{};
  GVideoRestart.numSkaters = static_cast<int16_t>(players);
  Video_LoadReplay();
  if (GLevelState == 0) {
    Video_ScanAnims();
    CRuvak* skaters[2] = {};
    for (int i = 0; i < players; i++) {
      skaters[i] = new CRuvak;
      skaters[i]->mPlayer = i;
      Video_Start(skaters[i], 2, 1, 0x7FFFFFFF);
    }
    for (int i = 0; i < players; i++)
      for (int f = 0; f < GVInfo[i].frameCount; f++) Video_PlayFrame(skaters[i], (f & 1) ? 1 : -1);
    for (CRuvak* s : skaters) {
      if (s) s->mRenderFlags = 0;
      delete s;
    }
  }
  GReplayActive = 0;
  GReplayRequest = 0;
  GVideoLoaded = 0;
  Video_FreeStreams();
  Mem_DestroyPool();
  return 0;
}
