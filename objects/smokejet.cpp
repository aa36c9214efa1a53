/*
 * Runs a smoke jet: a ribbon of points laid out along a direction that sways, changes width,
 * scrolls its texture and hits objects on its line. The constructor lays the points and seeds the
 * per-point tables, and Update works from those tables and the level frame count. A permanent jet
 * hides when the first skater is far off, and a hidden one skips the animation and the hits as
 * well.
 */
#include "objects/smokejet.h"

#include <cstdlib>

#include "Pc/qvstub.h"
#include "core/gamemain.h"
#include "core/util.h"
#include "objects/gameobject.h"
#include "render/m3dcolij.h"

CSmokeJet::CSmokeJet(const CVector& position, const CShortVector& direction, int length, int life, int hitValue,
                     int r, int g, int b, int scrollSpeed, uint32_t textureChecksum)
    : CTexturedRibbon(SMOKEJET_POINTS, 0) {
  mDirection = direction;
  mLength = length;
  LayPoints(position);
  mLife = static_cast<uint16_t>(life);
  mHitBoth = 0;
  // The hit value doubles as a flag: at SMOKEJET_HIT_BOTH or above, that amount is taken off and
  // BaddyList is tested too.
  if (hitValue >= SMOKEJET_HIT_BOTH) {
    mHitBoth = 1;
    hitValue -= SMOKEJET_HIT_BOTH;
  }
  mHitValue = static_cast<uint16_t>(hitValue);
  mHitCooldown = 0;
  mScrollSpeed = static_cast<uint8_t>(scrollSpeed);
  SetTexture(textureChecksum);
  for (int k = 0; k < SMOKEJET_POINTS; k++) {
    SRibbonPoint& p = mPoints[k];
    mBaseX[k] = p.pos.x;
    mPhase[k] = Util_Random(4096);
    mPhaseSpeed[k] = 80;
    // The first point has no sway, so the jet stays fixed at its source.
    mAmplitude[k] = k == 0 ? 0 : length / 80;
    mWidthCountdown[k] = Util_Random(16);
    // Each target is about 16 percent wider than the one before, so 64 is followed by 74.
    mWidthTarget[k] = k == 0 ? 20 + Util_Random(60) : mWidthTarget[k - 1] * 148 / 128;
    p.inner = static_cast<uint16_t>(mWidthTarget[k]);
    p.outer = static_cast<uint16_t>(mWidthTarget[k] + 40);
    // Colour falls off along the jet: red 90 is 60 at k = 3.
    p.r = static_cast<uint8_t>((9 - k) * r / 9);
    p.g = static_cast<uint8_t>((9 - k) * g / 9);
    p.b = static_cast<uint8_t>((9 - k) * b / 9);
    p.er = static_cast<uint8_t>(p.r * 48 / 256);
    p.eg = static_cast<uint8_t>(p.g * 48 / 256);
    p.eb = static_cast<uint8_t>(p.b * 48 / 256);
  }
}

void CSmokeJet::LayPoints(const CVector& position) {
  CVector step;
  Util_VectorFromAngles(&step, mLength, mDirection);
  // One step fewer than there are points, so the last one lies the full length away. Update
  // rebuilds x from mBaseX, so laying the points again needs that table refreshed too.
  step /= SMOKEJET_POINTS - 1;
  for (int k = 0; k < SMOKEJET_POINTS; k++) mPoints[k].pos = position + step * k;
}

void CSmokeJet::Update() {
  const int F = GLevelFrameCount;
  if (mLife == SMOKEJET_PERMANENT) {
    // Only the first skater counts; without one the jet stays shown.
    if (CGameObject* skater = MechList) {
      const int32_t dx = std::abs((mPoints[0].pos.x - skater->mPos[0]) >> 12);
      const int32_t dz = std::abs((mPoints[0].pos.z - skater->mPos[2]) >> 12);
      // Approximates the distance without a square root: 300 and 400 give 550 where the true value
      // is 500. Height is ignored.
      const int32_t d = (dx > dz ? dx : dz) + (dx > dz ? dz : dx) / 2;
      if (d > SMOKEJET_HIDE_DISTANCE) {
        mHidden = 1;
        return;
      }
    }
  } else if (mLife != 0) {
    mLife--;
    if (mLife == 0) Die();  // the rest of this update still runs
  }
  mHidden = 0;

  mUOffset = Qvstub_FixedSin(F * 16) * 32 / 4096;
  mVScroll += mScrollSpeed;

  for (int k = 0; k < SMOKEJET_POINTS; k++)
    mPoints[k].pos.x = mBaseX[k] + ((Qvstub_FixedSin(mPhase[k] + mPhaseSpeed[k] * F) * mAmplitude[k] / 4096) << 12);

  mPoints[0].inner = 20;
  mPoints[0].outer = 60;
  mWidthTarget[0] = 20 + Util_Random(60);
  for (int k = 1; k < SMOKEJET_POINTS; k++) {
    SRibbonPoint& p = mPoints[k];
    // Closes an eighth of the gap a frame, so 40 with a target of 120 goes to 50. A gap under 8
    // divides to zero and stays.
    p.inner = static_cast<uint16_t>(p.inner + (mWidthTarget[k] - p.inner) / 8);
    p.outer = static_cast<uint16_t>(p.inner + 40);
    // Each point takes a new target from its neighbour 1 to 16 frames after the last, so changes
    // in width travel along the jet.
    if ((F & 15) == mWidthCountdown[k]) {
      mWidthCountdown[k] = Util_Random(16);
      mWidthTarget[k] = mWidthTarget[k - 1] * 148 / 128;
    }
  }

  if (mHitCooldown != 0) mHitCooldown--;
  if (mHitCooldown == 0 && mHitValue != 0) {
    const CVector& from = mPoints[0].pos;
    const CVector& to = mPoints[SMOKEJET_POINTS - 1].pos;
    CVector u;
    Util_Normalize(&u, to - from);
    CVector hitPoint;
    // The objects of these lists take no source object from a jet.
    if (CGameObject* o = M3dColij_FindObjectOnLine(from, to, &hitPoint, MechList, nullptr, 4096)) {
      o->Hit(mHitValue, u, nullptr);
      // Set only on a hit, so a jet that misses tests again in the next frame. The second list is
      // still tested in this one.
      mHitCooldown = SMOKEJET_COOLDOWN;
    }
    if (mHitBoth) {
      if (CGameObject* o = M3dColij_FindObjectOnLine(from, to, &hitPoint, BaddyList, nullptr, 4096)) {
        o->Hit(mHitValue, u, nullptr);
        mHitCooldown = SMOKEJET_COOLDOWN;
      }
    }
  }
}
static_assert(sizeof(CSmokeJet) < 512, "a bit must stay below 512 bytes");
