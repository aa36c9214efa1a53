// Trails and textured ribbons: soft bands drawn through a row of world points. Each point has
// a centre colour, an edge colour and two half-widths; the textured ribbon draws the band as an
// additive, semi-transparent textured strip whose cross-section runs black, edge colour, centre
// colour, edge colour, black. Both are special-display bits that draw themselves when the bit
// renderer walks SpecialDisplayList.
#pragma once
#include <cstdint>

#include "core/vector.h"
#include "objects/bit.h"
#include "render/ordertable.h"

struct STextureNode;

// One point of a ribbon or trail.
struct SRibbonPoint {
  CVector pos;           // 12 fraction bits
  uint8_t r, g, b;       // centre colour
  uint8_t spare0;
  uint16_t inner;        // half-widths, world units
  uint16_t outer;
  uint8_t er, eg, eb;    // edge colour
  uint8_t spare1;
  SPrimXY screen[2];     // the trail's screen points
};
static_assert(sizeof(SRibbonPoint) == 32);

// A point as drawn this frame.
struct SRibbonScreen {
  SPrimXY xy;       // screen point
  int32_t nx, ny;   // screen normal, length about 64
  int32_t depth;
  int32_t inner;    // screen half-widths
  int32_t outer;
  int32_t off;      // outside the depth range
};

constexpr int RIBBON_MAX_POINTS = 36;

// Projects a world point with the view the bit renderer set up; gives the view depth.
int32_t Bit_ProjectPoint(const CVector& position, SPrimXY* screen);
// The screen normal of the segment from this record to the next one, (0, 0) when either is off
// or the segment is shorter than the minimum length.
void Bit_EdgeNormal(const SRibbonScreen* record, int32_t* nx, int32_t* ny, int32_t minLength);

class CTexturedRibbon : public CSpecialDisplayBit {
 public:
  // 2 to 36 points, all at the origin with no width.
  CTexturedRibbon(int numPoints, int leaveTrail);
  ~CTexturedRibbon() override;

  void SetTexture(uint32_t checksum);
  void SetColours(int r, int g, int b, int er, int eg, int eb);
  void SetWidths(int inner, int outer);
  void Draw() override;

  uint8_t mLeaveTrail;
  STextureNode* mTexture;
  uint8_t mHidden;       // 1 = not drawn this frame
  int32_t mUOffset;      // low 6 bits added to the texture u
  int32_t mVScroll;      // low 6 bits added to the texture v of the first point
  int32_t mVStep;        // v from one point to the next
  int32_t mWobble;       // non-zero: the second half jiggles on screen
  int32_t mPointCount;
  SRibbonPoint* mPoints;
};

// The untextured trail: Gouraud quads from each point's colour on the centre line to black at
// both edges, additive.
class CTrail : public CSpecialDisplayBit {
 public:
  CTrail(int numPoints, int leaveTrail);
  ~CTrail() override;

  void SetColour(int r, int g, int b);
  void SetWidth(int width);
  void Draw() override;

  int32_t mLeaveTrail;
  int32_t mPointCount;
  SRibbonPoint* mPoints;
};
