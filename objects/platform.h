// Platforms: the scripted level objects of trigger-node kind 402, kept in
// EnvironmentalObjectList. Their scripts move them (straight at a constant speed, or steered
// like a vehicle with acceleration, turning and banking), scale them over time, let them fall,
// play looping sounds, and make them breakable. A platform given a bounce type is a bouncy
// object: it stands until a skater runs into it, is knocked into the air, tumbles and bounces
// off the level, settles and is removed ten frames later. A platform whose script ends stays.
#pragma once
#include <cstdint>

#include "core/vector.h"
#include "objects/baddy.h"

class CRuvak;

// Script flags of a platform.
constexpr uint16_t PLATFORM_MOVING = 0x01;    // moving to the target
constexpr uint16_t PLATFORM_FLAG_4302 = 0x04;
constexpr uint16_t PLATFORM_BOUNCY = 0x10;
constexpr uint16_t PLATFORM_BOUNCING = 0x20;  // knocked, not settled; for a plain mode 1 platform: banking

// Movement modes (attribute 2).
constexpr int PLATFORM_STRAIGHT = 0;
constexpr int PLATFORM_STEERED_BANKING = 1;
constexpr int PLATFORM_STEERED = 2;

// Gravity of falling platforms: 8 units per frame per frame downwards.
extern CVector GravityVector;

class CPlatform : public CBaddy {
 public:
  // Made from the object record of a trigger node (position, angles, then the script); goes to
  // the head of EnvironmentalObjectList.
  CPlatform(const void* record, int node);
  // The same at a position, without a script.
  static CPlatform* CPlatformAt(const CVector& position);
  // Leaves EnvironmentalObjectList and stops the looping sound.
  ~CPlatform() override;

  void AI() override;
  // Counts the hit; a breakable platform flashes white, and shatters when its hit value is used up.
  int Hit(int value, const CVector& sourcePosition, CGameObject* source) override;

  // The platform's own script commands and variables; any other word goes to CBaddy.
  int DoScriptCommand(uint16_t word) override;
  void SetScriptVariable(uint16_t word) override;
  int16_t GetScriptVariable(uint16_t word) override;

  // Sets a new target to move to; the target already stored changes nothing.
  void MoveTo(const CVector& target);
  // The same, with the velocity that reaches the target in that many frames.
  void MoveToIn(const CVector& target, int frames);
  // A platform whose script ended stays as it is.
  void ScriptEnded();
  // Throws a bouncy platform that is not bouncing yet into the air.
  void Knock(CRuvak* skater, const CVector& skaterVelocity);
  // The point it moves to (the base's three reserved int32).
  CVector Target() const { return CVector{mReserved[0], mReserved[1], mReserved[2]}; }

  // Of the base's fields a platform reads attribute 0 (speed and arrival distance), 1
  // (breakable) and 2 (movement mode), the gravity switch (variable 0x2123), byte variable
  // 0x212D (hit count) and 0x212C (signal count).
  CRuvak* mCreator;
  int16_t mScaleFrames[3];
  int16_t mScaleStep[3];   // 4096 = 1.0
  int16_t mBounceCount;
  int16_t mBounceType;     // 402 until a bounce type is given
  uint16_t mBoxExtent[3];  // whole units
  int16_t mSettle;
  CShortVector mBounceTarget;
  int32_t mLoopVoice;      // 0 none
  int32_t mSoundPeriod;    // frames, -1 none
  int32_t mCommandValues[3];

 private:
  explicit CPlatform(const CVector& position);
  void Setup();
  void SetTarget(const CVector& target);
  void ScaleChange(int axisMask);
  void StopLoop();
  void TakeModelCollision();
  void LevelRoll(int16_t targetRoll);
  void Physics();
  void BounceStep();
  void Settle();
  void BounceSound();
};

// After a skater moved: knocks every bouncy platform whose box the skater's swept box overlaps.
void Platform_KnockBouncyObjects(CRuvak* skater);
