#include "Pc/d3dpoly.h"

// Stand-in until the primitive renderer lands.
void D3dpoly_Init() {}
