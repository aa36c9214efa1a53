// The geometry coprocessor, done in software: one global register file and the operations
// that transform, project and light vertices in fixed point (4096 = 1.0).
//
// Callers write the input registers, run one operation and read the results straight from
// the registers. A matrix times a vector is, per row i, Mi1*X + Mi2*Y + Mi3*Z with every
// 16-bit value sign-extended and the sums in wrapping 32-bit arithmetic; "shifted" means that
// sum shifted right arithmetically by 12. Every operation ends by saturating the accumulators
// into the intermediate registers, so GteIR always holds the clamped copy of GteMAC.
//
// The operations are inline, so the renderer's and the physics' loops run them without a
// call; each still has one address, for the tables that pick an operation. On x86-64 the
// matrix operations and the projection use SSE2 (part of every such processor); the plain
// integer form of the same arithmetic in qvgte::portable serves other processors and is
// checked against the vector form.
//
// Main thread only: the registers are plain globals without locks.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#define QV_GTE_SSE2 1
#endif

// The hot operations are expanded in their callers even where the compiler would judge them
// too long to.
#define QV_GTE_HOT inline __attribute__((always_inline))

// One screen point: x in the low 16 bits, y in the high 16 bits of the 32-bit word.
struct SGteScreenPoint {
  int16_t x;
  int16_t y;
};
static_assert(sizeof(SGteScreenPoint) == 4);
static_assert(offsetof(SGteScreenPoint, x) == 0 && offsetof(SGteScreenPoint, y) == 2);

// One colour word: red, green, blue and the primitive code byte on top.
struct SGteColour {
  uint8_t r;
  uint8_t g;
  uint8_t b;
  uint8_t code;
};
static_assert(sizeof(SGteColour) == 4);
static_assert(offsetof(SGteColour, r) == 0 && offsetof(SGteColour, g) == 1 &&
              offsetof(SGteColour, b) == 2 && offsetof(SGteColour, code) == 3);

// The register file, in one block so that the vector forms read and write whole groups: the
// word after a three-element register is spare and may be overwritten, so a translation is
// read and an accumulator or screen triple written in one 16-byte access. The hot registers
// share the first cache lines.
struct alignas(64) SGteRegisters {
  int16_t rotation[3][3];
  int16_t spareRotation;
  int32_t translation[3];
  int32_t spareTranslation;
  int32_t mac[3];
  int32_t spareMac;
  int16_t ir[3];
  int16_t spareIR;
  int32_t screenOffset[2];
  int32_t projection;
  SGteScreenPoint screenXY[3];
  uint32_t spareScreenXY;
  uint16_t screenZ[4];
  int16_t v0[3];
  int16_t v1[3];
  int16_t v2[3];
  int16_t ir0;
  int16_t lightMatrix[3][3];
  int16_t spareLightMatrix;
  int16_t colourMatrix[3][3];
  int16_t spareColourMatrix;
  int32_t backColour[3];
  int32_t spareBackColour;
  int32_t mac0;
  int32_t winding;
  uint16_t averageZ;
  SGteColour colourFifo[3];
  SGteColour colour;
  int32_t leadingZeros;
};
static_assert(offsetof(SGteRegisters, translation) % 4 == 0 &&
              offsetof(SGteRegisters, mac) == offsetof(SGteRegisters, translation) + 16 &&
              offsetof(SGteRegisters, ir) == offsetof(SGteRegisters, mac) + 16 &&
              offsetof(SGteRegisters, spareScreenXY) ==
                  offsetof(SGteRegisters, screenXY) + 12 &&
              offsetof(SGteRegisters, spareBackColour) ==
                  offsetof(SGteRegisters, backColour) + 12);
static_assert(offsetof(SGteRegisters, screenZ) + sizeof(uint16_t[4]) <= 128);

extern SGteRegisters GteRegisters;  // all zero at start

// The registers by name.
inline constexpr int16_t (&GteRotation)[3][3] = GteRegisters.rotation;          // RT
inline constexpr int32_t (&GteTranslation)[3] = GteRegisters.translation;       // TR
inline constexpr int16_t (&GteLightMatrix)[3][3] = GteRegisters.lightMatrix;    // light directions
inline constexpr int16_t (&GteColourMatrix)[3][3] = GteRegisters.colourMatrix;  // light colours
inline constexpr int32_t (&GteBackColour)[3] = GteRegisters.backColour;         // BK
inline constexpr int16_t (&GteV0)[3] = GteRegisters.v0;  // input vectors (x, y, z)
inline constexpr int16_t (&GteV1)[3] = GteRegisters.v1;
inline constexpr int16_t (&GteV2)[3] = GteRegisters.v2;
inline constexpr int16_t& GteIR0 = GteRegisters.ir0;     // interpolation factor
inline constexpr int16_t (&GteIR)[3] = GteRegisters.ir;  // IR1..IR3: the saturated accumulators
inline constexpr int32_t (&GteMAC)[3] = GteRegisters.mac;  // MAC1..MAC3
inline constexpr int32_t& GteMAC0 = GteRegisters.mac0;  // scalar result (winding, average depth)
inline constexpr int32_t& GteWinding = GteRegisters.winding;        // second copy of the winding
inline constexpr int32_t& GteProjection = GteRegisters.projection;  // projection distance H
inline constexpr int32_t (&GteScreenOffset)[2] = GteRegisters.screenOffset;  // added to x, y
inline constexpr SGteScreenPoint (&GteScreenXY)[3] = GteRegisters.screenXY;  // screen points
inline constexpr uint16_t (&GteScreenZ)[4] = GteRegisters.screenZ;           // screen depths
inline constexpr uint16_t& GteAverageZ = GteRegisters.averageZ;  // ordering-table depth
inline constexpr SGteColour (&GteColourFifo)[3] = GteRegisters.colourFifo;  // colour results
// Input colour (written by the mesh lighting only).
inline constexpr SGteColour& GteColour = GteRegisters.colour;
inline constexpr int32_t& GteLeadingZeros = GteRegisters.leadingZeros;  // leading-bit count

namespace qvgte {

// The clamps are minimum and maximum (conditional moves): the hot loops feed them values on
// both sides of a limit, which branches would mispredict.
QV_GTE_HOT int32_t Clamp(int32_t v, int32_t low, int32_t high) {
  v = v < low ? low : v;
  return v > high ? high : v;
}
inline int16_t ClampSigned(int32_t v) { return static_cast<int16_t>(Clamp(v, -32768, 32767)); }
inline int16_t ClampPositive(int32_t v) { return static_cast<int16_t>(Clamp(v, 0, 32767)); }

// (GteProjection << 12) / z for a depth of 1..65535, truncated toward zero.
QV_GTE_HOT int32_t ProjectionScale(int32_t z) {
  return static_cast<int32_t>(static_cast<uint32_t>(GteProjection) << 12) / z;
}

inline void StorePoint(int slot, uint32_t packed) {
  std::memcpy(&GteScreenXY[slot], &packed, sizeof packed);
}

// The plain integer form.
namespace portable {

// Row i of m times (x, y, z), summed in wrapping 32-bit arithmetic.
inline int32_t RowSum(const int16_t (&m)[3][3], int i, int32_t x, int32_t y, int32_t z) {
  return m[i][0] * x + m[i][1] * y + m[i][2] * z;
}

// MAC = add + (m x v) >> shift, then the chosen saturation (signed, or 0..32767). The vector
// is read whole before any accumulator is written (it may be GteIR).
template <bool Shift, bool Positive>
inline void MatrixTimes(const int16_t (&m)[3][3], const int16_t (&v)[3], const int32_t* add) {
  const int32_t x = v[0], y = v[1], z = v[2];
  int32_t s[3] = {RowSum(m, 0, x, y, z), RowSum(m, 1, x, y, z), RowSum(m, 2, x, y, z)};
  for (int i = 0; i < 3; i++) {
    if (Shift) s[i] >>= 12;
    if (add) s[i] += add[i];
    GteMAC[i] = s[i];
  }
  for (int i = 0; i < 3; i++) GteIR[i] = Positive ? ClampPositive(s[i]) : ClampSigned(s[i]);
}

// TR + RT x v, shifted, into MAC and saturated into IR; the depth (MAC3 clamped to 0..65535)
// and the projected point, clamped to low..1023 on both axes and packed as the screen
// register's 32-bit word (x low, y high). The sums are clamped at their full 32-bit value,
// so a point beyond the 16-bit range still lands on the side it lies on. Depth 0 gives the
// point (0, 0).
inline uint32_t TransformProjectVertex(const int16_t (&v)[3], uint16_t* depth, int32_t low) {
  const int32_t x = v[0], y = v[1], z = v[2];
  const int32_t m0 = GteTranslation[0] + (RowSum(GteRotation, 0, x, y, z) >> 12);
  const int32_t m1 = GteTranslation[1] + (RowSum(GteRotation, 1, x, y, z) >> 12);
  const int32_t m2 = GteTranslation[2] + (RowSum(GteRotation, 2, x, y, z) >> 12);
  const int32_t ir0 = ClampSigned(m0), ir1 = ClampSigned(m1);
  GteMAC[0] = m0;
  GteMAC[1] = m1;
  GteMAC[2] = m2;
  GteIR[0] = static_cast<int16_t>(ir0);
  GteIR[1] = static_cast<int16_t>(ir1);
  GteIR[2] = ClampSigned(m2);
  const int32_t d = Clamp(m2, 0, 65535);
  *depth = static_cast<uint16_t>(d);
  if (d == 0) return 0;
  const int32_t h = ProjectionScale(d);
  const int32_t sx = Clamp(((ir0 * h) >> 12) + GteScreenOffset[0], low, 1023);
  const int32_t sy = Clamp(((ir1 * h) >> 12) + GteScreenOffset[1], low, 1023);
  return uint32_t(uint16_t(sx)) | uint32_t(uint16_t(sy)) << 16;
}

inline void TransformProjectV0() {
  const uint32_t p = TransformProjectVertex(GteV0, &GteScreenZ[0], -1024);
  StorePoint(0, 0);
  StorePoint(1, p);
  StorePoint(2, 0);
}

inline void TransformProjectV012() {
  GteScreenZ[0] = 0;
  const uint32_t p0 = TransformProjectVertex(GteV0, &GteScreenZ[3], -1023);
  const uint32_t p1 = TransformProjectVertex(GteV1, &GteScreenZ[2], -1023);
  const uint32_t p2 = TransformProjectVertex(GteV2, &GteScreenZ[1], -1023);
  StorePoint(0, p0);
  StorePoint(2, p1);
  StorePoint(1, p2);
}

}  // namespace portable

#if QV_GTE_SSE2
namespace sse2 {

// Rows 0, 1, 2 of m x v in lanes 0, 1, 2 (lane 3 repeats row 1), from two multiply-adds of
// 16-bit pairs: (Mi2, Mi3) x (y, z) plus (Mi1, next) x (x, 0). The pairs are 32-bit lanes of
// the matrix read at two offsets, which come out as rows 0, 2, 1. A pair's sum overflows only
// for -32768 * -32768 twice, and then wraps as the 32-bit sum does. The vector is read one
// 16-bit register at a time, as callers write it (a wider read across separate writes would
// wait for them to reach the cache).
QV_GTE_HOT __m128i RowSums(const int16_t (&m)[3][3], const int16_t (&v)[3]) {
  const __m128 a = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&m[0][0])));
  const __m128 b = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&m[0][1])));
  // a = (11 12)(13 21)(22 23)(31 32), b = (12 13)(21 22)(23 31)(32 33).
  const __m128i pairs = _mm_castps_si128(_mm_shuffle_ps(b, a, _MM_SHUFFLE(2, 2, 3, 0)));
  const __m128i singles = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 3, 0)));
  const uint32_t x = static_cast<uint16_t>(v[0]);
  const uint32_t yz =
      static_cast<uint16_t>(v[1]) | static_cast<uint32_t>(static_cast<uint16_t>(v[2])) << 16;
  const __m128i sums =
      _mm_add_epi32(_mm_madd_epi16(pairs, _mm_set1_epi32(static_cast<int32_t>(yz))),
                    _mm_madd_epi16(singles, _mm_set1_epi32(static_cast<int32_t>(x))));
  return _mm_shuffle_epi32(sums, _MM_SHUFFLE(2, 1, 2, 0));
}

// A three-element register with its spare word.
QV_GTE_HOT __m128i Load4(const int32_t (&r)[3]) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&r[0]));
}

// MAC = lanes 0..2, IR = MAC saturated to 16 bits (signed: the packing instruction's own).
QV_GTE_HOT __m128i StoreAccumulators(__m128i mac) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&GteMAC[0]), mac);
  const __m128i ir = _mm_packs_epi32(mac, mac);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&GteIR[0]), ir);
  return ir;
}

template <bool Shift, bool Positive>
QV_GTE_HOT void MatrixTimes(const int16_t (&m)[3][3], const int16_t (&v)[3],
                            const int32_t (*add)[3]) {
  __m128i s = RowSums(m, v);
  if (Shift) s = _mm_srai_epi32(s, 12);
  if (add) s = _mm_add_epi32(s, Load4(*add));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&GteMAC[0]), s);
  if (Positive) s = _mm_andnot_si128(_mm_srai_epi32(s, 31), s);  // negatives to 0
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&GteIR[0]), _mm_packs_epi32(s, s));
}

// TR + RT x v, shifted (MAC in lanes 0..2).
QV_GTE_HOT __m128i Transform(const int16_t (&v)[3]) {
  return _mm_add_epi32(_mm_srai_epi32(RowSums(GteRotation, v), 12), Load4(GteTranslation));
}

QV_GTE_HOT int32_t Lane2(__m128i v) {
  return _mm_cvtsi128_si32(_mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 2, 2)));
}

// The depth and projected point of a transformed vertex (MAC3 and the saturated IR), as
// portable::TransformProjectVertex does; the packed point is in lanes 0 and 2 (zero for depth
// 0). The screen clamp of the 16-bit saturated value equals the clamp of the full value, the
// limits being inside 16 bits.
QV_GTE_HOT __m128i Project(int32_t mac3, __m128i ir, uint16_t* depth, int32_t low) {
  const int32_t d = Clamp(mac3, 0, 65535);
  *depth = static_cast<uint16_t>(d);
  if (d == 0) return _mm_setzero_si128();
  const int32_t h = ProjectionScale(d);
  // IR1 and IR2 sign-extended into lanes 0 and 2, times h in the low 32 bits of each product.
  const __m128i ir0011 =
      _mm_srai_epi32(_mm_shuffle_epi32(_mm_unpacklo_epi16(ir, ir), _MM_SHUFFLE(1, 1, 0, 0)), 16);
  const __m128i products = _mm_mul_epu32(ir0011, _mm_set1_epi32(h));
  const __m128i offset = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&GteScreenOffset[0]));
  const __m128i xy = _mm_add_epi32(
      _mm_srai_epi32(_mm_shuffle_epi32(products, _MM_SHUFFLE(2, 0, 2, 0)), 12), offset);
  const __m128i point = _mm_packs_epi32(xy, xy);
  return _mm_min_epi16(_mm_max_epi16(point, _mm_set1_epi16(static_cast<int16_t>(low))),
                       _mm_set1_epi16(1023));
}

QV_GTE_HOT void TransformProjectV0() {
  // MAC3 once more in plain integers: the depth and the division wait for it and start
  // sooner that way than through the vector unit.
  const int32_t mac3 =
      GteTranslation[2] + (portable::RowSum(GteRotation, 2, GteV0[0], GteV0[1], GteV0[2]) >> 12);
  const __m128i mac = Transform(GteV0);
  const __m128i ir = StoreAccumulators(mac);
  const __m128i point = Project(mac3, ir, &GteScreenZ[0], -1024);
  // Slots (0, point, 0) and the spare word in one write.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&GteScreenXY[0]), _mm_slli_epi64(point, 32));
}

QV_GTE_HOT void TransformProjectV012() {
  GteScreenZ[0] = 0;
  const __m128i mac0 = Transform(GteV0), mac1 = Transform(GteV1), mac2 = Transform(GteV2);
  const __m128i ir0 = _mm_packs_epi32(mac0, mac0), ir1 = _mm_packs_epi32(mac1, mac1);
  const __m128i ir2 = StoreAccumulators(mac2);  // V2's values remain
  const __m128i p0 = Project(Lane2(mac0), ir0, &GteScreenZ[3], -1023);
  const __m128i p1 = Project(Lane2(mac1), ir1, &GteScreenZ[2], -1023);
  const __m128i p2 = Project(Lane2(mac2), ir2, &GteScreenZ[1], -1023);
  // Slots (V0, V2, V1) and the spare word in one write.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&GteScreenXY[0]),
                   _mm_unpacklo_epi64(_mm_unpacklo_epi32(p0, p2), p1));
}

}  // namespace sse2
#endif

#if QV_GTE_SSE2
template <bool Shift, bool Positive>
QV_GTE_HOT void MatrixTimes(const int16_t (&m)[3][3], const int16_t (&v)[3],
                            const int32_t (*add)[3]) {
  sse2::MatrixTimes<Shift, Positive>(m, v, add);
}
#else
template <bool Shift, bool Positive>
inline void MatrixTimes(const int16_t (&m)[3][3], const int16_t (&v)[3], const int32_t (*add)[3]) {
  portable::MatrixTimes<Shift, Positive>(m, v, add ? *add : nullptr);
}
#endif

inline void PushColour() {
  uint8_t c[3];
  for (int i = 0; i < 3; i++) c[i] = static_cast<uint8_t>(Clamp(GteIR[i] >> 4, 0, 255));
  for (SGteColour& entry : GteColourFifo) {
    entry.r = c[0];
    entry.g = c[1];
    entry.b = c[2];
  }
}

template <bool Shift>
inline void OuterProduct() {
  const int32_t d1 = GteRotation[0][0], d2 = GteRotation[1][1], d3 = GteRotation[2][2];
  const int32_t i1 = GteIR[0], i2 = GteIR[1], i3 = GteIR[2];
  int32_t m[3] = {d2 * i3 - d3 * i2, d3 * i1 - d1 * i3, d1 * i2 - d2 * i1};
  for (int i = 0; i < 3; i++) {
    if (Shift) m[i] >>= 12;
    GteMAC[i] = m[i];
  }
  for (int i = 0; i < 3; i++) GteIR[i] = ClampSigned(m[i]);
}

}  // namespace qvgte

// Saturation and colour steps.
inline void Gte_Saturate() {  // IRi = MACi clamped to -32768..32767
  for (int i = 0; i < 3; i++) GteIR[i] = qvgte::ClampSigned(GteMAC[i]);
}
inline void Gte_SaturatePositive() {  // IRi = MACi clamped to 0..32767
  for (int i = 0; i < 3; i++) GteIR[i] = qvgte::ClampPositive(GteMAC[i]);
}
// rgb of every FIFO entry = (IRi >> 4) clamped to 0..255
inline void Gte_PushColour() { qvgte::PushColour(); }

// Vector operations.
inline void Gte_ScaleIR() {  // MACi = (IR0*IRi) >> 12; signed; colour
  const int32_t f = GteIR0;
  for (int i = 0; i < 3; i++) GteMAC[i] = (f * GteIR[i]) >> 12;
  Gte_Saturate();
  qvgte::PushColour();
}
inline void Gte_AccumulateScaledIRNoShift() {  // MACi += IR0*IRi; signed; colour
  const int32_t f = GteIR0;
  for (int i = 0; i < 3; i++) GteMAC[i] += f * GteIR[i];
  Gte_Saturate();
  qvgte::PushColour();
}
inline void Gte_AccumulateScaledIR() {  // MACi += (IR0*IRi) >> 12; signed; colour
  const int32_t f = GteIR0;
  for (int i = 0; i < 3; i++) GteMAC[i] += (f * GteIR[i]) >> 12;
  Gte_Saturate();
  qvgte::PushColour();
}
inline void Gte_SquareIR() {  // MACi = IRi*IRi; 0..32767
  for (int i = 0; i < 3; i++) GteMAC[i] = GteIR[i] * GteIR[i];
  Gte_SaturatePositive();
}
// MAC = (RT11, RT22, RT33) x IR, shifted; signed
inline void Gte_OuterProduct() { qvgte::OuterProduct<true>(); }
inline void Gte_OuterProductNoShift() { qvgte::OuterProduct<false>(); }  // the same unshifted

// Matrix operations (signed saturation unless named Pos: 0..32767).
inline void Gte_RotateV0() { qvgte::MatrixTimes<true, false>(GteRotation, GteV0, nullptr); }
inline void Gte_RotateV1() { qvgte::MatrixTimes<true, false>(GteRotation, GteV1, nullptr); }
inline void Gte_RotateV2() { qvgte::MatrixTimes<true, false>(GteRotation, GteV2, nullptr); }
inline void Gte_RotateIR() { qvgte::MatrixTimes<true, false>(GteRotation, GteIR, nullptr); }
// TR + RT x V0
inline void Gte_TransformV0() {
  qvgte::MatrixTimes<true, false>(GteRotation, GteV0, &GteTranslation);
}
inline void Gte_TransformV0Alt() { Gte_TransformV0(); }  // identical to Gte_TransformV0
// TR + RT x IR
inline void Gte_TransformIR() {
  qvgte::MatrixTimes<true, false>(GteRotation, GteIR, &GteTranslation);
}
inline void Gte_RotateV0NoShift() { qvgte::MatrixTimes<false, false>(GteRotation, GteV0, nullptr); }
inline void Gte_RotateIRNoShift() { qvgte::MatrixTimes<false, false>(GteRotation, GteIR, nullptr); }
inline void Gte_MulLightMatrixV0() {
  qvgte::MatrixTimes<true, false>(GteLightMatrix, GteV0, nullptr);
}
inline void Gte_MulLightMatrixV0Pos() {
  qvgte::MatrixTimes<true, true>(GteLightMatrix, GteV0, nullptr);
}
inline void Gte_MulLightMatrixV1() {
  qvgte::MatrixTimes<true, false>(GteLightMatrix, GteV1, nullptr);
}
inline void Gte_MulLightMatrixV1Pos() {
  qvgte::MatrixTimes<true, true>(GteLightMatrix, GteV1, nullptr);
}
inline void Gte_MulLightMatrixV2() {
  qvgte::MatrixTimes<true, false>(GteLightMatrix, GteV2, nullptr);
}
inline void Gte_MulLightMatrixIR() {
  qvgte::MatrixTimes<true, false>(GteLightMatrix, GteIR, nullptr);
}
inline void Gte_MulLightMatrixIRAddTR() {
  qvgte::MatrixTimes<true, false>(GteLightMatrix, GteIR, &GteTranslation);
}
inline void Gte_MulColourMatrixV0() {
  qvgte::MatrixTimes<true, false>(GteColourMatrix, GteV0, nullptr);
}
inline void Gte_MulColourMatrixIRNoShift() {
  qvgte::MatrixTimes<false, false>(GteColourMatrix, GteIR, nullptr);
}
inline void Gte_MulColourMatrixIRAddBK() {
  qvgte::MatrixTimes<true, false>(GteColourMatrix, GteIR, &GteBackColour);
}
inline void Gte_MulColourMatrixV0AddBK() {
  qvgte::MatrixTimes<true, false>(GteColourMatrix, GteV0, &GteBackColour);
}
inline void Gte_MulColourMatrixV0AddBKPos() {
  qvgte::MatrixTimes<true, true>(GteColourMatrix, GteV0, &GteBackColour);
}
inline void Gte_MulColourMatrixV1AddBK() {
  qvgte::MatrixTimes<true, false>(GteColourMatrix, GteV1, &GteBackColour);
}
inline void Gte_MulColourMatrixV1AddBKPos() {
  qvgte::MatrixTimes<true, true>(GteColourMatrix, GteV1, &GteBackColour);
}
inline void Gte_MulColourMatrixV2AddBK() {
  qvgte::MatrixTimes<true, false>(GteColourMatrix, GteV2, &GteBackColour);
}

// The console's general matrix-times-vector call, of which only the shift flag and the
// vector selector are looked at: (1, any) rotates V0 shifted, (0, 0) rotates V0 unshifted,
// (0, 3) rotates IR unshifted; anything else does nothing.
inline void Gte_MulRotationSelect(int32_t shift, int32_t matrix, int32_t vector,
                                  int32_t translation, int32_t limit) {
  if (shift == 1) {
    Gte_RotateV0();
  } else if (shift == 0) {
    if (vector == 0)
      Gte_RotateV0NoShift();
    else if (vector == 3)
      Gte_RotateIRNoShift();
  }
}

// Projection and scalar operations.
#if QV_GTE_SSE2
QV_GTE_HOT void Gte_TransformProjectV0() { qvgte::sse2::TransformProjectV0(); }
QV_GTE_HOT void Gte_TransformProjectV012() { qvgte::sse2::TransformProjectV012(); }
#else
inline void Gte_TransformProjectV0() { qvgte::portable::TransformProjectV0(); }
inline void Gte_TransformProjectV012() { qvgte::portable::TransformProjectV012(); }
#endif
// Gte_TransformProjectV0: V0 -> GteScreenXY[1], GteScreenZ[0]; the other points cleared.
// Gte_TransformProjectV012: V0 -> XY[0] Z[3], V1 -> XY[2] Z[2], V2 -> XY[1] Z[1]; Z[0] = 0.

// GteMAC0 = GteWinding = cross product of V0, V1, V2's points (slots 0, 2, 1).
inline void Gte_ScreenWinding() {
  const int32_t x0 = GteScreenXY[0].x, y0 = GteScreenXY[0].y;
  const int32_t x1 = GteScreenXY[2].x, y1 = GteScreenXY[2].y;
  const int32_t x2 = GteScreenXY[1].x, y2 = GteScreenXY[1].y;
  GteMAC0 = x0 * (y1 - y2) + x1 * (y2 - y0) + x2 * (y0 - y1);
  GteWinding = GteMAC0;
}

// GteMAC0 = GteAverageZ = sum of the four depths / 16: s * 1024 / 4096, then / 4, exact in
// integers for these non-negative values.
inline void Gte_AverageZ4() {
  const int32_t s = GteScreenZ[0] + GteScreenZ[1] + GteScreenZ[2] + GteScreenZ[3];
  const int32_t m = ((s * 1024) / 4096) / 4;
  GteMAC0 = m;
  GteAverageZ = static_cast<uint16_t>(m > 65535 ? 65535 : m);
}

// GteLeadingZeros = the number of leading bits equal to the sign bit.
inline void Gte_CountLeadingBits(int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  GteLeadingZeros = std::countl_zero(value < 0 ? ~bits : bits);
}
