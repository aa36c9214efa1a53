/*
 * Pins down the arithmetic of the two vector types by exact integer results, with 4096 standing
 * for one whole unit. Each test feeds chosen components through one group of methods and compares
 * x, y and z through the two helpers below, so a change in rounding, narrowing or wrapping shows
 * up as a wrong number. Many cases sit on a boundary, where truncation towards zero, an arithmetic
 * shift and a 16-bit cut give different answers.
 */
#include <gtest/gtest.h>

#include <climits>

#include "Pc/gte.h"
#include "core/vector.h"

namespace {

void ExpectVector(const CVector& v, int32_t x, int32_t y, int32_t z) {
  EXPECT_EQ(v.x, x);
  EXPECT_EQ(v.y, y);
  EXPECT_EQ(v.z, z);
}

void ExpectShort(const CShortVector& v, int16_t x, int16_t y, int16_t z) {
  EXPECT_EQ(v.x, x);
  EXPECT_EQ(v.y, y);
  EXPECT_EQ(v.z, z);
}

}  // namespace

TEST(Vector, LengthIsWholeUnitsThroughTheCoprocessor) {
  struct Case {
    // Each component is shifted right by 12 and narrowed to 16 bits before squaring. In the
    // 32767-unit case the two squares add up to 2147352578, which still fits in 32 bits, and the
    // root is truncated to 46339.
    CVector v;
    int32_t length;
  } cases[] = {
      {{8192, 8192, 8192}, 3},         // sqrt(12) truncated
      {{0, 0, 0}, 0},
      {{4095, 4095, 4095}, 0},         // the fraction is dropped before squaring
      {{-1, -1, -1}, 1},               // -1 >> 12 is -1: sqrt(3)
      {{3 * 4096, -4 * 4096, 0}, 5},
      {{3 * 4096 + 4095, 4 * 4096 + 4095, 0}, 5},
      {{0, 0, -4097}, 2},
      // Whole units beyond 16 bits wrap when narrowed into the register:
      {{32768 * 4096, 0, 0}, 32768},   // -32768 squared
      {{65536 * 4096, 0, 0}, 0},       // narrows to 0
      {{65537 * 4096, 2 * 4096, 0}, 2},  // narrows to (1, 2, 0): sqrt(5)
      // The sum of the squares wraps at 32 bits, and a negative sum has length 0.
      {{32767 * 4096, 32767 * 4096, 0}, 46339},
      {{-32768 * 4096, -32768 * 4096, -32768 * 4096}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.v.Length(), c.length) << c.v.x << "," << c.v.y << "," << c.v.z;
}

TEST(Vector, LengthLeavesSquaresInTheRegisters) {
  CVector v{3 * 4096, -200 * 4096, 0};
  EXPECT_EQ(v.LengthSquared(), 9 + 40000);
  EXPECT_EQ(v.Length(), 200);
  // These registers hold what the calls above left, so no other length may be computed in between.
  // The full square stays in GteMAC, while GteIR holds the limited copy.
  EXPECT_EQ(GteMAC[0], 9);
  EXPECT_EQ(GteMAC[1], 40000);
  EXPECT_EQ(GteMAC[2], 0);
  EXPECT_EQ(GteIR[0], 9);
  EXPECT_EQ(GteIR[1], 32767);  // saturated to 0..32767
  EXPECT_EQ(GteIR[2], 0);
  EXPECT_EQ((CVector{-32768 * 4096, -32768 * 4096, -32768 * 4096}).LengthSquared(),
            int32_t(3u << 30));  // wrapped
}

// No shift by 12 here: (3, 4, 0) has length 5 directly. A single -32768 squares to 2^30 and still
// fits, but three of them exceed the signed 32-bit range.
TEST(Vector, ShortLengthUsesTheComponentsThemselves) {
  EXPECT_EQ((CShortVector{3, 4, 0}).Length(), 5);
  EXPECT_EQ((CShortVector{-3, -4, 12}).Length(), 13);
  EXPECT_EQ((CShortVector{-32768, 0, 0}).Length(), 32768);
  EXPECT_EQ((CShortVector{-32768, -32768, -32768}).Length(), 0);  // the sum wraps negative
}

// Components are scaled by 4096 and divided by the truncated whole-unit length, so the result is
// only roughly a unit vector: 8192 / 3 gives 2730 although the exact length is about 3.46.
// Division truncates towards zero, hence -16384 / 5 is -3276.
TEST(Vector, Normalize) {
  struct Case {
    CVector in, out;
  } cases[] = {
      {{8192, 8192, 8192}, {2730, 2730, 2730}},
      {{8192, 0, 0}, {4096, 0, 0}},
      {{-8192, 0, 0}, {-4096, 0, 0}},
      {{3 * 4096, 0, -4 * 4096}, {2457, 0, -3276}},
      {{0, 0, 0}, {0, 0, 0}},              // no division by zero
      {{4095, 100, 0}, {4095, 100, 0}},    // whole-unit length 0: unchanged
      {{65536 * 4096, 5, 0}, {65536 * 4096, 5, 0}},  // narrowed length 0: unchanged
  };
  for (const Case& c : cases) {
    CVector v = c.in;
    v.Normalize();
    ExpectVector(v, c.out.x, c.out.y, c.out.z);
  }
}

TEST(Vector, ZeroSmallAndDecay) {
  // Both ends of the zeroed range, -2048 to 2048, are included; 2049 is the first value kept.
  CVector v{2048, -2048, 2049};
  v.ZeroSmall();
  ExpectVector(v, 0, 0, 2049);
  v = CVector{-2049, 0, 1};
  v.ZeroSmall();
  ExpectVector(v, -2049, 0, 0);

  // The short version has a much narrower range: only -1, 0 and 1 are cleared.
  CShortVector s{-1, 1, 2};
  s.ZeroSmall();
  ExpectShort(s, 0, 0, 2);
  s = CShortVector{-2, 0, 32767};
  s.ZeroSmall();
  ExpectShort(s, -2, 0, 32767);

  // With shift 6 a negative component keeps moving to 0; a positive one below 64 stops.
  v = CVector{6400, -6400, 63};
  const SDecayShifts six{6, 6, 6};
  v.Decay(six);
  ExpectVector(v, 6300, -6300, 63);
  v = CVector{-1, -63, 64};
  v.Decay(six);
  ExpectVector(v, 0, -62, 63);
  v = CVector{100, 100, 100};
  // Each component loses itself shifted right by its own shift: 0 removes all of it, 1 removes
  // half, and 31 removes nothing from a positive value.
  v.Decay(SDecayShifts{0, 1, 31});
  ExpectVector(v, 0, 50, 100);

  s = CShortVector{6400, -6400, -1};
  s.Decay(six);
  ExpectShort(s, 6300, -6300, 0);
  s = CShortVector{-32768, 63, 32767};
  s.Decay(SDecayShifts{1, 6, 2});
  ExpectShort(s, -16384, 63, 24576);
}

// Wrapping keeps the low 12 bits, so -1 becomes 4095 and -4096 becomes 0. The difference is
// corrected by one turn of 4096 at most, and only when it lies outside -2048 to 2048.
TEST(Vector, WrapAnglesAndAngleDifference) {
  CShortVector a{4095, 100, 0};
  a.WrapAngles();
  ExpectShort(a, 4095, 100, 0);
  a = CShortVector{4096, -1, 8191};
  a.WrapAngles();
  ExpectShort(a, 0, 4095, 4095);
  a = CShortVector{-32768, 32767, -4096};
  a.WrapAngles();
  ExpectShort(a, 0, 4095, 0);

  struct Case {
    int16_t self, other, difference;
  } cases[] = {
      {100, 4000, 196},    // -3900 + 4096
      {4000, 100, -196},   // 3900 - 4096
      {2048, 0, 2048},     // exactly half a turn stays
      {0, 2048, -2048},
      {3000, 1000, 2000},
      {0, 2049, 2047},
      {2049, 0, -2047},
      {-2048, 0, -2048},
      {-30000, 30000, 1440},  // 16-bit difference 5536, then minus 4096
  };
  for (const Case& c : cases) {
    CShortVector d = CShortVector{c.self, 0, c.self}.AngleDifference(CShortVector{c.other, 0, c.other});
    EXPECT_EQ(d.x, c.difference) << c.self << " - " << c.other;
    EXPECT_EQ(d.y, 0);
    EXPECT_EQ(d.z, c.difference);
  }
}

TEST(Vector, OperatorsTruncateShiftAndWrap) {
  const CVector v{-7, 7, 0};
  // Division and shift differ for negative odd values: -7 / 2 is -3, but -7 >> 1 is -4.
  ExpectVector(v / 2, -3, 3, 0);
  ExpectVector(v >> 1, -4, 3, 0);
  ExpectVector(v << 2, -28, 28, 0);
  ExpectVector(v * 3, -21, 21, 0);
  ExpectVector(3 * v, -21, 21, 0);
  ExpectVector(v + CVector{1, 2, 3}, -6, 9, 3);
  ExpectVector(v - CVector{1, 2, 3}, -8, 5, -3);
  ExpectVector(-v, 7, -7, 0);
  ExpectVector(v, -7, 7, 0);  // operands unchanged

  CVector w{INT_MAX, INT_MIN, 65536};
  w += CVector{1, -1, 0};
  ExpectVector(w, INT_MIN, INT_MAX, 65536);
  w *= 65536;  // products wrap at 32 bits
  ExpectVector(w, 0, -65536, 0);
  CVector c{10, -10, 5};
  ((c -= CVector{1, 1, 1}) /= 3) <<= 1;  // compound operators return the object
  ExpectVector(c, 6, -6, 2);
  c >>= 2;
  ExpectVector(c, 1, -2, 0);
  EXPECT_TRUE(c == (CVector{1, -2, 0}));
  EXPECT_FALSE(c != (CVector{1, -2, 0}));
  EXPECT_TRUE(c != (CVector{1, -2, 1}));

  const CShortVector s{-7, 7, 32767};
  ExpectShort(s / 2, -3, 3, 16383);
  ExpectShort(s >> short(1), -4, 3, 16383);
  ExpectShort(s << 1, -14, 14, -2);
  ExpectShort(s * short(2), -14, 14, -2);
  ExpectShort(short(2) * s, -14, 14, -2);
  ExpectShort(s + CShortVector{0, 0, 1}, -7, 7, -32768);
  ExpectShort(s - CShortVector{1, 1, -1}, -8, 6, -32768);
  ExpectShort(-s, 7, -7, -32767);
  ExpectShort(-CShortVector{-32768, 0, 0}, -32768, 0, 0);
  CShortVector t{300, -300, 1};
  t *= 300;  // 90000 kept to 16 bits
  ExpectShort(t, 24464, -24464, 300);
  t = CShortVector{-32768, 100, -1};
  t /= -1;  // sign-extended, divided, kept to 16 bits
  ExpectShort(t, -32768, -100, 1);
  (t += CShortVector{1, 1, 1}) -= CShortVector{0, 0, 2};
  ExpectShort(t, -32767, -99, 0);
  t >>= 1;
  ExpectShort(t, -16384, -50, 0);
  // -16384 << 2 is -65536, whose low 16 bits are 0.
  t <<= 2;
  ExpectShort(t, 0, -200, 0);
  EXPECT_TRUE(t == (CShortVector{0, -200, 0}));
  EXPECT_TRUE(t != (CShortVector{0, -200, 1}));
}
