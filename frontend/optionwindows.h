// The sub-windows of the options screen: the gap checklist, the high scores and the movie list;
// the sound levels, the cheat list, the career and replay file windows and one player's
// shoulder-button controls. Each is a screen window the options screen updates and draws in its
// own state, with an input call answering 0 stay, 1 done or 2 back.
#pragma once

#include "modes/cardscreens.h"
#include <cstdint>

#include "frontend/menu.h"
#include "frontend/screenelement.h"

class CSlidingText;

// Sounds of the options windows.
enum { OPTSFX_MOVE = 144, OPTSFX_ACCEPT = 145, OPTSFX_REFUSE = 146, OPTSFX_BACK = 147 };
void Options_PlaySound(int id);

// Accept (cross) or back (triangle) pressed on pad 1 or pad 2; both pads' bytes are cleared.
bool Options_TakeAnyPress(int button);
// Whether a button is pressed on pad 1 or pad 2 (nothing is cleared).
bool Options_AnyPressed(int button);

// ---- Level choice of the gap checklist and the high scores ----

// Rows 8 and 9 are skipped while they are not open.
bool Options_SkipLevel(int level);
// One move of the level choice (-1 left, +1 right, 0 the first advance), repeated while the
// level is one to skip; the shown rows are 0 and 1.
int Options_StepLevel(int level, int direction, bool gapChecklist);
// Removes every '[' and ']' from a gap name.
void Gap_StripBrackets(char* name);

// The level's preview picture in a window of its own (the level select's picture).
class COptionsLevelPreview : public CScreenWindow {
 public:
  COptionsLevelPreview(int x, int y) : CScreenWindow(x, y) {}
  ~COptionsLevelPreview() override;
  void SetLevel(int level);
  void Draw(int x, int y) override;

  int32_t level = -1;
  CBmpImage* picture = nullptr;
};

// Blinking arrows beside the level name: visible half of each second.
void Options_DrawLevelArrows(CBmpImage* left, CBmpImage* right);
// Left or right on either pad (consumed) moves the wanted level.
void Options_HandleLevelChoice(int32_t& wantedLevel, bool gapChecklist);

constexpr int GAP_CHECKLIST_SLOTS = 96;

class CGapChecklist : public CScreenWindow {
 public:
  CGapChecklist(CFont* baseFont);
  ~CGapChecklist() override;
  int Update() override;
  void Draw(int x, int y) override;

  // Deletes the menu and the items, then walks the gap table for the wanted level.
  void Rebuild();
  void SortBlocks();
  void SortRange(int first, int end);
  void DeleteList();

  int32_t shownLevel = -1;
  int32_t wantedLevel = 0;
  int32_t found = 0, total = 0, itemCount = 0;
  CScrollMenu* menu = nullptr;
  CMenuItem* items[GAP_CHECKLIST_SLOTS] = {};
  CMenuProperties gapProperties, headingProperties, missingProperties;
  CSlidingText* levelText = nullptr;  // children
  CSlidingText* countText = nullptr;
  CBmpImage* rightArrow = nullptr;  // "q9arrow8.bmp"
  CBmpImage* leftArrow = nullptr;   // "q9arrow9.bmp"
  COptionsLevelPreview* preview = nullptr;  // a child
};

// Where the gap checklist reads its gaps, and the two career tests it asks of each record
// (the career's own unless a check puts others).
const struct SGapRecord* Options_GapTable();
extern bool (*Options_GapInLevel)(int gap);
extern bool (*Options_GotGap)(int gap);

class CHighScoreWindow : public CScreenWindow {
 public:
  CHighScoreWindow(CFont* baseFont);
  ~CHighScoreWindow() override;
  int Update() override;
  void Draw(int x, int y) override;

  CFont initialsFont, nameFont, scoreFont;
  int32_t shownLevel = -1;
  int32_t wantedLevel = 0;
  CTextElement* rows[8][3] = {};  // children
  CBmpImage* rightArrow = nullptr;
  CBmpImage* leftArrow = nullptr;
  CSlidingText* levelText = nullptr;
  CSlidingText* titleText = nullptr;
  COptionsLevelPreview* preview = nullptr;
};

// The high-score entries a level row shows (8 of them), null for a row outside the table.
struct SHighScore* Options_HighScoreTable(int level);

class CMovieMenu : public CScreenWindow {
 public:
  CMovieMenu(CFont* baseFont, CBmpImage* leftCursor, CBmpImage* rightCursor);
  ~CMovieMenu() override;
  void Draw(int x, int y) override;
  int HandleInput();
  static bool IsUnlocked(int type, int id);

  CScrollMenu* menu = nullptr;
  CMenuProperties properties;
  CMenuItem* items[MENU_SLOTS] = {};
  int32_t itemCount = 0;
};

// ---- Sound levels ----

class CSoundLevels : public CScreenWindow {
 public:
  CSoundLevels(CFont* baseFont, CBmpImage* leftCursor, CBmpImage* rightCursor);
  ~CSoundLevels() override;
  int Update() override;
  void Draw(int x, int y) override;
  int HandleInput();
  bool IsLevelHighlighted() { return menu->GetHighlightedId() != -1; }
  bool IsBackHighlighted() { return menu->GetHighlightedId() == -1; }

  CMenu* menu = nullptr;
  CMenuProperties properties;
  CMenuItem* items[3] = {};
  CBmpImage* dots = nullptr;
  CDotsBar* soundBar = nullptr;
  CDotsBar* musicBar = nullptr;
};

// The shell music's fade target and volume, and its start (the shell's).
extern int ShellMusicVolume, ShellMusicTarget;
void FrontEnd2_StartMusic();

// ---- Cheat list ----

class CCheatMenu : public CScreenWindow {
 public:
  CCheatMenu(CFont* baseFont, CBmpImage* leftCursor, CBmpImage* rightCursor);
  ~CCheatMenu() override;
  void Draw(int x, int y) override;
  int HandleInput();
  void LoadStates();
  void ApplyStates();
  bool IsAdjustable();
  bool IsBackHighlighted() { return menu->GetHighlightedId() == -1; }
  CMenuItem* FindItem(int id);

  CScrollMenu* menu = nullptr;
  CMenuProperties propertiesA, propertiesB;
  CMenuItem* items[MENU_SLOTS] = {};
  int32_t itemCount = 0;
  CBmpImage* faces[17] = {};
};

// ---- File windows ----

class CCareerFileWindow : public CScreenWindow {
 public:
  explicit CCareerFileWindow(int load);
  void Draw(int x, int y) override;
  int HandleInput();
};

class CReplayFileWindow : public CScreenWindow {
 public:
  CReplayFileWindow();
  void Draw(int x, int y) override;
  int HandleInput();
};

// ---- Player controls ----

// "%s: %s" of a button (0 L1, 1 L2, 2 R1, 3 R2) and an action (0..3); false and no text for a
// value outside 0..3.
bool PlayerControls_FormatButton(char* out, int size, int button, int action);

class CPlayerControls : public CScreenWindow {
 public:
  CPlayerControls(CFont* baseFont, int player, CBmpImage* leftCursor, CBmpImage* rightCursor);
  ~CPlayerControls() override;
  void Draw(int x, int y) override;
  int HandleInput();
  void ResolveDuplicates();
  void LoadItems();
  CMenuItem* FindItem(int id);
  bool IsSettingHighlighted();
  bool IsExitHighlighted();

  int32_t player;
  CMenu* menu = nullptr;
  CMenuProperties propertiesA, propertiesB;
  int32_t lastChanged = -1;
  CMenuItem* title = nullptr;
  CMenuItem* shoulder[4] = {};  // menu order: L1, R1, L2, R2 (ids 0, 2, 1, 3)
  CChoiceItem* autoKick = nullptr;
  CChoiceItem* vibration = nullptr;
  CMenuItem* reset = nullptr;
  CMenuItem* back = nullptr;
};
