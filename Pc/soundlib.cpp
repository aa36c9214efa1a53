#include "Pc/soundlib.h"

// Stand-in until the sound library lands: the game runs silent.
void Soundlib_Init(HWND) {}
