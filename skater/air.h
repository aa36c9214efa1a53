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
// The upward speed an ollie adds (negative is up) for a charge, by the skater's stance on the
// ground: Ollie when upright, Air from a tilted face.
int32_t JumpImpulse(CRuvak* skater, int charge);
// A turn amount scaled for spinning in the air and in vert: by the Spin stat, less 9 % for
// each spin already credited to the top trick (or, with an empty stack, each ollie count).
int32_t Skater_SpinTurn(CRuvak* skater, int32_t turn);

// What the physics reads of the HUD panel. The panel provides them; until it does these give
// -1 (an empty trick stack) and 0.
// Spins credited to the top trick of the panel's stack, -1 when the stack is empty.
int Skater_TopTrickSpins(CRuvak* skater);
// The score of the combo on the panel.
int Skater_ComboScore(CRuvak* skater);
// Starts a trick script (the rail-ollie script of a jump off a rail or out of a manual).
void StartTrickScript(CRuvak* skater, const uint8_t* script);
