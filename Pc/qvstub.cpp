/*
 * Does the fixed-point geometry of the renderer and the line collision in plain C++: sine and
 * cosine, loading the Gte registers, culling object lists, and testing segments against boxes and
 * faces. Much of it passes values through the global Gte arrays, so matrices must be loaded before
 * a call that transforms with them, and each such call overwrites registers that later code may
 * read. In a line test the object passes stamp what they rule out; Qvstub_ClassifyVertices then
 * prepares a model's vertices in line space for Qvstub_RayHitFaces, which keeps the nearest hit in
 * the line.
 */
#include "Pc/qvstub.h"

#include <algorithm>
#include <cmath>

#include "Pc/geom.h"
#include "Pc/gte.h"
#include "Pc/log.h"
#include "core/spool.h"
#include "objects/camera.h"
#include "objects/item.h"
#include "render/m3d.h"
#include "render/m3dcolij.h"
#include "render/model.h"

namespace {

// Two pi as the single-precision constant the angle conversions use.
constexpr double kTwoPi = 6.2831854820251465;

// A full turn is 4096 steps and 1.0 is 4096. Values are cut toward zero, not rounded: step 512
// gives 2896.3, stored as 2896.
struct STrigTables {
  int16_t sine[4096];
  int16_t cosine[4096];
  STrigTables() {
    for (int a = 0; a < 4096; a++) {
      // The constant is slightly larger than two pi, and that shows in the table: at step 1024 the
      // sine falls just short of 1 and is cut to 4095, while the cosine at step 0 is exactly 4096.
      // A more exact pi would change such entries.
      const double r = a * (1.0 / 4096.0) * kTwoPi;
      sine[a] = static_cast<int16_t>(std::trunc(std::sin(r) * 4096.0));
      cosine[a] = static_cast<int16_t>(std::trunc(std::cos(r) * 4096.0));
    }
  }
};

// Made once, on the first call, so callers from any static initialiser see it filled.
const STrigTables& Tables() {
  static const STrigTables tables;
  return tables;
}

}  // namespace

// The mask wraps any angle into one turn, negative ones too: -1 becomes 4095 and 4096 becomes 0.
int32_t Qvstub_FixedSin(int32_t angle) { return Tables().sine[angle & 0xFFF]; }

int32_t Qvstub_FixedCos(int32_t angle) { return Tables().cosine[angle & 0xFFF]; }

// ---------------------------------------------------------------- register loaders

namespace {

constexpr const char* kSourceName = "Pc\\qvstub.cpp";

inline CVector ItemUnits(const CItem* item) {
  // Positions carry 12 fraction bits. The shift rounds down, not toward zero, so a position just
  // below 0 becomes -1.
  return CVector{item->mPos[0] >> 12, item->mPos[1] >> 12, item->mPos[2] >> 12};
}

inline int32_t& Axis(CVector& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
inline int32_t Axis(const CVector& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// The number logged is the caller's constant, not a line of this file.
void Unimplemented(int line) { Log_Printf("Unimplemented Function!  Line:%d  %s\n", line, kSourceName); }

}  // namespace

void Qvstub_LoadShortMatrix(const SShortMatrix& m) {
  for (int r = 0; r < 3; r++) {
    for (int c = 0; c < 3; c++) GteRotation[r][c] = m.m[r][c];
    GteTranslation[r] = m.t[r];
  }
}

void Qvstub_SetTranslationFromWorld(const CVector& v) {
  // Only the translation changes; the rotation loaded earlier stays in force.
  GteTranslation[0] = v.x >> 12;
  GteTranslation[1] = v.y >> 12;
  GteTranslation[2] = v.z >> 12;
}

void Qvstub_SetBackColour(const CVector& v) {
  GteBackColour[0] = v.x << 4;
  GteBackColour[1] = v.y << 4;
  GteBackColour[2] = v.z << 4;
}

void Qvstub_TransformPointTwoStage(const CShortVector& point, const SShortMatrix& a,
                                   const SMatrix& b) {
  // Applies a, then b, to the point in one pass by borrowing the lighting registers: b's
  // translation goes in as the back colour and its rotation as the colour matrix. The result is
  // left in the Gte registers, and whatever lighting values were there are gone, so they must be
  // loaded again before normals are lit.
  GteV0[0] = point.x;
  GteV0[1] = point.y;
  GteV0[2] = point.z;
  Qvstub_LoadShortMatrix(a);
  for (int i = 0; i < 3; i++) GteBackColour[i] = b.t[i];
  Gte_TransformV0();
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) GteColourMatrix[r][c] = b.m[r][c];
  Gte_MulColourMatrixIRAddBK();
}

// ---------------------------------------------------------------- rendering support

void Qvstub_ClearOrderTableStub(SOTEntry*, int) {}

// Decides RF_CULLED afresh for every item on the list, with the cheap tests first: flags, distance
// range, model present, bounding sphere, and last the box corners. A later test runs only if the
// earlier ones kept the item.
void Qvstub_CullObjectList(CItem* list, uint16_t mask) {
  // Distances are measured from the camera of the view being drawn (the planes are its own).
  const SViewCamera& cam = M3dCamera ? *M3dCamera : Cam_CurrentView();
  // Plane 0 is the far plane and plane 1 the near plane; only these two get an offset, the other
  // four being measured from the camera itself. Without a viewport both offsets are 0.
  const double farOffset = pCurrentViewport ? pCurrentViewport->far * 2.1 : 0.0;
  const double nearOffset = pCurrentViewport ? -static_cast<double>(pCurrentViewport->near) : 0.0;
  for (CItem* o = list; o; o = o->mNext) {
    // The mark from an earlier pass must go first, or an item once culled would keep it.
    uint16_t flags = static_cast<uint16_t>(o->mRenderFlags & ~RF_CULLED);
    o->mRenderFlags = flags;
    bool culled = (flags & (mask | RF_ALWAYS_CULLED)) != 0;
    const SModel* model = nullptr;
    double rel[3] = {0, 0, 0};
    if (!culled) {
      for (int i = 0; i < 3; i++) rel[i] = (o->mPos[i] >> 12) - cam.position[i];
      // RF_NO_FAR lifts only the upper z limit; the other five limits still apply.
      culled = rel[0] < -32767 || rel[0] >= 32767 || rel[1] < -32767 || rel[1] >= 32767 ||
               rel[2] < -32767 || (!(flags & RF_NO_FAR) && rel[2] >= 32767);
    }
    if (!culled) {
      model = Spool_GetItemModel(o);
      culled = model == nullptr;  // nothing to draw
    }
    if (!culled) {
      int32_t r = model->radius >> 12;
      if (flags & RF_SCALED)
        r = (r * std::min({o->mScale[0], o->mScale[1], o->mScale[2]})) >> 12;
      if (flags & RF_ANIMATED) r *= 8;
      auto offset = [&](int plane) { return plane == 0 ? farOffset : plane == 1 ? nearOffset : 0.0; };
      for (int p = (flags & RF_NO_FAR) ? 1 : 0; p < 6 && !culled; p++) {
        const int16_t* n = M3dWorldPlanes[p].n;
        // Signed distance from the plane, with normals scaled so that 4096 is 1.0. For a normal of
        // (0, 0, 4096), no offset and r = 200, an item at z = -300 is culled and one at z = -150
        // is kept.
        const double d = (n[2] * rel[2] + n[1] * rel[1] + n[0] * rel[0]) / 4096 + offset(p);
        culled = d < -r;
      }
      // The box is stored along the model's own axes, so its corners can be used directly only
      // while the item is neither rotated, scaled nor animated. Models of 10 faces or fewer skip
      // the extra work.
      if (!culled && o->mAngles[0] == 0 && o->mAngles[1] == 0 && o->mAngles[2] == 0 &&
          !(flags & (RF_ANIMATED | RF_SCALED)) && model->faceCount > 10) {
        // The box's corners: upper and lower bound per axis.
        const int16_t ext[3][2] = {{model->box[0], model->box[1]},
                                   {model->box[2], model->box[3]},
                                   {model->box[4], model->box[5]}};
        for (int p = (flags & RF_NO_FAR) ? 1 : 0; p < 6 && !culled; p++) {
          const int16_t* n = M3dWorldPlanes[p].n;
          // All eight corners must fail against the same plane; one corner that passes ends the
          // loop for that plane.
          bool allOut = true;
          for (int c = 0; c < 8 && allOut; c++) {
            // The three bits of c choose the bounds: c = 5 takes lower x, upper y and lower z.
            const double x = rel[0] + ext[0][c & 1], y = rel[1] + ext[1][(c >> 1) & 1],
                         z = rel[2] + ext[2][(c >> 2) & 1];
            allOut = (n[0] * x + n[1] * y + n[2] * z) / 4096 + offset(p) < -r;
          }
          culled = allOut;
        }
      }
    }
    if (culled) o->mRenderFlags = static_cast<uint16_t>(o->mRenderFlags | RF_CULLED);
  }
}

int32_t Qvstub_ProjectSegment(SProjectedSegment* segment, const SViewCamera* camera) {
  for (int e = 0; e < 2; e++) {
    // The ends are made relative to the camera here and cut to 16 bits. The view's transform must
    // already be in the Gte registers, since only V0 is loaded.
    GteV0[0] = static_cast<int16_t>((segment->end[e].x >> 12) - camera->position[0]);
    GteV0[1] = static_cast<int16_t>((segment->end[e].y >> 12) - camera->position[1]);
    GteV0[2] = static_cast<int16_t>((segment->end[e].z >> 12) - camera->position[2]);
    Gte_TransformProjectV0();
    // x goes in the low half and y in the high half. The unsigned 16-bit casts keep the sign of x
    // out of y: x = -1, y = 2 packs to 0x0002FFFF.
    segment->screen[e] = static_cast<uint16_t>(GteScreenXY[1].x) |
                         (static_cast<uint32_t>(static_cast<uint16_t>(GteScreenXY[1].y)) << 16);
    segment->depth[e] = GteMAC[2];
  }
  segment->zero = 0;
  segment->one = 4096;
  // The nearer end decides, at four depth units per entry: depths 8000 and 9000 give 2000. Only
  // the upper end is limited, so a negative depth gives a negative entry.
  const int32_t entry = std::min(segment->depth[0], segment->depth[1]) >> 2;
  return entry > 4095 ? 4095 : entry;
}

// ---------------------------------------------------------------- collision support

void Qvstub_SortSegment(CVector* min, CVector* max, int32_t* flags) {
  // Orders each axis by itself and flips bit i for each swap. Because the bits are flipped rather
  // than set, the caller must start them at 0, and a second sort builds on the first.
  for (int i = 0; i < 3; i++) {
    if (Axis(*max, i) < Axis(*min, i)) {
      std::swap(Axis(*min, i), Axis(*max, i));
      *flags ^= 1 << i;
    }
  }
}

void Qvstub_SegmentToUnits(const SCollisionLine* line, CVector* outStart, CVector* outEnd,
                           int32_t* flags) {
  *outStart = line->start >> 12;
  *outEnd = line->end >> 12;
  Qvstub_SortSegment(outStart, outEnd, flags);
}

void Qvstub_PrepareModelBox(const SModel* model, const CVector& segMin, const CVector& segMax,
                            const CVector& offset, int32_t flags, CVector* outMin,
                            CVector* outMax) {
  for (int i = 0; i < 3; i++) {
    // The box is widened by 2 units on each side, so a flat model still has some thickness.
    int32_t lo = model->box[2 * i + 1] + Axis(offset, i) - 2;
    int32_t hi = model->box[2 * i] + Axis(offset, i) + 2;
    if (!(flags & (1 << i))) {
      // An axis that was not swapped is mirrored about the segment's middle, so that on every axis
      // the low side stands for the line's end. Segment 0 to 100 with a box of 10 to 30 gives sum
      // 100 and a box of 70 to 90.
      const int32_t sum = Axis(segMin, i) + Axis(segMax, i);
      const int32_t newLo = sum - hi, newHi = sum - lo;
      lo = newLo;
      hi = newHi;
    }
    Axis(*outMin, i) = lo;
    Axis(*outMax, i) = hi;
  }
}

int Qvstub_SegmentHitsBox(const CVector& segMin, const CVector& segMax, const CVector& boxMin,
                          const CVector& boxMax, const CVector& direction) {
  const int32_t a = segMin.x, b = segMin.y, c = segMin.z;
  const int32_t g = boxMin.x, h = boxMin.y, l = boxMin.z;
  const int32_t t = direction.x, u = direction.y, v = direction.z;
  // Needs a sorted segment, with the direction being its maximum minus its minimum, so no
  // component is negative. These early exits drop boxes whose extent does not overlap the
  // segment's on some axis.
  if (segMax.x < g || segMax.y < h || segMax.z < l) return 0;
  const int32_t dx = boxMax.x - a, dy = boxMax.y - b, dz = boxMax.z - c;
  if (dx < 0 || dy < 0 || dz < 0) return 0;
  const int32_t nx = g - a, ny = h - b, nz = l - c;
  // The signs of these products tell which of the box's three far planes the line reaches first.
  // It hits if, at that point, the other two coordinates have reached the near corner. From 0
  // along (100, 50, 50), a box of x 40 to 60 and y, z 20 to 40 is left at x = 60 with y = z = 30,
  // past 20: a hit.
  const int32_t a1 = (u * dz - v * dy) >> 12;
  const int32_t a2 = (v * dx - t * dz) >> 12;
  const int32_t a3 = (t * dy - u * dx) >> 12;
  // The shift keeps a negative product negative but turns a positive one below 4096 into 0, so the
  // "<= 0" tests also let narrow misses through.
  if (a1 < 0 && a2 < 0) return ((v * dx - t * nz) >> 12) >= 0 && ((t * ny - u * dx) >> 12) <= 0;
  if (a1 < 0 && a2 >= 0) return ((u * dz - v * ny) >> 12) >= 0 && ((v * nx - t * dz) >> 12) <= 0;
  if (a1 >= 0 && a3 < 0) return ((u * nz - v * dy) >> 12) <= 0 && ((t * dy - u * nx) >> 12) >= 0;
  if (a1 >= 0 && a3 >= 0) return ((v * dx - t * nz) >> 12) >= 0 && ((t * ny - u * dx) >> 12) <= 0;
  return 0;
}

namespace {

// The object can never be hit: both hide bits, or the never-collided bit.
inline bool NeverCollided(const CItem* o) {
  return (o->mRenderFlags & (RF_HIDE_A | RF_HIDE_B)) == (RF_HIDE_A | RF_HIDE_B) ||
         (o->mRenderFlags & RF_NOCOLLIDE);
}

}  // namespace

void Qvstub_CollideSegmentObjectList(CItem* list, int, const SCollisionLine* line,
                                     uint16_t stamp) {
  CVector segStart, segEnd;
  int32_t segFlags = 0;
  Qvstub_SegmentToUnits(line, &segStart, &segEnd, &segFlags);
  for (CItem* o = list; o; o = o->mNext) {
    if (NeverCollided(o)) {
      // The stamp means finished with for this line. Items still unstamped after the pass are the
      // ones whose box the segment may touch.
      o->mCollisionStamp = stamp;
      continue;
    }
    if (o->mCollisionStamp == stamp) continue;
    const SModel* model = Spool_GetItemModel(o);
    if (!model) {  // no model: nothing to hit
      o->mCollisionStamp = stamp;
      continue;
    }
    const CVector pos = ItemUnits(o);
    CVector s = segStart - pos, e = segEnd - pos;
    // A copy for this item, because the second sort below flips bits in it.
    int32_t flags = segFlags;
    if (o->mAngles[0] != 0 || o->mAngles[1] != 0 || o->mAngles[2] != 0) {
      const int32_t r = model->radius >> 12;
      // s holds the low and e the high value of each axis, so this drops a segment that lies
      // wholly beyond one side of a cube of half-width r around the item.
      if (r < s.x || r < s.y || r < s.z || e.x < -r || e.y < -r || e.z < -r) {
        o->mCollisionStamp = stamp;
        continue;
      }
      SMatrix m{};
      const CShortVector angles{o->mAngles[0], o->mAngles[1], o->mAngles[2]};
      GeomFloat_AnglesToMatrixYXZ(angles, &m);
      Geom_TransposeRotation(&m, &m);
      auto rotate = [&m](const CVector& v) {
        return CVector{(m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z) >> 12,
                       (m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z) >> 12,
                       (m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z) >> 12};
      };
      s = rotate(s);
      e = rotate(e);
      Qvstub_SortSegment(&s, &e, &flags);
    }
    CVector boxMin, boxMax;
    // The offset is zero because the segment has already been moved relative to the item; the
    // array version passes the item's position instead.
    Qvstub_PrepareModelBox(model, s, e, CVector{0, 0, 0}, flags, &boxMin, &boxMax);
    if (o->mRenderFlags & RF_SCALED) {
      for (int i = 0; i < 3; i++) {
        Axis(boxMin, i) = (Axis(boxMin, i) * o->mScale[i]) >> 12;
        Axis(boxMax, i) = (Axis(boxMax, i) * o->mScale[i]) >> 12;
      }
    }
    if (!Qvstub_SegmentHitsBox(s, e, boxMin, boxMax, e - s)) o->mCollisionStamp = stamp;
  }
}

void Qvstub_CollideSegmentObjectArray(CItem** array, int, const SCollisionLine* line,
                                      uint16_t stamp) {
  CVector s, e;
  int32_t flags = 0;
  Qvstub_SegmentToUnits(line, &s, &e, &flags);
  // The array ends at a null pointer; the count argument is not used. Rotation and scale are not
  // applied here, so the box is taken as it stands in the model, moved to the item's position.
  for (CItem** p = array; *p; p++) {
    CItem* o = *p;
    if (NeverCollided(o)) {
      o->mCollisionStamp = stamp;
      continue;
    }
    if (o->mCollisionStamp == stamp) continue;
    const SModel* model = Spool_GetItemModel(o);
    if (!model) {
      o->mCollisionStamp = stamp;
      continue;
    }
    CVector boxMin, boxMax;
    Qvstub_PrepareModelBox(model, s, e, ItemUnits(o), flags, &boxMin, &boxMax);
    if (!Qvstub_SegmentHitsBox(s, e, boxMin, boxMax, e - s)) o->mCollisionStamp = stamp;
  }
}

uint16_t Qvstub_ClassifyVertices(const SModel* model, SClassifiedVertex* out, int32_t range,
                                 const CShortVector& origin) {
  // code and bit carry over from one vertex to the next, as the face tests expect.
  uint16_t code = 0, bit = 0, result = 0x60F;
  const SModelVertex* v = const_cast<SModel*>(model)->Vertices();
  for (int i = 0; i < model->vertexCount; i++) {
    GteIR[0] = static_cast<int16_t>(v[i].x + origin.x);
    GteIR[1] = static_cast<int16_t>(v[i].y + origin.y);
    GteIR[2] = static_cast<int16_t>(v[i].z + origin.z);
    Gte_MulLightMatrixIRAddTR();
    const int32_t x = GteMAC[0], y = GteMAC[1], z = GteMAC[2];
    // Only x below 0 starts code afresh; the later tests add to it, and each OR also repeats the
    // last bit chosen. A first vertex of (-5, 3, 10) with range 100 gets 0x204, and a following
    // (5, 3, 10) gets 0x604. The order of these lines and of the vertices therefore matters.
    if (x < 0) code = 4;
    if (y < 0) bit = 2;
    code |= bit;
    if (z < 0) bit = 1;
    code |= bit;
    if (z > range) bit = 8;
    code |= bit;
    if (x > 0) bit = 0x400;
    code |= bit;
    if (y > 0) bit = 0x200;
    code |= bit;
    out[i] = SClassifiedVertex{static_cast<int16_t>(x), static_cast<int16_t>(y),
                               static_cast<int16_t>(z), code};
    // Keeps only the bits that every vertex has; a model without vertices answers 0x60F.
    result &= code;
  }
  return result;
}

void Qvstub_RayHitFaces(SModel* model, const SClassifiedVertex* verts, SCollisionLine* line,
                        CItem* object) {
  auto cross = [](const SClassifiedVertex& p, const SClassifiedVertex& q) {
    return p.x * q.y - q.x * p.y;
  };
  const uint8_t* normals = reinterpret_cast<const uint8_t*>(model->Normals());
  const uint8_t* f = reinterpret_cast<const uint8_t*>(model->FirstFace());
  for (int i = 0; i < model->faceCount; i++) {
    const SModelFace* face = reinterpret_cast<const SModelFace*>(f);
    const uint32_t length = face->Length();
    if (length == 0) break;  // a broken record: no further face can be found
    // Records differ in length, so the step is taken before any test that may skip the face.
    f += length;
    const uint32_t word = static_cast<uint32_t>(face->normal) | (uint32_t{face->flags2} << 16);
    // A face is skipped if it has any bit of the ignore mask, or lacks a bit that is 0 in
    // ColijRequireMask: a mask of 0xFFFFFFFE demands bit 0.
    if ((word & ColijIgnoreMask) != 0 || (word | ColijRequireMask) != 0xFFFFFFFFu ||
        ((word >> 16) & 3) == 1)
      continue;
    const SClassifiedVertex& a = verts[face->vertex[0]];
    const SClassifiedVertex& b = verts[face->vertex[1]];
    const SClassifiedVertex& c = verts[face->vertex[2]];
    const SClassifiedVertex& d = verts[face->vertex[3]];
    if ((a.code & b.code & c.code & d.code & 0x60F) == 0) continue;
    // In line space the line runs along z through x = y = 0, so the sign of a cross product tells
    // on which side of an edge it passes. The diagonal b-c picks one half of the face, and two
    // outer edges remain to be tested. A face wound the other way fails, and a triangle can be hit
    // only in the b, d, c half.
    if (cross(c, b) >= 0) {
      if (cross(b, d) < 0 || cross(d, c) < 0) continue;
    } else {
      if (face->Flags() & MFF_TRIANGLE) continue;
      if (cross(a, b) < 0 || cross(c, a) < 0) continue;
    }
    // The face normal carried into line space by the line-space rotation in GteLightMatrix.
    const SModelVertex* normal = reinterpret_cast<const SModelVertex*>(normals + face->normal);
    int32_t n[3];
    for (int r = 0; r < 3; r++)
      n[r] = (GteLightMatrix[r][0] * normal->x + GteLightMatrix[r][1] * normal->y +
              GteLightMatrix[r][2] * normal->z) >> 12;
    if (n[2] == 0) continue;  // parallel to the line: no crossing of its own
    const int32_t p = a.x * n[0] + a.y * n[1] + a.z * n[2];
    const int32_t q = (line->length + 2) * n[2];
    // Compares before dividing, and passes only when n[2] is negative and the crossing lies from 0
    // to length + 2. With length 1000, n = (0, 0, -4096) and a.z = 300, p is -1228800, q is
    // -4104192 and t is 300.
    if (p > 0 || p < q) continue;
    const int32_t t = p / n[2];
    // A trigger face records its model only; it does not shorten hitDistance, so solid faces
    // behind it can still be hit.
    if (word & 0x20000) {
      if (line->includeTriggers) line->hitModel = object->mModel;
    } else if (t < line->hitDistance) {
      line->hitItem = object;
      line->hitDistance = t;
      line->hitFace = const_cast<SModelFace*>(face);
      line->hitModel = object->mModel;
      ColijLastHitFace = line->hitFace;
      ColijLastHitNormal[0] = normal->x;
      ColijLastHitNormal[1] = normal->y;
      ColijLastHitNormal[2] = normal->z;
    }
  }
  // A line of length 0 would divide by zero below; its hitPoint is left as it was.
  if (line->length == 0) return;
  // The hit as a fraction of the line, 4096 being the whole: distance 500 of 1000 gives 2048.
  const int32_t k = (line->hitDistance << 12) / line->length;
  GteMAC[0] = line->start.x;
  GteMAC[1] = line->start.y;
  GteMAC[2] = line->start.z;
  GteIR[0] = static_cast<int16_t>((line->end.x - line->start.x) >> 12);
  GteIR[1] = static_cast<int16_t>((line->end.y - line->start.y) >> 12);
  GteIR[2] = static_cast<int16_t>((line->end.z - line->start.z) >> 12);
  GteIR0 = static_cast<int16_t>(k);
  // No shift is needed: the direction in whole units times k already has the 12 fraction bits of
  // the start. 1000 units times 2048 is 2048000, which is 500 units.
  Gte_AccumulateScaledIRNoShift();
  line->hitPoint = CVector{GteMAC[0], GteMAC[1], GteMAC[2]};
}

// ---------------------------------------------------------------- never carried over

void Qvstub_UnimplementedModelDraw(void*, void*, void*) { Unimplemented(731); }
void Qvstub_Unimplemented1488() { Unimplemented(1488); }
void Qvstub_Unimplemented1500() { Unimplemented(1500); }
void Qvstub_Unimplemented1506() { Unimplemented(1506); }
void Qvstub_Unimplemented1546() { Unimplemented(1546); }
void Qvstub_Unimplemented1558() { Unimplemented(1558); }
// The entries with an answer log first and then return 0, so the caller carries on.
int Qvstub_Unimplemented1603() { Unimplemented(1603); return 0; }
int Qvstub_Unimplemented1610() { Unimplemented(1610); return 0; }
int Qvstub_Unimplemented1617() { Unimplemented(1617); return 0; }
int Qvstub_Unimplemented1624() { Unimplemented(1624); return 0; }
int Qvstub_Unimplemented1631() { Unimplemented(1631); return 0; }
int Qvstub_Unimplemented1638() { Unimplemented(1638); return 0; }
int Qvstub_Unimplemented1645() { Unimplemented(1645); return 0; }
int Qvstub_Unimplemented1652() { Unimplemented(1652); return 0; }

// Unlike the entries above, this one leaves no log line.
void Qvstub_Nothing() {}
