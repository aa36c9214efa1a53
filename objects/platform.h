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

  // The first kill pulses the node's links; the platform is marked dead and hidden.
  int Kill() override;
  void AI() override;
  // Counts the hit; a breakable platform flashes white, and shatters when its hit value is used up.
  int Hit(int value, const CVector& sourcePosition, CGameObject* source) override;

  // One script command: 1 go on, 0 stop for this frame.
  virtual int DoScriptCommand(uint16_t word);
  // One variable assignment (the variable word was taken; its operands follow).
  virtual void SetScriptVariable(uint16_t word);
  virtual int16_t GetScriptVariable(uint16_t word);

  // Runs the script from start up to a stop command or its end.
  void RunScript(const uint8_t* start);
  // Sets a new target to move to; the target already stored changes nothing.
  void MoveTo(const CVector& target);
  // The same, with the velocity that reaches the target in that many frames.
  void MoveToIn(const CVector& target, int frames);
  // A platform whose script ended stays as it is.
  void ScriptEnded();
  // Throws a bouncy platform that is not bouncing yet into the air.
  void Knock(CRuvak* skater, const CVector& skaterVelocity);

  // The script state a platform reads and writes.
  uint8_t mRunning;
  uint8_t mGravity;       // variable 0x2123: falls while non-zero
  uint8_t mHitCount;      // variable 0x212D
  uint8_t mSignalCount;   // variable 0x212C
  uint16_t mSignalWord;
  const uint8_t* mScriptPos;
  int16_t mAttributes[6];  // 0 speed and arrival distance, 1 breakable, 2 movement mode
  int16_t mWaitFrames;
  CVector mTarget;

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
  uint16_t Word();
  int32_t Long();
  int16_t ReadValue(bool assignment);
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
