// The level select: a turning globe with a crosshair on the level's place, its name and
// location, a preview and the level picture with its lock texts, the chosen skaters' panels
// and, in a career, the cash, medals and the level's completion.
#pragma once
#include <cstdint>

#include "frontend/playerui.h"
#include "frontend/screenelement.h"
#include "objects/camera.h"
#include "render/font.h"
#include "render/m3d.h"

class CItem;
class CBmpImage;

constexpr int LEVELSEL_ROWS = 2;       // the usable rows of the level table
constexpr int LEVELSEL_VIEW_GOALS = 555;

// The row the level select shows (always 0: the screen offers the first row alone).
extern int32_t LevelSelCurrent;

// Whether a row may be played in a game type: the custom park in every game type but the
// career; another row when every row up to it is open.
bool LevelAccessible(int row, int gameType);

class CVersusWindow : public CScreenWindow {
 public:
  CVersusWindow(int player, int x, int y, int startX, int startY);
  ~CVersusWindow() override;
  // Splits a display name into the panel's two lines of at most 9 characters.
  static void SplitName(const char* name, char line1[21], char line2[21]);

  CFont font;
  char lines[2][21] = {};
};

class CGlobeWindow : public CScreenElement {
 public:
  CGlobeWindow(int x, int y, int startX, int startY);
  ~CGlobeWindow() override;
  int Update() override;
  void Draw(int x, int y) override;
  bool MouseHit() override;
  void SetLevel(int row);

  CItem* item = nullptr;
  int32_t region = -1;
  CBmpImage* crosshair = nullptr;
  SViewport viewport = {};
  SViewCamera camera = {};
  int32_t angle = 0;
  int32_t marker = -1;
};

class CLevelNameWindow : public CScreenWindow {
 public:
  CLevelNameWindow(int x, int y, int startX, int startY);
  ~CLevelNameWindow() override;
  int Update() override;
  // Slides the texts out; the row's texts then slide in.
  void SetLevel(int row);

  CFont font;
  CSlidingText* name = nullptr;
  CSlidingText* location = nullptr;
  int32_t gap = 20;
  int32_t shown = 0;
  int32_t wanted = 0;
  int32_t state = 1;  // 0 change texts, 1 idle, 2 sliding out
};

class CVideoWindow : public CScreenWindow {
 public:
  CVideoWindow(int row, int frame, int x, int y, int startX, int startY);
  ~CVideoWindow() override;
  int Update() override;
  void Draw(int x, int y) override;
  // The row to show next, taken at the next idle step.
  void SetLevel(int row);

  CBmpImage* pictures[LEVELSEL_ROWS] = {};
  int32_t handles[LEVELSEL_ROWS] = {-1, -1};
  int32_t shown = 0;
  int32_t pending = -1;
  int32_t state = 0;  // 0 loading, 1 settle, 2 count, 3 idle, 4 swap
  int32_t countdown = 32;
};

class CGoalWindow : public CScreenElement {
 public:
  CGoalWindow(int row, int gameType, int x, int y, int startX = -1, int startY = -1);
  ~CGoalWindow() override;
  int Update() override;
  void Draw(int x, int y) override;
  void SetLevel(int row, int backwards);
  // The lock texts of the shown row (none when it is accessible).
  void SetLockTexts();

  CFont font;
  int32_t gameType;
  CBmpImage* pictures[LEVELSEL_ROWS] = {};
  int32_t handles[LEVELSEL_ROWS] = {-1, -1};
  int32_t shown = 0;
  int32_t width = 0, height = 0;
  int32_t offsetX = 0, offsetY = 0;
  uint8_t textsShown = 0;
  char text[2][32] = {};
  int32_t textX[2] = {}, textY[2] = {};
};

class CLevelSelect : public CScreenWindow {
 public:
  CLevelSelect();
  ~CLevelSelect() override;
  int Update() override;
  void Draw(int x, int y) override;
  // Moves the shown row (always back to 0) and brings the windows and the completion up to date.
  void ShowLevel(int step);
  // The completion per cent of the shown row for the skater in slot 0.
  static int Completion(int row);

  CButtonPrompt* prompts[3] = {};  // back, accept, view goals: not children
  D3DSprite* background = nullptr;
  CFont fonts[3];                  // q9font3, q9font2, q9font1
  CVersusWindow* versus[2] = {};
  CGlobeWindow* globe = nullptr;
  CLevelNameWindow* nameWindow = nullptr;
  CVideoWindow* video = nullptr;
  CGoalWindow* goals = nullptr;
  CMedalElement* medals = nullptr;
  CButtonPrompt* completion = nullptr;
  uint8_t done = 0;
  int32_t result = -1;
};

// The shell entry: the chosen row, or -1 for back.
void LevelSel_Run(int* result);
