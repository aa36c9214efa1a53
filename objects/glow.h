// Glow bits: a halo around a point, a fan of Gouraud triangles from a centre colour out to a
// ring of spokes and around it rings of quads (fringes) whose outer edge usually fades to black,
// blended additively. Pick-ups carry one; level lights carry a flickering one. The renderer's
// glow pass (objects/bitrender.cpp) draws them.
#pragma once
#include <cstdint>

#include "core/vector.h"
#include "objects/bit.h"

// One spoke, or one spoke's entry of a fringe ring (there the radius is an increment).
struct SGlowSpoke {
  int32_t radius;
  uint32_t colour;  // r, g, b and a command code on top
};
static_assert(sizeof(SGlowSpoke) == 8);

constexpr uint32_t GLOW_CENTRE_CODE = 0x32000000u;  // Gouraud triangle, semi-transparent
constexpr uint32_t GLOW_FRINGE_CODE = 0x3A000000u;  // Gouraud quad, semi-transparent

class CGlow : public CBit {
 public:
  // 2 x numPoints spokes and fringeCount rings, radii and colours left to the owner; fringes
  // black.
  CGlow(int numPoints, int fringeCount);
  // Eight spokes of one radius and colour, one fringe ring of the given width fading to black.
  CGlow(const CVector& position, int radius, int fringeWidth, int centreR, int centreG, int centreB, int spokeR,
        int spokeG, int spokeB);
  ~CGlow() override;

  void SetRadius(int radius);
  void SetRadiusEven(int radius);
  void SetRadiusOdd(int radius);
  void SetFringeWidth(int fringe, int width);
  void SetCentreRGB(int r, int g, int b);
  void SetSpokeRGB(int r, int g, int b);
  void SetFringeRGB(int fringe, int r, int g, int b);
  // The spoke's colour and its entry in every ring.
  void SetRadialRGB(int spoke, int r, int g, int b);
  // Each channel less the step, not below 0.
  void FadeCentre(int step);
  void FadeSpokes(int step);

  SGlowSpoke& Fringe(int ring, int spoke) const { return mFringes[ring * static_cast<int>(mSpokeCount) + spoke]; }

  SGlowSpoke* mSpokes;     // spoke count entries
  SGlowSpoke* mFringes;    // fringe count rings of spoke count entries; ring f entry i lies outside spoke i
  uint32_t mSpokeCount;
  uint32_t mFringeCount;
  uint32_t mCentreColour;  // r, g, b, code 0x32
  int16_t mAngleStep;      // 4096 / spoke count
  uint8_t mFanOff;         // 1: only the fringes are drawn
  int16_t mStartAngle;     // 4096 per turn
  uint32_t mSpokeMask;     // bit i: spoke i's triangle and quads are drawn

 private:
  void Allocate(int numPoints, int fringeCount);
};

constexpr int LIGHT_GLOW_SPOKES = 8;

// A glow whose spokes breathe on sines of their own speeds.
class CLightGlow : public CGlow {
 public:
  CLightGlow(const CVector& position, int radius, int fringeWidth, int flicker, int centreR, int centreG,
             int centreB, int spokeR, int spokeG, int spokeB);
  void Update() override;

  int32_t mPhaseSpeed[LIGHT_GLOW_SPOKES];
  int32_t mPhase[LIGHT_GLOW_SPOKES];
  int32_t mFlicker;     // radius x flicker / 256
  int32_t mBaseRadius;
};
