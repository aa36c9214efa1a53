/*
 * Drives the park editor's cursor: the piece being carried, its footprint on the grid, its slide
 * between cells, and the placing and erasing of pieces and gaps under it. Every change of piece,
 * rotation or anchor first takes the highlight off the old footprint and then goes through
 * Recompute, which derives origin, base level, item chain and base grid. Animate then moves the
 * parts towards the new place and puts the highlight back, and Draw renders them. The level
 * generator's methods here show or hide the faces and floor tiles that neighbouring pieces cover.
 */
#include "parkeditor/editorcursor.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "Pc/log.h"
#include "Pc/qvstub.h"
#include "core/spool.h"
#include "parkeditor/gapcurtain.h"
#include "parkeditor/hiddenfaces.h"
#include "parkeditor/levelgen.h"
#include "parkeditor/parkmap.h"
#include "parkeditor/pieces.h"
#include "render/m3d.h"
#include "render/model.h"

// The renderer does not keep a wire colour of its own yet.
__attribute__((weak)) int RenderWireColour;

namespace {

// Render flag for base grid tiles whose cell is as high as the level the cursor rests on.
constexpr uint16_t ITEM_BASE_TOP = 0x1000;

bool InGrid(int x, int z) { return x >= 0 && x < ParkWidth && z >= 0 && z < ParkDepth; }

// A row holds PARK_LEVELS entries for each x in turn. Null for a cell or level out of range, so
// callers may probe past the park's edge without a check of their own.
EditorOutModel* MapAt(CLevelGen* gen, int x, int z, int level) {
  if (!gen || !gen->OutModelMap || !InGrid(x, z) || level < 0 || level >= PARK_LEVELS) return nullptr;
  return gen->OutModelMap[z][x * PARK_LEVELS + level];
}

// Without a grid, or outside it, a cell counts as bare ground: one level.
int LevelsAt(int x, int z) { return GridTab && InGrid(x, z) ? GridTab[z][x].levelCount : 1; }

SSourcePiece* SourceOf(CLevelGen* gen, int model) {
  if (!gen || model < 0 || model >= LEVELGEN_MAX_SOURCES) return nullptr;
  return &gen->mSources[model];
}

// Calls f for each face record of a model with its index.
template <typename F>
void ForEachFace(SModel* model, F f) {
  // Records vary in length, so each is found from the one before it. A length of 0 would never
  // advance and ends the walk, so f can run fewer than faceCount times.
  auto* at = reinterpret_cast<uint8_t*>(model->FirstFace());
  for (int i = 0; i < model->faceCount; i++) {
    auto* face = reinterpret_cast<SModelFace*>(at);
    const uint32_t length = face->Length();
    if (length == 0) break;
    f(i, face);
    at += length;
  }
}

}  // namespace

// Swaps the drawable bit for the semi-transparent one, or back. Faces with neither bit are left
// alone, so they stay undrawn in both modes. It edits the source piece's own model, which is why
// Draw switches it back after rendering.
void SSourcePiece::SetFaceFlagMode(int on) {
  if (!model) return;
  ForEachFace(model, [&](int, SModelFace* face) {
    if (!(face->word0 & (MFF_SEMITRANS | MFF_DRAWABLE))) return;
    if (on) face->word0 = (face->word0 & ~uint32_t{MFF_DRAWABLE}) | MFF_SEMITRANS;
    else face->word0 = (face->word0 & ~uint32_t{MFF_SEMITRANS}) | MFF_DRAWABLE;
  });
}

// Works on the copy of the model in the level, while the face states point at faces of the source
// model; the position in the face list links the two. That only holds while both have the same
// number of faces, hence the check.
void EditorOutModel::ShowHiddenFaces(int on, EditorOutModel* piece, int b) {
  if (!source || (source->flags & PIECE_POOL)) return;
  if (!imageModel || !source->model) return;
  if (imageModel->faceCount != source->model->faceCount) {
    QASSERT(0, "NumFaces should equal num_source_faces");
    return;
  }
  if (on && !piece) {
    QASSERT(0, "wire_model is NULL");
    return;
  }
  // The image faces stand in the source's order: a source face's index finds its copy.
  std::unordered_map<const SModelFace*, int> sourceIndex;
  ForEachFace(source->model, [&](int i, SModelFace* face) { sourceIndex[face] = i; });
  std::vector<SModelFace*> imageFaces;
  ForEachFace(imageModel, [&](int, SModelFace* face) { imageFaces.push_back(face); });
  for (SFaceState* state = faceStates; state; state = state->next.get()) {
    const ModelFace* candidate = state->face.get();
    if (!candidate || state->visible) continue;
    // A face that is not in the source, or whose copy the walk did not reach, is skipped.
    auto found = sourceIndex.find(candidate->face.get());
    if (found == sourceIndex.end() || found->second >= static_cast<int>(imageFaces.size())) continue;
    SModelFace* face = imageFaces[found->second];
    if (on) {
      // b is the side of the piece this neighbour stands on, and b ^ 2 the opposite direction: for
      // b = 0 only hidden faces of direction 2 appear. Switching off ignores the direction and
      // hides every face whose state is not visible.
      if (state->direction == (b ^ 2)) face->word0 |= MFF_DRAWABLE;
    } else {
      face->word0 &= ~uint32_t{MFF_DRAWABLE};
    }
  }
}

// Visits the cells along the four sides of the footprint, from the piece's own level up. For a
// piece 2 cells wide and 1 deep at (5, 3) these are x 4 and 7 in row 3, and x 5 and 6 in rows 2
// and 4.
void CLevelGen::ShowHiddenFacesAround(EditorOutModel* piece, int on) {
  if (!piece) {
    QASSERT(0, "model does not exist");
    return;
  }
  if (piece->source && (piece->source->flags & PIECE_KEEP_FACES)) return;
  for (int level = piece->level; level < PARK_LEVELS; level++) {
    for (int dz = 0; dz < piece->zCells; dz++) {
      const int z = piece->z + dz;
      if (EditorOutModel* n = MapAt(this, piece->x - 1, z, level)) n->ShowHiddenFaces(on, piece, 0);
      if (EditorOutModel* n = MapAt(this, piece->x + piece->xCells, z, level)) n->ShowHiddenFaces(on, piece, 2);
    }
    for (int dx = 0; dx < piece->xCells; dx++) {
      const int x = piece->x + dx;
      if (EditorOutModel* n = MapAt(this, x, piece->z - 1, level)) n->ShowHiddenFaces(on, piece, 1);
      if (EditorOutModel* n = MapAt(this, x, piece->z + piece->zCells, level)) n->ShowHiddenFaces(on, piece, 3);
    }
  }
}

// Sets or clears the no-draw marks of the floor tiles at the piece's own level, under its whole
// footprint. Pieces at level 0 and those without PIECE_COVERS_UPPER have no effect.
void CLevelGen::SetCoveredFloorMarks(EditorOutModel* piece, int shown) {
  if (!piece || !piece->source || !(piece->source->flags & PIECE_COVERS_UPPER) || piece->level <= 0) return;
  if (!FloorModelMap) return;
  for (int dz = 0; dz < piece->zCells; dz++)
    for (int dx = 0; dx < piece->xCells; dx++) {
      const int x = piece->x + dx, z = piece->z + dz;
      if (z < 0 || z >= ParkDepth) {
        QASSERT(0, "incorrect z index into FloorModelTab");
        continue;
      }
      if (x < 0 || x >= ParkWidth || piece->level >= PARK_LEVELS) continue;
      EditorOutModel* tile = FloorModelMap[z][x * PARK_LEVELS + piece->level];
      if (!tile || !tile->imageModel) continue;
      if (shown) tile->imageModel->flags &= static_cast<uint8_t>(~(MF_NODRAW | 0x02));
      else tile->imageModel->flags |= MF_NODRAW | 0x02;
    }
}

void CLevelGen::MarkCoveredFloors() {
  // Hides the covered tiles for every piece in the level's list.
  for (EditorOutModel* out = mOutList; out; out = out->next) SetCoveredFloorMarks(out, 0);
}

CEditorCursor::CEditorCursor() {
  // A model of -1 marks a part as unused; the loops over mParts skip it.
  for (SCursorPart& part : mParts) part.model = -1;
  mPiece = -1;
  mFrame = CURSOR_REST;
}

CEditorCursor::~CEditorCursor() = default;

bool CEditorCursor::IsPool() const { return mPiece >= 0 && (GetPieceFlags(mPiece) & PIECE_POOL); }

void CEditorCursor::ResetItem(CItem& item) {
  item.mAngles[0] = item.mAngles[1] = item.mAngles[2] = 0;
  item.mRenderFlags = 0;
  item.mRegion = static_cast<uint8_t>(mGenerator && mGenerator->mThemeRegion >= 0 ? mGenerator->mThemeRegion : 0xFF);
  item.mNext = nullptr;
}

void CEditorCursor::Init(CLevelGen* generator) {
  mGenerator = generator;
  mRotation = 0;
  mAnchorX = ParkWidth / 2;
  mAnchorZ = ParkDepth / 2;
  mOriginX = mOriginZ = 0;
  mWidth = mDepth = 1;
  // At rest there is no slide to play, so a Recompute in this state puts the cursor straight at
  // its place.
  mFrame = CURSOR_REST;
  mRefresh = 1;
  mParts[0].model = -1;
}

bool CEditorCursor::SetPiece(int model) {
  // Must run before the size changes: it clears the highlight by the origin, width and depth of
  // the old piece.
  Highlight(0);
  for (SCursorPart& part : mParts) {
    part.model = -1;
    part.dx = part.dl = part.dz = 0;
    part.xCells = part.height = part.zCells = part.realHCell = 0;
    ResetItem(part.item);
  }
  mPiece = model;
  auto take = [&](SCursorPart& part, int id) {
    part.model = id;
    if (SSourcePiece* s = SourceOf(mGenerator, id)) {
      part.xCells = s->xCells;
      part.height = s->height;
      part.zCells = s->zCells;
      part.realHCell = s->realHCell;
    }
  };
  take(mParts[0], model);
  const int flags = model >= 0 ? GetPieceFlags(model) : 0;
  // A riser carries a matching floor tile as second part, raised by the riser's height so that it
  // lies on top. Footprints other than 1x1, 2x1 and 2x2 get no tile.
  if (flags & PIECE_RISER) {
    const SCursorPart& riser = mParts[0];
    int tile = -1;
    if (riser.xCells == 1 && riser.zCells == 1) tile = PieceFloor1x1[1];
    else if (riser.xCells == 2 && riser.zCells == 1) tile = PieceFloor1x2[1];
    else if (riser.xCells == 2 && riser.zCells == 2) tile = PieceFloor2x2[1];
    if (tile >= 0) {
      take(mParts[1], tile);
      mParts[1].dl = riser.height;
    }
  }
  const SRegion* theme = mGenerator && mGenerator->mThemeRegion >= 0 ? &Regions[mGenerator->mThemeRegion] : nullptr;
  for (SCursorPart& part : mParts) {
    if (part.model < 0) continue;
    if (flags & PIECE_POOL) {
      part.itemBytes[0] = part.itemBytes[1] = 129;
    } else if (theme && theme->image && part.model < theme->itemCount) {
      // Two bytes at offset 24 of the model's 36-byte record, after the 12 bytes at the start of
      // the image: model 2 reads from byte 108.
      memcpy(part.itemBytes, theme->image + 12 + 36 * part.model + 24, 2);
    }
  }
  // The box around all used parts, always including the origin.
  int minX = 0, minL = 0, minZ = 0, maxX = 0, maxL = 0, maxZ = 0;
  for (const SCursorPart& part : mParts) {
    if (part.model < 0) continue;
    if (part.dx + part.xCells > maxX) maxX = part.dx + part.xCells;
    if (part.dl + part.height > maxL) maxL = part.dl + part.height;
    if (part.dz + part.zCells > maxZ) maxZ = part.dz + part.zCells;
    if (part.dx < minX) minX = part.dx;
    if (part.dl < minL) minL = part.dl;
    if (part.dz < minZ) minZ = part.dz;
  }
  mExtentX = maxX - minX;
  mExtentH = maxL - minL;
  mExtentZ = maxZ - minZ;
  // An odd rotation swaps the sides: a 2x1 piece becomes 1 wide and 2 deep. The minimum of 1 keeps
  // a footprint of one cell even when no piece is held.
  mWidth = (mRotation & 1) ? mExtentZ : mExtentX;
  mDepth = (mRotation & 1) ? mExtentX : mExtentZ;
  if (mWidth < 1) mWidth = 1;
  if (mDepth < 1) mDepth = 1;
  mFrame = CURSOR_REST;
  Recompute();
  // Set after Recompute, which clears it, so that the next Animate highlights the new footprint
  // although no slide runs.
  mRefresh = 1;
  return true;
}

void CEditorCursor::Rotate(int quarterTurns) {
  Highlight(0);
  // The 4 added quarters keep both angles from going negative on a turn back: rotation 0 turned by
  // -1 runs from 4096 to 3072. The end is not wrapped, so going from 3 to 0 turns one quarter
  // forward rather than three back.
  mStartAngle = (mRotation + 4) * 1024;
  mEndAngle = (mRotation + quarterTurns + 4) * 1024;
  mRotation = (mRotation + quarterTurns) & 3;
  mWidth = (mRotation & 1) ? mExtentZ : mExtentX;
  mDepth = (mRotation & 1) ? mExtentX : mExtentZ;
  if (mWidth < 1) mWidth = 1;
  if (mDepth < 1) mDepth = 1;
  mFrame = 0;
  Recompute();
}

// The position is not checked here; Recompute pushes it back into the grid, so the anchor can
// differ from x and z afterwards. Equal start and end angles make the cursor slide without
// turning.
bool CEditorCursor::SetAnchor(int x, int z) {
  Highlight(0);
  mAnchorX = x;
  mAnchorZ = z;
  mStartAngle = mEndAngle = (mRotation + 4) * 1024;
  mFrame = 0;
  Recompute();
  return true;
}

bool CEditorCursor::Move(int bits) {
  // Pools move two cells at a time because Recompute keeps their origin on even cells; the bits
  // are those of EEditorGridBits, and opposite ones cancel out.
  const int step = IsPool() ? 2 : 1;
  int x = mAnchorX, z = mAnchorZ;
  if (bits & 1) x -= step;
  if (bits & 2) x += step;
  if (bits & 4) z -= step;
  if (bits & 8) z += step;
  return SetAnchor(x, z);
}

void CEditorCursor::Recompute() {
  const int W = mWidth, D = mDepth;
  // When width and depth are both odd or both even, halving alone centres the footprint. Otherwise
  // the rounding depends on the rotation, so that the piece pivots about the anchor: a 2x1 piece
  // anchored at (5, 5) has its origin at (4, 5), (5, 4), (4, 4) and (4, 4) for rotations 0 to 3.
  if (((W ^ D) & 1) == 0 || mRotation == 0) {
    mOriginX = mAnchorX - W / 2;
    mOriginZ = mAnchorZ - D / 2;
  } else {
    switch (mRotation) {
      case 1:
        mOriginX = mAnchorX - W / 2;
        mOriginZ = mAnchorZ - (D + 1) / 2;
        break;
      case 2:
        mOriginX = mAnchorX - (W + 1) / 2;
        mOriginZ = mAnchorZ - (D + 1) / 2;
        break;
      default:
        mOriginX = mAnchorX - (W + 1) / 2;
        mOriginZ = mAnchorZ - D / 2;
        break;
    }
  }
  // Bounded walks back into the grid (a footprint wider than the grid stops at its edge).
  for (int i = 0; i < 256 && mOriginX < 0; i++) mOriginX++, mAnchorX++;
  // The anchor moves along with the origin, so the next Move starts from where the cursor really
  // is.
  for (int i = 0; i < 256 && mOriginX + W > ParkWidth && mOriginX > 0; i++) mOriginX--, mAnchorX--;
  for (int i = 0; i < 256 && mOriginZ < 0; i++) mOriginZ++, mAnchorZ++;
  for (int i = 0; i < 256 && mOriginZ + D > ParkDepth && mOriginZ > 0; i++) mOriginZ--, mAnchorZ--;
  if (IsPool()) {
    // Pool origins are rounded down to an even cell, 5 to 4, which cannot push the footprint over
    // the far edge.
    if (mOriginX & 1) mOriginX--, mAnchorX--;
    if (mOriginZ & 1) mOriginZ--, mAnchorZ--;
  }
  // The slide starts from the position shown now, so a move made during an earlier slide carries
  // on without a jump.
  mStartCentre[0] = mCentre[0];
  mStartCentre[1] = mCentre[1];
  mStartAnchor[0] = mAnchorPos[0];
  mStartAnchor[1] = mAnchorPos[1];
  // World units with 12 fraction bits, 340 to a cell and 0 at the park's middle. In a park 16
  // wide, origin 4 and width 2 give -4 * 340 + 340 = -1020. World z falls as grid z rises, hence
  // the swapped terms on the next line.
  mEndCentre[0] = ((mOriginX - ParkWidth / 2) * 340 + W * 340 / 2) * 4096;
  mEndCentre[1] = ((ParkDepth / 2 - mOriginZ) * 340 - D * 340 / 2) * 4096;
  mEndAnchor[0] = (mAnchorX - ParkWidth / 2) * 340 * 4096;
  mEndAnchor[1] = (ParkDepth / 2 - mAnchorZ) * 340 * 4096;
  if (mFrame >= CURSOR_REST) {
    // At rest: the animation has nothing to cover.
    mStartCentre[0] = mCentre[0] = mEndCentre[0];
    mStartCentre[1] = mCentre[1] = mEndCentre[1];
    mStartAnchor[0] = mAnchorPos[0] = mEndAnchor[0];
    mStartAnchor[1] = mAnchorPos[1] = mEndAnchor[1];
    mStartAngle = mEndAngle = mAngle = (mRotation + 4) * 1024 & 4095;
  }
  const bool inside = mOriginX >= 0 && mOriginZ >= 0 && mOriginX + W <= ParkWidth && mOriginZ + D <= ParkDepth;
  QASSERT(inside, "cursor is out of bounds");
  // The cursor rests on the highest stack under its footprint. One level is 170 units and up is
  // negative, so a part with dl 1 over base level 2 stands at -510.
  mBaseLevel = 0;
  for (int z = mOriginZ; z < mOriginZ + D; z++) {
    if (z < 0 || z >= ParkDepth || !GridTab) {
      QASSERT(0, "invalid z index into GridTab");
      continue;
    }
    for (int x = mOriginX; x < mOriginX + W; x++)
      if (x >= 0 && x < ParkWidth && GridTab[z][x].levelCount - 1 > mBaseLevel) mBaseLevel = GridTab[z][x].levelCount - 1;
  }
  // Chains the used parts, so that rendering from the first part's item reaches the others.
  CItem* previous = nullptr;
  for (SCursorPart& part : mParts) {
    if (part.model < 0) continue;
    part.item.mModel = static_cast<uint16_t>(part.model);
    part.item.mPos[1] = -(mBaseLevel + part.dl) * 170 * 4096;
    part.item.mNext = nullptr;
    if (previous) previous->mNext = &part.item;
    previous = &part.item;
  }
  mRefresh = 0;
  // Both calls need the final origin, and the grid also needs the base level, so they come last.
  BuildBaseGrid();
  ShowGapCurtains();
}

void CEditorCursor::Animate() {
  const int f = mFrame > CURSOR_REST ? CURSOR_REST : mFrame;
  // The shift by 2 makes f count quarters of the way: a slide from 0 to 340 stands at 85 for f = 1
  // and at 340 for f = 4.
  mAngle = (mStartAngle + (((mEndAngle - mStartAngle) * f) >> 2)) & 4095;
  for (int k = 0; k < 2; k++) {
    mCentre[k] = mStartCentre[k] + static_cast<int>((int64_t(mEndCentre[k] - mStartCentre[k]) * f) >> 2);
    mAnchorPos[k] = mStartAnchor[k] + static_cast<int>((int64_t(mEndAnchor[k] - mStartAnchor[k]) * f) >> 2);
  }
  // One highlight for a cursor at rest, asked for by SetPiece or by the end of a slide.
  if (mRefresh) {
    Highlight(1);
    mRefresh = 0;
  }
  if (mFrame < CURSOR_REST) {
    Highlight(1);
    mFrame++;
    // Positions above were worked out before this step, so the next call draws the resting place
    // and highlights once more.
    if (mFrame == CURSOR_REST) mRefresh = 1;
  }
  const int c = Qvstub_FixedCos(mAngle), s = Qvstub_FixedSin(mAngle);
  for (SCursorPart& part : mParts) {
    if (part.model < 0) continue;
    // Turns the part's cell offset around the centre by the current angle, so that several parts
    // move as one body.
    part.item.mPos[0] = mCentre[0] + (c * part.dx - s * part.dz) * 340;
    part.item.mPos[2] = mCentre[1] + (c * part.dz + s * part.dx) * 340;
    part.item.mAngles[1] = static_cast<int16_t>(4096 - mAngle);
  }
}

// Marks or unmarks the pieces at every level under the footprint, clipped to the grid, leaving out
// risers. The origin and size must still be those that were highlighted when it is switched off,
// so callers run it before changing them.
void CEditorCursor::Highlight(int on) {
  if (!mGenerator || !GridTab) return;
  const bool overlaps = mOriginX < ParkWidth && mOriginZ < ParkDepth && mOriginX + mWidth > 0 && mOriginZ + mDepth > 0;
  if (!overlaps) {
    QASSERT(0, "bad cursor location");
    return;
  }
  const int x0 = mOriginX < 0 ? 0 : mOriginX, z0 = mOriginZ < 0 ? 0 : mOriginZ;
  const int x1 = mOriginX + mWidth > ParkWidth ? ParkWidth : mOriginX + mWidth;
  const int z1 = mOriginZ + mDepth > ParkDepth ? ParkDepth : mOriginZ + mDepth;
  int top = 0;
  for (int z = z0; z < z1; z++)
    for (int x = x0; x < x1; x++)
      if (GridTab[z][x].levelCount - 1 > top) top = GridTab[z][x].levelCount - 1;
  for (int level = 0; level <= top && level < PARK_LEVELS; level++)
    for (int z = z0; z < z1; z++)
      for (int x = x0; x < x1; x++) {
        EditorOutModel* piece = MapAt(mGenerator, x, z, level);
        if (!piece || (piece->source && (piece->source->flags & PIECE_RISER))) continue;
        // On reveals the neighbours' hidden faces and the floor tiles the piece covers; off hides
        // both again.
        mGenerator->ShowHiddenFacesAround(piece, on);
        if (piece->imageModel) {
          if (on) piece->imageModel->flags2 |= 0x04;
          else {
            piece->imageModel->flags2 &= static_cast<uint8_t>(~0x04);
            piece->imageModel->flags &= static_cast<uint8_t>(~MF_NODRAW);
          }
        }
        mGenerator->SetCoveredFloorMarks(piece, on);
      }
}

void CEditorCursor::BuildBaseGrid() {
  if (mPiece < 0 || !(GetPieceFlags(mPiece) & PIECE_BASE_GRID)) {
    mGridShown = 0;
    return;
  }
  mGridShown = 1;
  // mGrid has CURSOR_GRID tiles a side; a larger footprint would write past its rows, so it gets
  // no grid.
  if (mWidth > CURSOR_GRID || mDepth > CURSOR_GRID) {
    QASSERT(0, "base indicator grid too small");
    mGridShown = 0;
    return;
  }
  const int tile = PieceFloor1x1[0];
  const SSourcePiece* source = SourceOf(mGenerator, tile);
  const int negMinX = source ? source->negMinX : 0, maxZ = source ? source->maxZ : 0;
  CItem* previous = nullptr;
  for (int i = 0; i < mDepth; i++)
    for (int j = 0; j < mWidth; j++) {
      // The row stride stays CURSOR_GRID for every footprint, so unused items lie between rows.
      // The mNext chain skips them and starts at mGrid[0], where Draw begins.
      CItem& item = mGrid[i * CURSOR_GRID + j];
      ResetItem(item);
      item.mModel = static_cast<uint16_t>(tile);
      item.mPos[0] = ((mOriginX - ParkWidth / 2) * 340 + negMinX + j * 340) * 4096;
      item.mPos[1] = -170 * mBaseLevel * 4096;
      item.mPos[2] = ((ParkDepth / 2 - mOriginZ) * 340 - maxZ - i * 340) * 4096;
      // With base level 2, a cell of 3 levels gets the flag and a cell of 1 level, over which the
      // cursor hangs, does not.
      if (LevelsAt(mOriginX + j, mOriginZ + i) - 1 == mBaseLevel) item.mRenderFlags |= ITEM_BASE_TOP;
      if (previous) previous->mNext = &item;
      previous = &item;
    }
}

void CEditorCursor::Draw() {
  SSourcePiece* source = SourceOf(mGenerator, mPiece);
  const bool pool = IsPool() && source;
  // The flags belong to the source piece's model, not to the cursor's item, so they are changed
  // just for this draw. The wire colour and the floor tile's flag below are treated the same way.
  if (pool) source->SetFaceFlagMode(1);
  if (mParts[0].model >= 0) M3d_RenderObjectList(&mParts[0].item);
  if (pool) source->SetFaceFlagMode(0);
  if (!mGridShown) return;
  SSourcePiece* tile = SourceOf(mGenerator, PieceFloor1x1[0]);
  const int saved = RenderWireColour;
  RenderWireColour = 128;
  if (tile && tile->model) tile->model->flags2 |= 0x04;
  M3d_RenderObjectList(&mGrid[0]);
  if (tile && tile->model) tile->model->flags2 &= static_cast<uint8_t>(~0x04);
  RenderWireColour = saved;
}

// Looks only at the footprint's origin cell, from the highest level down.
EditorOutModel* CEditorCursor::PieceUnder() {
  for (int level = PARK_LEVELS - 1; level >= 0; level--)
    if (EditorOutModel* piece = MapAt(mGenerator, mOriginX, mOriginZ, level)) return piece;
  return nullptr;
}

int CEditorCursor::GapUnder(int* side) {
  EditorOutModel* piece = PieceUnder();
  if (!piece || !GapTab) return -1;
  for (int g = 0; g < PARK_GAPS; g++) {
    const SParkGap& gap = GapTab[g];
    if (gap.kind == GAP_FREE || gap.kind == GAP_FIRST_SIDE) continue;
    for (int s = 0; s < 2; s++)
      if (gap.x[s] == piece->x && gap.level[s] == piece->level && gap.z[s] == piece->z) {
        if (side) *side = s;
        return g;
      }
  }
  return -1;
}

bool CEditorCursor::Place() {
  if (mPiece < 0 || !SourceOf(mGenerator, mPiece) || !GridTab) {
    QASSERT(0, "what the hell model is this?");
    return false;
  }
  // All refusals come before PlacePiece, so a failed call leaves the park as it was.
  if (LevelGen_MemoryLeft() <= 0 || LevelGen_FacesLeft() <= 0 || LevelGen_PolygonsLeft() <= 0) return false;
  if (mPiece == PieceHorseStart && mGenerator->mHorseCount >= LEVELGEN_MAX_HORSE_POINTS) return false;
  if (!InGrid(mOriginX, mOriginZ) || !InGrid(mOriginX + mWidth - 1, mOriginZ + mDepth - 1)) return false;
  const int flags = GetPieceFlags(mPiece);
  const SSourcePiece* source = SourceOf(mGenerator, mPiece);
  const int levels = GridTab[mOriginZ][mOriginX].levelCount;
  // New pieces go on the top level of the stack: a cell with levelCount 1 takes them at level 0. A
  // riser must also leave a level above itself within PARK_LEVELS.
  const int L = levels - 1;
  if (L + ((flags & PIECE_RISER) ? source->height : 0) >= PARK_LEVELS) return false;
  // The ground must be even and free: each cell under the footprint needs the same number of
  // levels and nothing at level L.
  for (int z = mOriginZ; z < mOriginZ + mDepth; z++)
    for (int x = mOriginX; x < mOriginX + mWidth; x++)
      if (GridTab[z][x].levelCount != levels || MapAt(mGenerator, x, z, L)) return false;
  if ((flags & PIECE_POOL) && L > 0) return false;
  // The edge profiles of the pieces next to the origin cell must fit the new piece's.
  const int neighbours[4][3] = {{mOriginX - 1, mOriginZ, 2},
                                {mOriginX + mWidth, mOriginZ, 0},
                                {mOriginX, mOriginZ - 1, 1},
                                {mOriginX, mOriginZ + mDepth, 3}};
  for (const auto& n : neighbours) {
    EditorOutModel* other = MapAt(mGenerator, n[0], n[1], L);
    if (!other || !other->source) continue;
    const int s = n[2];
    if (!PoolLinksMatch(GetPoolLink(mPiece, s, mRotation),
                        GetPoolLink(other->source->modelId, (s + 2) & 3, other->rotation)))
      return false;
  }
  mGenerator->PlacePiece(mOriginX, mOriginZ, L, mRotation, mPiece);
  if (flags & PIECE_RISER)
    for (int z = mOriginZ; z < mOriginZ + mDepth; z++)
      for (int x = mOriginX; x < mOriginX + mWidth; x++) {
        SParkCell& cell = GridTab[z][x];
        // A riser opens new levels: on a cell with 1 level, height 2 gives levelCount 3 and marks
        // levels 1 and 2 as empty, so the next piece goes in at level 2.
        cell.levelCount = static_cast<uint8_t>(L + source->height + 1);
        for (int l = L + 1; l <= L + source->height && l < PARK_LEVELS; l++) cell.piece[l] = -1;
      }
  return true;
}

bool CEditorCursor::Erase() {
  if (!mGenerator) return false;
  // minLevel is shared by all the calls, across cells and passes. The second pass runs only when
  // the first removed nothing.
  int minLevel = 0;
  bool removed = false;
  for (int pass = 0; pass < 2 && !removed; pass++)
    for (int z = mOriginZ; z < mOriginZ + mDepth; z++)
      for (int x = mOriginX; x < mOriginX + mWidth; x++)
        if (InGrid(x, z) && mGenerator->RemovePieceAt(x, z, &minLevel, pass)) removed = true;
  // Stacks may have become lower, so the same anchor is set again to renew the base level, grid
  // and curtains.
  SetAnchor(mAnchorX, mAnchorZ);
  return removed;
}

bool CEditorCursor::AddGapSide(int gap, int* gapOut) {
  // Only a negative gap needs memory left; adding a side to a given gap skips the test. gapOut is
  // written on success alone.
  if (gap < 0 && LevelGen_MemoryLeft() <= 0) return false;
  EditorOutModel* piece = PieceUnder();
  if (!piece || piece->gapCurtain || !piece->source || (piece->source->flags & PIECE_MARKER)) return false;
  const int result = mGenerator->AddGapSide(piece->x, piece->level, piece->z, gap);
  if (result < 0) return false;
  if (gapOut) *gapOut = result;
  return true;
}

bool CEditorCursor::RemoveGaps() {
  EditorOutModel* piece = PieceUnder();
  if (!piece || !piece->gapCurtain) return false;
  LevelGen_RemoveGapsAt(piece->x, piece->level, piece->z);
  return true;
}

void CEditorCursor::ShowGapCurtains() {
  if (!mGenerator) return;
  // The piece under the cursor is passed only while the gap placement piece is held, otherwise
  // null. The test for mPiece >= 0 keeps an empty cursor from matching.
  LevelGen_ShowCurtainsOf(mGenerator, mPiece >= 0 && mPiece == PieceGapPlacement ? PieceUnder() : nullptr);
}
