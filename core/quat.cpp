/*
 * Builds, multiplies, converts and blends rotations in integer arithmetic, where a product of two
 * 4096-scaled values is shifted right by 12 to return to scale. The builders and the
 * multiplication finish their sums in locals and construct the result last, while the matrix
 * reader and the blend assign the fields of an existing object. Matrix conversion expects unit
 * quaternions; only the blend normalises its inputs and its result.
 */
#include "core/quat.h"

#include <cmath>
#include <new>

#include "Pc/geom.h"
#include "Pc/qvstub.h"
#include "core/util.h"

namespace {

inline int32_t Sin(int32_t a) { return Qvstub_FixedSin(a); }
inline int32_t Cos(int32_t a) { return Qvstub_FixedCos(a); }

// Placement new also sets up the virtual table pointer, which raw storage lacks. Components arrive
// by value, so out may overlap the quaternion they were computed from.
CQuaternion* Build(CQuaternion* out, int32_t x, int32_t y, int32_t z, int32_t w) {
  return ::new (static_cast<void*>(out)) CQuaternion(x, y, z, w);
}

// Scales q to length 4096 (a zero length counts as 1).
void Normalise(CQuaternion& q) {
  int32_t n = GeomFloat_SquareRoot(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (n == 0) n = 1;
  q.x = (q.x << 12) / n;
  q.y = (q.y << 12) / n;
  q.z = (q.z << 12) / n;
  q.w = (q.w << 12) / n;
}

// A full turn is 4096 units, so a quarter turn of 1024 about X halves to 512 and gives about
// (2896, 0, 0, 2896).
CQuaternion* AxisRotation(CQuaternion* out, int32_t angle, int axis) {
  const int32_t h = static_cast<int16_t>(angle) >> 1;
  int32_t v[3] = {0, 0, 0};
  v[axis] = Sin(h);
  return Build(out, v[0], v[1], v[2], Cos(h));
}

}  // namespace

CQuaternion* Quat_Multiply(CQuaternion* out, const CQuaternion& a, const CQuaternion& b) {
  const int32_t x = (b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y) >> 12;
  const int32_t y = (b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x) >> 12;
  const int32_t z = (b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w) >> 12;
  const int32_t w = (b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z) >> 12;
  return Build(out, x, y, z, w);
}

CQuaternion* Quat_RotationX(CQuaternion* out, int32_t angle) { return AxisRotation(out, angle, 0); }
CQuaternion* Quat_RotationY(CQuaternion* out, int32_t angle) { return AxisRotation(out, angle, 1); }
CQuaternion* Quat_RotationZ(CQuaternion* out, int32_t angle) { return AxisRotation(out, angle, 2); }

// A vector of (0, 2048, 0) is half a turn about Y: the sine of 1024 is 4096, giving (0, 4096, 0,
// 0). The zero test comes first because a zero vector has no direction to normalise.
CQuaternion* Quat_FromRotationVector(CQuaternion* out, const CVector& v) {
  const int32_t d = Geom_SquareRoot(v.x * v.x + v.y * v.y + v.z * v.z);
  if (d == 0) return Build(out, 0, 0, 0, 4096);
  CVector u;
  GeomFloat_NormalizeVector(v, &u);
  const int32_t s = Sin(d >> 1);
  return Build(out, (s * u.x) >> 12, (s * u.y) >> 12, (s * u.z) >> 12, Cos(d >> 1));
}

// Shifting by 11 instead of 12 supplies the factor 2 of the rotation formula. For (2896, 0, 0,
// 2896) both xx and wx are 4095, so m[1][1] is 1 and m[1][2] is 4095.
void Quat_ToMatrix(const CQuaternion& q, SMatrix* m) {
  const int32_t xx = (q.x * q.x) >> 11, yy = (q.y * q.y) >> 11, zz = (q.z * q.z) >> 11;
  const int32_t xy = (q.x * q.y) >> 11, xz = (q.x * q.z) >> 11, yz = (q.y * q.z) >> 11;
  const int32_t wx = (q.w * q.x) >> 11, wy = (q.w * q.y) >> 11, wz = (q.w * q.z) >> 11;
  const int32_t r[3][3] = {{4096 - zz - yy, wz + xy, xz - wy},
                           {xy - wz, 4096 - xx - zz, wx + yz},
                           {wy + xz, yz - wx, 4096 - xx - yy}};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) m->m[i][j] = static_cast<int16_t>(r[i][j]);
  m->t[0] = m->t[1] = m->t[2] = 0;
}

void Quat_FromMatrix(const SMatrix* mat, CQuaternion* out) {
  auto m = [mat](int i, int j) { return int32_t{mat->m[i][j]}; };
  const int32_t trace = m(0, 0) + m(1, 1) + m(2, 2);
  // Here s is twice w at 4096 scale and k is 2^23 / s. The identity has trace 12288, so s = 8192,
  // w = 4096 and k = 1024, which makes each difference count a quarter.
  if (trace > 0) {
    const int32_t s = GeomFloat_SquareRoot((trace + 4096) << 12);
    const int32_t k = s != 0 ? 8388608 / s : 0;
    out->w = s >> 1;
    out->x = ((m(1, 2) - m(2, 1)) * k) >> 12;
    out->y = ((m(2, 0) - m(0, 2)) * k) >> 12;
    out->z = ((m(0, 1) - m(1, 0)) * k) >> 12;
    return;
  }
  // With no positive trace w may be near zero, so the component with the largest diagonal entry is
  // solved first to keep the divisor large. Half a turn about Y has the diagonal (-4096, 4096,
  // -4096): i = 1, s = 8192 and y = 4096. Taking j and k in cyclic order keeps the sign of w in
  // step with the branch above.
  static constexpr int kNext[3] = {1, 2, 0};
  int i = 0;
  if (m(1, 1) > m(0, 0)) i = 1;
  if (m(2, 2) > m(i, i)) i = 2;
  const int j = kNext[i], k = kNext[j];
  const int32_t s = GeomFloat_SquareRoot((m(i, i) - m(k, k) - m(j, j) + 4096) << 12);
  const int32_t h = s != 0 ? 8388608 / s : 0;
  int32_t v[3];
  v[i] = s >> 1;
  v[j] = ((m(i, j) + m(j, i)) * h) >> 12;
  v[k] = ((m(i, k) + m(k, i)) * h) >> 12;
  out->w = ((m(j, k) - m(k, j)) * h) >> 12;
  out->x = v[0];
  out->y = v[1];
  out->z = v[2];
}

void Quat_Slerp(CQuaternion q1, CQuaternion q2, int32_t t, CQuaternion* out) {
  Normalise(q1);
  Normalise(q2);
  int32_t dot = (q1.x * q2.x + q1.y * q2.y + q1.z * q2.z + q1.w * q2.w) >> 12;
  // Negating all four components leaves the rotation unchanged. With t = 0 the result can
  // therefore be q1 with its signs reversed.
  if (dot < 0) {  // take the shorter arc
    q1.x = -q1.x;
    q1.y = -q1.y;
    q1.z = -q1.z;
    q1.w = -q1.w;
    dot = -dot;
  }
  if (dot > 4096) dot = 4096;
  int32_t r[4];
  const int32_t a[4] = {q1.x, q1.y, q1.z, q1.w};
  if (dot + 4096 > 128) {
    int32_t w1, w2;
    // Sines are divided by the sine of the angle between the inputs, which would be zero for equal
    // ones. From dot 3968 upwards the linear weights avoid that division.
    if (4096 - dot > 128) {
      const int32_t theta = Util_ArcCos(dot);
      const int32_t s = Sin(theta);
      w1 = Sin(((4096 - t) * theta) >> 12) * 4096 / s;
      w2 = Sin((t * theta) >> 12) * 4096 / s;
    } else {  // nearly equal: linear weights
      w1 = 4096 - t;
      w2 = t;
    }
    const int32_t b[4] = {q2.x, q2.y, q2.z, q2.w};
    for (int n = 0; n < 4; n++) r[n] = (w1 * a[n] + w2 * b[n]) >> 12;
  } else {
    // Nearly opposite: towards the quaternion at right angles to q1. The sign flip above
    // leaves the dot product non-negative, so blends never get here; opposite inputs are
    // the same rotation and take the linear weights instead.
    const int32_t p[4] = {-q1.y, q1.x, -q1.w, q1.z};
    const int32_t g = Sin(((4096 - t) * 1024) >> 12);
    const int32_t k = Sin((t * 1024) >> 12);
    for (int n = 0; n < 4; n++) r[n] = (g * a[n] + k * p[n]) >> 12;
  }
  CQuaternion q(r[0], r[1], r[2], r[3]);
  // Linear weights cut across the arc and the shifts drop fractions, so the blend is brought back
  // to length 4096.
  Normalise(q);
  out->x = q.x;
  out->y = q.y;
  out->z = q.z;
  out->w = q.w;
}
