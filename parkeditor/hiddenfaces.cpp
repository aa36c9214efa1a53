/*
 * Finds which upright faces of placed park pieces are covered by the pieces beside them and marks
 * them not visible. A source model's x-plane and z-plane faces are flattened into ModelFace
 * records; a placed model has its own list of SFaceState with the area still uncovered. HideFaces
 * walks a model's neighbours, CompareFaceLists pairs up the states, and CompareFacePair subtracts
 * the overlap of two opposed faces from both areas. The block table, state pool and clip buffer
 * are shared globals, so the pool must exist before states are asked for, and areas must be reset
 * before a model is compared afresh.
 */
#include "parkeditor/hiddenfaces.h"

#include <cstring>
#include <initializer_list>

#include "Pc/log.h"
#include "core/memory.h"
#include "parkeditor/levelgen.h"
#include "parkeditor/pieces.h"
#include "render/model.h"

int FaceStatesInUse;

namespace {

struct SModelFaceBlock {
  int32_t used;
  ModelFace records[MODELFACE_BLOCK_RECORDS];
};
static_assert(sizeof(SModelFaceBlock) == MODELFACE_BLOCK_BYTES);

// Blocks are allocated on first need and filled in table order, up to 100 * 100 = 10000 records.
SModelFaceBlock* gFaceBlocks[MODELFACE_BLOCKS];
SFaceState* gFaceStates;
// The next slot to try. It goes round the pool like a ring, so a search starts after the last slot
// tried.
int gFaceCursor;
SClipPoint* gClipBuffer;

ModelFace* NewModelFace() {
  for (SModelFaceBlock*& block : gFaceBlocks) {
    if (!block) {
      block = static_cast<SModelFaceBlock*>(Mem_Alloc(sizeof(SModelFaceBlock), 0, 1, nullptr));
      memset(block, 0, sizeof(SModelFaceBlock));
    }
    if (block->used < MODELFACE_BLOCK_RECORDS) {
      ModelFace* face = &block->records[block->used++];
      // The record may have been used before a reset, so old links and points are cleared.
      memset(face, 0, sizeof(ModelFace));
      return face;
    }
  }
  QASSERT(0, "out of ModelFace blocks");
  return nullptr;
}

// 100 and 101 count as the same plane, 100 and 102 do not.
bool Near(int a, int b) { return a - b <= 1 && b - a <= 1; }

}  // namespace

// Drops the pointers without freeing them, so it fits only when the memory behind them is already
// gone; otherwise the blocks would leak.
void LevelGen_ForgetFaceMemory() {
  for (SModelFaceBlock*& block : gFaceBlocks) block = nullptr;
  gFaceStates = nullptr;
  gClipBuffer = nullptr;
  FaceStatesInUse = 0;
}

// Keeps the blocks and rewinds their counters. Lists built earlier point into records that will be
// handed out again, so source pieces need SourcePiece_Init before their faces are used.
void LevelGen_ResetModelFaces() {
  for (SModelFaceBlock* block : gFaceBlocks)
    if (block) block->used = 0;
}

void LevelGen_ReleaseModelFaces() {
  for (SModelFaceBlock*& block : gFaceBlocks) {
    if (block) Mem_Free(block);
    block = nullptr;
  }
}

void SourcePiece_Init(SSourcePiece* source) {
  source->faces = nullptr;
  SModel* model = source->model;
  if (!model || (source->flags & PIECE_KEEP_FACES)) return;
  SModelVertex* vertices = model->Vertices();
  auto* at = reinterpret_cast<uint8_t*>(model->FirstFace());
  ModelFace* last = nullptr;
  for (int f = 0; f < model->faceCount; f++) {
    auto* face = reinterpret_cast<SModelFace*>(at);
    uint32_t length = face->Length();
    // A zero length would leave the pointer on the same face for the rest of the loop.
    if (length == 0) break;
    at += length;
    uint16_t flags = face->Flags();
    QASSERT(!((flags & MFF_TILED) && !(flags & MFF_TEXTURED)), "tiling should not be set for face");
    int p[4][3];
    bool valid = true;
    for (int k = 0; k < 4; k++) {
      int index = face->vertex[k];
      if (index >= model->vertexCount) valid = false;
      const SModelVertex& v = vertices[index < model->vertexCount ? index : 0];
      p[k][0] = v.x;
      p[k][1] = v.y;
      p[k][2] = v.z;
    }
    if (!valid) continue;
    bool xPlane = true, zPlane = true;
    for (int k = 1; k < 4; k++) {
      if (!Near(p[k][0], p[0][0])) xPlane = false;
      if (!Near(p[k][2], p[0][2])) zPlane = false;
    }
    if (!xPlane && !zPlane) continue;
    int count = 4;
    if ((flags & MFF_TRIANGLE) || (p[3][0] == p[2][0] && p[3][1] == p[2][1] && p[3][2] == p[2][2])) count = 3;
    ModelFace* candidate = NewModelFace();
    if (!candidate) return;
    int order[4] = {0, 1, 2, 3};
    if (count == 4) {
      order[1] = 3;
      order[3] = 1;
    }
    for (int k = 0; k < count; k++) {
      const int* q = p[order[k]];
      // A face flat in both x and z counts as an x-plane face. The depth of a z-plane face is
      // stored negated, and BuildLoop relies on that sign.
      int u = xPlane ? q[2] : q[0];
      int depth = xPlane ? q[0] : -q[2];
      candidate->point[k][0] = static_cast<int16_t>(u);
      candidate->point[k][1] = static_cast<int16_t>(q[1]);
      candidate->point[k][2] = static_cast<int16_t>(depth);
    }
    uint8_t kind = xPlane ? 0 : 1;
    // The sign of the turn at the second point gives the winding. Points (0,0), (100,0), (100,50)
    // give 100 * 50 - 0 * 0 = 5000 and set bit 1; walked in reverse they give -5000.
    int64_t cross = int64_t{candidate->point[1][0] - candidate->point[0][0]} * (candidate->point[2][1] - candidate->point[1][1]) -
                    int64_t{candidate->point[1][1] - candidate->point[0][1]} * (candidate->point[2][0] - candidate->point[1][0]);
    if (cross >= 0) {
      kind |= 2;
    } else {
      // Negating u and depth is a half turn about the vertical axis, which leaves the stored loop
      // counter-clockwise. BuildLoop picks its signs to match.
      for (int k = 0; k < count; k++) {
        candidate->point[k][0] = static_cast<int16_t>(-candidate->point[k][0]);
        candidate->point[k][2] = static_cast<int16_t>(-candidate->point[k][2]);
      }
    }
    for (int c = 0; c < 3; c++) candidate->point[count][c] = candidate->point[0][c];
    candidate->kind = kind;
    candidate->points = static_cast<uint8_t>(count);
    candidate->face.set(face);
    if (last) last->next.set(candidate);
    else source->faces = candidate;
    last = candidate;
  }
}

void LevelGen_AllocFaceStates() {
  if (gFaceStates) return;
  gFaceStates = static_cast<SFaceState*>(Mem_Alloc(FACE_STATE_POOL * sizeof(SFaceState), 0, 1, nullptr));
  for (int i = 0; i < FACE_STATE_POOL; i++) {
    memset(&gFaceStates[i], 0, sizeof(SFaceState));
    gFaceStates[i].area = FACE_AREA_FREE;
  }
  gFaceCursor = 0;
  FaceStatesInUse = 0;
}

void LevelGen_FreeFaceStatePool() {
  if (gFaceStates) Mem_Free(gFaceStates);
  gFaceStates = nullptr;
  FaceStatesInUse = 0;
}

// Tries each slot once from the cursor on and returns null when none is free. The caller still has
// to set the face and link the state into a list.
SFaceState* LevelGen_NewFaceState() {
  if (!gFaceStates) {
    QASSERT(0, "buffer for faces doesn't exist");
    return nullptr;
  }
  for (int n = 0; n < FACE_STATE_POOL; n++) {
    SFaceState* state = &gFaceStates[gFaceCursor];
    gFaceCursor = (gFaceCursor + 1) % FACE_STATE_POOL;
    if (state->area != FACE_AREA_FREE) continue;
    state->area = FACE_AREA_UNKNOWN;
    state->visible = 1;
    state->direction = FACE_DIRECTION_UNKNOWN;
    state->face.setNull();
    state->next.setNull();
    FaceStatesInUse++;
    return state;
  }
  QASSERT(0, "out of faces");
  return nullptr;
}

// A freed slot keeps its next link, which the loop needs to step on; the link is cleared when the
// slot is handed out again.
void CLevelGen::FreeFaceStates(EditorOutModel* model) {
  for (SFaceState* state = model->faceStates; state; state = state->next.get()) {
    state->area = FACE_AREA_FREE;
    FaceStatesInUse--;
  }
  model->faceStates = nullptr;
}

void CLevelGen::ResetFaceStates(EditorOutModel* model) {
  for (SFaceState* state = model->faceStates; state; state = state->next.get()) {
    state->area = FACE_AREA_UNKNOWN;
    state->visible = 1;
  }
}

// Works out to (kind - rotation) & 3, since each swap acts as 2 - d modulo 4. Kind 0 with one
// quarter turn: 0 becomes 2, plus 1 is 3, which is odd and stays 3.
int LevelGen_FaceDirection(int kind, int rotation) {
  int d = kind & 3;
  if (!(d & 1)) d = 2 - d;
  d = (d + rotation) & 3;
  if (!(d & 1)) d = 2 - d;
  return d;
}

void LevelGen_AllocClipBuffer() {
  if (!gClipBuffer) gClipBuffer = static_cast<SClipPoint*>(Mem_Alloc(CLIP_POINTS * sizeof(SClipPoint), 1, 1, nullptr));
}

void LevelGen_FreeClipBuffer() {
  if (gClipBuffer) Mem_Free(gClipBuffer);
  gClipBuffer = nullptr;
}

// The products are 64-bit so that large world coordinates do not overflow. A 100 by 50 rectangle
// sums to 10000 either way round and gives 5000.
int32_t LevelGen_LoopArea(const SClipPoint* points, int count) {
  int64_t sum = 0;
  for (int i = 0; i < count; i++) {
    const SClipPoint& a = points[i];
    const SClipPoint& b = points[(i + 1) % count];
    sum += int64_t{a.x} * b.y - int64_t{b.x} * a.y;
  }
  if (sum < 0) sum = -sum;
  return static_cast<int32_t>(sum / 2);
}

// The intersection of two convex loops (faces are triangles and quads): loop 1 clipped by
// every edge of loop 2. A test that needs more than 40 points gives no overlap.
int32_t LevelGen_OverlapArea(const SClipPoint* loop1, int count1, const SClipPoint* loop2, int count2) {
  if (count1 < 3 || count2 < 3) return 0;
  // Faces are flat to within 1, so the first point's depth stands for the whole loop.
  if (!Near(loop1[0].depth, loop2[0].depth)) return 0;
  // The loops' own points count towards the 40: two quads start at 8 and leave 32 for the points
  // of all clipping passes together.
  int taken = count1 + count2;
  double orient = 0;
  for (int i = 0; i < count2; i++) {
    const SClipPoint& a = loop2[i];
    const SClipPoint& b = loop2[(i + 1) % count2];
    orient += double(a.x) * b.y - double(b.x) * a.y;
  }
  if (orient == 0) return 0;
  // Makes side() non-negative inside loop 2 whichever way it is wound.
  double sign = orient > 0 ? 1 : -1;
  double polyX[CLIP_POINTS], polyY[CLIP_POINTS], nextX[CLIP_POINTS], nextY[CLIP_POINTS];
  int n = count1;
  for (int i = 0; i < n; i++) {
    polyX[i] = loop1[i].x;
    polyY[i] = loop1[i].y;
  }
  for (int e = 0; e < count2 && n > 0; e++) {
    double ax = loop2[e].x, ay = loop2[e].y;
    double bx = loop2[(e + 1) % count2].x, by = loop2[(e + 1) % count2].y;
    auto side = [&](double px, double py) { return sign * ((bx - ax) * (py - ay) - (by - ay) * (px - ax)); };
    int m = 0;
    for (int i = 0; i < n; i++) {
      double px = polyX[i], py = polyY[i];
      double qx = polyX[(i + 1) % n], qy = polyY[(i + 1) % n];
      double sp = side(px, py), sq = side(qx, qy);
      if (sp >= 0) {
        if (m >= CLIP_POINTS || ++taken > CLIP_POINTS_PER_TEST) return 0;
        nextX[m] = px;
        nextY[m++] = py;
      }
      // This edge crosses the clip line, so the crossing is added. With sp = 30 and sq = -10, t =
      // 30 / 40, three quarters of the way from p to q.
      if ((sp >= 0) != (sq >= 0) && sp != sq) {
        double t = sp / (sp - sq);
        if (m >= CLIP_POINTS || ++taken > CLIP_POINTS_PER_TEST) return 0;
        nextX[m] = px + (qx - px) * t;
        nextY[m++] = py + (qy - py) * t;
      }
    }
    n = m;
    memcpy(polyX, nextX, sizeof(double) * static_cast<size_t>(n));
    memcpy(polyY, nextY, sizeof(double) * static_cast<size_t>(n));
  }
  if (n < 3) return 0;
  double sum = 0;
  for (int i = 0; i < n; i++) sum += polyX[i] * polyY[(i + 1) % n] - polyX[(i + 1) % n] * polyY[i];
  if (sum < 0) sum = -sum;
  return static_cast<int32_t>(sum / 2);
}

namespace {

bool KeepsFaces(const EditorOutModel* model) {
  return model->floor || !model->source || (model->source->flags & PIECE_KEEP_FACES);
}

// A face's points in the plane of the side the two models share.
int BuildLoop(SClipPoint* loop, const EditorOutModel* model, const ModelFace* face, int d) {
  int count = face->points;
  for (int k = 0; k < count; k++) {
    int u = face->point[k][0], v = face->point[k][1], depth = face->point[k][2];
    SClipPoint& p = loop[k];
    // The signs undo the half turn of SourcePiece_Init and add the model's rotation. For an
    // unrotated kind 0 face u holds -z, so worldZ - u is worldZ + z.
    switch (d) {
      case 0:
        p.x = model->worldZ - u;
        p.depth = model->worldX - depth;
        break;
      case 1:
        p.x = model->worldX - u;
        p.depth = model->worldZ + depth;
        break;
      case 2:
        p.x = model->worldZ + u;
        p.depth = model->worldX + depth;
        break;
      default:
        p.x = model->worldX + u;
        p.depth = model->worldZ - depth;
        break;
    }
    p.y = model->worldY + v;
    p.inside = 1;
    p.next = (k + 1) % count;
    p.cross = -1;
  }
  // Subtracting u mirrors the loop, so directions 0 and 1 are reversed to stay counter-clockwise.
  if (!(d & 2))
    for (int i = 0, j = count - 1; i < j; i++, j--) {
      SClipPoint t = loop[i];
      loop[i] = loop[j];
      loop[j] = t;
    }
  return count;
}

}  // namespace

void CLevelGen::CompareFacePair(EditorOutModel* model, EditorOutModel* neighbour, SFaceState* face1,
                                SFaceState* face2, int side) {
  QASSERT(model != nullptr, "model1 is NULL");
  QASSERT(neighbour != nullptr, "model2 is NULL");
  QASSERT(face1 != nullptr, "face1 is NULL");
  QASSERT(face2 != nullptr, "face2 is NULL");
  if (!model || !neighbour || !face1 || !face2) return;
  ModelFace* source1 = face1->face.get();
  ModelFace* source2 = face2->face.get();
  QASSERT(source1 != nullptr, "source face not defined");
  QASSERT(source2 != nullptr, "source face not defined");
  if (!source1 || !source2) return;
  int d1 = LevelGen_FaceDirection(source1->kind, model->rotation);
  int d2 = LevelGen_FaceDirection(source2->kind, neighbour->rotation);
  face1->direction = static_cast<uint8_t>(d1);
  face2->direction = static_cast<uint8_t>(d2);
  // The faces must look at each other: for side 1 the neighbour's direction is 1 and the model's
  // is 3.
  if (d2 != side || d1 != (side ^ 2)) return;
  LevelGen_AllocClipBuffer();
  SClipPoint* loop1 = gClipBuffer;
  SClipPoint* loop2 = gClipBuffer + 4;
  int n1 = BuildLoop(loop1, model, source1, d1);
  int n2 = BuildLoop(loop2, neighbour, source2, d2);
  // The marker must become a real area first, or the test below would take -8888 as fully covered.
  if (face1->area == FACE_AREA_UNKNOWN) face1->area = LevelGen_LoopArea(loop1, n1);
  if (face2->area == FACE_AREA_UNKNOWN) face2->area = LevelGen_LoopArea(loop2, n2);
  int32_t m = LevelGen_OverlapArea(loop1, n1, loop2, n2);
  for (SFaceState* state : {face1, face2}) {
    int32_t before = state->area;
    int32_t after = before - m;
    state->area = after;
    // Areas shrink from one neighbour to the next, so partial covers add up. A face goes when 300
    // or less is left, or at most 1/32 of what it had before this pair: 40000 less 39000 leaves
    // 1000, under 40000 >> 5 = 1250.
    if (after < 301 || (before >> 5) >= after) state->visible = 0;
  }
}

void CLevelGen::CompareFaceLists(EditorOutModel* model, EditorOutModel* neighbour, int side) {
  // State 2 on either model compares hidden faces too; otherwise a pair is skipped once one of its
  // faces is hidden.
  bool all = model->neighbourState == 2 || neighbour->neighbourState == 2;
  for (SFaceState* a = model->faceStates; a; a = a->next.get())
    for (SFaceState* b = neighbour->faceStates; b; b = b->next.get()) {
      if (!all && !(a->visible && b->visible)) continue;
      CompareFacePair(model, neighbour, a, b, side);
    }
}

void CLevelGen::HideFaces(EditorOutModel* model) {
  if (KeepsFaces(model)) return;
  for (int i = 0; i < model->neighbourCount; i++) {
    EditorOutModel* neighbour = model->neighbours[i];
    QASSERT(neighbour != nullptr, "null pointer in neighbor");
    QASSERT(neighbour != model, "model references itself as neighbor");
    if (!neighbour || neighbour == model || KeepsFaces(neighbour)) continue;
    // Between two unchanged models the earlier result stands; comparing them again would subtract
    // the overlap twice.
    if (!model->dirty && !neighbour->dirty) continue;
    // The first group of neighbours is compared across z-planes, the rest across x-planes. A
    // PIECE_POOL piece uses the opposite facing for both.
    int side = i < model->firstGroupCount ? 1 : 0;
    if (model->source->flags & PIECE_POOL) side += 2;
    CompareFaceLists(model, neighbour, side);
  }
}
