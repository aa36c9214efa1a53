/*
 * Checks the coprocessor operations one by one: saturation, colour output, vector and matrix
 * products, projection, winding, average depth and bit counting. Operations take no data through
 * arguments, apart from two with selectors or a value; they read and write global registers, so
 * tests clear them, load the inputs, call the operation and then read the results. Array index 0
 * holds the register numbered 1, so GteMAC[0] is MAC1. MAC keeps the 32-bit result, IR its 16-bit
 * saturated copy. Where the SSE2 forms are built, a last test runs them and the plain integer
 * forms from identical registers and compares the bytes left behind.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "Pc/gte.h"

namespace {

// Registers outlive a test, so without this a result could come from what an earlier test left
// behind.
void ResetGte() {
  std::memset(GteRotation, 0, sizeof GteRotation);
  std::memset(GteTranslation, 0, sizeof GteTranslation);
  std::memset(GteLightMatrix, 0, sizeof GteLightMatrix);
  std::memset(GteColourMatrix, 0, sizeof GteColourMatrix);
  std::memset(GteBackColour, 0, sizeof GteBackColour);
  std::memset(GteV0, 0, sizeof GteV0);
  std::memset(GteV1, 0, sizeof GteV1);
  std::memset(GteV2, 0, sizeof GteV2);
  GteIR0 = 0;
  std::memset(GteIR, 0, sizeof GteIR);
  std::memset(GteMAC, 0, sizeof GteMAC);
  GteMAC0 = GteWinding = GteProjection = 0;
  std::memset(GteScreenOffset, 0, sizeof GteScreenOffset);
  std::memset(GteScreenXY, 0, sizeof GteScreenXY);
  std::memset(GteScreenZ, 0, sizeof GteScreenZ);
  GteAverageZ = 0;
  std::memset(GteColourFifo, 0, sizeof GteColourFifo);
  GteLeadingZeros = 0;
}

// Takes ints and narrows them here, so callers can write plain literals; values should lie within
// 16 bits to arrive unchanged.
void SetVec(int16_t (&r)[3], int x, int y, int z) {
  r[0] = int16_t(x);
  r[1] = int16_t(y);
  r[2] = int16_t(z);
}

// A value of 4096 makes the identity, since products are shifted right by 12.
void SetDiagonal(int16_t (&m)[3][3], int v) {
  std::memset(m, 0, sizeof m);
  m[0][0] = m[1][1] = m[2][2] = int16_t(v);
}

// Expands to three separate statements with no final semicolon. A message streamed after it
// attaches to the third check only, and it needs braces when used as the body of an if or a loop.
#define EXPECT_MAC(a, b, c) \
  EXPECT_EQ(GteMAC[0], a);  \
  EXPECT_EQ(GteMAC[1], b);  \
  EXPECT_EQ(GteMAC[2], c)
// Follows the same pattern as EXPECT_MAC, for the saturated copies.
#define EXPECT_IR(a, b, c) \
  EXPECT_EQ(GteIR[0], a);  \
  EXPECT_EQ(GteIR[1], b);  \
  EXPECT_EQ(GteIR[2], c)

}  // namespace

// The values sit on both limits and one step past them. The lower limit is -32768 for the signed
// form and 0 for the positive one; the upper limit is 32767 for both.
TEST(Gte, SaturationAtBothEnds) {
  struct Case {
    int32_t mac;
    int16_t signedIR;
    int16_t positiveIR;
  } cases[] = {
      {40000, 32767, 32767},     {-40000, -32768, 0},      {32767, 32767, 32767},
      {32768, 32767, 32767},     {-32768, -32768, 0},      {-32769, -32768, 0},
      {0, 0, 0},                 {-1, -1, 0},              {INT_MAX, 32767, 32767},
      {INT_MIN, -32768, 0},      {1234, 1234, 1234},
  };
  for (const Case& c : cases) {
    ResetGte();
    GteMAC[0] = GteMAC[1] = GteMAC[2] = c.mac;
    Gte_Saturate();
    EXPECT_IR(c.signedIR, c.signedIR, c.signedIR) << "MAC " << c.mac;
    // MAC is not reloaded, so this also relies on the first saturation leaving MAC as it was.
    Gte_SaturatePositive();
    EXPECT_IR(c.positiveIR, c.positiveIR, c.positiveIR) << "MAC " << c.mac;
  }
}

TEST(Gte, PushColourClampsAndKeepsCodeBytes) {
  ResetGte();
  // Different code bytes in the three entries show whether a push moves or overwrites them.
  for (int i = 0; i < 3; i++) GteColourFifo[i].code = uint8_t(0x30 + i);
  // Colour is IR >> 4 held to 0..255: -16 gives -1 and becomes 0, 4095 gives exactly 255, and 5000
  // gives 312 and becomes 255.
  SetVec(GteIR, -16, 4095, 5000);
  Gte_PushColour();
  // One push puts the same colour in all three entries, so a reader may take any of them.
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(GteColourFifo[i].r, 0);
    EXPECT_EQ(GteColourFifo[i].g, 255);
    EXPECT_EQ(GteColourFifo[i].b, 255);
    EXPECT_EQ(GteColourFifo[i].code, 0x30 + i);
  }
  SetVec(GteIR, 15, 16, 2047);  // 15 >> 4 = 0, 16 >> 4 = 1
  Gte_PushColour();
  EXPECT_EQ(GteColourFifo[2].r, 0);
  EXPECT_EQ(GteColourFifo[2].g, 1);
  EXPECT_EQ(GteColourFifo[2].b, 127);
}

TEST(Gte, VectorOperations) {
  // Scale: arithmetic shift rounds toward minus infinity; the colour follows IR.
  ResetGte();
  GteIR0 = 2048;
  // At a factor of one half, -101 becomes -50.5 and rounds down to -51, while 32767 becomes 16383.
  SetVec(GteIR, 100, -101, 32767);
  Gte_ScaleIR();
  EXPECT_MAC(50, -51, 16383);
  EXPECT_IR(50, -51, 16383);
  // 50 >> 4 = 3; the negative -51 becomes 0 and 16383 >> 4 = 1023 becomes 255.
  EXPECT_EQ(GteColourFifo[0].r, 3);
  EXPECT_EQ(GteColourFifo[1].g, 0);
  EXPECT_EQ(GteColourFifo[2].b, 255);

  // Accumulate, shifted and not, saturating the sum.
  ResetGte();
  GteIR0 = 2048;
  SetVec(GteIR, 4096, -1, 30000);
  GteMAC[0] = 100;
  GteMAC[1] = 100;
  GteMAC[2] = 30000;
  // Only the product is shifted, not the old MAC value: 100 + (4096*2048 >> 12) = 2148. The third
  // sum, 30000 + 15000 = 45000, stays whole in MAC and is limited only in IR.
  Gte_AccumulateScaledIR();
  EXPECT_MAC(2148, 99, 45000);
  EXPECT_IR(2148, 99, 32767);
  ResetGte();
  GteIR0 = -3;
  SetVec(GteIR, 1000, -1000, 20000);
  GteMAC[0] = 1;
  GteMAC[1] = 2;
  GteMAC[2] = 3;
  // Without the shift the factor -3 counts as a whole number: 3 - 3*20000 = -59997, which IR holds
  // at -32768.
  Gte_AccumulateScaledIRNoShift();
  EXPECT_MAC(-2999, 3002, -59997);
  EXPECT_IR(-2999, 3002, -32768);
  // The accumulating form also writes the colour: 3002 >> 4 = 187.
  EXPECT_EQ(GteColourFifo[1].g, 187);

  // Squares, without shift, saturated to 0..32767.
  ResetGte();
  SetVec(GteIR, 200, -300, -5);
  // 200 squared is already past 32767, so IR loses the value; code that needs the squares has to
  // read MAC.
  Gte_SquareIR();
  EXPECT_MAC(40000, 90000, 25);
  EXPECT_IR(32767, 32767, 25);
}

TEST(Gte, OuterProductUsesTheRotationDiagonal) {
  ResetGte();
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) GteRotation[i][j] = 999;  // off-diagonal values are ignored
  GteRotation[0][0] = 2;
  GteRotation[1][1] = 3;
  GteRotation[2][2] = 4;
  SetVec(GteIR, 5, 6, 7);
  // With the diagonal D = (2, 3, 4), this is the cross product D x IR: (21 - 24, 20 - 14, 12 - 15)
  // = (-3, 6, -3).
  Gte_OuterProductNoShift();
  EXPECT_MAC(3 * 7 - 4 * 6, 4 * 5 - 2 * 7, 2 * 6 - 3 * 5);

  // SetDiagonal also clears the 999s, and the zero in the middle makes D = (4096, 0, 4096).
  SetDiagonal(GteRotation, 4096);
  GteRotation[1][1] = 0;
  SetVec(GteIR, 0, 4096, -1);
  Gte_OuterProduct();  // (4096, 0, 4096) x (0, 4096, -1), >> 12
  EXPECT_MAC(-4096, (4096 * 0 - 4096 * -1) >> 12, 4096);
  // -4096*4096 >> 12 = -4096; 4096 >> 12 = 1
  EXPECT_EQ(GteMAC[1], 1);
}

// Each matrix operation reads its own matrix, vector and addend, shifts or not and saturates
// as named. Every register gets distinct contents so that a wrong wiring shows.
TEST(Gte, MatrixOperationsTable) {
  // These enumerators index mats, vecs and adds below, so their order must match the order of the
  // rows there.
  enum Mat { RT, LM, CM };
  enum Vec { V0, V1, V2, IR };
  enum Add { None, TR, BK };
  struct Case {
    const char* name;
    void (*op)();
    Mat mat;
    Vec vec;
    Add add;
    bool shift;
    bool positive;
  } cases[] = {
      {"RotateV0", Gte_RotateV0, RT, V0, None, true, false},
      {"RotateV1", Gte_RotateV1, RT, V1, None, true, false},
      {"RotateV2", Gte_RotateV2, RT, V2, None, true, false},
      {"RotateIR", Gte_RotateIR, RT, IR, None, true, false},
      {"TransformV0", Gte_TransformV0, RT, V0, TR, true, false},
      {"TransformV0Alt", Gte_TransformV0Alt, RT, V0, TR, true, false},
      {"TransformIR", Gte_TransformIR, RT, IR, TR, true, false},
      {"RotateV0NoShift", Gte_RotateV0NoShift, RT, V0, None, false, false},
      {"RotateIRNoShift", Gte_RotateIRNoShift, RT, IR, None, false, false},
      {"MulLightMatrixV0", Gte_MulLightMatrixV0, LM, V0, None, true, false},
      {"MulLightMatrixV0Pos", Gte_MulLightMatrixV0Pos, LM, V0, None, true, true},
      {"MulLightMatrixV1", Gte_MulLightMatrixV1, LM, V1, None, true, false},
      {"MulLightMatrixV1Pos", Gte_MulLightMatrixV1Pos, LM, V1, None, true, true},
      {"MulLightMatrixV2", Gte_MulLightMatrixV2, LM, V2, None, true, false},
      {"MulLightMatrixIR", Gte_MulLightMatrixIR, LM, IR, None, true, false},
      {"MulLightMatrixIRAddTR", Gte_MulLightMatrixIRAddTR, LM, IR, TR, true, false},
      {"MulColourMatrixV0", Gte_MulColourMatrixV0, CM, V0, None, true, false},
      {"MulColourMatrixIRNoShift", Gte_MulColourMatrixIRNoShift, CM, IR, None, false, false},
      {"MulColourMatrixIRAddBK", Gte_MulColourMatrixIRAddBK, CM, IR, BK, true, false},
      {"MulColourMatrixV0AddBK", Gte_MulColourMatrixV0AddBK, CM, V0, BK, true, false},
      {"MulColourMatrixV0AddBKPos", Gte_MulColourMatrixV0AddBKPos, CM, V0, BK, true, true},
      {"MulColourMatrixV1AddBK", Gte_MulColourMatrixV1AddBK, CM, V1, BK, true, false},
      {"MulColourMatrixV1AddBKPos", Gte_MulColourMatrixV1AddBKPos, CM, V1, BK, true, true},
      {"MulColourMatrixV2AddBK", Gte_MulColourMatrixV2AddBK, CM, V2, BK, true, false},
  };
  // The signs and places of the entries differ between the matrices, and the third one mixes all
  // components, so a swapped row or column changes the sums.
  const int16_t mats[3][3][3] = {
      {{4096, 0, 0}, {0, 2048, 0}, {0, 0, -4096}},
      {{0, 4096, 0}, {-4096, 0, 0}, {0, 0, 1024}},
      {{1000, 2000, 3000}, {-3000, -2000, -1000}, {4096, 4096, 4096}},
  };
  const int16_t vecs[4][3] = {{4096, 8192, -12288}, {-100, 200, 300}, {5, -7, 11}, {16000, -16000, 3}};
  // Row 0 is the zero addend used for None. The large values push sums beyond 16 bits, which
  // exercises the saturation.
  const int32_t adds[3][3] = {{0, 0, 0}, {100000, -7, 9}, {-5, 6, -70000}};
  for (const Case& c : cases) {
    ResetGte();
    std::memcpy(GteRotation, mats[0], sizeof GteRotation);
    std::memcpy(GteLightMatrix, mats[1], sizeof GteLightMatrix);
    std::memcpy(GteColourMatrix, mats[2], sizeof GteColourMatrix);
    // Six bytes are three 16-bit components; the 12 used further down are three 32-bit ones.
    std::memcpy(GteV0, vecs[0], 6);
    std::memcpy(GteV1, vecs[1], 6);
    std::memcpy(GteV2, vecs[2], 6);
    std::memcpy(GteIR, vecs[3], 6);
    std::memcpy(GteTranslation, adds[1], 12);
    std::memcpy(GteBackColour, adds[2], 12);
    c.op();
    for (int i = 0; i < 3; i++) {
      const int16_t(&m)[3][3] = mats[c.mat];
      const int16_t(&v)[3] = vecs[c.vec];
      // Worked out from the constant tables rather than from the registers, since the operation
      // may have overwritten IR. The table values are small enough for the sum to fit in an int.
      int32_t sum = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
      if (c.shift) sum >>= 12;
      // The addend comes after the shift and is not scaled. For TransformV0, row 0 is (4096*4096
      // >> 12) + 100000 = 104096, so MAC holds 104096 and IR 32767.
      sum += adds[c.add][i];
      // The positive form limits only IR. MulLightMatrixV0Pos, row 1, gives -4096 in MAC but 0 in
      // IR.
      int32_t lo = c.positive ? 0 : -32768;
      int32_t ir = sum < lo ? lo : (sum > 32767 ? 32767 : sum);
      EXPECT_EQ(GteMAC[i], sum) << c.name << " row " << i;
      EXPECT_EQ(GteIR[i], ir) << c.name << " row " << i;
    }
  }
}

TEST(Gte, RotateIRReadsAllOfIRFirst) {
  ResetGte();
  // A cyclic permutation: if IR were overwritten row by row, later rows would read new values.
  const int16_t perm[3][3] = {{0, 4096, 0}, {0, 0, 4096}, {4096, 0, 0}};
  std::memcpy(GteRotation, perm, sizeof perm);
  SetVec(GteIR, 1, 2, 3);
  Gte_RotateIRNoShift();
  EXPECT_MAC(2 * 4096, 3 * 4096, 1 * 4096);
  // The first call left its own products in IR, so the input has to be set again. Reading a row
  // late would give 2 instead of 1 for the third component.
  SetVec(GteIR, 1, 2, 3);
  Gte_RotateIR();
  EXPECT_IR(2, 3, 1);
}

TEST(Gte, MulRotationSelectLooksAtShiftAndVector) {
  // The first three columns are the selectors. V1, V2 and the other matrices are zero, so using
  // one of them would give 0, which none of the rows expects.
  struct Case {
    int shift, matrix, vector;
    int32_t mac0;  // V0 = 5, IR1 = 7, RT11 = 8192: expected MAC1
  } cases[] = {
      {0, 0, 3, 7 * 8192},  // IR, no shift
      {0, 0, 0, 5 * 8192},  // V0, no shift
      {1, 0, 0, 10},        // V0, shifted
      {1, 0, 3, 10},        // shift flag 1 ignores the vector selector
      {1, 2, 1, 10},
      {2, 0, 0, -1},        // nothing
      {0, 0, 1, -1},
      {0, 0, 2, -1},
  };
  for (const Case& c : cases) {
    ResetGte();
    SetDiagonal(GteRotation, 8192);
    SetVec(GteV0, 5, 0, 0);
    SetVec(GteIR, 7, 0, 0);
    // The marker -1 survives when the selection writes nothing. It cannot be mistaken for a
    // product here, which would be 10 or more.
    GteMAC[0] = -1;
    // With shift 1 the result is 5*8192 >> 12 = 10, whatever the matrix and vector selectors say.
    Gte_MulRotationSelect(c.shift, c.matrix, c.vector, 3, 0);
    EXPECT_EQ(GteMAC[0], c.mac0) << c.shift << "," << c.vector;
  }
}

namespace {

// Identity rotation, screen offset (256, 120), projection distance 256.
void SetUpProjection() {
  ResetGte();
  SetDiagonal(GteRotation, 4096);
  GteProjection = 256;
  GteScreenOffset[0] = 256;
  GteScreenOffset[1] = 120;
  // Markers in the points and depths tell slots that the operation clears from those it doesn't
  // touch.
  for (SGteScreenPoint& p : GteScreenXY) p = SGteScreenPoint{77, 77};
  for (uint16_t& z : GteScreenZ) z = 777;
}

}  // namespace

TEST(Gte, TransformProjectV0Table) {
  struct Case {
    // A vertex component has only 16 bits, so depths beyond 32767 are reached by adding tz.
    int16_t x, y, z;
    int32_t tz;
    int16_t sx, sy;
    uint16_t depth;
  } cases[] = {
      // h = (256 << 12) / 1000 = 1048; 100*1048 >> 12 = 25; 50*1048 >> 12 = 12.
      {100, 50, 1000, 0, 281, 132, 1000},
      // Negative products shift toward minus infinity: -104800 >> 12 = -26.
      {-100, -50, 1000, 0, 230, 107, 1000},
      {100, 50, 0, 0, 0, 0, 0},         // z = 0: point (0, 0)
      {100, 50, -5, 0, 0, 0, 0},        // behind: depth 0, point (0, 0)
      {100, 50, 0, 70000, 256, 120, 65535},  // depth limited; h = 16
      {-30000, 0, 1000, 0, -1024, 120, 1000},  // far left
      {30000, 30000, 1000, 0, 1023, 1023, 1000},  // far right and down
      {0, -30000, 1000, 0, 256, -1024, 1000},
  };
  for (const Case& c : cases) {
    SetUpProjection();
    // The x and y translations stay zero, so the screen position follows from the vertex, the
    // depth and the offset alone.
    GteTranslation[2] = c.tz;
    SetVec(GteV0, c.x, c.y, c.z);
    Gte_TransformProjectV0();
    // The single-vertex form puts its point in slot 1 but its depth in slot 0. Code that reads the
    // results must not assume equal indices.
    EXPECT_EQ(GteScreenXY[1].x, c.sx) << c.x << "," << c.y << "," << c.z;
    EXPECT_EQ(GteScreenXY[1].y, c.sy) << c.x << "," << c.y << "," << c.z;
    EXPECT_EQ(GteScreenZ[0], c.depth);
    // The other points are cleared; the other depths are left alone.
    EXPECT_EQ(GteScreenXY[0].x, 0);
    EXPECT_EQ(GteScreenXY[2].y, 0);
    EXPECT_EQ(GteScreenZ[1], 777);
  }
  // The depth comes from MAC3, not from the saturated IR3.
  SetUpProjection();
  SetVec(GteV0, 0, 0, 0);
  // A depth of 40000 is past the signed 16-bit limit yet still fits the unsigned depth, so the two
  // registers must differ.
  GteTranslation[2] = 40000;
  Gte_TransformProjectV0();
  EXPECT_EQ(GteIR[2], 32767);
  EXPECT_EQ(GteScreenZ[0], 40000);
}

// Points go to slots 0, 2, 1 for V0, V1, V2, and depths to slots 3, 2, 1. The distinct depths and
// positions make an exchange of V1 and V2 visible.
TEST(Gte, TransformProjectV012SlotsAndClamps) {
  SetUpProjection();
  SetVec(GteV0, 100, 50, 1000);     // -> (281, 132)
  SetVec(GteV1, -30000, 0, 1000);   // -> (-1023, 120): the three-vertex clamp
  SetVec(GteV2, 0, 0, 2000);        // -> (256, 120)
  Gte_TransformProjectV012();
  EXPECT_EQ(GteScreenXY[0].x, 281);
  EXPECT_EQ(GteScreenXY[0].y, 132);
  EXPECT_EQ(GteScreenXY[2].x, -1023);
  EXPECT_EQ(GteScreenXY[2].y, 120);
  EXPECT_EQ(GteScreenXY[1].x, 256);
  EXPECT_EQ(GteScreenXY[1].y, 120);
  // Slot 0 is set to 0, replacing the 777 marker; the four-depth average counts on that when only
  // three vertices are projected.
  EXPECT_EQ(GteScreenZ[0], 0);
  EXPECT_EQ(GteScreenZ[3], 1000);
  EXPECT_EQ(GteScreenZ[2], 1000);
  EXPECT_EQ(GteScreenZ[1], 2000);
  // Vertices are handled in order, so V2's transform is the one left in MAC and IR.
  EXPECT_MAC(0, 0, 2000);  // V2's values remain
  EXPECT_IR(0, 0, 2000);

  // A vertex at z = 0 keeps its point at (0, 0); the single-vertex clamp is -1024.
  SetUpProjection();
  SetVec(GteV0, 0, 0, 1000);
  // At depth 0 there is nothing to divide by, so the vertex gets the point (0, 0) without the
  // screen offset; its neighbours are projected as usual.
  SetVec(GteV1, 500, 500, 0);
  SetVec(GteV2, 30000, -30000, 1000);
  Gte_TransformProjectV012();
  EXPECT_EQ(GteScreenXY[2].x, 0);
  EXPECT_EQ(GteScreenXY[2].y, 0);
  EXPECT_EQ(GteScreenZ[2], 0);
  EXPECT_EQ(GteScreenXY[1].x, 1023);
  EXPECT_EQ(GteScreenXY[1].y, -1023);
  // Same registers, other entry point: the y that was held at -1023 in the three-vertex form now
  // stops at -1024.
  SetVec(GteV0, 0, -30000, 1000);
  Gte_TransformProjectV0();
  EXPECT_EQ(GteScreenXY[1].y, -1024);
}

// The result is twice the signed area of the triangle: (p1 - p0) x (p2 - p0) = 10*10 - 0*0 = 100.
TEST(Gte, ScreenWindingInVertexOrder) {
  ResetGte();
  // V0's point is slot 0, V1's slot 2, V2's slot 1.
  GteScreenXY[0] = SGteScreenPoint{0, 0};
  GteScreenXY[2] = SGteScreenPoint{10, 0};
  GteScreenXY[1] = SGteScreenPoint{0, 10};
  Gte_ScreenWinding();
  EXPECT_EQ(GteMAC0, 100);
  EXPECT_EQ(GteWinding, 100);
  // Exchanging slots 1 and 2 swaps V1 and V2, which reverses the winding and so only the sign.
  std::swap(GteScreenXY[1], GteScreenXY[2]);
  Gte_ScreenWinding();
  EXPECT_EQ(GteMAC0, -100);
  EXPECT_EQ(GteWinding, -100);
  // The corners of the single-vertex clamp range give legs of 2047; the product 4190209 stays well
  // within 32 bits.
  GteScreenXY[0] = SGteScreenPoint{-1024, -1024};
  GteScreenXY[2] = SGteScreenPoint{1023, -1024};
  GteScreenXY[1] = SGteScreenPoint{-1024, 1023};
  Gte_ScreenWinding();
  EXPECT_EQ(GteMAC0, 2047 * 2047);
}

TEST(Gte, AverageZ4) {
  struct Case {
    // The sum of the four depths is divided by 16, not 4, so the result is a quarter of the mean:
    // 600/16 = 37.5 gives 37. Four times 65535 needs 18 bits, so the sum must be wider than a
    // depth.
    uint16_t z[4];
    int32_t average;
  } cases[] = {
      {{0, 100, 200, 300}, 37},
      {{0, 0, 0, 15}, 0},
      {{0, 0, 0, 16}, 1},
      {{65535, 65535, 65535, 65535}, 16383},
      {{0, 65535, 65535, 65535}, 12287},
  };
  for (const Case& c : cases) {
    ResetGte();
    std::memcpy(GteScreenZ, c.z, sizeof GteScreenZ);
    Gte_AverageZ4();
    EXPECT_EQ(GteMAC0, c.average);
    EXPECT_EQ(GteAverageZ, c.average);
  }
  // After a three-vertex projection slot 0 is 0: the sum of three depths / 16.
  SetUpProjection();
  SetVec(GteV0, 0, 0, 160);
  SetVec(GteV1, 0, 0, 320);
  SetVec(GteV2, 0, 0, 480);
  Gte_TransformProjectV012();
  Gte_AverageZ4();
  // (0 + 160 + 320 + 480) / 16 = 60; the zero comes from the projection, not from the marker set
  // earlier.
  EXPECT_EQ(GteAverageZ, 60);
}

TEST(Gte, CountLeadingBits) {
  // Counts the leading bits equal to the sign bit, the sign bit included. 4096 is bit 12, so 19
  // zeros stand above it; -65536 starts with 16 ones. Zero and -1 consist of a single repeated bit
  // and give 32.
  struct Case {
    int32_t value;
    int32_t count;
  } cases[] = {
      {-1, 32}, {1, 31}, {-2, 31}, {1073741824, 1}, {INT_MIN, 1}, {INT_MAX, 1},
      {65535, 16}, {-65536, 16}, {0, 32}, {4096, 19},
  };
  for (const Case& c : cases) {
    Gte_CountLeadingBits(c.value);
    EXPECT_EQ(GteLeadingZeros, c.count) << c.value;
  }
}

#if QV_GTE_SSE2
namespace {

// Register contents for the vector-form check: mostly the limits and their neighbours, where
// a saturation, a wrap or a clamp decides, and sometimes anything.
struct SEdgeRandom {
  // A fixed seed makes the sequence of registers repeatable from run to run.
  uint64_t state;
  uint32_t Next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(state >> 32);
  }
  // About a third of the values come from the limits and their neighbours; a uniform draw would
  // hit them too rarely to test the saturating cases.
  int16_t Short() {
    static const int16_t kEdges[] = {-32768, -32767, -4096, -1, 0, 1, 4096, 32766, 32767};
    return Next() % 3 == 0 ? kEdges[Next() % 9] : int16_t(Next());
  }
  // A quarter of the values are edges and a quarter lie within about twice the 16-bit range, where
  // saturation is undecided; the other half may be anything.
  int32_t Long() {
    static const int32_t kEdges[] = {INT_MIN, -32769, -32768, -1, 0, 1, 32767, 32768,
                                     65535,   65536,  INT_MAX};
    switch (Next() % 4) {
      case 0: return kEdges[Next() % 11];
      case 1: return int32_t(Next() % 140000) - 70000;
      default: return int32_t(Next());
    }
  }
};

void RandomRegisters(SEdgeRandom& r) {
  // Looping over pointers to the arrays keeps their sizes, so the inner loops still know the
  // bounds.
  for (int16_t(*m)[3][3] : {&GteRotation, &GteLightMatrix, &GteColourMatrix})
    for (auto& row : *m)
      for (int16_t& v : row) v = r.Short();
  for (int16_t(*v)[3] : {&GteV0, &GteV1, &GteV2, &GteIR})
    for (int16_t& c : *v) c = r.Short();
  for (int i = 0; i < 3; i++) {
    GteTranslation[i] = r.Long();
    GteBackColour[i] = r.Long();
    GteMAC[i] = r.Long();
    GteScreenXY[i] = SGteScreenPoint{r.Short(), r.Short()};
  }
  for (uint16_t& z : GteScreenZ) z = uint16_t(r.Next());
  // One time in four any Long value, so zero, negative and very large distances reach both forms
  // too.
  GteProjection = r.Next() % 4 == 0 ? r.Long() : int32_t(r.Next() % 1024);
  GteScreenOffset[0] = int32_t(r.Next() % 1024) - 512;
  GteScreenOffset[1] = int32_t(r.Next() % 1024) - 512;
  // Spare words hold junk, which no result may depend on.
  GteRegisters.spareRotation = GteRegisters.spareLightMatrix = r.Short();
  GteRegisters.spareColourMatrix = r.Short();
  GteRegisters.spareTranslation = GteRegisters.spareBackColour = r.Long();
}

// The named registers, spare words left out.
SGteRegisters Named() {
  SGteRegisters s;
  // Copied as raw bytes because the copies are later compared with memcmp, which looks at every
  // byte of the struct.
  std::memcpy(&s, &GteRegisters, sizeof s);
  s.spareRotation = s.spareLightMatrix = s.spareColourMatrix = s.spareIR = 0;
  s.spareTranslation = s.spareMac = s.spareBackColour = 0;
  s.spareScreenXY = 0;
  return s;
}

// Runs both forms from the same registers and compares everything they leave.
void ExpectSameResult(void (*vector)(), void (*plain)(), int round) {
  SGteRegisters start;
  std::memcpy(&start, &GteRegisters, sizeof start);
  vector();
  const SGteRegisters a = Named();
  // The first run may have replaced its own inputs, as RotateIR does with IR, so the second must
  // start from the snapshot.
  std::memcpy(&GteRegisters, &start, sizeof start);
  plain();
  const SGteRegisters b = Named();
  // A fatal failure returns from this helper only, so callers that loop have to check for it
  // themselves.
  ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "round " << round;
}

}  // namespace

// The SSE2 matrix products and projections give exactly the plain integer results, on
// random registers weighted to the limits, for every matrix, vector, shift and saturation.
TEST(Gte, VectorFormMatchesPlainIntegerForm) {
  using namespace qvgte;
  // The first template flag selects the shift by 12, the second the limit of 0 at the low end, and
  // nullptr means no addend. The lambdas capture nothing, which is what lets them convert to plain
  // function pointers.
  struct Pair {
    void (*vector)();
    void (*plain)();
  } pairs[] = {
      {Gte_TransformProjectV0, portable::TransformProjectV0},
      {Gte_TransformProjectV012, portable::TransformProjectV012},
      {Gte_RotateV1, [] { portable::MatrixTimes<true, false>(GteRotation, GteV1, nullptr); }},
      {Gte_RotateIR, [] { portable::MatrixTimes<true, false>(GteRotation, GteIR, nullptr); }},
      {Gte_TransformIR,
       [] { portable::MatrixTimes<true, false>(GteRotation, GteIR, GteTranslation); }},
      {Gte_RotateIRNoShift,
       [] { portable::MatrixTimes<false, false>(GteRotation, GteIR, nullptr); }},
      {Gte_MulLightMatrixV1Pos,
       [] { portable::MatrixTimes<true, true>(GteLightMatrix, GteV1, nullptr); }},
      {Gte_MulLightMatrixIRAddTR,
       [] { portable::MatrixTimes<true, false>(GteLightMatrix, GteIR, GteTranslation); }},
      {Gte_MulColourMatrixIRNoShift,
       [] { portable::MatrixTimes<false, false>(GteColourMatrix, GteIR, nullptr); }},
      {Gte_MulColourMatrixV0AddBKPos,
       [] { portable::MatrixTimes<true, true>(GteColourMatrix, GteV0, GteBackColour); }},
      {Gte_MulColourMatrixV2AddBK,
       [] { portable::MatrixTimes<true, false>(GteColourMatrix, GteV2, GteBackColour); }},
  };
  // One generator runs through all the pairs, so inserting a pair changes the random inputs of the
  // ones after it.
  SEdgeRandom r{20261219};
  for (const Pair& p : pairs)
    for (int round = 0; round < 20000; round++) {
      RandomRegisters(r);
      ExpectSameResult(p.vector, p.plain, round);
      // Without this check a broken operation would report a failure for each of its remaining
      // rounds.
      if (HasFatalFailure()) return;
    }

  // A vertex on the projection plane, behind it, and sums that overflow 32 bits.
  std::memset(&GteRegisters, 0, sizeof GteRegisters);
  // With V0 = (-32768, -32768, -32768) this row sums to 3 * 2^30, past INT_MAX, so both forms must
  // wrap in the same way.
  SetVec(GteRotation[0], -32768, -32768, -32768);
  SetVec(GteRotation[1], 32767, 32767, 32767);
  // The depth becomes -32768*z >> 12 = -8*z, so z = -1 lies in front at depth 8, z = 1 behind at
  // -8, and z = -32768 reaches 262144, above the depth limit of 65535.
  SetVec(GteRotation[2], 0, 0, -32768);
  GteProjection = 1000;
  for (int z : {-32768, -1, 0, 1, 32767}) {
    SetVec(GteV0, -32768, -32768, z);
    SetVec(GteV1, 32767, -32768, z);
    SetVec(GteV2, 0, 0, z);
    // z is passed as the round number, so a failure message names the depth case.
    ExpectSameResult(Gte_TransformProjectV012, portable::TransformProjectV012, z);
    ExpectSameResult(Gte_TransformProjectV0, portable::TransformProjectV0, z);
  }
}
#endif
