/*
 * Runs a skater's life in the level: building and tearing down the object, one update per frame,
 * and the helpers for stats, trick history, splats, lighting, shadow, splash, tint and sounds. The
 * frame update either hands the skater to the replay player and stops there, or records the state,
 * reads the stick, runs physics and then derives splash, pickups, shadow and landing sounds from
 * the new position. Brightness flows from the ground face through the channel scales into a
 * private copy of the level's light. Positions are fixed point with 4096 to the unit, and y grows
 * downwards, so a surface facing up has a negative y normal.
 */
#include "skater/ruvak.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Pc/geom.h"
#include "Pc/log.h"
#include "Pc/qvstub.h"
#include "core/gamemain.h"
#include "core/memory.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "core/spool.h"
#include "core/util.h"
#include "frontend/front.h"
#include "frontend/horsescreens.h"
#include "frontend/leveltable.h"
#include "modes/career.h"
#include "modes/netgame.h"
#include "modes/tag.h"
#include "objects/bit.h"
#include "objects/camera.h"
#include "objects/powerup.h"
#include "objects/spark.h"
#include "objects/trigger.h"
#include "parkeditor/editorglobal.h"
#include "render/hierarchy.h"
#include "render/m3dcolij.h"
#include "render/m3dzone.h"
#include "render/model.h"
#include "skater/physics.h"
#include "skater/skateranim.h"
#include "skater/skatermanager.h"
#include "skater/video.h"

// Raised in the constructor and lowered in the destructor; the constructor also picks the pad from
// it.
int RuvakCount;
// Set while a skater's update runs and null again afterwards, so code called from the update can
// find its skater.
CRuvak* pCurrentSkater;

// One block per level: light from above and in front, neutral colour, a dim grey ambient.
const SSkaterLight GSkaterLightTemplates[3] = {
    {{{0, -4096, 0}, {0, 0, -4096}, {0, 0, 0}}, {{3072, 1024, 0}, {3072, 1024, 0}, {3072, 1024, 0}}, {1024, 1024, 1024}},
    {{{0, -4096, 0}, {0, 0, -4096}, {0, 0, 0}}, {{3072, 1024, 0}, {3072, 1024, 0}, {3072, 1024, 0}}, {1024, 1024, 1024}},
    {{{0, -4096, 0}, {0, 0, -4096}, {0, 0, 0}}, {{3072, 1024, 0}, {3072, 1024, 0}, {3072, 1024, 0}}, {1024, 1024, 1024}},
};
const SSkaterLight GParkLightTemplate = {
    {{0, -4096, 0}, {0, 0, -4096}, {0, 0, 0}}, {{3072, 1024, 0}, {3072, 1024, 0}, {3072, 1024, 0}}, {1024, 1024, 1024}};

// One row per level: the percentage of the brightness change that reaches red, green, blue and
// ambient. With brightness 356 (100 over neutral) row 0 gives the scales 331, 316, 356 and 266.
const int32_t GLightPercent[3][4] = {{75, 60, 100, 10}, {25, 80, 100, 25}, {100, 0, 0, 10}};

const int8_t GSplatFrame[17] = {19, -1, 17, 17, 17, 17, 17, 17, 17, 17, 17, 0, 0, 0, 0, 0, 0};

// Every roster row draws its parts in the animation's own order.
const int32_t GSkaterPartOrder[17][10] = {};

namespace {

// Percentage of the switch-riding loss that each stat feels; 100 takes the whole loss, 20 a fifth
// of it.
constexpr int kSwitchWeight[NUM_STATS] = {50, 50, 100, 20, 50, 100, 100, 100, 100, 100};
// GetStat adds only 30 percent of these, so an entry of 100 is worth 30 points.
constexpr int kSpecialBonus[NUM_STATS] = {30, 10, 100, 50, 10, 100, 100, 100, 100, 100};
// Caps applied before the switch loss and the kid bonus; the kid bonus has its own caps below.
constexpr int kMax[NUM_STATS] = {100, 100, 130, 110, 100, 130, 100, 130, 130, 130};
constexpr int kKidAdd[NUM_STATS] = {100, 30, 0, 0, 0, 60, 100, 50, 50, 50};
constexpr int kKidMax[NUM_STATS] = {100, 100, 130, 110, 100, 160, 100, 130, 130, 130};

constexpr int kGameCareer = 1;
constexpr int kGameTrickAttack = 5;
constexpr int kGameHorse = 7;
constexpr int kGameGraffiti = 8;
constexpr int kGameTag = 9;

const SSkaterProfile& Profile(int row) {
  // A row outside the table falls back to row 0, so callers may pass an unchecked skater id.
  return GSkaterProfiles[row >= 0 && row < GSkaterProfileCount ? row : 0];
}


// World position of a hook point of the skater's model. The skater's animated parts are not
// posed in the world yet, so every hook sits at the skater's position.
void HookPosition(CRuvak* skater, int, CVector* out) {
  *out = CVector{skater->mPos[0], skater->mPos[1], skater->mPos[2]};
}

// A ripple ring on the water surface: made by the level's expanding rings once they exist.
void SpawnSplashRing(const CVector&, int, int, int, int, int) {}

int PopCount(uint32_t v) {
  int n = 0;
  // Each pass clears the lowest set bit, so the loop runs once per set bit: binary 1011 takes
  // three passes.
  for (; v; v &= v - 1) n++;
  return n;
}

}  // namespace

void SetCameraMode(CCamera* camera, int mode) {
  if (camera) camera->mMode = mode;
}

// --- construction and destruction ---

CRuvak::CRuvak() : mPanel(this) {
  mSpeed = 0x10000;
  mGravityPercent = 100;

  if (GGameType == kGameCareer && GLevel >= 0 && GLevel < LEVEL_TABLE_ROWS && GLevelTable[GLevel].competition)
    mEndOfRunTime = 3630;
  else if (GGameType == kGameHorse)
    mEndOfRunTime = 630;
  else
    mEndOfRunTime = 7230;
  // These modes replace the length chosen above with the configured time limit, so this test has
  // to come second.
  if (GGameType == kGameTrickAttack || GGameType == kGameGraffiti || GGameType == kGameTag)
    mEndOfRunTime = GTimeLimit;

  mRenderFlags |= ITEM_ANIMATED;
  // 4096 is full size; 2900 draws the skater at about 71 percent.
  const int16_t scale = GCheatKidMode ? 2900 : 4096;
  for (int16_t& s : mScale) s = scale;

  // -1 marks a slot with no voice, the same value StopLoopingSounds leaves behind.
  for (int32_t& v : mVoices) v = -1;
  mTopSpeed = SKATER_START_TOP_SPEED;
  mDrawMode |= SKATER_FLAG_SET;

  ClearTrickHistory();
  // The starting matrix is minus identity, which agrees with the surface normal of -4096 in y set
  // below.
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) mOrientation.m[i][j] = static_cast<int16_t>(i == j ? -4096 : 0);
  mSurfaceNormal[0] = 0;
  mSurfaceNormal[1] = -4096;
  mSurfaceNormal[2] = 0;
  // Must follow the matrix fill and precede the copy of mUp, so that the axes, the previous matrix
  // and the eased up vector all start from the same orientation.
  AxesFromMatrix();
  memcpy(mPrevMatrix, mOrientation.m, sizeof(mPrevMatrix));
  mEasedUp = mUp;
  for (CVector* v : {&mGravity, &mLaunchVector}) *v = CVector{0, 0, 0};
  for (SPendingGap& g : mPendingGaps) g.gap = -1;

  ObjectList_Insert(this, &MechList);
  RuvakCount++;
  QASSERT(RuvakCount < 3, "3 or more CRuvaks");

  // The count already includes this skater, so the first one built gets pad 0 and the second pad
  // 1.
  mPad = RuvakCount == 1 ? &Pads[0] : &Pads[1];
  mStateFlags &= static_cast<uint16_t>(~OBJ_SUSPENDABLE);
  mCollisionBytes[0] = 5;
  mCollisionBytes[1] = 1;
  mCollisionBytes[2] = 5;

  if (CustomParkLevel)
    mLightTemplate = &GParkLightTemplate;
  else
    mLightTemplate = &GSkaterLightTemplates[GLevel >= 0 && GLevel < 3 ? GLevel : 0];
  // The skater lights itself from its own copy, so scaling it leaves the shared template
  // untouched.
  mLight = *mLightTemplate;
  mLighting = &mLight;
  // 256 is neutral: the scales are applied with a shift of 8, so 256 leaves a colour unchanged.
  mBrightness = mBrightnessTarget = 256;
  for (int32_t& c : mChannelScale) c = 256;

  if (GNumPlayers == 2) {
    EnableShadow();
  } else {
    // The single-player shadow is made of two blocks owned by this object, which the destructor
    // frees.
    mOwnShadow = 1;
    auto* geometry = static_cast<SSkaterShadowGeometry*>(Mem_Alloc(sizeof(SSkaterShadowGeometry), 0, 1, nullptr));
    memset(geometry, 0, sizeof(*geometry));
    geometry->normal[1] = -4096;
    auto* colour = static_cast<SSkaterShadowColour*>(Mem_Alloc(sizeof(SSkaterShadowColour), 0, 1, nullptr));
    *colour = SSkaterShadowColour{128, 128, 128, 0};
    mShadowGeometry = geometry;
    mShadowColour = colour;
  }

  // The cast gives null for an empty list or another kind of camera, and then nothing is changed.
  if (auto* camera = dynamic_cast<CCamera*>(CameraList)) SetCameraMode(camera, CAM_MODE_FOLLOW);
}

CRuvak::~CRuvak() {
  // Comes first because the voice numbers live in this object and are lost with it.
  StopLoopingSounds(this);
  if (mShadowGeometry) Mem_Free(mShadowGeometry);
  if (mShadowColour) Mem_Free(mShadowColour);
  mShadowGeometry = mShadowColour = nullptr;
  ObjectList_Unlink(this, &MechList);
  RuvakCount--;
  // The game's skater table never keeps a deleted skater.
  for (CRuvak*& s : GSkaters)
    if (s == this) s = nullptr;
  // Clears the global so that nothing reaches the deleted skater through it.
  if (pCurrentSkater == this) pCurrentSkater = nullptr;
}

void StopLoopingSounds(CRuvak* skater) {
  // Every looping voice: none may outlive its skater.
  for (int32_t& voice : skater->mVoices) {
    SFX_Stop(voice);
    // Forgetting the number keeps a second call from stopping a voice that has since been given to
    // another sound.
    voice = -1;
  }
}

void CRuvak::SetModel(const char* modelName) {
  SetPSX(modelName);
  // An id outside the 17 rows uses row 0 rather than reading past the table.
  const int row = mSkaterId >= 0 && mSkaterId < 17 ? mSkaterId : 0;
  M3dUtils_SetPartOrderTable(this, GSkaterPartOrder[row]);
}

// --- virtual operations ---

void CRuvak::ReleaseDisplay() {}

int CRuvak::Kill() {
  const int was = CGameObject::Kill();
  // Flags are added only when the base call returns zero; otherwise they stay as they are.
  if (!was) mRenderFlags |= 0x41;
  return was;
}

int CRuvak::Hit(int, const CVector&, CGameObject*) { return 1; }

void CRuvak::AdjustMatrix() {
  if (!mLightTemplate) return;
  // Starting again from the template keeps repeated calls from compounding the scale.
  mLight = *mLightTemplate;
  for (int i = 0; i < 9; i++) {
    // i / 3 picks the row and i % 3 the colour channel. A template value of 3072 with scale 331
    // becomes 3072 * 331 >> 8 = 3972.
    int16_t& c = mLight.colour[i / 3][i % 3];
    c = static_cast<int16_t>((c * mChannelScale[i % 3]) >> 8);
  }
  for (int32_t& a : mLight.ambient) a = (a * mChannelScale[3]) >> 8;
}

void CRuvak::AI() {
  if (GamePaused) return;
  mRemote = NETGAME_IsRemoteSkater(this) ? 1 : 0;

  auto* firstCamera = dynamic_cast<CCamera*>(CameraList);
  if (firstCamera && firstCamera->InHeatIntro()) {
    // Pushed ahead on every frame of the intro, so the run still has its full 3630 ticks when the
    // intro ends. The return also skips physics and replay.
    mEndOfRunTime = GGameClock + 3630;
    return;
  }

  pCurrentSkater = this;
  // The locks hold the clock value at which they were set, with 0 meaning none; they lapse once
  // more than 10 ticks have passed.
  if (mJumpLock && GGameClock - mJumpLock > 10) mJumpLock = 0;
  if (mGrindLock && GGameClock - mGrindLock > 10) mGrindLock = 0;

  const int player = mPlayer == 1 ? 1 : 0;
  if (GVInfo[player].VMode == 1 || GVInfo[player].VMode == 2) {
    QASSERT(GVInfo[player].pBlockStart, "GVInfo? has NULL pBlockStart");
    if (GVInfo[player].VMode == 1) {
      // The recorded pose has to include the display rotation, while physics below must see the
      // matrix without it, hence the apply and undo around the call. Recording precedes physics,
      // so it stores the state the skater brings into this frame.
      ApplyDisplayRotation(this);
      Video_RecordTick(this);
      UndoDisplayRotation(this);
    } else {
      Video_PlaybackFrame(this);
      // This early exit has to clear the global too. Playback supplies the state, so stick,
      // physics and pickups are skipped.
      pCurrentSkater = nullptr;
      return;
    }
  }

  mTint = 0x404040;  // grey 64, 64, 64
  ReadStick();

  if (mRemote)
    NETGAME_UpdateRemoteSkater(this);
  else
    MainPhysicsLoop(this);

  UpdateSplash();
  // Counts the updates in a row without contact bit 2; a single update with the bit starts it
  // again from zero.
  if (mContactFlags & 2)
    mFreeFrames = 0;
  else
    mFreeFrames = static_cast<int16_t>(mFreeFrames + 1);

  // The searches below test the whole path from mOldPos to here, so a fast skater cannot jump over
  // a thin object between two frames.
  CVector here{mPos[0], mPos[1], mPos[2]};
  CVector hit;
  if (CGameObject* baddy = M3dColij_FindObjectOnLine(mOldPos, here, &hit, BaddyList, nullptr, 4096)) {
    (void)baddy;  // the level object reacts through its own update
    NETGAME_NoteItemHit(this);
  }
  if (CGameObject* pickup = M3dColij_FindObjectOnLine(mOldPos, here, &hit, PowerUpList, nullptr, 4096)) {
    static_cast<CPowerUp*>(pickup)->PickUp(this);
    NETGAME_NoteItemHit(this);
  }

  // The full line query runs only off the ground or after a height change of more than 64 position
  // units. Otherwise the shadow just follows in x and z, keeping its last height and normal.
  if (mPhysicsState != PHYS_GROUND || std::abs(mPos[1] - mShadowHeight) > 64) {
    mShadowHeight = mPos[1];
    UpdateShadowProbe();
  } else if (mShadowGeometry) {
    auto* g = static_cast<SSkaterShadowGeometry*>(mShadowGeometry);
    g->point.x = mPos[0];
    g->point.z = mPos[2];
  }

  if (mFrame < 0) mFrame = 0;

  if (mAnim == 93) {
    // The flag makes the sound play once, on the first update past frame 15, and is re-armed only
    // when another animation is current.
    if (!mSounded93 && mFrame > 15) {
      mSounded93 = 1;
      Mech_LandSoundA(mTerrain);
    }
  } else {
    mSounded93 = 0;
  }
  if (mAnim == 94) {
    if (!mSounded94 && mFrame > 15) {
      mSounded94 = 1;
      Mech_LandSoundB(mTerrain);
    }
  } else {
    mSounded94 = 0;
  }

  pCurrentSkater = nullptr;
}

// --- stats ---

bool CRuvak::RidesSwitch() const {
  // A skater rides switch when the current stance differs from the one in the profile.
  const bool natural = Profile(mSkaterId).stance == 0;
  return natural ? !IsStance() : IsStance();
}

int CRuvak::GetStat(int index) {
  QASSERT(index >= 0 && index <= 10, "Illegal Stat index %d\n", index);
  // The assert reports a bad index; this check keeps it from reaching the tables.
  if (index < 0 || index >= NUM_STATS) return 0;

  int value;
  // Outside two-player games the stat comes from career progress and the board. With two players
  // it comes from the profile and handicap, with a floor of 30: profile 5 and handicap 0 give (5 +
  // 0 + 2) * 10 = 70.
  if (GNumPlayers != 2) {
    value = mBoardBonus[index] + 10 * Career_GetProgress(mSkaterId)->stats[index];
  } else {
    const int player = mPlayer == 1 ? 1 : 0;
    value = (Profile(mSkaterId).stats[index] + GCareerHandicap[player] + 2) * 10;
    if (value < 30) value = 30;
  }
  // Replaces the base value, but the special bonus, cap and switch loss still apply on top.
  if (GCheatStatOverride) value = 10 * GCheatStatOverride;
  if (mSpecial >= 4096 || GCheatAlwaysSpecial) value += kSpecialBonus[index] * 30 / 100;
  if (value > kMax[index]) value = kMax[index];

  if (index != STAT_SWITCH) {
    if (RidesSwitch()) {
      // The recursion is one level deep, because the switch stat itself does not enter this
      // branch.
      const int switchStat = GetStat(STAT_SWITCH);
      // A switch stat of 100 costs nothing. With value 80, switch stat 60 and weight 50, the full
      // result would be 80 * 160 * 50 / 10000 = 64; half of the loss of 16 is taken, leaving 72.
      value += kSwitchWeight[index] * (value * (switchStat + 100) * 50 / 10000 - value) / 100;
    }
    if (GCheatKidMode) {
      // Added after the ordinary cap and the switch loss, so kid mode can exceed kMax up to its
      // own limit.
      value += kKidAdd[index];
      if (value > kKidMax[index]) value = kKidMax[index];
    }
  } else if (value > 100 || GCheatKidMode) {
    // The switch stat is held at 100, the point where the formula above takes nothing away; beyond
    // it riding switch would raise the stats.
    value = 100;
  }

  if (GGameType == kGameTag) value = Tag_StatMod(this, index, value);
  // Overrides everything computed above, including the caps.
  if (Career_IsCheatOn(CHEAT_SIM) && index == STAT_SPIN) return 250;
  return value;
}

void CRuvak::SetupBoardStats() {
  mBoardWeight = mBoardSpeed = mBoardDurability = 1;
  mBoardTurning = static_cast<int8_t>(GCareerTruckTightness[mPlayer == 1 ? 1 : 0]);
  // The deck is chosen by how many of the low 20 ownership bits are set, not by which ones. With
  // no deck the values of 1 set above remain.
  const int n = PopCount(Career_GetProgress(mSkaterId)->decksOwned & 0xFFFFF);
  if (const SSkaterDeck* deck = Skater_GetDeck(mSkaterId, n)) {
    mBoardWeight = static_cast<int8_t>(deck->weight);
    mBoardSpeed = static_cast<int8_t>(deck->speed);
    mBoardDurability = static_cast<int8_t>(deck->durability);
  }
  Log_Printf("Durability = %d\nSpeed = %d\nWeight = %d\nTurning = %d\n", mBoardDurability, mBoardSpeed,
             mBoardWeight, mBoardTurning);
  // The bonuses are built with additions, so they must start at zero each time the board is set
  // up.
  memset(mBoardBonus, 0, sizeof(mBoardBonus));
  // Levels above 1 alternate between two stats: board speed 4 gives 20 points of speed and 10 of
  // air.
  if (mBoardSpeed > 1) mBoardBonus[STAT_SPEED] += 10;
  if (mBoardSpeed > 2) mBoardBonus[STAT_AIR] += 10;
  if (mBoardSpeed > 3) mBoardBonus[STAT_SPEED] += 10;
  if (mBoardSpeed > 4) mBoardBonus[STAT_AIR] += 10;
  if (mBoardWeight > 1) mBoardBonus[STAT_OLLIE] += 10;
  if (mBoardWeight > 2) mBoardBonus[STAT_HANGTIME] += 10;
  if (mBoardWeight > 3) mBoardBonus[STAT_OLLIE] += 10;
  if (mBoardWeight > 4) mBoardBonus[STAT_HANGTIME] += 10;
  // Each durability level above 1 adds 5 points: level 4 gives (40 - 10) / 2 = 15, level 1 gives
  // 0.
  if (mBoardDurability > 0)
    mBoardBonus[STAT_LANDING] = static_cast<int16_t>(mBoardBonus[STAT_LANDING] + (10 * mBoardDurability - 10) / 2);
}

// --- trick history ---

int32_t TrickHistory_Hash(const char* name, int flag) {
  // The flag seeds the hash, so one name has separate entries with and without it: "A" hashes to
  // 65 with flag 0 and to 67 with flag 1. Each step rotates left by one bit and mixes in a byte; a
  // null name gives just the flag.
  uint32_t h = static_cast<uint32_t>(flag & 1);
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); p && *p; p++)
    h = *p ^ ((h << 1) | (h >> 31));
  return static_cast<int32_t>(h);
}

int CRuvak::FindTrickHistory(const char* name, int flag) {
  const int32_t hash = TrickHistory_Hash(name, flag);
  // Only hashes are stored, so equality of hashes is taken as equality of trick and flag.
  for (int i = 0; i < mTrickHistoryCount; i++)
    if (mTrickHistory[i].hash == hash) return i;
  return -1;
}

int CRuvak::GetTrickHistoryCount(const char* name, int flag) {
  const int i = FindTrickHistory(name, flag);
  return i < 0 ? 0 : mTrickHistory[i].count;
}

int CRuvak::AddTrickHistory(const char* name, int flag) {
  int i = FindTrickHistory(name, flag);
  if (i < 0) {
    if (mTrickHistoryCount < TRICK_HISTORY_SIZE) {
      i = mTrickHistoryCount++;
    } else {
      QASSERT(0, "History buffer overflow");
      // A full table reuses the first entry, whose old trick and count are overwritten below.
      i = 0;
    }
    mTrickHistory[i].hash = TrickHistory_Hash(name, flag);
    mTrickHistory[i].count = 0;
  }
  return ++mTrickHistory[i].count;
}

void CRuvak::RemoveTrickHistory(const char* name, int flag) {
  const int i = FindTrickHistory(name, flag);
  if (i < 0) {
    QASSERT(0, "Error removing %s, not in history", name ? name : "");
    return;
  }
  if (mTrickHistory[i].count == 0) {
    QASSERT(0, "Zero count in removal of %d", i);
    return;
  }
  // The entry stays in the table at count zero, so the positions of the others do not move and a
  // later add finds it again.
  mTrickHistory[i].count--;
}

// Old entries stay in memory but are not searched, and AddTrickHistory rewrites hash and count
// when it takes a slot.
void CRuvak::ClearTrickHistory() { mTrickHistoryCount = 0; }

// --- splats ---

void CRuvak::QueueSplat(int kind, int count) {
  // Only one request is held; a second one before SpawnSplats runs replaces the first.
  mSplatPending = 1;
  mSplatKind = kind;
  mSplatCount = count;
}

void CRuvak::SpawnSplats() {
  if (!mSplatPending) return;
  // The request is used up and recorded even if the bit limit below then prevents any sparks.
  mSplatPending = 0;
  Video_RecordSplat(this, mSplatKind);
  if (NumBits >= 250) return;

  CVector hook{mPos[0], mPos[1], mPos[2]};
  HookPosition(this, mSplatKind == 1 ? 0 : 15, &hook);

  SCollisionLine line{};
  // Searches from 40 units above the hook to 800 below it, so a floor slightly above the hook is
  // still found.
  line.start = CVector{hook.x, hook.y - 40 * 4096, hook.z};
  line.end = CVector{hook.x, hook.y + 800 * 4096, hook.z};
  M3dColij_InitLine(&line);
  M3dZone_QueryLine(&line, 0);
  // Subtracting 4 units lifts the floor a little above the surface; with no hit the hook's own
  // height serves.
  const int32_t floor = (line.hitItem ? line.hitPoint.y : hook.y) - 4 * 4096;

  Bit_SetEmitDirection(CShortVector{-1024, 0, 0});
  Bit_SetEmitSpread(mSplatKind == 1 ? CShortVector{1600, 1600, 0} : CShortVector{1200, 800, 0});
  Bit_SetSparkStartRGB(72, 0, 0);
  // The sparks fade from the start colour to black over about their 50 frames of life.
  Bit_SetSparkColourStep(1, 0, 0);
  SparkSemiTrans = 0;
  for (int i = 0; i < mSplatCount && i < 250 - NumBits; i++) {
    // Stops early when memory runs low, leaving the splat with fewer sparks.
    if (Mem_GetFreeBytes(1) < 10000) break;
    Bit_SetSparkSize((i & 1) + 1);
    const CVector at{hook.x, hook.y - 30 * 4096, hook.z};
    CSpark* spark = new CSpark(at, (i >> 2) + 14, i * 256 + 10240, (i & 7) + 50);
    // The skater's motion is added to each spark's own velocity, so the splat travels with the
    // skater.
    spark->mVel += mVelocity;
    spark->mFloor = floor;
  }
  // The emit settings are global, so transparency and colour step are set back for the next user.
  SparkSemiTrans = 1;
  Bit_SetSparkColourStep(4, 4, 4);
}

// --- lighting ---

int Line2D_SignedDistance(int px, int pz, int ax, int az, int bx, int bz) {
  // Cross product divided by the line's length; the sign tells the side. For the line (0,0) to
  // (10,0), point (3,4) gives 4 and (3,-4) gives -4. The squared length is capped to fit the
  // 32-bit root.
  const int64_t dx = int64_t{bx} - ax, dz = int64_t{bz} - az;
  const int64_t length = Geom_SquareRoot(static_cast<int32_t>(std::min<int64_t>(dx * dx + dz * dz, INT32_MAX)));
  if (length == 0) return 0;
  return static_cast<int>((dx * (int64_t{pz} - az) - dz * (int64_t{px} - ax)) / length);
}

void Line2D_Intersect(const int a1[2], const int a2[2], const int b1[2], const int b2[2], int point[2],
                      int64_t* numerator, int64_t* denominator) {
  const int64_t ax = int64_t{a2[0]} - a1[0], az = int64_t{a2[1]} - a1[1];
  const int64_t bx = int64_t{b2[0]} - b1[0], bz = int64_t{b2[1]} - b1[1];
  const int64_t den = ax * bz - az * bx;
  // Parallel lines or a zero-length one have no single crossing. The start of the second line with
  // the fraction 0/1 lets callers divide without a check.
  if (den == 0) {
    Log_Printf("Zero\n");
    point[0] = b1[0];
    point[1] = b1[1];
    *numerator = 0;
    *denominator = 1;
    return;
  }
  // The parameter along the second line: b1 + (b2 - b1) x num / den.
  const int64_t num = ax * (int64_t{a1[1]} - b1[1]) - az * (int64_t{a1[0]} - b1[0]);
  // Both lines count as endless. For (0,0)-(10,10) and (10,0)-(0,10), num is 100 and den 200, so
  // the crossing is halfway along the second line at (5,5).
  point[0] = static_cast<int>(b1[0] + bx * num / den);
  point[1] = static_cast<int>(b1[1] + bz * num / den);
  *numerator = num;
  *denominator = den;
}

namespace {

int Mean(uint32_t rgb) { return static_cast<int>((rgb & 0xFF) + ((rgb >> 8) & 0xFF) + ((rgb >> 16) & 0xFF)) / 3; }

// The brightness of the ground face at the hit point, interpolated across the face from its
// vertex colours; a face of one colour gives that colour's brightness.
int FaceBrightness(SModelFace* face, const CVector& hitPoint, CItem* item) {
  const uint16_t flags = face->Flags();
  // Without vertex colours the face bytes are the colour itself; with them they are indexes into
  // the region's colour table. The fallbacks below average the bytes when the model, table or a
  // vertex is missing.
  if (!(flags & MFF_VERTEXCOLOURS) || !item) {
    return (face->colour[0] + face->colour[1] + face->colour[2]) / 3;
  }
  SModel* model = Spool_GetItemModel(item);
  const uint32_t* table = item->mRegion < MAXPSXS ? Regions[item->mRegion].colourTable : nullptr;
  if (!model || !table) return (face->colour[0] + face->colour[1] + face->colour[2]) / 3;
  const int n = (flags & MFF_TRIANGLE) ? 3 : 4;
  int v[4][2];
  int b[4];
  for (int k = 0; k < n; k++) {
    const int index = face->vertex[k];
    if (index >= model->vertexCount) return (face->colour[0] + face->colour[1] + face->colour[2]) / 3;
    const SModelVertex& p = model->Vertices()[index];
    // Vertices are in whole units relative to the item, so its fixed-point position is shifted
    // down before adding. Only x and z matter, as the face is treated as seen from above.
    v[k][0] = p.x + (item->mPos[0] >> 12);
    v[k][1] = p.z + (item->mPos[2] >> 12);
    b[k] = Mean(table[face->colour[k]]);
  }
  const int p[2] = {hitPoint.x >> 12, hitPoint.z >> 12};
  // The edge opposite the first vertex that the line from it through the point crosses: a
  // quad's side is chosen by the side of its diagonal the point lies on.
  int e1 = 1, e2 = 2;
  if (n == 4 && Line2D_SignedDistance(p[0], p[1], v[0][0], v[0][1], v[2][0], v[2][1]) *
                        Line2D_SignedDistance(v[3][0], v[3][1], v[0][0], v[0][1], v[2][0], v[2][1]) > 0) {
    e1 = 2;
    e2 = 3;
  }
  int q[2];
  int64_t num, den;
  Line2D_Intersect(v[0], p, v[e1], v[e2], q, &num, &den);
  // First the brightness where the line meets the far edge, then a blend from the first vertex out
  // to it. With 100 at the vertex, 40 and 80 on the edge and both fractions one half, bq is 60 and
  // the result 80.
  const int bq = static_cast<int>(b[e1] + (b[e2] - b[e1]) * num / den);
  const int64_t dq = (int64_t{q[0]} - v[0][0]) * (int64_t{q[0]} - v[0][0]) +
                     (int64_t{q[1]} - v[0][1]) * (int64_t{q[1]} - v[0][1]);
  const int64_t dp = (int64_t{p[0]} - v[0][0]) * (int64_t{p[0]} - v[0][0]) +
                     (int64_t{p[1]} - v[0][1]) * (int64_t{p[1]} - v[0][1]);
  const int32_t lq = Geom_SquareRoot(static_cast<int32_t>(std::min<int64_t>(dq, INT32_MAX)));
  const int32_t lp = Geom_SquareRoot(static_cast<int32_t>(std::min<int64_t>(dp, INT32_MAX)));
  // The crossing coincides with the first vertex, so there is no length to divide by.
  if (lq == 0) return b[0];
  // Limiting lp to lq keeps a point just outside the face from going beyond the edge's brightness.
  int g = b[0] + (bq - b[0]) * std::min(lp, lq) / lq;
  return g < 0 ? 0 : g;
}

}  // namespace

void CRuvak::UpdateLighting(const SCollisionLine& ground) {
  // With no ground face the last brightness and light stay in force.
  if (!ground.hitFace) return;
  // Doubling puts a mid-grey face of 128 at the neutral 256. On vert, darker faces are raised to
  // neutral.
  int target = 2 * FaceBrightness(ground.hitFace, ground.hitPoint, ground.hitItem);
  if (mPhysicsState == PHYS_VERT && target < 255) target = 256;
  mBrightnessTarget = target;
  // Moves at most 40 per call, so light changes ease in: from 256 to a target of 356 it goes 296,
  // 336, 356.
  int d = target - mBrightness;
  if (d > 40) d = 40;
  if (d < -40) d = -40;
  mBrightness += d;

  const int over = mBrightness - 256;
  if (CustomParkLevel) {
    // In a custom park the colours follow brightness fully and the ambient by a quarter: 356 gives
    // 281.
    mChannelScale[0] = mChannelScale[1] = mChannelScale[2] = mBrightness;
    mChannelScale[3] = over * 25 / 100 + 256;
  } else {
    const int32_t* percent = GLightPercent[GLevel >= 0 && GLevel < 3 ? GLevel : 0];
    for (int i = 0; i < 4; i++) mChannelScale[i] = over * percent[i] / 100 + 256;
  }
  // Has to come last, since it builds the light from the scales just set.
  AdjustMatrix();
}

// --- shadow, splash, turning ---

void CRuvak::UpdateShadowProbe() {
  bool counts = false;
  SCollisionLine line{};
  // No probe is made on a rail, in a handplant or in the air within 6 ticks of a grind; counts
  // then stays false, as if no ground were found.
  if (mPhysicsState != PHYS_RAIL && mPhysicsState != PHYS_HANDPLANT &&
      !(mPhysicsState == PHYS_AIR && mLastGrindTime && GGameClock - mLastGrindTime <= 6)) {
    line.start = CVector{mPos[0], mPos[1], mPos[2]};
    line.end = CVector{mPos[0], mPos[1] + 4000 * 4096, mPos[2]};
    M3dColij_InitLine(&line);
    M3dZone_QueryLine(&line, 0);
    if (line.hitItem) {
      int limit;
      switch (mPhysicsState) {
        case PHYS_GROUND: limit = -1000; break;
        case PHYS_VERT: limit = -500; break;
        // In the air a surface whose normal y differs from the last accepted one by more than 1000
        // gets the limit -4096, which a unit normal cannot go below. After flat ground at -4096, a
        // slope of -3000 is therefore refused.
        case PHYS_AIR: limit = std::abs(line.hitNormal[1] - mShadowNormalY) <= 1000 ? -1500 : -4096; break;
        default: limit = -1000; break;
      }
      counts = line.hitNormal[1] < limit;
    }
  }
  // The last ground point and normal are kept. Only the single-player shadow is switched off.
  if (!counts) {
    if (GNumPlayers != 2) mOwnShadow = 0;
    return;
  }
  mShadowNormalY = line.hitNormal[1];
  mGroundPoint = line.hitPoint;
  for (int i = 0; i < 3; i++) (&mGroundNormal.x)[i] = line.hitNormal[i];
  if (auto* g = static_cast<SSkaterShadowGeometry*>(mShadowGeometry)) {
    g->point = line.hitPoint;
    for (int i = 0; i < 3; i++) g->normal[i] = line.hitNormal[i];
  }
  if (GNumPlayers != 2) {
    mOwnShadow = 1;
    if (auto* c = static_cast<SSkaterShadowColour*>(mShadowColour)) {
      // The value falls with distance: 300 gives 128 and 2300 gives 64.
      int shade = (4300 - line.hitDistance) * 128 / 4000;
      if (shade < 0) shade = 0;
      if (shade > 255) shade = 255;
      c->r = c->g = c->b = static_cast<uint8_t>(shade);
    }
  }
}

void CRuvak::UpdateSplash() {
  if (GNumPlayers == 2) return;
  const int32_t water = GWaterLevel[mPlayer == 1 ? 1 : 0];
  // This value stands for no water at this player's position, so the dark pass is turned off.
  if (water == 0x7FFFFFFF) {
    mRenderFlags &= static_cast<uint16_t>(~ITEM_DARK_PASS);
    return;
  }
  // 102400 is 25 units, so the skater counts as in the water from 25 units above its surface.
  if (mPos[1] + 102400 > water) {
    // The render flag also remembers that the skater is already in, so the sound plays on entry
    // only; leaving the water re-arms it.
    if (!(mRenderFlags & ITEM_DARK_PASS)) {
      mRenderFlags |= ITEM_DARK_PASS;
      SFX_Play(43, 8192, 0);
    }
    if ((GLevelFrameCount & 3) == 0) {
      const int distance = 16 + Util_Random(24);
      const int angle = Util_Random(4096);
      const CVector centre{mPos[0] + distance * Qvstub_FixedSin(angle), water,
                           mPos[2] + distance * Qvstub_FixedCos(angle)};
      const int radius = 40 + Util_Random(24);
      const int steps = 4 + Util_Random(3);
      SpawnSplashRing(centre, radius, 221, 238, 255, steps);
    }
  } else {
    mRenderFlags &= static_cast<uint16_t>(~ITEM_DARK_PASS);
  }
}

bool CRuvak::TryTurnAround() {
  if (mAnim == 34 || mTurnLock[0] || mTurnLock[1]) return false;
  // Turns only when the velocity along mForward is above 20480; slower or opposite motion leaves
  // the skater as it is.
  if (Geom_DotProduct(mForward, mVelocity) <= 20480) return false;
  // Forward and side are negated together, which is a half turn about the up axis; negating one
  // alone would mirror the skater. Matrix columns 0 and 2 change with them, and the stance bit
  // flips to match.
  mForward = -mForward;
  mSide = -mSide;
  for (int r = 0; r < 3; r++) {
    mOrientation.m[r][0] = static_cast<int16_t>(-mOrientation.m[r][0]);
    mOrientation.m[r][2] = static_cast<int16_t>(-mOrientation.m[r][2]);
  }
  mDrawMode ^= SKATER_FLAG_STANCE;
  return true;
}

void CRuvak::SetBoardPartBits() {
  // Indexes outside 0 to 31 are skipped, as they have no bit in the mask and such a shift is
  // undefined.
  for (int i : mPartIndex)
    if (i >= 0 && i < 32) mPartMask |= 1u << i;
}

void CRuvak::ClearBoardPartBits() {
  for (int i : mPartIndex)
    if (i >= 0 && i < 32) mPartMask &= ~(1u << i);
}

void CRuvak::ReadStick() {
  // Without a pad the stick keeps its previous values.
  if (!mPad) return;
  mStickY = mPad->axes[PAD_AXIS_LEFT_V];
  mStickX = mPad->axes[PAD_AXIS_LEFT_H];
  // Negating -128 gives 128, which does not fit in a signed byte, so 127 is used.
  if (GCheatLevelFlip) mStickX = static_cast<int8_t>(mStickX == -128 ? 127 : -mStickX);
}

void CRuvak::StartTintFlash(int r, int g, int b, int step, int queuedStep) {
  // In mFlash, bytes 0-2 are the current colour, 3-5 the target, 6 the step and 7 a queued step.
  // The current colour is not touched, so a new flash starts from whatever is showing.
  mFlash[3] = static_cast<uint8_t>(r);
  mFlash[4] = static_cast<uint8_t>(g);
  mFlash[5] = static_cast<uint8_t>(b);
  mFlash[6] = static_cast<uint8_t>(step);
  mFlash[7] = static_cast<uint8_t>(queuedStep);
}

void CRuvak::UpdateTintFlash() {
  const int step = mFlash[6];
  for (int i = 0; i < 3; i++) {
    int c = mFlash[i];
    const int t = mFlash[3 + i];
    // Clamped at the target so a step cannot overshoot: 250 heading for 255 with step 10 stops at
    // 255.
    if (c < t) c = std::min(c + step, t);
    else if (c > t) c = std::max(c - step, t);
    mFlash[i] = static_cast<uint8_t>(c);
  }
  // On reaching the target, a queued step starts one fade to black at that rate. With no queued
  // step the colour stays at the target.
  if (mFlash[0] == mFlash[3] && mFlash[1] == mFlash[4] && mFlash[2] == mFlash[5] && mFlash[7]) {
    mFlash[3] = mFlash[4] = mFlash[5] = 0;
    mFlash[6] = mFlash[7];
    mFlash[7] = 0;
  }
  if (mFlash[0] || mFlash[1] || mFlash[2]) {
    // The added 512 lands in bit 25, above the three colour bytes, so it does not disturb blue.
    mTint = static_cast<uint32_t>((mFlash[2] + 512) << 16 | mFlash[1] << 8 | mFlash[0]);
    mTintMode[0] = 8192;
    mTintMode[1] = 10;
  } else {
    mTint = 0;
  }
}

// --- sounds ---

void Mech_PlayBailSounds(CRuvak* skater) {
  // The terrain sound plays in addition to the general one below, and terrains not listed get only
  // the latter.
  switch (skater->mTerrain) {
    case 7: SFX_Play(53, 8192, 0); break;
    case 9: SFX_Play(40, 8192, 0); break;
    case 10: SFX_Play(342, 8192, 0); break;
    case 11: SFX_Play(343, 8192, 0); break;
    default: break;
  }
  SFX_Play(28 + Util_Random(3), 8192, 0);
}

void Mech_LandSoundA(int terrain) { SFX_Play(terrain == 12 ? 199 : 6, 8192, 0); }

void Mech_LandSoundB(int terrain) {
  int id;
  switch (terrain) {
    case 2: case 14: id = 200; break;
    case 1: case 3: case 5: case 8: id = 202; break;
    case 12: id = 203; break;
    // Terrain 6 makes no sound; unlisted terrains use the default.
    case 6: return;
    default: id = 5; break;
  }
  SFX_Play(id, 8192, 0);
}
