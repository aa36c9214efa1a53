#include "Pc/qvstub.h"

#include <cmath>

namespace {

// Two pi as the single-precision constant the angle conversions use.
constexpr double kTwoPi = 6.2831854820251465;

struct STrigTables {
  int16_t sine[4096];
  int16_t cosine[4096];
  STrigTables() {
    for (int a = 0; a < 4096; a++) {
      const double r = a * (1.0 / 4096.0) * kTwoPi;
      sine[a] = static_cast<int16_t>(std::trunc(std::sin(r) * 4096.0));
      cosine[a] = static_cast<int16_t>(std::trunc(std::cos(r) * 4096.0));
    }
  }
};

// Made once, on the first call, so callers from any static initialiser see it filled.
const STrigTables& Tables() {
  static const STrigTables tables;
  return tables;
}

}  // namespace

int32_t Qvstub_FixedSin(int32_t angle) { return Tables().sine[angle & 0xFFF]; }

int32_t Qvstub_FixedCos(int32_t angle) { return Tables().cosine[angle & 0xFFF]; }
