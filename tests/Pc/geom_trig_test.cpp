// The fixed sine and cosine tables, and their agreement with the matrix sines and cosines.
#include <gtest/gtest.h>

#include "Pc/geom.h"
#include "Pc/qvstub.h"

TEST(GeomTrig, FixedSineAndCosine) {
  struct Case {
    int32_t angle, sine, cosine;
  } cases[] = {
      {0, 0, 4096},     {4096, 0, 4096},   {1, 6, 4095},      {256, 1567, 3784},
      {512, 2896, 2896}, {1024, 4095, 0},  {2048, 0, -4095},  {3072, -4095, 0},
      {3584, -2896, 2896}, {4095, -6, 4095}, {-1, -6, 4095},  {-4096, 0, 4096},
      {65536 + 512, 2896, 2896}, {-3072, 4095, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Qvstub_FixedSin(c.angle), c.sine) << c.angle;
    EXPECT_EQ(Qvstub_FixedCos(c.angle), c.cosine) << c.angle;
  }
}

// A rotation matrix built from an angle holds the same truncated values as the tables.
TEST(GeomTrig, MatricesUseTheSameValues) {
  for (int32_t angle = 0; angle < 4096; angle += 37) {
    SMatrix m{};
    Geom_IdentityRotation(&m);
    GeomFloat_RotateMatrixZ(angle, &m);
    EXPECT_EQ(m.m[0][0], Qvstub_FixedCos(angle)) << angle;
    EXPECT_EQ(m.m[1][0], Qvstub_FixedSin(angle)) << angle;
    EXPECT_EQ(m.m[0][1], -Qvstub_FixedSin(angle)) << angle;
  }
}
