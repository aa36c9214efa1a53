/*
 * Runs the collectable objects of a level from creation to collection. The constructor looks the
 * kind up in a table for its model, spin and touch radius, then puts the object in PowerUpList.
 * Each AI call ages it, stops early if it is hidden or too far away, and otherwise moves it and
 * keeps its glow in place. PickUp uses the same table to decide what the skater receives, then
 * kills the object. Killing marks and hides it without deleting it.
 */
#include "objects/powerup.h"

#include "Pc/log.h"
#include "Pc/qvstub.h"
#include "core/gamemain.h"
#include "core/gameservices.h"
#include "core/sfx.h"
#include "core/spool.h"
#include "core/util.h"
#include "modes/career.h"
#include "modes/panel.h"
#include "objects/camera.h"
#include "objects/glow.h"
#include "objects/trigger.h"
#include "render/model.h"
#include "render/services.h"
#include "skater/combo.h"
#include "skater/ruvak.h"

// The career and panel services a pick-up reports to; each is skipped while it is not linked.
QV_WEAK void Career_AwardGoalOfType(int goalType);
QV_WEAK void Career_CollectMoney(int node, int amount);
QV_WEAK void Career_CollectGoalItem();
QV_WEAK int Career_GotMoney(int node);
QV_WEAK int Career_FindGoalOfType(int goalType);
// The model checksum of the current level's goal items (the first word of its goal record of
// goal type 3), 0 for none.
QV_WEAK uint32_t Career_GoalItemChecksum(int goal);

namespace {

const char* const LetterText[5] = {"S", "K", "A", "T", "E"};

// The same model as the row of kind 4. Kind 33 shows it when the level has no goal item of its
// own.
constexpr uint32_t GOAL_ITEM_FALLBACK = 0x2328A71C;

struct SPowerUpKind {
  int kind;
  uint32_t model;
  int16_t spin;
  int16_t touchRadius;
  const char* text;  // bonuses: what the skater is awarded
  int16_t points;
  int16_t flags;
  int16_t money;
  int16_t letter;    // -1 for none
  int16_t pitch;     // of the bonus sound
};

// Looked up by kind, so the order of rows is free. The letter column indexes LetterText, which is
// why kinds 5, 4, 6, 15 and 10 carry 0 to 4 and spell the word in that order. A row without text
// awards no trick.
const SPowerUpKind PowerUpKinds[] = {
    {5, 0x311D55D4, 100, 300, nullptr, 0, 0, 0, 0, 0},
    {4, 0x2328A71C, 100, 300, nullptr, 0, 0, 0, 1, 0},
    {6, 0x2EBF22CA, 100, 300, nullptr, 0, 0, 0, 2, 0},
    {15, 0x34524351, 100, 300, nullptr, 0, 0, 0, 3, 0},
    {10, 0x29B68A16, 100, 300, nullptr, 0, 0, 0, 4, 0},
    {16, 0x7C1B2C4A, 150, 500, nullptr, 0, 0, 0, -1, 0},
    {18, 0x7C1B2C4A, 150, 500, nullptr, 0, 0, 0, -1, 0},
    {21, 0x6F0F6B9F, 200, 300, "Bonus 100", -100, 2, 0, -1, 900},
    {22, 0xF6063A25, 200, 300, "Bonus 200", -200, 2, 0, -1, 1114},
    {23, 0x81010AB3, 200, 300, "Bonus 500", -500, 2, 0, -1, 1500},
    {24, 0x694ED947, 200, 300, "250 Bucks!!!", -100, 2, 250, -1, 900},
    {25, 0x260F4F80, 200, 300, "50 Bucks", -200, 2, 50, -1, 1114},
    {26, 0xCC4E141F, 200, 300, "100 Bucks!", -500, 2, 100, -1, 1500},
    {27, 0x483701E6, 200, 300, "Roll Another", -200, -2, 0, -1, 1114},
    {28, 0x608E06C7, 200, 300, "You got head - excellent", -200, 2, 0, -1, 1114},
    {29, 0x10122D2A, 200, 300, "Gotta be the shoes", -200, 2, 0, -1, 1114},
    {30, 0xC12ED64B, 200, 300, "You'll look fly in this", -200, 2, 0, -1, 1114},
    {31, 0x22908B06, 200, 300, "Change yo pants!", -200, 2, 0, -1, 1114},
    {32, 0x56891A69, 200, 300, "I'm Board", -200, 2, 0, -1, 1114},
    {33, GOAL_ITEM_FALLBACK, 100, 300, nullptr, 0, 0, 0, -1, 1114},
    {POWERUP_MEDAL_GOLD, 0x54636518, 100, 300, nullptr, 0, 0, 0, -1, 0},
    {POWERUP_MEDAL_SILVER, 0xBA6D0434, 100, 300, nullptr, 0, 0, 0, -1, 0},
    {POWERUP_MEDAL_BRONZE, 0x2364558E, 100, 300, nullptr, 0, 0, 0, -1, 0},
};

// Null for a kind without a row; callers have to test for it.
const SPowerUpKind* FindKind(int kind) {
  for (const SPowerUpKind& k : PowerUpKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

// The glow ring of a kind: spoke colours (odd and even spokes, then the spokes' own colour) or
// the colour of the first fringe, and the width's base and swing. Other kinds glow black.
struct SGlowStyle {
  int kinds[5];
  bool spokes;
  uint8_t odd[3], even[3], spoke[3], fringe[3];
  uint16_t base, swing;
};

const SGlowStyle GlowStyles[] = {
    {{4, 5, 6, 10, 15}, true, {0, 0, 96}, {0, 0, 0}, {0, 0, 0}, {}, 60, 10},
    {{16}, true, {96, 96, 0}, {64, 64, 64}, {0, 0, 0}, {}, 60, 10},
    {{18}, true, {96, 96, 0}, {64, 64, 64}, {32, 0, 0}, {}, 10, 3},
    {{21}, false, {}, {}, {}, {48, 48, 0}, 60, 10},
    {{22}, false, {}, {}, {}, {64, 32, 8}, 60, 10},
    {{23}, false, {}, {}, {}, {48, 0, 0}, 60, 10},
};

// Kind lists shorter than five are padded with zeros, so a zero entry must not count as a match;
// otherwise kind 0 would take the first padded style.
const SGlowStyle* FindGlowStyle(int kind) {
  for (const SGlowStyle& g : GlowStyles)
    for (int k : g.kinds)
      if (k == kind && k != 0) return &g;
  return nullptr;
}

bool IsLetterOrGoal(int kind) {
  return kind == 4 || kind == 5 || kind == 6 || kind == 10 || kind == 14 || kind == 15 || kind == 16;
}
bool IsLetter(int kind) { return kind == 4 || kind == 5 || kind == 6 || kind == 10 || kind == 15; }
bool IsMoney(int kind) { return kind >= 24 && kind <= 26; }

// The model of the current level's goal items, 0 when the level has none.
uint32_t GoalItemChecksum() {
  if (!Career_FindGoalOfType || !Career_GoalItemChecksum) return 0;
  const int goal = Career_FindGoalOfType(3);
  return goal < 0 ? 0 : Career_GoalItemChecksum(goal);
}

// A point of the current view camera's space (whole units) in the world (12 fraction bits).
CVector CameraPoint(int x, int y, int z) {
  // The matrix has 12 fraction bits, so the sum is shifted down to whole units before the camera
  // position is added, and the result is shifted up again. With a diagonal of 4096 and an offset
  // of 100, the sum 409600 gives back 100.
  const SViewCamera& cam = Cam_CurrentView();
  const int32_t offset[3] = {x, y, z};
  CVector out;
  int32_t* o = &out.x;
  for (int i = 0; i < 3; i++) {
    int32_t sum = 0;
    for (int j = 0; j < 3; j++) sum += cam.orientation.m[i][j] * offset[j];
    o[i] = (cam.position[i] + (sum >> 12)) << 12;
  }
  return out;
}

// Tells whether the object should not appear because its reward is already gained or does not
// belong to this game type. Money is checked by node first. In game type 1 the bits of
// GLevelGoalsDone decide for letters, kind 16 and kind 33; in other types those kinds and money
// are always refused.
bool WholeGameGained(int kind, int node) {
  if (IsMoney(kind) && Career_GotMoney && Career_GotMoney(node)) return true;
  if (GGameType == 1) {
    if (IsLetter(kind)) return (GLevelGoalsDone & 2) != 0;
    if (kind == 16) return (GLevelGoalsDone & 1) != 0;
    if (kind == 33) return (GLevelGoalsDone & 4) != 0;
    return false;
  }
  return IsLetter(kind) || kind == 16 || IsMoney(kind) || kind == 33;
}

}  // namespace

CPowerUp::CPowerUp(int kind, const CVector& position, const CVector& velocity, int flags, int life, int node) {
  mNode = static_cast<int16_t>(node);
  mKind = static_cast<uint16_t>(kind);
  mFlags = flags;
  mLife = static_cast<uint16_t>(life);
  mHome = position;
  mPos[0] = position.x;
  mPos[1] = position.y;
  mPos[2] = position.z;
  // The pop replaces the velocity passed in. 0x3C000 is 60 whole units per frame, negative because
  // y grows downwards.
  mVelocity = (flags & POWERUP_POP) ? CVector{0, -0x3C000, 0} : velocity;
  mVelocityDecay = {5, 5, 5};
  mAngularVelocity.y = 100;
  mAcceleration.y = 0x8000;
  // A random speed of 90 to 109 keeps neighbouring objects from bobbing in step.
  mBobSpeed = static_cast<uint16_t>(90 + Util_Random(20));
  mBobHeight = mBobHeightLimit = 50;
  // Free fall wins when both flags are given, and then no ground is searched for.
  if (flags & POWERUP_FREEFALL) {
    mDropping = 1;
    mFreeFall = 1;
  } else if (flags & POWERUP_DROP) {
    mDropping = 1;
    mGroundY = Util_FindGroundY(mHome, 0, 8000);
  }
  mCollisionRadius = 300;
  EnableShadow();
  mShadowFadeHeight = 300;
  // The shadow lies on level ground.
  mGroundNormal = CShortVector{0, -4096, 0};

  const SPowerUpKind* k = FindKind(kind);
  const bool medal = kind >= POWERUP_MEDAL_GOLD && kind <= POWERUP_MEDAL_BRONZE;
  SetPSX(medal ? MEDAL_MODEL_FILE : POWERUP_MODEL_FILE);
  if (!k) {
    QASSERT(0, "Bad powerup type");
  } else {
    uint32_t model = k->model;
    mAngularVelocity.y = k->spin;
    mCollisionRadius = k->touchRadius;
    // A goal item's model lives in the level's own region, so the region must change together with
    // the checksum before Spool_GetModel is called. Without one, the fallback model stays in the
    // region set by SetPSX and spins at 400 instead of 100.
    if (kind == 33) {
      const uint32_t goalModel = GoalItemChecksum();
      if (goalModel != 0) {
        mRegion = static_cast<uint8_t>(GTrackRegion);
        model = goalModel;
      } else {
        mAngularVelocity.y = 400;
      }
    }
    if (mRegion < MAXPSXS) mModel = static_cast<uint16_t>(Spool_GetModel(model, mRegion));
    mValid = 1;
  }
  // A life of 1 lets the object join the list normally and be killed by its first Age call.
  if (WholeGameGained(kind, node)) mLife = 1;
  ObjectList_Insert(this, &PowerUpList);
  if (!mValid) Hide();
}

CPowerUp::~CPowerUp() {
  ObjectList_Unlink(this, &PowerUpList);
  ReleaseDisplay();
}

// Clearing the pointer lets AI build a new glow when the object is next shown, and makes a
// repeated call delete nothing.
void CPowerUp::ReleaseDisplay() {
  FreeShadow();
  delete mGlow;
  mGlow = nullptr;
}

// Returns 1 if the object was already dead, 0 if this call killed it.
int CPowerUp::Kill() {
  const int was = IsDead() ? 1 : 0;
  if (!was) {
    mStateFlags |= OBJ_DEAD;
    Hide();
  }
  return was;
}

void CPowerUp::SetRise(int accelerationY, int decayShiftY) {
  mAcceleration.y = accelerationY;
  mVelocityDecay.y = static_cast<int8_t>(decayShiftY);
}

void CPowerUp::SetLinkNode(int node) {
  mHasLinkNode = 1;
  mLinkNode = static_cast<int16_t>(node);
}

void CPowerUp::Hide() {
  mRenderFlags |= ITEM_HIDE | ITEM_HIDE2;
  ReleaseDisplay();
}

void CPowerUp::Age() {
  mAgeFrames++;
  if (mLife == POWERUP_FOREVER) return;
  // The test keeps a life of 0 from wrapping to 65535, which would mean for ever.
  if (mLife) mLife--;
  if (mLife < 60) {
    // The bob shrinks with the remaining life: at 45 frames left a limit of 50 gives 37. Blinking
    // uses bit 2, two frames on and two off, until 30 frames remain, then bit 1, changing every
    // frame. Each hidden frame also drops the glow.
    mBobHeight = static_cast<uint16_t>(mLife * mBobHeightLimit / 60);
    const int bit = mLife > 30 ? 2 : 1;
    if (GLevelFrameCount & bit)
      mRenderFlags &= static_cast<uint16_t>(~ITEM_HIDE);
    else
      Hide();
  }
  if (mLife == 0) Kill();
}

void CPowerUp::Move() {
  int16_t* angles = mAngles;
  const int16_t* spin = &mAngularVelocity.x;
  // A time factor of 256 is normal speed. At that rate a spin of 100 turns the object once in
  // about 41 frames, and the mask keeps angles within 0 to 4095.
  for (int i = 0; i < 3; i++) angles[i] = static_cast<int16_t>((angles[i] + (spin[i] * GFrameTimeFactor >> 8)) & 4095);

  if (!mDropping) {
    mPos[0] = mHome.x;
    // The sine is scaled by 4096, so a height of 50 swings 50 whole units either side of home.
    // Home itself stays put.
    mPos[1] = mHome.y + (((Qvstub_FixedSin(mBobPhase & 4095) * mBobHeight) / 4096) << 12);
    mPos[2] = mHome.z;
    // The small negative values of mGroundY serve as a miss counter: -1 at first, one lower per
    // miss, and free fall at -5. The object does not fall while it is searching.
    mBobPhase += mBobSpeed * GFrameTimeFactor >> 8;
  } else if (!mFreeFall && mGroundY >= -4 && mGroundY <= -1) {
    // No ground found yet: look again on odd frames, and give up after four misses.
    if (GLevelFrameCount & 1) {
      const int32_t g = Util_FindGroundY(mHome, 0, 8000);
      if (g == -1) {
        mGroundY--;
        if (mGroundY <= -5) mFreeFall = 1;
      } else {
        mGroundY = g;
      }
    }
  } else {
    // Position moves by the old velocity before gravity and decay change it. After a pop, -245760
    // plus 32768 is -212992, and taking off a 32nd (shift 5) leaves -206336 for the next frame.
    mHome += mVelocity;
    const int32_t v = mVelocity.y + mAcceleration.y;
    mVelocity.y = v - (v >> mVelocityDecay.y);
    if (!mFreeFall) {
      const int32_t rest = mGroundY - mHoverHeight * 4096;
      // Landing also requires downward movement, so an object popped from ground level can rise
      // first. Once landed it bobs around its new home.
      if (mHome.y > rest && mVelocity.y > 0) {
        mHome.y = rest;
        mVelocity = CVector{0, 0, 0};
        mDropping = 0;
      }
    }
    mPos[0] = mHome.x;
    mPos[1] = mHome.y;
    mPos[2] = mHome.z;
  }

  // Comes after the bob and drop because it replaces their position with the camera point. A z
  // offset of 0 means not held.
  if (mCameraOffset[2] != 0) {
    mHome = CameraPoint(mCameraOffset[0], mCameraOffset[1], mCameraOffset[2]);
    mPos[0] = mHome.x;
    mPos[1] = mHome.y;
    mPos[2] = mHome.z;
  }

  mGroundPoint = CVector{mHome.x, mGroundY, mHome.z};
  const int32_t height = (mGroundY - mPos[1]) >> 12;
  mHeightAboveGround = static_cast<int16_t>(height);
  // The shadow shrinks with height: 128 units up gives 140 - 60 = 80. A height of exactly 0 gives
  // size 0.
  mShadowSize = static_cast<uint16_t>(height != 0 ? 140 - height * 60 / 128 : 0);
}

// Age comes first, so a limited life runs down even while the object is hidden or beyond the fog.
// Movement does not: it halts out there and resumes from the same state.
void CPowerUp::AI() {
  Age();

  if (GNumPlayers < 2) {
    if (mRenderFlags & ITEM_HIDE) return;
  } else if ((mRenderFlags & (ITEM_HIDE | ITEM_HIDE2)) == (ITEM_HIDE | ITEM_HIDE2)) {
    return;
  }
  int32_t d = static_cast<int32_t>(mSkaterDistance);
  // The stored distance is enough if it lies within the fog. Only when it does not is the second
  // skater measured, so that the object stays active near either player.
  if (GNumPlayers >= 2 && d > M3dFogEnd && MechList && Obj_Next(MechList)) {
    const CGameObject* second = Obj_Next(MechList);
    d = Util_ApproxDistance(CVector{mPos[0], mPos[1], mPos[2]},
                            CVector{second->mPos[0], second->mPos[1], second->mPos[2]});
  }
  if (d > M3dFogEnd) {
    ReleaseDisplay();
    return;
  }

  QASSERT(!(mStateFlags & OBJ_SEEDABLE), "Hey! I'm seedable!");
  Move();

  // Built on demand, since hiding or distance deletes it. Everything starts black with radius 0,
  // which is what kinds without a style keep.
  if (!mGlow) {
    mGlow = new CGlow(4, 2);
    mGlow->mFanOff = 1;
    mGlow->mProtected = 1;
    mGlow->SetCentreRGB(0, 0, 0);
    mGlow->SetSpokeRGB(0, 0, 0);
    mGlow->SetFringeRGB(1, 0, 0, 0);
    mGlow->SetRadius(0);
    if (const SGlowStyle* g = FindGlowStyle(mKind)) {
      if (g->spokes) {
        for (uint32_t i = 0; i < mGlow->mSpokeCount; i++) {
          const uint8_t* c = (i & 1) ? g->odd : g->even;
          mGlow->SetRadialRGB(static_cast<int>(i), c[0], c[1], c[2]);
        }
        mGlow->SetSpokeRGB(g->spoke[0], g->spoke[1], g->spoke[2]);
        mGlow->SetFringeRGB(1, 0, 0, 0);
      } else {
        mGlow->SetFringeRGB(0, g->fringe[0], g->fringe[1], g->fringe[2]);
      }
      mGlowWidthBase = g->base;
      mGlowWidthSwing = g->swing;
    }
  }
  QASSERT(mGlow != nullptr, "No powerup glow created");
  if (!mGlow) return;
  mGlow->SetPos(CVector{mPos[0], mPos[1], mPos[2]});
  // The width swings around its base: 60 with a swing of 10 runs from 50 to 70, one cycle taking
  // about 27 frames.
  const int w = mGlowWidthBase + (Qvstub_FixedSin(GLevelFrameCount * 150) * mGlowWidthSwing) / 4096;
  mGlow->SetFringeWidth(0, w);
  mGlow->SetFringeWidth(1, w);
}

// With two players each has a hide flag: ITEM_HIDE2 for the skater at the head of MechList,
// ITEM_HIDE for the other. An object hidden from a skater can't be collected by that skater.
void CPowerUp::PickUp(CRuvak* skater) {
  if (!skater) return;
  if (GNumPlayers < 2) {
    if (mRenderFlags & ITEM_HIDE) return;
  } else if (skater == static_cast<CGameObject*>(MechList)) {
    if (mRenderFlags & ITEM_HIDE2) return;
  } else if (mRenderFlags & ITEM_HIDE) {
    return;
  }

  const SPowerUpKind* k = FindKind(mKind);
  bool collected = false;
  if (IsLetterOrGoal(mKind)) {
    Mess_DeleteAllMessages();
    if (k && k->letter >= 0) {
      SFX_Play(20, 8192, 0);
      const int done = Panel_CollectLetter(k->letter);
      const char* text = LetterText[k->letter];
      // The letter is shown as a message only when Panel_CollectLetter returns 0.
      if (done == 0 && text) Mess_AddMessage(text, GMessProgramPlain, 1, 0, 0);
    }
    if (mKind == 16 && Career_AwardGoalOfType) Career_AwardGoalOfType(6);
    collected = true;
  } else if (k && mKind >= 21 && mKind <= 33) {
    // A bail leaves the bonus where it is, to be taken later.
    if (skater->mBailing) return;
    // On the ground the award needs a combo opened before it and landed after it, so these two
    // calls must stay around AwardTrick. In the air neither is made.
    if (skater->mPhysicsState == PHYS_GROUND) StartCombo(skater);
    const int voice = SFX_Play(mKind == 33 ? 316 : 18, 8192, 0);
    if (k->text) AwardTrick(skater, k->text, k->points, k->flags, -1);
    if (IsMoney(mKind) && Career_CollectMoney) Career_CollectMoney(mNode, k->money);
    if (mKind == 33 && Career_CollectGoalItem) Career_CollectGoalItem();
    SFX_SetPitch(voice, k->pitch);
    if (skater->mPhysicsState == PHYS_GROUND) LandCombo(skater);
    collected = true;
  } else {
    QASSERT(0, "Unknown PowerUp type");
  }
  if (mHasLinkNode) Trig_SendPulseToLinks(Trig_GetLinksPointer(mLinkNode));
  if (collected) Kill();
}

// At rest means no starting velocity; the pop and drop flags still set it moving.
CPowerUp* PowerUp_Create(int kind, const CVector& position, int flags, int life, int node) {
  return new CPowerUp(kind, position, ZeroVector, flags, life, node);
}

CPowerUp* Medals_CreateMedal(int type, int x, int y, int z, int scale, int bobHeight) {
  const CVector point = CameraPoint(x, y, z);
  if (type < 10 || type > 12) {
    QASSERT(0, "Bad medal type");
    return nullptr;
  }
  // Types 10, 11 and 12 become kinds 1636, 1637 and 1638. The offsets are stored afterwards for
  // Move, which holds the medal to the camera only if z is not 0.
  CPowerUp* medal = new CPowerUp(POWERUP_MEDAL_GOLD + type - 10, point, ZeroVector, 0, POWERUP_FOREVER, -1);
  medal->mCameraOffset[0] = static_cast<int16_t>(x);
  medal->mCameraOffset[1] = static_cast<int16_t>(y);
  medal->mCameraOffset[2] = static_cast<int16_t>(z);
  Log_Printf("Created medal at %d,%d\n", x, z);
  medal->mRenderFlags |= ITEM_SCALED;
  medal->mBobSpeed = 80;
  for (int16_t& s : medal->mScale) s = static_cast<int16_t>(scale);
  medal->mBobHeight = medal->mBobHeightLimit = static_cast<uint16_t>(bobHeight);
  return medal;
}
