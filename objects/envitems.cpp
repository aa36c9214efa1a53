/*
 * Breaks environment items, animates a ring that spreads and fades, and shows or removes the glow
 * of a level light by the skater's distance. A break request is checked against the environment
 * chain and then goes to the shattering of one face or of the whole object. The ring recomputes
 * its radius, colour and points on each update, while a light owns at most one glow, made on
 * approach and deleted on leaving.
 */
#include "objects/envitems.h"

#include <cstdlib>

#include "Pc/log.h"
#include "Pc/qvstub.h"
#include "core/spool.h"
#include "core/util.h"
#include "objects/gameobject.h"
#include "objects/glow.h"
#include "objects/item.h"
#include "objects/shatter.h"
#include "render/model.h"

int LevelLightCount;

// ---- Breaking environment items ----

int Exp_BreakItem(CItem* item, SModelFace* face, int count) {
  if (!item) return 0;
  // The pointer is merely compared during this walk; its fields are read once it has turned up in
  // the chain, so an item no longer listed is not touched.
  CItem* found = EnviroItemChain;
  while (found && found != item) found = found->mNext;
  if (!found) return 0;
  const bool regionOk = item->mRegion < MAXPSXS && Regions[item->mRegion].state != REGION_LOADING;
  QASSERT(regionOk, "Eh? Env item spooled out??");
  SModel* model = Spool_GetItemModel(item);
  if (!model) return 0;
  if (!(model->flags & MF_BREAKS_WHOLE)) return face ? Shatter_Face(item, face, 1, 1, 1, 1) : 0;
  if (count != 0xFFFF) return 0;
  return Shatter_Object(item, 1, 1);
}

// No face is passed on, so this can break just the models that break whole, and those need a count
// of 0xFFFF.
int Exp_BreakItemByChecksum(uint32_t checksum, int count) {
  CItem* item = Spool_FindItemByChecksum(checksum);
  return item ? Exp_BreakItem(item, nullptr, count) : 0;
}

// ---- The expanding ring ----

namespace {

// The point of the ring at angle a and radius r (whole units) about the centre; y stays.
CVector RingPoint(const CVector& centre, int32_t a, int32_t r) {
  // The product is cut to whole units before the shift to position units: a cosine of 2048 and
  // radius 100 give 50, then 204800.
  CVector p = centre;
  p.x += ((Qvstub_FixedCos(a) * r) / 4096) << 12;
  p.z += ((Qvstub_FixedSin(a) * r) / 4096) << 12;
  return p;
}

// Red goes in the lowest byte and the top byte of the word is kept: 0x50FFFFFF with 128, 64, 0
// becomes 0x50004080.
uint32_t WithColour(uint32_t word, int r, int g, int b) {
  return (word & 0xFF000000u) | (static_cast<uint32_t>(r) & 0xFF) | (static_cast<uint32_t>(g) & 0xFF) << 8 |
         (static_cast<uint32_t>(b) & 0xFF) << 16;
}

}  // namespace

CExpandingRing::CExpandingRing(const CVector& centre, int maxRadius, int red, int green, int blue, int segments,
                               int speed)
    : CPolyLine(segments) {
  SetPos(centre);
  mRed = static_cast<uint8_t>(red);
  mGreen = static_cast<uint8_t>(green);
  mBlue = static_cast<uint8_t>(blue);
  mMaxRadius = maxRadius;
  mSpeed = speed;
  mStart = centre;
  for (int i = 0; i < mSegmentCount; i++) {
    mSegments[i].point = centre;
    mSegments[i].colour = WithColour(mSegments[i].colour, red, green, blue);
  }
  mStartAngle = Util_Random(4096);
  SetSemiTrans();
}

void CExpandingRing::Update() {
  mRadius += mSpeed;
  // Clamping keeps the fade from going negative; the points are still set below, so the dying ring
  // ends black at full size.
  if (mRadius >= mMaxRadius) {
    mRadius = mMaxRadius;
    Die();
  }
  // A ring made with no size has nothing to fade: it is black at once.
  const int fade = mMaxRadius > 0 ? ((mMaxRadius - mRadius) << 8) / mMaxRadius : 0;
  // Fade runs from 256 down to 0: at radius 50 of 200 it is 192, which turns a red of 128 into 96.
  // The angle step is rounded down, so 12 segments of 341 cover 4092 of 4096; the last point is
  // therefore set to mStart to close the circle.
  const int32_t step = 4096 / mSegmentCount;
  int32_t a = mStartAngle;
  mStart = RingPoint(mPos, a, mRadius);
  for (int i = 0; i < mSegmentCount; i++) {
    SPolySegment& s = mSegments[i];
    s.colour = WithColour(s.colour, fade * mRed >> 8, fade * mGreen >> 8, fade * mBlue >> 8);
    a += step;
    s.point = i == mSegmentCount - 1 ? mStart : RingPoint(mPos, a, mRadius);
  }
}

// ---- Level lights ----

CLevelLight::CLevelLight(const CVector& position, int node, int range, int glowRadius, int fringeWidth,
                         int flicker, int centreRed, int centreGreen, int centreBlue, int spokeRed,
                         int spokeGreen, int spokeBlue)
    : mGlowRadius(glowRadius), mFringeWidth(fringeWidth),
      mCentre{static_cast<uint8_t>(centreRed), static_cast<uint8_t>(centreGreen),
              static_cast<uint8_t>(centreBlue)},
      mSpoke{static_cast<uint8_t>(spokeRed), static_cast<uint8_t>(spokeGreen),
             static_cast<uint8_t>(spokeBlue)},
      mActive(1), mFlicker(flicker), mRange(range), mGlow(nullptr) {
  SetPos(position);
  mLife = static_cast<uint16_t>(node);
  mPolyKind = LEVEL_LIGHT_KIND;
  LevelLightCount++;
}

CLevelLight::~CLevelLight() {
  DeleteGlow();
  LevelLightCount--;
}

// Clearing the pointer lets Update make a new glow later, and deleting null does nothing, so
// repeated calls while out of range do no harm.
void CLevelLight::DeleteGlow() {
  delete mGlow;
  mGlow = nullptr;
}

void CLevelLight::Update() {
  const CItem* skater = MechList;
  if (!mActive || !skater) {
    DeleteGlow();
    return;
  }
  const int32_t dx = std::abs((skater->mPos[0] - mPos.x) >> 12);
  const int32_t dz = std::abs((skater->mPos[2] - mPos.z) >> 12);
  // Approximates the level distance as the longer side plus half the shorter, without height: 30
  // and 40 give 55, where the true value is 50.
  const int32_t d = dx > dz ? dx + dz / 2 : dz + dx / 2;
  if (d >= mRange) {
    DeleteGlow();
    return;
  }
  if (!mGlow) {
    mGlow = new CLightGlow(mPos, mGlowRadius, mFringeWidth, mFlicker, mCentre[0], mCentre[1], mCentre[2],
                           mSpoke[0], mSpoke[1], mSpoke[2]);
    mGlow->mProtected = 1;
  }
  // The glow's angle follows the distance, 10 steps for 16 units (160 gives 100), so it turns as
  // the skater comes nearer or moves away.
  mGlow->mStartAngle = static_cast<int16_t>(d * 10 / 16);
}
