// The skater's physics frame: the per-frame bookkeeping, the state handler of the current
// physics state, the moves against the world, the run timer, braking and stopping, the speed
// limits and the bump between the two skaters.
//
// Frame steps: GFrameTicksScaled is this frame's step (4096 at the nominal two ticks a frame)
// and GFrameTimeFactor the step averaged over three frames (256 a nominal frame); per-frame
// amounts are written for the nominal frame and scaled by one of the two.
#pragma once
#include <cstdint>

class CGameObject;
class CRuvak;

// The skater whose collision queries are running, null outside them.
extern CGameObject* GCollisionSkater;

// The skater whose physics step or replay step is running; trigger firing, trigger commands,
// new platforms and new scripted objects take it as the current skater. Null outside them.
extern CRuvak* pCurrentSkater;
// The frame's two collision notes (a wall and a floor met by this frame's moves), cleared at
// the start of each skater's frame.
extern int32_t GPhysicsWallHit;
extern int32_t GPhysicsFloorHit;
// The world's up vector of the frame.
extern int32_t GPhysicsUp[3];

// Speed in fixed point (12 fraction bits) of a velocity: the root of its dot product with
// itself, shifted back up.
int32_t Physics_Speed(const int32_t v[3]);

void MainPhysicsLoop(CRuvak* skater);
void DoPhysicsState(CRuvak* skater);
// The only regular way to change state; tag is the caller's source line and is not used.
void SetPhysicsState(CRuvak* skater, int state, int tag = 0);
void CheckTimeUp(CRuvak* skater);
void Brake(CRuvak* skater);
// The item angles from the orientation matrix, column 1 negated.
void SetAnglesFromMatrix(CRuvak* skater);
// The 2D primitive code's pseudo-random step.
int ReturnZero();
