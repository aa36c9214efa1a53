// The skater object, one per player (at most two), kept in GSkaters and in MechList: its
// fields, construction, virtual operations, effective stats, board stats, trick history and
// the small per-frame services of the object (ground-colour lighting, shadow probe, water
// splash, blood splats, turning around, the board parts).
//
// Units: positions and velocities have 12 fraction bits (a velocity is units per nominal
// frame), angles 4096 to a turn, y points down. Times are GGameClock sixtieths of a second
// unless a field says frames.
#pragma once
#include <cstdint>

#include "modes/panel.h"
#include "objects/dust.h"
#include "objects/super.h"

class CCamera;
class CItem;
struct SPad;
struct SCollisionLine;

// Physics states.
enum EPhysicsState : int32_t {
  PHYS_GROUND = 0,
  PHYS_AIR,
  PHYS_VERT,
  PHYS_JUMP,
  PHYS_RAIL,
  PHYS_WALLRIDE,
  PHYS_FOOTPLANT,  // reserved: no transition enters it
  PHYS_STOPPED,
  PHYS_HANDPLANT,
};

// Stats; the values are ten times the displayed stat.
enum ESkaterStat : int {
  STAT_AIR = 0,
  STAT_HANGTIME,
  STAT_OLLIE,
  STAT_SPEED,
  STAT_SPIN,
  STAT_LANDING,
  STAT_SWITCH,
  STAT_RAILBAL,
  STAT_LIPBAL,
  STAT_MANUALS,
  NUM_STATS,
};

// Bits of the skater flags word, which is the animated object's draw mode: bit 0 (set at
// construction) draws the skater with its physics matrix, bit 1 is the stance and mirrors the
// model.
constexpr uint8_t SKATER_FLAG_SET = 0x01;
constexpr uint8_t SKATER_FLAG_STANCE = 0x02;

constexpr int TRICK_HISTORY_SIZE = 100;
constexpr int PRESS_RING_SIZE = 32;
constexpr int TRICK_QUEUE_SIZE = 10;
constexpr int GAP_SLOTS = 20;
constexpr int32_t SPECIAL_MAX = 3072000;
constexpr int32_t SKATER_START_TOP_SPEED = 190902;

// The renderer's lighting block of an object: light-direction matrix, light-colour matrix and
// ambient colour.
struct SSkaterLight {
  int16_t direction[3][3];
  int16_t colour[3][3];
  int32_t ambient[3];
};
static_assert(sizeof(SSkaterLight) == 48);

struct STrickHistoryEntry {
  int32_t hash;
  uint16_t count;
};

// One entry of the press ring: an input code (0 once used), the clock time it changed and
// whether it went down (1) or up (0).
struct SPressEntry {
  int32_t button;
  int32_t time;
  uint8_t pressed;
};

// A matched trick waiting for the running one to end.
struct STrickQueueEntry {
  const uint8_t* script;
  int32_t queued;     // GGameClock when it was matched
  int32_t button;     // its main input code
  int32_t pressTime;  // when that input went down
};

// An open gap check: the end checksum (0 for a free slot) and its gap record.
struct SGapSlot {
  uint32_t checksum;
  int32_t gap;
  uint32_t flags;  // the gap record's cancel flags
};

// A gap finished and waiting for the manual or the rail to land it.
struct SPendingGap {
  int32_t gap;   // gap record index, -1 none
  int32_t node;  // the node that finished it
  const char* name;
  int32_t points;
  uint32_t flags;
};

class CRuvak : public CSuper {
 public:
  CRuvak();
  ~CRuvak() override;

  void ReleaseDisplay() override;
  int Kill() override;
  // The per-frame update.
  void AI() override;
  // mLight rebuilt from mLightTemplate, scaled by the channel scales.
  void AdjustMatrix() override;
  int Hit(int value, const CVector& sourcePosition, CGameObject* source) override;

  // Binds the skater to its loaded model by file name and its roster row's part order.
  void SetModel(const char* modelName);
  void SetupBoardStats();
  // Effective value of a stat (0-9; the check accepts 10).
  int GetStat(int index);

  // Trick history: counts per name and switch flag (bit 0 only).
  int AddTrickHistory(const char* name, int flag);
  void RemoveTrickHistory(const char* name, int flag);
  void ClearTrickHistory();
  int FindTrickHistory(const char* name, int flag);
  int GetTrickHistoryCount(const char* name, int flag);

  // Blood splats: requested by the physics and scripts, spawned at the next render.
  void QueueSplat(int kind, int count);
  void SpawnSplats();

  // Ground-colour lighting from the ground line's hit face and point.
  void UpdateLighting(const SCollisionLine& ground);
  void UpdateShadowProbe();
  void UpdateSplash();
  bool TryTurnAround();
  void SetBoardPartBits();
  void ClearBoardPartBits();
  void ReadStick();
  void UpdateTintFlash();
  void StartTintFlash(int r, int g, int b, int step, int queuedStep);

  // Physics frame (skater/physics.cpp). The orientation matrix is CSuper::mOrientation:
  // column 0 the side axis, column 1 the up axis, column 2 the facing axis.
  void AxesFromMatrix();
  void MatrixFromAxes();
  void CapSpeed();
  void CollideWithOtherSkater();
  void TouchTriggers();
  void DampWhileBailing();
  void UpdateScriptSpin();
  // Ground physics (skater/ground.cpp).
  void MoveWithCollision(int32_t x, int32_t y, int32_t z);
  void UpdatePushing();
  void AlignToSurface(const int16_t normal[3], int tilt);
  void LeaveGround();
  bool ProbeWall(int side, int length, bool react);
  void PushOutOfWalls();
  void Rotate(int32_t angle, bool carry, int32_t offset);
  void Carve(int threshold);
  void EaseUpAxis();
  void TerrainEffects();
  void UpdateManualBalance();
  void StartPendingGroundTrick(int onGround);
  void PlayLeanSlideSound();
  // Manuals end (combos, skater/combo.cpp).
  void EndManual();
  // Remembers a level item ridden in this combo (skater/combo.cpp).
  void AddTrickItem(CItem* item);
  // Steering, jumping and air (skater/air.cpp).
  void UpdateSteering();
  void HandleAnimEvents();
  void CheckSteepLanding(const int16_t normal[3]);
  void CheckLandingMidTrick();
  void EnterVertFromAir(const SCollisionLine& hit);
  void RightAfterFall();
  void LevelRollInAir();
  void FireJump();
  // Grinding (skater/grind.cpp).
  void UpdateRailCatch();
  void LeaveRail();
  void PlayLeaveRailSound();
  void GrindSparks();
  void UpdateRailPoints();
  void CreditRailTrickObject(int node);
  void StandUpright();
  // The trick input's matching pass alone (the grind catch runs it once more).
  void MatchTricks();
  // Animation, display and sound (skater/skateranim.cpp).
  void UpdateStateSounds();
  // The turn-lean animation, at the end of the steering.
  void UpdateLean();
  void UpdateNollieStance();
  // Starts an animation (missing arguments: from frame 0 to the last, no hold frame) after
  // the turns that trick scripts left pending, at full speed.
  void RunAnim(int anim, int first = 0, int last = -1, int hold = -1);
  // The animation that follows the current one (crouch, stand up, the end of each animation
  // and the award of a manual's pose); part of HandleAnimEvents.
  void UpdateAnimTransitions();
  // The hold frame of the running animation, -1 for none. The animated object forgets it once
  // it has turned back to it; the crouch is the one animation that holds, at frame 19.
  int HoldFrame() const { return mNextFrame > 0 ? mNextFrame : (mNextFrame == 0 && mAnim == 8) ? 19 : -1; }
  // Whether the running animation is over: finished and not holding at its hold frame.
  bool AnimOver() const { return mFinished && !(HoldFrame() > 0 && mFrame == HoldFrame()); }


  // Pending stance flip and turn-around taken when an animation starts.
  void ApplyPendingTurns();
  // No release of the running trick's button since the trick started.
  bool IsTrickButtonHeld();
  // Trick input (skater/trickinput.cpp): the pad's input codes into the press ring, the
  // player's trick table matched against it and the queued tricks.
  int GetDirectionCode();
  void RecordButton(int code, int pressed);
  void ReadPadIntoRing();
  // The first press from `from` - `skip` toward older entries within the window, -1 when an
  // older entry or `stop` (an index, -1 for the oldest entry) is met first.
  int FindPress(int from, int skip, int window, int stop = -1);
  void ConsumePress(int code, int pressed);
  void QueueTrick(const uint8_t* script, int button, int32_t time, int over, int any);
  void StartQueuedTrick();
  // The gap of the rail ridden into a handplant.
  void AwardRailGap();

  // Whether the skater rides against its natural stance.
  bool RidesSwitch() const;
  bool IsStance() const { return (mDrawMode & SKATER_FLAG_STANCE) != 0; }

  // --- the HUD panel, dust, camera and the other player ---
  CPanel mPanel;
  CCamera* mCamera;
  int8_t mBoardWeight;
  int8_t mBoardSpeed;
  int8_t mBoardDurability;
  int8_t mBoardTurning;
  CRuvak* mOtherSkater;

  // --- trick script state (tricks.bin scripts) ---
  int16_t mTrickPoints;
  const char* mTrickName;
  int32_t mScriptFlag;
  const uint8_t* mScript;
  const uint8_t* mExitScript;
  const uint8_t* mRailOllieScript;
  const uint8_t* mScriptReturn;
  int32_t mQueuedGrindTrick;   // script offset of the grind trick pressed, 0 none
  int32_t mQueuedGroundTrick;  // script offset of the ground trick (a manual), 0 none
  int32_t mQueuedGroundTime;   // when the ground trick was pressed
  // More of the script state: the balance step (timer in GFrameTicksScaled units, the limit
  // a lip or handplant may last, the points a grind or manual adds each frame), the bail kind
  // of a lost rail or a mid-trick catch, the frames before the animation's end in which a
  // trick may still be landed, the rail flip (+1 / -1) and sound variant, and the switch that
  // logs lip sounds.
  int32_t mBalanceTimer;
  int32_t mBalanceLimit;
  int32_t mBalancePoints;
  int32_t mRailBailKind;
  int32_t mLandingWindow;
  int32_t mRailFlip;
  int32_t mRailSoundVariant;
  int32_t mLipSoundLog;
  int32_t mAnimCountdown;  // frames before the next animation change may start
  int32_t mImpactGuard;    // while set a hard impact does not bail
  CVector mPlantPos;       // where a handplant holds the skater
  // Grind flags: bit n of mGrindFlags is grind flag n (1-7) that trick scripts branch on.

  int16_t mGravityPercent;
  int16_t mBoardBonus[NUM_STATS];

  // --- trick input ---
  SPressEntry mPressRing[PRESS_RING_SIZE];
  int32_t mPressIndex;
  uint8_t mLastInput[32];  // last state of each input code 0-16
  STrickQueueEntry mTrickQueue[TRICK_QUEUE_SIZE];
  int32_t mTrickQueueHead;
  int32_t mTrickQueueCount;
  int32_t mTrickButton;
  int32_t mTrickPressTime;

  uint32_t mGrindFlags;
  // The rail catch (skater/rail.cpp) and the rail being ground.
  int32_t mRailCandidate;        // a rail point was found this frame
  int32_t mCurrentRail;          // start node of the rail
  CVector mRailCatchPoint;
  int32_t mCurrentRailSegemnt;   // start node of the segment
  int32_t mRailKind;             // rail kind of the segment
  CVector mRailDirection;        // travel direction along the rail (4096 = 1.0)
  int32_t mRailSign;             // travel sign: +1 toward the segment's end node, -1 back
  int32_t mRailBestWeight;
  int32_t mLastLeftRail;         // start node of the rail left last (for the re-catch lock)
  int32_t mLedgeSide;            // 0 free rail, 1 or 2 the side a ledge is on
  // The grind (skater/grind.cpp).
  int32_t mLastGroundRail;       // start node of the rail ground last in this combo, 0 none
  int32_t mRailBalance;          // balance angle, a bail beyond +-4000
  int32_t mRailBalanceSpeed;
  CVector mLastPointPos;         // where the grind last scored its points
  CVector mRailStartPos[2];      // the position the grind started at
  int32_t mQueuedGrindTime;      // press time of the queued grind trick (mQueuedGrindTrick)
  int32_t mQueuedGrindOverride;  // the queued grind trick may give way to the catch's own
  int32_t mMidTrickCatches;      // rails caught with a trick still running
  int32_t mRailBails;            // grinds lost on balance

  CDust mDust;

  // One blood-splat request for the next render.
  int32_t mSplatPending;
  int32_t mSplatKind;
  int32_t mSplatCount;

  // --- trick and spin state ---
  int16_t mFrozen;
  int32_t mTrickInProgress;
  int32_t mScriptEnded;
  int32_t mTrickAwarded;
  int32_t mSlamLock;
  int32_t mPendingStanceFlip;
  int32_t mPendingTurnAround;
  int32_t mSpinLock;
  int32_t mHalfTurnBlock;
  int32_t mScriptSpinTurns;
  int32_t mScriptSpinAngle;
  int32_t mScriptSpinRate;
  int32_t mSpinMomentum[3];  // the turned amount per axis (x, y, z)
  int32_t mSpinRemaining[3];  // script spin momentum still to turn per axis
  int32_t mSpinRate[3];       // its rate per axis, angle units a nominal frame
  int32_t mTurnLock[2];  // the two turn-lock flags of TryTurnAround

  int mSkaterId;       // roster row, 0-16
  int mPlayer;         // 0 or 1
  int32_t mEndOfRunTime;
  int32_t mRunStart;   // GGameClock when play of the run began
  SPad* mPad;
  int mPartIndex[3];   // model parts 16, 17, 18: the board

  // --- physics ---
  CVector mGravity;
  int32_t mLandingSlack;
  int32_t mTopSpeed;
  int32_t mBoostFrames;
  int32_t mCrouch;
  int32_t mManual;
  int32_t mManualTrick;  // the trick of the running manual
  int32_t mBrakeMode;
  int32_t mStopFlag;
  int32_t mRunOut;
  int32_t mNoMove;
  int32_t mJumpStartTime;
  int32_t mAirStartTime;
  int32_t mUpHeldTime;
  int32_t mUpsideDownFrames;
  int32_t mUpsideDownBailTimer;
  CVector mPrevVelocity;
  CVector mPosBeforeOld;  // the position before mOldPos
  CVector mOldPos;
  CVector mSnapPos;       // the position after the last ground snap
  int32_t mFallDistance;
  int32_t mLastGroundHeight;
  int32_t mLastUprightHeight;
  int32_t mVert;  // non-zero while riding a vert face
  int32_t mVertAirCount;  // raised by the camera
  int32_t mLaunch;
  int32_t mKickTimer;
  int32_t mJumpLock;
  int32_t mGrindLock;
  int32_t mWallRideLock;
  int32_t mLastGrindTime;
  int32_t mR2GroundTrick;
  int32_t mLipFlags[2];
  int32_t mWallProbe;
  int32_t mStateTime;
  int32_t mShadowHeight;  // height at the last shadow probe
  int16_t mPrevMatrix[3][3];  // the orientation (CSuper::mOrientation) before the frame
  int32_t mRailState;
  int32_t mManualBalance[5];
  int32_t mBailValue;
  int32_t mBailDamping;  // divisor set by the trick script, 0 none

  // --- ground physics (skater/ground.cpp) ---
  int32_t mCarveCounter;   // 15 when a combo starts
  int32_t mCarveAmount;
  int32_t mCarveSide;      // 0 none, 1, 2
  int32_t mCarveTime;      // clock time of the last carve
  int32_t mVertAngle;      // vert angle accumulator
  int32_t mFast;
  int32_t mJumpRamp;       // the last ground face's jump-ramp bit
  int32_t mKickSound;      // a kick sound is pending
  int32_t mManualFriction; // 20 when a manual starts
  int32_t mInputReleased;  // manual balance: the pad was let go since the manual began
  int32_t mLandTime;       // clock time of the last landing
  int32_t mTouchedSurface; // a wall was touched by this ground frame
  int32_t mLeftGround;
  int32_t mLeanSlidePlayed;
  int32_t mHeightAboveGround;  // for the HUD
  int32_t mStartedOnGround;
  int32_t mLandingBailKind;    // the running trick's landing bail kind, 0 none
  int32_t mFlipGrind;
  CVector mManualStartPos;
  // --- steering, jumping and air (skater/air.cpp) ---
  int32_t mCrouchTurn;
  int32_t mTurnInput;
  int32_t mAirTurnStart;
  int32_t mPitchRate;
  int32_t mSpinInput;      // signed half turns still to do
  int32_t mJumpCharge;     // frames
  int32_t mJumpArmed;
  int32_t mLastJumpTime;
  int32_t mJumpCount;
  int32_t mPartialJumps;
  int32_t mJumpSpeed;
  int32_t mWallie;
  int32_t mNollieStance;
  int32_t mDontStickTimer;
  int32_t mRailRecatchLock;
  int32_t mGrinding;
  int32_t mLastWallRideTime;
  int32_t mGrindReleaseFrames;  // frames since the grind button was released
  int32_t mCleanLanding;
  int32_t mSloppyLanding;
  int32_t mSidewaysLandings;
  int32_t mMidTrickLandings;
  int32_t mTrickEnded;

  int32_t mBailing;
  int32_t mSpecialFill;
  int32_t mSpecial;

  // --- gaps, combo and counters ---
  SGapSlot mGapSlots[GAP_SLOTS];
  SPendingGap mPendingGaps[2];  // 0: landed by a manual, 1: by the rail
  int32_t mComboOpen;
  int32_t mOllieCount;
  int32_t mHalfTurns;
  CGameObject* mLastHitter;
  // Level items ridden in this combo (slots reused modulo 40; the count keeps growing).
  CItem* mTrickItems[40];
  int32_t mTrickItemCount;
  // Run counters the trick tips watch: bails and landings (and mRailBails, grinds lost on
  // balance); and the graffiti steals.
  int32_t mBails;
  int32_t mLandings;
  int32_t mStealCount;

  // Looping voices: wall ride, grind, roll, wind (-1 for none).
  int32_t mVoices[4];
  int32_t mTerrain;
  int32_t mPhysicsState;
  int32_t mPrevPhysicsState;
  CVector mForward;  // facing axis, 4096 = 1.0
  CVector mSide;
  CVector mUp;

  CVector mLaunchVector;
  int16_t mSurfaceNormal[3];
  int32_t mUprightCount;
  CVector mEasedUp;
  int32_t mTurnRate;
  int32_t mLean;

  uint8_t mFlash[8];  // tint flash: current r g b, target r g b, step, queued step
  int16_t mTintMode[2];
  int32_t mBrightness;
  int32_t mBrightnessTarget;
  int32_t mChannelScale[4];  // r, g, b, ambient; 256 = 1.0
  int8_t mStickX;
  int8_t mStickY;
  SSkaterLight mLight;
  const SSkaterLight* mLightTemplate;
  int32_t mNollie[4];  // board offset, nollie stance, nollie, fakie

  int32_t mTrickHistoryCount;
  STrickHistoryEntry mTrickHistory[TRICK_HISTORY_SIZE];

  uint8_t mCollisionBytes[3];
  uint8_t mContactFlags;
  int16_t mFreeFrames;  // frames since contact flag 2 was last set
  int32_t mOwnShadow;   // the one-player shadow is on
  void* mShadowGeometry;
  void* mShadowColour;
  int32_t mShadowNormalY;  // the last kept shadow normal's y
  int32_t mSounded93;
  int32_t mSounded94;
  int32_t mRemote;

  // Scoring and the two-player games (the panel and the game modes own their meaning).
  // (the score and the points still to count into it are the panel's.)
  int32_t mPendingFlag;
  int32_t mGraffitiCount;
  int32_t mTagValue;
  int32_t mTagTimer;
  int32_t mIt;
  // Read by the view renderer.
  uint8_t mSilhouette;   // set by the skater's own update in one-player games
  uint8_t mBalanceMode;  // 3 while a manual's animation follows the balance value
  int32_t mBalance;      // the balance meter's range is 4000
  int32_t mPartOffset;   // handed to OffsetModelParts before the skater is drawn
  // Set by the level scripts.
  int32_t mScoredGap;          // a gap was awarded
  int32_t mHorseRunTimer;      // HORSE: the run timer
  int32_t mScriptSettings[2];  // set by trigger commands 163 and 177; nothing reads them
  // Career goals done in this level (the career rules count them).
  int32_t mGoalsThisLevel;

  // --- animation, display and sound (skater/skateranim.cpp) ---
  int32_t mNollieState;       // the ground state the nollie flags have been kept in
  int32_t mNollieStateFrames; // frames in it
  SMatrix mDisplayMatrix;     // matrix and position saved around drawing
  CVector mDisplayPos;
  int32_t mDisplaySaved;
  int32_t mRollTerrain;       // terrain of the playing roll voice
  int32_t mRollVolumePercent;
  int32_t mRollPitchPercent;
  int32_t mWindVolume;
  int32_t mLastPitch;
};

// The shadow records of the one-player skater.
struct SSkaterShadowGeometry {
  CVector point;
  int16_t normal[3];
  int16_t pad;
};
struct SSkaterShadowColour {
  uint8_t r, g, b, pad;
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
// The skater whose frame is running, null between frames.
extern CRuvak* GCurrentSkater;
// Lighting templates by level, and the one of the custom park.
extern const SSkaterLight GSkaterLightTemplates[3];
extern const SSkaterLight GParkLightTemplate;
// Per-level share of the ground brightness in the red, green, blue and ambient scales.
extern const int32_t GLightPercent[3][4];
// Frame of animation 46 at which a skater's bail splats, by roster row (-1 never).
extern const int8_t GSplatFrame[17];
// Part order rows of the roster (ten int32 each).
extern const int32_t GSkaterPartOrder[17][10];

// Sets a camera's mode (1 the first camera when a skater is made, 25 the upside-down bail).
void SetCameraMode(CCamera* camera, int mode);

// The trick history's hash: name bytes folded into the switch bit.
int32_t TrickHistory_Hash(const char* name, int flag);
// Stops the skater's looping voices (the end of a run).
void StopLoopingSounds(CRuvak* skater);

void Mech_PlayBailSounds(CRuvak* skater);
void Mech_LandSoundA(int terrain);
void Mech_LandSoundB(int terrain);

// 2D helpers of the ground lighting (x and z).
int Line2D_SignedDistance(int px, int pz, int ax, int az, int bx, int bz);
// Intersection of a1-a2 with b1-b2: point = a1 + (a2 - a1) x numerator / denominator. Parallel
// lines give b1, numerator 0, denominator 1 and log "Zero\n".
void Line2D_Intersect(const int a1[2], const int a2[2], const int b1[2], const int b2[2], int point[2],
                      int64_t* numerator, int64_t* denominator);
