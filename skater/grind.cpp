#include "skater/grind.h"

#include "skater/ruvak.h"

// No rail is ever caught yet.
void DoPhysicsOnRail(CRuvak*) {}
void CRuvak::UpdateRailCatch() {}
