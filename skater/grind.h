// Grinding: catching a rail, riding it and leaving it.
#pragma once

class CRuvak;

// The PHYS_RAIL step.
void DoPhysicsOnRail(CRuvak* skater);
