/*
 * Drives cars along a chain of trigger nodes and settles what happens when one meets a skater. The
 * constructor puts the car on its first road node; each AI call then updates the engine sound,
 * builds the matrix, tests the skaters, moves along the road, turns the car and checks the horn.
 * mRoadNode is the start of the present segment and its only link the end, while mVelocity carries
 * the speed from one call to the next. Once mRoadEnded is set the car no longer moves, but its
 * sound, matrix and skater hits go on.
 */
#include "objects/car.h"

#include <cstdlib>

#include "Pc/geom.h"
#include "Pc/gte.h"
#include "Pc/log.h"
#include "core/gamemain.h"
#include "core/sfx.h"
#include "core/spool.h"
#include "core/util.h"
#include "modes/netgame.h"
#include "objects/bit.h"
#include "objects/blood.h"
#include "objects/trigger.h"
#include "render/hierarchy.h"
#include "render/m3d.h"
#include "render/model.h"
#include "skater/combo.h"
#include "skater/physics.h"
#include "skater/ruvak.h"
#include "skater/skateranim.h"
#include "skater/video.h"

int CarSoundVolume;

namespace {

constexpr int32_t kRaise = 0x6E000;  // road points and cars ride 110 units above the nodes

struct SCarKind {
  const char* model;
  int engine;  // -2: no engine sound and no engine update
};

const SCarKind kCarKinds[8] = {
    {"c_taxi", 113}, {"c_police", -2}, {"c_bus", 289}, {"c_cable", 134},
    {"c_kart", 273}, {"c_mar", 221},   {"c_bull", 325}, {"c_gull", -1},
};

CVector PosOf(const CItem* o) { return CVector{o->mPos[0], o->mPos[1], o->mPos[2]}; }

// Gives -1 for a kind without a horn; some kinds draw one of several sounds.
int HornSound(int kind) {
  switch (kind) {
    case 213: return 110 + Util_Random(3);
    case 214: return 122;
    case 215: return 290 + Util_Random(2);
    case 216: return 251;
    case 217: return Util_Random(2) ? 286 : 272;
    case 219: return 328 + Util_Random(2);
    default: return -1;
  }
}

void PlayHitSound(int kind) {
  switch (kind) {
    case 213: SFX_Play(115 + Util_Random(4), 8192, 0); break;
    case 214: SFX_Play(125 + Util_Random(4), 8192, 0); break;
    case 215: SFX_Play(292 + Util_Random(2), 8192, 0); break;
    case 216: SFX_Play(120, 8192, 0); break;
    case 217: SFX_Play(261 + Util_Random(5), 8192, 0); break;
    case 219:
      SFX_Play(330 + Util_Random(2), 8192, 0);
      SFX_Play(47, 8192, 0);
      break;
    default: break;
  }
}

// The single link of a node, or -1 when it has none or more than one.
int OnlyLink(int node) {
  if (Trig_LinkCount(node) != 1) return -1;
  return Trig_GetLinksPointer(node)[1];
}

CVector RaisedNodePosition(int node) {
  CVector p{0, 0, 0};
  Trig_GetPosition(&p, node);
  p.y -= kRaise;
  return p;
}

int32_t Axis(const CVector& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }

// Wraps an angle difference into -2048..2047.
int Wrap(int d) { return ((d + 2048) & 4095) - 2048; }

}  // namespace

CCar::CCar(const void* record, int node, int kind) {
  mKind = static_cast<uint16_t>(kind);
  mUpdatePeriod = 1;
  mRoadNode = -1;
  // The mask keeps the index inside the eight rows whatever kind is passed.
  const SCarKind& k = kCarKinds[(kind - CAR_FIRST_KIND) & 7];
  SetPSX(k.model);
  if (k.engine == -2) mUpdatePeriod = 0;
  else mVoice = SFX_PlayPositional(k.engine, PosOf(this), 0);
  // The voice was started before the position was read from the record, so it is muted here; Drive
  // places it later.
  if (mUpdatePeriod) SFX_SetVolume(mVoice, 0, 0);
  CarSoundVolume = 300;
  ObjectList_Insert(this, &BaddyList);
  mSpeed = 0x10000;
  CycleAnim(0, 1);
  mHitValue = 60;
  // ReadPosition must run first: its result tells ReadAngles where to go on reading.
  ReadAngles(ReadPosition(record));
  mNode = static_cast<int16_t>(node);
  const int road = OnlyLink(node);
  // With no single link the car stays where its record put it and never starts to drive.
  if (road < 0) {
    QASSERT(0, "Incorrect car segment link");
    mRoadEnded = 1;
    return;
  }
  mRoadNode = road;
  // From here the road node, not the record, decides where the car stands.
  const CVector p = RaisedNodePosition(road);
  mPos[0] = p.x;
  mPos[1] = p.y;
  mPos[2] = p.z;
}

CCar::~CCar() { ObjectList_Unlink(this, &BaddyList); }

int CCar::DoScriptCommand(uint16_t) { return 1; }

void CCar::AI() { Drive(); }

void CCar::Drive() {
  // 1. The engine sound follows the car.
  if (mUpdatePeriod != -1 && mUpdatePeriod != 0 && mVoice != -1 && GGameClock % mUpdatePeriod == 0) {
    const int master = SFXMasterVolume;
    // The master volume is scaled just for this call and put back, so other sounds keep their
    // level: at a CarSoundVolume of 300, a master of 40 counts as 120.
    SFXMasterVolume = master * CarSoundVolume / 100;
    SFX_UpdatePositional(mVoice, PosOf(this));
    SFXMasterVolume = master;
  }
  // 2. The object matrix, then the skaters in the way.
  M3d_CalcObjectMatrix(this);
  CheckSkaterHits();
  if (mRoadEnded) return;

  // 3. Follow the road.
  CVector d{0, 0, 0};
  int32_t s = 0;
  int32_t carry = 0;
  bool haveRoad = false;
  int pass = 0;
  // Each pass handles one segment. A step that runs past the end node puts the car on that node
  // and hands the rest to the next pass.
  for (;; pass++) {
    if (pass == CAR_MAX_SEGMENT_PASSES) {
      // Nodes on top of one another in a ring would pass the step round for ever.
      Log_Printf("Car of node %d crossed %d road nodes in one step: it waits there\n", mNode, pass);
      break;
    }
    const int next = OnlyLink(mRoadNode);
    if (next < 0) {
      QASSERT(0, "Current road incorrectly linked");
      mRoadEnded = 1;
      break;
    }
    const CVector a = RaisedNodePosition(mRoadNode);
    const CVector b = RaisedNodePosition(next);
    d = b;
    d -= a;
    M3dUtils_ShrinkVector(&d);
    haveRoad = true;
    // The speed is the part of the old velocity that lies along the road; below 80 units it gains
    // 1 unit per call, and a backward one restarts at 1. Later passes keep the same s and only
    // turn it to the new direction, so crossing a node in a bend costs no speed.
    if (pass == 0) {
      s = Geom_DotProduct(d, mVelocity);
      if (s < 0) s = 4096;
      else if (s < 0x50000) s += 4096;
    }
    mVelocity = CVector{Geom_FixedMul(d.x, s), Geom_FixedMul(d.y, s), Geom_FixedMul(d.z, s)};
    // Progress is measured on the axis where the direction is largest, which gives the largest
    // divisor and the smallest rounding error.
    int axis = 0;
    if (std::abs(d.y) > std::abs(d.x)) axis = 1;
    if (std::abs(d.z) > std::abs(Axis(d, axis))) axis = 2;
    const int32_t da = Axis(d, axis);
    // Distances along the road, with 12 fraction bits but cut to whole units. On a road 1000 units
    // long straight along x, the difference 4096000 divided by 4096 gives 1000, shifted back up.
    // On a road towards negative x both signs cancel, so progress still counts upward.
    const int32_t end = ((Axis(b, axis) - Axis(a, axis)) / da) << 12;
    const int32_t now = ((mPos[axis] - Axis(a, axis)) / da) << 12;
    int32_t step = pass == 0 ? (GFrameTimeFactor * s) >> 8 : (GFrameTimeFactor * carry) >> 8;
    // In the last sixteenth of a segment the car slows: with an end at 1600 units, a step of 80
    // becomes 75 once past 1500. The velocity is cut as well, so the next call starts from the
    // lower speed.
    if (now > end - end / 16) {
      step -= step / 16;
      mVelocity.x -= mVelocity.x / 16;
      mVelocity.y -= mVelocity.y / 16;
      mVelocity.z -= mVelocity.z / 16;
    }
    const int32_t target = now + step;
    if (target >= 0 && target <= end) {
      mPos[0] += Geom_FixedMul(d.x, step);
      mPos[1] += Geom_FixedMul(d.y, step);
      mPos[2] += Geom_FixedMul(d.z, step);
      break;
    }
    if (target < 0) QASSERT(0, "Oops, car going backwards!");
    if (OnlyLink(next) < 0) {
      // The road ends at a node without a single onward link: the car stops there.
      QASSERT(0, "Road must have exactly 1 link");
      mPos[0] = b.x;
      mPos[1] = b.y;
      mPos[2] = b.z;
      mVelocity = CVector{0, 0, 0};
      mRoadEnded = 1;
      break;
    }
    // The excess past the node: a target of 1030 units on a segment of 1000 leaves 30. As the car
    // is set exactly on the node, the next pass starts with a progress of 0.
    carry = target - end;
    mRoadNode = next;
    mPos[0] = b.x;
    mPos[1] = b.y;
    mPos[2] = b.z;
  }
  // Without a first segment d is still zero and gives no direction to turn to.
  if (!haveRoad) return;

  // 4. Turn towards the road.
  const int targetYaw = GeomFloat_Atan2(-d.x, -d.z) & 4095;
  // Yaw closes a quarter of the gap per call and pitch an eighth: a yaw gap of 1024 shrinks to
  // 768, then 576. The jump below 128 is needed because a quarter of a gap of 3 shifts to 0 and
  // the turn would never finish.
  int dy = Wrap(targetYaw - mAngles[1]);
  if (std::abs(dy) < 128) mAngles[1] = static_cast<int16_t>(targetYaw);
  else mAngles[1] = static_cast<int16_t>((mAngles[1] + (dy >> 2)) & 4095);
  const int targetPitch = GeomFloat_Atan2(d.y, 4096) & 4095;
  int dp = Wrap(targetPitch - mAngles[0]);
  if (std::abs(dp) < 128) mAngles[0] = static_cast<int16_t>(targetPitch);
  else mAngles[0] = static_cast<int16_t>((mAngles[0] + (dp >> 3)) & 4095);

  // 5. The horn.
  if (!Video_IsPlayback()) CheckHorn(d);
}

// Sounds the horn once when a skater comes within range ahead, then stays quiet until a call finds
// no skater there.
void CCar::CheckHorn(const CVector& dir) {
  for (CRuvak* skater : GSkaters) {
    if (!skater) continue;
    if (Util_ApproxDistance(PosOf(skater), PosOf(this)) > 2000) continue;
    const int32_t rx = skater->mPos[0] - mPos[0];
    // The two products test the skater against the road direction turned 45 degrees to either
    // side; both are positive only in the quarter ahead. For a road along z, an offset of x 10, z
    // 100 passes with 90 and 110, while x 100, z 10 fails with -90. Height plays no part.
    const int32_t rz = skater->mPos[2] - mPos[2];
    if (Geom_SignOfMulAdd(dir.x - dir.z, rx, dir.x + dir.z, rz) > 0 &&
        Geom_SignOfMulAdd(dir.x + dir.z, rx, dir.z - dir.x, rz) > 0) {
      if (!mHornPlayed) {
        SFX_Play(HornSound(mKind), 8192, 0);
        mHornPlayed = 1;
      }
      return;
    }
  }
  mHornPlayed = 0;
}

// During playback no hits are computed, though the car still drives.
void CCar::CheckSkaterHits() {
  if (Video_IsPlayback()) return;
  // The box of the region's model with the largest footprint.
  const int16_t* box = nullptr;
  int64_t best = -1;
  const int count = Spool_ModelCount(mRegion);
  for (int i = 0; i < count; i++) {
    const SModel* m = Spool_Model(mRegion, i);
    if (!m) continue;
    // Box entries come in pairs, maximum then minimum, for x, y and z. The product needs 64 bits,
    // since two 16-bit extents can exceed 32 bits signed. Starting from -1 lets even a flat box be
    // chosen.
    const int64_t area = int64_t(m->box[0] - m->box[1]) * int64_t(m->box[4] - m->box[5]);
    if (area > best) {
      best = area;
      box = m->box;
    }
  }
  if (!box) return;
  SMatrix inverse{};
  // The transpose of a rotation is its inverse, so it turns world offsets into the car's axes.
  Geom_TransposeRotation(&mObjectMatrix, &inverse);
  // In a net game only the local player's skater is tested.
  if (NetGameActive) {
    CRuvak* own = GSkaters[GLocalPlayer & 1];
    if (own) HitSkater(own, inverse, box);
    return;
  }
  if (GSkaters[0]) HitSkater(GSkaters[0], inverse, box);
  if (GSkaters[1]) HitSkater(GSkaters[1], inverse, box);
}

void CCar::HitSkater(CRuvak* skater, const SMatrix& inverse, const int16_t box[6]) {
  // Both outcomes below record this car, so one contact is not counted again on the next call.
  if (skater->mLastHitter == this) return;
  if (skater->mBailing && skater->mPhysicsState != PHYS_GROUND) return;
  if (Util_ApproxDistance(PosOf(skater), PosOf(this)) >= 500) return;

  // The skater's sweep this frame in the car's own axes, grown by 20 units.
  int32_t lo[3], hi[3];
  const CVector* ends[2] = {&skater->mPreviousPosition, nullptr};
  const CVector current = PosOf(skater);
  ends[1] = &current;
  for (int e = 0; e < 2; e++) {
    // Offsets are taken from the car and cut to whole units to fit the 16-bit vector. Using both
    // ends of the movement catches a fast skater who is on either side of the box in two
    // successive frames.
    GteV0[0] = static_cast<int16_t>((ends[e]->x - mPos[0]) >> 12);
    GteV0[1] = static_cast<int16_t>((ends[e]->y - mPos[1]) >> 12);
    GteV0[2] = static_cast<int16_t>((ends[e]->z - mPos[2]) >> 12);
    Geom_RotateV0ByMatrix(&inverse);
    for (int i = 0; i < 3; i++) {
      if (e == 0 || GteMAC[i] < lo[i]) lo[i] = GteMAC[i];
      if (e == 0 || GteMAC[i] > hi[i]) hi[i] = GteMAC[i];
    }
  }
  for (int i = 0; i < 3; i++) {
    lo[i] -= 20;
    hi[i] += 20;
    // A gap on one axis is enough to rule out a hit. With a box from -40 to 40 in x, a skater
    // moving from 70 to 55 spans 35 to 90 after the growth and overlaps; stopping at 61 gives 41
    // and misses.
    if (hi[i] < box[2 * i + 1] || lo[i] > box[2 * i]) return;
  }

  const int32_t roof = (mKind == 215 || mKind == 216) ? 0x64000 : 0;
  // As y points down, the difference is the skater's height above the car's origin: at 130 units
  // over the bus he lands on the roof, at 90 he is knocked down.
  if (skater->mPhysicsState == PHYS_AIR && !skater->mBailing && mPos[1] - skater->mPos[1] > roof) {
    // Onto the roof: a bounce and a plant. The bus and the cable car count from 0x64000 up.
    skater->mVelocity.x /= 2;
    skater->mVelocity.y /= 2;
    skater->mVelocity.z /= 2;
    // The push comes after the halving, so it keeps its full 30 units: falling at 40 becomes 20,
    // then 10 upward.
    skater->mVelocity.y -= 0x1E000;
    VibratePad(skater, 8, 1, 150);
    Mech_PlayBailSounds(skater);
    if (mKind == 219) {
      SFX_Play(332, 8192, 0);
      SFX_Play(48, 8192, 0);
      AwardTrick(skater, "Bull plant", -2000, 0, -1);
    } else {
      SFX_Play(40, 8192, 0);
      AwardTrick(skater, "Car plant", -1000, 0, -1);
    }
    skater->mLastHitter = this;
    if (NumBits < BLOOD_BIT_BUDGET) {
      // The angles are refreshed from the matrix first, because the burst reads them.
      SetAnglesFromMatrix(skater);
      Bit_BloodBurst(skater, CShortVector{skater->mAngles[0], skater->mAngles[1], skater->mAngles[2]}, 20, ZeroVector);
    }
    return;
  }

  int sound;
  if (mKind == 219) {
    skater->mVelocity.x = -mVelocity.x / 4;
    // Taking the absolute value makes rising and falling alike: 20 units either way gives 80
    // upward.
    skater->mVelocity.y = std::abs(skater->mVelocity.y) - 0x64000;
    skater->mVelocity.z = -mVelocity.z / 4;
    sound = -1;
  } else {
    const bool alongX = std::abs(mVelocity.x) > std::abs(mVelocity.z);
    const int32_t v = alongX ? mVelocity.x : mVelocity.z;
    // The skater gets one and a half times the car's speed along its main axis and a sideways
    // throw to a random side. At 80 units the push is 120, and the throw is 30 plus a draw over
    // 60.
    const int32_t push = v + v / 2;
    int32_t r = Util_Random(push / 2) + push / 4;
    if (Util_Random(16) >= 8) r = -r;
    if (alongX) {
      skater->mVelocity.x = push;
      skater->mVelocity.z = mVelocity.z + r;
    } else {
      skater->mVelocity.z = push;
      skater->mVelocity.x = mVelocity.x + r;
    }
    skater->mVelocity.y = mVelocity.y - 0x16800;
    sound = 114;
  }
  SFX_Play(sound, 8192, 0);
  StartBail(skater, 1, 1);
  skater->mLastHitter = this;
  skater->QueueSplat(1, 100);
  VibratePad(skater, 12, 1, 255);
  Mech_PlayBailSounds(skater);
  PlayHitSound(mKind);
}
