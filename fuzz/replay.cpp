// Fuzz target: replay blocks as a save or the demo file hands them over: player 1's block
// (and player 2's, when the input holds a second block) checked against its size, attached,
// scanned for its animations and played frame by frame into a skater, in full and skipping.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/gamemain.h"
#include "core/init.h"
#include "core/memory.h"
#include "objects/gameobject.h"
#include "skater/replay.h"
#include "skater/ruvak.h"
#include "skater/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4 * REPLAY_BUFFER_SIZE) return 0;
  Mem_CreatePool();
  Init_SplitHeaps(16);
  for (CGameObject** list : {&BaddyList, &MechList, &EnvironmentalObjectList, &PowerUpList}) *list = nullptr;
  GNumPlayers = 1;
  GGameType = 2;
  GSkaters[0] = GSkaters[1] = nullptr;

  // The block as given, then padded to a saved block so that short inputs reach the stream.
  Video_CheckBlock(data, size, true);
  std::vector<uint8_t> blocks[2];
  for (int i = 0; i < 2; i++) {
    const size_t from = size_t(i) * REPLAY_BUFFER_SIZE;
    blocks[i].assign(REPLAY_BUFFER_SIZE, 0);
    if (size > from) memcpy(blocks[i].data(), data + from, std::min<size_t>(size - from, REPLAY_BUFFER_SIZE));
  }
  const int players = size > REPLAY_BUFFER_SIZE ? 2 : 1;
  CRuvak* skaters[2] = {};
  for (int i = 0; i < players; i++) {
    if (!Video_AttachLoadedBlock(i, blocks[i].data(), blocks[i].size())) continue;
    VInfo scan = GVInfo[i];
    Video_RewindForReading(&scan);
    for (int f = 0; f < scan.frameCount; f++) Video_ScanFrame(&scan);
    CRuvak* s = new CRuvak;
    s->mPlayer = i;
    skaters[i] = s;
    Video_Start(s, 2, 1, 0x7FFFFFFF);
    for (int f = 0; f < GVInfo[i].frameCount; f++) Video_PlayFrame(s, (f & 1) ? 1 : -1);
    s->mRenderFlags = 0;
  }
  for (CRuvak* s : skaters) delete s;
  GVInfo[0] = GVInfo[1] = VInfo{};
  Mem_DestroyPool();
  return 0;
}
