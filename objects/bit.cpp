#include "objects/bit.h"

// No effect makes bits yet: every list is empty.
int NumBits;
void Bit_UpdateAll() {}
void Bit_DeleteDead() {}
void Bit_DrawAll() {}
void Bit_CleanupLevel() { NumBits = 0; }
