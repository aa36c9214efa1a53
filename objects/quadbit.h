// The bits with explicit 3D geometry: the textured quad with four world corners (the blob
// shadow under game objects), the general polygon bit (a data class only: nothing makes or
// draws one), the chunk bit (a small textured tetrahedron, the solid pieces of a shattered
// model) and the glass shard (a flat semi-transparent triangle that falls, bounces twice on the
// floor and fades). objects/bitrender.cpp draws them.
#pragma once
#include <cstdint>

#include "core/vector.h"
#include "objects/bit.h"

struct STextureNode;

constexpr uint32_t QUADBIT_DEFAULT_COLOUR = 0x2C808080u;  // textured quad, neutral grey
constexpr uint32_t QUADBIT_SEMITRANS = 1u << 25;
constexpr uint32_t QUADBIT_SUBTRACTIVE = 0x4;  // flag: the texture page's blend becomes subtract

class CQuadBit : public CBit {
 public:
  CQuadBit();
  ~CQuadBit() override;

  // Frame 'frame' of one of the level's sequences (BitSequences, 0 to 3).
  void SetTexture(int lookup, int frame);
  // Frame 'frame' of the named sequence; no texture (not drawn) when it is not loaded.
  void SetTexture(const char* sequence, int frame);
  void SetTextureNode(STextureNode* node) { mTexture = node; }
  void SetTextureByChecksum(uint32_t checksum);
  void SetVertices(const CVector& c0, const CVector& c1, const CVector& c2, const CVector& c3);
  void SetFlags(uint32_t mask) { mFlags |= mask; }
  void ClearFlags(uint32_t mask) { mFlags &= ~mask; }
  void SetSemiTrans() { mColour |= QUADBIT_SEMITRANS; }
  void ClearSemiTrans() { mColour &= ~QUADBIT_SEMITRANS; }
  // Grey level or colour in red, green and blue, keeping the command code byte.
  void SetGrey(int level);
  void SetColour(int r, int g, int b);
  // Lays the quad flat on a surface: centre, normal (4096 = 1.0) and the two half-sizes in
  // whole units.
  void OrientUsing(const CVector& centre, const CShortVector& normal, int a, int b);

  // Corner 0 is the bit's position (mPos). Corners 0 and 1 lie along one edge, 2 and 3 along
  // the opposite one, 0 opposite 3 (strip order).
  CVector mCorner1;
  CVector mCorner2;
  CVector mCorner3;
  uint32_t mColour;         // r, g, b, command code; bit 25 semi-transparent
  STextureNode* mTexture;   // null: not drawn
  uint32_t mFlags;

  const CVector& Corner(int i) const {
    return i == 0 ? mPos : i == 1 ? mCorner1 : i == 2 ? mCorner2 : mCorner3;
  }
};

// A flat or Gouraud triangle or quad in local coordinates.
class CGenPoly : public CBit {
 public:
  // Four local vertices make a quad (polygon kind 6), three a triangle (kind 5).
  CGenPoly(const CShortVector& v0, const CShortVector& v1, const CShortVector& v2, const CShortVector& v3);
  CGenPoly(const CShortVector& v0, const CShortVector& v1, const CShortVector& v2);
  ~CGenPoly() override;

  void SetFlatRGB(int r, int g, int b);
  void SetRGB(int r0, int g0, int b0, int r1, int g1, int b1, int r2, int g2, int b2);
  void SetRGB(int r0, int g0, int b0, int r1, int g1, int b1, int r2, int g2, int b2, int r3, int g3, int b3);
  void SetUVs(int clut, int page, int u0, int v0, int u1, int v1, int u2, int v2);
  void SetUVs(int clut, int page, int u0, int v0, int u1, int v1, int u2, int v2, int u3, int v3);
  // Local vertices through the rotation from the angles and the position into world units.
  void Transform();

  int16_t mGouraud;            // 0 one colour, 1 one per vertex
  CShortVector mLocal[4];
  int32_t mWorld[4][3];        // whole units
  CShortVector mRotation;      // 4096 per turn
  uint32_t mUV0Clut;           // u0 | v0 << 8 | CLUT << 16
  uint32_t mUV1Page;           // u1 | v1 << 8 | texture page << 16
  uint16_t mUV2;               // u2 | v2 << 8
  uint16_t mUV3;
  uint32_t mColours[4];

 private:
  void Init(int kind);
};

// A textured tetrahedron: the three corners of the face it was cut from (relative to its
// centre) and an apex above them, on the side of (c - a) x (b - a).
class CChunkBit : public CBit {
 public:
  CChunkBit(const CShortVector& a, const CShortVector& b, const CShortVector& c);
  ~CChunkBit() override;

  // Face 0 in the colour, faces 1 to 3 in random shades of it.
  void SetShades(int r, int g, int b);
  void SetUVs(int clut, int page, int u0, int v0, int u1, int v1, int u2, int v2);
  // The four local points through the rotation and the position into the world points.
  void Transform();

  CShortVector mLocal[4];      // corners a, b, c and the apex
  int32_t mWorld[4][3];        // whole units
  CShortVector mRotation;      // 4096 per turn
  uint32_t mUV0Clut;           // u0 | v0 << 8 | CLUT << 16
  uint32_t mUV1Page;           // u1 | v1 << 8 | texture page << 16
  uint16_t mUV2;               // u2 | v2 << 8
  uint32_t mColours[4];        // r, g, b of faces 0 to 3
  uint32_t mTextureWindow;     // 0: none
  STextureNode* mTexture;
};

constexpr int32_t GLASS_GRAVITY = 10000;
constexpr int GLASS_BOUNCES = 2;

// A falling shard of glass; mAge counts its bounces.
class CGlass : public CBit {
 public:
  // Corners scattered up to dx, dy, dz whole units each way around the position; colour
  // channels (0..255) quartered.
  CGlass(const CVector& position, const CVector& velocity, int32_t floor, int r, int g, int b, int dx, int dy, int dz);
  ~CGlass() override;
  void Update() override;

  CVector mCorners[3];
  int32_t mFloor;       // world y, 12 fraction bits (y grows downwards)
  uint8_t mBase[3];     // r, g, b, 0..63
  uint8_t mDrawn[3];    // this frame's colour
  uint8_t mFadeStep;
};
