// The park editor screen: a 3D view of the generated park seen by an orbiting camera, a cursor
// showing the piece to be placed, the piece browser along the top, the memory meter on the
// right, button prompts along the bottom, and the menus for saving, loading, themes, sizes,
// test play and the editing of gaps.
#pragma once
#include <cstdint>

#include "core/base.h"
#include "parkeditor/parkmap.h"
#include "render/font.h"
#include "render/m3d.h"

class CBmpImage;
class CEditorCamera;
class CEditorCursor;
class CItem;
class CLevelGen;
class CMenuWrapper;
class CNameControl;
class CParkFileMenu;
class CPieceBrowser;

// Set while any of the park's budgets (memory, faces, polygons) is used up.
extern uint8_t ParkOverBudget;
// Test play from the editor as a two-player game (cleared by Test Play).
extern uint8_t EditorTestTwoPlayer;
// The renderer's light pair for the next object lists drawn (the editor's park and curtains).
extern int16_t RenderLightPair[2];

enum EEditorMode {
  EDMODE_PLACE = 0,
  EDMODE_GAP = 1,
  EDMODE_MENU = 2,
  EDMODE_GAP_MENU = 3,
  EDMODE_ADJUST = 4,
  EDMODE_NO_PAD = 5,
};

enum EEditorMenuState {
  EDMENU_NONE = 0,
  EDMENU_MAIN = 1,
  EDMENU_SAVE = 2,
  EDMENU_LOAD = 3,
  EDMENU_LEAVE = 4,
  EDMENU_THEME = 5,
  EDMENU_SIZE = 6,
  EDMENU_ERASE = 7,
  EDMENU_PREMADE = 10,
  EDMENU_SAVE_QUIT = 11,
  EDMENU_GAP = 12,
  EDMENU_GAP_NAME = 13,
  EDMENU_GAP_POINTS = 14,
  EDMENU_GAP_TYPE = 15,
  EDMENU_ADJUST = 16,
};

// The sounds of the editor.
enum { EDSFX_DONE = 234, EDSFX_REFUSED = 146, EDSFX_ERASED = 147 };

class CLevelEditor : public CBase {
 public:
  CLevelEditor();
  ~CLevelEditor() override;

  // The mouse: clicks and drags become pad presses (called at the start of the edit input).
  virtual bool ParkEditor_MouseHit();

  // Runs the editor screen until the user leaves it, starts a test play or soft-resets.
  static void Run();

  void Draw();
  // One frame; true to leave the editor.
  bool Update();
  void HandleMode();
  void HandleMenus();
  void HandleEditInput();
  void OnCross();
  void OnTriangle();
  void CheckBudgets();
  void HandleGapAdjust();

  int mThemeChoice = -1;
  int mSizeChoice = 0;
  uint8_t mParkLoaded = 0;
  uint8_t mNewPark = 0;
  uint8_t mNewTheme = 0;
  int mDecoded[2] = {};  // size index, theme
  uint8_t* mLoadBuffer = nullptr;
  SParkSaveBuffer mSaveBuffer = {};
  CMenuWrapper* mMenu = nullptr;
  CMenuWrapper* mNoPadBox = nullptr;
  CNameControl* mNameControl = nullptr;
  CFont mFonts[3];
  bool mFontLoaded[3] = {};
  CBmpImage* mGapPicture = nullptr;
  CParkFileMenu* mFileMenu = nullptr;
  int EditorMenuState = EDMENU_NONE;
  int mMenuCameFrom = EDMENU_NONE;
  uint8_t mFirstFrame = 0;  // the menu state was just entered
  int EditorMode = EDMODE_PLACE;
  int mSavedMode = EDMODE_PLACE;
  int mGapInProgress = -1;
  int mSelectedGap = -1;
  int mSelectedSide = 0;
  CPieceBrowser* mBrowser = nullptr;
  CLevelGen* mGenerator = nullptr;
  CItem* pItemList = nullptr;
  CEditorCamera* mCamera = nullptr;
  CEditorCursor* mCursor = nullptr;
  SViewport mView = {};
  int32_t mFrameStart = 0;
  int mRegion = -1;
  int mKeyRepeat = 0;

 private:
  void SetMenuState(int state);
  void OpenMenu(const char* const* texts, const int* ids, int count, int scrolling);
  void CloseMenu();
  // A menu's answer this frame: -2 none yet, -1 back, else the chosen id.
  int MenuAnswer();
  void HandleFileMenu(int kind, int bufferSize);
  void TakeDecodedPark(int decoded);
  void Regenerate(int rebuild);
  void TakeItemList();
  void TakeBrowserPiece();
  void CentreCursor();
  bool CardState() const;
};
