/*
 * Collects the helpers that game objects, camera and sound share: random numbers, fixed-point
 * geometry, searches through object lists, and the work done at each vertical blank. Positions
 * carry 12 fraction bits, a full turn is 4096, and sines and cosines use 4096 for one. Most
 * searches turn two positions into angles with Util_GetAnglesTo and compare them through WrapTurn.
 * The random state, the event table and the flash counters are globals that outlive a call;
 * Util_VBlankHandler runs the flash down once Util_StartScreenFlash has set it.
 */
#include "core/util.h"

#include <cmath>

#include "Pc/geom.h"
#include "Pc/gte.h"
#include "Pc/qvstub.h"
#include "Pc/timer.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "core/spool.h"
#include "frontend/front.h"
#include "objects/camera.h"
#include "objects/gameobject.h"
#include "render/dbuffer.h"
#include "render/m3dcolij.h"
#include "render/m3dzone.h"
#include "skater/physics.h"

SRandomState UtilRandom;
int32_t UtilEventCount;
// The first UtilEventCount entries are in use; the count runs from 0 to 3 and goes back only
// through Util_ClearEventTable.
SUtilEvent UtilEvents[3];
int32_t UtilFlashFrames;
int32_t UtilFlashInitialFrames;
int32_t UtilFlashMode;
int32_t UtilVBlankEffectsOn;
int32_t UtilBufferFrames[2];

namespace {

inline int32_t Sin(int32_t a) { return Qvstub_FixedSin(a); }
inline int32_t Cos(int32_t a) { return Qvstub_FixedCos(a); }
inline int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

// A difference of angles brought into -2048..2048 by one turn at most.
inline int32_t WrapTurn(int32_t d) {
  // Gives the shorter way round: from 100 to 4000 is 3900, which becomes -196. Exactly 2048 or
  // -2048 stays as it is.
  if (d < -2048) d += 4096;
  if (d > 2048) d -= 4096;
  return d;
}

inline CVector ItemPosition(const CItem* item) {
  return CVector{item->mPos[0], item->mPos[1], item->mPos[2]};
}

inline bool Live(const CGameObject* o) { return (o->mStateFlags & OBJ_DEAD) == 0; }

inline bool InBox(const CVector& p, const CVector& min, const CVector& max) {
  return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z &&
         p.z <= max.z;
}

// Outside the box's range on every one of the three axes.
inline bool OutsideOnEachAxis(const CVector& p, const CVector& min, const CVector& max) {
  // A point beside the box that still lies in its range on one axis is neither inside nor outside
  // by this test.
  return (p.x < min.x || p.x > max.x) && (p.y < min.y || p.y > max.y) &&
         (p.z < min.z || p.z > max.z);
}

}  // namespace

// ---------------------------------------------------------------- random numbers

void Util_SeedRandom(int seed) {
  // Two of the three words are fixed, so the same seed repeats the same sequence.
  UtilRandom.w0 = 314159265u;
  UtilRandom.w1 = static_cast<uint32_t>(seed);
  UtilRandom.w2 = 178453311u;
}

int Util_Random(int n) {
  SRandomState& r = UtilRandom;
  const uint32_t d = r.w0 * r.w1 + r.w2;
  r.w1 = d;
  r.w0 = (r.w0 ^ d) + static_cast<uint32_t>(static_cast<int32_t>(d) >> 4);
  r.w2 = r.w2 + static_cast<uint32_t>(static_cast<int32_t>(d) >> 3) - 269488144u;
  // Scales the low 16 bits to 0..n-1 for a positive n. After seed 1 the first d is 492612576, its
  // low bits are 44000, and n = 10 gives 6. An n above 32768 can overflow the product.
  return (static_cast<int32_t>(d & 0xFFFF) * n) >> 16;
}

// ---------------------------------------------------------------- distances

int32_t Util_Distance(const CVector& a, const CVector& b) {
  // The fraction is dropped before squaring so that the sum fits 32 bits; that holds while each
  // difference is at most 26754 units. The result is in whole units.
  const int32_t dx = (a.x - b.x) >> 12, dy = (a.y - b.y) >> 12, dz = (a.z - b.z) >> 12;
  return Geom_SquareRoot(dz * dz + dy * dy + dx * dx);
}

int32_t Util_DistanceXZ(const CVector& a, const CVector& b) {
  const int32_t dx = (a.x - b.x) >> 12, dz = (a.z - b.z) >> 12;
  return Geom_SquareRoot(dz * dz + dx * dx);
}

int32_t Util_ApproxDistance(const CVector& a, const CVector& b) {
  const int32_t ax = Abs(a.x - b.x), ay = Abs(a.y - b.y), az = Abs(a.z - b.z);
  int32_t big, mid, small;
  if (ax < ay) {
    if (ay < az) {
      big = az, mid = ay, small = ax;
    } else if (az < ax) {
      big = ay, mid = ax, small = az;
    } else {
      big = ay, mid = az, small = ax;
    }
  } else if (ax < az) {
    big = az, mid = ax, small = ay;
  } else if (az < ay) {
    big = ax, mid = ay, small = az;
  } else {
    big = ax, mid = az, small = ay;
  }
  // Largest plus half the middle plus a quarter of the smallest, with no squares to overflow.
  // Differences of 300, 400 and 0 units give 550 where the true distance is 500, so the result
  // errs on the long side.
  return (big + (mid >> 1) + (small >> 2)) >> 12;
}

int32_t Util_CosAngleBetween(const CVector& a, const CVector& origin, const CVector& b) {
  const int32_t la = Util_ApproxDistance(a, origin), lb = Util_ApproxDistance(b, origin);
  // 10000 lies outside the cosine range and marks a leg that is too long; the unsigned compare
  // catches negative lengths as well. A leg shorter than one unit gives 0.
  if (static_cast<uint32_t>(la) > 40000u || static_cast<uint32_t>(lb) > 40000u) return 10000;
  if (la == 0 || lb == 0) return 0;
  const CVector u = (a - origin) >> 12, v = (b - origin) >> 12;
  const int32_t dot = u.y * v.y + u.z * v.z + u.x * v.x;
  // Signed, so that angles beyond a right angle give a negative cosine.
  return ((dot / la) << 12) / lb;
}

// ---------------------------------------------------------------- vectors and angles

void Util_Normalize(CVector* out, const CVector& in) {
  const int32_t len = in.Length();
  // A vector without length becomes zero instead of being divided by 0.
  if (len <= 0) {
    *out = CVector{0, 0, 0};
    return;
  }
  *out = in / len;
}

void Util_RotateY(CVector* out, const CVector& in, int32_t angle) {
  const int32_t c = Cos(angle), s = Sin(angle);
  // Three bits go before the product and nine after it, together the 12 of the sine. This keeps
  // part of the fraction, but the horizontal length must stay below 1024 units. A quarter turn
  // (1024) takes +x to -z.
  const int32_t x = in.x >> 3, z = in.z >> 3;
  *out = CVector{(c * x + s * z) >> 9, in.y, (c * z - s * x) >> 9};
}

void Util_RotateYCoarse(CVector* out, const CVector& in, int32_t angle) {
  const int32_t c = Cos(angle), s = Sin(angle);
  // Works on whole units, so the fraction of x and z is lost, but vectors far too long for
  // Util_RotateY still fit.
  const int32_t x = in.x >> 12, z = in.z >> 12;
  *out = CVector{c * x + s * z, in.y, c * z - s * x};
}

void Util_VectorFromAngles(CVector* out, int32_t length, const CShortVector& angles) {
  const int32_t p = angles.x & 0xFFF, y = angles.y & 0xFFF;
  // length is in whole units and the sine supplies the 12 fraction bits. Angles of zero point
  // along -z, yaw 1024 along -x and pitch 1024 along +y, matching what Util_GetAnglesTo returns.
  const int32_t flat = (Cos(p) * length) >> 12;
  *out = CVector{-(flat * Sin(y)), Sin(p) * length, -(flat * Cos(y))};
}

int32_t Util_GetAnglesTo(CShortVector* outAngles, const CVector& from, const CVector& to) {
  const int32_t dx = (to.x - from.x) >> 12, dy = (to.y - from.y) >> 12,
                dz = (to.z - from.z) >> 12;
  int32_t yaw;
  if (dz == 0) {
    // The division below needs a dz other than 0. A target straight along +x gets -1024, stored as
    // 3072; one directly above or below gets 1024, which says nothing about direction.
    yaw = dx > 0 ? -1024 : 1024;
  } else if (dz > 0) {
    yaw = 2048 - GeomFloat_Atan(-(dx << 12) / dz);
  } else {
    yaw = GeomFloat_Atan((dx << 12) / dz);
  }
  const int32_t h = Geom_SquareRoot(dz * dz + dx * dx);
  int32_t pitch;
  if (h == 0) {
    pitch = dy > 0 ? 1024 : -1024;
  } else if (dy > 0) {
    pitch = GeomFloat_Atan((dy << 12) / h);
  } else {
    pitch = -GeomFloat_Atan(((-dy) << 12) / h);
  }
  outAngles->x = static_cast<int16_t>(pitch & 0xFFF);
  outAngles->y = static_cast<int16_t>(yaw & 0xFFF);
  outAngles->z = 0;
  // The returned distance is horizontal only: a target straight overhead gives 0 whatever its
  // height.
  return h;
}

void Util_GetAngleStep(CShortVector current, CShortVector* restOut, CShortVector* stepOut,
                       CShortVector target, int32_t rate) {
  auto wrap16 = [](int32_t d) {
    int16_t v = static_cast<int16_t>(d);
    if (v < -2048) v = static_cast<int16_t>(v + 4096);
    if (v > 2048) v = static_cast<int16_t>(v - 4096);
    return v;
  };
  const int16_t dx = wrap16(target.x - current.x);
  const int16_t dy = wrap16(target.y - current.y);
  // On arrival only restOut is cleared and stepOut keeps its old value; otherwise only stepOut is
  // written. Neither case touches z.
  if (dx == 0 && dy == 0) {
    restOut->x = 0;
    restOut->y = 0;
    return;
  }
  // rate is in 256ths of the remaining turn: from 4000 to 100 the short way is 196, and a rate of
  // 64 gives a step of 49.
  stepOut->x = static_cast<int16_t>((dx * rate) >> 8);
  stepOut->y = static_cast<int16_t>((dy * rate) >> 8);
}

int32_t Util_ArcCos(int32_t x) {
  // Outside -1..1 the arc cosine has no value; hold the argument at the ends.
  if (x > 4096) x = 4096;
  if (x < -4096) x = -4096;
  // The last factor is 1 / (2 pi), which turns radians into parts of a 4096 turn; the result runs
  // from 0 to half a turn.
  return static_cast<int32_t>(std::acos(x / 4096.0) * 4096.0 * 0.15915494309189535);
}

int32_t Util_IsInViewCone(const CItem* viewer, const CItem* target, int32_t maxYaw,
                          int32_t maxPitch, int32_t maxDistance) {
  CShortVector angles;
  const int32_t h = Util_GetAnglesTo(&angles, ItemPosition(viewer), ItemPosition(target));
  if (h > maxDistance) return 0;
  if (Abs(WrapTurn(angles.y - viewer->mAngles[1])) > maxYaw) return 0;
  if (Abs(WrapTurn(angles.x - viewer->mAngles[0])) > maxPitch) return 0;
  // Success must not look like failure, so a distance of 0 is returned as 1.
  return h == 0 ? 1 : h;
}

// ---------------------------------------------------------------- collision queries

int Util_IsLineClear(const CVector& a, const CVector& b) {
  SCollisionLine line{};
  line.start = a;
  line.end = b;
  M3dColij_InitLine(&line);
  // The flag is global and must be back at 0 before returning, or later queries would run as
  // line-of-sight tests.
  ColijLineOfSight = 1;
  M3dZone_QueryLine(&line, 1);
  ColijLineOfSight = 0;
  return line.hitItem == nullptr ? 1 : 0;
}

int32_t Util_FindGroundY(const CVector& position, int32_t unitsAbove, int32_t unitsBelow) {
  SCollisionLine line{};
  // y grows downwards, so the start above the position has the smaller y.
  line.start = CVector{position.x, position.y - (unitsAbove << 12), position.z};
  line.end = CVector{position.x, position.y + (unitsBelow << 12), position.z};
  M3dColij_InitLine(&line);
  line.includeTriggers = 0;
  M3dZone_QueryLine(&line, 1);
  // Only faces whose normal points up by at least three quarters of 4096 count as ground; a
  // steeper hit gives -1, just like no hit.
  if (line.hitItem && line.hitNormal[1] <= -3072) return line.hitPoint.y;
  return -1;
}

CItem* Util_FindObjectHitByLine(const CVector& start, const CVector& end, CGameObject* list) {
  CVector hit;
  // An object from the given list wins outright; EnvironmentalObjectList is tried only when there
  // is none, even if it holds something closer to the start.
  if (CGameObject* o = M3dColij_FindObjectOnLine(start, end, &hit, list, nullptr, 4096)) return o;
  SCollisionLine line{};
  line.start = start;
  line.end = end;
  M3dColij_InitLine(&line);
  ColijObjectCollision = 1;
  M3dColij_CollideObjectList(EnvironmentalObjectList, &line);
  ColijObjectCollision = 0;
  return line.hitItem;
}

// ---------------------------------------------------------------- object queries

int Util_KillObjectsInBox(const CVector& min, const CVector& max) {
  int n = Util_KillObjectsInBoxInList(min, max, BaddyList, 1);
  n += Util_KillObjectsInBoxInList(min, max, EnvironmentalObjectList, 1);
  n += Util_KillObjectsInBoxInList(min, max, PowerUpList, 1);
  // Suspended objects are deleted at once, while those in the other three lists get Kill.
  n += Util_KillObjectsInBoxInList(min, max, SuspendedList, 0);
  return n;
}

int Util_KillObjectsInBoxInList(const CVector& min, const CVector& max, CGameObject* list,
                                int killFlag) {
  int n = 0;
  for (CGameObject* o = list; o;) {
    // Read before o is handled, because delete leaves nothing to follow.
    CGameObject* next = Obj_Next(o);
    if (Live(o) && InBox(ItemPosition(o), min, max)) {
      if (killFlag == 1)
        o->Kill();
      else
        delete o;
      n++;
    }
    o = next;
  }
  return n;
}

void Util_SetVisibilityInBox(const CVector& min, const CVector& max, int hide, int inside) {
  // A hide of 1 clears these bits and any other value sets them. In a two-player game other than
  // type 7, with GCollisionSkater set, only one of the two bits changes: 0x40 for the skater at
  // MechList, 0x01 for the other.
  uint16_t mask = 0x41;
  if (GCollisionSkater && GNumPlayers == 2 && GGameType != 7)
    mask = GCollisionSkater == MechList ? 0x40 : 0x01;
  auto treat = [&](CItem* item) {
    const CVector p = ItemPosition(item);
    const bool affected = inside ? InBox(p, min, max) : OutsideOnEachAxis(p, min, max);
    if (!affected) return;
    if (hide == 1)
      item->mRenderFlags = static_cast<uint16_t>(item->mRenderFlags & ~mask);
    else
      item->mRenderFlags = static_cast<uint16_t>(item->mRenderFlags | mask);
  };
  for (CItem* item = EnviroItemChain; item; item = item->mNext)
    if (item->mRegion < MAXPSXS && Regions[item->mRegion].state != 0) treat(item);
  for (CGameObject* list : {PowerUpList, SuspendedList, EnvironmentalObjectList})
    for (CGameObject* o = list; o; o = Obj_Next(o)) treat(o);
}

CGameObject* Util_FindNearestFacing(const CVector& from, const CShortVector& fromAngles,
                                    CGameObject* list, int32_t maxDistance, int32_t maxYaw,
                                    uint16_t mask) {
  CGameObject* found = nullptr;
  int32_t best = maxYaw;
  for (CGameObject* o = list; o; o = Obj_Next(o)) {
    if (!Live(o) || !(o->mStateFlags & OBJ_TARGETABLE)) continue;
    CShortVector angles;
    const int32_t h = Util_GetAnglesTo(&angles, from, ItemPosition(o));
    // Within 400 units the first live, targetable object is taken at once, whatever its angle or
    // mask bits. Farther out the smallest yaw difference wins, not the smallest distance, and it
    // must be below maxYaw.
    if (h < 400) return o;
    const int32_t n = Abs(WrapTurn(angles.y - fromAngles.y));
    if (n < best && h < maxDistance && (o->mFrameFlags & mask) == 0) {
      best = n;
      found = o;
    }
  }
  return found;
}

CGameObject* Util_FindTargetInCone(CShortVector* outAngles, const CVector& position,
                                   const CShortVector& angles, int32_t maxDistance,
                                   int32_t maxYaw, int32_t maxPitch, int32_t lead, uint16_t mask,
                                   CGameObject* list) {
  CGameObject* found = nullptr;
  int32_t nearest = 1000000;
  CShortVector bestAngles = angles;
  for (CGameObject* o = list; o; o = Obj_Next(o)) {
    if ((o->mFrameFlags & mask) != 0 || !Live(o) || !(o->mStateFlags & OBJ_TARGETABLE))
      continue;
    // Aims where the object will be after lead steps of its velocity.
    const CVector aim = ItemPosition(o) + o->mVelocity * lead;
    CShortVector to;
    const int32_t h = Util_GetAnglesTo(&to, position, aim);
    if (h > maxDistance) continue;
    int32_t e = Abs(WrapTurn(to.y - angles.y));
    int32_t f = Abs(WrapTurn(to.x - angles.x));
    if (maxDistance > 0) {
      // The error grows with distance, so the cone narrows far away: an error of 20 at half of
      // maxDistance counts as 180, and at the full distance as 17 times itself.
      e += e * h * 16 / maxDistance;
      f += f * h * 16 / maxDistance;
    }
    if (e > maxYaw || f > maxPitch) continue;
    if (h < nearest) {
      nearest = h;
      found = o;
      bestAngles = to;
    }
  }
  *outAngles = bestAngles;
  return found;
}

CGameObject* Util_FindObjectInRadius(int, const CVector& position, CVector* outPosition,
                                     CGameObject* list, const CGameObject* skip) {
  for (CGameObject* o = list; o; o = Obj_Next(o)) {
    if (o == skip || !Live(o)) continue;
    const CVector p = ItemPosition(o);
    // The first match in list order is returned, not the nearest, and outPosition is written only
    // then.
    if ((position - p).Length() < o->mCollisionRadius) {
      *outPosition = p;
      return o;
    }
  }
  return nullptr;
}

void Util_HitObjectsInRadius(int32_t power, CGameObject* source, const CVector& position,
                             int32_t radius, CGameObject* list, const CGameObject* skip) {
  if (radius == 0) return;
  for (CGameObject* o = list; o; o = Obj_Next(o)) {
    if (o == skip || !Live(o)) continue;
    const int32_t distance = (position - ItemPosition(o)).Length();
    // Falls off evenly to nothing at the radius: power 100 and radius 500 leave 60 at distance
    // 200. The early return for radius 0 protects this division.
    const int32_t v = power - power * distance / radius;
    if (v > 0) o->Hit(v, CVector{0, 0, 0}, source);
  }
}

int Util_IsLevelItem(const CItem* item) {
  // Compares addresses only, so item itself is never read.
  for (const CItem* i = EnviroItemChain; i; i = i->mNext)
    if (i == item) return 1;
  return 0;
}

// ---------------------------------------------------------------- sound placement

uint32_t Util_GetPositionVolumes(const CVector& position, int nearDistance, int farDistance) {
  const SViewCamera& cam = Cam_CurrentView();
  const CVector eye{cam.position[0], cam.position[1], cam.position[2]};
  // The eye is in whole units; the distance is taken at the position's scale.
  const int32_t d = Util_ApproxDistance(position, eye << 12);
  if (d <= nearDistance) return 0x0FFF0FFFu;
  if (d >= farDistance) return 0;
  // The volume falls with the distance as a share of farDistance: 250 out of 1000 gives 3071. It
  // therefore starts below 4095 just past nearDistance.
  int32_t v = (farDistance - d) * 4095 / farDistance;

  // Overwrites the shared GTE rotation and IR registers; a caller that relies on them must load
  // them again.
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) GteRotation[r][c] = cam.viewRotation[r][c];
  const CVector offset = (position >> 12) - eye;
  GteIR[0] = static_cast<int16_t>(offset.x);
  GteIR[1] = static_cast<int16_t>(offset.y);
  GteIR[2] = static_cast<int16_t>(offset.z);
  Gte_RotateIR();
  // Without a sideways or forward part there is no direction to pan to, so both halves get the
  // same volume.
  if (GteIR[0] == 0 && GteIR[2] == 0)
    return (static_cast<uint32_t>(v) << 16) | static_cast<uint32_t>(v);

  const int16_t t = static_cast<int16_t>((1024 - GeomFloat_Atan2(GteIR[2], GteIR[0])) & 0xFFF);
  uint32_t result = 0;
  if (t > 1024 && t < 3072) {
    // Volumes need only 12 bits, which leaves bit 31 free to flag this half of the circle; sounds
    // there also lose a sixteenth.
    result = 0x80000000u;
    v -= v >> 4;
  }
  // Each half circle lowers one side by the sine: t = 1024 silences the low half and t = 3072 the
  // high half, where the sine is negative.
  int32_t low = v, high = v;
  if (t < 2048)
    low = v - ((v * Sin(t)) >> 12);
  else
    high = v + ((v * Sin(t)) >> 12);
  return result | (static_cast<uint32_t>(high & 0xFFFF) << 16) |
         static_cast<uint32_t>(low & 0xFFFF);
}

// ---------------------------------------------------------------- small arithmetic

void Util_Clamp(int32_t* value, int32_t min, int32_t max) {
  // When min is above max, the second test wins and the result is max.
  if (*value < min) *value = min;
  if (*value > max) *value = max;
}

int32_t Util_TriangleRamp(int32_t x, int32_t period, int32_t peak) {
  if (x < 0 || x >= period) return 0;
  const int32_t h = period / 2;
  if (h == 0) return 0;  // a period below 2 has no ramp
  // With period 100 and peak 50, x = 20 gives 20, 50 gives 50 and 80 gives 20 again.
  return x < h ? x * peak / h : (period - x) * peak / h;
}

int32_t Util_EaseValue(int32_t* out, int32_t a, int32_t b, int32_t angle) {
  const int32_t s = Sin(angle);
  *out = b + (((a - b) * s / 4096) * s / 4096);
  return *out;
}

void Util_EaseVector(CVector* out, const CVector& a, const CVector& b, int32_t angle) {
  const int32_t s = Sin(angle);
  *out = a + ((b - a) * s / 4096) * s / 4096;
}

void Util_ShuffleShorts(int16_t* values, int count) {
  for (int i = 0; i < count; i++) {
    // Entries are only swapped, so the set of values survives. Each call draws count numbers from
    // the shared random state.
    const int j = Util_Random(count);
    const int16_t t = values[i];
    values[i] = values[j];
    values[j] = t;
  }
}

int Util_StrEqualNoCase(const char* a, const char* b, int maxChars) {
  if (!a || !b) return a == b ? 1 : 0;
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (int i = 0;; i++) {
    // Tested before reading, so nothing past the limit is touched; "Rail" and "RAILING" match with
    // a limit of 4. A limit of 0 compares whole strings.
    if (maxChars != 0 && i >= maxChars) return 1;
    const char ca = fold(a[i]), cb = fold(b[i]);
    if (ca != cb) return 0;
    if (ca == 0) return 1;
  }
}

const char* Util_CopyString(const char* source, char* destination) {
  while ((*destination++ = *source++) != 0) {
  }
  // Points just past the terminator, ready for the next of several strings stored back to back.
  // The destination must have room for the terminator too.
  return source;
}

// ---------------------------------------------------------------- frame hooks

void Util_ClearEventTable() { UtilEventCount = 0; }

void Util_AddEvent(const CVector& position, int32_t value1, int32_t value2, int32_t value3,
                   int32_t priority) {
  int slot = -1;
  if (UtilEventCount < 3) {
    slot = UtilEventCount++;
  } else {
    // A full table gives up the first entry of lower priority, not the lowest one. If no entry is
    // lower, the event is dropped and no object is marked.
    for (int i = 0; i < 3 && slot < 0; i++)
      if (UtilEvents[i].priority < priority) slot = i;
    if (slot < 0) return;
  }
  UtilEvents[slot] = SUtilEvent{position, {value1, value2, value3}, priority};
  Util_MarkObjectsForEvent(BaddyList);
  Util_MarkObjectsForEvent(EnvironmentalObjectList);
}

void Util_MarkObjectsForEvent(CGameObject* list) {
  for (CGameObject* o = list; o; o = Obj_Next(o))
    if (Live(o)) o->mFrameFlags |= 0x4;
}

void Util_WaitVBlank(int) {}

void Util_StartScreenFlash(int frames, int mode) {
  UtilFlashFrames = UtilFlashInitialFrames = frames;
  UtilFlashMode = mode;
}

void Util_StopScreenFlash() {
  UtilFlashFrames = 0;
  Front_BlankScreen();
}

void Util_VBlankHandler() {
  TotalVblanks++;
  Db_ServiceBuffers();
  SFX_VBlankHook();
  // GameVblanks stands still while the game is paused or frozen; TotalVblanks and the effects
  // below keep running.
  if (GamePaused.load() == 0 && GameFrozen.load() == 0) GameVblanks++;
  if (UtilVBlankEffectsOn) Util_VBlankEffects();
}

// The flash was drawn straight into the console's frame memory; this platform has no such
// path, so only its count runs down.
void Util_VBlankEffects() {
  UtilBufferFrames[pDoubleBuffer == &DoubleBuffers[1] ? 1 : 0]++;
  if (UtilFlashFrames > 0) UtilFlashFrames--;
  // The reverb is switched off once, on the step from 1 to 0; a time already at 0 does nothing.
  if (SFXReverbTime > 0 && --SFXReverbTime == 0) SFX_SetReverb(0);
}

void Util_Nothing() {}
