/*
 * Builds and animates four kinds of bit that carry their own 3D geometry. Each constructor links
 * the object into the list of its kind and the destructor takes it out again, while the setters
 * only store packed colours, texture coordinates or corners. The polygon and the chunk keep local
 * points, so their Transform has to run after a change of position or rotation: it loads the
 * shared coprocessor registers and refills mWorld. The glass shard keeps its corners in world
 * space and moves them itself in Update.
 */
#include "objects/quadbit.h"

#include <cmath>
#include <cstring>

#include "Pc/geom.h"
#include "Pc/gte.h"
#include "Pc/log.h"
#include "Pc/qvstub.h"
#include "core/spool.h"
#include "core/util.h"
#include "objects/spritebit.h"

namespace {

// Masks each channel to its low byte, so 256 becomes 0 rather than 255. Red is lowest and the top
// byte stays zero: 16, 32, 48 give 0x00302010.
uint32_t Rgb(int r, int g, int b) {
  return (static_cast<uint32_t>(r) & 0xFF) | (static_cast<uint32_t>(g) & 0xFF) << 8 |
         (static_cast<uint32_t>(b) & 0xFF) << 16;
}

// Frame 'frame' of a sequence's texture record, or null (asserted) when out of range.
STextureNode* FrameTexture(const uint8_t* sequence, int frame) {
  // A missing sequence counts as having no frames, so it fails the same range check and comes back
  // as null.
  const int count = sequence ? BitSequence_FrameCount(sequence) : 0;
  const bool ok = frame >= 0 && frame < count;
  QASSERT(ok, "Bad frame sent to CQuadBit::SetTexture");
  if (!ok) return nullptr;
  return reinterpret_cast<const SBitFrame*>(sequence)[frame].texture.get();
}

// Angles to the coprocessor's rotation, the position as its translation.
void LoadTransform(const CShortVector& angles, const CVector& position) {
  SMatrix m{};
  Geom_AnglesToMatrix(angles, &m);
  memcpy(GteRotation, m.m, sizeof GteRotation);
  Qvstub_SetTranslationFromWorld(position);
}

// Relies on LoadTransform having filled the coprocessor's rotation and translation first;
// reloading those registers in between would put the point elsewhere. The result is read back from
// the MAC registers.
void TransformPoint(const CShortVector& local, int32_t* world) {
  GteV0[0] = local.x;
  GteV0[1] = local.y;
  GteV0[2] = local.z;
  Gte_TransformV0Alt();
  world[0] = GteMAC[0];
  world[1] = GteMAC[1];
  world[2] = GteMAC[2];
}

}  // namespace

// ---------------------------------------------------------------------------------------------

CQuadBit::CQuadBit() {
  mCorner1 = mCorner2 = mCorner3 = CVector{0, 0, 0};
  mColour = QUADBIT_DEFAULT_COLOUR;
  Link(&QuadBitList);
}

CQuadBit::~CQuadBit() { Unlink(&QuadBitList); }

void CQuadBit::SetTexture(int lookup, int frame) {
  // A bad lookup keeps the texture already set, whereas a bad frame replaces it with null and the
  // quad is no longer drawn.
  const bool ok = lookup >= 0 && lookup < BITSEQ_COUNT;
  QASSERT(ok, "Bad lookup value sent to CQuadBit::SetTexture");
  if (!ok) return;
  mTexture = FrameTexture(BitSequences[lookup], frame);
}

void CQuadBit::SetTexture(const char* sequence, int frame) { mTexture = FrameTexture(Spool_FindSequence(sequence), frame); }

void CQuadBit::SetTextureByChecksum(uint32_t checksum) { mTexture = Spool_FindTexture(checksum); }

void CQuadBit::SetVertices(const CVector& c0, const CVector& c1, const CVector& c2, const CVector& c3) {
  mPos = c0;
  mCorner1 = c1;
  mCorner2 = c2;
  mCorner3 = c3;
}

void CQuadBit::SetGrey(int level) { SetColour(level, level, level); }

// The mask keeps the top byte, so the command code and the semi-transparency bit survive:
// 0x2C808080 with a grey level of 64 becomes 0x2C404040.
void CQuadBit::SetColour(int r, int g, int b) { mColour = (mColour & 0xFF000000u) | Rgb(r, g, b); }

void CQuadBit::OrientUsing(const CVector& centre, const CShortVector& normal, int a, int b) {
  const int32_t nx = normal.x, ny = normal.y, nz = normal.z;
  // u is perpendicular to the normal and v is the cross product of the normal and u, so the two
  // span the surface at right angles. A normal of (0, -4096, 0) gives u = (0, 0, -4096) and v =
  // (16777216, 0, 0).
  const CVector u{0, -nz, ny};
  const CVector v{ny * ny + nz * nz, -nx * ny, -nx * nz};
  const int32_t lu = u.Length(), lv = v.Length();
  QASSERT(lu != 0 && lv != 0, "Divide by zero in CQuadBit::OrientUsing");
  // A normal along the x axis has ny and nz both zero, so u and v vanish and the corners stay as
  // they were.
  if (lu == 0 || lv == 0) return;
  // Products in 64 bits: a level floor's v has a component of 2^24.
  auto scale = [](const CVector& w, int k, int32_t len) {
    return CVector{static_cast<int32_t>(int64_t{w.x} * k / len), static_cast<int32_t>(int64_t{w.y} * k / len),
                   static_cast<int32_t>(int64_t{w.z} * k / len)};
  };
  const CVector du = scale(u, a, lu), dv = scale(v, b, lv);
  // Corner 0 doubles as mPos, so afterwards the bit's position is a corner and not the centre. du
  // separates 0 from 1 and 2 from 3, dv separates the two pairs.
  mPos = centre - du - dv;
  mCorner1 = centre + du - dv;
  mCorner2 = centre - du + dv;
  mCorner3 = centre + du + dv;
}

// ---------------------------------------------------------------------------------------------

CGenPoly::CGenPoly(const CShortVector& v0, const CShortVector& v1, const CShortVector& v2, const CShortVector& v3) {
  mLocal[0] = v0, mLocal[1] = v1, mLocal[2] = v2, mLocal[3] = v3;
  Init(6);
}

CGenPoly::CGenPoly(const CShortVector& v0, const CShortVector& v1, const CShortVector& v2) {
  mLocal[0] = v0, mLocal[1] = v1, mLocal[2] = v2;
  Init(5);
}

// Shared end of both constructors. The kind decides which SetRGB and SetUVs overloads fit and how
// many points Transform handles; mWorld holds zeros until Transform has run.
void CGenPoly::Init(int kind) {
  mPolyKind = static_cast<uint8_t>(kind);
  memset(mWorld, 0, sizeof mWorld);
  mRotation = CShortVector{0, 0, 0};
  Link(&GenPolyList);
}

CGenPoly::~CGenPoly() { Unlink(&GenPolyList); }

void CGenPoly::SetFlatRGB(int r, int g, int b) {
  mGouraud = 0;
  mColours[0] = Rgb(r, g, b);
}

void CGenPoly::SetRGB(int r0, int g0, int b0, int r1, int g1, int b1, int r2, int g2, int b2) {
  QASSERT(mPolyKind == 5, "Bad call to triangle SetRGB");
  mGouraud = 1;
  mColours[0] = Rgb(r0, g0, b0);
  mColours[1] = Rgb(r1, g1, b1);
  mColours[2] = Rgb(r2, g2, b2);
}

void CGenPoly::SetRGB(int r0, int g0, int b0, int r1, int g1, int b1, int r2, int g2, int b2, int r3, int g3,
                      int b3) {
  QASSERT(mPolyKind == 6, "Bad call to quad SetRGB");
  mGouraud = 1;
  mColours[0] = Rgb(r0, g0, b0);
  mColours[1] = Rgb(r1, g1, b1);
  mColours[2] = Rgb(r2, g2, b2);
  mColours[3] = Rgb(r3, g3, b3);
}

void CGenPoly::SetUVs(int clut, int page, int u0, int v0, int u1, int v1, int u2, int v2) {
  QASSERT(mPolyKind == 5, "Bad call to triangle SetUVs");
  // Two words carry three things each: with u0 = 16, v0 = 32 and a clut of 0x7FC0 the first is
  // 0x7FC02010.
  mUV0Clut = static_cast<uint32_t>((u0 & 0xFF) | (v0 & 0xFF) << 8 | (clut & 0xFFFF) << 16);
  mUV1Page = static_cast<uint32_t>((u1 & 0xFF) | (v1 & 0xFF) << 8 | (page & 0xFFFF) << 16);
  mUV2 = static_cast<uint16_t>((u2 & 0xFF) | (v2 & 0xFF) << 8);
}

void CGenPoly::SetUVs(int clut, int page, int u0, int v0, int u1, int v1, int u2, int v2, int u3, int v3) {
  QASSERT(mPolyKind == 6, "Bad call to quad SetUVs");
  mUV0Clut = static_cast<uint32_t>((u0 & 0xFF) | (v0 & 0xFF) << 8 | (clut & 0xFFFF) << 16);
  mUV1Page = static_cast<uint32_t>((u1 & 0xFF) | (v1 & 0xFF) << 8 | (page & 0xFFFF) << 16);
  mUV2 = static_cast<uint16_t>((u2 & 0xFF) | (v2 & 0xFF) << 8);
  mUV3 = static_cast<uint16_t>((u3 & 0xFF) | (v3 & 0xFF) << 8);
}

void CGenPoly::Transform() {
  LoadTransform(mRotation, mPos);
  // For a triangle the fourth world point keeps the zeros from Init.
  const int n = mPolyKind == 5 ? 3 : 4;
  for (int i = 0; i < n; i++) TransformPoint(mLocal[i], mWorld[i]);
}

// ---------------------------------------------------------------------------------------------

CChunkBit::CChunkBit(const CShortVector& a, const CShortVector& b, const CShortVector& c) {
  mPolyKind = 6;
  mLocal[0] = a, mLocal[1] = b, mLocal[2] = c;
  // The normal of the corners, 4096 = 1.0. The corners are whole units, so their cross product
  // is normalised exactly rather than through the whole-unit length (which would give a zero
  // normal for any piece of less than about 64 units).
  const int64_t ex = c.x - a.x, ey = c.y - a.y, ez = c.z - a.z;
  // Taken in 64 bits because the squares below outgrow 32: two edges of 300 units at right angles
  // give a cross product of 90000, whose square is 8100000000.
  const int64_t fx = b.x - a.x, fy = b.y - a.y, fz = b.z - a.z;
  const int64_t nx = ey * fz - ez * fy, ny = ez * fx - ex * fz, nz = ex * fy - ey * fx;
  const double len = std::sqrt(static_cast<double>(nx * nx + ny * ny + nz * nz));
  CVector normal{0, 0, 0};
  // Corners in a line or on one spot have a zero cross product; the normal then stays zero and the
  // apex falls on the local origin.
  if (len > 0) {
    normal.x = static_cast<int32_t>(static_cast<double>(nx) * 4096.0 / len);
    normal.y = static_cast<int32_t>(static_cast<double>(ny) * 4096.0 / len);
    normal.z = static_cast<int32_t>(static_cast<double>(nz) * 4096.0 / len);
  }
  // The apex lies 128 to 223 units from the local origin, not from a corner. With d = 200 a normal
  // of (0, -4096, 0) puts it at (0, -200, 0).
  const int32_t d = 128 + Util_Random(96);
  mLocal[3] = CShortVector{static_cast<int16_t>((normal.x * d) >> 12), static_cast<int16_t>((normal.y * d) >> 12),
                           static_cast<int16_t>((normal.z * d) >> 12)};
  memset(mWorld, 0, sizeof mWorld);
  mRotation = CShortVector{0, 0, 0};
  Link(&ChunkBitList);
}

CChunkBit::~CChunkBit() { Unlink(&ChunkBitList); }

void CChunkBit::SetShades(int r, int g, int b) {
  mColours[0] = Rgb(r, g, b);
  for (int i = 1; i < 4; i++) {
    // One factor below 1.0 for all three channels darkens the face but keeps its hue: k = 2048
    // turns 200, 100, 60 into 100, 50, 30.
    const int k = Util_Random(4096);
    mColours[i] = Rgb((r * k) >> 12, (g * k) >> 12, (b * k) >> 12);
  }
}

void CChunkBit::SetUVs(int clut, int page, int u0, int v0, int u1, int v1, int u2, int v2) {
  mUV0Clut = static_cast<uint32_t>((u0 & 0xFF) | (v0 & 0xFF) << 8 | (clut & 0xFFFF) << 16);
  mUV1Page = static_cast<uint32_t>((u1 & 0xFF) | (v1 & 0xFF) << 8 | (page & 0xFFFF) << 16);
  mUV2 = static_cast<uint16_t>((u2 & 0xFF) | (v2 & 0xFF) << 8);
}

void CChunkBit::Transform() {
  LoadTransform(mRotation, mPos);
  for (int i = 0; i < 4; i++) TransformPoint(mLocal[i], mWorld[i]);
}

// ---------------------------------------------------------------------------------------------

CGlass::CGlass(const CVector& position, const CVector& velocity, int32_t floor, int r, int g, int b, int dx, int dy,
               int dz) {
  mPos = position;
  mVel = velocity;
  for (CVector& corner : mCorners) {
    // The odd range includes both ends: dx = 100 gives -100 to 100 units, shifted up to 12
    // fraction bits.
    corner.x = position.x + ((Util_Random(2 * dx + 1) - dx) << 12);
    corner.y = position.y + ((Util_Random(2 * dy + 1) - dy) << 12);
    corner.z = position.z + ((Util_Random(2 * dz + 1) - dz) << 12);
  }
  mFloor = floor;
  const int rgb[3] = {r, g, b};
  for (int i = 0; i < 3; i++) mBase[i] = mDrawn[i] = static_cast<uint8_t>((rgb[i] & 0xFF) >> 2);
  // The shard keeps its full colour for 30 to 59 frames. Fading by 4 a frame then takes at most 16
  // more, as channels start at 63 or less.
  mLife = static_cast<uint16_t>(30 + Util_Random(30));
  mFadeStep = 4;
  Link(&GlassList);
}

CGlass::~CGlass() { Unlink(&GlassList); }

void CGlass::Update() {
  for (CVector& corner : mCorners) corner += mVel;
  mVel.y += GLASS_GRAVITY;
  // Only corner 0 is tested against the floor. A floor of 0x7FFFFFFF can't be exceeded, so such a
  // shard falls without bouncing until it has faded.
  if (mCorners[0].y > mFloor) {
    if (mAge < GLASS_BOUNCES) {
      // All corners are thrown anew to 0 to 49 units above the floor, which lifts corner 0 out of
      // it and changes the shard's tilt.
      for (CVector& corner : mCorners) corner.y = mFloor - (Util_Random(50) << 12);
      // Turns the fall into a rise at a quarter of the speed: 40000 becomes -10000.
      mVel.y = -mVel.y >> 2;
      mAge++;
    } else {
      // Cancels the gravity added above, so once the bounces are used up the shard lies still in
      // height while its sideways speed keeps halving.
      mVel.y = 0;
    }
    mVel.x >>= 1;
    mVel.z >>= 1;
  }
  if (mAge < GLASS_BOUNCES && Util_Random(5) == 0) {
    mDrawn[0] = 48, mDrawn[1] = 48, mDrawn[2] = 64;  // a glint
  } else {
    memcpy(mDrawn, mBase, 3);
  }
  if (mLife != 0) mLife--;
  // Fades mBase after mDrawn was copied, so a step shows one frame later. The comparison stops a
  // channel below the step from wrapping round to a bright value.
  if (mLife == 0)
    for (uint8_t& channel : mBase) channel = channel <= mFadeStep ? 0 : static_cast<uint8_t>(channel - mFadeStep);
  // Tested whatever the life left, so a shard whose channels were all below 4 to begin with dies
  // in its first update.
  if (mBase[0] == 0 && mBase[1] == 0 && mBase[2] == 0) Die();
}
