// Application messages from a network peer. The input: one byte choosing the receiving side
// (host or joining side), the game type and the local state, then the message as it arrived.
#include <cstddef>
#include <cstdint>

#include "core/gamemain.h"
#include "fuzz/fuzzsupport.h"
#include "modes/dxplay.h"
#include "modes/netgame.h"
#include "skater/ruvak.h"

namespace {
CRuvak* sSkaters[2];

void SetUp() {
  qvfuzz::SetUpHeadlessSpool();
  for (int i = 0; i < 2; i++) {
    sSkaters[i] = new CRuvak;
    sSkaters[i]->mPlayer = i;
    GSkaters[i] = sSkaters[i];
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (SetUp(), true);
  (void)ready;
  if (size < 1 || size > 20000) return 0;
  static const int kGameTypes[4] = {5, 8, 9, 5};
  static const int kStates[8] = {2, 5, 7, 9, 13, 15, 16, 17};
  const uint8_t choice = data[0];
  GDxPlay.mDirectPlay = nullptr;  // sends fail quietly
  GDxPlay.mHost = (choice & 1) ? 1 : 0;
  NetGameActive = 1;
  GGameType = kGameTypes[(choice >> 1) & 3];
  GNetLocalState = kStates[(choice >> 3) & 7];
  NETGAME_ClearPlayers();
  NETGAME_SetupPlayer(sSkaters[0]);
  NETGAME_SetupPlayer(sSkaters[1]);
  NETGAME_DispatchMessage(2, data + 1, int(size - 1));
  // The run's end would wait for a peer that is not there.
  if (GNetRemoteSkater) GNetRemoteSkater->mEndOfRunTime = 0x7FFFFFFF;
  NETGAME_UpdateRemoteSkater(GNetRemoteSkater);
  return 0;
}
