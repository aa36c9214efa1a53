#include "frontend/gamefmv.h"

// No movie table yet: no movie plays.
void Gamefmv_Init() {}
void Gamefmv_PlayMovie(int) {}
void Gamefmv_UpdateMovie(int) {}
void Gamefmv_StopMovie() {}
