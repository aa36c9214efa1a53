/*
 * Builds and recolours halo bits: a centre colour, a ring of spokes and fringe rings outside it.
 * Both CGlow constructors go through Allocate, which makes one block for spokes and fringes and
 * links the glow into GlowList; the destructor frees the block and unlinks. The setters rewrite
 * entries of that block, keeping a command code in the centre and fringe words. CLightGlow works
 * out the spoke radii anew on every Update.
 */
#include "objects/glow.h"

#include "Pc/log.h"
#include "Pc/qvstub.h"
#include "core/memory.h"
#include "core/util.h"

namespace {

uint32_t Rgb(int r, int g, int b) {
  return (static_cast<uint32_t>(r) & 0xFF) | (static_cast<uint32_t>(g) & 0xFF) << 8 |
         (static_cast<uint32_t>(b) & 0xFF) << 16;
}

// Lowers the three colour bytes separately so that none borrows from its neighbour, and keeps the
// top byte, which holds the command code. With step 16, 0x80 becomes 0x70 and 0x0A stops at 0.
uint32_t FadeWord(uint32_t word, int step) {
  uint32_t out = word & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const int channel = static_cast<int>((word >> shift) & 0xFF);
    out |= static_cast<uint32_t>(channel < step ? 0 : channel - step) << shift;
  }
  return out;
}

}  // namespace

void CGlow::Allocate(int numPoints, int fringeCount) {
  QASSERT(numPoints != 0, "Bad NumPoints sent to CGlow");
  // Without spokes there is nothing to draw and no angle step to divide out.
  mSpokeCount = numPoints > 0 ? static_cast<uint32_t>(2 * numPoints) : 0;
  mFringeCount = fringeCount > 0 ? static_cast<uint32_t>(fringeCount) : 0;
  // 4096 is a full turn: 4 points give 8 spokes 512 apart, while 3 points give 6 spokes 682 apart,
  // which add up to 4 units less than the turn.
  mAngleStep = static_cast<int16_t>(mSpokeCount ? 4096 / static_cast<int32_t>(mSpokeCount) : 0);
  const int32_t entries = static_cast<int32_t>((mFringeCount + 1) * mSpokeCount);
  if (entries > 0) {
    mSpokes = static_cast<SGlowSpoke*>(Mem_Alloc(entries * static_cast<int32_t>(sizeof(SGlowSpoke)), 0, 1, nullptr));
    // The rings follow the spokes in the same block, so mFringes is never freed on its own.
    mFringes = mSpokes + mSpokeCount;
    for (int32_t i = 0; i < entries; i++) mSpokes[i] = SGlowSpoke{0, 0};
    for (uint32_t i = 0; i < mFringeCount * mSpokeCount; i++) mFringes[i].colour = GLOW_FRINGE_CODE;
  }
  mCentreColour = GLOW_CENTRE_CODE;
  mSpokeMask = 0xFFFFFFFFu;
  Link(&GlowList);
}

CGlow::CGlow(int numPoints, int fringeCount) { Allocate(numPoints, fringeCount); }

CGlow::CGlow(const CVector& position, int radius, int fringeWidth, int centreR, int centreG, int centreB, int spokeR,
             int spokeG, int spokeB) {
  // Four points make the eight spokes that LIGHT_GLOW_SPOKES counts on. The fringe colours stay
  // black from Allocate, which adds nothing in an additive blend and so fades the edge out.
  Allocate(4, 1);
  for (uint32_t i = 0; i < mSpokeCount; i++) {
    mSpokes[i] = SGlowSpoke{radius, Rgb(spokeR, spokeG, spokeB)};
    mFringes[i].radius = fringeWidth;
  }
  SetCentreRGB(centreR, centreG, centreB);
  mPos = position;
}

CGlow::~CGlow() {
  if (mSpokes) Mem_Free(mSpokes);
  mSpokes = mFringes = nullptr;
  Unlink(&GlowList);
}

void CGlow::SetRadius(int radius) {
  for (uint32_t i = 0; i < mSpokeCount; i++) mSpokes[i].radius = radius;
}

void CGlow::SetRadiusEven(int radius) {
  for (uint32_t i = 0; i < mSpokeCount; i += 2) mSpokes[i].radius = radius;
}

void CGlow::SetRadiusOdd(int radius) {
  for (uint32_t i = 1; i < mSpokeCount; i += 2) mSpokes[i].radius = radius;
}

void CGlow::SetFringeWidth(int fringe, int width) {
  const bool ok = fringe >= 0 && static_cast<uint32_t>(fringe) < mFringeCount;
  QASSERT(ok, "Bad Fringe sent to SetFringeWidth");
  if (!ok) return;
  for (uint32_t i = 0; i < mSpokeCount; i++) Fringe(fringe, static_cast<int>(i)).radius = width;
}

void CGlow::SetCentreRGB(int r, int g, int b) { mCentreColour = Rgb(r, g, b) | GLOW_CENTRE_CODE; }

void CGlow::SetSpokeRGB(int r, int g, int b) {
  for (uint32_t i = 0; i < mSpokeCount; i++) mSpokes[i].colour = Rgb(r, g, b);
}

void CGlow::SetFringeRGB(int fringe, int r, int g, int b) {
  const bool ok = fringe >= 0 && static_cast<uint32_t>(fringe) < mFringeCount;
  QASSERT(ok, "Bad Fringe sent to SetFringeRGB");
  if (!ok) return;
  for (uint32_t i = 0; i < mSpokeCount; i++) Fringe(fringe, static_cast<int>(i)).colour = Rgb(r, g, b) | GLOW_FRINGE_CODE;
}

void CGlow::SetRadialRGB(int spoke, int r, int g, int b) {
  const bool ok = spoke >= 0 && static_cast<uint32_t>(spoke) < mSpokeCount;
  QASSERT(ok, "Bad spoke sent to SetRadialRGB");
  if (!ok) return;
  const uint32_t word = Rgb(r, g, b) | GLOW_FRINGE_CODE;
  mSpokes[spoke].colour = word;
  for (uint32_t f = 0; f < mFringeCount; f++) Fringe(static_cast<int>(f), spoke).colour = word;
}

void CGlow::FadeCentre(int step) { mCentreColour = FadeWord(mCentreColour, step); }

void CGlow::FadeSpokes(int step) {
  for (uint32_t i = 0; i < mSpokeCount; i++) mSpokes[i].colour = FadeWord(mSpokes[i].colour, step);
}

CLightGlow::CLightGlow(const CVector& position, int radius, int fringeWidth, int flicker, int centreR, int centreG,
                       int centreB, int spokeR, int spokeG, int spokeB)
    : CGlow(position, radius, fringeWidth, centreR, centreG, centreB, spokeR, spokeG, spokeB) {
  // A radius of 100 with flicker 64 gives 25, the factor Update puts on the sine.
  mFlicker = radius * flicker / 256;
  mBaseRadius = radius;
  for (int i = 0; i < LIGHT_GLOW_SPOKES; i++) {
    mPhase[i] = Util_Random(4096);
    mPhaseSpeed[i] = 50 + Util_Random(50);
  }
}

void CLightGlow::Update() {
  for (int i = 0; i < LIGHT_GLOW_SPOKES && static_cast<uint32_t>(i) < mSpokeCount; i++) {
    mPhase[i] += mPhaseSpeed[i];
    // Worked out from the base radius each time, so rounding does not pile up; a radius set
    // through SetRadius lasts only until the next Update.
    mSpokes[i].radius = mBaseRadius + (Qvstub_FixedSin(mPhase[i]) * mFlicker) / 4096;
  }
}
