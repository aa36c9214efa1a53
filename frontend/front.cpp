#include "frontend/front.h"

std::atomic<int32_t> GamePaused{0};

#include "core/gamemain.h"
#include "core/pad.h"
#include "core/util.h"

// Clearing the console's frame memory and waiting for it have no effect on this platform.
void Front_BlankScreen() { UtilFlashFrames = 0; }

uint8_t GAttractMode;
int& GHorseEnd = GHorseTurnShown;
int GHorseSinglePad;
int GHorsePlayer;
int& GHorseLettersShown = GHorseWordEntered;
int GTimeSelectFlag;
int GInGameMenusBuilt;
int GInGameMenuFlag;

