// Matrix and scalar operations on the fixed-point types (4096 = 1.0, angles 4096 to the turn).
//
// Two families: the Geom_ functions work through the coprocessor registers or in plain integer
// arithmetic, so their results are arithmetic shifts (rounding toward minus infinity) saturated
// to 16 bits; the GeomFloat_ functions compute in double precision and truncate toward zero
// without saturating. Functions that use the coprocessor leave its registers changed.
//
// Angle to radians is angle / 4096 * 6.2831854820251465 (two pi at single precision) without
// masking; matrix sines and cosines are trunc(sin * 4096) and trunc(cos * 4096). Rx, Ry and
// Rz are the right-handed rotations: Rx = (4096 0 0; 0 c -s; 0 s c), Ry = (c 0 s; 0 4096 0;
// -s 0 c), Rz = (c -s 0; s c 0; 0 0 4096).
#pragma once
#include <cstdint>

#include "core/vector.h"

// Building rotations; the translation is left alone and the matrix returned.
SMatrix* Geom_AnglesToMatrix(const CShortVector& angles, SMatrix* m);  // = ...YXZ
// Identity, then rotated by y, x and z in turn: M = Ry x Rx x Rz (through the coprocessor).
SMatrix* GeomFloat_AnglesToMatrixYXZ(const CShortVector& angles, SMatrix* m);
SMatrix* GeomFloat_AnglesToMatrixYXZAlt(const CShortVector& angles, SMatrix* m);
// M = Rz x Ry x Rx.
SMatrix* GeomFloat_AnglesToMatrixZYX(const CShortVector& angles, SMatrix* m);
// M = Rz x Rx x Ry with GeomFloat_MulRotation.
SMatrix* GeomFloat_AnglesToMatrixZXY(const CShortVector& angles, SMatrix* m);
// M = M x R(angle), column by column through Gte_RotateIR: each element saturated; leaves
// GteRotation holding the old M and GteIR the last column.
SMatrix* GeomFloat_RotateMatrixX(int32_t angle, SMatrix* m);
SMatrix* GeomFloat_RotateMatrixY(int32_t angle, SMatrix* m);
SMatrix* GeomFloat_RotateMatrixZ(int32_t angle, SMatrix* m);
SMatrix* Geom_IdentityRotation(SMatrix* m);
SMatrix* Geom_ZeroRotation(SMatrix* m);
SMatrix* GeomFloat_SetTranslation(SMatrix* m, const CVector& v);

// Combining and applying. Source and destination may be the same matrix.
void Geom_CopyRotation(const SMatrix* src, SMatrix* dst);
void Geom_TransposeRotation(const SMatrix* src, SMatrix* dst);
void GeomFloat_TransposeRotation(const SMatrix* src, SMatrix* dst);
// dst = GteRotation x src, column by column through Gte_RotateIR (load GteRotation first).
void Geom_MulRotationByMatrix(const SMatrix* src, SMatrix* dst);
// dst = GteLightMatrix x src, column by column through Gte_MulLightMatrixIR.
void Geom_MulLightByMatrix(const SMatrix* src, SMatrix* dst);
// Column j of M times scale component j (an object's scale, 4096 = 1.0) through Gte_ScaleIR,
// which also fills the colour FIFO.
void Geom_ScaleMatrixColumns(const CShortVector& scale, SMatrix* m);
// out = a x b in 32-bit sums shifted by 12, not saturated.
void GeomFloat_MulRotation(SMatrix* out, const SMatrix* a, const SMatrix* b);
// Row r of out = a applied to row r of b (saturated, Gte_RotateV0..V2); out's translation =
// a's translation + a x b's translation, shifted and saturated (Gte_TransformIR).
void Geom_ComposeShortMatrix(SShortMatrix* out, const SShortMatrix* a, const SShortMatrix* b);
// Row r of out = a applied to column r of b (out = transpose of a x b, saturated); out's
// translation = a's translation - (out x b's translation) >> 12, in 16-bit arithmetic.
void Geom_RelativeShortMatrix(SShortMatrix* out, const SShortMatrix* a, const SShortMatrix* b);
// out_i = trunc((row i . in) / 4096) in double, no translation; also loads GteRotation.
CVector* GeomFloat_ApplyMatrix(const SMatrix* m, const CVector& in, CVector* out);

// Coprocessor shortcuts.
void Geom_RotateIRByMatrix(const SMatrix* m);  // GteRotation = M; Gte_RotateIR
void Geom_RotateV0ByMatrix(const SMatrix* m);  // GteRotation = M; Gte_RotateV0
void Geom_ScaleIR(int32_t factor);             // GteIR0 = factor; Gte_ScaleIR
// GteMAC = v, GteIR0 = factor; Gte_AccumulateScaledIR: v + ((factor*IR) >> 12).
void Geom_AccumulateScaled(const CShortVector& v, int32_t factor);
// GteRotation = diagonal v; Gte_OuterProduct: v x IR, shifted.
void Geom_CrossWithIR(const CShortVector& v);
// Integer square root of IR1² + IR2² + IR3² (32-bit sum) through Gte_SquareIR.
int32_t Geom_LengthIR();
// IRi = (IRi << 12) / length of IR (IRi << 12 when the length is 0), stored as 16 bits.
void Geom_NormalizeIR();

// Scalars, in double and truncated toward zero to signed 32 bits.
int32_t Geom_SquareRoot(int32_t x);       // 0 for x <= 0
int32_t GeomFloat_SquareRoot(int32_t x);  // the same
int32_t Geom_FixedMul(int32_t a, int32_t b);             // a*b / 4096
int32_t Geom_MulDiv(int32_t a, int32_t b, int32_t c);    // a*b / c
int32_t Geom_MulAdd(int32_t a, int32_t b, int32_t c, int32_t d);        // (a*b + c*d) / 4096
int32_t Geom_SignOfMulAdd(int32_t a, int32_t b, int32_t c, int32_t d);  // its sign: -1, 0, 1
int32_t Geom_DotProduct(const CVector& u, const CVector& v);            // u . v / 4096
int32_t GeomFloat_Atan2(int32_t y, int32_t x);  // 4096ths of a turn, -2048..2048
int32_t GeomFloat_Atan(int32_t t);              // angle of the slope t/4096, -1024..1024
// out = in scaled to length 4096 (in * 4096 when the length is 0); returns the squared length.
int32_t GeomFloat_NormalizeVector(const CVector& in, CVector* out);
