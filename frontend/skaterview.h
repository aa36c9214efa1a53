// The skater view of the skater select: the chosen skater as an animated model in a viewport
// of its own, with the face picture, style and stance icons and a "Loading..." text. Roster
// skaters' model files are spooled in the background, nearest to the shown skater first, and
// held compacted; the shown one is copied into the display region. Custom skaters are built by
// the custom skater manager and attached to the same animated object.
#pragma once
#include <cstdint>

#include "frontend/screenelement.h"
#include "objects/camera.h"
#include "render/m3d.h"

class CFont;
class CSuper;
class CBmpImage;
class CCustomManager;
class CSpriteElement;
class CTextElement;
class CSkaterView;

constexpr int SKATERVIEW_ROWS = 17;
constexpr int SKATERVIEW_PARTS = 19;
constexpr int SKATERVIEW_MAX_NAMES = 32;
constexpr int SKATERVIEW_ICONS = 7;
// The largest model file a roster skater may have (its spool buffer's size).
constexpr int32_t SKATERVIEW_MODEL_BYTES = 67584;
// Rows looked at ahead of the shown one, and the most models held before far ones are freed.
constexpr int SKATERVIEW_LOOKAHEAD = 7;

// The view's model spooler.
struct SSkaterSpooler {
  uint8_t* models[SKATERVIEW_ROWS];  // compacted model files (heap blocks), null when not held
  int32_t costumes[SKATERVIEW_ROWS];  // the costume whose model is held
  uint8_t done[SKATERVIEW_ROWS];
  uint8_t faceLoaded[SKATERVIEW_ROWS];
  int32_t partMap[SKATERVIEW_PARTS][SKATERVIEW_ROWS];  // animation part driving each model part
  int32_t psxHandle;
  int32_t pshHandle;
  int32_t faceHandle;  // never used
  int32_t spoolRow;
  CSkaterView* view;
};

// Compacts a model file in place: of the chunk list only the vertex-colour chunk stays, and
// what follows it moves down (texture offsets lowered to match). Gives the new size, or 0 when
// the file is refused (logged; the image is then left as it was).
int32_t SkaterView_CompactModel(uint8_t* image, int32_t size, const char* name);

// For each model part, the index of the first animation part of the same name (exact
// compare) goes into map[i * stride]; parts without a match keep their entry.
void SkaterView_MapParts(int32_t* map, int stride, char* const* animNames, int animCount, char* const* modelNames,
                         int modelCount);

// The spooler: initialise (no models; held costumes from the skater manager), reset, the
// frame update for the current row, and freeing every model.
void SkaterSpool_Init(SSkaterSpooler& s);
void SkaterSpool_Reset(SSkaterSpooler& s);
void SkaterSpool_Update(SSkaterSpooler& s, int row);
void SkaterSpool_Start(SSkaterSpooler& s, int row);
void SkaterSpool_Collect(SSkaterSpooler& s);
void SkaterSpool_FreeModel(SSkaterSpooler& s, int row);
void SkaterSpool_FreeAll(SSkaterSpooler& s);
int SkaterSpool_HeldCount(const SSkaterSpooler& s);
// Copies the row's model (row 0's for a custom row) into the region; false when nothing was
// copied because the row holds no model yet.
bool SkaterSpool_ModelSetup(SSkaterSpooler& s, int region, int row);

// Whether a roster row is a custom-skater row.
bool SkaterView_IsCustomRow(int row);
// Style (0-2) and stance (0-1) of a row: the custom record's for a custom row.
int SkaterView_Style(int row);
int SkaterView_Stance(int row);
// Which of the seven icons a row shows (bit i: icon i + 1).
uint32_t SkaterView_IconMask(int row);

class CSkaterView : public CScreenWindow {
 public:
  CSkaterView(int wide, CFont* font, int x, int y, int startX, int startY);
  ~CSkaterView() override;
  int Update() override;
  void Draw(int x, int y) override;
  void Refresh() override;

  void Rotate(int amount);
  // Moves the shown row by direction through the rows that may be chosen.
  void StepSkater(int direction);
  void SpoolStep();
  // Whether the "Loading..." text shows for the shown row.
  bool IsLoading() const;

  int32_t wide = 0;
  CFont* font = nullptr;
  CTextElement* loadingText = nullptr;
  CSpriteElement* icons[SKATERVIEW_ICONS] = {};
  CSpriteElement* frame = nullptr;
  SSkaterSpooler spooler{};
  CBmpImage* defaultFace = nullptr;
  CBmpImage* faces[SKATERVIEW_ROWS] = {};
  int32_t row = 0;
  CSuper* skater = nullptr;
  int32_t animRegion = -1;
  int32_t displayRegion = -1;
  char* animNames[SKATERVIEW_MAX_NAMES] = {};
  int32_t animCount = 0;
  char* animText = nullptr;
  char* modelNames[SKATERVIEW_ROWS][SKATERVIEW_MAX_NAMES] = {};
  int32_t modelCount[SKATERVIEW_ROWS] = {};
  CCustomManager* customManager = nullptr;
  int32_t customBuilding = 1;
  SViewport viewport{};
  SViewCamera camera{};
  SLightingRecord light{};
};

// The player whose choice is being made (the shell's).
extern int ActivePlayer;
