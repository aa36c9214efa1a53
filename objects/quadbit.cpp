#include "objects/quadbit.h"

int QuadBitCount;

CQuadBit::CQuadBit() {
  mColour = 0x2C808080;
  QuadBitCount++;
}

CQuadBit::~CQuadBit() { QuadBitCount--; }

void CQuadBit::SetTexture(const char*, int) { mTexture = nullptr; }

void CQuadBit::SetGrey(int level) {
  const uint32_t g = static_cast<uint32_t>(level) & 0xFF;
  mColour = (mColour & 0xFF000000u) | g | g << 8 | g << 16;
}

void CQuadBit::OrientUsing(const CVector& centre, const CShortVector& normal, int a, int b) {
  mCentre = centre;
  mNormal = normal;
  mHalfA = a;
  mHalfB = b;
  mCorners[0] = centre;
}
