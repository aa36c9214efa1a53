// The short-lived visual effects ("bits").
#pragma once

extern int NumBits;  // live bits
void Bit_UpdateAll();
void Bit_DeleteDead();
void Bit_DrawAll();
void Bit_CleanupLevel();
