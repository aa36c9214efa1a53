/*
 * Turns the park map into a region that the renderer can draw. Generate first thins and merges the
 * floor tiles, then keeps linked lists of placed pieces and floor models, lets the hidden-face
 * pass mark their faces, and adds up the sizes before it allocates a single image. Items, zone
 * cell lists and model table share one numbering: pieces, floor tiles, walls, pits, curtains, so a
 * change of order in one place has to be made in the others. The lights must be set up before a
 * build, since the models are written with their corner brightness already worked out. In play
 * mode hidden faces are left out and the theme is unloaded afterwards; the editor keeps both.
 */
#include "parkeditor/parkbuild.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Pc/log.h"
#include "core/gamemain.h"
#include "core/gameservices.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "core/spoolservices.h"
#include "core/texnode.h"
#include "objects/item.h"
#include "parkeditor/editorglobal.h"
#include "parkeditor/gapcurtain.h"
#include "parkeditor/hiddenfaces.h"
#include "parkeditor/parkmap.h"
#include "parkeditor/pieces.h"
#include "render/dbuffer.h"
#include "render/m3dzone.h"
#include "render/model.h"

// The renderer's current colour table and model colour, as the build sets them.
__attribute__((weak)) uint32_t* RenderColourTable;
// Weak like the colour table pointer, so a strong definition elsewhere in the program takes its
// place at link time.
__attribute__((weak)) int32_t LevelTintColour;

// Faces written by the last Generate. In the editor this includes hidden faces, because they are
// written too; LevelGen_PolygonsLeft works from it, so its answer is as old as the last build.
int ParkPolygonTotal;
int ParkModelCount;
int ParkTotalItems;

// The first number of a row is how many of its cells are used. The cells are grid cells that
// LevelGen_SetupLights turns into world units. The longest row has 8 lights, which is also the
// size of gLights, so a longer row needs a bigger array.
const SThemeLights ThemeLightTable[PARK_THEMES][PARK_GRID_SIZES] = {
    {{4, 30, 1228800, 11, {{4, 4}, {12, 4}, {4, 12}, {12, 12}}},
     {4, 30, 1228800, 11, {{6, 6}, {18, 6}, {6, 18}, {18, 18}}},
     {4, 30, 1228800, 11, {{6, 6}, {24, 6}, {6, 24}, {24, 24}}},
     {6, 30, 1228800, 11, {{4, 5}, {26, 5}, {4, 13}, {26, 13}, {11, 6}, {11, 12}}},
     {6, 30, 1228800, 11, {{1, 3}, {9, 3}, {26, 3}, {34, 3}, {48, 3}, {56, 3}}}},
    {{3, 30, 563200, 12, {{5, 6}, {5, 10}, {8, 8}}},
     {6, 30, 512000, 12, {{5, 4}, {5, 12}, {5, 20}, {19, 8}, {19, 12}, {19, 16}}},
     {7, 30, 768000, 12, {{8, 5}, {22, 8}, {8, 13}, {22, 23}, {8, 19}, {8, 27}, {22, 15}}},
     {8, 40, 256000, 10, {{6, 5}, {24, 5}, {6, 13}, {24, 13}, {11, 4}, {15, 4}, {21, 4}, {14, 14}}},
     {4, 30, 1105900, 13, {{8, 3}, {23, 3}, {38, 3}, {53, 3}}}},
    {{1, 40, 1382400, 13, {{8, 8}}},
     {4, 40, 1382400, 13, {{6, 6}, {18, 6}, {6, 18}, {18, 18}}},
     {4, 40, 1382400, 13, {{8, 8}, {22, 8}, {8, 22}, {22, 22}}},
     {4, 40, 1382400, 13, {{6, 5}, {24, 5}, {6, 13}, {24, 13}}},
     {4, 40, 1382400, 13, {{6, 3}, {19, 3}, {42, 3}, {54, 3}}}},
    {{6, 60, 537600, 10, {{8, 14}, {2, 0}, {8, 4}, {14, 0}, {2, 8}, {14, 8}}},
     {5, 60, 1766400, 10, {{6, 0}, {18, 6}, {24, 10}, {18, 20}, {4, 20}}},
     {5, 60, 1664000, 10, {{6, 6}, {24, 6}, {6, 24}, {24, 24}, {12, 12}}},
     {5, 60, 1664000, 10, {{5, 4}, {25, 4}, {5, 14}, {25, 14}, {15, 7}}},
     {4, 60, 588800, 9, {{10, 3}, {20, 3}, {40, 3}, {50, 3}}}},
};

// Bytes that LevelGen_MemoryLeft takes off the free heap for this theme and size, on top of its
// fixed 25400.
const int32_t ParkMemoryBase[PARK_THEMES][PARK_GRID_SIZES] = {
    {14224, 17352, 20652, 16900, 10596},
    {14248, 17376, 20676, 16924, 10620},
    {1196, 3960, 2812, 2708, 0},
    {0, 0, 0, 0, 2360},
};

constexpr int32_t NO_COLOUR = static_cast<int32_t>(0x80000000u);
// Second index: 0 in the editor, 1 in play. Third index: 0 for the model tint, 1 for the
// background.
const int32_t ThemeColours[PARK_THEMES][2][2] = {
    {{NO_COLOUR, NO_COLOUR}, {0x727272, 0x727272}},
    {{NO_COLOUR, NO_COLOUR}, {0x303C3C, 0x3C3C30}},
    {{NO_COLOUR, NO_COLOUR}, {NO_COLOUR, NO_COLOUR}},
    {{NO_COLOUR, NO_COLOUR}, {NO_COLOUR, NO_COLOUR}},
};

// Fog start and range per grid size row (sizes 0 to 3 share one) and fog kind.
namespace {
const int32_t ParkFogStart[2][3] = {{4000, 3000, 8000}, {3500, 3000, 6000}};
const int32_t ParkFogRange[3] = {1024, 512, 2048};
// Bits 9-12 of a face's second word, per theme, for the values 1, 4 and 8.
const uint16_t ThemeFaceRemap[3][PARK_THEMES] = {{0, 12, 0, 12}, {2, 12, 2, 12}, {0, 2, 0, 2}};
}  // namespace

// Indexed by closeness to a light, from 0 (far) to 1023 (at the light); the values lie between 0
// and 255.
int32_t LevelGenFalloff[1024];
// Indexed by the summed light of a corner, 0 to 255. Entries may leave the byte range at high
// contrast, so WriteModel clamps what it reads.
int32_t LevelGenContrast[256];

namespace {

struct SLight {
  int x, z;
};
SLight gLights[8];
int gLightCount;
int32_t gLightRange;
// The shift that EditorGlobal_ShiftFlaggedItems last applied. Generate sets it to 0 because a new
// image starts with unshifted bytes.
int gShiftedBelow;
// The grey ramp made by the last build. It is compared with the region's own pointer before a
// free, so that a table put there by something else is not released here.
uint32_t* gParkColourTable;

// The zone cell lists of a build.
struct SZoneLists {
  int32_t count[PARK_ZONE_CELLS * PARK_ZONE_CELLS];
  int32_t items[PARK_ZONE_CELLS * PARK_ZONE_CELLS][PARK_ZONE_CELL_ITEMS];
};
// Exists between the counting call of BuildZoneChunk and the writing call, which frees it. While
// it is null, LevelGen_AddToZoneCells does nothing.
SZoneLists* gZone;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// These helpers copy through memcpy, so the image can be written at an address without relying on
// its alignment or type.
void Wr32(uint8_t* at, int32_t v) { memcpy(at, &v, 4); }
void Wr16(uint8_t* at, int16_t v) { memcpy(at, &v, 2); }
int32_t Rd32(const uint8_t* at) {
  int32_t v;
  memcpy(&v, at, 4);
  return v;
}

// A theme outside the tables uses row 0, so lookups stay in range; SizeRow does the same for the
// grid size.
int ThemeRow() { return GenerateThemeNumber >= 0 && GenerateThemeNumber < PARK_THEMES ? GenerateThemeNumber : 0; }
int SizeRow() { return GridSizeIndex >= 0 && GridSizeIndex < PARK_GRID_SIZES ? GridSizeIndex : 0; }

// The zone area is square, with the longer park side at 340 units a cell. A park of 30 by 18 cells
// gives 10200.
int ZoneSide() { return (ParkWidth > ParkDepth ? ParkWidth : ParkDepth) * 340; }

// (x, z) turned by r quarter turns as the image turns the model.
void Turn(int r, int& x, int& z) {
  // Both inputs are copied first, since x is overwritten before z is worked out. One turn takes
  // (1, 0) to (0, 1), three turns take it to (0, -1); the mask lets any rotation value in.
  int ox = x, oz = z;
  switch (r & 3) {
    case 1:
      x = -oz;
      z = ox;
      break;
    case 2:
      x = -ox;
      z = -oz;
      break;
    case 3:
      x = oz;
      z = -ox;
      break;
    default:
      break;
  }
}

// Walks a model's faces beside its face states: whether the next face is one the
// hidden-face pass dropped.
struct SFaceWalk {
  // Cursor into the state list, which has the same order as the model's faces. It moves on when
  // the face asked for is the one at the cursor; other faces are no candidates and count as shown.
  // Faces therefore have to be passed in file order from the first one, because a candidate that
  // is skipped would hold the cursor for the rest of the model.
  SFaceState* state;
  bool Hidden(const SModelFace* face) {
    if (!state) return false;
    ModelFace* candidate = state->face.get();
    if (!candidate || candidate->face.get() != face) return false;
    bool hidden = !state->visible;
    state = state->next.get();
    return hidden;
  }
};

}  // namespace

// Falloff is in tenths and contrast in percent around the middle value 128. With falloff 11, entry
// 1023 gives 255, while entry 0 gives (1023 - 1125) * 256 / 1024 = -25 and is stored as 0. With
// contrast 30, brightness 0 becomes 89, 128 stays 128 and 255 becomes 166.
void LevelGen_BuildLightTables(int contrast, int falloff) {
  for (int i = 0; i < 1024; i++) {
    int32_t v = ((1023 - (1023 - i) * falloff / 10) * 256) / 1024;
    LevelGenFalloff[i] = v < 0 ? 0 : v;
  }
  for (int i = 0; i < 256; i++) LevelGenContrast[i] = ((i - 128) * contrast + 12800) / 100;
}

// Needs the park's size to be set, as the cells are centred on it. In a park of 16 by 16, cell (4,
// 4) lands at x = (4 - 8) * 340 = -1360 and z = (8 - 4) * 340 = 1360: z falls as the row number
// grows. It also allocates the face state pool, which LevelGen_FreeLights gives back.
void LevelGen_SetupLights() {
  const SThemeLights& row = ThemeLightTable[ThemeRow()][SizeRow()];
  Log_Printf("GenerateThemeNumber is %d, GridSizeIndex is %d\n", GenerateThemeNumber, GridSizeIndex);
  gLightCount = row.count;
  gLightRange = row.range;
  for (int i = 0; i < row.count; i++) {
    gLights[i].x = (row.cells[i][0] - ParkWidth / 2) * 340;
    gLights[i].z = (ParkDepth / 2 - row.cells[i][1]) * 340;
  }
  LevelGen_BuildLightTables(row.contrast, row.falloff);
  LevelGen_AllocFaceStates();
}

void LevelGen_FreeLights() {
  gLightCount = 0;
  LevelGen_FreeFaceStatePool();
}

int LevelGen_MemoryLeft() {
  // A small overdraft is reported as nothing left: -5399 becomes 0, but -5400 is returned as it
  // is. Callers can therefore see a negative number.
  int32_t left = Mem_GetFreeBytes(1) - ParkMemoryBase[ThemeRow()][SizeRow()] - 25400;
  if (left < 0 && left > -5400) left = 0;
  return left;
}

int LevelGen_FacesLeft() {
  // The same tolerance as for memory, here fewer than 40 faces: -39 becomes 0, -40 stays.
  int left = FACE_BUDGET - FaceStatesInUse;
  if (left < 0 && left > -40) left = 0;
  return left;
}

int LevelGen_PolygonsLeft() {
  int left = PARK_POLYGON_BUDGET - ParkPolygonTotal;
  return left < 0 ? 0 : left;
}

// The fog kind is 2 in the editor; in play it is 1 for the four game types listed and 0 for the
// others. With the menu flag, the editor's start of 8000 and range of 2048 on a normal grid become
// 4000 and 1024.
void CLevelGen::ApplyFog(int menu) {
  const int32_t* pair = ThemeColours[ThemeRow()][mPlayMode ? 1 : 0];
  LevelTintColour = pair[0];
  BackgroundColour = pair[1];
  Db_ApplyBackgroundColour();
  int kind = 2;
  if (mPlayMode) kind = (GGameType == 4 || GGameType == 5 || GGameType == 8 || GGameType == 9) ? 1 : 0;
  int32_t start = ParkFogStart[GridSizeIndex == PARK_LONG_GRID ? 1 : 0][kind];
  int32_t range = ParkFogRange[kind];
  if (menu) {
    start /= 2;
    range /= 2;
  }
  M3dInit_SetFog(10, start, range);
}

void LevelGen_ReleaseRegion(int freeColourTable) {
  if (ParkRegion == -1) return;
  // An index outside the region table is dropped without touching Regions, so the next build takes
  // a new row.
  if (ParkRegion < 0 || ParkRegion >= MAXPSXS) {
    ParkRegion = -1;
    return;
  }
  SRegion& r = Regions[ParkRegion];
  // The table is freed before ClearRegion while the row still points to it, and the static copy
  // and the renderer's pointer are dropped with it so that neither is left pointing to freed
  // memory. Without the flag the table and the pointers to it are left alone here.
  if (freeColourTable) {
    QASSERT(r.colourTable != nullptr, "dammit, pColourTable not set");
    if (r.colourTable) {
      if (r.colourTable == gParkColourTable) gParkColourTable = nullptr;
      Mem_Free(r.colourTable);
      r.colourTable = nullptr;
      RenderColourTable = nullptr;
    }
  }
  ClearRegion(ParkRegion, 0);
  ParkRegion = -1;
}

// The level that ends forgets the play park's colour table: its memory goes with the level.
void Spool_ForgetParkColourTable() {
  // Nothing is freed here. With the static pointer null, the next Generate skips its Mem_Free of
  // the old ramp, which would otherwise hit memory that went with the level.
  gParkColourTable = nullptr;
  RenderColourTable = nullptr;
}

// Works in three passes over FloorTab: a single tile on each level the cell has, then -1 wherever
// a placed piece replaces the floor, then merging of what is left into larger tiles. The order
// matters, because merging first would leave big tiles that a piece covers in part.
void CLevelGen::BuildFloorTab() {
  for (int z = 0; z < ParkDepth; z++)
    for (int x = 0; x < ParkWidth; x++) {
      SParkCell& tile = FloorTab[z][x];
      const SParkCell& cell = GridTab[z][x];
      for (int l = 0; l < PARK_LEVELS; l++) {
        tile.piece[l] = static_cast<int16_t>(l < cell.levelCount ? PieceFloor1x1[l] : -1);
        tile.rotation[l] = 0;
      }
      tile.levelCount = cell.levelCount;
    }
  for (int z = 0; z < ParkDepth; z++)
    for (int x = 0; x < ParkWidth; x++) {
      const SParkCell& cell = GridTab[z][x];
      for (int l = 0; l < cell.levelCount && l < PARK_LEVELS; l++) {
        int model = cell.piece[l];
        if (model < 0 || model >= LEVELGEN_MAX_SOURCES) continue;
        const SSourcePiece& source = mSources[model];
        if (!source.model) continue;
        // An odd number of quarter turns swaps the footprint: a 3 by 1 piece covers 1 by 3 cells.
        bool turned = cell.rotation[l] & 1;
        int xs = turned ? source.zCells : source.xCells;
        int zs = turned ? source.xCells : source.zCells;
        int flags = source.flags;
        for (int dz = 0; dz < zs; dz++)
          for (int dx = 0; dx < xs; dx++) {
            if (!InGridCell(x + dx, z + dz)) {
              QASSERT(0, "incorrect z index into FloorTab");
              continue;
            }
            SParkCell& tile = FloorTab[z + dz][x + dx];
            // A riser takes away the floors within its height, except the ground tile when it
            // stands on level 0. With height 3 it clears levels 1 and 2 from level 0, but 1, 2 and
            // 3 from level 1; with height 1 on level 0 it clears nothing.
            if (flags & PIECE_RISER)
              for (int k = l + (l == 0 ? 1 : 0); k <= l + source.height - 1 && k < PARK_LEVELS; k++) tile.piece[k] = -1;
            if (flags & PIECE_COVERS_FLOOR) tile.piece[l] = -1;
            // The editor keeps these tiles because MarkCoveredFloors handles them at the end of
            // Generate.
            if (mPlayMode && (flags & PIECE_COVERS_UPPER) && l > 0) tile.piece[l] = -1;
          }
      }
    }
  // The editor merges the ground floor alone, so its upper floors stay single tiles.
  int levels = mPlayMode ? PARK_LEVELS : 1;
  for (int l = 0; l < levels; l++) {
    int single = PieceFloor1x1[l];
    // Squares are tried at even x and z only. The tile is kept in the cell with the lowest x and
    // z, and the other three become -1 so that they make no models of their own.
    for (int z = 0; z + 1 < ParkDepth; z += 2)
      for (int x = 0; x + 1 < ParkWidth; x += 2) {
        if (FloorTab[z][x].piece[l] != single || FloorTab[z][x + 1].piece[l] != single ||
            FloorTab[z + 1][x].piece[l] != single || FloorTab[z + 1][x + 1].piece[l] != single)
          continue;
        FloorTab[z][x].piece[l] = static_cast<int16_t>(PieceFloor2x2[l]);
        FloorTab[z][x + 1].piece[l] = FloorTab[z + 1][x].piece[l] = FloorTab[z + 1][x + 1].piece[l] = -1;
      }
    for (int z = 0; z < ParkDepth; z++)
      for (int x = 0; x < ParkWidth; x++) {
        SParkCell& tile = FloorTab[z][x];
        if (tile.piece[l] != single) continue;
        // Remaining singles pair up along x first, then along z, where rotation 3 turns the 1x2
        // tile. Of three free cells in a row, the first two pair up and the third joins the cell
        // in the next row if that is free, or else stays single.
        if (x + 1 < ParkWidth && FloorTab[z][x + 1].piece[l] == single) {
          tile.piece[l] = static_cast<int16_t>(PieceFloor1x2[l]);
          tile.rotation[l] = 0;
          FloorTab[z][x + 1].piece[l] = -1;
        } else if (z + 1 < ParkDepth && FloorTab[z + 1][x].piece[l] == single) {
          tile.piece[l] = static_cast<int16_t>(PieceFloor1x2[l]);
          tile.rotation[l] = 3;
          FloorTab[z + 1][x].piece[l] = -1;
        }
      }
  }
}

bool CLevelGen::InGridCell(int x, int z) { return x >= 0 && x < ParkWidth && z >= 0 && z < ParkDepth; }

// Starts over from GridTab: the old list goes, and so do the map slots that point into it, before
// new models are made. Appending through tail keeps the list in z, x, level order. Generate calls
// this only for a rebuild; otherwise the list as changed by the map edits is used.
void CLevelGen::BuildModelsFromMap() {
  FreeOutList(&mOutList);
  for (int z = 0; z < ParkDepth; z++) memset(OutModelMap[z], 0, sizeof(EditorOutModel*) * ParkWidth * PARK_LEVELS);
  memset(mStarts, 0, sizeof mStarts);
  memset(mHorse, 0, sizeof mHorse);
  mHorseCount = 0;
  EditorOutModel** tail = &mOutList;
  for (int z = 0; z < ParkDepth; z++)
    for (int x = 0; x < ParkWidth; x++) {
      const SParkCell& cell = GridTab[z][x];
      for (int l = 0; l < PARK_LEVELS; l++) {
        if (cell.piece[l] == -1 || l >= cell.levelCount) continue;
        EditorOutModel* out = NewOutModel(cell.piece[l], x, z, l, cell.rotation[l]);
        if (!out) continue;
        RegisterModel(OutModelMap, out, false);
        *tail = out;
        tail = &out->next;
        int model = cell.piece[l];
        // Horse starts beyond LEVELGEN_MAX_HORSE_POINTS get no start record, but their model is
        // already in the list and is still drawn.
        if (model == PiecePlayer1Start || model == PiecePlayer2Start ||
            (model == PieceHorseStart && mHorseCount < LEVELGEN_MAX_HORSE_POINTS))
          SetStartRecord(model, x, z, l, cell.rotation[l]);
        else if (model == PieceHorseStart)
          QASSERT(0, "out of horse restart points");
      }
    }
}

// Unlike the pieces, the floor list is made anew in each Generate that gets this far, because one
// edit can change how the tiles merge. HideFaces is not run on it.
void CLevelGen::BuildFloorModels() {
  FreeOutList(&mFloorList);
  for (int z = 0; z < ParkDepth; z++) memset(FloorModelMap[z], 0, sizeof(EditorOutModel*) * ParkWidth * PARK_LEVELS);
  EditorOutModel** tail = &mFloorList;
  for (int z = 0; z < ParkDepth; z++)
    for (int x = 0; x < ParkWidth; x++) {
      const SParkCell& tile = FloorTab[z][x];
      for (int l = 0; l < PARK_LEVELS; l++) {
        if (tile.piece[l] == -1) continue;
        EditorOutModel* out = NewOutModel(tile.piece[l], x, z, l, tile.rotation[l]);
        if (!out) continue;
        out->floor = 1;
        RegisterModel(FloorModelMap, out, true);
        *tail = out;
        tail = &out->next;
      }
    }
}

// Looks just past the +z and +x edges; pieces on the other two sides find this one from their own
// edges. A piece at (4, 2) of 2 by 1 cells looks in (4, 3) and (5, 3), then in (6, 2). Models on
// any level of those cells count, and firstGroupCount marks where the x group begins.
void CLevelGen::FindNeighbours() {
  for (EditorOutModel* out = mOutList; out; out = out->next) {
    out->neighbourCount = 0;
    out->firstGroupCount = 0;
    auto add = [&](int x, int z) {
      if (!InGridCell(x, z)) return;
      for (int l = 0; l < PARK_LEVELS; l++) {
        EditorOutModel* near = OutModelMap[z][x * PARK_LEVELS + l];
        if (!near || near == out) continue;
        bool listed = false;
        // A wide neighbour can sit in several of the slots visited, so it is listed once, in the
        // group that met it first.
        for (int i = 0; i < out->neighbourCount; i++)
          if (out->neighbours[i] == near) listed = true;
        if (listed) continue;
        if (out->neighbourCount >= LEVELGEN_MAX_NEIGHBOURS) {
          QASSERT(0, "overflowed neighbor count");
          return;
        }
        out->neighbours[out->neighbourCount++] = near;
      }
    };
    for (int dx = 0; dx < out->xCells; dx++) add(out->x + dx, out->z + out->zCells);
    out->firstGroupCount = out->neighbourCount;
    for (int dz = 0; dz < out->zCells; dz++) add(out->x + out->xCells, out->z + dz);
  }
}

// Runs before FindNeighbours, so that the neighbour lists are filled after the erased models are
// gone. The walk holds the address of the link, which lets the head of the list be removed like
// any other entry; after a removal the link stays put, as it already leads to the next model.
void CLevelGen::DropRemovedModels() {
  for (EditorOutModel** link = &mOutList; *link;) {
    EditorOutModel* out = *link;
    if (out->removed) {
      *link = out->next;
      FreeFaceStates(out);
      Spool_FreeAligned(out);
      continue;
    }
    if (out->rebuild) {
      ResetFaceStates(out);
      out->rebuild = 0;
    }
    link = &out->next;
  }
}

// Gives the bytes that WriteModel will use, and Generate allocates the image from the sum. Both
// must count the same faces: a face kept there but not here would write past the space reserved. 8
// vertices and 6 normals take 14 * 8 + 28 = 140 bytes before the faces.
int CLevelGen::ModelSize(EditorOutModel* out) {
  SModel* model = out->source->model;
  int bytes = (model->vertexCount + model->normalCount) * 8 + 28;
  SFaceWalk walk{out->faceStates};
  auto* at = reinterpret_cast<const uint8_t*>(model->FirstFace());
  int kept = 0;
  for (int f = 0; f < model->faceCount; f++) {
    auto* face = reinterpret_cast<const SModelFace*>(at);
    uint32_t length = face->Length();
    // A zero length would leave the pointer on the same face, so the walk ends there; WriteModel
    // stops at the same place.
    if (length == 0) break;
    at += length;
    if (walk.Hidden(face) && mPlayMode) continue;
    bytes += static_cast<int>(length);
    kept++;
  }
  out->keptFaces = kept;
  out->sizeInImage = bytes;
  return bytes;
}

// Copies the source model with its rotation built in, bakes the lights into the corner colours and
// gives the bytes written. The play flag has to agree with mPlayMode, which ModelSize used for the
// size.
int CLevelGen::WriteModel(EditorOutModel* out, uint8_t* destination, int play) {
  SModel* source = out->source->model;
  int r = out->rotation;
  auto* model = reinterpret_cast<SModel*>(destination);
  int vertexBytes = (source->vertexCount + source->normalCount) * 8;
  memcpy(destination, source, 28 + static_cast<size_t>(vertexBytes));
  // The box: max x, min x, max y, min y, max z, min z, turned like the vertices.
  int x0 = source->box[1], x1 = source->box[0], z0 = source->box[5], z1 = source->box[4];
  // Two opposite corners are turned and then sorted again, since a turn can swap which is larger.
  // With x from -100 to 300 and z from -50 to 50, one turn gives x from -50 to 50 and z from -100
  // to 300. The y bounds come over unchanged with the header.
  int ax = x0, az = z0, bx = x1, bz = z1;
  Turn(r, ax, az);
  Turn(r, bx, bz);
  model->box[0] = static_cast<int16_t>(ax > bx ? ax : bx);
  model->box[1] = static_cast<int16_t>(ax < bx ? ax : bx);
  model->box[4] = static_cast<int16_t>(az > bz ? az : bz);
  model->box[5] = static_cast<int16_t>(az < bz ? az : bz);
  SModelVertex* vertices = model->Vertices();
  // The normals follow the vertices in records of the same layout, so one loop turns both.
  for (int i = 0; i < source->vertexCount + source->normalCount; i++) {
    int x = vertices[i].x, z = vertices[i].z;
    Turn(r, x, z);
    vertices[i].x = static_cast<int16_t>(x);
    vertices[i].z = static_cast<int16_t>(z);
  }
  uint8_t* to = destination + 28 + vertexBytes;
  auto* at = reinterpret_cast<const uint8_t*>(source->FirstFace());
  SFaceWalk walk{out->faceStates};
  int kept = 0;
  for (int f = 0; f < source->faceCount; f++) {
    auto* face = reinterpret_cast<const SModelFace*>(at);
    uint32_t length = face->Length();
    if (length == 0) break;
    at += length;
    bool hidden = walk.Hidden(face);
    if (hidden && play) continue;
    memcpy(to, face, length);
    auto* written = reinterpret_cast<SModelFace*>(to);
    to += length;
    kept++;
    // The editor writes a hidden face in full but without its drawing bits, which leaves it in the
    // image to be shown again later.
    if (hidden) written->word0 &= ~uint32_t{MFF_SEMITRANS | MFF_DRAWABLE};
    written->word0 |= MFF_TINT;
    // Only 1, 4 and 8 are replaced, and other values pass through. In theme 1 a value of 4 becomes
    // 12 and a value of 8 becomes 2.
    int field = (written->flags2 >> 9) & 0xF;
    int remap = field == 1 ? 0 : field == 4 ? 1 : field == 8 ? 2 : -1;
    if (remap >= 0)
      written->flags2 = static_cast<uint16_t>((written->flags2 & ~(0xF << 9)) | (ThemeFaceRemap[remap][ThemeRow()] << 9));
    int corners = (written->Flags() & MFF_TRIANGLE) ? 3 : 4;
    for (int k = 0; k < corners; k++) {
      int index = written->vertex[k];
      // An index past the vertices has no position to light, so the corner keeps the colour of the
      // source.
      if (index >= source->vertexCount) continue;
      int wx = vertices[index].x + out->worldX, wz = vertices[index].z + out->worldZ;
      int sum = 0;
      for (int l = 0; l < gLightCount; l++) {
        int64_t dx = wx - gLights[l].x, dz = wz - gLights[l].z;
        int64_t d2 = dx * dx + dz * dz;
        // Closeness is range * 1024 / squared distance, capped at 1023, with height left out. With
        // range 1228800 a corner 3400 units away gets 1258291200 / 11560000 = 108, which falloff
        // 11 turns into 4; within about 1108 units the light is at full strength. A corner right
        // on the light skips the division by zero.
        int64_t k1 = d2 ? (int64_t{gLightRange} << 10) / d2 : 1023;
        if (k1 > 1023) k1 = 1023;
        sum += LevelGenFalloff[k1];
      }
      // Several lights can add up to more than the contrast table's last index.
      if (sum > 255) sum = 255;
      written->colour[k] = static_cast<uint8_t>(Clamp(LevelGenContrast[sum], 0, 255));
    }
  }
  model->faceCount = static_cast<uint16_t>(kept);
  int flags = out->source->flags;
  // EditorGlobal_ShiftFlaggedItems finds the pool models in the image by this bit.
  if (flags & PIECE_POOL) model->flags |= 0x02;
  if (flags & PIECE_MARKER) model->flags |= MF_NODRAW;
  return static_cast<int>(to - destination);
}

// Left counts from the park's lowest x and top counts down from its highest z. The range is
// widened by one cell on both sides and clamped to the grid. With cells of 544 units, left 680 and
// width 340 cover columns 680 / 544 - 1 = 0 to 1020 / 544 + 1 = 2.
void LevelGen_AddToZoneCells(int item, int left, int top, int width, int depth) {
  if (!gZone) return;
  int side = ZoneSide();
  int cell = side / PARK_ZONE_CELLS;
  if (cell <= 0) return;
  int c0 = Clamp(left / cell - 1, 0, PARK_ZONE_CELLS - 1);
  int c1 = Clamp((left + width) / cell + 1, 0, PARK_ZONE_CELLS - 1);
  // Rows run from the max z edge minus the zone's side; top is measured down from max z.
  int r0 = Clamp((side - top - depth) / cell - 1, 0, PARK_ZONE_CELLS - 1);
  int r1 = Clamp((side - top) / cell + 1, 0, PARK_ZONE_CELLS - 1);
  for (int row = r0; row <= r1; row++)
    for (int col = c0; col <= c1; col++) {
      int index = row * PARK_ZONE_CELLS + col;
      // The item is left out of this cell alone; its other cells still get it.
      if (gZone->count[index] >= PARK_ZONE_CELL_ITEMS) {
        QASSERT(0, "overflowed zone cell item list");
        continue;
      }
      gZone->items[index][gZone->count[index]++] = item;
    }
}

// Called twice for a build. The first call, with countOnly and no destination, fills the lists and
// returns the size; the second writes them and frees them. With empty set no lists are made, and
// the chunk holds cells without items. Both calls need the same empty value, or the size reserved
// would not match.
int32_t CLevelGen::BuildZoneChunk(uint8_t* destination, int countOnly, int empty) {
  if (!empty && !gZone) {
    gZone = static_cast<SZoneLists*>(Mem_Alloc(sizeof(SZoneLists), 0, 1, nullptr));
    memset(gZone, 0, sizeof(SZoneLists));
    int minX = -(ParkWidth * 340 / 2), maxZ = ParkDepth * 340 / 2;
    // Counts in the item order of Generate. A wall without a model still uses up its number,
    // because the loop header advances it.
    int item = 0;
    for (EditorOutModel* list : {mOutList, mFloorList})
      for (EditorOutModel* out = list; out; out = out->next, item++)
        LevelGen_AddToZoneCells(item, out->x * 340, out->z * 340, out->xCells * 340, out->zCells * 340);
    if (mWallsRegion >= 0) {
      SRegion& walls = Regions[mWallsRegion];
      for (int i = 0; i < walls.itemCount; i++, item++) {
        SModel* model = Spool_GetItemModel(&walls.items[i]);
        if (!model) continue;
        // Item positions have 12 fraction bits, so the shift gives whole units before the model's
        // box is added.
        int ix = walls.items[i].mPos[0] >> 12, iz = walls.items[i].mPos[2] >> 12;
        LevelGen_AddToZoneCells(item, ix + model->box[1] - minX, maxZ - (iz + model->box[4]),
                                model->box[0] - model->box[1], model->box[4] - model->box[5]);
      }
    }
    for (SPitNode* pit = mPits; pit; pit = pit->next, item++)
      LevelGen_AddToZoneCells(item, pit->worldX - minX, maxZ - pit->worldZ, 680, 680);
    for (GapPiece* c = mGapCurtains; c; c = c->next, item++) {
      // A curtain may run in either direction, so its lower x, higher z and absolute extents are
      // taken.
      int x0 = c->x0 < c->x1 ? c->x0 : c->x1, z1 = c->z0 > c->z1 ? c->z0 : c->z1;
      LevelGen_AddToZoneCells(item, x0 - minX, maxZ - z1, c->width < 0 ? -c->width : c->width,
                              c->depth < 0 ? -c->depth : c->depth);
    }
  }
  int32_t entries = 0;
  if (gZone)
    for (int i = 0; i < PARK_ZONE_CELLS * PARK_ZONE_CELLS; i++) entries += gZone->count[i];
  int32_t size = PARK_ZONE_CHUNK_BASE + 4 * entries;
  if (destination) {
    int side = ZoneSide();
    uint8_t* p = destination;
    Wr32(p, CHUNK_ZONES);
    // The length leaves out the 8 bytes of tag and length themselves. The bounds that follow are
    // 4096ths of a unit, in the order min x, min z, max x, max z. The square hangs from the park's
    // min x and max z: 30 by 18 cells give x from -5100 to 5100 and z from -7140 to 3060.
    Wr32(p + 4, size - 8);
    Wr32(p + 8, -(ParkWidth * 340 / 2) * 4096);
    Wr32(p + 12, (ParkDepth * 340 / 2 - side) * 4096);
    Wr32(p + 16, (side - ParkWidth * 340 / 2) * 4096);
    Wr32(p + 20, (ParkDepth * 340 / 2) * 4096);
    Wr16(p + 24, PARK_ZONE_CELLS);
    Wr16(p + 26, PARK_ZONE_CELLS);
    p += 28;
    for (int i = 0; i < PARK_ZONE_CELLS * PARK_ZONE_CELLS; i++) {
      int32_t count = gZone ? gZone->count[i] : 0;
      // Each cell takes 16 bytes plus 4 for each item: two zero words, the count, the item numbers
      // and a closing zero. PARK_ZONE_CHUNK_BASE has to cover the 28 bytes above and these 16 for
      // all cells.
      Wr32(p, 0);
      Wr32(p + 4, 0);
      Wr32(p + 8, count);
      p += 12;
      for (int32_t k = 0; k < count; k++, p += 4) Wr32(p, gZone->items[i][k]);
      Wr32(p, 0);
      p += 4;
    }
  }
  if (!countOnly && gZone) {
    Mem_Free(gZone);
    gZone = nullptr;
  }
  return size;
}

// Gives null if there is no map, no loaded theme or no free region row. With rebuild 0 it keeps
// the models and face states of the last build and works in the edits made since. The image
// address changes with each build, so imageModel and item pointers from an earlier one must not be
// kept.
void* CLevelGen::Generate(int* region, int rebuild) {
  if (!GridTab) {
    QASSERT(0, "park map not in memory");
    return nullptr;
  }
  if (mThemeRegion < 0) {
    // A play build unloads its theme; without one there is nothing to build from.
    Log_Printf("Park theme not loaded: the park is not built\n");
    if (region) *region = ParkRegion;
    return nullptr;
  }
  BuildFloorTab();
  gShiftedBelow = 0;
  ParkPolygonTotal = 0;
  // A row that no longer holds the park (cleared and taken by another file) is not ours.
  if (ParkRegion != -1 && (ParkRegion < 0 || ParkRegion >= MAXPSXS ||
                           (Regions[ParkRegion].name[0] && strcmp(Regions[ParkRegion].name, "edit") != 0)))
    ParkRegion = -1;
  if (ParkRegion == -1) {
    ParkRegion = Spool_NewRegion();
    if (ParkRegion < 0) {
      // No free row: the park level cannot be built.
      ParkRegion = -1;
      if (region) *region = -1;
      return nullptr;
    }
    // A newly taken row may still hold an old pointer, which must not be mistaken for a table of
    // this park.
    Regions[ParkRegion].colourTable = nullptr;
    gParkColourTable = nullptr;
  }
  SRegion& r = Regions[ParkRegion];
  // The previous build's grey ramp goes with it.
  if (gParkColourTable && r.colourTable == gParkColourTable) {
    Mem_Free(gParkColourTable);
    r.colourTable = nullptr;
  }
  gParkColourTable = nullptr;
  ClearRegion(ParkRegion, 0);
  gParkColourTable = static_cast<uint32_t*>(Mem_Alloc(256 * 4, 1, 1, nullptr));
  // Entry i is the grey of brightness i: 0x80 gives 0x808080.
  for (uint32_t i = 0; i < 256; i++) gParkColourTable[i] = i * 0x010101u;
  RenderColourTable = gParkColourTable;
  snprintf(r.name, sizeof r.name, "%s", "edit");
  if (region) *region = ParkRegion;

  // The order of these steps counts: erased models go before neighbours are looked up, and
  // curtains and pits have to be known before the item count and the image size are worked out.
  if (rebuild) BuildModelsFromMap();
  DropRemovedModels();
  FindNeighbours();
  BuildFloorModels();
  BuildGapCurtains();
  FindPits();

  LevelGen_AllocClipBuffer();
  // The whole list passes through here before the first ModelSize, so that the sizes are taken
  // from finished face states.
  for (EditorOutModel* out = mOutList; out; out = out->next) HideFaces(out);
  LevelGen_FreeClipBuffer();
  for (EditorOutModel* out = mOutList; out; out = out->next) {
    out->dirty = 0;
    out->neighbourState = 0;
  }

  int outCount = 0, floorCount = 0;
  int32_t modelBytes = 0;
  for (EditorOutModel* out = mOutList; out; out = out->next, outCount++) modelBytes += ModelSize(out);
  for (EditorOutModel* out = mFloorList; out; out = out->next, floorCount++) modelBytes += ModelSize(out);
  SRegion* walls = mWallsRegion >= 0 && Regions[mWallsRegion].state == REGION_USABLE ? &Regions[mWallsRegion] : nullptr;
  int wallItems = walls && walls->items ? walls->itemCount : 0;
  uint8_t* wallFirst = nullptr;
  int32_t wallBytes = 0;
  if (walls && walls->modelCount > 0) {
    wallFirst = reinterpret_cast<uint8_t*>(walls->models[0].get());
    // The word at offset 4 of an image gives the start of its chunk list, which is where the
    // models end. The walls' models are thus one run of bytes that can be copied whole.
    wallBytes = static_cast<int32_t>(walls->image + Rd32(walls->image + 4) - wallFirst);
  }
  int curtainCount = 0;
  for (GapPiece* c = mGapCurtains; c; c = c->next) curtainCount++;
  modelBytes += wallBytes + PARK_PIT_MODEL_BYTES * mPitCount + GAP_CURTAIN_MODEL_BYTES * curtainCount;
  int V = outCount + floorCount + wallItems + mPitCount + curtainCount;
  ParkModelCount = outCount + floorCount;
  ParkTotalItems = V;

  SRegion* theme = mThemeRegion >= 0 ? &Regions[mThemeRegion] : nullptr;
  int themeTextures = theme && theme->textures ? theme->textureCount : 0;
  int wallTextures = walls && walls->textures ? walls->textureCount : 0;
  int T = themeTextures + wallTextures;

  int32_t zoneSize = BuildZoneChunk(nullptr, 1, mPlayMode ? 0 : 1);
  // The fixed 24 bytes are the 16 of version, chunk offset, item count and model count, then 4 for
  // the end mark and 4 for the texture count. An item takes a 36-byte record, a 4-byte model table
  // entry and a 4-byte checksum.
  int32_t imageSize = zoneSize + 4 * V + 4 * T + 40 * V + modelBytes + 24;
  auto* image = static_cast<uint8_t*>(Mem_Alloc(imageSize, 1, 1, nullptr));
  memset(image, 0, static_cast<size_t>(imageSize));
  Wr32(image, PARK_IMAGE_VERSION);
  // Offset of the chunk list. With V = 10 the records start at 12, the second count is at 372, the
  // model table at 376 and the models at 416.
  Wr32(image + 4, 40 * V + modelBytes + 16);
  Wr32(image + 8, V);
  Wr32(image + 12 + 36 * V, V);
  auto* modelTable = reinterpret_cast<PoolOffset<SModel>*>(image + 16 + 36 * V);
  CItem* items = V > 0 ? new CItem[V] : nullptr;

  // Items and models in item order: pieces, floor tiles, walls, pits.
  uint8_t* to = image + 16 + 40 * V;
  int index = 0;
  for (EditorOutModel* list : {mOutList, mFloorList})
    for (EditorOutModel* out = list; out; out = out->next, index++) {
      CItem& item = items[index];
      item.mPos[0] = out->worldX * 4096;
      item.mPos[1] = out->worldY * 4096;
      item.mPos[2] = out->worldZ * 4096;
      item.mModel = static_cast<uint16_t>(index);
      item.mRegion = static_cast<uint8_t>(ParkRegion);
      item.mNext = index + 1 < V ? &items[index + 1] : nullptr;
      out->item = &item;
      // The two signed bytes after the model number of the theme file's item of this model.
      int id = out->source->modelId;
      // Bytes 24 and 25 of the record are the ones that EditorGlobal_ShiftFlaggedItems changes
      // later.
      if (theme && id < theme->itemCount) memcpy(image + 12 + 36 * index + 24, theme->image + 12 + 36 * id + 24, 2);
      modelTable[index].set(reinterpret_cast<SModel*>(to));
      out->imageModel = reinterpret_cast<SModel*>(to);
      int written = WriteModel(out, to, mPlayMode);
      ParkPolygonTotal += out->imageModel->faceCount;
      to += written;
    }
  if (index != outCount + floorCount) QASSERT(0, "overflowed model list, current list = %d", 1);
  uint8_t* wallCopy = to;
  if (wallBytes > 0) {
    memcpy(wallCopy, wallFirst, static_cast<size_t>(wallBytes));
    to += wallBytes;
  }
  for (int i = 0; i < wallItems; i++, index++) {
    const CItem& source = walls->items[i];
    CItem& item = items[index];
    item.mRenderFlags = source.mRenderFlags;
    memcpy(item.mPos, source.mPos, sizeof item.mPos);
    memcpy(item.mAngles, source.mAngles, sizeof item.mAngles);
    memcpy(item.mScale, source.mScale, sizeof item.mScale);
    item.mTint = source.mTint;
    item.mModel = static_cast<uint16_t>(index);
    item.mRegion = static_cast<uint8_t>(ParkRegion);
    item.mNext = index + 1 < V ? &items[index + 1] : nullptr;
    SModel* model = source.mModel < walls->modelCount ? walls->models[source.mModel].get() : nullptr;
    if (model) {
      // The copied block keeps its inner layout, so a model's new address is its old distance from
      // the first one. Walls that share a model share its copy as well.
      modelTable[index].set(reinterpret_cast<SModel*>(wallCopy + (reinterpret_cast<uint8_t*>(model) - wallFirst)));
      ParkPolygonTotal += model->faceCount;
    }
  }
  for (SPitNode* pit = mPits; pit; pit = pit->next, index++) {
    CItem& item = items[index];
    // The pit's position is its corner at lowest x and highest z, while the plane is built around
    // its centre. A pit at x 0 gets its centre at 340 and covers 0 to 680, the same 680 units the
    // zone lists use.
    item.mPos[0] = (pit->worldX + 340) * 4096;
    item.mPos[2] = (pit->worldZ - 340) * 4096;
    item.mModel = static_cast<uint16_t>(index);
    item.mRegion = static_cast<uint8_t>(ParkRegion);
    item.mNext = index + 1 < V ? &items[index + 1] : nullptr;
    pit->item = index + 1;
    auto* model = reinterpret_cast<SModel*>(to);
    model->flags = 0x38;
    model->vertexCount = 4;
    model->normalCount = 1;
    model->faceCount = 1;
    // Half height plus both half widths, 850 units with 12 fraction bits. It is a generous bound,
    // as the corners lie 510 units from the centre.
    model->radius = (170 + 2 * 340) << 12;
    const int16_t box[6] = {340, -340, 170, 170, 340, -340};
    memcpy(model->box, box, sizeof box);
    model->lodDistance = static_cast<int16_t>(M3dDefaultLodDistance);
    model->nextLod = M3D_LAST_LOD;
    const int16_t corners[4][2] = {{-340, 340}, {340, 340}, {-340, -340}, {340, -340}};
    SModelVertex* v = model->Vertices();
    for (int k = 0; k < 4; k++) v[k] = SModelVertex{corners[k][0], 170, corners[k][1], 0, 0};
    v[4] = SModelVertex{0, -4096, 0, 0, 0};
    auto* face = reinterpret_cast<SModelFace*>(v + 5);
    face->word0 = 0x0080u | (16u << 16);
    for (int k = 0; k < 4; k++) face->vertex[k] = static_cast<uint8_t>(k);
    face->colour[0] = 0x80;
    face->colour[1] = 0x80;
    face->colour[2] = 0xFF;
    face->colour[3] = 0;
    face->normal = 0;
    face->flags2 = 2;
    modelTable[index].set(model);
    ParkPolygonTotal += 1;
    to += PARK_PIT_MODEL_BYTES;
  }
  // The curtains' items are chained among themselves only; the editor draws them itself.
  mFirstCurtainItem = nullptr;
  if (curtainCount > 0 && index > 0) items[index - 1].mNext = nullptr;
  for (GapPiece* c = mGapCurtains; c; c = c->next, index++) {
    CItem& item = items[index];
    item.mModel = static_cast<uint16_t>(index);
    item.mRegion = static_cast<uint8_t>(ParkRegion);
    item.mNext = c->next ? &items[index + 1] : nullptr;
    if (!mFirstCurtainItem) mFirstCurtainItem = &item;
    c->item = &item;
    c->itemNumber = index + 1;
    modelTable[index].set(reinterpret_cast<SModel*>(to));
    to += GapPiece_WriteModel(c, to);
    ParkPolygonTotal += GAP_CURTAIN_FACES;
  }
  if (V > 0) items[V - 1].mNext = nullptr;

  // The chunk list, then the checksums and the texture references.
  uint8_t* chunk = to;
  // Has to land exactly at the offset stored in the image's second word, so the models above must
  // fill modelBytes to the byte.
  BuildZoneChunk(chunk, 0, mPlayMode ? 0 : 1);
  to += zoneSize;
  Wr32(to, CHUNK_END);
  to += 4;
  auto* checksums = reinterpret_cast<uint32_t*>(to);
  // A model's checksum is its number plus one, the same count from 1 that pit->item and itemNumber
  // use.
  for (int i = 0; i < V; i++) checksums[i] = static_cast<uint32_t>(i + 1);
  to += 4 * V;
  Wr32(to, T);
  to += 4;
  auto* textures = reinterpret_cast<PoolOffset<STextureNode>*>(to);
  for (int t = 0; t < T; t++) {
    STextureNode* node = t < themeTextures ? theme->textures[t].get() : walls->textures[t - themeTextures].get();
    textures[t].set(node);
    // The image holds a reference of its own to the node. A node at 0xFFFF is left as it is.
    if (node && node->usage != 0xFFFF) node->usage++;
  }

  r.image = image;
  r.imageSize = static_cast<uint32_t>(imageSize);
  r.models = modelTable;
  r.modelChecksums = checksums;
  r.items = items;
  r.hasAnims = 0;
  r.texWibble = nullptr;
  r.colourPulse = nullptr;
  r.state = REGION_USABLE;
  r.texturesInRAM = 1;
  r.keepTexturesInRAM = 1;
  r.itemCount = V;
  r.modelCount = V;
  r.textures = textures;
  r.textureCount = T;
  r.colourTable = gParkColourTable;
  r.colourCount = 256;
  EnviroItemChain = items;
  EnviroSlots[0].region = ParkRegion;
  EnviroSlots[0].modelChecksums = checksums;
  EnviroSlots[1].region = -1;
  EnviroSlots[1].modelChecksums = nullptr;

  if (mPlayMode && mThemeName[0]) {
    // The models are copied; the texture references keep the textures.
    Spool_ClearRegionByName(mThemeName);
    mThemeRegion = -1;
    // These pointers led into the theme region that was just cleared. With mThemeRegion at -1 the
    // next Generate stops early until a theme is loaded again.
    for (SSourcePiece& source : mSources) source.model = nullptr;
  }
  // Passes the chunk without its 8 bytes of tag and length.
  M3dZone_Build(0, chunk + 8, zoneSize - 8);
  // In the editor the tiles under pieces that cover upper floors show only while highlighted.
  if (!mPlayMode) MarkCoveredFloors();
  return image;
}

void LevelGen_ForgetMemory() {
  gParkColourTable = nullptr;
  gZone = nullptr;
  RenderColourTable = nullptr;
  gShiftedBelow = 0;
  LevelGen_ForgetFaceMemory();
}

// Lowers both bytes by 127 when switched on and raises them again when switched off; a repeated
// call with the same value returns at once, as a second shift would not be undone. The arithmetic
// wraps within a signed byte and still comes back: -10 becomes 119, then -10 again.
void EditorGlobal_ShiftFlaggedItems(int on, int region) {
  if (!CustomParkLevel || on == gShiftedBelow) return;
  gShiftedBelow = on;
  if (region < 0 || region >= MAXPSXS || !Regions[region].image) return;
  SRegion& r = Regions[region];
  // Pieces and floor tiles come first in the item order, so this limit keeps walls, pits and
  // curtains out.
  int count = ParkModelCount < r.itemCount ? ParkModelCount : r.itemCount;
  for (int i = 0; i < count && r.items; i++) {
    if (r.items[i].mModel >= r.modelCount) continue;
    SModel* model = r.models[r.items[i].mModel].get();
    if (!model || !(model->flags & 0x02)) continue;
    // The item's two signed bytes after its model number, kept in its record of the image.
    auto* bytes = reinterpret_cast<int8_t*>(r.image + 12 + 36 * i + 24);
    int step = on ? -127 : 127;
    bytes[0] = static_cast<int8_t>(bytes[0] + step);
    bytes[1] = static_cast<int8_t>(bytes[1] + step);
  }
}
