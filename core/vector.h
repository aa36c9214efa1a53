// The fixed-point value types of the game's geometry.
//
// Scales: a position or velocity component has 12 fraction bits (4096 = one world unit);
// a unit direction has 4096 = 1.0; an angle is 4096 to the turn, wrapped with 0xFFF.
// Division truncates toward zero, right shifts are arithmetic, products wrap at the width
// of the type (32 bits for CVector, 16 bits for CShortVector).
#pragma once
#include <cstddef>
#include <cstdint>

// Per-axis shift counts of the decay operations.
struct SDecayShifts {
  int8_t x;
  int8_t y;
  int8_t z;
};
static_assert(sizeof(SDecayShifts) == 3);

struct CVector {
  int32_t x;
  int32_t y;
  int32_t z;

  // Whole-unit length, through the coprocessor: each component's whole-unit part is
  // narrowed to 16 bits and squared with Gte_SquareIR, the squares are summed in 32 bits and
  // the integer square root is taken (0 for a sum of 0 or less). Leaves its values in GteIR
  // and GteMAC.
  int32_t Length() const;
  // The same 32-bit sum of squares, without the square root.
  int32_t LengthSquared() const;
  // Divides each component by Length() when that is positive: a direction with 4096 = 1.0.
  void Normalize();
  // Components within -2048..2048 (half a unit) become 0.
  void ZeroSmall();
  // c -= c >> shift, per axis.
  void Decay(const SDecayShifts& s);

  CVector& operator+=(const CVector& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  CVector& operator-=(const CVector& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  CVector& operator*=(int32_t n) {
    x *= n;
    y *= n;
    z *= n;
    return *this;
  }
  CVector& operator/=(int32_t n) {
    x /= n;
    y /= n;
    z /= n;
    return *this;
  }
  CVector& operator>>=(int32_t n) {
    x >>= n;
    y >>= n;
    z >>= n;
    return *this;
  }
  CVector& operator<<=(int32_t n) {
    x <<= n;
    y <<= n;
    z <<= n;
    return *this;
  }
  bool operator==(const CVector& v) const { return x == v.x && y == v.y && z == v.z; }
  bool operator!=(const CVector& v) const { return !(*this == v); }
  CVector operator-() const { return CVector{-x, -y, -z}; }
};
static_assert(sizeof(CVector) == 12);
static_assert(offsetof(CVector, x) == 0 && offsetof(CVector, y) == 4 && offsetof(CVector, z) == 8);

inline CVector operator+(CVector a, const CVector& b) { return a += b; }
inline CVector operator-(CVector a, const CVector& b) { return a -= b; }
inline CVector operator*(CVector v, int n) { return v *= n; }
inline CVector operator*(int n, CVector v) { return v *= n; }
inline CVector operator/(CVector v, int n) { return v /= n; }
inline CVector operator>>(CVector v, int n) { return v >>= n; }
inline CVector operator<<(CVector v, int n) { return v <<= n; }

// Three 16-bit values: rotation angles (x pitch, y yaw, z roll, in 4096ths of a turn) or
// small offsets. All arithmetic is kept to 16 bits.
struct CShortVector {
  int16_t x;
  int16_t y;
  int16_t z;

  // Each component masked with 0xFFF.
  void WrapAngles();
  // Components within -1..1 become 0.
  void ZeroSmall();
  // Integer square root of x*x + y*y + z*z, through the coprocessor (Gte_SquareIR).
  int32_t Length() const;
  // Per component, this - other wrapped into -2048..2048: the signed shortest turn.
  CShortVector AngleDifference(const CShortVector& other) const;
  // c -= c >> shift, per axis, on 16 bits.
  void Decay(const SDecayShifts& s);

  CShortVector& operator+=(const CShortVector& v) {
    x = static_cast<int16_t>(x + v.x);
    y = static_cast<int16_t>(y + v.y);
    z = static_cast<int16_t>(z + v.z);
    return *this;
  }
  CShortVector& operator-=(const CShortVector& v) {
    x = static_cast<int16_t>(x - v.x);
    y = static_cast<int16_t>(y - v.y);
    z = static_cast<int16_t>(z - v.z);
    return *this;
  }
  CShortVector& operator*=(int16_t n) {
    x = static_cast<int16_t>(x * n);
    y = static_cast<int16_t>(y * n);
    z = static_cast<int16_t>(z * n);
    return *this;
  }
  CShortVector& operator/=(int32_t n) {
    x = static_cast<int16_t>(int32_t{x} / n);
    y = static_cast<int16_t>(int32_t{y} / n);
    z = static_cast<int16_t>(int32_t{z} / n);
    return *this;
  }
  CShortVector& operator>>=(int16_t n) {
    x = static_cast<int16_t>(x >> n);
    y = static_cast<int16_t>(y >> n);
    z = static_cast<int16_t>(z >> n);
    return *this;
  }
  CShortVector& operator<<=(int16_t n) {
    x = static_cast<int16_t>(x << n);
    y = static_cast<int16_t>(y << n);
    z = static_cast<int16_t>(z << n);
    return *this;
  }
  bool operator==(const CShortVector& v) const { return x == v.x && y == v.y && z == v.z; }
  bool operator!=(const CShortVector& v) const { return !(*this == v); }
  CShortVector operator-() const {
    return CShortVector{static_cast<int16_t>(-x), static_cast<int16_t>(-y),
                        static_cast<int16_t>(-z)};
  }
};
static_assert(sizeof(CShortVector) == 6);
static_assert(offsetof(CShortVector, x) == 0 && offsetof(CShortVector, y) == 2 &&
              offsetof(CShortVector, z) == 4);

inline CShortVector operator+(CShortVector a, const CShortVector& b) { return a += b; }
inline CShortVector operator-(CShortVector a, const CShortVector& b) { return a -= b; }
inline CShortVector operator*(CShortVector v, short n) { return v *= n; }
inline CShortVector operator*(short n, CShortVector v) { return v *= n; }
inline CShortVector operator/(CShortVector v, int n) { return v /= n; }
inline CShortVector operator>>(CShortVector v, short n) { return v >>= n; }
inline CShortVector operator<<(CShortVector v, int n) {
  return CShortVector{static_cast<int16_t>(v.x << n), static_cast<int16_t>(v.y << n),
                      static_cast<int16_t>(v.z << n)};
}

// The general transform of objects, the camera and the renderer: a 3 by 3 rotation stored
// row by row (4096 = 1.0; row i times a column vector gives component i) and a translation
// in the units of the positions it applies to.
struct SMatrix {
  int16_t m[3][3];
  int32_t t[3];
};
static_assert(sizeof(SMatrix) == 32);
static_assert(offsetof(SMatrix, m) == 0 && offsetof(SMatrix, t) == 20);

// The compact transform of model hierarchies: the same rotation, a 16-bit translation.
struct SShortMatrix {
  int16_t m[3][3];
  int16_t t[3];
};
static_assert(sizeof(SShortMatrix) == 24);
static_assert(offsetof(SShortMatrix, m) == 0 && offsetof(SShortMatrix, t) == 18);
