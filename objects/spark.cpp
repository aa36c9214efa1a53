/*
 * Launches and moves short-lived sparks drawn as small tiles. The Bit_Set functions change global
 * settings that the CSpark constructor copies, so they must be called before the sparks are made
 * and do not alter those already flying. A spark links itself into PixelList; its Update then
 * moves, slows and recolours it and ends its life.
 */
#include "objects/spark.h"

#include "Pc/log.h"
#include "core/memory.h"
#include "core/util.h"

int32_t SparkSize = 1 | 1 << 16;
uint8_t SparkStartRGB[3] = {128, 128, 128};
uint8_t SparkColourStep[3] = {4, 4, 4};
uint8_t SparkSemiTrans = 1;
CShortVector EmitDirection = {0, 0, 0};
CShortVector EmitSpread = {0, 0, 0};

void Bit_SetSparkSize(int size) {
  // CSpark picks the one-pixel tile by the low four bits alone, hence the limit of 16. Size 3 is
  // stored as 0x30003.
  QASSERT(size < 16, "Daft spark size");
  SparkSize = size | size << 16;
}

void Bit_SetSparkStartRGB(int r, int g, int b) {
  SparkStartRGB[0] = static_cast<uint8_t>(r);
  SparkStartRGB[1] = static_cast<uint8_t>(g);
  SparkStartRGB[2] = static_cast<uint8_t>(b);
}

void Bit_SetSparkColourStep(int r, int g, int b) {
  SparkColourStep[0] = static_cast<uint8_t>(r);
  SparkColourStep[1] = static_cast<uint8_t>(g);
  SparkColourStep[2] = static_cast<uint8_t>(b);
}

void Bit_SetEmitDirection(const CShortVector& angles) { EmitDirection = angles; }
void Bit_SetEmitSpread(const CShortVector& angles) { EmitSpread = angles; }

void Bit_EmitVelocity(CVector* out, int speed) {
  CShortVector angles = EmitDirection;
  int16_t* a[3] = {&angles.x, &angles.y, &angles.z};
  const int16_t spread[3] = {EmitSpread.x, EmitSpread.y, EmitSpread.z};
  // Half the range is taken off again to centre the random turn on the set direction: a spread of
  // 512 subtracts 256. A zero spread leaves that angle exact.
  for (int i = 0; i < 3; i++)
    if (spread[i] != 0) *a[i] = static_cast<int16_t>(*a[i] + Util_Random(spread[i]) - (spread[i] >> 1));
  Util_VectorFromAngles(out, speed, angles);
}

void Bit_SparkBurst(const CVector& position) {
  for (int i = 0; i < 10; i++) {
    // Tested before each spark, so a burst can stop short when the heap fills up.
    if (Mem_GetFreeBytes(1) <= 10000) break;
    new CSpark(position, 10, 0, 10);
  }
}

CPixelBit::CPixelBit() { Link(&PixelList); }
CPixelBit::~CPixelBit() { Unlink(&PixelList); }

CSpark::CSpark(const CVector& position, int speed, int gravity, int lifeRange) {
  uint32_t code;
  if ((SparkSize & 0xF) == 1) {
    code = PIXEL_CODE_ONE;
    mSizeWord = 1;
  } else {
    code = PIXEL_CODE_TILE;
    mSizeWord = static_cast<uint32_t>(SparkSize);
  }
  mColour = code << 24 | SparkStartRGB[0] | SparkStartRGB[1] << 8 | SparkStartRGB[2] << 16;
  for (int i = 0; i < 3; i++) mColourStep[i] = SparkColourStep[i];
  SetPos(position);
  Bit_EmitVelocity(&mVel, speed);
  mAccel = CVector{0, gravity, 0};
  mDamping = SDecayShifts{3, 3, 3};
  mLife = static_cast<uint16_t>(Util_Random(lifeRange));
  if (SparkSemiTrans) mColour |= 1u << 25;
  mFloor = 0;
}

void CSpark::Update() {
  const int32_t y = mPos.y + mVel.y;
  if (mFloor != 0 && y > mFloor) {
    // On the floor: it rests there, keeping its velocity, until its life ends.
    mPos.y = mFloor;
  } else {
    mPos += mVel;
    int32_t* v[3] = {&mVel.x, &mVel.y, &mVel.z};
    const int32_t a[3] = {mAccel.x, mAccel.y, mAccel.z};
    // Acceleration is added before an eighth is lost, so the velocity levels off near seven times
    // the acceleration.
    for (int i = 0; i < 3; i++) {
      const int32_t w = *v[i] + a[i];
      *v[i] = w - (w >> 3);
    }
  }
  mAge++;
  if (mAge >= static_cast<int32_t>(mLife)) Die();
  uint32_t colour = mColour & 0xFF000000u;
  for (int i = 0; i < 3; i++) {
    // The mask keeps a borrow out of the other channels; a channel of 2 with step 4 wraps to 254.
    const uint32_t c = ((mColour >> (8 * i)) - mColourStep[i]) & 0xFF;
    colour |= c << (8 * i);
  }
  mColour = colour;
}
