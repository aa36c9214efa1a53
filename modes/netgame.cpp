#include "modes/netgame.h"

#include <cstring>

#include "modes/dxplay.h"
#include "platform/win32/users.h"

int GLocalPad;
int GLocalPlayer;
int NetGameActive;
char GNetPlayerName[64];
char GNetSessionName[64];

namespace {
void ClearConnectionState() {
  GLocalPad = 0;
  GLocalPlayer = 0;
  NetGameActive = 0;
}
}  // namespace

void NETGAME_Init(HINSTANCE) {
  ClearConnectionState();
  DWORD size = sizeof(GNetPlayerName);
  if (!GetUserNameA(GNetPlayerName, &size)) {
    size = sizeof(GNetPlayerName);
    if (!GetComputerNameA(GNetPlayerName, &size)) strcpy(GNetPlayerName, "Player");
  }
  GNetPlayerName[sizeof(GNetPlayerName) - 1] = 0;
  strcpy(GNetSessionName, GNetPlayerName);
}

void NETGAME_Close() {
  DxPlay_Shutdown(&GDxPlay);
  memset(&GDxPlay, 0, sizeof(GDxPlay));
  ClearConnectionState();
}

// No session carries skater states yet: every skater is local.
bool NETGAME_IsRemoteSkater(CRuvak*) { return false; }
void NETGAME_UpdateRemoteSkater(CRuvak*) {}
void NETGAME_NoteItemHit(CRuvak*) {}
bool NETGAME_MayEndRun() { return true; }
// No network game can run yet, so nothing is queued.
void NETGAME_QueueTrigger(int32_t) {}
