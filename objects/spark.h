// Point particles: pixel bits drawn as one display pixel or a small square tile, the spark
// that flies with damping and gravity and changes colour each frame, and the global settings
// that describe the next sparks and the emission direction of sparks and blood.
#pragma once
#include <cstdint>

#include "core/vector.h"
#include "objects/bit.h"

constexpr uint8_t PIXEL_CODE_ONE = 0x68;   // a tile of one display pixel
constexpr uint8_t PIXEL_CODE_TILE = 0x60;  // a tile of the size word's width and height

// A bit drawn as a tile at its projected position.
class CPixelBit : public CBit {
 public:
  CPixelBit();
  ~CPixelBit() override;

  uint32_t mColour;    // r, g, b and the command code on top; bit 25 semi-transparent
  uint32_t mSizeWord;  // width (bits 0-15) and height (bits 16-31), screen units
};

class CSpark : public CPixelBit {
 public:
  // A spark of the current settings flying at speed (whole units per frame) in the emission
  // direction, falling with gravity, living Util_Random(lifeRange) frames.
  CSpark(const CVector& position, int speed, int gravity, int lifeRange);
  void Update() override;

  uint8_t mColourStep[3];  // subtracted from r, g, b every frame, modulo 256
  int32_t mFloor;          // world y it stops at (12 fraction bits); 0 = none
};

// Settings read by the next sparks (and, for the emission, by the blood drops).
extern int32_t SparkSize;          // size | size << 16
extern uint8_t SparkStartRGB[3];
extern uint8_t SparkColourStep[3];
extern uint8_t SparkSemiTrans;     // the skater's splats clear it while they spawn
extern CShortVector EmitDirection; // angles, 4096 per turn
extern CShortVector EmitSpread;    // angle ranges

void Bit_SetSparkSize(int size);
void Bit_SetSparkStartRGB(int r, int g, int b);
void Bit_SetSparkColourStep(int r, int g, int b);
void Bit_SetEmitDirection(const CShortVector& angles);
void Bit_SetEmitSpread(const CShortVector& angles);
// A velocity of the given speed (whole units per frame) along the emission direction with a
// random spread; 12 fraction bits out; a negative speed points the other way.
void Bit_EmitVelocity(CVector* out, int speed);
// Ten sparks at the position while the main heap has room.
void Bit_SparkBurst(const CVector& position);
