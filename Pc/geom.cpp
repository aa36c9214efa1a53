// Rotation matrices, matrix products, square roots, arctangents and scaled products.
#include "Pc/geom.h"

#include <cmath>
#include <cstring>

#include "Pc/gte.h"

namespace {

constexpr double kTwoPi = 6.2831854820251465;          // two pi at single precision
constexpr double kRadiansToAngle = 651.8986287636712;  // 4096 / kTwoPi

// Truncation toward zero to a signed 32-bit value; values beyond 32 bits wrap, values
// beyond 64 bits (and NaN) give the minimum, as the hardware conversion does.
int32_t Trunc32(double v) {
  v = std::trunc(v);
  // Written as a negated range test so that NaN, which fails every comparison, also lands here.
  // The bounds lie just inside the 64-bit range, which keeps the cast below defined.
  if (!(v >= -9.2e18 && v <= 9.2e18)) return INT32_MIN;
  return static_cast<int32_t>(static_cast<int64_t>(v));
}

struct SSinCos {
  int16_t s;
  int16_t c;
};

// Truncation shows at the quarter turns: the single-precision two pi is slightly too large, so
// angle 1024 has a sine just under 1 and gives s = 4095, c = 0. Angle 0 gives exactly 0 and 4096.
SSinCos MatrixSinCos(int32_t angle) {
  const double r = angle * (1.0 / 4096.0) * kTwoPi;
  return SSinCos{static_cast<int16_t>(std::trunc(std::sin(r) * 4096.0)),
                 static_cast<int16_t>(std::trunc(std::cos(r) * 4096.0))};
}

// Serves both to load GteRotation and to copy out finished results. It is a memcpy, so the two
// arrays must not overlap.
void LoadRotation(int16_t (&dst)[3][3], const int16_t (&src)[3][3]) {
  std::memcpy(dst, src, sizeof dst);
}

// M = M x R, with R given as its three columns, each through Gte_RotateIR.
void RotateByColumns(SMatrix* m, const int16_t (&columns)[3][3]) {
  // The old M goes into the register before any column is written, so all three columns are
  // rotated by the original although m is overwritten in the loop.
  LoadRotation(GteRotation, m->m);
  for (int j = 0; j < 3; j++) {
    GteIR[0] = columns[j][0];
    GteIR[1] = columns[j][1];
    GteIR[2] = columns[j][2];
    Gte_RotateIR();
    m->m[0][j] = GteIR[0];
    m->m[1][j] = GteIR[1];
    m->m[2][j] = GteIR[2];
  }
}

void SetIdentity(int16_t (&m)[3][3]) {
  std::memset(m, 0, sizeof m);
  m[0][0] = m[1][1] = m[2][2] = 4096;
}

// The rotations about one axis, as plain matrices.
void MakeRx(int32_t angle, int16_t (&m)[3][3]) {
  const SSinCos v = MatrixSinCos(angle);
  SetIdentity(m);
  m[1][1] = v.c;
  m[1][2] = static_cast<int16_t>(-v.s);
  m[2][1] = v.s;
  m[2][2] = v.c;
}

void MakeRy(int32_t angle, int16_t (&m)[3][3]) {
  const SSinCos v = MatrixSinCos(angle);
  SetIdentity(m);
  m[0][0] = v.c;
  m[0][2] = v.s;
  m[2][0] = static_cast<int16_t>(-v.s);
  m[2][2] = v.c;
}

void MakeRz(int32_t angle, int16_t (&m)[3][3]) {
  const SSinCos v = MatrixSinCos(angle);
  SetIdentity(m);
  m[0][0] = v.c;
  m[0][1] = static_cast<int16_t>(-v.s);
  m[1][0] = v.s;
  m[1][1] = v.c;
}

// The columns of a matrix, as rows of another.
void Columns(const int16_t (&m)[3][3], int16_t (&columns)[3][3]) {
  // The two arrays must be distinct: in place, later reads would meet elements already replaced.
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) columns[j][i] = m[i][j];
}

void RotateByMatrix(SMatrix* m, const int16_t (&r)[3][3]) {
  int16_t columns[3][3];
  Columns(r, columns);
  RotateByColumns(m, columns);
}

// dst = (the loaded matrix) x src, column by column through a coprocessor operation (a
// template argument, so that the inline operation is expanded in place).
template <void (*op)()>
void MulByColumns(const SMatrix* src, SMatrix* dst) {
  // Column j is read whole before it is written and the left matrix comes from a register, so src
  // and dst may be the same.
  for (int j = 0; j < 3; j++) {
    GteIR[0] = src->m[0][j];
    GteIR[1] = src->m[1][j];
    GteIR[2] = src->m[2][j];
    op();
    dst->m[0][j] = GteIR[0];
    dst->m[1][j] = GteIR[1];
    dst->m[2][j] = GteIR[2];
  }
}

// Row r of m = IR after rotating Vr (V0, V1, V2 in turn).
void RotateV012Into(int16_t (&m)[3][3]) {
  // Each rotation overwrites GteIR, so its result is copied out before the next one runs. The
  // caller loads GteRotation and all three vectors first.
  Gte_RotateV0();
  std::memcpy(m[0], GteIR, sizeof m[0]);
  Gte_RotateV1();
  std::memcpy(m[1], GteIR, sizeof m[1]);
  Gte_RotateV2();
  std::memcpy(m[2], GteIR, sizeof m[2]);
}

void LoadVector(int16_t (&reg)[3], int16_t x, int16_t y, int16_t z) {
  reg[0] = x;
  reg[1] = y;
  reg[2] = z;
}

}  // namespace

SMatrix* Geom_AnglesToMatrix(const CShortVector& angles, SMatrix* m) {
  return GeomFloat_AnglesToMatrixYXZ(angles, m);
}

SMatrix* GeomFloat_AnglesToMatrixYXZ(const CShortVector& angles, SMatrix* m) {
  Geom_IdentityRotation(m);
  GeomFloat_RotateMatrixY(angles.y, m);
  GeomFloat_RotateMatrixX(angles.x, m);
  GeomFloat_RotateMatrixZ(angles.z, m);
  return m;
}

SMatrix* GeomFloat_AnglesToMatrixYXZAlt(const CShortVector& angles, SMatrix* m) {
  return GeomFloat_AnglesToMatrixYXZ(angles, m);
}

SMatrix* GeomFloat_AnglesToMatrixZYX(const CShortVector& angles, SMatrix* m) {
  Geom_IdentityRotation(m);
  GeomFloat_RotateMatrixZ(angles.z, m);
  GeomFloat_RotateMatrixY(angles.y, m);
  GeomFloat_RotateMatrixX(angles.x, m);
  return m;
}

SMatrix* GeomFloat_AnglesToMatrixZXY(const CShortVector& angles, SMatrix* m) {
  // Built from plain products, so unlike the YXZ and ZYX forms it leaves the coprocessor registers
  // unchanged.
  SMatrix rz{}, rx{}, ry{}, zx{};
  MakeRz(angles.z, rz.m);
  MakeRx(angles.x, rx.m);
  MakeRy(angles.y, ry.m);
  GeomFloat_MulRotation(&zx, &rz, &rx);
  GeomFloat_MulRotation(m, &zx, &ry);
  return m;
}

SMatrix* GeomFloat_RotateMatrixX(int32_t angle, SMatrix* m) {
  int16_t r[3][3];
  MakeRx(angle, r);
  RotateByMatrix(m, r);
  return m;
}

SMatrix* GeomFloat_RotateMatrixY(int32_t angle, SMatrix* m) {
  int16_t r[3][3];
  MakeRy(angle, r);
  RotateByMatrix(m, r);
  return m;
}

SMatrix* GeomFloat_RotateMatrixZ(int32_t angle, SMatrix* m) {
  int16_t r[3][3];
  MakeRz(angle, r);
  RotateByMatrix(m, r);
  return m;
}

SMatrix* Geom_IdentityRotation(SMatrix* m) {
  SetIdentity(m->m);
  return m;
}

SMatrix* Geom_ZeroRotation(SMatrix* m) {
  std::memset(m->m, 0, sizeof m->m);
  return m;
}

SMatrix* GeomFloat_SetTranslation(SMatrix* m, const CVector& v) {
  m->t[0] = v.x;
  m->t[1] = v.y;
  m->t[2] = v.z;
  return m;
}

void Geom_CopyRotation(const SMatrix* src, SMatrix* dst) {
  // memmove, because src and dst may be the same matrix.
  std::memmove(dst->m, src->m, sizeof dst->m);
}

void Geom_TransposeRotation(const SMatrix* src, SMatrix* dst) {
  // The transpose goes through a local array so that src and dst may be the same.
  int16_t t[3][3];
  Columns(src->m, t);
  LoadRotation(dst->m, t);
}

void GeomFloat_TransposeRotation(const SMatrix* src, SMatrix* dst) {
  Geom_TransposeRotation(src, dst);
}

void Geom_MulRotationByMatrix(const SMatrix* src, SMatrix* dst) {
  MulByColumns<Gte_RotateIR>(src, dst);
}

void Geom_MulLightByMatrix(const SMatrix* src, SMatrix* dst) {
  MulByColumns<Gte_MulLightMatrixIR>(src, dst);
}

void Geom_ScaleMatrixColumns(const CShortVector& scale, SMatrix* m) {
  const int16_t factors[3] = {scale.x, scale.y, scale.z};
  for (int j = 0; j < 3; j++) {
    // A factor of 2048 halves the column. The result saturates: an element of 20000 with factor
    // 8192 gives 32767, not 40000.
    GteIR0 = factors[j];
    GteIR[0] = m->m[0][j];
    GteIR[1] = m->m[1][j];
    GteIR[2] = m->m[2][j];
    Gte_ScaleIR();
    m->m[0][j] = GteIR[0];
    m->m[1][j] = GteIR[1];
    m->m[2][j] = GteIR[2];
  }
}

void GeomFloat_MulRotation(SMatrix* out, const SMatrix* a, const SMatrix* b) {
  // The product is collected here and copied at the end, so out may be a or b.
  int16_t r[3][3];
#if QV_GTE_SSE2
  // Column j of the product is a times column j of b: the coprocessor's row sums, shifted,
  // each kept to its low 16 bits.
  for (int j = 0; j < 3; j++) {
    const int16_t column[3] = {b->m[0][j], b->m[1][j], b->m[2][j]};
    const __m128i sums = _mm_srai_epi32(qvgte::sse2::RowSums(a->m, column), 12);
    // Words 0, 2 and 4 are the low halves of the 32-bit lanes 0 to 2. A shifted sum of 40000 is
    // therefore stored as -25536 instead of being clamped.
    r[0][j] = static_cast<int16_t>(_mm_extract_epi16(sums, 0));
    r[1][j] = static_cast<int16_t>(_mm_extract_epi16(sums, 2));
    r[2][j] = static_cast<int16_t>(_mm_extract_epi16(sums, 4));
  }
#else
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++)
      r[i][j] = static_cast<int16_t>(qvgte::portable::RowSum(a->m, i, b->m[0][j], b->m[1][j],
                                                              b->m[2][j]) >> 12);
#endif
  LoadRotation(out->m, r);
}

void Geom_ComposeShortMatrix(SShortMatrix* out, const SShortMatrix* a, const SShortMatrix* b) {
  // Everything is loaded before anything is written, so out may be a or b.
  LoadRotation(GteRotation, a->m);
  GteTranslation[0] = a->t[0];
  GteTranslation[1] = a->t[1];
  GteTranslation[2] = a->t[2];
  LoadVector(GteV0, b->m[0][0], b->m[0][1], b->m[0][2]);
  LoadVector(GteV1, b->m[1][0], b->m[1][1], b->m[1][2]);
  LoadVector(GteV2, b->m[2][0], b->m[2][1], b->m[2][2]);
  const int16_t bt[3] = {b->t[0], b->t[1], b->t[2]};
  RotateV012Into(out->m);
  // IR can be loaded only now, since the three rotations above use it for their results.
  LoadVector(GteIR, bt[0], bt[1], bt[2]);
  Gte_TransformIR();
  out->t[0] = GteIR[0];
  out->t[1] = GteIR[1];
  out->t[2] = GteIR[2];
}

void Geom_RelativeShortMatrix(SShortMatrix* out, const SShortMatrix* a, const SShortMatrix* b) {
  LoadRotation(GteRotation, a->m);
  LoadVector(GteV0, b->m[0][0], b->m[1][0], b->m[2][0]);
  LoadVector(GteV1, b->m[0][1], b->m[1][1], b->m[2][1]);
  LoadVector(GteV2, b->m[0][2], b->m[1][2], b->m[2][2]);
  // Both translations are copied before out is written, so out may be a or b.
  const int32_t at[3] = {a->t[0], a->t[1], a->t[2]};
  const int32_t bt[3] = {b->t[0], b->t[1], b->t[2]};
  RotateV012Into(out->m);
  for (int i = 0; i < 3; i++) {
    // Uses the rows of out just computed, so it must follow the rotation. With an identity result,
    // at = 100 and bt = 30, moved is 4096 * 30 >> 12 = 30 and the translation is 70.
    const int32_t moved =
        (out->m[i][0] * bt[0] + out->m[i][1] * bt[1] + out->m[i][2] * bt[2]) >> 12;
    out->t[i] = static_cast<int16_t>(at[i] - moved);
  }
}

CVector* GeomFloat_ApplyMatrix(const SMatrix* m, const CVector& in, CVector* out) {
  LoadRotation(GteRotation, m->m);
  // Doubles hold these sums exactly even where they exceed 32 bits. Dividing truncates toward
  // zero: a sum of -6144 gives -1, where a shift by 12 would give -2.
  const double v[3] = {double(in.x), double(in.y), double(in.z)};
  int32_t r[3];
  for (int i = 0; i < 3; i++)
    r[i] = Trunc32((m->m[i][0] * v[0] + m->m[i][1] * v[1] + m->m[i][2] * v[2]) / 4096.0);
  *out = CVector{r[0], r[1], r[2]};
  return out;
}

void Geom_RotateIRByMatrix(const SMatrix* m) {
  LoadRotation(GteRotation, m->m);
  Gte_RotateIR();
}

void Geom_RotateV0ByMatrix(const SMatrix* m) {
  LoadRotation(GteRotation, m->m);
  Gte_RotateV0();
}

void Geom_ScaleIR(int32_t factor) {
  // Only the low 16 bits survive, so a factor of 32768 acts as -32768.
  GteIR0 = static_cast<int16_t>(factor);
  Gte_ScaleIR();
}

void Geom_AccumulateScaled(const CShortVector& v, int32_t factor) {
  // The vector to be scaled must already be in GteIR; v is the starting value that the scaled copy
  // is added to.
  GteMAC[0] = v.x;
  GteMAC[1] = v.y;
  GteMAC[2] = v.z;
  GteIR0 = static_cast<int16_t>(factor);
  Gte_AccumulateScaledIR();
}

void Geom_CrossWithIR(const CShortVector& v) {
  // The operation reads just the diagonal of GteRotation, but the whole register is replaced, so a
  // rotation needed later must be loaded again.
  std::memset(GteRotation, 0, sizeof GteRotation);
  GteRotation[0][0] = v.x;
  GteRotation[1][1] = v.y;
  GteRotation[2][2] = v.z;
  Gte_OuterProduct();
}

int32_t Geom_LengthIR() {
  // The sum takes the squares from GteMAC because those in GteIR are clamped to 32767. IR = (3, 4,
  // 0) gives 9 + 16 + 0 and length 5. GteIR no longer holds the vector afterwards.
  Gte_SquareIR();
  return Geom_SquareRoot(GteMAC[0] + GteMAC[1] + GteMAC[2]);
}

void Geom_NormalizeIR() {
  // Saved first, because Geom_LengthIR overwrites GteIR with squares. For (300, 400, 0) the length
  // is 500 and the result (2457, 3276, 0), each quotient truncated.
  const int32_t ir[3] = {GteIR[0], GteIR[1], GteIR[2]};
  const int32_t len = Geom_LengthIR();
  for (int i = 0; i < 3; i++)
    GteIR[i] = static_cast<int16_t>(len == 0 ? (ir[i] << 12) : (ir[i] << 12) / len);
}

int32_t Geom_SquareRoot(int32_t x) {
  if (x <= 0) return 0;
  // A double holds every 32-bit integer exactly, so the root is rounded down as expected: 24 gives
  // 4 and 25 gives 5.
  return static_cast<int32_t>(std::sqrt(static_cast<double>(x)));
}

int32_t GeomFloat_SquareRoot(int32_t x) { return Geom_SquareRoot(x); }

int32_t Geom_FixedMul(int32_t a, int32_t b) { return Trunc32(double(a) * double(b) / 4096.0); }

// A zero c does not trap: the double division yields infinity or NaN, which Trunc32 turns into
// INT32_MIN.
int32_t Geom_MulDiv(int32_t a, int32_t b, int32_t c) {
  return Trunc32(double(a) * double(b) / double(c));
}

int32_t Geom_MulAdd(int32_t a, int32_t b, int32_t c, int32_t d) {
  return Trunc32((double(a) * double(b) + double(c) * double(d)) / 4096.0);
}

// The sign is taken after the division by 4096 and truncation, so a sum from -4095 to 4095 counts
// as 0.
int32_t Geom_SignOfMulAdd(int32_t a, int32_t b, int32_t c, int32_t d) {
  const int32_t v = Geom_MulAdd(a, b, c, d);
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

int32_t Geom_DotProduct(const CVector& u, const CVector& v) {
  return Trunc32((double(u.z) * v.z + double(u.y) * v.y + double(u.x) * v.x) / 4096.0);
}

// The constant is slightly below the exact ratio, so whole quarter turns truncate one short: (y,
// x) = (1, 0) gives 1023 and (0, -1) gives 2047. Both arguments 0 give 0.
int32_t GeomFloat_Atan2(int32_t y, int32_t x) {
  return Trunc32(std::atan2(double(y), double(x)) * kRadiansToAngle);
}

// Here t = 4096, a slope of 1, gives 511 for the same reason.
int32_t GeomFloat_Atan(int32_t t) { return Trunc32(std::atan(t / 4096.0) * kRadiansToAngle); }

int32_t GeomFloat_NormalizeVector(const CVector& in, CVector* out) {
  // Copied before out is written, so out may be the input vector. For (3, 4, 0), q is 25, d is 5
  // and the result is (2457, 3276, 0).
  const double x = in.x, y = in.y, z = in.z;
  // The result has length 4096 only while the squared length stays below 2^31, which for a single
  // component means up to 46340; beyond that q no longer holds the true value.
  const int32_t q = Trunc32(z * z + y * y + x * x);
  const int32_t d = GeomFloat_SquareRoot(q);
  const double div = d > 0 ? double(d) : 1.0;
  *out = CVector{Trunc32(x * 4096.0 / div), Trunc32(y * 4096.0 / div), Trunc32(z * 4096.0 / div)};
  return q;
}
