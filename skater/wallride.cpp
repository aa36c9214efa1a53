#include "skater/wallride.h"

// No wall ride or handplant starts yet.
void DoWallRide(CRuvak*) {}
void DoHandplant(CRuvak*) {}
