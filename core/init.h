// Start-up of the game's services, resets and level teardown.
#pragma once

// Heap 0 = the first n bytes of the pool, heap 1 = the rest; each becomes one free block.
void Init_SplitHeaps(int n);
