#include "frontend/front.h"

std::atomic<int32_t> GamePaused{0};

#include "core/util.h"

// Clearing the console's frame memory and waiting for it have no effect on this platform.
void Front_BlankScreen() { UtilFlashFrames = 0; }
