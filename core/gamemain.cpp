#include "core/gamemain.h"

// Stand-in until the game entry lands: returns at once, as after quitting from the menu.
int GameMain() { return 0; }
