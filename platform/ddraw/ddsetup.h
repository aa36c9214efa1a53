// Platform set-up choices for the display, made before the game sets its display mode.
#pragma once

// Full screen: the game's display modes then fill the desktop (scaled, with black borders)
// instead of sizing the window. Without a call, QUARVEL_FULLSCREEN=1 in the environment asks
// for it.
void DDraw_SetFullScreen(int fullScreen);
