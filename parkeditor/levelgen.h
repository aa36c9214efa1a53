// The park generator: loads a theme's model files, keeps the working tables of a park (floor
// tiles, the models placed on each cell) and makes the map edits of the editor (placing and
// removing pieces, gap sides, a new theme). The level itself is built by parkbuild.cpp and the
// hidden faces between pieces by hiddenfaces.cpp.
#pragma once
#include <cstddef>
#include <cstdint>

#include "parkeditor/parkmap.h"

struct SModel;
struct ModelFace;
struct SFaceState;
class CItem;
struct SRailString;
struct GapPiece;

// The row of the spool regions that holds the generated park, -1 until the first build.
extern int ParkRegion;

constexpr int LEVELGEN_MAX_SOURCES = 250;
constexpr int LEVELGEN_MAX_NEIGHBOURS = 16;
constexpr int LEVELGEN_MAX_HORSE_POINTS = 6;

// One model of the theme file, indexed by model id.
struct SSourcePiece {
  ModelFace* faces;  // the model's axis-aligned vertical faces
  SModel* model;     // in the loaded theme file
  int modelId;
  int xCells;     // footprint in cells (a box within 4 units of a full cell counts as one)
  int height;     // levels; 1 for a piece that is no riser
  int zCells;
  int realHCell;  // levels, rounded up
  int negMinX, maxX, maxZ, negMinZ, maxY;
  int itemPos[3];  // whole units, of the theme file's item of the same index
  SRailString* rails;  // the piece's rail strings
  int flags;       // EPieceFlag
  // While the editor's cursor draws a pool piece: faces of flag 0x80 draw as 0x40 and back.
  void SetFaceFlagMode(int on);
};

// One placed piece or floor tile of the park.
struct EditorOutModel {
  uint8_t removed;         // erased: the next build deletes it
  uint8_t dirty;           // made or changed since the last hidden-face pass
  uint8_t rebuild;         // next to an erased piece: its face states start again
  uint8_t neighbourState;  // 2 while a piece next to it was removed
  int vertexCount, normalCount, faceCount;
  int sizeInImage;
  int keptFaces;
  int neighbourCount;
  int firstGroupCount;  // neighbours past its z extent; the rest lie past its x extent
  EditorOutModel* neighbours[LEVELGEN_MAX_NEIGHBOURS];
  SFaceState* faceStates;  // one per face candidate of the source, in the same order
  int x, level, z;
  int xCells, height, zCells;  // after rotation
  int realHCell;
  int worldX, worldY, worldZ;  // whole units
  int rotation;
  SSourcePiece* source;
  uint8_t floor;
  SModel* imageModel;
  CItem* item;
  EditorOutModel* next;
  GapPiece* gapCurtain;
  // Shows (flag 0x80) or hides again this neighbour's hidden faces that face a piece on side b.
  void ShowHiddenFaces(int on, EditorOutModel* piece, int b);
};

struct SStartPoint {
  uint8_t placed;
  uint8_t x, z, level;
  uint8_t rotation;  // (piece rotation - 1) & 3
};

// A pit of the park: gets a kill point when the park is played.
struct SPitNode {
  int worldX, worldZ;
  int item;  // item number (index + 1) of its kill plane
  SPitNode* next;
};

// A row table of ParkDepth rows over one block of ParkWidth x 5 model slots (cell x, level).
using OutModelRow = EditorOutModel**;

class CLevelGen {
 public:
  explicit CLevelGen(int playMode);
  ~CLevelGen();
  // Zero-filled, from the top of the main heap.
  static void* operator new(size_t size);
  static void operator delete(void* pointer);

  // Theme and grid size (-1 keeps the current one); with clear set the map is emptied.
  void SetThemeAndSize(int theme, int sizeIndex, int clear);
  void LoadTheme(const char* name);
  void UnloadTheme();

  // Map edits. PlacePiece assumes the editor's placement checks were made.
  void PlacePiece(int x, int z, int level, int rotation, int model);
  // Removes the topmost piece of a cell; minLevel (may be null) gives the lowest level that
  // may go and receives the removed piece's level.
  bool RemovePieceAt(int x, int z, int* minLevel, int allowRisers);
  // First side (gap -1) or second side of a gap; gives the gap index or -1.
  int AddGapSide(int x, int level, int z, int gap);
  void FindPits();
  // Play mode: the rails of the placed pieces, combined across pieces (parkrails.cpp).
  void CreateRails();
  // The curtains of the gaps' sides (gapcurtain.cpp): built by Generate; one side moved to its
  // gap record's direction and adjusts; the red tint of the pieces that carry sides.
  void BuildGapCurtains();
  void RebuildGapSide(int gapIndex, int side);
  void HighlightGaps(int on);
  // The editor cursor's highlight (editorcursor.cpp): the hidden faces of the pieces around a
  // piece, and the floor tiles that a piece covering upper floors stands on.
  void ShowHiddenFacesAround(EditorOutModel* piece, int on);
  void SetCoveredFloorMarks(EditorOutModel* piece, int shown);
  void MarkCoveredFloors();

  // Builds the park into a region row, reported through region; gives the model image.
  void* Generate(int* region, int rebuild);
  // Play mode: the park's trigger file.
  void BuildTriggerFile();
  // Theme fog and background colours; the menu flag halves the fog distances.
  void ApplyFog(int menu);

  // Building (parkbuild.cpp).
  void BuildFloorTab();
  void BuildModelsFromMap();
  void BuildFloorModels();
  void FindNeighbours();
  void DropRemovedModels();
  int ModelSize(EditorOutModel* model);
  int WriteModel(EditorOutModel* model, uint8_t* destination, int play);
  int32_t BuildZoneChunk(uint8_t* destination, int countOnly, int empty);

  // Hidden faces (hiddenfaces.cpp).
  void HideFaces(EditorOutModel* model);
  void CompareFaceLists(EditorOutModel* model, EditorOutModel* neighbour, int side);
  void CompareFacePair(EditorOutModel* model, EditorOutModel* neighbour, SFaceState* face1, SFaceState* face2,
                       int side);
  void FreeFaceStates(EditorOutModel* model);
  void ResetFaceStates(EditorOutModel* model);

  // Helpers shared by the map edits and the build.
  EditorOutModel* NewOutModel(int model, int x, int z, int level, int rotation);
  void FreeOutList(EditorOutModel** list);
  void RegisterModel(OutModelRow* map, EditorOutModel* out, bool floorMap);
  void SetStartRecord(int model, int x, int z, int level, int rotation);
  void ClearPitList();
  void AllocTables();
  void FreeTables();
  static bool InGridCell(int x, int z);

  CParkRow* FloorTab;
  char mThemeName[16];
  int mThemeRegion;
  SSourcePiece mSources[LEVELGEN_MAX_SOURCES];
  int mSourceCount;
  EditorOutModel* mOutList;
  OutModelRow* OutModelMap;
  EditorOutModel* mFloorList;
  OutModelRow* FloorModelMap;
  char mLightsName[16];
  int mLightsRegion;
  char mWallsName[16];
  int mWallsRegion;
  int mWallItems;
  GapPiece* mGapCurtains;
  GapPiece* mCurtainBuilding;
  int mGapHighlight;
  int mHighlightLevel;
  int mHighlightStep;
  SPitNode* mPits;
  int mPitCount;
  CItem* mFirstCurtainItem;
  void* mZoneLists;
  SRailString* mRailStrings;
  void* mTriggerNodes;
  SStartPoint mStarts[2];
  int mHorseCount;
  SStartPoint mHorse[LEVELGEN_MAX_HORSE_POINTS];
  int mPlayMode;
};

// Cells of a model's extent in x or z: a box within 4 units of a full cell counts as the full
// cell; at least one.
int LevelGen_FootprintCells(int extent);

// Releases the park region's contents (with or without its colour table).
void LevelGen_ReleaseRegion(int freeColourTable);
// Every gap with a side at exactly this cell and level becomes a free slot.
void LevelGen_RemoveGapsAt(int x, int level, int z);
// Moves every piece of the map to a new theme through its save code.
void LevelGen_RetranslateMap(int newTheme);

// The three budgets of the editor: bytes, faces and polygons left.
int LevelGen_MemoryLeft();
int LevelGen_FacesLeft();
int LevelGen_PolygonsLeft();
extern int ParkPolygonTotal;
// Output and floor models, and all items, of the last build.
extern int ParkModelCount;
extern int ParkTotalItems;

// Lights of the theme and size, and the face state pool.
void LevelGen_SetupLights();
void LevelGen_BuildLightTables(int contrast, int falloff);
void LevelGen_FreeLights();

// Forgets every block the generator keeps between builds, without freeing (the pool they lay
// in is gone).
void LevelGen_ForgetMemory();
void LevelGen_ForgetFaceMemory();

// The renderer's state the build sets.
extern uint32_t* RenderColourTable;
extern int32_t LevelTintColour;
extern uint8_t PalSetAllSemiTransparent;
