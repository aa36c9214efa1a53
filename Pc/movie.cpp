#include "Pc/movie.h"

// Stand-in until movies land: no movie is ever open.
void PCMOVIE_CloseFMV() {}
