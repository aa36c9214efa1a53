/*
 * Checks the fixed-point geometry functions, where 4096 stands for 1.0 and for a full turn,
 * against hand-worked integers, down to the unit lost in rounding. The matrix tests build inputs
 * with MatrixOf or ShortOf, call a function and compare the nine entries through ExpectRotation.
 * Functions that go through the coprocessor take inputs from and leave results in the global Gte
 * registers, so their tests load those registers first and read them right after the call.
 * Expected values depend on whether a function shifts (rounds down) or divides (truncates toward
 * zero), and on whether it saturates or wraps. The last test compares the integer matrix product
 * with a direct formula on random matrices.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "Pc/geom.h"
#include "Pc/gte.h"

namespace {

using Rows = int16_t[3][3];

// EXPECT_EQ does not stop the test, so a wrong product reports each bad entry with its row and
// column, which helps tell a transposed result from a rounding error.
void ExpectRotation(const int16_t (&m)[3][3], const Rows& want, const char* what) {
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_EQ(m[i][j], want[i][j]) << what << " (" << i << "," << j << ")";
}

// The copy takes sizeof m.m bytes from rows, so Rows must keep the element type and shape of the
// rotation in SMatrix. Callers that don't care about the translation still get distinct non-zero
// values.
SMatrix MatrixOf(const Rows& rows, int32_t tx = 1, int32_t ty = 2, int32_t tz = 3) {
  SMatrix m{};
  std::memcpy(m.m, rows, sizeof m.m);
  m.t[0] = tx;
  m.t[1] = ty;
  m.t[2] = tz;
  return m;
}

// Same as MatrixOf, but the translation is 16 bits wide, which is why the composition tests below
// have to deal with sums such as 33000.
SShortMatrix ShortOf(const Rows& rows, int16_t tx, int16_t ty, int16_t tz) {
  SShortMatrix m{};
  std::memcpy(m.m, rows, sizeof m.m);
  m.t[0] = tx;
  m.t[1] = ty;
  m.t[2] = tz;
  return m;
}

// Exact quarter turns about z and x.
const Rows kQuarterZ = {{0, -4096, 0}, {4096, 0, 0}, {0, 0, 4096}};
// Turns y into z and z into -y: the third row picks y, the second picks -z.
const Rows kQuarterX = {{4096, 0, 0}, {0, 0, -4096}, {0, 4096, 0}};
const Rows kIdentity = {{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}};

}  // namespace

// Matrix sines and cosines are truncated doubles: a quarter turn gives s = 4095, c = 0.
TEST(Geom, AnglesToMatrixOrders) {
  // With both angles a quarter turn, the place of the 4094 tells the multiplication order. Rx x Rz
  // puts 4095*4095 >> 12 = 4094 at (2,0), while Rz x Rx puts it at (0,2). Entries that meet a
  // plain 4096 keep 4095, since 4096*4095 >> 12 = 4095.
  struct Case {
    const char* name;
    SMatrix* (*build)(const CShortVector&, SMatrix*);
    // Turns about x, y and z in that order, whatever order the builder multiplies them in; 1024 is
    // a quarter turn.
    CShortVector angles;
    Rows want;
  } cases[] = {
      {"YXZ zero", GeomFloat_AnglesToMatrixYXZ, {0, 0, 0}, {{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}},
      {"YXZ yaw", GeomFloat_AnglesToMatrixYXZ, {0, 1024, 0}, {{0, 0, 4095}, {0, 4096, 0}, {-4095, 0, 0}}},
      {"Geom yaw", Geom_AnglesToMatrix, {0, 1024, 0}, {{0, 0, 4095}, {0, 4096, 0}, {-4095, 0, 0}}},
      // Ry x Rx, each product shifted: 4095*4095 >> 12 = 4094.
      {"YXZ yaw pitch", GeomFloat_AnglesToMatrixYXZ, {1024, 1024, 0},
       {{0, 4094, 0}, {0, 0, -4095}, {-4095, 0, 0}}},
      {"YXZ pitch roll", GeomFloat_AnglesToMatrixYXZ, {1024, 0, 1024},
       {{0, -4095, 0}, {0, 0, -4095}, {4094, 0, 0}}},
      {"YXZAlt pitch roll", GeomFloat_AnglesToMatrixYXZAlt, {1024, 0, 1024},
       {{0, -4095, 0}, {0, 0, -4095}, {4094, 0, 0}}},
      {"ZYX pitch roll", GeomFloat_AnglesToMatrixZYX, {1024, 0, 1024},
       {{0, 0, 4094}, {4095, 0, 0}, {0, 4095, 0}}},
      {"ZXY yaw roll", GeomFloat_AnglesToMatrixZXY, {0, 1024, 1024},
       {{0, -4095, 0}, {0, 0, 4094}, {-4095, 0, 0}}},
      // An eighth turn: trunc(2896.3) = 2896; angles are not masked.
      {"YXZ eighth pitch", GeomFloat_AnglesToMatrixYXZ, {512, 0, 0},
       {{4096, 0, 0}, {0, 2896, -2896}, {0, 2896, 2896}}},
      {"YXZ unmasked", GeomFloat_AnglesToMatrixYXZ, {512 + 4096, 0, 0},
       {{4096, 0, 0}, {0, 2896, -2896}, {0, 2896, 2896}}},
  };
  for (const Case& c : cases) {
    // The matrix starts as a quarter turn rather than zero, so an entry that a builder forgets to
    // write shows up as a stray 4096 or -4096.
    SMatrix m = MatrixOf(kQuarterZ, 11, -12, 13);
    // Builders return the matrix they were given, which lets callers chain them.
    EXPECT_EQ(c.build(c.angles, &m), &m);
    ExpectRotation(m.m, c.want, c.name);
    EXPECT_EQ(m.t[0], 11);  // translation untouched
    EXPECT_EQ(m.t[1], -12);
    EXPECT_EQ(m.t[2], 13);
  }
}

TEST(Geom, RotateMatrixSaturatesThroughTheCoprocessor) {
  const Rows big = {{32767, 32767, 0}, {0, 4096, 0}, {-32768, -32768, 4096}};
  SMatrix m = MatrixOf(big);
  // The turn is multiplied on the right: entry (0,0) is row 0 of the old matrix times the first
  // column of Rz, (c, s, 0).
  GeomFloat_RotateMatrixZ(512, &m);  // c = s = 2896
  // (0,0): (32767*2896 + 32767*2896) >> 12 = 46334, saturated.
  EXPECT_EQ(m.m[0][0], 32767);
  // The second column of Rz is (-s, c, 0), so the two equal products cancel before the shift.
  EXPECT_EQ(m.m[0][1], 0);
  // -32768 * 2896 * 2 >> 12 = -46336, held at the lower limit.
  EXPECT_EQ(m.m[2][0], -32768);
  EXPECT_EQ(m.m[1][0], 2896);
  EXPECT_EQ(m.m[1][1], 2896);
  // GteRotation keeps the old matrix, GteIR the last column.
  ExpectRotation(GteRotation, big, "GteRotation");
  // The result's columns pass through IR one after another, so the third column (0, 0, 4096) is
  // what stays behind.
  EXPECT_EQ(GteIR[0], 0);
  EXPECT_EQ(GteIR[1], 0);
  EXPECT_EQ(GteIR[2], 4096);

  // The integer product does not saturate: 46334 wraps in 16 bits.
  SMatrix rz{}, out{};
  const Rows eighthZ = {{2896, -2896, 0}, {2896, 2896, 0}, {0, 0, 4096}};
  std::memcpy(rz.m, eighthZ, sizeof rz.m);
  SMatrix a = MatrixOf(big);
  GeomFloat_MulRotation(&out, &a, &rz);
  // 46334 - 65536 = -19202, so the same product that saturated above changes sign here. Callers
  // must keep entries small enough for the sum to fit.
  EXPECT_EQ(out.m[0][0], int16_t(46334));
  EXPECT_EQ(out.m[0][1], 0);
  // Rounding of a shift is toward minus infinity: -4095*4095 >> 12 = -4094 - 1.
  const Rows nearQuarter = {{4095, 0, 0}, {0, 4095, 0}, {0, 0, 4095}};
  const Rows negative = {{-4095, 0, 0}, {0, 4095, 0}, {0, 0, 1}};
  SMatrix p = MatrixOf(nearQuarter), q = MatrixOf(negative);
  GeomFloat_MulRotation(&out, &p, &q);
  // 4095*4095 = 16769025, just above 4094 * 4096. The positive product therefore gives 4094 and
  // the negative one -4095.
  EXPECT_EQ(out.m[0][0], -4095);
  EXPECT_EQ(out.m[1][1], 4094);
  EXPECT_EQ(out.m[2][2], 0);
  // The output may be one of the inputs.
  GeomFloat_MulRotation(&p, &p, &q);
  ExpectRotation(p.m, out.m, "in place");
}

TEST(Geom, TransposeCopyAndIdentity) {
  const Rows r = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  const Rows t = {{1, 4, 7}, {2, 5, 8}, {3, 6, 9}};
  // The translation of 7s marks the destination, so the checks below can tell that only the
  // rotation part is written.
  SMatrix src = MatrixOf(r), dst = MatrixOf(kIdentity, 7, 7, 7);
  Geom_TransposeRotation(&src, &dst);
  ExpectRotation(dst.m, t, "transpose");
  EXPECT_EQ(dst.t[0], 7);
  SMatrix same = src;
  // In place, each pair across the diagonal has to be swapped; a plain row by row copy would read
  // entries already replaced and give a symmetric matrix.
  Geom_TransposeRotation(&same, &same);
  ExpectRotation(same.m, t, "transpose in place");
  same = src;
  GeomFloat_TransposeRotation(&same, &same);
  ExpectRotation(same.m, t, "float transpose in place");
  Geom_CopyRotation(&src, &dst);
  ExpectRotation(dst.m, r, "copy");
  EXPECT_EQ(dst.t[0], 7);
  EXPECT_EQ(Geom_IdentityRotation(&dst), &dst);
  ExpectRotation(dst.m, kIdentity, "identity");
  Geom_ZeroRotation(&dst);
  const Rows zero = {};
  ExpectRotation(dst.m, zero, "zero");
  EXPECT_EQ(dst.t[2], 7);
  // INT_MIN would not survive a trip through 16 bits or a saturation, so this pins that the full
  // 32-bit translation is stored.
  EXPECT_EQ(GeomFloat_SetTranslation(&dst, CVector{-5, 6, INT_MIN}), &dst);
  EXPECT_EQ(dst.t[0], -5);
  EXPECT_EQ(dst.t[1], 6);
  EXPECT_EQ(dst.t[2], INT_MIN);
}

TEST(Geom, MulByLoadedMatrices) {
  SMatrix src = MatrixOf(kQuarterX), dst{};
  // The left factor comes from the rotation registers, not from an argument, so it must be loaded
  // before the call.
  std::memcpy(GteRotation, kQuarterZ, sizeof GteRotation);
  Geom_MulRotationByMatrix(&src, &dst);
  // Rz x Rx.
  const Rows zx = {{0, 0, 4096}, {4096, 0, 0}, {0, 4096, 0}};
  ExpectRotation(dst.m, zx, "rotation x src");
  // No reload in between: this also needs the first call to have left the rotation registers as
  // they were.
  Geom_MulRotationByMatrix(&src, &src);  // in place
  ExpectRotation(src.m, zx, "rotation x src in place");

  const Rows half = {{2048, 0, 0}, {0, 2048, 0}, {0, 0, -2048}};
  std::memcpy(GteLightMatrix, half, sizeof GteLightMatrix);
  // The rotation registers still differ from the light matrix here, so multiplying by the wrong
  // one would give other entries.
  SMatrix l = MatrixOf(kQuarterX);
  Geom_MulLightByMatrix(&l, &dst);
  const Rows lx = {{2048, 0, 0}, {0, 0, -2048}, {0, -2048, 0}};
  ExpectRotation(dst.m, lx, "light x src");
}

TEST(Geom, ScaleMatrixColumns) {
  SMatrix m = MatrixOf(kIdentity);
  m.m[0][2] = -4096;
  // The factors are 0.5, 1 and 3, one for each column: column 2 turns (-4096, 0, 4096) into
  // (-12288, 0, 12288).
  Geom_ScaleMatrixColumns(CShortVector{2048, 4096, 12288}, &m);
  const Rows want = {{2048, 0, -12288}, {0, 4096, 0}, {0, 0, 12288}};
  ExpectRotation(m.m, want, "scaled");
  // The last column went through the colour step.
  EXPECT_EQ(GteColourFifo[0].r, 0);
  EXPECT_EQ(GteColourFifo[0].g, 0);
  // Colour is IR >> 4 held to 0..255: 12288 >> 4 = 768 becomes 255, and the -12288 in red becomes
  // 0.
  EXPECT_EQ(GteColourFifo[0].b, 255);
  // The z factor is the last one used and remains in IR0.
  EXPECT_EQ(GteIR0, 12288);
}

TEST(Geom, ComposeAndRelativeShortMatrices) {
  const SShortMatrix a = ShortOf(kQuarterZ, 10, 20, 30);
  const SShortMatrix b = ShortOf(kQuarterX, 100, 50, -8);
  SShortMatrix out{};
  // Row r of out = a applied to row r of b.
  Geom_ComposeShortMatrix(&out, &a, &b);
  const Rows composed = {{0, 4096, 0}, {0, 0, -4096}, {-4096, 0, 0}};
  ExpectRotation(out.m, composed, "compose");
  // a.t + a x b.t >> 12 = (10 - 50, 20 + 100, 30 - 8).
  EXPECT_EQ(out.t[0], -40);
  EXPECT_EQ(out.t[1], 120);
  EXPECT_EQ(out.t[2], 22);
  // Everything is read before anything is written.
  SShortMatrix inPlace = b;
  Geom_ComposeShortMatrix(&inPlace, &a, &inPlace);
  ExpectRotation(inPlace.m, composed, "compose in place");
  EXPECT_EQ(inPlace.t[1], 120);

  // Row r of out = a applied to column r of b: the transpose of a x b.
  Geom_RelativeShortMatrix(&out, &a, &b);
  const Rows relative = {{0, 4096, 0}, {0, 0, 4096}, {4096, 0, 0}};
  ExpectRotation(out.m, relative, "relative");
  // a.t - out x b.t >> 12 = (10 - 50, 20 + 8, 30 - 100).
  EXPECT_EQ(out.t[0], -40);
  EXPECT_EQ(out.t[1], 28);
  EXPECT_EQ(out.t[2], -70);

  // Translations: saturated in the composition, wrapped in 16 bits in the relative one.
  const SShortMatrix ta = ShortOf(kIdentity, 32000, -32000, 32767);
  const SShortMatrix tb = ShortOf(kIdentity, 1000, -1000, 0);
  Geom_ComposeShortMatrix(&out, &ta, &tb);
  EXPECT_EQ(out.t[0], 32767);
  EXPECT_EQ(out.t[1], -32768);
  const SShortMatrix tc = ShortOf(kIdentity, -1000, 1000, -1);
  Geom_RelativeShortMatrix(&out, &ta, &tc);
  // 32000 + 1000 = 33000 again, but kept as its low 16 bits: -32536. In z, 32767 + 1 wraps to
  // -32768.
  EXPECT_EQ(out.t[0], int16_t(33000));
  EXPECT_EQ(out.t[1], int16_t(-33000));
  EXPECT_EQ(out.t[2], -32768);
}

TEST(Geom, ApplyMatrixTruncatesTowardZero) {
  const Rows half = {{2048, 0, 0}, {0, 2048, 0}, {0, 0, 2048}};
  // The matrix has a translation of 1000 so that adding it by mistake could not go unnoticed.
  SMatrix m = MatrixOf(half, 1000, 1000, 1000);
  CVector out{9, 9, 9};
  // Halving shows the rounding: a shift would give -1 for x and -2049 for z.
  EXPECT_EQ(GeomFloat_ApplyMatrix(&m, CVector{-1, 3, -4097}, &out), &out);
  EXPECT_EQ(out.x, 0);  // -0.5
  EXPECT_EQ(out.y, 1);
  EXPECT_EQ(out.z, -2048);  // -2048.5; no translation
  ExpectRotation(GteRotation, half, "loaded");
  // Wide products are kept in double: 2^30 * 2048 / 4096.
  GeomFloat_ApplyMatrix(&m, CVector{1 << 30, 0, 0}, &out);
  EXPECT_EQ(out.x, 1 << 29);
}

TEST(Geom, CoprocessorShortcuts) {
  SMatrix m = MatrixOf(kQuarterZ);
  // IR is both input and output of the rotation: a quarter turn about z takes (x, y, z) to (-y, x,
  // z).
  GteIR[0] = 100;
  GteIR[1] = 200;
  GteIR[2] = 300;
  Geom_RotateIRByMatrix(&m);
  EXPECT_EQ(GteIR[0], -200);
  EXPECT_EQ(GteIR[1], 100);
  EXPECT_EQ(GteIR[2], 300);
  GteV0[0] = 1;
  GteV0[1] = 0;
  GteV0[2] = 0;
  Geom_RotateV0ByMatrix(&m);
  EXPECT_EQ(GteMAC[1], 1);

  GteIR[0] = 4096;
  GteIR[1] = -4096;
  GteIR[2] = -1;
  // A factor of 1024 is a quarter; -1 * 1024 >> 12 stays -1 because the shift rounds down.
  Geom_ScaleIR(1024);
  EXPECT_EQ(GteIR[0], 1024);
  EXPECT_EQ(GteIR[1], -1024);
  EXPECT_EQ(GteIR[2], -1);

  GteIR[0] = 4096;
  GteIR[1] = 4096;
  GteIR[2] = -1;
  // The vector is the starting sum, to which IR times the factor is added: 100 + (4096*2048 >> 12)
  // = 2148. The factor must be applied after the shift rule, so -1 contributes -1.
  Geom_AccumulateScaled(CShortVector{100, -100, 0}, 2048);
  EXPECT_EQ(GteMAC[0], 2148);
  EXPECT_EQ(GteMAC[1], 1948);
  EXPECT_EQ(GteMAC[2], -1);

  GteIR[0] = 0;
  GteIR[1] = 4096;
  GteIR[2] = 0;
  Geom_CrossWithIR(CShortVector{4096, 0, 0});  // x cross y = z
  EXPECT_EQ(GteIR[0], 0);
  EXPECT_EQ(GteIR[1], 0);
  EXPECT_EQ(GteIR[2], 4096);
  // The vector is carried by the rotation diagonal, so the call replaces the rotation matrix; a
  // leftover kQuarterZ would have -4096 here.
  EXPECT_EQ(GteRotation[0][1], 0);

  GteIR[0] = 3;
  GteIR[1] = -4;
  GteIR[2] = 0;
  EXPECT_EQ(Geom_LengthIR(), 5);
  // The squares stay in MAC, so the length call destroys the previous contents of MAC and IR.
  EXPECT_EQ(GteMAC[1], 16);
  // Three squares of 900000000 add up to 2700000000, past INT_MAX, and the root of a negative
  // number is taken as 0.
  GteIR[0] = GteIR[1] = GteIR[2] = -30000;  // the 32-bit sum wraps negative: length 0
  EXPECT_EQ(Geom_LengthIR(), 0);
  EXPECT_EQ(GteIR[0], 32767);

  GteIR[0] = 3;
  GteIR[1] = -4;
  GteIR[2] = 0;
  // Components are divided by the truncated length 5: 3*4096/5 = 2457.6 and -4*4096/5 = -3276.8,
  // both cut toward zero.
  Geom_NormalizeIR();
  EXPECT_EQ(GteIR[0], 2457);
  EXPECT_EQ(GteIR[1], -3276);
  EXPECT_EQ(GteIR[2], 0);
  // A zero vector must come back as zero rather than divide by its length.
  GteIR[0] = GteIR[1] = GteIR[2] = 0;
  Geom_NormalizeIR();
  EXPECT_EQ(GteIR[0], 0);
}

TEST(Geom, Scalars) {
  // Roots round down and negative input gives 0. 46340 squared is the largest square that fits in
  // 32 signed bits, so the cases just around it catch rounding in the double version.
  struct Root {
    int32_t x, root;
  } roots[] = {{INT_MIN, 0}, {-5, 0}, {0, 0}, {1, 1}, {15, 3}, {16, 4}, {17, 4},
               {46340 * 46340 - 1, 46339}, {46340 * 46340, 46340}, {INT_MAX, 46340}};
  for (const Root& r : roots) {
    EXPECT_EQ(Geom_SquareRoot(r.x), r.root) << r.x;
    EXPECT_EQ(GeomFloat_SquareRoot(r.x), r.root) << r.x;
  }
  EXPECT_EQ(Geom_FixedMul(-1, 1), 0);
  EXPECT_EQ(Geom_FixedMul(-4096, 3), -3);
  EXPECT_EQ(Geom_FixedMul(-6144, 4095), -6142);  // -6142.5 truncated
  EXPECT_EQ(Geom_FixedMul(1 << 20, 1 << 20), 1 << 28);  // no 32-bit overflow
  EXPECT_EQ(Geom_MulDiv(7, -3, 2), -10);
  // The product is 10 to the 10th, so it must be formed in more than 32 bits before the division.
  EXPECT_EQ(Geom_MulDiv(100000, 100000, 1000), 10000000);
  EXPECT_EQ(Geom_MulAdd(2048, 3, -1, 4096), 0);  // (6144 - 4096) / 4096
  EXPECT_EQ(Geom_MulAdd(4096, 4096, 4096, 4096), 8192);
  // The sign is that of the truncated quotient, not of the raw sum: 4095/4096 becomes 0 and counts
  // as zero.
  EXPECT_EQ(Geom_SignOfMulAdd(1, 4095, 0, 0), 0);
  EXPECT_EQ(Geom_SignOfMulAdd(-2, 4096, 0, 0), -1);
  EXPECT_EQ(Geom_SignOfMulAdd(-4095, 1, 0, 0), 0);
  EXPECT_EQ(Geom_SignOfMulAdd(3, 4096, -1, 4096), 1);
  // Division truncates: -1/4096 is 0 where a coprocessor shift would give -1.
  EXPECT_EQ(Geom_DotProduct(CVector{1, 0, 0}, CVector{-1, 0, 0}), 0);
  EXPECT_EQ(Geom_DotProduct(CVector{4096, 0, 0}, CVector{-1, 0, 0}), -1);  // exactly -4096/4096
  EXPECT_EQ(Geom_DotProduct(CVector{4095, 0, 0}, CVector{-1, 0, 0}), 0);
  EXPECT_EQ(Geom_DotProduct(CVector{4096, 8192, -4096}, CVector{4096, 4096, 4096}), 8192);
}

TEST(Geom, ArctangentsInFourThousandNinetySixthsOfATurn) {
  // Angles are truncated toward zero, so negative ones mirror positive ones: atan(1/5) is about
  // 128.7 units, giving 128 and -128. Half a turn comes out as 2047, and (0, 0) is defined as 0.
  struct Case {
    int32_t y, x, angle;
  } atan2s[] = {
      {0, 5, 0},        {1, 5, 128},     {-1, -5, -1919}, {-1, 5, -128},
      {5, 0, 1023},     {-5, 0, -1023},  {0, -5, 2047},   {0, 0, 0},
      {4096, 4096, 511},  // pi/4 in double lands just below 512
  };
  for (const Case& c : atan2s) EXPECT_EQ(GeomFloat_Atan2(c.y, c.x), c.angle) << c.y << "," << c.x;
  // The slope is itself in 4096ths: 8192 means 2, whose arctangent is about 721.7 units. Even
  // INT_MAX stays below a quarter turn.
  struct Slope {
    int32_t t, angle;
  } atans[] = {{0, 0}, {8192, 721}, {-8192, -721}, {4096, 511}, {INT_MAX, 1023}, {1, 0}};
  for (const Slope& s : atans) EXPECT_EQ(GeomFloat_Atan(s.t), s.angle) << s.t;
}

TEST(Geom, NormalizeVector) {
  CVector out{1, 1, 1};
  EXPECT_EQ(GeomFloat_NormalizeVector(CVector{0, 0, 0}, &out), 0);
  EXPECT_EQ(out.x, 0);
  EXPECT_EQ(out.y, 0);
  EXPECT_EQ(out.z, 0);
  // The return value is the squared length, not the length; the vector itself is scaled to 4096.
  EXPECT_EQ(GeomFloat_NormalizeVector(CVector{-3, 0, 4}, &out), 25);
  EXPECT_EQ(out.x, -2457);
  EXPECT_EQ(out.y, 0);
  EXPECT_EQ(out.z, 3276);
  // 40000 squared still fits in a signed 32-bit result.
  EXPECT_EQ(GeomFloat_NormalizeVector(CVector{0, 40000, 0}, &out), 1600000000);
  EXPECT_EQ(out.y, 4096);
}

// The integer product against its definition, on random matrices weighted to the 16-bit
// limits (where the 32-bit sums wrap): row i of a times column j of b, shifted, low 16 bits.
TEST(Geom, MulRotationMatchesItsDefinition) {
  uint64_t state = 7;
  auto next = [&state] {
    // A linear congruential step with a fixed seed, so a failing round can be repeated. The upper
    // half of the state is used because the low bits of such a generator have short periods.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const uint32_t v = uint32_t(state >> 32);
    static const int16_t kEdges[] = {-32768, -32767, -1, 0, 1, 4096, 32767};
    return v % 3 == 0 ? kEdges[(v >> 8) % 7] : int16_t(v >> 16);
  };
  for (int round = 0; round < 2000; round++) {
    SMatrix a{}, b{}, out{};
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) {
        a.m[i][j] = next();
        b.m[i][j] = next();
      }
    GeomFloat_MulRotation(&out, &a, &b);
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) {
        // Each product fits an int, but three of -32768 * -32768 reach 3221225472, which would be
        // undefined as a signed sum. Unsigned addition wraps it to -1073741824; shifted that is
        // -262144, whose low 16 bits are 0.
        const uint32_t sum = uint32_t(a.m[i][0] * b.m[0][j]) + uint32_t(a.m[i][1] * b.m[1][j]) +
                             uint32_t(a.m[i][2] * b.m[2][j]);
        ASSERT_EQ(out.m[i][j], int16_t(int32_t(sum) >> 12)) << round << ": " << i << "," << j;
      }
  }
}
