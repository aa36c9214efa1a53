// Wall rides and handplants.
#pragma once

class CRuvak;

// The PHYS_WALLRIDE and PHYS_HANDPLANT steps.
void DoWallRide(CRuvak* skater);
void DoHandplant(CRuvak* skater);
// A value that sweeps from low to high and back, rate steps a second of game time.
int PingPong(int low, int high, int rate);
