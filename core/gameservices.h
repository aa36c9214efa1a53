// Engine services that the game entry, the level loop and the level teardown call, whose
// modules are not in the build yet. Each is declared weak here: until its module is linked
// the address is null and the call is skipped (nothing happens, nothing is logged); once the
// module is linked its definition is called. Call them through QV_SERVICE.
#pragma once
#include <cstdint>

#define QV_WEAK __attribute__((weak))
// Calls a service when its module is linked.
#define QV_SERVICE(function, ...) \
  do {                            \
    if (function) function(__VA_ARGS__); \
  } while (0)

struct STextureNode;
class CRuvak;

// Model files: the board texture of a skater, and the generated park's colour table.
QV_WEAK uint32_t Spool_FindBoardTexture(CRuvak* skater);
QV_WEAK void Spool_ForgetParkColourTable();

// Network play: the per-frame state machine and the level's set-up and end.
QV_WEAK void NETGAME_ReadyToPlay();
QV_WEAK void NETGAME_Poll();
QV_WEAK void NETGAME_EndLevel();
QV_WEAK void NETGAME_GameOver();
QV_WEAK void NETGAME_ClearPlayers();
QV_WEAK void NETGAME_SetupPlayer(CRuvak* skater);

// Running byte totals of the object, trigger-entry and bit allocations, cleared when the heaps
// are split.
extern QV_WEAK int32_t GNewTotal;
extern QV_WEAK int32_t BitMemoryBytes;
