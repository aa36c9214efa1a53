// Steering, jumping, the air and landing.
#pragma once
#include <cstdint>

class CRuvak;

// The PHYS_AIR and PHYS_JUMP step.
void DoPhysicsInAir(CRuvak* skater);
// The landing check on touching a walkable face (also when a vert ride ends on a floor).
void Land(CRuvak* skater, const int16_t normal[3]);
// The jump charge cap: 15 - (Ollie + Air) / 20.
int JumpChargeCap(CRuvak* skater);
