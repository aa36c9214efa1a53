/*
 * Builds the editable park out of a theme's models: a theme is loaded into a table of source
 * pieces, and each placement turns one of these into a placed piece. A placed piece sits in a
 * linked list, which owns it, and in a map by cell and level, which finds it again; its id and
 * rotation also go into the park's saved grid. Removal clears the map and grid but leaves the
 * piece in the list, marked, until the list is freed. Changing theme or size tears all of this
 * down in order, because placed pieces point into the loaded models and the tables are sized from
 * the park's dimensions.
 */
#include "parkeditor/levelgen.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Pc/log.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "core/spoolservices.h"
#include "objects/item.h"
#include "parkeditor/editorglobal.h"
#include "parkeditor/gapcurtain.h"
#include "parkeditor/hiddenfaces.h"
#include "parkeditor/parkmap.h"
#include "parkeditor/parkrails.h"
#include "parkeditor/pieces.h"
#include "render/model.h"

int ParkRegion = -1;

// Set while a theme is loaded for play: its palettes come in semi-transparent.
__attribute__((weak)) uint8_t PalSetAllSemiTransparent;

namespace {

// Zero-filled, from the top of the main heap, 8-byte aligned for the records' pointers.
void* TopAlloc(int32_t size) { return Spool_AllocAligned(size, 0); }
void TopFree(void* data) { Spool_FreeAligned(data); }

int CellsOf(int extent) { return LevelGen_FootprintCells(extent); }

// Both axes need the test: the rows lie end to end in one block, so an x past the edge would
// silently reach a neighbouring row.
bool InGrid(int x, int z) { return x >= 0 && x < ParkWidth && z >= 0 && z < ParkDepth; }

bool IsRiser(const EditorOutModel* out) { return out->source && (out->source->flags & PIECE_RISER); }

// Measures a model in cells and levels from its box, which stores each maximum before its minimum.
// The extents kept for placing are negated minimums, so they can be added directly as offsets from
// a cell's corner.
void FillSource(SSourcePiece* source, SModel* model, int id) {
  source->model = model;
  source->modelId = id;
  int maxX = model->box[0], minX = model->box[1], maxY = model->box[2], minY = model->box[3];
  int maxZ = model->box[4], minZ = model->box[5];
  source->xCells = CellsOf(maxX - minX);
  source->zCells = CellsOf(maxZ - minZ);
  int dy = maxY - minY;
  int height = dy / 170;
  // A level is 170 units, and a model up to three units short of the next level still counts as
  // reaching it: 337 leaves 167 and gives 2, while 336 leaves 166 and stays at 1.
  if (dy % 170 > 166) height++;
  if (height < 1) height = 1;
  source->flags = GetPieceFlags(id);
  // Pieces that are not risers take a single level in the map however tall they are; realHCell
  // below keeps their measured height.
  if (!(source->flags & PIECE_RISER)) height = 1;
  source->height = height;
  // Rounds up, but forgives an overhang of three units: 173 gives 339 / 170 = 1, 174 gives 340 /
  // 170 = 2.
  int rounded = (dy + 166) / 170;
  source->realHCell = rounded < 0 ? 0 : rounded;
  source->negMinX = -minX;
  source->maxX = maxX;
  source->maxZ = maxZ;
  source->negMinZ = -minZ;
  source->maxY = maxY;
  SourcePiece_Init(source);
}

}  // namespace

// A cell is 340 units wide, and a model at most three units short of a further cell is given that
// cell: 677 leaves 337 and takes 2, 676 leaves 336 and takes 1.
int LevelGen_FootprintCells(int extent) {
  int cells = extent / 340;
  if (extent % 340 > 336) cells++;
  // A model smaller than a cell still takes one, so that it can be found and erased again.
  return cells < 1 ? 1 : cells;
}

// AllocTables takes its sizes from ParkWidth and ParkDepth, so these must be set before a
// generator is created. A source's modelId is its own index, and UnloadTheme leaves it alone, so
// it is set just once here.
CLevelGen::CLevelGen(int playMode) : mPlayMode(playMode) {
  mThemeRegion = -1;
  mWallsRegion = -1;
  mLightsRegion = -1;
  ParkRegion = -1;
  for (int i = 0; i < LEVELGEN_MAX_SOURCES; i++) mSources[i].modelId = i;
  AllocTables();
  LevelGen_ResetModelFaces();
  LevelGen_SetupLights();
  mHighlightStep = 16;
}

// Placed pieces are freed before the model faces are released, since their face states refer to
// those faces.
CLevelGen::~CLevelGen() {
  UnloadTheme();
  FreeOutList(&mOutList);
  FreeOutList(&mFloorList);
  ClearPitList();
  RailSet_Free(mRailStrings);
  mRailStrings = nullptr;
  LevelGen_ReleaseModelFaces();
  LevelGen_FreeLights();
  FreeTables();
}

void* CLevelGen::operator new(size_t size) { return TopAlloc(static_cast<int32_t>(size)); }

void CLevelGen::operator delete(void* pointer) { TopFree(pointer); }

// Allocates the floor cells and the two piece maps for the current park size. If one of them still
// exists nothing is allocated, so a change of size must call FreeTables first.
void CLevelGen::AllocTables() {
  QASSERT(FloorTab == nullptr, "FloorTab already allocated");
  QASSERT(OutModelMap == nullptr, "OutModelMap already allocated");
  QASSERT(FloorModelMap == nullptr, "FloorModelMap already allocated");
  if (FloorTab || OutModelMap || FloorModelMap) return;
  int depth = ParkDepth, width = ParkWidth;
  FloorTab = static_cast<CParkRow*>(TopAlloc(depth * static_cast<int32_t>(sizeof(CParkRow))));
  auto* cells = static_cast<SParkCell*>(TopAlloc(depth * width * static_cast<int32_t>(sizeof(SParkCell))));
  // The cells are one block and the rows only point into it. Row 0 is therefore the block's own
  // address, which FreeTables uses to free it.
  for (int z = 0; z < depth; z++) FloorTab[z] = cells + z * width;
  for (OutModelRow** map : {&OutModelMap, &FloorModelMap}) {
    *map = static_cast<OutModelRow*>(TopAlloc(depth * static_cast<int32_t>(sizeof(OutModelRow))));
    auto* slots = static_cast<EditorOutModel**>(
        TopAlloc(depth * width * PARK_LEVELS * static_cast<int32_t>(sizeof(EditorOutModel*))));
    // Each row holds PARK_LEVELS slots per cell, so a slot is found as [z][x * PARK_LEVELS +
    // level].
    for (int z = 0; z < depth; z++) (*map)[z] = slots + z * width * PARK_LEVELS;
  }
}

void CLevelGen::FreeTables() {
  QASSERT(FloorTab != nullptr, "FloorTab not allocated");
  QASSERT(OutModelMap != nullptr, "OutModelMap not allocated");
  QASSERT(FloorModelMap != nullptr, "FloorModelMap not allocated");
  if (FloorTab) {
    // The block is reached through row 0, so it has to go before the row table that holds its
    // address.
    TopFree(static_cast<SParkCell*>(FloorTab[0]));
    TopFree(FloorTab);
    FloorTab = nullptr;
  }
  for (OutModelRow** map : {&OutModelMap, &FloorModelMap}) {
    if (!*map) continue;
    TopFree((*map)[0]);
    TopFree(*map);
    *map = nullptr;
  }
}

void CLevelGen::ClearPitList() {
  while (mPits) {
    SPitNode* next = mPits->next;
    TopFree(mPits);
    mPits = next;
  }
  mPitCount = 0;
}

void CLevelGen::FreeOutList(EditorOutModel** list) {
  // The curtains stand on the placed pieces: they go first.
  if (list == &mOutList) LevelGen_FreeGapCurtains(this);
  while (*list) {
    // The link is read before the piece is freed, and the head moves on with each step, so the
    // list ends up null and can be freed again.
    EditorOutModel* next = (*list)->next;
    FreeFaceStates(*list);
    TopFree(*list);
    *list = next;
  }
}

// Empties the park and switches it to a theme and size. A negative argument keeps the current
// value; one still out of range becomes theme 0 or size index 1. Models and tables are reloaded
// only if something really changed, otherwise just the lights and the map are prepared again.
void CLevelGen::SetThemeAndSize(int theme, int sizeIndex, int clear) {
  LevelGen_ReleaseRegion(1);
  FreeOutList(&mOutList);
  FreeOutList(&mFloorList);
  ClearPitList();
  LevelGen_FreeLights();
  if (theme < 0) theme = GenerateThemeNumber;
  if (sizeIndex < 0) sizeIndex = GridSizeIndex;
  if (theme < 0 || theme >= PARK_THEMES) theme = 0;
  if (sizeIndex < 0 || sizeIndex >= PARK_GRID_SIZES) sizeIndex = 1;
  if (theme != GenerateThemeNumber || sizeIndex != GridSizeIndex) {
    int oldTheme = GenerateThemeNumber;
    FreeTables();
    // The size must be set before LoadTheme, which builds the walls' name from GridSizeIndex, and
    // before AllocTables, which reads the width and depth.
    GridSizeIndex = sizeIndex;
    ParkWidth = ParkGridSizes[sizeIndex].width;
    ParkDepth = ParkGridSizes[sizeIndex].depth;
    Log_Printf("\nLoading up models, please wait...\n");
    GenerateThemeNumber = theme;
    char name[16];
    // Theme 0 gives "SkEd1"; LoadTheme derives the others from it, such as "SkEd1_L" for the
    // lights and, at size index 1, "SkEd1_W2" for the walls.
    snprintf(name, sizeof name, "SkEd%d", theme + 1);
    LoadTheme(name);
    LevelGen_SetupLights();
    AllocTables();
    LevelGen_PrepareMap(clear);
    // The map's ids belong to the theme it was built with.
    if (oldTheme >= 0 && oldTheme < PARK_THEMES) SetPieceTheme(oldTheme);
    LevelGen_RetranslateMap(theme);
  } else {
    LevelGen_SetupLights();
    LevelGen_PrepareMap(clear);
  }
  ApplyFog(0);
}

// Loads the theme's lights, walls and pieces and fills the source table. Missing walls are logged
// and the park goes on without them; a missing theme leaves the table without models, so
// NewOutModel then refuses each piece.
void CLevelGen::LoadTheme(const char* name) {
  // The flag must cover the whole load and is cleared on the last line. An early return in between
  // would leave it set for later loads.
  if (mPlayMode) PalSetAllSemiTransparent = 1;
  // This has to come before the names are rewritten below, because the old regions are released by
  // the names still stored.
  UnloadTheme();
  QASSERT(mThemeRegion == -1, "source PSX already loaded");
  snprintf(mLightsName, sizeof mLightsName, "%s_L", name);
  snprintf(mWallsName, sizeof mWallsName, "%s_W%d", name, GridSizeIndex + 1);
  mLightsRegion = Spool_PSX(mLightsName, 0, 0, 1);
  mWallsRegion = Spool_PSX(mWallsName, 0, 0, 1);
  mThemeRegion = Spool_PSX(name, 0, 0, 1);
  // The region states are tested only after this wait, once the three loads requested above are
  // through.
  SpoolSync();
  snprintf(mThemeName, sizeof mThemeName, "%s", name);
  mWallItems = 0;
  if (mWallsRegion >= 0 && Regions[mWallsRegion].state == REGION_USABLE) {
    mWallItems = Regions[mWallsRegion].itemCount;
  } else {
    Log_Printf("Park walls %s could not be loaded\n", mWallsName);
    mWallsRegion = -1;
  }
  mSourceCount = 0;
  if (mThemeRegion < 0 || Regions[mThemeRegion].state != REGION_USABLE) {
    Log_Printf("Park theme %s could not be loaded\n", name);
    mThemeRegion = -1;
  } else {
    SRegion& r = Regions[mThemeRegion];
    QASSERT(r.itemCount < LEVELGEN_MAX_SOURCES + 1, "too many items");
    QASSERT(r.modelCount < LEVELGEN_MAX_SOURCES + 1, "too many source models");
    int items = r.itemCount < LEVELGEN_MAX_SOURCES ? r.itemCount : LEVELGEN_MAX_SOURCES;
    int models = r.modelCount < LEVELGEN_MAX_SOURCES ? r.modelCount : LEVELGEN_MAX_SOURCES;
    // Item positions are fixed point with 12 fraction bits, so 4096 becomes 1.
    for (int i = 0; i < items && r.items; i++)
      for (int k = 0; k < 3; k++) mSources[i].itemPos[k] = r.items[i].mPos[k] >> 12;
    for (int i = 0; i < models; i++) {
      SModel* model = r.models[i].get();
      // A missing model leaves its slot empty instead of moving the later ones down, because the
      // index is the piece id.
      if (model) FillSource(&mSources[i], model, i);
    }
    mSourceCount = models;
    char rails[20];
    snprintf(rails, sizeof rails, "%s_T", name);
    LevelGen_LoadThemeRails(this, rails);
  }
  if (mPlayMode) PalSetAllSemiTransparent = 0;
}

// Placed pieces point at the sources and their models, so they are freed first, then the sources
// are cleared, and only then are the regions released. Can be called with nothing loaded: empty
// names are skipped.
void CLevelGen::UnloadTheme() {
  FreeOutList(&mOutList);
  FreeOutList(&mFloorList);
  ClearPitList();
  LevelGen_ResetModelFaces();
  LevelGen_FreeThemeRails(this);
  for (SSourcePiece& source : mSources) {
    source.faces = nullptr;
    source.model = nullptr;
    source.rails = nullptr;
  }
  mSourceCount = 0;
  if (mWallsName[0]) Spool_ClearRegionByName(mWallsName);
  if (mLightsName[0]) Spool_ClearRegionByName(mLightsName);
  if (mThemeName[0]) Spool_ClearRegionByName(mThemeName);
  // Emptied so that a second call does not release a region by a stale name.
  mWallsName[0] = mLightsName[0] = mThemeName[0] = 0;
  mThemeRegion = mWallsRegion = mLightsRegion = -1;
  mWallItems = 0;
  Spool_FreeUnusedTextures();
}

// Creates a placed piece but does not link it into a list or map; that is left to the caller.
// Returns null if the id is out of range or the theme has no model for it.
EditorOutModel* CLevelGen::NewOutModel(int model, int x, int z, int level, int rotation) {
  if (model < 0 || model >= LEVELGEN_MAX_SOURCES || !mSources[model].model) {
    Log_Printf("Park piece %d is not in the theme\n", model);
    return nullptr;
  }
  SSourcePiece* source = &mSources[model];
  // The code relies on this memory being zeroed: next, removed and, for a model without faces,
  // faceStates are not set here.
  auto* out = static_cast<EditorOutModel*>(TopAlloc(sizeof(EditorOutModel)));
  out->dirty = 1;
  out->source = source;
  out->vertexCount = source->model->vertexCount;
  out->normalCount = source->model->normalCount;
  out->faceCount = source->model->faceCount;
  out->x = x;
  out->z = z;
  out->level = level;
  out->rotation = rotation & 3;
  // An odd quarter turn swaps the footprint: a piece of 2 by 1 cells takes 1 by 2.
  bool turned = out->rotation & 1;
  out->xCells = turned ? source->zCells : source->xCells;
  out->zCells = turned ? source->xCells : source->zCells;
  out->height = source->height;
  out->realHCell = source->realHCell;
  int offsetX = 0, offsetZ = 0;
  // Chooses the box edges that bring the turned model flush with its cell's corner. Unrotated with
  // a minimum x of -170, offsetX is 170, so the left edge lands exactly on the cell's x; z is
  // subtracted, which puts the maximum z edge on the cell's z.
  switch (out->rotation) {
    case 0:
      offsetX = source->negMinX;
      offsetZ = source->maxZ;
      break;
    case 1:
      offsetX = source->maxZ;
      offsetZ = source->maxX;
      break;
    case 2:
      offsetX = source->maxX;
      offsetZ = source->negMinZ;
      break;
    default:
      offsetX = source->negMinZ;
      offsetZ = source->negMinX;
      break;
  }
  out->worldX = ParkCell_WorldX(x) + offsetX;
  out->worldZ = ParkCell_WorldZ(z) - offsetZ;
  out->worldY = ParkLevel_WorldY(level);
  out->floor = IsFloorPiece(model) ? 1 : 0;
  // One face state per face candidate, in the candidates' order.
  SFaceState* last = nullptr;
  for (ModelFace* face = source->faces; face; face = face->next.get()) {
    SFaceState* state = LevelGen_NewFaceState();
    // If no state can be had, the piece keeps the shorter list built so far.
    if (!state) break;
    state->face.set(face);
    state->next.setNull();
    if (last) last->next.set(state);
    else out->faceStates = state;
    last = state;
  }
  return out;
}

// Enters the piece in each cell and level it covers. Positions outside the park are skipped, and
// an occupied slot keeps its first owner, so a piece may end up registered only in part.
void CLevelGen::RegisterModel(OutModelRow* map, EditorOutModel* out, bool floorMap) {
  for (int dz = 0; dz < out->zCells; dz++)
    for (int dx = 0; dx < out->xCells; dx++)
      for (int level = out->level; level < out->level + out->height; level++) {
        int x = out->x + dx, z = out->z + dz;
        if (!InGrid(x, z) || level < 0 || level >= PARK_LEVELS) {
          QASSERT(0, "out of bounds!");
          continue;
        }
        EditorOutModel*& slot = map[z][x * PARK_LEVELS + level];
        if (slot) {
          if (floorMap) QASSERT(0, "overlapping models");
          else QASSERT(0, "overlapping models at (%d,%d,%d)", x, z, level);
          continue;
        }
        slot = out;
      }
}

void CLevelGen::SetStartRecord(int model, int x, int z, int level, int rotation) {
  // The stored direction is one quarter turn behind the piece's rotation, wrapped to 0..3:
  // rotation 0 is kept as 3, rotation 1 as 0.
  SStartPoint point{1, static_cast<uint8_t>(x), static_cast<uint8_t>(z), static_cast<uint8_t>(level),
                    static_cast<uint8_t>((rotation - 1) & 3)};
  if (model == PiecePlayer1Start) mStarts[0] = point;
  if (model == PiecePlayer2Start) mStarts[1] = point;
  if (model == PieceHorseStart) {
    QASSERT(mHorseCount < LEVELGEN_MAX_HORSE_POINTS, "out of horse restart points");
    // Removal can leave a hole anywhere in the array, so the first unplaced entry is taken and not
    // the one at mHorseCount.
    for (SStartPoint& horse : mHorse)
      if (!horse.placed) {
        horse = point;
        mHorseCount++;
        break;
      }
  }
}

// Writes the id and rotation to the grid at the anchor cell only, while OutModelMap receives the
// whole footprint. The grid is written before the model is looked up, so the id stays there even
// if the theme has no such piece.
void CLevelGen::PlacePiece(int x, int z, int level, int rotation, int model) {
  const int starts[2] = {PiecePlayer1Start, PiecePlayer2Start};
  // Each player has one start, so placing it again first takes up the old one.
  for (int kind = 0; kind < 2; kind++)
    if (model == starts[kind] && mStarts[kind].placed)
      RemovePieceAt(mStarts[kind].x, mStarts[kind].z, nullptr, 1);
  if (z < 0 || z >= ParkDepth || !GridTab) {
    QASSERT(0, "invalid z index into GridTab");
    return;
  }
  if (x < 0 || x >= ParkWidth || level < 0 || level >= PARK_LEVELS) {
    QASSERT(0, "out of bounds!");
    return;
  }
  if (model == PieceHorseStart && mHorseCount >= LEVELGEN_MAX_HORSE_POINTS) {
    QASSERT(0, "out of horse restart points");
    return;
  }
  SetStartRecord(model, x, z, level, rotation);
  SParkCell& cell = GridTab[z][x];
  cell.piece[level] = static_cast<int16_t>(model);
  cell.rotation[level] = static_cast<uint8_t>(rotation & 3);
  EditorOutModel* out = NewOutModel(model, x, z, level, rotation);
  if (!out) return;
  EditorOutModel** tail = &mOutList;
  while (*tail) tail = &(*tail)->next;
  *tail = out;
  RegisterModel(OutModelMap, out, false);
}

// Removes the topmost piece over a cell, which may be any cell of its footprint. With minLevel
// given, a piece starting below that level is refused; otherwise the piece's level is written
// back, even if the riser test that follows then refuses. Risers go only with allowRisers.
bool CLevelGen::RemovePieceAt(int x, int z, int* minLevel, int allowRisers) {
  if (z < 0 || z >= ParkDepth || x < 0 || x >= ParkWidth || !OutModelMap) {
    QASSERT(0, "bad z index in OutModelMap");
    return false;
  }
  EditorOutModel* out = nullptr;
  for (int level = PARK_LEVELS - 1; level >= 0 && !out; level--) out = OutModelMap[z][x * PARK_LEVELS + level];
  if (!out) return false;
  if (minLevel && out->level < *minLevel) return false;
  if (IsRiser(out) && !allowRisers) return false;
  if (minLevel) *minLevel = out->level;
  int top = out->level + out->height;
  // A riser stays while something stands on it. One at level 2 with height 3 fills levels 2 to 4,
  // so level 5 is checked over its whole footprint.
  if (IsRiser(out) && top < PARK_LEVELS)
    for (int dz = 0; dz < out->zCells; dz++)
      for (int dx = 0; dx < out->xCells; dx++)
        if (InGrid(out->x + dx, out->z + dz) && OutModelMap[out->z + dz][(out->x + dx) * PARK_LEVELS + top])
          return false;
  // The piece stays in mOutList until FreeOutList, so code walking the list must skip marked
  // entries, as FindPits does.
  out->removed = 1;
  for (int dz = 0; dz < out->zCells; dz++)
    for (int dx = 0; dx < out->xCells; dx++) {
      int cx = out->x + dx, cz = out->z + dz;
      if (!InGrid(cx, cz)) continue;
      for (int level = out->level; level < top && level < PARK_LEVELS; level++) {
        // Only slots owned by this piece are cleared, since RegisterModel may have left some with
        // an earlier one.
        if (OutModelMap[cz][cx * PARK_LEVELS + level] == out) OutModelMap[cz][cx * PARK_LEVELS + level] = nullptr;
        GridTab[cz][cx].piece[level] = -1;
      }
      GridTab[cz][cx].levelCount = static_cast<uint8_t>(out->level + 1);
    }
  // The pieces around it show their faces again at the next build.
  for (int cz = out->z - 1; cz <= out->z + out->zCells; cz++)
    for (int cx = out->x - 1; cx <= out->x + out->xCells; cx++) {
      // The loops reach one cell beyond the footprint on each side, corners included, so at the
      // park's edge some cells fall outside.
      if (!InGrid(cx, cz)) continue;
      for (int level = 0; level < PARK_LEVELS; level++) {
        EditorOutModel* near = OutModelMap[cz][cx * PARK_LEVELS + level];
        if (!near) continue;
        near->neighbourState = 2;
        near->rebuild = 1;
        near->dirty = 1;
      }
    }
  int model = out->source ? out->source->modelId : -1;
  if (model == PiecePlayer1Start) mStarts[0].placed = 0;
  if (model == PiecePlayer2Start) mStarts[1].placed = 0;
  if (model == PieceHorseStart) {
    bool found = false;
    for (SStartPoint& horse : mHorse)
      if (horse.placed && horse.x == out->x && horse.z == out->z) {
        horse.placed = 0;
        mHorseCount--;
        found = true;
        break;
      }
    QASSERT(found, "couldn't find horse point to remove");
  }
  // Gaps are matched by exact cell, so both the anchor and the cell asked for are tried when they
  // differ.
  LevelGen_RemoveGapsAt(out->x, out->level, out->z);
  if (out->x != x || out->z != z) LevelGen_RemoveGapsAt(x, out->level, z);
  return true;
}

// Called twice per gap. A negative gap claims a free entry and returns its index; passing that
// index back sets the second side and the directions. Returns -1 if no entry is free, the index is
// too high or there is no table.
int CLevelGen::AddGapSide(int x, int level, int z, int gap) {
  if (!GapTab) return -1;
  auto setSide = [&](SParkGap& g, int side) {
    g.x[side] = static_cast<uint8_t>(x);
    g.level[side] = static_cast<uint8_t>(level);
    g.z[side] = static_cast<uint8_t>(z);
    g.leftAdjust[side] = 0;
    g.rightAdjust[side] = 0;
  };
  if (gap < 0) {
    for (int g = 0; g < PARK_GAPS; g++) {
      if (GapTab[g].kind != GAP_FREE) continue;
      GapTab[g].kind = GAP_FIRST_SIDE;
      setSide(GapTab[g], 0);
      // The second side starts out on the first, so it holds a real position until it is placed.
      setSide(GapTab[g], 1);
      return g;
    }
    return -1;
  }
  if (gap >= PARK_GAPS) return -1;
  SParkGap& g = GapTab[gap];
  g.kind = GAP_NEW;
  setSide(g, 1);
  int dx = g.x[1] - g.x[0], dz = g.z[1] - g.z[0];
  int adx = dx < 0 ? -dx : dx, adz = dz < 0 ? -dz : dz;
  // The directions follow the longer axis and are opposite to each other; a tie goes to z. From
  // (2,5) to (6,4), dx is 4 and dz is -1, giving 0 and 2. Two sides on one cell give 3 and 1.
  if (adz < adx) {
    g.direction[0] = dx < 0 ? 2 : 0;
    g.direction[1] = dx < 0 ? 0 : 2;
  } else {
    g.direction[0] = dz < 0 ? 1 : 3;
    g.direction[1] = dz < 0 ? 3 : 1;
  }
  return gap;
}

// A match on either side frees the whole entry, so the other side goes with it.
void LevelGen_RemoveGapsAt(int x, int level, int z) {
  if (!GapTab) return;
  for (int g = 0; g < PARK_GAPS; g++)
    for (int side = 0; side < 2; side++)
      if (GapTab[g].x[side] == x && GapTab[g].level[side] == level && GapTab[g].z[side] == z)
        GapTab[g].kind = GAP_FREE;
}

// Converts the ids in place, so the piece theme must be the map's own on entry; SetThemeAndSize
// sees to that. Both passes must visit the same cells, or some ids would be left half translated.
// Empty levels (-1) are passed over.
void LevelGen_RetranslateMap(int newTheme) {
  if (!GridTab) return;
  // Out with the map's theme, then in with the new one.
  int depth = ParkDepth < PARK_ROW_COUNT ? ParkDepth : PARK_ROW_COUNT;
  for (int z = 0; z < depth; z++)
    for (int x = 0; x < ParkWidth; x++) {
      SParkCell& cell = GridTab[z][x];
      for (int level = 0; level < cell.levelCount && level < PARK_LEVELS; level++)
        if (cell.piece[level] != -1) cell.piece[level] = static_cast<int16_t>(TranslatePieceOut(cell.piece[level]));
    }
  SetPieceTheme(newTheme);
  for (int z = 0; z < depth; z++)
    for (int x = 0; x < ParkWidth; x++) {
      SParkCell& cell = GridTab[z][x];
      for (int level = 0; level < cell.levelCount && level < PARK_LEVELS; level++)
        if (cell.piece[level] != -1) cell.piece[level] = static_cast<int16_t>(TranslatePieceIn(cell.piece[level]));
    }
}

// Rebuilds the pit list from the pieces now standing, in list order. It is a snapshot, so it has
// to be run again after pieces change.
void CLevelGen::FindPits() {
  ClearPitList();
  SPitNode** tail = &mPits;
  for (EditorOutModel* out = mOutList; out; out = out->next) {
    if (out->removed || !out->source || out->source->modelId != PiecePit) continue;
    auto* pit = static_cast<SPitNode*>(TopAlloc(sizeof(SPitNode)));
    pit->worldX = ParkCell_WorldX(out->x);
    pit->worldZ = ParkCell_WorldZ(out->z);
    *tail = pit;
    tail = &pit->next;
    mPitCount++;
  }
}
