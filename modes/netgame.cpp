#include "modes/netgame.h"

void NETGAME_Init(HINSTANCE) {}
void NETGAME_Close() {}
