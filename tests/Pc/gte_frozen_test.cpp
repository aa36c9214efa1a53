// A frozen record of the coprocessor's arithmetic: a seeded run of random register contents
// and operations, hashed register by register after every operation. Any change to a shift,
// a saturation, a slot or a clamp changes the final value.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "Pc/gte.h"

namespace {

// The final hash depends on how many values are drawn and in what order, so adding, removing or
// swapping a draw anywhere changes the recorded run.
struct SRandom {
  uint64_t state;
  uint64_t Next() {  // splitmix64
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // The bound n must not be zero. The result is in 0..n-1.
  uint32_t Below(uint32_t n) { return uint32_t(Next() % n); }
  // Mostly values of the game's ranges, sometimes anything.
  int16_t Short() {
    // One draw picks the range and a second the value: anything, -4096..4096, -32..32 or
    // -1000..1000.
    switch (Below(4)) {
      case 0: return int16_t(Next());
      case 1: return int16_t(int32_t(Below(8193)) - 4096);
      case 2: return int16_t(int32_t(Below(65)) - 32);
      default: return int16_t(int32_t(Below(2001)) - 1000);
    }
  }
  int32_t Long() {
    // A third of the values cover all 32 bits; the rest lie in -100000..100000 or 0..4000, so sums
    // often stay clear of saturation.
    switch (Below(3)) {
      case 0: return int32_t(uint32_t(Next()));
      case 1: return int32_t(Below(200001)) - 100000;
      default: return int32_t(Below(4001));
    }
  }
};

struct SHash {
  uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a
  // Takes the low byte first by shifting, so the hash does not depend on the byte order of the
  // machine. Each value contributes four bytes, whatever its original width.
  void Add(uint32_t v) {
    for (int i = 0; i < 4; i++) {
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 0x100000001B3ull;
    }
  }
};

void RandomMatrix(SRandom& r, int16_t (&m)[3][3]) {
  for (auto& row : m)
    for (int16_t& v : row) v = r.Short();
}

void RandomVector(SRandom& r, int16_t (&v)[3]) {
  for (int16_t& c : v) c = r.Short();
}

// Refills one group of registers and leaves the rest with whatever earlier operations produced.
// The colour entries, MAC0, the winding, the average depth and the leading bit count are not
// filled here; they change only through operations.
void RandomInputs(SRandom& r) {
  switch (r.Below(12)) {
    case 0: RandomMatrix(r, GteRotation); break;
    case 1: RandomMatrix(r, GteLightMatrix); break;
    case 2: RandomMatrix(r, GteColourMatrix); break;
    case 3: for (int32_t& v : GteTranslation) v = r.Long(); break;
    case 4: for (int32_t& v : GteBackColour) v = r.Long(); break;
    case 5: RandomVector(r, GteV0); break;
    case 6: RandomVector(r, GteV1); break;
    case 7: RandomVector(r, GteV2); break;
    case 8: RandomVector(r, GteIR); GteIR0 = r.Short(); break;
    case 9: for (int32_t& v : GteMAC) v = r.Long(); break;
    case 10:
      // Usually 0..1023, but one time in eight any Long value, including zero and negatives.
      GteProjection = r.Below(8) == 0 ? r.Long() : int32_t(r.Below(1024));
      GteScreenOffset[0] = int32_t(r.Below(1024)) - 512;
      GteScreenOffset[1] = int32_t(r.Below(1024)) - 512;
      break;
    default:
      // The braces matter: they guarantee that x is drawn before y. In a call with parentheses the
      // order would be up to the compiler, and so would the hash.
      for (SGteScreenPoint& p : GteScreenXY) p = SGteScreenPoint{r.Short(), r.Short()};
      for (uint16_t& z : GteScreenZ) z = uint16_t(r.Next());
      break;
  }
}

// The position in this table is what a random draw selects, so reordering, inserting or removing
// an entry changes the run and the recorded hash even if the arithmetic is untouched.
void (*const kOperations[])() = {
    Gte_Saturate, Gte_SaturatePositive, Gte_PushColour, Gte_ScaleIR,
    Gte_AccumulateScaledIRNoShift, Gte_AccumulateScaledIR, Gte_SquareIR, Gte_OuterProduct,
    Gte_OuterProductNoShift, Gte_RotateV0, Gte_RotateV1, Gte_RotateV2, Gte_RotateIR,
    Gte_TransformV0, Gte_TransformV0Alt, Gte_TransformIR, Gte_RotateV0NoShift,
    Gte_RotateIRNoShift, Gte_MulLightMatrixV0, Gte_MulLightMatrixV0Pos, Gte_MulLightMatrixV1,
    Gte_MulLightMatrixV1Pos, Gte_MulLightMatrixV2, Gte_MulLightMatrixIR,
    Gte_MulLightMatrixIRAddTR, Gte_MulColourMatrixV0, Gte_MulColourMatrixIRNoShift,
    Gte_MulColourMatrixIRAddBK, Gte_MulColourMatrixV0AddBK, Gte_MulColourMatrixV0AddBKPos,
    Gte_MulColourMatrixV1AddBK, Gte_MulColourMatrixV1AddBKPos, Gte_MulColourMatrixV2AddBK,
    Gte_TransformProjectV0, Gte_TransformProjectV012, Gte_ScreenWinding, Gte_AverageZ4,
};
constexpr uint32_t kOperationCount = sizeof kOperations / sizeof kOperations[0];

// 16-bit registers are cast to uint16_t so that -1 is hashed as 65535 and not sign-extended.
// GteProjection and GteScreenOffset enter only through the results computed from them.
void HashRegisters(SHash& hash) {
  for (auto& row : GteRotation)
    for (int16_t v : row) hash.Add(uint16_t(v));
  for (auto& row : GteLightMatrix)
    for (int16_t v : row) hash.Add(uint16_t(v));
  for (auto& row : GteColourMatrix)
    for (int16_t v : row) hash.Add(uint16_t(v));
  for (int i = 0; i < 3; i++) {
    hash.Add(uint32_t(GteTranslation[i]));
    hash.Add(uint32_t(GteBackColour[i]));
    hash.Add(uint16_t(GteV0[i]));
    hash.Add(uint16_t(GteV1[i]));
    hash.Add(uint16_t(GteV2[i]));
    hash.Add(uint16_t(GteIR[i]));
    hash.Add(uint32_t(GteMAC[i]));
    hash.Add(uint16_t(GteScreenXY[i].x));
    hash.Add(uint16_t(GteScreenXY[i].y));
    // The code byte is widened to unsigned before the shift, since a value of 128 or more moved up
    // by 24 bits would not fit a signed int.
    hash.Add(GteColourFifo[i].r | GteColourFifo[i].g << 8 | GteColourFifo[i].b << 16 |
             uint32_t(GteColourFifo[i].code) << 24);
  }
  for (uint16_t z : GteScreenZ) hash.Add(z);
  hash.Add(uint16_t(GteIR0));
  hash.Add(uint32_t(GteMAC0));
  hash.Add(uint32_t(GteWinding));
  hash.Add(GteAverageZ);
  hash.Add(uint32_t(GteLeadingZeros));
}

// The registers are global and other tests leave values in them, so the run must start from zero
// to be repeatable.
void ClearRegisters() {
  std::memset(GteRotation, 0, sizeof GteRotation);
  std::memset(GteTranslation, 0, sizeof GteTranslation);
  std::memset(GteLightMatrix, 0, sizeof GteLightMatrix);
  std::memset(GteColourMatrix, 0, sizeof GteColourMatrix);
  std::memset(GteBackColour, 0, sizeof GteBackColour);
  std::memset(GteV0, 0, sizeof GteV0);
  std::memset(GteV1, 0, sizeof GteV1);
  std::memset(GteV2, 0, sizeof GteV2);
  std::memset(GteIR, 0, sizeof GteIR);
  std::memset(GteMAC, 0, sizeof GteMAC);
  std::memset(GteScreenOffset, 0, sizeof GteScreenOffset);
  std::memset(GteScreenXY, 0, sizeof GteScreenXY);
  std::memset(GteScreenZ, 0, sizeof GteScreenZ);
  std::memset(GteColourFifo, 0, sizeof GteColourFifo);
  GteIR0 = 0;
  GteMAC0 = GteWinding = GteProjection = GteLeadingZeros = 0;
  GteAverageZ = 0;
}

// Each step loads zero to two input groups, runs one operation and hashes the registers. Steps
// without new input let results feed the next operation, so a small difference spreads instead of
// being overwritten.
uint64_t RunSeeded(uint64_t seed, int steps) {
  ClearRegisters();
  SRandom r{seed};
  SHash hash;
  for (int step = 0; step < steps; step++) {
    const uint32_t inputs = r.Below(3);
    for (uint32_t i = 0; i < inputs; i++) RandomInputs(r);
    // The two extra choices stand for the operations that take arguments and so cannot sit in the
    // table.
    const uint32_t choice = r.Below(kOperationCount + 2);
    if (choice < kOperationCount) {
      kOperations[choice]();
    } else if (choice == kOperationCount) {
      const int32_t value = r.Long();
      // A drawn zero is replaced by 1, so zero is not part of the record.
      Gte_CountLeadingBits(value == 0 ? 1 : value);
    } else {
      const int32_t shift = int32_t(r.Below(3)), vector = int32_t(r.Below(4));
      // Some of these selections write nothing, such as shift 2; the hash then records that the
      // registers stayed as they were.
      Gte_MulRotationSelect(shift, 0, vector, 3, 0);
    }
    HashRegisters(hash);
  }
  return hash.h;
}

}  // namespace

// A mismatch does not tell which operation changed. Running both builds with fewer steps narrows
// it down to the first step that differs.
TEST(GteFrozen, TenThousandSeededOperations) {
  EXPECT_EQ(RunSeeded(0x51A7E5EEDull, 10000), 0xE89E1CD65E897F81ull);
}
