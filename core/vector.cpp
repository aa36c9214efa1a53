// Fixed-point vector operations that go through the coprocessor or need more than a line.
#include "core/vector.h"

#include "Pc/geom.h"
#include "Pc/gte.h"

namespace {

// Squares the three intermediate registers with the coprocessor and sums the accumulators
// in wrapping 32-bit arithmetic.
int32_t SquareSumIR(int16_t a, int16_t b, int16_t c) {
  GteIR[0] = a;
  GteIR[1] = b;
  GteIR[2] = c;
  Gte_SquareIR();
  return GteMAC[0] + GteMAC[1] + GteMAC[2];
}

// The whole-unit part of a component, as the 16-bit register it is loaded into: values
// beyond the 16-bit range wrap.
inline int16_t WholeUnits(int32_t c) { return static_cast<int16_t>(c >> 12); }

inline int32_t Wrap16(int32_t v) { return static_cast<int16_t>(v); }

inline int16_t TurnDifference(int16_t a, int16_t b) {
  int32_t d = static_cast<int16_t>(a - b);
  if (d < -2048) d += 4096;
  if (d > 2048) d -= 4096;
  return static_cast<int16_t>(d);
}

}  // namespace

int32_t CVector::LengthSquared() const {
  return SquareSumIR(WholeUnits(x), WholeUnits(y), WholeUnits(z));
}

int32_t CVector::Length() const { return Geom_SquareRoot(LengthSquared()); }

void CVector::Normalize() {
  const int32_t len = Length();
  if (len <= 0) return;
  x /= len;
  y /= len;
  z /= len;
}

void CVector::ZeroSmall() {
  if (x >= -2048 && x <= 2048) x = 0;
  if (y >= -2048 && y <= 2048) y = 0;
  if (z >= -2048 && z <= 2048) z = 0;
}

void CVector::Decay(const SDecayShifts& s) {
  x -= x >> s.x;
  y -= y >> s.y;
  z -= z >> s.z;
}

void CShortVector::WrapAngles() {
  x &= 0xFFF;
  y &= 0xFFF;
  z &= 0xFFF;
}

void CShortVector::ZeroSmall() {
  if (x >= -1 && x <= 1) x = 0;
  if (y >= -1 && y <= 1) y = 0;
  if (z >= -1 && z <= 1) z = 0;
}

int32_t CShortVector::Length() const { return Geom_SquareRoot(SquareSumIR(x, y, z)); }

CShortVector CShortVector::AngleDifference(const CShortVector& other) const {
  return CShortVector{TurnDifference(x, other.x), TurnDifference(y, other.y),
                      TurnDifference(z, other.z)};
}

void CShortVector::Decay(const SDecayShifts& s) {
  x = static_cast<int16_t>(x - Wrap16(x >> s.x));
  y = static_cast<int16_t>(y - Wrap16(y >> s.y));
  z = static_cast<int16_t>(z - Wrap16(z >> s.z));
}
