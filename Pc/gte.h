// The geometry coprocessor, done in software: one global register file and the operations
// that transform, project and light vertices in fixed point (4096 = 1.0).
//
// Callers write the input registers, run one operation and read the results straight from
// the registers. A matrix times a vector is, per row i, Mi1*X + Mi2*Y + Mi3*Z with every
// 16-bit value sign-extended and the sums in wrapping 32-bit arithmetic; "shifted" means that
// sum shifted right arithmetically by 12. Every operation ends by saturating the accumulators
// into the intermediate registers, so GteIR always holds the clamped copy of GteMAC.
//
// Main thread only: the registers are plain globals without locks.
#pragma once
#include <cstddef>
#include <cstdint>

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

// The register file (all zero at start).
extern int16_t GteRotation[3][3];      // rotation matrix RT
extern int32_t GteTranslation[3];      // translation TR
extern int16_t GteLightMatrix[3][3];   // light direction matrix
extern int16_t GteColourMatrix[3][3];  // light colour matrix
extern int32_t GteBackColour[3];       // background colour BK
extern int16_t GteV0[3];               // input vectors (x, y, z)
extern int16_t GteV1[3];
extern int16_t GteV2[3];
extern int16_t GteIR0;                 // interpolation factor
extern int16_t GteIR[3];               // IR1..IR3: the saturated accumulators
extern int32_t GteMAC[3];              // MAC1..MAC3
extern int32_t GteMAC0;                // scalar result (winding, average depth)
extern int32_t GteWinding;             // second copy of the winding
extern int32_t GteProjection;          // projection-plane distance H
extern int32_t GteScreenOffset[2];     // added to projected x and y
extern SGteScreenPoint GteScreenXY[3]; // screen points
extern uint16_t GteScreenZ[4];         // screen depths
extern uint16_t GteAverageZ;           // ordering-table depth
extern SGteColour GteColourFifo[3];    // colour results
extern SGteColour GteColour;           // input colour (written by the mesh lighting only)
extern int32_t GteLeadingZeros;        // result of the leading-bit count

// Saturation and colour steps.
void Gte_Saturate();          // IRi = MACi clamped to -32768..32767
void Gte_SaturatePositive();  // IRi = MACi clamped to 0..32767
void Gte_PushColour();        // rgb of every FIFO entry = (IRi >> 4) clamped to 0..255

// Vector operations.
void Gte_ScaleIR();                    // MACi = (IR0*IRi) >> 12; signed; colour
void Gte_AccumulateScaledIRNoShift();  // MACi += IR0*IRi; signed; colour
void Gte_AccumulateScaledIR();         // MACi += (IR0*IRi) >> 12; signed; colour
void Gte_SquareIR();                   // MACi = IRi*IRi; 0..32767
void Gte_OuterProduct();               // MAC = (RT11, RT22, RT33) x IR, shifted; signed
void Gte_OuterProductNoShift();        // the same without the shift

// Matrix operations (signed saturation unless named Pos: 0..32767).
void Gte_RotateV0();
void Gte_RotateV1();
void Gte_RotateV2();
void Gte_RotateIR();
void Gte_TransformV0();     // TR + RT x V0
void Gte_TransformV0Alt();  // identical to Gte_TransformV0
void Gte_TransformIR();     // TR + RT x IR
void Gte_RotateV0NoShift();
void Gte_RotateIRNoShift();
void Gte_MulLightMatrixV0();
void Gte_MulLightMatrixV0Pos();
void Gte_MulLightMatrixV1();
void Gte_MulLightMatrixV1Pos();
void Gte_MulLightMatrixV2();
void Gte_MulLightMatrixIR();
void Gte_MulLightMatrixIRAddTR();
void Gte_MulColourMatrixV0();
void Gte_MulColourMatrixIRNoShift();
void Gte_MulColourMatrixIRAddBK();
void Gte_MulColourMatrixV0AddBK();
void Gte_MulColourMatrixV0AddBKPos();
void Gte_MulColourMatrixV1AddBK();
void Gte_MulColourMatrixV1AddBKPos();
void Gte_MulColourMatrixV2AddBK();

// The console's general matrix-times-vector call, of which only the shift flag and the
// vector selector are looked at: (1, any) rotates V0 shifted, (0, 0) rotates V0 unshifted,
// (0, 3) rotates IR unshifted; anything else does nothing.
void Gte_MulRotationSelect(int32_t shift, int32_t matrix, int32_t vector, int32_t translation,
                           int32_t limit);

// Projection and scalar operations.
void Gte_TransformProjectV0();    // V0 -> GteScreenXY[1], GteScreenZ[0]
void Gte_TransformProjectV012();  // V0 -> XY[0] Z[3], V1 -> XY[2] Z[2], V2 -> XY[1] Z[1]
void Gte_ScreenWinding();         // GteMAC0 = GteWinding = cross product of V0, V1, V2's points
void Gte_AverageZ4();             // GteMAC0 = GteAverageZ = sum of the four depths / 16
void Gte_CountLeadingBits(int32_t value);  // GteLeadingZeros = leading bits equal to the sign
