#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "Pc/qvstub.h"
#include "core/quat.h"

namespace {

void ExpectQuat(const CQuaternion& q, int32_t x, int32_t y, int32_t z, int32_t w,
                const char* what = "") {
  EXPECT_EQ(q.x, x) << what;
  EXPECT_EQ(q.y, y) << what;
  EXPECT_EQ(q.z, z) << what;
  EXPECT_EQ(q.w, w) << what;
}

// q and -q are the same rotation.
bool SameRotation(const CQuaternion& a, const CQuaternion& b, int tolerance) {
  auto near = [tolerance](int32_t p, int32_t q) { return std::abs(p - q) <= tolerance; };
  return (near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z) && near(a.w, b.w)) ||
         (near(a.x, -b.x) && near(a.y, -b.y) && near(a.z, -b.z) && near(a.w, -b.w));
}

}  // namespace

TEST(Quat, MultiplyPutsTheSecondOperandOnTheLeft) {
  CQuaternion identity(0, 0, 0, 4096), q(100, -200, 300, 4000), out;
  Quat_Multiply(&out, identity, q);
  ExpectQuat(out, 100, -200, 300, 4000, "a = identity");
  Quat_Multiply(&out, q, identity);
  ExpectQuat(out, 100, -200, 300, 4000, "b = identity");

  // Two eighth turns about z make a quarter turn: (0, 0, 2*2896*2896 >> 12, 0).
  CQuaternion z;
  Quat_RotationZ(&z, 1024);
  ExpectQuat(z, 0, 0, 2896, 2896);
  Quat_Multiply(&out, z, z);
  ExpectQuat(out, 0, 0, 4095, 0);

  // out = b * a: with a about x and b about y, (CS, SC, -SS, CC) >> 12.
  CQuaternion x, y;
  Quat_RotationX(&x, 1024);
  Quat_RotationY(&y, 1024);
  Quat_Multiply(&out, x, y);
  ExpectQuat(out, 2047, 2047, -2048, 2047, "y * x");
  Quat_Multiply(&out, y, x);
  ExpectQuat(out, 2047, 2047, 2047, 2047, "x * y");
  // The output may be an input.
  Quat_Multiply(&x, x, y);
  ExpectQuat(x, 2047, 2047, -2048, 2047, "in place");
}

TEST(Quat, BuildersFillRawStorage) {
  alignas(CQuaternion) unsigned char raw[sizeof(CQuaternion)];
  for (unsigned char& b : raw) b = 0xAB;
  CQuaternion* q = Quat_RotationY(reinterpret_cast<CQuaternion*>(raw), 2048);
  ExpectQuat(*q, 0, Qvstub_FixedSin(1024), 0, Qvstub_FixedCos(1024));
  EXPECT_EQ(q->w, 0);
  q->~CQuaternion();
}

TEST(Quat, AxisRotations) {
  CQuaternion q;
  Quat_RotationX(&q, -1024);  // half of -1024 is -512
  ExpectQuat(q, -2896, 0, 0, 2896);
  Quat_RotationZ(&q, 65536 + 2048);  // taken as 16 bits: 2048
  ExpectQuat(q, 0, 0, 4095, 0);
  Quat_RotationY(&q, -1);  // -1 >> 1 = -1
  ExpectQuat(q, 0, -6, 0, 4095);
}

TEST(Quat, FromRotationVector) {
  CQuaternion q(9, 9, 9, 9);
  Quat_FromRotationVector(&q, CVector{0, 0, 0});
  ExpectQuat(q, 0, 0, 0, 4096);
  Quat_FromRotationVector(&q, CVector{2048, 0, 0});  // half a turn about x
  ExpectQuat(q, 4095, 0, 0, 0);
  Quat_FromRotationVector(&q, CVector{0, 0, -1024});  // a quarter turn about -z
  ExpectQuat(q, 0, 0, -2896, 2896);
  Quat_FromRotationVector(&q, CVector{0, 600, 800});  // length 1000
  // Sin(500) = 2842, Cos(500) = 2949; u = (0, 2457, 3276).
  ExpectQuat(q, 0, (2842 * 2457) >> 12, (2842 * 3276) >> 12, 2949);
}

TEST(Quat, MatrixConversions) {
  SMatrix m{};
  m.t[0] = m.t[1] = m.t[2] = 55;
  Quat_ToMatrix(CQuaternion(0, 0, 0, 4096), &m);
  const int16_t identity[3][3] = {{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_EQ(m.m[i][j], identity[i][j]);
  EXPECT_EQ(m.t[0], 0);
  EXPECT_EQ(m.t[1], 0);
  EXPECT_EQ(m.t[2], 0);

  CQuaternion q(1, 2, 3, 4);
  Quat_FromMatrix(&m, &q);  // the trace branch
  ExpectQuat(q, 0, 0, 0, 4096);

  // The transpose of the textbook matrix: a quarter turn about z, (0, 0, 2896, 2896).
  Quat_ToMatrix(CQuaternion(0, 0, 2896, 2896), &m);
  EXPECT_EQ(m.m[0][1], 4095);   // wz + xy, with wz = 2896*2896 >> 11 = 4095
  EXPECT_EQ(m.m[1][0], -4095);
  EXPECT_EQ(m.m[0][0], 1);      // 4096 - zz

  // Half a turn about y (w = 0) goes through the largest-diagonal branch.
  Quat_ToMatrix(CQuaternion(0, 4095, 0, 0), &m);
  EXPECT_EQ(m.m[0][0], -4092);
  EXPECT_EQ(m.m[1][1], 4096);
  EXPECT_EQ(m.m[2][2], -4092);
  Quat_FromMatrix(&m, &q);
  ExpectQuat(q, 0, 4094, 0, 0);
}

TEST(Quat, MatrixRoundTrip) {
  CQuaternion a, b, c;
  CQuaternion cases[12];
  Quat_RotationX(&cases[0], 512);
  Quat_RotationY(&cases[1], 1000);
  Quat_RotationZ(&cases[2], -1500);
  Quat_RotationX(&cases[3], 2048);  // w = 0: each axis branch
  Quat_RotationY(&cases[4], 2048);
  Quat_RotationZ(&cases[5], 2048);
  Quat_RotationX(&a, 3000);
  Quat_RotationY(&b, 700);
  Quat_Multiply(&cases[6], a, b);
  Quat_RotationZ(&c, 1900);
  Quat_Multiply(&cases[7], cases[6], c);
  Quat_FromRotationVector(&cases[8], CVector{1000, -1500, 700});
  Quat_FromRotationVector(&cases[9], CVector{-1200, 900, 1300});
  Quat_FromRotationVector(&cases[10], CVector{30, 1900, -40});
  cases[11] = CQuaternion(0, 0, 0, 4096);
  for (const CQuaternion& q : cases) {
    SMatrix m{};
    Quat_ToMatrix(q, &m);
    CQuaternion back;
    Quat_FromMatrix(&m, &back);
    EXPECT_TRUE(SameRotation(back, q, 6))
        << "(" << q.x << "," << q.y << "," << q.z << "," << q.w << ") came back as (" << back.x
        << "," << back.y << "," << back.z << "," << back.w << ")";
  }
}

TEST(Quat, SlerpEnds) {
  const CQuaternion q1(0, 2896, 0, 2896), q2(0, 0, 0, 4096);
  CQuaternion out;
  Quat_Slerp(q1, q2, 0, &out);
  ExpectQuat(out, 0, 2896, 0, 2896, "t = 0");
  Quat_Slerp(q1, q2, 4096, &out);
  ExpectQuat(out, 0, 0, 0, 4096, "t = 4096");
  // Halfway from the identity to a quarter turn about y is an eighth turn.
  Quat_Slerp(q2, q1, 2048, &out);
  ExpectQuat(out, 0, 1567, 0, 3784, "t = 2048");
  // Inputs are normalised first.
  Quat_Slerp(CQuaternion(0, 0, 0, 100), CQuaternion(0, 0, 0, 9000), 1000, &out);
  ExpectQuat(out, 0, 0, 0, 4096, "unnormalised");
  Quat_Slerp(CQuaternion(0, 0, 0, 0), CQuaternion(0, 0, 0, 0), 1000, &out);
  ExpectQuat(out, 0, 0, 0, 0, "zero");
}

TEST(Quat, SlerpTakesTheShorterArc) {
  // A negative dot product negates q1: at t = 0 the result is -q1.
  const CQuaternion q1(0, 2896, 0, 2896), q2(0, 0, 0, -4096);
  CQuaternion out;
  Quat_Slerp(q1, q2, 0, &out);
  ExpectQuat(out, 0, -2896, 0, -2896, "t = 0");
  Quat_Slerp(q1, q2, 4096, &out);
  ExpectQuat(out, 0, 0, 0, -4096, "t = 4096");

  // Equal inputs blend with the linear weights.
  Quat_Slerp(q1, q1, 1234, &out);
  ExpectQuat(out, 0, 2896, 0, 2896, "equal");

  // Exactly opposite inputs: the sign flip makes them equal, so the linear weights apply and
  // every t gives q2, the same rotation as q1.
  const CQuaternion p(1000, -2000, 3000, 1500), minusP(-1000, 2000, -3000, -1500);
  CQuaternion np;
  Quat_Slerp(minusP, minusP, 0, &np);  // the normalised -p
  for (int32_t t : {0, 1024, 2048, 4096}) {
    Quat_Slerp(p, minusP, t, &out);
    ExpectQuat(out, np.x, np.y, np.z, np.w, "opposite");
  }
}
