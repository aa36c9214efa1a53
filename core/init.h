// Start-up of the game's services, resets and level teardown.
#pragma once

class CGameObject;

// Cleanup types: a hard cleanup returns everything a game loaded; the soft ones restart a
// level in place (1 an ordinary level, 2 a generated park).
enum { CLEANUP_HARD = 0, CLEANUP_SOFT = 1, CLEANUP_PARK = 2 };

// Once at start-up: the memory pool and the modules, in a fixed order.
void Init_AtStart();
// Heap 0 = the first n bytes of the pool, heap 1 = the rest; each becomes one free block. The
// running byte totals go back to 0.
void Init_SplitHeaps(int n);
// A hard cleanup, then the display buffers, spool queue, fade, sounds, palettes and font queue
// are set up afresh.
void Init_HardReset();
void Init_Cleanup(int type);
// Deletes the unprotected objects of every list and reports any object left.
void Init_CheckLeftovers();
// Deletes the objects of one list whose protected flag (0x20) is clear.
void Init_DeleteUnprotected(CGameObject* head);
