/*
 * Finds where a line segment first meets level geometry or moving objects. A query starts in
 * M3dColij_InitLine, which derives length, rotation, box and stamp from the caller's start and
 * end; the cell, list and array tests then narrow the same record, and M3dColij_FinishHit turns
 * the last accepted normal into a world normal. Faces of level items are filtered by the global
 * masks, with their world boxes kept in a ring cache shared between queries. The stamp keeps an
 * item reached twice from being tested twice. The GTE registers and last-hit globals are shared
 * state, so queries cannot be interleaved. M3dColij_FindObjectOnLine stands apart and uses
 * spheres.
 */
#include "render/m3dcolij.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "Pc/geom.h"
#include "Pc/gte.h"
#include "Pc/log.h"
#include "Pc/qvstub.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "objects/gameobject.h"
#include "objects/item.h"
#include "objects/trigger.h"
#include "render/model.h"


int ColijCameraOnly;
int ColijSkaterFaces;
int ColijToggleBit6;
int ColijLineOfSight;
int ColijTriggersOnly;
int ColijObjectCollision;
uint32_t ColijIgnoreMask;
// All ones demands no bit of a face, so until M3dColij_SetFaceMasks runs this mask rejects
// nothing.
uint32_t ColijRequireMask = 0xFFFFFFFFu;
int32_t ColijLastHitNormal[3];
SModelFace* ColijLastHitFace;
uint16_t ColijStamp;
// Starts in the same empty state that M3dColij_ResetCaches restores: both start indices at -1,
// both free indices at 0.
SColijCache ColijCache = {{}, {}, -1, 0, -1, 0};

namespace {

int32_t Axis(const CVector& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// GteRotation is shared and M3dColij_FinishHit overwrites it with an item's rotation, so the cell
// and list tests load the line's rotation again before they begin.
void LoadRotation(const SCollisionLine* line) {
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) GteRotation[r][c] = line->rotation[r][c];
}

// Returns the root rounded down, so 24 gives 4 and 25 gives 5. A double cannot hold every 64-bit
// value exactly, and the two loops correct an estimate that came out too high or too low.
int64_t ISqrt(uint64_t v) {
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(v)));
  while (r * r > v) r--;
  while ((r + 1) * (r + 1) <= v) r++;
  return static_cast<int64_t>(r);
}

// Converts to 4096 = 1.0 and cuts toward zero: -0.6 becomes -2457, not -2458.
int16_t Fixed(double v) { return static_cast<int16_t>(std::trunc(v * 4096.0)); }

// The face that follows f in its model's face records.
const SModelFace* NextFace(const SModelFace* f) {
  // Records vary in size, so the step is the record's own length in bytes. A zero length would
  // return the same face again, which is why the loops over faces stop on it.
  return reinterpret_cast<const SModelFace*>(reinterpret_cast<const uint8_t*>(f) + f->Length());
}

const SModelVertex* FaceNormal(SModel* model, const SModelFace* f) {
  // The face stores a byte offset into the normals, not an index, hence the byte pointer
  // arithmetic.
  return reinterpret_cast<const SModelVertex*>(
      reinterpret_cast<const uint8_t*>(model->Normals()) + f->normal);
}

int VertexCount(const SModelFace* f) { return (f->Flags() & MFF_TRIANGLE) ? 3 : 4; }

// World box of a face of an item (unrotated, unscaled).
void FaceBox(const CItem* item, SModel* model, const SModelFace* f, int32_t box[6]) {
  // Vertices are in whole units and mPos has 12 fraction bits, so vertices are scaled by 4096
  // before the position is added: a vertex at 10 on an item at 8192 gives 49152, which is 12
  // units.
  const SModelVertex* v = model->Vertices();
  int32_t lo[3] = {INT_MAX, INT_MAX, INT_MAX}, hi[3] = {INT_MIN, INT_MIN, INT_MIN};
  for (int k = 0; k < VertexCount(f); k++) {
    const SModelVertex& p = v[f->vertex[k]];
    const int32_t c[3] = {p.x, p.y, p.z};
    for (int i = 0; i < 3; i++) {
      lo[i] = std::min(lo[i], c[i]);
      hi[i] = std::max(hi[i], c[i]);
    }
  }
  for (int i = 0; i < 3; i++) {
    box[i] = lo[i] * 4096 + item->mPos[i];
    box[3 + i] = hi[i] * 4096 + item->mPos[i];
  }
}

// A face is tested by this query: the option masks and the collidable and trigger bits.
bool FaceCounts(const SModelFace* f, const SCollisionLine* line) {
  // Rebuilds the word the masks are laid out for: bit n of flags2 sits at bit 16 + n, so
  // FACE2_TRIGGER (bit 1) is tested by mask bit 17.
  const uint32_t word = static_cast<uint32_t>(f->normal) | (uint32_t{f->flags2} << 16);
  // A bit set in the ignore mask must be clear in the face; a bit clear in the require mask must
  // be set in the face.
  if ((word & ColijIgnoreMask) != 0 || (word | ColijRequireMask) != 0xFFFFFFFFu) return false;
  // A face with both bits set passes here, because it is a trigger, and is then subject to
  // includeTriggers.
  if ((f->flags2 & (FACE2_NOCOLLIDE | FACE2_TRIGGER)) == FACE2_NOCOLLIDE) return false;
  if ((f->flags2 & FACE2_TRIGGER) && !line->includeTriggers) return false;
  return true;
}

// Fires the trigger of a crossed trigger polygon of an item with the given model number.
void FireCrossedTrigger(const CItem* item, int32_t model) {
  // Looks up the model's checksum in the environment slot that holds the item's region and fires
  // the trigger by that checksum. The model number is checked against the region's model count
  // before it indexes the table.
  const int slot = Spool_GetEnviroSlot(item->mRegion);
  if (slot < 0) {
    QASSERT(0, "Found a trigger\tzone not\tin\tthe environment");
    return;
  }
  ColijTriggersOnly = 0;
  // Points the recycle index at the other of the two slots, so slot 0 gives 1. This happens before
  // the trigger fires and also when the checksum lookup then gives up.
  EnviroRecycleIndex = 1 - slot;
  const int region = EnviroSlots[slot].region;
  const uint32_t* checksums = EnviroSlots[slot].modelChecksums;
  if (!checksums || model < 0 || model >= Regions[region].modelCount) return;
  Trig_FireTrigger(static_cast<int32_t>(checksums[model]));
}

// The face test of one item; boxes come from the cache entry's face records, or are made on
// the spot when faceBoxes is null (an item that does not fit the cache).
void FaceTest(CItem* item, SCollisionLine* line, SModel* model, const SColijFaceEntry* faceBoxes) {
  // Rejects faces in rising order of cost: box overlap, flag masks, plane crossing, then the
  // outline. Solid hits compete on bestFraction, which carries over from item to item; trigger
  // faces do not compete and are fired after the loop.
  int32_t lo[3] = {}, hi[3] = {};
  for (int i = 0; i < 3; i++) {
    // The box is cut to whole units and widened by 4 units on both sides, so faces that lie just
    // off the line's exact box still reach the finer tests. A minimum of 5.5 units becomes 1, a
    // maximum of 5.5 becomes 9.
    lo[i] = (Axis(line->boxMin, i) & ~0xFFF) - 4 * 4096;
    hi[i] = (Axis(line->boxMax, i) & ~0xFFF) + 4 * 4096;
  }
  // Start and end relative to the item in whole units, directly comparable with model vertices.
  // This holds because the item is taken as unrotated and unscaled.
  const int64_t s[3] = {(line->start.x >> 12) - (item->mPos[0] >> 12),
                        (line->start.y >> 12) - (item->mPos[1] >> 12),
                        (line->start.z >> 12) - (item->mPos[2] >> 12)};
  const int64_t en[3] = {(line->end.x >> 12) - (item->mPos[0] >> 12),
                         (line->end.y >> 12) - (item->mPos[1] >> 12),
                         (line->end.z >> 12) - (item->mPos[2] >> 12)};
  const int64_t d12[3] = {int64_t{line->end.x} - line->start.x,
                          int64_t{line->end.y} - line->start.y,
                          int64_t{line->end.z} - line->start.z};
  const double d[3] = {static_cast<double>(d12[0]), static_cast<double>(d12[1]),
                       static_cast<double>(d12[2])};
  const SModelVertex* verts = model->Vertices();
  const SModelFace* triggerFace = nullptr;
  const SModelFace* f = model->FirstFace();
  for (int i = 0; i < model->faceCount; i++, f = NextFace(f)) {
    if (f->Length() == 0) break;  // a broken record: no further face can be found
    int32_t made[6];
    const int32_t* box = made;
    // Cached boxes are indexed by the face's place in the record walk, so the cache must be filled
    // in this same order.
    if (faceBoxes) box = faceBoxes[i].box;
    else FaceBox(item, model, f, made);
    if (box[3] < lo[0] || box[0] > hi[0] || box[4] < lo[1] || box[1] > hi[1] || box[5] < lo[2] ||
        box[2] > hi[2])
      continue;
    if (!FaceCounts(f, line)) continue;

    // Plane test in whole units.
    const SModelVertex* n = FaceNormal(model, f);
    const SModelVertex& p = verts[f->vertex[0]];
    // Signed heights of the start (g) and the end (e) over the face's plane, scaled by the
    // normal's length.
    const int64_t g = n->x * (s[0] - p.x) + n->y * (s[1] - p.y) + n->z * (s[2] - p.z);
    const int64_t e = n->x * (en[0] - p.x) + n->y * (en[1] - p.y) + n->z * (en[2] - p.z);
    // Accepts a line that goes from the front of the face to the back. A line lying in the plane
    // is dropped, and so is one whose ends are both within 2048 of it: g = 1000, e = -1000 is
    // skipped, g = 3000, e = -1000 goes on. What passes has g - e of at least 2048, so the
    // division further down cannot be by zero.
    if (g < 0 || e > 0 || (g == 0 && e == 0) || (g < 2048 && e > -2048)) continue;

    // Edge test: the line passes inside every edge of the outline.
    double rel[4][3];
    // Corners are taken relative to the line's start at full 12-bit precision, in doubles because
    // the triple products would outgrow 64-bit integers.
    const int count = VertexCount(f);
    for (int k = 0; k < count; k++) {
      const SModelVertex& q = verts[f->vertex[k]];
      const int32_t c[3] = {q.x, q.y, q.z};
      for (int a = 0; a < 3; a++)
        rel[k][a] = static_cast<double>(int64_t{c[a]} * 4096 + item->mPos[a]) -
                    static_cast<double>(Axis(line->start, a));
    }
    static const int kTri[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    // Quad corners are stored in strip order, so the outline runs 0, 1, 3, 2; walking them as 0,
    // 1, 2, 3 would cross the face.
    static const int kQuad[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
    bool inside = true;
    for (int k = 0; k < count && inside; k++) {
      const double* a = rel[count == 3 ? kTri[k][0] : kQuad[k][0]];
      const double* b = rel[count == 3 ? kTri[k][1] : kQuad[k][1]];
      // The sign of d · (a × b) tells on which side of the edge the line passes. Zero counts as
      // inside, so a line exactly through an edge shared by two faces does not slip between them.
      const double triple = d[0] * (a[1] * b[2] - a[2] * b[1]) +
                            d[1] * (a[2] * b[0] - a[0] * b[2]) +
                            d[2] * (a[0] * b[1] - a[1] * b[0]);
      if (triple < 0) inside = false;
    }
    if (!inside) continue;

    // Set for any crossed face, including triggers and faces farther away than the best hit so
    // far.
    line->hitModel = item->mModel;
    if (f->flags2 & FACE2_TRIGGER) {
      QASSERT(!triggerFace || triggerFace == f, "Multiple trigger poly hit");
      // A trigger leaves the hit fields and bestFraction alone. The face is remembered so that the
      // item's trigger fires at most once per test.
      triggerFace = f;
      continue;
    }
    // Position of the crossing along the segment, 16384 being the end: g = 3000, e = -1000 gives
    // 3000 * 16384 / 4000 = 12288, three quarters of the way.
    const int32_t t = static_cast<int32_t>(static_cast<double>(g) * 16384.0 /
                                           static_cast<double>(g - e));
    // The strict comparison keeps the earlier face when two are equally near.
    if (t < line->bestFraction) {
      line->bestFraction = t;
      int32_t hp[3];
      for (int a = 0; a < 3; a++) {
        const int64_t mag = std::llabs(d12[a]) * t / 16384;
        hp[a] = static_cast<int32_t>(Axis(line->start, a) + (d12[a] < 0 ? -mag : mag));
      }
      line->hitPoint = CVector{hp[0], hp[1], hp[2]};
      line->hitItem = item;
      line->hitFace = const_cast<SModelFace*>(f);
      line->hitModel = item->mModel;
      // Dividing by 4096 and shifting by 2 amounts to dividing by 16384: length 100 at 12288 gives
      // 300, then 75 units.
      line->hitDistance = static_cast<int32_t>((int64_t{line->length} * t / 4096) >> 2);
      // Kept in model space; M3dColij_FinishHit rotates it once the nearest hit is settled.
      ColijLastHitNormal[0] = n->x;
      ColijLastHitNormal[1] = n->y;
      ColijLastHitNormal[2] = n->z;
      ColijLastHitFace = line->hitFace;
    }
  }
  if (triggerFace) FireCrossedTrigger(item, item->mModel);
}

// The cache entry of an item, or null.
SColijItemEntry* FindCached(const CItem* item) {
  SColijCache& c = ColijCache;
  if (c.oldest < 0) return nullptr;
  // Walks the ring from the oldest entry up to nextFree; with oldest 18 and nextFree 1 it looks at
  // 18, 19 and 0. The entry is checked before the end test because a full ring has oldest equal to
  // nextFree.
  for (int i = c.oldest;;) {
    if (c.items[i].item == item) return &c.items[i];
    i = (i + 1) % COLIJ_ITEM_CACHE;
    if (i == c.nextFree) return nullptr;
  }
}

}  // namespace

void M3dColij_NextStamp() {
  // Zero is reserved for "not yet tested". When the 16-bit counter wraps, it restarts at 1 and the
  // stamps of the environment items and objects are cleared, or a stamp left from the previous
  // round could match and hide an item from a query.
  ColijStamp = static_cast<uint16_t>(ColijStamp + 1);
  if (ColijStamp != 0) return;
  ColijStamp = 1;
  for (CItem* item = EnviroItemChain; item; item = item->mNext) item->mCollisionStamp = 0;
  for (CGameObject* o = EnvironmentalObjectList; o; o = Obj_Next(o)) o->mCollisionStamp = 0;
}

void M3dColij_InitLine(SCollisionLine* line) {
  // INT_MAX lets any first crossing win, since real fractions do not exceed 16384.
  line->hitDistance = line->bestFraction = INT_MAX;
  line->hitItem = nullptr;
  line->hitFace = nullptr;
  line->hitModel = -1;
  line->includeTriggers = line->verticalUp = 0;
  // Differences are reduced to 16 bits of whole units, so a segment must span less than 32768
  // units on each axis.
  const int32_t dx = static_cast<int16_t>((line->end.x - line->start.x) >> 12);
  const int32_t dy = static_cast<int16_t>((line->end.y - line->start.y) >> 12);
  const int32_t dz = static_cast<int16_t>((line->end.z - line->start.z) >> 12);
  const int64_t hh = int64_t{dx} * dx + int64_t{dz} * dz;
  // Yaw divides by the horizontal length, so a vertical line needs the branch below.
  if (hh > 0) {
    const uint64_t ll = static_cast<uint64_t>(hh + int64_t{dy} * dy);
    line->length = static_cast<int32_t>(ISqrt(ll));
    // Yaw turns the direction into the y-z plane, pitch then onto +z.
    const double h = std::sqrt(static_cast<double>(hh));
    const double l = std::sqrt(static_cast<double>(ll));
    // For the direction (3, 4, 0), h = 3 and l = 5: yaw gives (0, 4, 3) and pitch then gives (0,
    // 0, 5), the whole length on +z.
    const double y[3][3] = {{dz / h, 0, -dx / h}, {0, 1, 0}, {dx / h, 0, dz / h}};
    const double p[3][3] = {{1, 0, 0}, {0, h / l, -dy / l}, {0, dy / l, h / l}};
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 3; c++)
        line->rotation[r][c] = Fixed(p[r][0] * y[0][c] + p[r][1] * y[1][c] + p[r][2] * y[2][c]);
  } else {
    // A zero-length line also lands here, with length 0 and verticalUp 1; the cell and list tests
    // return at once on that length.
    line->length = std::abs(dy);
    // The sign makes the third row map both an upward and a downward line onto +z, and the negated
    // entry in the second row keeps the matrix a rotation without mirroring.
    const int16_t s = dy >= 0 ? 4096 : -4096;
    line->verticalUp = dy >= 0 ? 1 : 0;
    const int16_t rows[3][3] = {{4096, 0, 0}, {0, 0, static_cast<int16_t>(-s)}, {0, s, 0}};
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 3; c++) line->rotation[r][c] = rows[r][c];
  }
  LoadRotation(line);
  line->boxMin = {std::min(line->start.x, line->end.x), std::min(line->start.y, line->end.y),
                  std::min(line->start.z, line->end.z)};
  line->boxMax = {std::max(line->start.x, line->end.x), std::max(line->start.y, line->end.y),
                  std::max(line->start.z, line->end.z)};
  M3dColij_NextStamp();
  // Stored signed but compared unsigned: the tests cast it back to uint16_t, otherwise stamps
  // above 32767 would not match an item's.
  line->stamp = static_cast<int16_t>(ColijStamp);
}

// Entries are found by item pointer alone and their boxes include the item's position at the time
// of filling. The cache therefore has to be emptied whenever items may have moved or been
// replaced.
void M3dColij_ResetCaches() {
  for (SColijItemEntry& e : ColijCache.items) e = SColijItemEntry{};
  ColijCache.oldest = -1;
  ColijCache.nextFree = 0;
  ColijCache.oldestFaceStart = -1;
  ColijCache.nextFreeFace = 0;
}

void M3dColij_SetFaceMasks() {
  uint32_t ignore = 0;
  // Line of sight and the toggle flip the same bit, FACE2_BIT6 in the flag word, so setting both
  // cancels out and those faces count again.
  if (ColijLineOfSight) ignore ^= 1u << 22;
  if (ColijToggleBit6) ignore ^= 1u << 22;
  // Skater faces (FACE2_SKATER) are ignored unless asked for; with no option set the ignore mask
  // is 0x00200000.
  if (!ColijSkaterFaces) ignore ^= 1u << 21;
  uint32_t require = 0xFFFFFFFFu;
  // Clearing a bit makes it required: bit 20 is FACE2_CAMERA, bit 17 FACE2_TRIGGER. Trigger faces
  // still need the line's includeTriggers to be tested.
  if (ColijCameraOnly) require &= ~(1u << 20);
  if (ColijTriggersOnly) require ^= 1u << 17;
  ColijIgnoreMask = ignore;
  ColijRequireMask = require;
}

// Besides answering, this may move nextFree and nextFreeFace back to 0, so the caller must read
// both after the call. On 0 the caller evicts the oldest item and asks again.
int M3dColij_CacheHasRoom(int32_t faces) {
  SColijCache& c = ColijCache;
  QASSERT((c.oldest < 0) == (c.oldestFaceStart < 0),
          "item cache start and face cache start don't match");
  if (faces > COLIJ_FACE_CACHE) {
    QASSERT(0, "can't fit %d faces into face cache, only room for %d", faces, COLIJ_FACE_CACHE);
    return 0;
  }
  if (c.nextFree >= COLIJ_ITEM_CACHE) c.nextFree = 0;
  // Equal indices mean a full ring; an empty one has oldest at -1.
  if (c.nextFree == c.oldest) return 0;
  // An item's boxes must be contiguous, so a run that would pass the end of the array starts again
  // at 0. With nextFreeFace 450 and 100 faces, the last 50 places stay unused.
  if (c.oldestFaceStart < c.nextFreeFace && c.nextFreeFace + faces > COLIJ_FACE_CACHE)
    c.nextFreeFace = 0;
  // After wrapping, the run must end before the oldest item's boxes: 100 faces from 0 fit when
  // those start at 200, but not when they start at 50.
  if (c.nextFreeFace + faces <= c.oldestFaceStart) return 1;
  return c.oldestFaceStart < c.nextFreeFace ? 1 : 0;
}

void M3dColij_EvictOldestItem() {
  SColijCache& c = ColijCache;
  if (c.oldest < 0) {
    QASSERT(0, "Nothing in item cache to remove!");
    return;
  }
  QASSERT(c.oldestFaceStart >= 0, "item cache start and face cache start don't match");
  c.items[c.oldest].item = nullptr;
  c.oldest = (c.oldest + 1) % COLIJ_ITEM_CACHE;
  // The last entry has gone. Both start indices return to -1 together, as M3dColij_CacheHasRoom
  // checks, and filling restarts at the front.
  if (c.oldest == c.nextFree) {
    c.oldest = -1;
    c.nextFree = 0;
    c.oldestFaceStart = -1;
    c.nextFreeFace = 0;
  } else {
    // Moving the start to the next item's boxes is what releases the evicted item's face room.
    c.oldestFaceStart = c.items[c.oldest].faceStart;
  }
}

void linetothisitemcached(CItem* item, SCollisionLine* line, SColijItemEntry* entry) {
  // FaceTest uses just the item's position, so a rotated item would be tested as if it stood
  // unrotated.
  QASSERT(item->mAngles[0] == 0 && item->mAngles[1] == 0 && item->mAngles[2] == 0,
          "Can't handle rotated objects");
  SModel* model = Spool_GetItemModel(item);
  QASSERT(entry->item == item, "pColCache->pItem is wrong in linetothisitemcached");
  QASSERT(entry->model == model, "pModel Wrong");
  QASSERT(model && entry->faceCount == model->faceCount, "Faces Wrong");
  if (!model) return;
  QASSERT(model->faceCount <= 999, "Illegal number of faces");
  // An entry that does not describe this item's model is not used for its boxes.
  const bool good = entry->item == item && entry->model == model &&
                    entry->faceCount == model->faceCount && entry->faceStart >= 0 &&
                    entry->faceStart + entry->faceCount <= COLIJ_FACE_CACHE;
  FaceTest(item, line, model, good ? &ColijCache.faces[entry->faceStart] : nullptr);
}

void M3dColij_CollideCellItems(CItem** items, SCollisionLine* line) {
  if (!items || line->length == 0) return;
  LoadRotation(line);
  const uint16_t stamp = static_cast<uint16_t>(line->stamp);
  Qvstub_CollideSegmentObjectArray(items, 0, line, stamp);
  SColijCache& c = ColijCache;
  for (CItem** p = items; *p; p++) {
    CItem* item = *p;
    // An item can be listed in several cells; the stamp limits it to one test per query. Items
    // stamped during the call above are skipped here too.
    if (item->mCollisionStamp == stamp) continue;
    item->mCollisionStamp = stamp;
    if (SColijItemEntry* entry = FindCached(item)) {
      linetothisitemcached(item, line, entry);
      continue;
    }
    SModel* model = Spool_GetItemModel(item);
    if (!model) continue;
    const int32_t faces = model->faceCount;
    if (faces > COLIJ_FACE_CACHE) {
      // Too many faces for the cache: tested with boxes made on the spot.
      M3dColij_CacheHasRoom(faces);
      FaceTest(item, line, model, nullptr);
      continue;
    }
    while (!M3dColij_CacheHasRoom(faces)) M3dColij_EvictOldestItem();
    SColijItemEntry& entry = c.items[c.nextFree];
    // Records the face start before nextFreeFace moves on, so the entry points at the run filled
    // below.
    entry = SColijItemEntry{item, model, faces, c.nextFreeFace};
    // The first entry after an empty cache sets both start indices, which must become valid
    // together.
    if (c.oldest < 0) {
      c.oldest = c.nextFree;
      c.oldestFaceStart = c.nextFreeFace;
    }
    int32_t at = c.nextFreeFace;
    const SModelFace* f = model->FirstFace();
    for (int i = 0; i < faces; i++, f = NextFace(f)) {
      SColijFaceEntry& fe = c.faces[at++];
      fe.flags = f->Flags();
      FaceBox(item, model, f, fe.box);
      // FaceTest stops at the same zero-length record, so the boxes beyond it, which are not
      // filled, are not read.
      if (f->Length() == 0) break;
    }
    // The run is reserved by the model's face count, matching the faceCount held in the entry.
    c.nextFreeFace += faces;
    QASSERT(at == c.nextFreeFace, "pFaceCache incorrect?");
    linetothisitemcached(item, line, &entry);
    // The slot is taken into the ring last; until then a lookup from the oldest entry stops short
    // of it unless the ring was empty.
    c.nextFree = (c.nextFree + 1) % COLIJ_ITEM_CACHE;
  }
}

void M3dColij_CollideObject(CGameObject* object, SCollisionLine* line) {
  SModel* model = Spool_GetItemModel(object);
  if (!model) return;
  if (model->vertexCount == 0) {
    QASSERT(0, "Collision check on a model with\tno\tvertices");
    return;
  }
  // One static buffer serves all calls, so its contents last until the next object is classified
  // and the function cannot be re-entered.
  static SClassifiedVertex verts[65536];
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) GteLightMatrix[r][c] = line->rotation[r][c];
  // Object position relative to the line's start, in whole units and still along the world axes.
  const int32_t t[3] = {(object->mPos[0] - line->start.x) >> 12,
                        (object->mPos[1] - line->start.y) >> 12,
                        (object->mPos[2] - line->start.z) >> 12};
  CShortVector origin{0, 0, 0};
  // A scaled object takes the matrix path even with zero angles, since scale can be applied
  // through the matrix alone.
  const bool rotated = object->mAngles[0] != 0 || object->mAngles[1] != 0 ||
                       object->mAngles[2] != 0 || (object->mRenderFlags & RF_SCALED);
  if (rotated) {
    // The offset carried into line space; the object's own rotation (and scale) joins the
    // line's in the light matrix.
    int32_t inLine[3];
    // The translation applies after the combined rotation, so the offset must already be in line
    // space.
    for (int r = 0; r < 3; r++)
      inLine[r] = static_cast<int32_t>(
          (int64_t{line->rotation[r][0]} * t[0] + int64_t{line->rotation[r][1]} * t[1] +
           int64_t{line->rotation[r][2]} * t[2]) >> 12);
    SMatrix m{};
    const CShortVector angles{object->mAngles[0], object->mAngles[1], object->mAngles[2]};
    if (angles.x == 0 && angles.y == 0 && angles.z == 0) Geom_IdentityRotation(&m);
    else Geom_AnglesToMatrix(angles, &m);
    if (object->mRenderFlags & RF_SCALED)
      Geom_ScaleMatrixColumns(CShortVector{object->mScale[0], object->mScale[1], object->mScale[2]},
                              &m);
    SMatrix out{};
    Geom_MulLightByMatrix(&m, &out);
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 3; c++) GteLightMatrix[r][c] = out.m[r][c];
    for (int r = 0; r < 3; r++) GteTranslation[r] = inLine[r];
  } else {
    // Without rotation or scale the line's matrix is enough, and the offset goes in as the origin
    // instead. It is narrowed to 16 bits, so the object must lie within 32767 units of the start
    // on each axis.
    GteTranslation[0] = GteTranslation[1] = GteTranslation[2] = 0;
    origin = CShortVector{static_cast<int16_t>(t[0]), static_cast<int16_t>(t[1]),
                          static_cast<int16_t>(t[2])};
  }
  if (Qvstub_ClassifyVertices(model, verts, line->length, origin) != 0) return;
  CItem* before = line->hitItem;
  const int32_t modelBefore = line->hitModel;
  // hitModel doubles as a signal: cleared here, it shows after the face test whether a face of
  // this object was crossed.
  line->hitModel = -1;
  Qvstub_RayHitFaces(model, verts, line, object);
  const bool solid = line->hitItem == object && before != object;
  // A crossing that did not make this object the new hit item is treated as a trigger crossing.
  if (line->hitModel >= 0 && !solid) FireCrossedTrigger(object, line->hitModel);
  // Nothing was crossed, so the number left by earlier items is put back.
  if (line->hitModel < 0) line->hitModel = modelBefore;
}

void M3dColij_CollideObjectList(CGameObject* list, SCollisionLine* line) {
  if (!list || line->length == 0) return;
  LoadRotation(line);
  const uint16_t stamp = static_cast<uint16_t>(line->stamp);
  Qvstub_CollideSegmentObjectList(list, 0, line, stamp);
  for (CGameObject* o = list; o; o = Obj_Next(o)) {
    if (o->mCollisionStamp == stamp) continue;
    o->mCollisionStamp = stamp;
    M3dColij_CollideObject(o, line);
  }
}

void M3dColij_CollideObjectArray(CGameObject** array, SCollisionLine* line) {
  if (!array) return;
  const uint16_t stamp = static_cast<uint16_t>(line->stamp);
  // The array ends at a null pointer. It shares the stamp with the list test, so an object reached
  // through both is tested once.
  for (CGameObject** p = array; *p; p++) {
    if ((*p)->mCollisionStamp == stamp) continue;
    (*p)->mCollisionStamp = stamp;
    M3dColij_CollideObject(*p, line);
  }
}

int M3dColij_FinishHit(SCollisionLine* line) {
  // Must run before another line is tested, because the normal it rotates sits in a global that
  // the next accepted hit overwrites.
  if (!line->hitItem) return 0;
  SMatrix m{};
  const CItem* item = line->hitItem;
  GeomFloat_AnglesToMatrixYXZ(CShortVector{item->mAngles[0], item->mAngles[1], item->mAngles[2]},
                              &m);
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) GteRotation[r][c] = m.m[r][c];
  // Clamped because the GTE vector is 16-bit and a plain cast would wrap a large component to the
  // opposite sign.
  for (int i = 0; i < 3; i++)
    GteV0[i] = static_cast<int16_t>(std::clamp(ColijLastHitNormal[i], -32768, 32767));
  Gte_RotateV0();
  for (int i = 0; i < 3; i++) line->hitNormal[i] = GteIR[i];
  return 1;
}

CGameObject* M3dColij_FindObjectOnLine(const CVector& start, const CVector& end, CVector* hitPoint,
                                       CGameObject* list, CGameObject* skip, int32_t radiusScale) {
  CGameObject* result = nullptr;
  int64_t best = INT_MAX;
  const int64_t d[3] = {(end.x - start.x) >> 12, (end.y - start.y) >> 12, (end.z - start.z) >> 12};
  const int64_t length = ISqrt(static_cast<uint64_t>(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
  if (length == 0) return nullptr;
  // Unit direction with 4096 = 1.0: d = (30, 0, 40) has length 50 and gives (2457, 0, 3276).
  const int64_t u[3] = {(d[0] << 12) / length, (d[1] << 12) / length, (d[2] << 12) / length};
  const CVector lo{std::min(start.x, end.x), std::min(start.y, end.y), std::min(start.z, end.z)};
  const CVector hi{std::max(start.x, end.x), std::max(start.y, end.y), std::max(start.z, end.z)};
  for (CGameObject* o = list; o; o = Obj_Next(o)) {
    if ((o->mStateFlags & OBJ_DEAD) || o == skip) continue;
    // The product must have 12 fraction bits like mPos; a radius of 50 whole units needs a scale
    // of 4096.
    const int64_t r = int64_t{o->mCollisionRadius} * radiusScale;
    bool overlap = true;
    for (int i = 0; i < 3; i++)
      if (o->mPos[i] + r < Axis(lo, i) || o->mPos[i] - r > Axis(hi, i)) overlap = false;
    if (!overlap) continue;
    const int64_t p[3] = {(int64_t{o->mPos[0]} - start.x) >> 12,
                          (int64_t{o->mPos[1]} - start.y) >> 12,
                          (int64_t{o->mPos[2]} - start.z) >> 12};
    const int64_t r2 = (r >> 12) * (r >> 12);
    // The cross product with the unit direction has the length of the centre's distance from the
    // infinite line. For a line along x and a centre at (60, 3, 0) it is 3, inside a radius of 5;
    // a sphere just touched does not count.
    const int64_t c[3] = {(u[1] * p[2] - u[2] * p[1]) / 4096, (u[2] * p[0] - u[0] * p[2]) / 4096,
                          (u[0] * p[1] - u[1] * p[0]) / 4096};
    if (c[0] * c[0] + c[1] * c[1] + c[2] * c[2] >= r2) continue;
    // Distance along the line to the point nearest the centre, 60 in that example. The smallest
    // one wins, and a tie keeps the earlier object.
    const int64_t t = (u[0] * p[0] + u[1] * p[1] + u[2] * p[2]) / 4096;
    if (t >= best) continue;
    // The centre lies behind the start, so the sphere counts only if it contains the start; the
    // next check does the same for the end.
    if (t < 0 && p[0] * p[0] + p[1] * p[1] + p[2] * p[2] >= r2) continue;
    if (t > length) {
      const int64_t q[3] = {p[0] - d[0], p[1] - d[1], p[2] - d[2]};
      if (q[0] * q[0] + q[1] * q[1] + q[2] * q[2] >= r2) continue;
    }
    best = t;
    result = o;
  }
  // The point reported is the one on the line nearest the object's centre, not where the line
  // enters the sphere. It can fall slightly before the start or past the end, and hitPoint stays
  // untouched when nothing is found.
  if (result && hitPoint) {
    *hitPoint = CVector{static_cast<int32_t>(start.x + ((u[0] * best / 4096) << 12)),
                        static_cast<int32_t>(start.y + ((u[1] * best / 4096) << 12)),
                        static_cast<int32_t>(start.z + ((u[2] * best / 4096) << 12))};
  }
  return result;
}
