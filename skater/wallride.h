// Wall rides and handplants.
#pragma once

class CRuvak;

// The PHYS_WALLRIDE and PHYS_HANDPLANT steps.
void DoWallRide(CRuvak* skater);
void DoHandplant(CRuvak* skater);
