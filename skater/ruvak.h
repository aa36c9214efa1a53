// The skater object, one per player, kept in MechList.
#pragma once
#include <cstdint>

#include "objects/super.h"

class CCamera;
struct SPad;

// Physics states.
enum EPhysicsState : int32_t {
  PHYS_GROUND = 0,
  PHYS_AIR,
  PHYS_VERT,
  PHYS_JUMP,
  PHYS_RAIL,
  PHYS_WALLRIDE,
  PHYS_FOOTPLANT,
  PHYS_STOPPED,
  PHYS_HANDPLANT,
};

class CRuvak : public CSuper {
 public:
  CRuvak();
  ~CRuvak() override;

  // Binds the skater to its loaded model by file name.
  void SetModel(const char* modelName);

  int mPlayer;       // 0 or 1
  int mRosterId;     // row of the roster
  SPad* mPad;
  CCamera* mCamera;
  CRuvak* mOther;
  int32_t mPhysicsState;
  int32_t mManual;
  CVector mForward;  // forward axis, 4096 = 1.0
  int32_t mRunStart;  // GGameClock when the run started
  int32_t mRunTime;   // ticks of GGameClock the run lasts
  uint8_t mStanceFlags;  // bit 1: the stance flag
  int32_t mScore;
  int32_t mPendingPoints;  // combo points not yet banked
  int32_t mPendingFlag;
  int32_t mGraffitiCount;
  int32_t mTagValue;
  int32_t mTagTimer;
  int32_t mIt;
  int mPartIndex[3];  // the board parts (ids 16, 17, 18)
  char mModelName[16];
};

// Live skater objects.
extern int RuvakCount;

// The board stats from the skater's deck.
void SetupBoardStats(CRuvak* skater);
// Stops the skater's looping grind and rolling sounds.
void StopLoopingSounds(CRuvak* skater);
