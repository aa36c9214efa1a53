// Ground physics: the ground and vert step, the snap to the ground, the moves against the
// world, pushing and manuals.
#pragma once
#include <cstdint>

#include "core/vector.h"

class CRuvak;
struct SModelFace;
struct SCollisionLine;

// The PHYS_GROUND, PHYS_VERT and PHYS_STOPPED step (with manual balance and the wall push-out).
void DoPhysicsOnGround(CRuvak* skater);
// Ground snap and recovery at a position.
void UberFrig(CRuvak* skater, int32_t x, int32_t y, int32_t z);

// The vector less its component along a normal (4096 = 1.0).
CVector ProjectOntoPlane(const CVector& v, const int16_t normal[3]);
// The same, rescaled to the vector's old length.
CVector ProjectVelocityOntoPlane(const CVector& v, const int16_t normal[3]);

// What a face means to the skater: its flag words decoded.
struct SSkaterFace {
  bool vert;      // riding onto it enters vert
  bool walkable;  // the skater can stand and land on it
  bool rideable;  // the skater may ride it as a wall
  bool special;   // on a vert face: ride it like a wall; in the air: no wall ride
  bool jumpRamp;  // an ollie from it enters PHYS_JUMP
  int terrain;    // 0-15
};
SSkaterFace Skater_FaceBits(const SModelFace* face);
// The flag bits of a face in its second flag word (bits 16 up of the face's word 3).
constexpr uint16_t FACE2_JUMPRAMP = 0x0020;
constexpr uint16_t FACE2_VERT = 0x0040;
constexpr uint16_t FACE2_NOTRIDEABLE = 0x0080;
constexpr uint16_t FACE2_NOTWALKABLE = 0x0100;
constexpr int FACE2_TERRAIN_SHIFT = 9;
// A face's word 0 bit 7.
constexpr uint16_t FACE_SPECIAL = 0x0080;

// Movement of the skater by its velocity and acceleration over the frame.
void Skater_PositionStep(CRuvak* skater);
// Half turns counted from an amount of turn (the ground turn, the air spin and the L2/R2 spins).
void Skater_CountHalfTurns(CRuvak* skater, int32_t amount);

// Small vector helpers of the skater physics (4096 = 1.0).
namespace skaterphys {
CVector Pos(const CRuvak* s);
void SetPos(CRuvak* s, const CVector& v);
int32_t Speed(const CVector& v);
CVector Cross(const CVector& a, const CVector& b);
CVector Normal(const int16_t n[3]);
// v turned by angle about the unit axis k.
CVector RotateAbout(const CVector& v, const CVector& k, int32_t angle);
// v scaled to a length (in the same units as Speed).
CVector WithLength(const CVector& v, int32_t length);
// A skater line query (jump-ramp faces count; with skipVert the vert faces don't); true on a hit.
bool SkaterLine(const CVector& start, const CVector& end, SCollisionLine* line, bool skipVert = false,
                bool reportTriggers = false);
// Whether a button of the skater's pad is held.
bool Held(const CRuvak* s, int button);
// The side and facing axes rebuilt square to the up axis, then the matrix.
void RebuildFromUp(CRuvak* s);
// Onto a face that a line met: the hit point + normal x 30.
void StepOnto(CRuvak* s, const SCollisionLine& line);
// Runs an animation from its start at full speed.
void Run(CRuvak* s, int anim, int first = 0, int last = -1, int hold = -1);
}  // namespace skaterphys
