// Ground physics: the ground and vert step, the snap to the ground, the moves against the
// world and pushing.
#pragma once
#include <cstdint>

class CRuvak;

// The PHYS_GROUND, PHYS_VERT and PHYS_STOPPED step (with manual balance and the wall push-out).
void DoPhysicsOnGround(CRuvak* skater);
// Ground snap and recovery at a position.
void UberFrig(CRuvak* skater, int32_t x, int32_t y, int32_t z);
