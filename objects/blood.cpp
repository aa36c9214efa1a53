/*
 * Makes the Gouraud line bits of GLineList and the drops that move them. Bit_BloodBurst sets the
 * shared emission direction and spread first, because each drop's constructor draws its velocity
 * from them. After that a drop lives by Update alone, which moves it relative to its skater until
 * its life runs out.
 */
#include "objects/blood.h"

#include "core/util.h"
#include "objects/item.h"
#include "objects/spark.h"

CGLine::CGLine() {
  mEndA = CVector{0, 0, 0};
  mEndB = CVector{0, 0, 0};
  mColourA = 0x50808080u;
  mColourB = 0x55808080u;
  Link(&GLineList);
}

CGLine::~CGLine() { Unlink(&GLineList); }

CBloodDrop::CBloodDrop(CItem* skater, const CVector& offset, int speed, int gravity, int lifeRange) {
  mPrevPos = CVector{0, 0, 0};
  // A speed of -40 gives -(0 to 39 + 20), so -20 to -59.
  const int s = speed < 0 ? -(Util_Random(-speed) + ((-speed) >> 1)) : Util_Random(speed) + (speed >> 1);
  Bit_EmitVelocity(&mVel, s);
  mAccel = CVector{0, gravity, 0};
  mDamping = SDecayShifts{3, 3, 3};
  mLife = static_cast<uint16_t>(Util_Random(lifeRange) + 1);
  mSkater = skater;
  mPrevPos = offset;
  mPos = offset;
  const CVector at{skater->mPos[0], skater->mPos[1], skater->mPos[2]};
  mEndA = offset + at;
  mEndB = mEndA;
  // The random part is 0 to 4, so green runs from 32 to 96 in steps of 16.
  const uint32_t green = 16u * static_cast<uint32_t>((Util_Random(159) >> 5) + 2);
  mColourA = 0x52000080u | green << 8;
  mColourB = 0x55000000u;
}

void CBloodDrop::Update() {
  const CVector at{mSkater->mPos[0], mSkater->mPos[1], mSkater->mPos[2]};
  mPrevPos = mPos;
  // The old offset is added to the skater's present position, so the skater's own motion does not
  // stretch the line.
  mEndB = mPos + at;
  mPos += mVel;
  mEndA = mPos + at;
  int32_t* v[3] = {&mVel.x, &mVel.y, &mVel.z};
  const int32_t a[3] = {mAccel.x, mAccel.y, mAccel.z};
  for (int i = 0; i < 3; i++) {
    *v[i] += a[i];
    *v[i] -= *v[i] >> 3;
  }
  mAge++;
  if (mAge >= static_cast<int32_t>(mLife)) Die();
}

void Bit_BloodBurst(CItem* skater, const CShortVector& angles, int count, const CVector& offset) {
  if (NumBits >= BLOOD_BIT_BUDGET) return;
  Bit_SetEmitDirection(angles);
  Bit_SetEmitSpread(CShortVector{450, 900, 0});
  for (int i = 0; i < count; i++) new CBloodDrop(skater, offset, -40, 4096, 5);
}
