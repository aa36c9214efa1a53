// Fixed-point quaternions (4096 = 1.0) for blending orientations.
#pragma once
#include <cstdint>

#include "core/vector.h"

// x, y, z, w with 4096 = 1.0; a unit quaternion has x*x + y*y + z*z + w*w = 4096*4096.
class CQuaternion {
 public:
  CQuaternion() = default;
  CQuaternion(int32_t ax, int32_t ay, int32_t az, int32_t aw) : x(ax), y(ay), z(az), w(aw) {}
  virtual ~CQuaternion() = default;

  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
  int32_t w = 0;
};

// The builders construct the object in place, so they may also fill raw storage; the output
// may be one of the inputs.
// out = b * a (Hamilton product, b on the left), each component >> 12.
CQuaternion* Quat_Multiply(CQuaternion* out, const CQuaternion& a, const CQuaternion& b);
// A turn by angle (taken as 16 bits) about one axis: w = Cos(angle/2), axis = Sin(angle/2).
CQuaternion* Quat_RotationX(CQuaternion* out, int32_t angle);
CQuaternion* Quat_RotationY(CQuaternion* out, int32_t angle);
CQuaternion* Quat_RotationZ(CQuaternion* out, int32_t angle);
// v's direction is the axis and its raw length the angle in 4096ths of a turn; a zero vector
// gives the identity (0, 0, 0, 4096).
CQuaternion* Quat_FromRotationVector(CQuaternion* out, const CVector& v);

// M's rotation from q (the transpose of the textbook matrix, products >> 11); M's translation
// becomes zero.
void Quat_ToMatrix(const CQuaternion& q, SMatrix* m);
// The inverse of Quat_ToMatrix; writes only the four fields.
void Quat_FromMatrix(const SMatrix* m, CQuaternion* out);
// Interpolation along the shorter arc, t in 0..4096; writes only the four fields.
void Quat_Slerp(CQuaternion q1, CQuaternion q2, int32_t t, CQuaternion* out);
