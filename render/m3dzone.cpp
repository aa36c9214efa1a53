#include "render/m3dzone.h"

#include "render/m3dcolij.h"

// No zone grid is loaded yet: a line meets nothing, so its hit item stays null.
void M3dZone_QueryLine(SCollisionLine*, int) {}
