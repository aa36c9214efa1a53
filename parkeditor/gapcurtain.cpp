/*
 * Builds and maintains the curtains that mark the two sides of each gap: upright sheets of six by
 * six cells standing on an edge of a park piece. BuildGapCurtains turns the gap table into a list
 * of linked pairs and sets each rectangle; GapPiece_WriteModel later lays out a drawable model in
 * a buffer the caller supplies, reading that rectangle. When a side changes, its rectangle and
 * vertices are recomputed in place. The rest switches curtains on and off and tints the pieces
 * that carry them.
 */
#include "parkeditor/gapcurtain.h"

#include <cstring>

#include "Pc/log.h"
#include "core/spoolservices.h"
#include "objects/item.h"
#include "parkeditor/levelgen.h"
#include "parkeditor/parkmap.h"
#include "render/model.h"

namespace {

void Put16(uint8_t* p, int v) {
  const uint16_t u = static_cast<uint16_t>(v);
  memcpy(p, &u, 2);
}

int Min(int a, int b) { return a < b ? a : b; }
int Max(int a, int b) { return a > b ? a : b; }

}  // namespace

// Places the curtain on one edge of its piece in world units, with the origin at the grid centre
// and world z falling as cell z grows. In a 24 by 24 park, a one-cell piece at x 12, z 12 spans x
// 0 to 340 and z -340 to 0. Direction 0 with leftAdjust 1 and rightAdjust 0 then gives x 340 at
// both ends and z from -680 to 0.
void GapPiece_SetRect(GapPiece* curtain, int direction, int leftAdjust, int rightAdjust) {
  if (!curtain || !curtain->model) {
    QASSERT(0, "model member of GapPiece not set");
    return;
  }
  const EditorOutModel* m = curtain->model;
  const int e = (m->x - ParkWidth / 2) * 340;
  const int t = e + 340 * m->xCells;
  const int o = (ParkDepth / 2 - m->z) * 340;
  const int r = o - 340 * m->zCells;
  const int a = 340 * leftAdjust, b = 340 * rightAdjust;
  switch (direction & 3) {
    // Directions 0 to 3 choose the high x, high z, low x and low z edge. Opposite edges swap the
    // ends that a and b lengthen, so left stays on the same hand as the piece turns.
    case 0:
      curtain->x0 = t, curtain->x1 = t, curtain->z0 = r - a, curtain->z1 = o + b;
      break;
    case 1:
      curtain->x0 = e - b, curtain->x1 = t + a, curtain->z0 = o, curtain->z1 = o;
      break;
    case 2:
      curtain->x0 = e, curtain->x1 = e, curtain->z0 = r - b, curtain->z1 = o + a;
      break;
    default:
      curtain->x0 = e - a, curtain->x1 = t + b, curtain->z0 = r, curtain->z1 = r;
      break;
  }
  curtain->direction = direction & 3;
  // World y falls with height: level 2 gives 10 - 340 = -330.
  curtain->y = 10 - 170 * m->level;
  curtain->width = curtain->x1 - curtain->x0;
  curtain->depth = curtain->z1 - curtain->z0;
}

// Vertices are stored relative to the middle of the rectangle, and the item's position carries
// that middle in 12-bit fixed point. Without a written model nothing happens, so the rectangle may
// be set earlier.
void GapPiece_SetGeometry(GapPiece* curtain) {
  SModel* model = curtain ? curtain->imageModel : nullptr;
  if (!model) return;
  const int cx = (curtain->x0 + curtain->x1) >> 1, cz = (curtain->z0 + curtain->z1) >> 1;
  const int maxX = Max(curtain->x0, curtain->x1) - cx, minX = Min(curtain->x0, curtain->x1) - cx;
  const int maxZ = Max(curtain->z0, curtain->z1) - cz, minZ = Min(curtain->z0, curtain->z1) - cz;
  const int16_t box[6] = {static_cast<int16_t>(maxX), static_cast<int16_t>(minX), 0, -GAP_CURTAIN_HEIGHT,
                          static_cast<int16_t>(maxZ), static_cast<int16_t>(minZ)};
  memcpy(model->box, box, sizeof box);
  // The sum of the extents is never less than the distance to the farthest box corner, so no
  // square root is needed.
  model->radius = (maxX + maxZ + GAP_CURTAIN_HEIGHT) << 12;
  SModelVertex* v = model->Vertices();
  // Whole-number steps: a side from 0 to 340 has its middle at 170 and a step of 56, so its
  // columns run from -170 to 166. The axis the sheet does not run along has step 0.
  const int stepX = (curtain->x1 - curtain->x0) / 6, stepZ = (curtain->z1 - curtain->z0) / 6;
  for (int i = 0; i < 7; i++)
    for (int n = 0; n < 7; n++)
      v[7 * i + n] = SModelVertex{static_cast<int16_t>(curtain->x0 - cx + n * stepX), static_cast<int16_t>(-340 * i),
                                  static_cast<int16_t>(curtain->z0 - cz + n * stepZ), 0, 0};
  SModelVertex* normals = model->Normals();
  // Directions 0 and 2 run along z and so face along x; the other two face along z. Normals are
  // stored as opposite pairs, one pair for each cell.
  const bool alongZ = curtain->direction == 0 || curtain->direction == 2;
  for (int p = 0; p < GAP_CURTAIN_NORMALS / 2; p++) {
    normals[2 * p] = alongZ ? SModelVertex{4096, 0, 0, 0, 0} : SModelVertex{0, 0, -4096, 0, 0};
    normals[2 * p + 1] = alongZ ? SModelVertex{-4096, 0, 0, 0, 0} : SModelVertex{0, 0, 4096, 0, 0};
  }
  if (curtain->item) {
    curtain->item->mPos[0] = cx * 4096;
    curtain->item->mPos[1] = curtain->y * 4096;
    curtain->item->mPos[2] = cz * 4096;
  }
}

// The destination must hold GAP_CURTAIN_MODEL_BYTES and outlive the curtain's use of it, because
// imageModel keeps pointing there. The rectangle must already be set.
int GapPiece_WriteModel(GapPiece* curtain, uint8_t* destination) {
  memset(destination, 0, GAP_CURTAIN_MODEL_BYTES);
  auto* model = reinterpret_cast<SModel*>(destination);
  curtain->imageModel = model;
  curtain->modelSize = GAP_CURTAIN_MODEL_BYTES;
  // The two words differ only in bit 0x20, which stays set unless the curtain is both complete and
  // shown.
  const int flagWord = curtain->complete && curtain->shown ? 0x0418 : 0x0438;
  model->flags = static_cast<uint8_t>(flagWord);
  model->flags2 = static_cast<uint8_t>(flagWord >> 8);
  model->vertexCount = GAP_CURTAIN_VERTICES;
  model->normalCount = GAP_CURTAIN_NORMALS;
  model->faceCount = GAP_CURTAIN_FACES;
  model->lodDistance = static_cast<int16_t>(M3dDefaultLodDistance);
  model->nextLod = M3D_LAST_LOD;
  GapPiece_SetGeometry(curtain);
  uint8_t* face = destination + 28 + 8 * (GAP_CURTAIN_VERTICES + GAP_CURTAIN_NORMALS);
  const int flags2 = curtain->complete ? 2 : 0;
  for (int i = 0; i < 6; i++)
    for (int j = 0; j < 6; j++) {
      // Vertices lie seven to a row, cells six. Row 1, column 2 gives k 9 and cell 8: the front
      // face takes vertices 9, 10, 16, 17 and the back face 10, 9, 17, 16, which reverses the
      // winding.
      const int k = 7 * i + j, cell = 6 * i + j;
      const uint8_t order[2][4] = {{uint8_t(k), uint8_t(k + 1), uint8_t(k + 7), uint8_t(k + 8)},
                                   {uint8_t(k + 1), uint8_t(k), uint8_t(k + 8), uint8_t(k + 7)}};
      for (int back = 0; back < 2; back++, face += 16) {
        Put16(face, 0x0080);
        Put16(face + 2, 16);
        memcpy(face + 4, order[back], 4);
        face[8] = 0x80;
        face[9] = 0x80;
        face[10] = 0xFF;
        face[11] = 0;
        // Counts in steps of 8, the size of one normal: for cell 8 the front gets 136 and the back
        // 128, entries 17 and 16 of the pairs.
        Put16(face + 12, 16 * cell + (back ? 0 : 8));
        Put16(face + 14, flags2);
      }
    }
  return GAP_CURTAIN_MODEL_BYTES;
}

void GapPiece_Show(GapPiece* curtain, int shown) {
  if (!curtain) return;
  // Remembered even before a model exists, so that GapPiece_WriteModel can start with the right
  // flag.
  if (curtain->shown != shown) curtain->shown = shown;
  if (!curtain->imageModel) return;
  if (shown && curtain->complete) curtain->imageModel->flags &= static_cast<uint8_t>(~MF_NODRAW);
  else curtain->imageModel->flags |= MF_NODRAW;
}

void LevelGen_FreeGapCurtains(CLevelGen* generator) {
  // The pieces may have been rebuilt since: clear the back pointers of the live ones.
  for (EditorOutModel* out = generator->mOutList; out; out = out->next) out->gapCurtain = nullptr;
  // The head moves on before the node is freed, so next is not read from released memory.
  while (GapPiece* curtain = generator->mGapCurtains) {
    generator->mGapCurtains = curtain->next;
    Spool_FreeAligned(curtain);
  }
  generator->mCurtainBuilding = nullptr;
}

void CLevelGen::BuildGapCurtains() {
  LevelGen_FreeGapCurtains(this);
  if (!GapTab) return;
  // Points at the link to fill next, which appends each pair in table order without walking the
  // list.
  GapPiece** tail = &mGapCurtains;
  for (int g = 0; g < PARK_GAPS; g++) {
    const SParkGap& gap = GapTab[g];
    // In play mode a gap with only its first side set gets no curtains.
    if (gap.kind == GAP_FREE || (mPlayMode && gap.kind == GAP_FIRST_SIDE)) continue;
    GapPiece* sides[2] = {nullptr, nullptr};
    for (int side = 0; side < 2; side++) {
      const int x = gap.x[side], z = gap.z[side], level = gap.level[side];
      if (x >= ParkWidth) {
        QASSERT(0, "incorrect x index %d, side = %d", x, side);
        break;
      }
      if (z >= ParkDepth) {
        QASSERT(0, "incorrect z index %d, side = %d", z, side);
        break;
      }
      EditorOutModel* out = level < PARK_LEVELS ? OutModelMap[z][x * PARK_LEVELS + level] : nullptr;
      if (!out) {
        QASSERT(0, "gap model doesn't exist");
        break;
      }
      auto* curtain = static_cast<GapPiece*>(Spool_AllocAligned(sizeof(GapPiece), 0));
      curtain->model = out;
      out->gapCurtain = curtain;
      GapPiece_SetRect(curtain, gap.direction[side], gap.leftAdjust[side], gap.rightAdjust[side]);
      curtain->side0 = side == 0;
      curtain->gapIndex = g;
      curtain->complete = gap.kind != GAP_FIRST_SIDE;
      curtain->modelSize = GAP_CURTAIN_MODEL_BYTES;
      // Both sides of such a gap pass here, so once the pair is built the pointer rests on the
      // second side's curtain.
      if (gap.kind == GAP_FIRST_SIDE) mCurtainBuilding = curtain;
      sides[side] = curtain;
    }
    if (!sides[0] || !sides[1]) {
      // A side without its piece: the gap gets no curtains.
      for (GapPiece* c : sides)
        if (c) {
          if (mCurtainBuilding == c) mCurtainBuilding = nullptr;
          // The piece may already point to another curtain, which must keep its link.
          if (c->model->gapCurtain == c) c->model->gapCurtain = nullptr;
          Spool_FreeAligned(c);
        }
      continue;
    }
    sides[0]->otherSide = sides[1];
    sides[1]->otherSide = sides[0];
    *tail = sides[0];
    sides[0]->next = sides[1];
    tail = &sides[1]->next;
  }
}

void CLevelGen::RebuildGapSide(int gapIndex, int side) {
  if (!GapTab || gapIndex < 0 || gapIndex >= PARK_GAPS) return;
  const SParkGap& gap = GapTab[gapIndex];
  for (GapPiece* c = mGapCurtains; c; c = c->next) {
    // Any non-zero side matches the second curtain, but side also indexes the gap's arrays and so
    // must be 0 or 1.
    if (c->gapIndex != gapIndex || (c->side0 != 0) != (side == 0)) continue;
    GapPiece_SetRect(c, gap.direction[side], gap.leftAdjust[side], gap.rightAdjust[side]);
    GapPiece_SetGeometry(c);
  }
}

void LevelGen_TintModel(EditorOutModel* model, int on, int level) {
  if (!model || !model->item) return;
  if (on) {
    model->item->mRenderFlags = 0x400;
    // Level 128 gives 0x80 in the third byte and 32 in each of the lower two: 0x802020.
    model->item->mTint = (static_cast<uint32_t>(level) << 16) + static_cast<uint32_t>(level / 4) * 0x101u;
  } else {
    model->item->mRenderFlags = 0;
    model->item->mTint = 0;
  }
}

void CLevelGen::HighlightGaps(int on) {
  for (EditorOutModel* out = mOutList; out; out = out->next) LevelGen_TintModel(out, on && out->gapCurtain, 128);
  if (!on || !mCurtainBuilding) return;
  // Runs after the loop, which has just given this piece the fixed level 128, so that the pulsing
  // level wins.
  LevelGen_TintModel(mCurtainBuilding->model, 1, mHighlightLevel);
  mHighlightLevel += mHighlightStep;
  // Each call moves the pulse one step and turns it at the ends: 112 + 16 is held at 127, then
  // come 111, 95 and so on down to 15, then 0.
  if (mHighlightLevel > 127) {
    mHighlightLevel = 127;
    mHighlightStep = -16;
  } else if (mHighlightLevel < 0) {
    mHighlightLevel = 0;
    mHighlightStep = 16;
  }
}

// Shows both curtains of a gap when either side stands on the given piece; a null model hides them
// all.
void LevelGen_ShowCurtainsOf(CLevelGen* generator, EditorOutModel* model) {
  for (GapPiece* c = generator->mGapCurtains; c; c = c->next)
    GapPiece_Show(c, model && (c->model == model || (c->otherSide && c->otherSide->model == model)));
}
