// Scripted level objects: CBaddy, the base of every level object that runs a script (scripted
// objects, cars, platforms), and CLevelBaddy, the scripted object of trigger-node kind 203.
//
// A script is a run of 16-bit words in the loaded trigger file. A word with bit 0x4000 is a
// command (DoScriptCommand), a word with bit 0x2000 (and not 0x4000) assigns a variable
// (SetScriptVariable, which reads its own operand words); 0x4100 ends the script. Every read
// of a script word is checked against the trigger file: a script that would run past its end
// reads as ended.
#pragma once
#include <cstdint>

#include "core/memory.h"
#include "objects/super.h"

class CRuvak;
class CSmokeJet;
class CGPolyLine;

constexpr int MAX_BADDY_LABELS = 8;
constexpr int BADDY_ATTRIBUTES = 6;
constexpr int BADDY_REGISTERS = 6;

// Script words the base knows.
constexpr uint16_t SCRIPT_END = 0x4100;
constexpr uint16_t SCRIPT_ENDIF = 0x4120;
constexpr uint16_t SCRIPT_COMMAND_BIT = 0x4000;
constexpr uint16_t SCRIPT_VARIABLE_BIT = 0x2000;

// Commands one run of a script may take before it is stopped for the frame (a script that
// jumps in a circle without waiting would otherwise hold the game).
constexpr int BADDY_MAX_WORDS_PER_RUN = 20000;

// Rain streaks one scripted object may have: the count comes from the level's file, and each
// streak is a bit with its own block.
constexpr int BADDY_MAX_STREAKS = 400;

class CBaddy : public CSuper {
 public:
  CBaddy();
  ~CBaddy() override;

  // Marks the object dead, hidden in every view; the first time, pulses its node's links.
  int Kill() override;
  // Runs one command word (its operands follow the script position): 1 go on, 0 stop for this
  // frame.
  virtual int DoScriptCommand(uint16_t command);
  // Assigns the variable of that code from the words that follow.
  virtual void SetScriptVariable(uint16_t variable);
  // The variable's value; reads its operand words.
  virtual int16_t GetScriptVariable(uint16_t variable);

  // Runs the script from start until a command stops it or the script ends (running = 0).
  void RunScript(const uint16_t* start);
  // Skips words up to the 0x4120 that closes the current conditional.
  void SkipConditional();
  // The operand reader of the variable assignments: a word with bit 0x8000 is a plain
  // negative number, one with bit 0x2000 a variable code, any other a plain number.
  int16_t ReadValue();
  // The value operand of the commands: a word with bit 0x2000 is a variable code, any other a
  // plain word.
  int16_t ReadOperand();
  // Script reads at the position, each checked against the block the script lies in.
  uint16_t NextWord();
  // A pad to the next multiple of 4 (from the start of the trigger file), then an int32.
  int32_t NextLong();
  // A NUL-terminated string padded to an even address ("" when the script runs out).
  const char* NextString();
  // Puts the position back on the command being run (it runs again next frame).
  void StepBack() { mScriptPos = mCommandPos; }
  // The skater that was current when the object was made (C_SET_WATER_LEVEL); none here.
  virtual CRuvak* CreatorSkater() const { return nullptr; }

  // The first skater in MechList sees the object within the limits, or the object sees it.
  int SkaterSeesMe(int yawLimit, int pitchLimit, int range);
  int ISeeSkater(int yawLimit, int pitchLimit, int range);
  // The plain motion step: velocity, angles and their decays.
  void MoveStep();

  uint8_t mRunning;       // the script runs while non-zero
  uint8_t mGravity;       // platforms fall while non-zero
  uint8_t mByteVar2D;     // variable 0x212D; a platform's hit count
  uint8_t mByteVar2C;     // variable 0x212C; signals received
  uint8_t mLinksFired;    // the node's links were pulsed
  uint8_t mTimer[2];      // set by C_SET_TIMER
  uint16_t mSignal;       // the per-frame flags as the script saw them (bit 0: signalled)
  int32_t mScriptFlags;   // 0x02 timer, 0x100 C_SET_FLAG_100; platforms: 0x01, 0x04, 0x10, 0x20
  const uint16_t* mScriptPos;
  const uint16_t* mLabels[MAX_BADDY_LABELS];
  int16_t mAttributes[BADDY_ATTRIBUTES];
  int16_t mVar2122;
  int16_t mEyeHeight;     // whole units above the position
  int16_t mRegisters[BADDY_REGISTERS];
  int16_t mVar2114;
  int16_t mVar2115;
  int16_t mWaitFrames;
  int32_t mReserved[3];   // a platform's target position
  int32_t mVoice;         // stopped when the object is destroyed
  int32_t mUpdatePeriod;  // a car's engine-sound period (-1 none)

  // Where the command being run started (C_WAIT_SIGNAL steps back onto it).
  const uint16_t* mCommandPos;
  // While set, script reads come from this word block (C_ADD's write-back) instead of the
  // trigger file.
  const uint16_t* mBlockBegin;
  const uint16_t* mBlockEnd;
  // The last read ran out of the script's block.
  uint8_t mScriptOverrun;
};

// Live CBaddy objects.
extern int NumBaddies;

// The volume percentage that C_START_SOUND and C_START_POSITIONAL_SOUND give a scripted
// object's looping voice.
extern int LevelObjectSoundVolume;

// One rain streak: its fall velocity and its line (a pool offset, so that the 16-byte entries
// of the pool block need no more than the block's 4-byte alignment).
struct SStreak {
  CVector velocity;  // 12 fraction bits per frame
  PoolOffset<CGPolyLine> line;
};
static_assert(sizeof(SStreak) == 16);

class CLevelBaddy : public CBaddy {
 public:
  // Made from the object record of a trigger node (position, angles, then its script); goes
  // to the head of BaddyList.
  CLevelBaddy(const void* record, int node);
  ~CLevelBaddy() override;

  void AI() override;
  int DoScriptCommand(uint16_t command) override;
  CRuvak* CreatorSkater() const override;

  CRuvak* mCreator;
  uint16_t mStreakCount;
  SStreak* mStreaks;
  CSmokeJet* mSmokeJet;
  int32_t mLoopVoice;
  int32_t mSoundPeriod;  // -1 none
  int32_t mVolumePercent;

 private:
  void StartSmokeJet(uint32_t texture, int display);
  void StartRain(int count);
  void PlaceStreak(SStreak& streak, bool atCreation);
  void StepStreaks();
};
