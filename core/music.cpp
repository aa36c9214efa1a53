#include "core/music.h"

// Stand-in until music lands: no music ever plays.
void PCMOVIE_StopMusic() {}
