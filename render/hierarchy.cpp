/*
 * Places points of animated models in the world, solves small vector problems and composes a
 * model's part matrices from a table of links. Hook and part points start from
 * M3dUtils_PartTransform, which picks the source of a part's matrix, and are then carried through
 * the object's rotation and position. The vector code halves values into 32-bit range and keeps
 * count of the halvings where scale matters. The link hierarchy must be set up by
 * M3dUtils_InitHierarchy before M3dUtils_CalcPartMatrices has an effect, and its results go to
 * hierTransforms, apart from the transforms the hook queries read.
 */
#include "render/hierarchy.h"

#include <cmath>
#include <cstring>

#include "Pc/geom.h"
#include "Pc/gte.h"
#include "Pc/log.h"
#include "Pc/qvstub.h"
#include "core/memory.h"
#include "core/spool.h"

namespace {

int16_t Sat16(int64_t v) { return static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

int PartCount(const SAnimState* o) { return Regions[o->region].modelCount; }

// Halves every component until each lies within -26754..26754 (so that three squares fit a
// signed 32-bit sum); gives the number of halvings.
int Shrink(CVector* v) {
  // The limit comes from 3 * 26754 * 26754 = 2147329548, just under 2^31. The three components are
  // halved together so the direction survives: a largest value of 60000 goes to 30000, then 15000,
  // giving 2.
  int halvings = 0;
  auto big = [](int32_t c) { return c < -26754 || c > 26754; };
  while (big(v->x) || big(v->y) || big(v->z)) {
    v->x >>= 1;
    v->y >>= 1;
    v->z >>= 1;
    halvings++;
  }
  return halvings;
}

// Works in 32 bits, so both inputs must have gone through Shrink; a component is then at most 2 *
// 26754 * 26754 in size.
CVector Cross(const CVector& a, const CVector& b) {
  return CVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

int32_t Dot(const CVector& a, const CVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// One segment's parameter from its compensated numerator and |n|^2; sets the point.
int32_t Place(int64_t value, int64_t nn, const CVector& start, const CVector& end, CVector* point) {
  if (value < 0) {
    *point = start;
    return 0;
  }
  // This test also catches nn = 0, which parallel segments give, before the divisions below.
  if (value >= nn) {
    *point = end;
    return 4096;
  }
  // Small values are multiplied first to keep precision. For larger ones nn is above 2^20, so nn /
  // 4096 is at least 256 and cannot be a zero divisor: value 2^20 with nn 2^21 gives 2^20 / 512 =
  // 2048, half way.
  const int64_t t = value < (1 << 20) ? value * 4096 / nn : value / (nn / 4096);
  const int64_t d[3] = {int64_t{end.x} - start.x, int64_t{end.y} - start.y, int64_t{end.z} - start.z};
  point->x = static_cast<int32_t>(start.x + d[0] * t / 4096);
  point->y = static_cast<int32_t>(start.y + d[1] * t / 4096);
  point->z = static_cast<int32_t>(start.z + d[2] * t / 4096);
  return static_cast<int32_t>(t);
}

// A negative shift means dividing, done with a right shift that rounds down; the other way
// multiplies, so a negative v is not shifted left.
int64_t Scale2(int64_t v, int shift) { return shift >= 0 ? v * (int64_t{1} << shift) : v >> -shift; }

}  // namespace

// The table is stored on the region, so objects sharing that region share the hooks. Null clears
// it, and M3dUtils_GetHookPosition then refuses.
void M3dUtils_SetHookTable(SAnimState* o, void* table) {
  Regions[o->region].hookTable = table ? static_cast<uint8_t*>(table) + 4 : nullptr;
}

const SShortMatrix* M3dUtils_PartTransform(SAnimState* o, int part) {
  if (part < 0 || part >= PartCount(o)) return nullptr;
  if (o->renderFlags & RF_OWN_TRANSFORMS) return o->partTransforms ? &o->partTransforms[part] : nullptr;
  SAnimPacket p;
  uint32_t offset, frames, step;
  // The order of these tests matters: the packet and the entry values are read only once the calls
  // that fill them have succeeded. A packet of another kind, or a step of 1 or less, takes the
  // whole decompressed set instead of tweening.
  if (!Anim_RegionPacket(o->region, &p) || !Anim_Entry(p, o->anim, &offset, &frames, &step) ||
      p.tag != CHUNK_ANIMS || step <= 1) {
    SShortMatrix* all = Decomp_GetAnimTransform(o);
    return all ? &all[part] : nullptr;
  }
  if (o->frame < 0 || static_cast<uint32_t>(o->frame) >= frames || offset > p.size) {
    Log_Printf("Bad packet: frame %d of animation %d\n", o->frame, o->anim);
    return nullptr;
  }
  if (!M3dUtils_TweenParts(12, static_cast<int>(step), p.data + offset, o, part, 1)) return nullptr;
  // This points into the shared TweenBuffer, so use the result before another tween is made.
  return &TweenBuffer[part];
}

namespace {

bool HookPosition(CVector* out, SAnimState* o, const SHook& hook) {
  const SShortMatrix* part = M3dUtils_PartTransform(o, hook.part);
  if (!part) return false;
  Qvstub_TransformPointTwoStage(CShortVector{hook.x, hook.y, hook.z}, *part, o->objectMatrix);
  // The transform leaves its result in GteMAC. The distance from the object's position is divided
  // by 16, the model units in a world unit, and added back: position 40960 and GteMAC 26 give
  // 40960 + (106496 - 40960 >> 4) = 45056.
  out->x = o->pos[0] + ((GteMAC[0] * 4096 - o->pos[0]) >> 4);
  out->y = o->pos[1] + ((GteMAC[1] * 4096 - o->pos[1]) >> 4);
  out->z = o->pos[2] + ((GteMAC[2] * 4096 - o->pos[2]) >> 4);
  return true;
}

}  // namespace

bool M3dUtils_GetHookPosition(CVector* out, SAnimState* o, int hook) {
  const SRegion& r = Regions[o->region];
  if (!r.hookTable || hook < 0) {
    Log_Printf("No hook %d in the hook table of %s\n", hook, r.name);
    return false;
  }
  SHook h;
  // Table entries are 8 bytes and are copied out, so the table needs no particular alignment.
  memcpy(&h, static_cast<const uint8_t*>(r.hookTable) + 8 * static_cast<size_t>(hook), sizeof h);
  if (h.part >= PartCount(o)) {
    Log_Printf("Bad part number %d of hook %d\n", h.part, hook);
    return false;
  }
  const bool mirrored = (o->mode & ANIM_MODE_MIRRORED) != 0;
  auto flip = [&] {
    for (int i = 0; i < 3; i++) o->objectMatrix.m[i][0] = static_cast<int16_t>(-o->objectMatrix.m[i][0]);
  };
  // Mirroring negates the first column of the object's own matrix for the length of the query. The
  // second flip undoes the first and has to run even when the query fails, which is why the result
  // is held in ok.
  if (mirrored) flip();
  bool ok = HookPosition(out, o, h);
  if (mirrored) flip();
  return ok;
}

// Takes the hook from the caller instead of the region's table and uses the object matrix as it
// stands, without the mirror flip.
bool M3dUtils_GetDynamicHookPosition(CVector* out, SAnimState* o, const SHook* hook) {
  const SRegion& r = Regions[o->region];
  if (!r.models) {
    QASSERT(0, "Tried to get hook position with no model table");
    return false;
  }
  if (!hook || hook->part >= PartCount(o)) {
    QASSERT(0, "Bad part number sent to M3dUtils_GetDynamicHookPosition");
    return false;
  }
  return HookPosition(out, o, *hook);
}

// Reads the angles back from a rotation built in Y, X, Z order. There m[1][2] is -sin x, and the
// other two pairs share the factor cos x, which drops out of the arc tangent. The root is not
// negative, so x stays within a quarter turn of zero.
void M3dUtils_MatrixToAngles(CShortVector* out, const SMatrix& m) {
  const int32_t m02 = m.m[0][2], m22 = m.m[2][2];
  out->x = static_cast<int16_t>(GeomFloat_Atan2(-m.m[1][2], Geom_SquareRoot(m22 * m22 + m02 * m02)));
  out->y = static_cast<int16_t>(GeomFloat_Atan2(m02, m22));
  out->z = static_cast<int16_t>(GeomFloat_Atan2(m.m[1][0], m.m[1][1]));
}

// Solves for the nearest points of the two infinite lines, then Place clamps the two parameters to
// their segments. With a from (0,0,0) to (10,0,0) and b from (5,-5,3) to (5,5,3) in whole units, n
// is (0,0,100) and nn 10000; both numerators are 5000, so both parameters are 2048 and the
// distance is 3.
int32_t M3dUtils_SegmentClosestPoints(const CVector& a0, const CVector& a1, const CVector& b0,
                                      const CVector& b1, CVector* pointA, int32_t* tA,
                                      CVector* pointB, int32_t* tB) {
  CVector dA = (a1 - a0) >> 12;
  CVector dB = (b1 - b0) >> 12;
  CVector r = (b0 - a0) >> 12;
  // The inputs of the cross products are brought into range first, then the products.
  int hA = Shrink(&dA), hB = Shrink(&dB), hR = Shrink(&r);
  CVector n = Cross(dA, dB);
  // A product carries the halvings of both its inputs as well as its own, so they are added up
  // here for the scaling below.
  int hN = Shrink(&n) + hA + hB;
  CVector rb = Cross(r, dB);
  int hRB = Shrink(&rb) + hR + hB;
  CVector ra = Cross(r, dA);
  int hRA = Shrink(&ra) + hR + hA;
  const int64_t nn = Dot(n, n);
  // value / nn with nn carrying 2^-2hN and the numerator 2^-(hRx + hN): the numerator is
  // scaled by 2^(hRx - hN) to compare like with like.
  const int64_t va = Scale2(Dot(rb, n), hRB - hN);
  const int64_t vb = Scale2(Dot(ra, n), hRA - hN);
  *tA = Place(va, nn, a0, a1, pointA);
  *tB = Place(vb, nn, b0, b1, pointB);
  const int64_t d[3] = {int64_t{pointA->x - pointB->x} >> 12, int64_t{pointA->y - pointB->y} >> 12,
                        int64_t{pointA->z - pointB->z} >> 12};
  return static_cast<int32_t>(std::sqrt(static_cast<double>(d[0] * d[0] + d[1] * d[1] + d[2] * d[2])));
}

void M3dUtils_ShrinkVector(CVector* v) {
  // Shrinking first lets the sum of squares fit 32 bits and does not matter to the result, as the
  // length is divided out: (3, 0, 4) has length 5 and becomes (2457, 0, 3276).
  Shrink(v);
  const int32_t length = Geom_SquareRoot(v->x * v->x + v->y * v->y + v->z * v->z);
  if (length == 0) {
    *v = CVector{4096, 0, 0};
    return;
  }
  v->x = v->x * 4096 / length;
  v->y = v->y * 4096 / length;
  v->z = v->z * 4096 / length;
}

// ---------------------------------------------------------------- instance hierarchy

bool M3dUtils_InitHierarchy(SAnimState* o, uint8_t* table, uint32_t tableSize) {
  // Dropping the old hierarchy first means a repeated call does not leak, and a refused table
  // leaves the object with none.
  M3dUtils_FreeHierarchy(o);
  if (!table || tableSize < 4) return false;
  uint16_t count;
  memcpy(&count, table + 2, 2);
  if (4ull + 12ull * count > tableSize) {
    Log_Printf("Hierarchy table of %d links runs past its %u bytes\n", count, tableSize);
    return false;
  }
  const int parts = PartCount(o);
  if (parts <= 0) return false;
  o->hierTransforms = static_cast<SShortMatrix*>(Mem_Alloc(24 * parts, 0, 1, nullptr));
  // A link record is six 16-bit values, three angles and then three offsets. They start at zero,
  // so a link begins at its table offset without rotation.
  o->linkRecords = static_cast<int16_t*>(Mem_Alloc(count ? 12 * count : 8, 0, 1, nullptr));
  memset(o->hierTransforms, 0, 24 * static_cast<size_t>(parts));
  memset(o->linkRecords, 0, count ? 12 * static_cast<size_t>(count) : 8);
  // The table is used in place and the parent indices are written into it, so it must be writable
  // and outlive the hierarchy.
  o->linkTable = table + 4;
  o->linkCount = count;
  SHierarchyLink* links = reinterpret_cast<SHierarchyLink*>(o->linkTable);
  for (int i = 0; i < count; i++) {
    SHierarchyLink link;
    memcpy(&link, &links[i], sizeof link);
    link.parentIndex = -1;
    for (int j = 0; j < count; j++) {
      int16_t id;
      memcpy(&id, &links[j].part, 2);
      // The first other link whose part equals parentId becomes the parent; without a match the
      // link stays a root with -1.
      if (id == link.parentId && j != i) {
        link.parentIndex = static_cast<int16_t>(j);
        break;
      }
    }
    memcpy(&links[i], &link, sizeof link);
  }
  return true;
}

// Leaves the caller's table alone. M3dUtils_InitHierarchy calls this first, so both pointers must
// be null or valid before the first setup too.
void M3dUtils_FreeHierarchy(SAnimState* o) {
  if (o->hierTransforms) Mem_Free(o->hierTransforms);
  if (o->linkRecords) Mem_Free(o->linkRecords);
  o->hierTransforms = nullptr;
  o->linkRecords = nullptr;
  o->linkTable = nullptr;
  o->linkCount = 0;
}

void M3dUtils_CalcPartMatrices(SAnimState* o) {
  if (!o->linkTable || !o->hierTransforms) return;
  const int parts = PartCount(o);
  // The marker -32768 lies far outside the -4096 to 4096 of a rotation entry, so it can show which
  // parts no link has filled.
  for (int p = 0; p < parts; p++) o->hierTransforms[p].m[0][0] = PART_UNSET;

  struct Entry {
    int link;
    SShortMatrix m;
  };
  Entry stack[HIERARCHY_STACK_DEPTH];
  int depth = 0;
  const SShortMatrix identity = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
  for (int i = 0; i < o->linkCount; i++) {
    SHierarchyLink link;
    memcpy(&link, o->linkTable + 12 * static_cast<size_t>(i), sizeof link);
    // Back up the stack to this link's parent (the root's parent is the stack bottom). A
    // link whose parent is not on the stack (left out, or listed after it) is left out too.
    while (depth > 0 && stack[depth - 1].link != link.parentIndex) depth--;
    // Links must be listed depth first. With 1 under 0, 2 under 1 and 3 under 0, link 3 pops 2 and
    // 1 and finds 0 on top.
    if (depth == 0 && link.parentIndex >= 0) continue;
    const SShortMatrix& parent = depth > 0 ? stack[depth - 1].m : identity;
    const int16_t* own = o->linkRecords + 6 * i;
    SMatrix rot{};
    GeomFloat_AnglesToMatrixYXZ(CShortVector{own[0], own[1], own[2]}, &rot);
    SShortMatrix local{};
    memcpy(local.m, rot.m, sizeof local.m);
    for (int k = 0; k < 3; k++) local.t[k] = static_cast<int16_t>(link.offset[k] + own[3 + k]);
    SShortMatrix world{};
    Geom_ComposeShortMatrix(&world, &parent, &local);
    // A link nested deeper than the stack is left out, and its part takes the animation's
    // transform below.
    if (depth == HIERARCHY_STACK_DEPTH) {
      QASSERT(0, "Matrix stack overflow");
      continue;
    }
    stack[depth++] = Entry{i, world};
    if (link.part >= 0 && link.part < parts) o->hierTransforms[link.part] = world;
  }
  const SShortMatrix* anim = nullptr;
  bool asked = false;
  for (int p = 0; p < parts; p++) {
    if (o->hierTransforms[p].m[0][0] != PART_UNSET) continue;
    // The animation is asked for once at most, and not at all when the links cover every part.
    if (!asked) {
      anim = (o->renderFlags & RF_OWN_TRANSFORMS) ? o->partTransforms : Decomp_GetAnimTransform(o);
      asked = true;
    }
    o->hierTransforms[p] = anim ? anim[p] : identity;
  }
}

// Uses the angles passed in, not the object's matrix. With an identity part and zero angles, a
// point at x = 32 gives 32 * 4096 >> 4 = 8192, two world units from the object.
bool M3dUtils_PartPointToWorld(CVector* out, SAnimState* o, int part, const CShortVector& point,
                               const CShortVector& angles) {
  const SShortMatrix* pm = M3dUtils_PartTransform(o, part);
  if (!pm) return false;
  int64_t q[3];
  for (int i = 0; i < 3; i++)
    q[i] = Sat16(((int64_t{pm->m[i][0]} * point.x + int64_t{pm->m[i][1]} * point.y +
                   int64_t{pm->m[i][2]} * point.z) >> 12) + pm->t[i]);
  SMatrix rot{};
  GeomFloat_AnglesToMatrixYXZ(angles, &rot);
  int32_t* dst[3] = {&out->x, &out->y, &out->z};
  for (int i = 0; i < 3; i++) {
    const int64_t w = int64_t{rot.m[i][0]} * q[0] + int64_t{rot.m[i][1]} * q[1] + int64_t{rot.m[i][2]} * q[2];
    // Model units (1/16 world unit) to 12 fraction bits: x 4096 / 16, after the 12-bit rotation.
    *dst[i] = o->pos[i] + static_cast<int32_t>(w >> 4);
  }
  return true;
}

// Models draw their parts in the animation's order; a part order table changes nothing yet.
void M3dUtils_SetPartOrderTable(CItem*, const int32_t*) {}
