// Steering, jumping, the air and landing.
#pragma once

class CRuvak;

// The PHYS_AIR and PHYS_JUMP step.
void DoPhysicsInAir(CRuvak* skater);
