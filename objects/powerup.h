// Pick-ups: the collectable objects of a level (the letters of SKATE, goal items, cash and score
// bonuses, clothing and board bonuses, and the medals of a competition), kept in PowerUpList.
// A pick-up spins, bobs above its home point or drops to the ground, carries a pulsing glow and
// a blob shadow, may live for a limited number of frames (blinking before it goes), and is
// collected when a skater's movement passes through its sphere.
#pragma once
#include <cstdint>

#include "core/vector.h"
#include "objects/gameobject.h"

class CGlow;
class CRuvak;

// Pick-up flags.
constexpr int POWERUP_DROP = 0x04;      // drop to the ground found below
constexpr int POWERUP_POP = 0x08;       // start with an upward pop
constexpr int POWERUP_FREEFALL = 0x10;  // drop in free fall

// Life of a pick-up that never runs out.
constexpr uint16_t POWERUP_FOREVER = 0xFFFF;

// The model file of the pick-ups and the one of the medals.
constexpr const char* POWERUP_MODEL_FILE = "items";
constexpr const char* MEDAL_MODEL_FILE = "skmedals";

// Medal kinds.
constexpr int POWERUP_MEDAL_GOLD = 1636;
constexpr int POWERUP_MEDAL_SILVER = 1637;
constexpr int POWERUP_MEDAL_BRONZE = 1638;

class CPowerUp : public CGameObject {
 public:
  CPowerUp(int kind, const CVector& position, const CVector& velocity, int flags, int life, int node);
  ~CPowerUp() override;

  // Frees the shadow for good and deletes the glow.
  void ReleaseDisplay() override;
  // Marks the pick-up dead and hides it.
  int Kill() override;
  void AI() override;

  // The vertical acceleration and its decay shift of a rising pick-up.
  void SetRise(int accelerationY, int decayShiftY);
  // Collecting the pick-up pulses the links of that node.
  void SetLinkNode(int node);
  // Hidden in every view, and without its shadow and glow.
  void Hide();
  // The skater's movement of this frame passed through the pick-up.
  void PickUp(CRuvak* skater);

  // Age and life: the blinking of the last 60 frames and the kill at 0.
  void Age();
  // Spin, bob or drop, the camera hold of medals, and the shadow's place.
  void Move();

  int mFlags;  // as given at creation
  CGlow* mGlow;
  uint16_t mGlowWidthBase;
  uint16_t mGlowWidthSwing;
  uint8_t mHasLinkNode;
  uint8_t mValid;      // 1 once the kind gave a model
  uint8_t mDropping;   // moving under its velocity until it lands
  uint8_t mFreeFall;   // dropping with no ground to land on
  uint8_t mHoverHeight;  // whole units above the ground at which a drop stops
  int16_t mLinkNode;
  int32_t mGroundY;    // 12 fraction bits; -1..-4 while no ground was found
  CVector mHome;
  uint16_t mBobHeightLimit;  // whole units
  uint16_t mBobHeight;       // whole units
  uint16_t mBobSpeed;
  uint16_t mLife;            // frames left, POWERUP_FOREVER for ever
  int16_t mCameraOffset[3];  // whole units; z non-zero holds the pick-up in the camera's space
  int32_t mBobPhase;         // 4096 per cycle
  int32_t mAgeFrames;
};

// A new pick-up at rest at the position.
CPowerUp* PowerUp_Create(int kind, const CVector& position, int flags, int life, int node);
// A medal (type 10, 11 or 12) held at a point of the current view camera's space (whole units);
// null for another type.
CPowerUp* Medals_CreateMedal(int type, int x, int y, int z, int scale, int bobHeight);
