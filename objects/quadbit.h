// The textured quad bit as the object shadows use it: four world corners, a colour word and a
// texture. The bit system that draws and ages it is not here yet; this keeps what the shadow
// sets so that it can be drawn once that system exists.
#pragma once
#include <cstdint>

#include "core/base.h"
#include "core/vector.h"

struct STextureNode;

class CQuadBit : public CBase {
 public:
  CQuadBit();
  ~CQuadBit() override;

  // The texture of frame 'frame' of the named sprite sequence (none while sequences are not
  // loaded: such a quad is not drawn).
  void SetTexture(const char* sequence, int frame);
  void SetFlags(uint32_t mask) { mFlags |= mask; }
  void ClearFlags(uint32_t mask) { mFlags &= ~mask; }
  void SetSemiTrans() { mColour |= 1u << 25; }
  void ClearSemiTrans() { mColour &= ~(1u << 25); }
  // Grey level in red, green and blue, keeping the command code byte.
  void SetGrey(int level);
  // Lays the quad flat on a surface: centre, normal (4096 = 1.0) and the two half-sizes.
  void OrientUsing(const CVector& centre, const CShortVector& normal, int a, int b);

  CVector mCorners[4];  // corner 0 is the bit's position
  uint32_t mColour;     // r, g, b, command code; bit 25 semi-transparent
  STextureNode* mTexture;
  uint32_t mFlags;      // 0x4: subtractive blending
  int16_t mDepthBias;
  uint8_t mProtected;   // owned by the object that made it
  // What the last OrientUsing was given.
  CVector mCentre;
  CShortVector mNormal;
  int mHalfA;
  int mHalfB;
};

// Quad bits alive.
extern int QuadBitCount;
