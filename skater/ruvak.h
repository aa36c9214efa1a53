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
  CVector mForward;  // the facing axis (the first axis vector), 4096 = 1.0
  CVector mSide;     // the side axis
  CVector mUp;       // the up axis; y above 100 means turned over
  int32_t mVert;             // non-zero while riding a vert face
  int32_t mLaunch;           // set when the skater leaves the ground, a rail or a wall
  int32_t mTrickInProgress;  // set while a grind or a trick script runs
  // The skater's axes are read by the camera; the orientation matrix is CSuper::mOrientation.
  int32_t mVertAirCount;     // raised by the camera
  int16_t mFreeFrames;       // updates without ground contact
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
  // Read by the view renderer.
  int32_t mBailing;      // non-zero while a bail runs
  uint8_t mSilhouette;   // set by the skater's own update in one-player games
  uint8_t mBalanceMode;  // 3 while a manual's animation follows the balance value
  int32_t mBalance;      // the balance meter's range is 4000
  int32_t mPartOffset;   // handed to OffsetModelParts before the skater is drawn

  // Spawns the queued splat particles on the ground below the skater.
  void SpawnSplats();
};

// Saves the skater's matrix and position and applies the visual spin and manual-balance lean
// for drawing; UndoDisplayRotation restores what was saved.
void ApplyDisplayRotation(CRuvak* skater);
void UndoDisplayRotation(CRuvak* skater);
// Moves the vertices of the skater's three chosen model parts by the change of the stored
// amount before drawing.
void OffsetModelParts(int32_t value);

// Live skater objects.
extern int RuvakCount;

// The board stats from the skater's deck.
void SetupBoardStats(CRuvak* skater);
// Stops the skater's looping grind and rolling sounds.
void StopLoopingSounds(CRuvak* skater);
