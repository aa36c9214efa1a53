// The geometry coprocessor's operations on the global register file. Integer arithmetic
// wraps at 32 bits (the build uses -fwrapv) and right shifts are arithmetic.
#include "Pc/gte.h"

#include <bit>
#include <cstring>

int16_t GteRotation[3][3];
int32_t GteTranslation[3];
int16_t GteLightMatrix[3][3];
int16_t GteColourMatrix[3][3];
int32_t GteBackColour[3];
int16_t GteV0[3];
int16_t GteV1[3];
int16_t GteV2[3];
int16_t GteIR0;
int16_t GteIR[3];
int32_t GteMAC[3];
int32_t GteMAC0;
int32_t GteWinding;
int32_t GteProjection;
int32_t GteScreenOffset[2];
SGteScreenPoint GteScreenXY[3];
uint16_t GteScreenZ[4];
uint16_t GteAverageZ;
SGteColour GteColourFifo[3];
SGteColour GteColour;
int32_t GteLeadingZeros;

namespace {

// The clamps test the range with one unsigned comparison, a branch that is almost never
// taken on the hot paths (values in range are the rule).
inline int16_t ClampSigned(int32_t v) {
  if (__builtin_expect(uint32_t(v) + 32768u > 65535u, 0)) v = v < 0 ? -32768 : 32767;
  return static_cast<int16_t>(v);
}

inline int16_t ClampPositive(int32_t v) {
  if (__builtin_expect(uint32_t(v) > 32767u, 0)) v = v < 0 ? 0 : 32767;
  return static_cast<int16_t>(v);
}

// Clamp to low..1023.
inline int32_t ClampScreen(int32_t v, int32_t low) {
  if (__builtin_expect(uint32_t(v) - uint32_t(low) > uint32_t(1023 - low), 0))
    v = v < low ? low : 1023;
  return v;
}

inline int32_t ClampDepth(int32_t z) {
  if (__builtin_expect(uint32_t(z) > 65535u, 0)) z = z < 0 ? 0 : 65535;
  return z;
}

// Row i of m times (x, y, z), summed in wrapping 32-bit arithmetic.
inline int32_t RowSum(const int16_t (&m)[3][3], int i, int32_t x, int32_t y, int32_t z) {
  return m[i][0] * x + m[i][1] * y + m[i][2] * z;
}

enum class Sat { Signed, Positive };

// MAC = add + (m x v) >> shift, then the chosen saturation. The vector is read whole
// before any accumulator is written (it may be GteIR).
template <bool Shift, Sat S>
inline void MatrixTimes(const int16_t (&m)[3][3], const int16_t (&v)[3], const int32_t* add) {
  const int32_t x = v[0], y = v[1], z = v[2];
  int32_t s0 = RowSum(m, 0, x, y, z), s1 = RowSum(m, 1, x, y, z), s2 = RowSum(m, 2, x, y, z);
  if (Shift) {
    s0 >>= 12;
    s1 >>= 12;
    s2 >>= 12;
  }
  if (add) {
    s0 += add[0];
    s1 += add[1];
    s2 += add[2];
  }
  GteMAC[0] = s0;
  GteMAC[1] = s1;
  GteMAC[2] = s2;
  if (S == Sat::Signed) {
    GteIR[0] = ClampSigned(s0);
    GteIR[1] = ClampSigned(s1);
    GteIR[2] = ClampSigned(s2);
  } else {
    GteIR[0] = ClampPositive(s0);
    GteIR[1] = ClampPositive(s1);
    GteIR[2] = ClampPositive(s2);
  }
}

// Perspective divide of one transformed point, clamped to low..1023 on both axes, packed as
// the screen register's 32-bit word (x low, y high) so that it is stored in one write. The
// sums are clamped at their full 32-bit value, so a point beyond the 16-bit range still lands
// on the side it lies on.
inline uint32_t Project(int32_t ir1, int32_t ir2, int32_t z, int32_t low) {
  const int32_t h = (GteProjection << 12) / z;
  int32_t x = ((ir1 * h) >> 12) + GteScreenOffset[0];
  int32_t y = ((ir2 * h) >> 12) + GteScreenOffset[1];
  x = ClampScreen(x, low);
  y = ClampScreen(y, low);
  return uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16;
}

inline void StorePoint(int slot, uint32_t packed) {
  std::memcpy(&GteScreenXY[slot], &packed, sizeof packed);
}

}  // namespace

void Gte_Saturate() {
  GteIR[0] = ClampSigned(GteMAC[0]);
  GteIR[1] = ClampSigned(GteMAC[1]);
  GteIR[2] = ClampSigned(GteMAC[2]);
}

void Gte_SaturatePositive() {
  GteIR[0] = ClampPositive(GteMAC[0]);
  GteIR[1] = ClampPositive(GteMAC[1]);
  GteIR[2] = ClampPositive(GteMAC[2]);
}

void Gte_PushColour() {
  uint8_t c[3];
  for (int i = 0; i < 3; i++) {
    const int32_t v = static_cast<int16_t>(GteIR[i] >> 4);
    c[i] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
  }
  for (SGteColour& entry : GteColourFifo) {
    entry.r = c[0];
    entry.g = c[1];
    entry.b = c[2];
  }
}

void Gte_ScaleIR() {
  const int32_t f = GteIR0;
  for (int i = 0; i < 3; i++) GteMAC[i] = (f * GteIR[i]) >> 12;
  Gte_Saturate();
  Gte_PushColour();
}

void Gte_AccumulateScaledIRNoShift() {
  const int32_t f = GteIR0;
  for (int i = 0; i < 3; i++) GteMAC[i] += f * GteIR[i];
  Gte_Saturate();
  Gte_PushColour();
}

void Gte_AccumulateScaledIR() {
  const int32_t f = GteIR0;
  for (int i = 0; i < 3; i++) GteMAC[i] += (f * GteIR[i]) >> 12;
  Gte_Saturate();
  Gte_PushColour();
}

void Gte_SquareIR() {
  for (int i = 0; i < 3; i++) GteMAC[i] = GteIR[i] * GteIR[i];
  Gte_SaturatePositive();
}

namespace {

template <bool Shift>
inline void OuterProduct() {
  const int32_t d1 = GteRotation[0][0], d2 = GteRotation[1][1], d3 = GteRotation[2][2];
  const int32_t i1 = GteIR[0], i2 = GteIR[1], i3 = GteIR[2];
  int32_t m1 = d2 * i3 - d3 * i2;
  int32_t m2 = d3 * i1 - d1 * i3;
  int32_t m3 = d1 * i2 - d2 * i1;
  if (Shift) {
    m1 >>= 12;
    m2 >>= 12;
    m3 >>= 12;
  }
  GteMAC[0] = m1;
  GteMAC[1] = m2;
  GteMAC[2] = m3;
  Gte_Saturate();
}

}  // namespace

void Gte_OuterProduct() { OuterProduct<true>(); }
void Gte_OuterProductNoShift() { OuterProduct<false>(); }

void Gte_RotateV0() { MatrixTimes<true, Sat::Signed>(GteRotation, GteV0, nullptr); }
void Gte_RotateV1() { MatrixTimes<true, Sat::Signed>(GteRotation, GteV1, nullptr); }
void Gte_RotateV2() { MatrixTimes<true, Sat::Signed>(GteRotation, GteV2, nullptr); }
void Gte_RotateIR() { MatrixTimes<true, Sat::Signed>(GteRotation, GteIR, nullptr); }
void Gte_TransformV0() { MatrixTimes<true, Sat::Signed>(GteRotation, GteV0, GteTranslation); }
void Gte_TransformV0Alt() { Gte_TransformV0(); }
void Gte_TransformIR() { MatrixTimes<true, Sat::Signed>(GteRotation, GteIR, GteTranslation); }
void Gte_RotateV0NoShift() { MatrixTimes<false, Sat::Signed>(GteRotation, GteV0, nullptr); }
void Gte_RotateIRNoShift() { MatrixTimes<false, Sat::Signed>(GteRotation, GteIR, nullptr); }

void Gte_MulLightMatrixV0() { MatrixTimes<true, Sat::Signed>(GteLightMatrix, GteV0, nullptr); }
void Gte_MulLightMatrixV0Pos() {
  MatrixTimes<true, Sat::Positive>(GteLightMatrix, GteV0, nullptr);
}
void Gte_MulLightMatrixV1() { MatrixTimes<true, Sat::Signed>(GteLightMatrix, GteV1, nullptr); }
void Gte_MulLightMatrixV1Pos() {
  MatrixTimes<true, Sat::Positive>(GteLightMatrix, GteV1, nullptr);
}
void Gte_MulLightMatrixV2() { MatrixTimes<true, Sat::Signed>(GteLightMatrix, GteV2, nullptr); }
void Gte_MulLightMatrixIR() { MatrixTimes<true, Sat::Signed>(GteLightMatrix, GteIR, nullptr); }
void Gte_MulLightMatrixIRAddTR() {
  MatrixTimes<true, Sat::Signed>(GteLightMatrix, GteIR, GteTranslation);
}

void Gte_MulColourMatrixV0() {
  MatrixTimes<true, Sat::Signed>(GteColourMatrix, GteV0, nullptr);
}
void Gte_MulColourMatrixIRNoShift() {
  MatrixTimes<false, Sat::Signed>(GteColourMatrix, GteIR, nullptr);
}
void Gte_MulColourMatrixIRAddBK() {
  MatrixTimes<true, Sat::Signed>(GteColourMatrix, GteIR, GteBackColour);
}
void Gte_MulColourMatrixV0AddBK() {
  MatrixTimes<true, Sat::Signed>(GteColourMatrix, GteV0, GteBackColour);
}
void Gte_MulColourMatrixV0AddBKPos() {
  MatrixTimes<true, Sat::Positive>(GteColourMatrix, GteV0, GteBackColour);
}
void Gte_MulColourMatrixV1AddBK() {
  MatrixTimes<true, Sat::Signed>(GteColourMatrix, GteV1, GteBackColour);
}
void Gte_MulColourMatrixV1AddBKPos() {
  MatrixTimes<true, Sat::Positive>(GteColourMatrix, GteV1, GteBackColour);
}
void Gte_MulColourMatrixV2AddBK() {
  MatrixTimes<true, Sat::Signed>(GteColourMatrix, GteV2, GteBackColour);
}

void Gte_MulRotationSelect(int32_t shift, int32_t matrix, int32_t vector, int32_t translation,
                           int32_t limit) {
  if (shift == 1) {
    Gte_RotateV0();
  } else if (shift == 0) {
    if (vector == 0)
      Gte_RotateV0NoShift();
    else if (vector == 3)
      Gte_RotateIRNoShift();
  }
}

namespace {

// TR + RT x v, shifted, into MAC and saturated into IR, then the depth and the packed
// projected point. The row sums are written out in full and the values kept in locals, so
// the hot projection paths run without loops or reloads.
inline uint32_t TransformProjectVertex(const int16_t (&v)[3], uint16_t* depth, int32_t low) {
  const int32_t x = v[0], y = v[1], z = v[2];
  const int32_t m0 = GteTranslation[0] + (RowSum(GteRotation, 0, x, y, z) >> 12);
  const int32_t m1 = GteTranslation[1] + (RowSum(GteRotation, 1, x, y, z) >> 12);
  const int32_t m2 = GteTranslation[2] + (RowSum(GteRotation, 2, x, y, z) >> 12);
  const int16_t ir0 = ClampSigned(m0), ir1 = ClampSigned(m1);
  GteMAC[0] = m0;
  GteMAC[1] = m1;
  GteMAC[2] = m2;
  GteIR[0] = ir0;
  GteIR[1] = ir1;
  GteIR[2] = ClampSigned(m2);
  const int32_t d = ClampDepth(m2);
  *depth = static_cast<uint16_t>(d);
  return d == 0 ? 0 : Project(ir0, ir1, d, low);
}

}  // namespace

void Gte_TransformProjectV0() {
  const uint32_t p = TransformProjectVertex(GteV0, &GteScreenZ[0], -1024);
  StorePoint(0, 0);
  StorePoint(1, p);
  StorePoint(2, 0);
}

void Gte_TransformProjectV012() {
  // Vertex V0 goes to screen slot 0 and depth slot 3, V1 to 2 and 2, V2 to 1 and 1; slot 0
  // of the depths is cleared.
  GteScreenZ[0] = 0;
  const uint32_t p0 = TransformProjectVertex(GteV0, &GteScreenZ[3], -1023);
  const uint32_t p1 = TransformProjectVertex(GteV1, &GteScreenZ[2], -1023);
  const uint32_t p2 = TransformProjectVertex(GteV2, &GteScreenZ[1], -1023);
  StorePoint(0, p0);
  StorePoint(2, p1);
  StorePoint(1, p2);
}

void Gte_ScreenWinding() {
  const int32_t x0 = GteScreenXY[0].x, y0 = GteScreenXY[0].y;
  const int32_t x1 = GteScreenXY[2].x, y1 = GteScreenXY[2].y;
  const int32_t x2 = GteScreenXY[1].x, y2 = GteScreenXY[1].y;
  GteMAC0 = x0 * (y1 - y2) + x1 * (y2 - y0) + x2 * (y0 - y1);
  GteWinding = GteMAC0;
}

void Gte_AverageZ4() {
  const int32_t s = GteScreenZ[0] + GteScreenZ[1] + GteScreenZ[2] + GteScreenZ[3];
  // s * 1024 / 4096, then / 4: exact in integers for these non-negative values.
  const int32_t m = ((s * 1024) / 4096) / 4;
  GteMAC0 = m;
  GteAverageZ = static_cast<uint16_t>(m > 65535 ? 65535 : m);
}

void Gte_CountLeadingBits(int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  GteLeadingZeros = std::countl_zero(value < 0 ? ~bits : bits);
}
