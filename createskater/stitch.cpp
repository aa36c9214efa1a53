/*
 * Assembles a skater in a build region from the visible models of a source region and joins their
 * seams. The constructor logs the source's stitch numbers, copies the models and then shifts each
 * ghost by the distance its owner's stitches moved; StitchSeams works on those copies, so it comes
 * after. A stitch vertex does not store its number: the number is the count of stitch flags before
 * it, so changing the model order or a flag changes what ghosts refer to. Ghosts hold that number
 * times 8 in x. The class declares no fields, and its results live in the build region.
 */
#include "createskater/stitch.h"

#include <cstring>
#include <initializer_list>

#include "Pc/gte.h"
#include "Pc/log.h"
#include "Pc/qvstub.h"
#include "core/memory.h"
#include "core/spool.h"
#include "objects/super.h"
#include "render/anim.h"
#include "render/model.h"

namespace {

// Vertices closer than this on every axis are one seam point.
constexpr int32_t STITCH_DISTANCE = 10;

// Entries of a region's model table: the word before the table holds them (a build region's
// table has all 19 slots while its model count says how many are filled).
int ModelTableCount(int region) {
  const SRegion& r = Regions[region];
  if (!r.models) return 0;
  int32_t entries;
  memcpy(&entries, reinterpret_cast<const uint8_t*>(r.models) - 4, 4);
  if (entries < 0) return 0;
  // The cap protects the callers' arrays of STITCH_MAX_MODELS entries, which are indexed by model.
  return entries < STITCH_MAX_MODELS ? entries : STITCH_MAX_MODELS;
}

// Gives null for a missing table, for an empty slot and for an index outside the table. That
// includes the -1 which GetSourceModel returns when it finds nothing.
SModel* ModelAt(int region, int index) {
  const SRegion& r = Regions[region];
  if (!r.models || index < 0 || index >= ModelTableCount(region)) return nullptr;
  return r.models[index].get();
}

bool ValidRegion(int region) { return region >= 0 && region < MAXPSXS; }

// The normal at a vertex's index, when the model has one there.
SModelVertex* NormalAt(SModel* model, int index) {
  return index < model->normalCount ? &model->Normals()[index] : nullptr;
}

// Accepts null because NormalAt has none for some vertices. The sum is cut to 16 bits, and with
// numbers stored times 8 the largest that fits is 4095, stored as 32760.
void AddToX(SModelVertex* v, int32_t amount) {
  if (v) v->x = static_cast<int16_t>(v->x + amount);
}

}  // namespace

CStitcher::CStitcher(int sourceRegion, int buildRegion, const SPartMapEntry* partMap) {
  QASSERT(ValidRegion(sourceRegion), "No source region");
  QASSERT(ValidRegion(buildRegion), "No build region");
  QASSERT(partMap, "No mapping between source and build models");
  // Repeats the asserted conditions so that a bad argument ends the work here even if QASSERT lets
  // the program go on.
  if (!ValidRegion(sourceRegion) || !ValidRegion(buildRegion) || !partMap) return;
  int32_t sourceLog[STITCH_MAX_MODELS] = {};
  LogStitches(sourceRegion, sourceLog);
  CopyModels(sourceRegion, buildRegion, partMap);
  // Must follow the copying, since it logs the build region in its new order and compares that
  // with the source log.
  RenumberGhosts(sourceRegion, buildRegion, sourceLog, partMap);
}

void CStitcher::LogStitches(int region, int32_t* stitchLog) {
  QASSERT(ValidRegion(region), "No region to log stitches for");
  QASSERT(stitchLog, "No buffer for logging stitches");
  if (!ValidRegion(region) || !stitchLog) return;
  const int count = ModelTableCount(region);
  int32_t total = 0;
  for (int i = 0; i < count; i++) {
    // Stored before the model's own stitches are added, so an entry is the number of the model's
    // first stitch. Models with 3, 0 and 2 stitches log 0, 3 and 3.
    stitchLog[i] = total;
    SModel* model = ModelAt(region, i);
    QASSERT(model, "No model");
    if (model) total += CountStitches(model);
  }
}

int32_t CStitcher::CountStitches(SModel* model) {
  QASSERT(model, "No model to count stitches in");
  if (!model) return 0;
  int32_t count = 0;
  const SModelVertex* v = model->Vertices();
  // Only vertices are counted. MakeStitch sets the same flag on the normal, and counting both
  // would number a seam point twice.
  for (int i = 0; i < model->vertexCount; i++) count += (v[i].flags & STITCH_VERTEX) ? 1 : 0;
  return count;
}

int32_t CStitcher::GetModelSize(SModel* model) {
  QASSERT(model, "No model specified.");
  if (!model) return 0;
  uint8_t* start = reinterpret_cast<uint8_t*>(model);
  uint8_t* face = reinterpret_cast<uint8_t*>(model->FirstFace());
  // Faces differ in length, so their end is found by stepping over each one. The result covers the
  // whole model only as long as the faces are its last part, because CopyModels copies exactly
  // this many bytes.
  for (int f = 0; f < model->faceCount; f++) face += reinterpret_cast<SModelFace*>(face)->Length();
  return static_cast<int32_t>(face - start);
}

int32_t CStitcher::GetSlot(int32_t sourceModel, const SPartMapEntry* partMap) {
  QASSERT(partMap, "No mapping between source and build models");
  if (!partMap) return -1;
  // The map has no end mark, so it must have STITCH_MAX_MODELS readable entries. The first match
  // counts, and -1 means either listed as not built or not listed.
  for (int i = 0; i < STITCH_MAX_MODELS; i++)
    if (partMap[i].sourceModel == sourceModel) return partMap[i].slot;
  return -1;
}

bool CStitcher::IsMapped(int32_t sourceModel, const SPartMapEntry* partMap) {
  return GetSlot(sourceModel, partMap) != -1;
}

int32_t CStitcher::GetSourceModel(int32_t slot, const SPartMapEntry* partMap) {
  QASSERT(partMap, "No mapping between source and build models");
  // Without the test for a negative slot, -1 would match the first entry that is not built and
  // return its model.
  if (!partMap || slot < 0) return -1;
  for (int i = 0; i < STITCH_MAX_MODELS; i++)
    if (partMap[i].slot == slot) return partMap[i].sourceModel;
  return -1;
}

void CStitcher::CopyModels(int sourceRegion, int buildRegion, const SPartMapEntry* partMap) {
  QASSERT(ValidRegion(sourceRegion), "No region to copy model info from");
  QASSERT(ValidRegion(buildRegion), "No region to copy model info into");
  QASSERT(partMap, "No mapping between source and build models");
  if (!ValidRegion(sourceRegion) || !ValidRegion(buildRegion) || !partMap) return;
  SRegion& build = Regions[buildRegion];
  if (!build.models) return;
  build.modelCount = 0;
  const int slots = ModelTableCount(buildRegion) < STITCH_BUILD_SLOTS ? ModelTableCount(buildRegion) : STITCH_BUILD_SLOTS;
  // Empties the slots of the previous build. Each model in them must be a Mem_Alloc block owned by
  // the slot, as the copies below are, because it is freed here.
  for (int s = 0; s < slots; s++) {
    if (SModel* old = build.models[s].get()) Mem_Free(old);
    build.models[s].setNull();
  }
  const int count = ModelTableCount(sourceRegion);
  int copied = 0;
  for (int i = 0; i < count; i++) {
    SModel* model = ModelAt(sourceRegion, i);
    // The no-draw flag decides which variants are built, so the caller has to hide the unwanted
    // models before the stitcher is constructed.
    if (!model || (model->flags & MF_NODRAW)) continue;
    const int32_t slot = GetSlot(i, partMap);
    if (slot < 0 || slot >= slots) continue;
    QASSERT(build.models[slot].null(), "Possible memory leak");
    // When two visible models map to the same slot, the later one replaces the earlier, whose copy
    // is freed.
    if (SModel* old = build.models[slot].get()) Mem_Free(old);
    const int32_t size = GetModelSize(model);
    auto* copy = static_cast<SModel*>(Mem_Alloc(size, 0, 1, nullptr));
    memcpy(copy, model, static_cast<size_t>(size));
    build.models[slot].set(copy);
    copied++;
  }
  // The table has one entry per slot; the count says how many of them were filled.
  build.modelCount = copied;
  QASSERT(copied == STITCH_BUILD_SLOTS, "Inappropriate part count (%d)", copied);
}

void CStitcher::RenumberGhosts(int sourceRegion, int buildRegion, const int32_t* sourceLog,
                               const SPartMapEntry* partMap) {
  QASSERT(ValidRegion(buildRegion), "No region to reorder stitches of");
  QASSERT(ValidRegion(sourceRegion), "No region to get the stitches from");
  QASSERT(sourceLog, "No stitch log for source region");
  if (!ValidRegion(sourceRegion) || !ValidRegion(buildRegion) || !sourceLog || !partMap) return;
  int32_t buildLog[STITCH_MAX_MODELS] = {};
  // Logged from the copies, so the entries are the first stitch numbers in slot order, while the
  // ghosts in those copies still hold source numbers.
  LogStitches(buildRegion, buildLog);
  const int sources = ModelTableCount(sourceRegion);
  if (sources <= 0) return;
  const int slots = ModelTableCount(buildRegion) < STITCH_BUILD_SLOTS ? ModelTableCount(buildRegion) : STITCH_BUILD_SLOTS;
  for (int s = 0; s < slots; s++) {
    SModel* model = ModelAt(buildRegion, s);
    if (!model) continue;
    SModelVertex* v = model->Vertices();
    for (int i = 0; i < model->vertexCount; i++) {
      if (!(v[i].flags & GHOST_VERTEX)) continue;
      // Undoes the factor of 8: x 32 refers to stitch 4.
      const int32_t g = v[i].x >> 3;
      // The owner: the model before the first whose log entry lies above the reference.
      int32_t owner = 0;
      // With a log of 0, 3, 3, 8 and reference 4, the search passes 0, 3 and 3, stops at 8 and
      // leaves owner 2. Model 1 has no stitches of its own, so it is rightly passed over. An owner
      // that is not mapped does not end the search, which then moves on to a later model.
      for (int m = 0; m < sources; m++) {
        if (IsMapped(owner, partMap) && g < sourceLog[m]) break;
        owner = m;
      }
      const int32_t slot = GetSlot(owner, partMap);
      if (slot < 0 || slot >= STITCH_BUILD_SLOTS) {
        QASSERT(0, "Invalid ghost vertex %d %d", owner, slot);
        // Such a ghost keeps its source number.
        continue;
      }
      // The position within the owner stays the same and only the owner's start moves. If it
      // started at 3 in the source and starts at 10 in the build, ghost 4 gets 7 * 8 = 56 added,
      // and x goes from 32 to 88, which is stitch 11.
      const int32_t delta = (buildLog[slot] - sourceLog[owner]) * 8;
      AddToX(&v[i], delta);
      // The ghost's normal carries the same reference in its x, so it has to move by the same
      // amount.
      AddToX(NormalAt(model, i), delta);
    }
  }
}

void CStitcher::StitchSeams(const char* baseRegionName, int sourceRegion, int buildRegion,
                            const SPartMapEntry* partMap) {
  QASSERT(baseRegionName, "No filename");
  QASSERT(ValidRegion(sourceRegion), "No source region");
  QASSERT(ValidRegion(buildRegion), "No build region");
  QASSERT(partMap, "No part map");
  if (!baseRegionName || !ValidRegion(sourceRegion) || !ValidRegion(buildRegion) || !partMap) return;
  // A temporary object on the base region, needed only for the region, animation and frame that
  // PoseTransforms reads from it.
  CSuper* object = new CSuper;
  object->SetPSX(baseRegionName);
  QASSERT(object->mRegion != 0xFF, "Region not found");
  // The first slot of a pair provides the stitch vertices and the second the ghosts. MakeStitch
  // counts anew on each call, so no numbers are carried over from one pair to the next.
  StitchPair(object, sourceRegion, buildRegion, 0, 1, partMap);
  StitchPair(object, sourceRegion, buildRegion, 2, 3, partMap);
  delete object;
}

void CStitcher::PoseTransforms(CSuper* object, int sourceRegion, SShortMatrix* out) {
  const int count = ModelTableCount(sourceRegion);
  for (int i = 0; i < STITCH_MAX_MODELS; i++) {
    // Every entry starts as the identity, with 4096 as 1.0 in the GTE's fixed point. Models
    // without a transform, and base models without animation, thus keep their own coordinates.
    out[i] = SShortMatrix{};
    for (int k = 0; k < 3; k++) out[i].m[k][k] = 4096;
  }
  if (object->mRegion == 0xFF || !Regions[object->mRegion].animTable) return;
  SAnimState state;
  state.region = object->mRegion;
  state.anim = object->mAnim;
  state.frame = object->mFrame;
  const SShortMatrix* pose = Decomp_GetAnimTransform(&state);
  // The pose holds one transform per model of the object's region.
  const int parts = ModelTableCount(object->mRegion) < count ? ModelTableCount(object->mRegion) : count;
  if (pose)
    for (int i = 0; i < parts; i++) out[i] = pose[i];
  // Comes after the copying, since the pose was obtained through this state and is not used past
  // this point.
  Decomp_FreeBuffers(&state);
}

void CStitcher::StitchPair(CSuper* object, int sourceRegion, int buildRegion, int slotA, int slotB,
                           const SPartMapEntry* partMap) {
  QASSERT(object, "No skater to get position data from");
  QASSERT(ValidRegion(sourceRegion), "No source region");
  QASSERT(ValidRegion(buildRegion), "No build region");
  if (!object || !ValidRegion(sourceRegion) || !ValidRegion(buildRegion) || !partMap) return;
  const int32_t a = GetSourceModel(slotA, partMap), b = GetSourceModel(slotB, partMap);
  SModel* sourceA = ModelAt(sourceRegion, a);
  SModel* sourceB = ModelAt(sourceRegion, b);
  SModel* buildA = ModelAt(buildRegion, slotA);
  SModel* buildB = ModelAt(buildRegion, slotB);
  // Models found here also prove that a and b are valid indexes into the pose array below.
  if (!sourceA || !sourceB || !buildA || !buildB || sourceA->vertexCount == 0) return;
  SShortMatrix pose[STITCH_MAX_MODELS];
  PoseTransforms(object, sourceRegion, pose);
  // The copies have the source models' vertex counts.
  const int countA = sourceA->vertexCount < buildA->vertexCount ? sourceA->vertexCount : buildA->vertexCount;
  const int countB = sourceB->vertexCount < buildB->vertexCount ? sourceB->vertexCount : buildB->vertexCount;
  // Loads the matrix for each vertex, because the calls alternate between the transforms of the
  // two models.
  auto place = [](const SShortMatrix& m, const SModelVertex& v, int32_t* out) {
    Qvstub_LoadShortMatrix(m);
    GteV0[0] = v.x;
    GteV0[1] = v.y;
    GteV0[2] = v.z;
    Gte_TransformV0();
    for (int k = 0; k < 3; k++) out[k] = GteMAC[k];
  };
  for (int i = 0; i < countA; i++) {
    int32_t pa[3];
    // Positions come from the source models, not from the copies: MakeStitch overwrites a ghost's
    // coordinates in the copy with a reference, so later comparisons there would be meaningless.
    place(pose[a], sourceA->Vertices()[i], pa);
    // The loop goes on after a match, so one stitch vertex can serve several ghosts. A ghost that
    // also matches a later stitch vertex ends up referring to that later one.
    for (int j = 0; j < countB; j++) {
      int32_t pb[3];
      place(pose[b], sourceB->Vertices()[j], pb);
      bool close = true;
      for (int k = 0; k < 3; k++) {
        const int32_t d = pa[k] - pb[k];
        // Both limits are exclusive: a difference of 9 on an axis still matches, 10 does not.
        close &= d > -STITCH_DISTANCE && d < STITCH_DISTANCE;
      }
      if (close)
        MakeStitch(buildRegion, &buildA->Vertices()[i], &buildB->Vertices()[j], NormalAt(buildA, i), NormalAt(buildB, j));
    }
  }
}

void CStitcher::MakeStitch(int buildRegion, SModelVertex* stitchVertex, SModelVertex* ghostVertex,
                           SModelVertex* stitchNormal, SModelVertex* ghostNormal) {
  QASSERT(ValidRegion(buildRegion), "No build region");
  QASSERT(stitchVertex, "No new stitch vertex");
  QASSERT(ghostVertex, "No new ghost vertex");
  QASSERT(stitchNormal, "No new stitch normal");
  QASSERT(ghostNormal, "No new ghost normal");
  // The normals are not part of this test. NormalAt gives null where a model has none, and the
  // steps below skip it.
  if (!ValidRegion(buildRegion) || !stitchVertex || !ghostVertex) return;
  // A vertex that is a stitch already keeps its number, so reusing it for another ghost inserts
  // nothing into the numbering.
  const bool already = (stitchVertex->flags & STITCH_VERTEX) != 0;
  int32_t n = 0;
  bool counting = true;
  const int models = ModelTableCount(buildRegion);
  for (int m = 0; m < models; m++) {
    SModel* model = ModelAt(buildRegion, m);
    if (!model) continue;
    SModelVertex* v = model->Vertices();
    for (int i = 0; i < model->vertexCount; i++) {
      // Counting stops at the vertex itself, so after the loops n is the number of stitches before
      // it.
      if (&v[i] == stitchVertex) counting = false;
      else if (counting && (v[i].flags & STITCH_VERTEX)) n++;
      // The new number goes in before every ghost that refers to it or to a later one.
      if (!already && (v[i].flags & GHOST_VERTEX) && (v[i].x >> 3) >= n) {
        AddToX(&v[i], 8);
        AddToX(NormalAt(model, i), 8);
      }
    }
  }
  stitchVertex->flags |= STITCH_VERTEX;
  if (stitchNormal) stitchNormal->flags |= STITCH_VERTEX;
  // Vertex and normal both turn into references, and their old values are lost in the copy. For
  // stitch 12, x becomes 96, which RenumberGhosts' shift by 3 would read as 12 again.
  for (SModelVertex* g : {ghostVertex, ghostNormal}) {
    if (!g) continue;
    g->flags |= GHOST_VERTEX;
    g->x = static_cast<int16_t>(n * 8);
    g->y = 0;
    g->z = 0;
  }
}
