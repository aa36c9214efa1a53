/*
 * Runs the park editor as a loop of its own, drawing a frame and then updating it until the player
 * leaves. Update lets HandleMode act on EditorMode and EditorMenuState; menu answers that replace
 * the park or its theme just set a flag, which Update then carries out through the generator,
 * browser and cursor. Edits on the grid take another path: OnCross and OnTriangle change the park
 * through the cursor, regenerate it and check its budgets. mGapInProgress holds the gap still
 * waiting for its second side, or -1 for none.
 */
#include "parkeditor/leveleditor.h"

#include <cstdio>
#include <cstring>

#include "Pc/display.h"
#include "Pc/log.h"
#include "Pc/timer.h"
#include "Pc/winmain.h"
#include "core/fileio.h"
#include "core/gamemain.h"
#include "core/memory.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "core/spool.h"
#include "core/util.h"
#include "core/views.h"
#include "frontend/controls.h"
#include "frontend/menu.h"
#include "frontend/mouse.h"
#include "frontend/screenelement.h"
#include "frontend/shell.h"
#include "modes/cardscreens.h"
#include "modes/savefile.h"
#include "objects/camera.h"
#include "parkeditor/editorcamera.h"
#include "parkeditor/editorcursor.h"
#include "parkeditor/gapcurtain.h"
#include "parkeditor/levelgen.h"
#include "parkeditor/parkfilemenu.h"
#include "parkeditor/parksave.h"
#include "parkeditor/piecebrowser.h"
#include "parkeditor/pieces.h"
#include "render/dbuffer.h"
#include "render/fontslots.h"
#include "render/image.h"
#include "render/palette.h"

uint8_t ParkOverBudget;
uint8_t EditorTestTwoPlayer;
int16_t RenderLightPair[2];

namespace {

constexpr const char* kFontFiles[3] = {"ingame1.fnt", "q9tricks.fnt", "q9font2.fnt"};
// Kept apart from -1, which MenuAnswer gives when there is no menu and the title rows use as their
// id.
constexpr int kNoAnswer = -2;

bool Take(int button) { return ScreenTools_TakePress(0, button); }

// A direction counts on its press, or while held once the repeat count has run out.
bool DirectionCounts(int button, int repeat) {
  SPadButton& b = Pads[0].buttons[button];
  const bool counts = b.pressed || (b.held && repeat == 0);
  // The press is used up even if the caller then ignores this direction, so it cannot count again
  // later.
  b.pressed = 0;
  return counts;
}

}  // namespace

CLevelEditor::CLevelEditor() {
  for (int i = 0; i < 3; i++) {
    if (!FileIO_Exists(kFontFiles[i])) {
      Log_Printf("Editor font %s is missing\n", kFontFiles[i]);
      continue;
    }
    // The editor works on its own copy of each font. The destructor unloads just the fonts flagged
    // here.
    if (const CFont* loaded = FontTools_Load(kFontFiles[i])) {
      Menu_CopyFont(&mFonts[i], loaded);
      mFontLoaded[i] = true;
    }
  }
  mFonts[0].SetRGB(128, 128, 128);
  mFonts[0].hAlign = 1;
  Spool_FreeUnusedTextures();
  Pal_FreeUnused();
  Log_Printf("Welcome to the Level Editor, address %x\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
  if (FileIO_Exists("q9gap.bmp")) {
    mGapPicture = new CBmpImage("q9gap.bmp", 1, 0, 0);
    mGapPicture->Commit();
    mGapPicture->hAlign = 1;
  } else {
    Log_Printf("Editor picture q9gap.bmp is missing\n");
  }
  mBrowser = new CPieceBrowser;
  mCamera = new CEditorCamera;
  mCursor = new CEditorCursor;
  // The generator has to exist before the cursor is given it in Init, and the browser takes its
  // theme and size from the globals after this call.
  LevelGen_CreateGenerator(&mGenerator, 0);
  mBrowser->SetThemeAndSize(GenerateThemeNumber, GridSizeIndex);
  mBrowser->SelectSet(0);
  mCursor->Init(mGenerator);
  mCursor->SetPiece(mBrowser->CurrentPiece());
  mBrowser->SetMaxAvailableMemory();
  ParkOverBudget = 0;
  // TakeItemList looks the list up by mRegion, so the region is set first.
  mRegion = ParkRegion;
  TakeItemList();
  Log_Printf("mRegion is %d\n", mRegion);
  // A screen size that is not positive is replaced by 512 by 240.
  mView = {static_cast<uint16_t>(ScreenWidth > 0 ? ScreenWidth : 512),
           static_cast<uint16_t>(ScreenHeight > 0 ? ScreenHeight : 240),
           0,
           0,
           10,
           30000,
           3413,
           0,
           0,
           0};
  // Presses made before the editor opened would otherwise act on the park in the first frame.
  Pad_ClearPressed(&Pads[0]);
}

CLevelEditor::~CLevelEditor() {
  delete mCamera;
  delete mCursor;
  LevelGen_ReleaseRegion(1);
  delete mGenerator;
  delete mBrowser;
  delete mGapPicture;
  // The menus copy the loaded fonts: they go before the fonts do.
  delete mMenu;
  delete mNoPadBox;
  delete mNameControl;
  delete mFileMenu;
  // These buffers are still held when a soft reset ends Run while a load or save screen is open.
  if (mLoadBuffer) Mem_Free(mLoadBuffer);
  if (mSaveBuffer.block) Mem_Free(mSaveBuffer.block);
  if (MMU_IngameScreen) MMU_FreeIngameScreen(2);
  for (int i = 0; i < 3; i++) {
    Menu_ReleaseFontCopy(&mFonts[i]);
    if (mFontLoaded[i]) FontTools_Unload(kFontFiles[i]);
  }
  // A last frame that drew curtains leaves the pair at 1024.
  RenderLightPair[0] = RenderLightPair[1] = 0;
  pCurrentViewport = &Viewports[0];
}

// The leading :: picks the global function; without it this method would call itself.
bool CLevelEditor::ParkEditor_MouseHit() { return ::ParkEditor_MouseHit(); }

// Creates its own editor and deletes it on both ways out of the loop. Draw comes before Update, so
// the effect of input is seen in the next frame.
void CLevelEditor::Run() {
  auto* editor = new CLevelEditor;
  Util_StopScreenFlash();
  for (int frame = 0;; frame++) {
    if (ScreenTools_FrameHook) ScreenTools_FrameHook(frame);
    WINMAIN_PumpMessages();
    PcSys_UpdateTicksFromClock();
    D3DTIMER_UpdateFrameRate();
    GLastFrameTick = TotalVblanks;
    editor->mFrameStart = GLastFrameTick;
    Db_BeginFrame();
    SetPolyBufferEnd();
    Pad_Update();
    FrontEnd2_UpdateMusic();
    editor->Draw();
    M3d_EndViewport();
    if (editor->Update()) break;
    D3DTIMER_WaitForFrameEnd();
    Db_EndFrame();
    FrameShownHook();
    if (Front_CheckSoftReset()) break;
  }
  delete editor;
}

// ---- Drawing ----

void CLevelEditor::Draw() {
  mBrowser->Draw();
  // HandleMenus builds the save screen on the state's first frame, which comes after this Draw, so
  // there is nothing to show until mFirstFrame is cleared.
  if (EditorMenuState == EDMENU_SAVE && !mFirstFrame && MMU_IngameScreen) MMU_DrawIngameScreen();
  if (mFileMenu) mFileMenu->Draw();
  if (mMenu && mMenu->menu) mMenu->menu->Draw();
  if (mNoPadBox && mNoPadBox->menu) mNoPadBox->menu->Draw();
  if (EditorMenuState == EDMENU_GAP_POINTS && mSelectedGap >= 0 && GapTab) {
    const SParkGap& gap = GapTab[mSelectedGap];
    // pointValue is an index into GapPointValues, not the points themselves; one out of range
    // shows the first entry.
    const int index = gap.pointValue >= 0 && gap.pointValue < GAP_POINT_VALUES ? gap.pointValue : 0;
    char text[48];
    mFonts[0].Print(256, 38, "Choose point value for gap", 0);
    snprintf(text, sizeof(text), "%s: %d", "Current value", GapPointValues[index]);
    mFonts[0].Print(256, 53, text, 0);
  }
  if (EditorMode == EDMODE_GAP_MENU && (EditorMenuState == EDMENU_GAP || EditorMenuState == EDMENU_GAP_TYPE) &&
      mGapPicture)
    mGapPicture->Draw(256, 48, 0);
  if (EditorMode == EDMODE_MENU || EditorMode == EDMODE_GAP_MENU) {
    mGenerator->ApplyFog(1);
    DrawScreenDarken();
  } else {
    mGenerator->ApplyFog(0);
    DarkenShade = 0;
  }
  // The viewport needs the buffer's ViewOT, so without a buffer the 3D view is left out.
  if (!pDoubleBuffer) return;
  M3d_BeginViewport(&GViewCameras[0], &mView, pDoubleBuffer->ViewOT);
  // The wire colour is a global shared with other drawing, so it is put back at the end.
  const int savedWire = RenderWireColour;
  RenderWireColour = 0x8000;
  RenderLightPair[0] = RenderLightPair[1] = 0;
  if (pItemList) M3d_RenderObjectList(pItemList);
  mCursor->Draw();
  // The curtains are in a list of their own, drawn after the park and cursor so that they can have
  // their own wire colour and light pair.
  if (mGenerator->mGapCurtains && mGenerator->mFirstCurtainItem) {
    RenderWireColour = 0xFF8080;
    RenderLightPair[0] = RenderLightPair[1] = 1024;
    M3d_RenderObjectList(mGenerator->mFirstCurtainItem);
  }
  RenderWireColour = savedWire;
}

// ---- The frame ----

void CLevelEditor::TakeItemList() {
  // An index outside the table gives a null list, and Draw then leaves the park out.
  pItemList = mRegion >= 0 && mRegion < MAXPSXS ? Regions[mRegion].items : nullptr;
  QASSERT(pItemList != nullptr, "pItemList is NULL");
}

// Generate gets mRegion by address and may change it, so the item list is fetched again
// afterwards; the old pointer could lead to another region's items. A negative region falls back
// to ParkRegion.
void CLevelEditor::Regenerate(int rebuild) {
  mGenerator->Generate(&mRegion, rebuild);
  if (mRegion < 0) mRegion = ParkRegion;
  TakeItemList();
}

void CLevelEditor::TakeBrowserPiece() { mCursor->SetPiece(mBrowser->CurrentPiece()); }

void CLevelEditor::CentreCursor() { mCursor->SetAnchor(ParkWidth / 2, ParkDepth / 2); }

// One frame of control; true ends the editor. The flags tested below are set by menus inside
// HandleMode, so a choice is carried out in the same call, once its menu is closed.
bool CLevelEditor::Update() {
  if (mKeyRepeat > 0) mKeyRepeat--;
  HandleMode();
  if (EditorMenuState == EDMENU_LEAVE) return true;
  if (mParkLoaded) {
    mParkLoaded = 0;
    // The number would name some other gap in the loaded park's table.
    mGapInProgress = -1;
    // The corner cell exists in a grid of any size, while the old position may lie outside the new
    // one. Centring waits until the park has been rebuilt.
    mCursor->SetAnchor(0, 0);
    // The decoded pair holds the size first and the theme second, the reverse of the argument
    // order here.
    mGenerator->SetThemeAndSize(mDecoded[1], mDecoded[0], 0);
    mBrowser->SetThemeAndSize(mDecoded[1], mDecoded[0]);
    mBrowser->StepPiece(0);
    TakeBrowserPiece();
    mBrowser->SetMaxAvailableMemory();
    Regenerate(1);
    CheckBudgets();
    CentreCursor();
    mThemeChoice = -1;
  }
  if (mNewPark) {
    mNewPark = 0;
    mBrowser->SetThemeAndSize(-1, mSizeChoice);
    mBrowser->StepPiece(0);
    TakeBrowserPiece();
    mCursor->SetAnchor(0, 0);
    mGapInProgress = -1;
    mGenerator->SetThemeAndSize(-1, mSizeChoice, 1);
    mBrowser->SetMaxAvailableMemory();
    Regenerate(1);
    CheckBudgets();
    EditorGlobal_SetParkName("unsaved park", 1);
    CentreCursor();
  }
  if (mNewTheme) {
    mNewTheme = 0;
    mGenerator->SetThemeAndSize(mThemeChoice, -1, 0);
    mBrowser->SetThemeAndSize(mThemeChoice, GridSizeIndex);
    mBrowser->SelectSet(mBrowser->mSet);
    TakeBrowserPiece();
    mBrowser->SetMaxAvailableMemory();
    Regenerate(1);
    // A theme change keeps the grid size, so the cursor stays where it is instead of being
    // centred.
    mCursor->Recompute();
    mThemeChoice = -1;
  }
  mGenerator->HighlightGaps(mBrowser->CurrentPiece() == PieceGapPlacement);
  mCursor->Animate();
  // The camera follows the cursor's position after this frame's Animate, with the height held at
  // 0.
  mCamera->SetTarget(mCursor->mAnchorPos[0], 0, mCursor->mAnchorPos[1]);
  mCamera->Update();
  mBrowser->Update();
  return false;
}

// In these states a screen with its own buffer may be open, so losing the pad has to let them back
// out instead of just closing a menu.
bool CLevelEditor::CardState() const {
  return EditorMenuState == EDMENU_SAVE || EditorMenuState == EDMENU_LOAD || EditorMenuState == EDMENU_PREMADE;
}

// Each mode reads its own input and may choose another mode, whose case then runs on the next
// call. The pad check after the switch applies to all modes.
void CLevelEditor::HandleMode() {
  switch (EditorMode) {
    case EDMODE_PLACE:
      mBrowser->SetPromptLayout(PROMPTS_EDIT);
      HandleEditInput();
      if (Take(PAD_START)) {
        EditorMode = EDMODE_MENU;
        mMenuCameFrom = EDMENU_NONE;
        SetMenuState(EDMENU_MAIN);
        break;
      }
      // HandleEditInput may have stepped to the gap piece, and the mode follows the piece. The gap
      // case does the reverse.
      if (mBrowser->CurrentPiece() == PieceGapPlacement) EditorMode = EDMODE_GAP;
      mBrowser->mShowMessage = ParkOverBudget;
      break;
    case EDMODE_GAP: {
      mBrowser->SetPromptLayout(PROMPTS_EDIT);
      HandleEditInput();
      if (EditorMode != EDMODE_GAP) break;  // a finished gap opened its menu
      if (mBrowser->CurrentPiece() != PieceGapPlacement) {
        EditorMode = EDMODE_PLACE;
        break;
      }
      // While a gap is half done, the message set by OnCross stays. Otherwise it follows the piece
      // under the cursor, and one that carries a curtain comes before the park-full message.
      if (mGapInProgress == -1) {
        EditorOutModel* under = mCursor->PieceUnder();
        if (under && under->gapCurtain) mBrowser->mRequestedMessage = BROWSER_MSG_EDIT_GAP;
        else if (ParkOverBudget) mBrowser->mRequestedMessage = BROWSER_MSG_PARK_FULL;
        else mBrowser->mRequestedMessage = BROWSER_MSG_FIRST_GAP_SIDE;
      }
      mBrowser->mShowMessage = 1;
      break;
    }
    case EDMODE_MENU:
    case EDMODE_GAP_MENU:
      mBrowser->mShowMessage = 0;
      HandleMenus();
      mBrowser->SetPromptLayout(CardState() ? PROMPTS_NONE : PROMPTS_MENU);
      if (EditorMenuState == EDMENU_NONE) {
        // The press that closed the menu would otherwise place a piece or act on a gap in the next
        // frame.
        Pad_ClearPressed(&Pads[0]);
        EditorMode = EditorMode == EDMODE_MENU ? EDMODE_PLACE : EDMODE_GAP;
      } else if (EditorMenuState == EDMENU_ADJUST) {
        EditorMode = EDMODE_ADJUST;
      }
      break;
    case EDMODE_ADJUST:
      mBrowser->mShowMessage = 0;
      mBrowser->SetPromptLayout(PROMPTS_ADJUST);
      if (mSelectedGap < 0) {
        QASSERT(0, "do not have a gap piece to adjust");
        EditorMode = EDMODE_GAP_MENU;
        SetMenuState(EDMENU_GAP);
        break;
      }
      HandleGapAdjust();
      if (Take(PAD_CROSS) || Take(PAD_TRIANGLE)) {
        EditorMode = EDMODE_GAP_MENU;
        SetMenuState(EDMENU_GAP);
      }
      break;
    default:
      mBrowser->mShowMessage = 0;
      mBrowser->SetPromptLayout(PROMPTS_NONE);
      // A kind of 0 means no pad. The menu was closed when the pad went, so a saved menu mode
      // finds EDMENU_NONE on the next call and goes on to placing or gap mode.
      if (Pads[0].kind != 0) {
        delete mNoPadBox;
        mNoPadBox = nullptr;
        EditorMode = mSavedMode;
      }
      break;
  }
  // Tested after the switch, so the mode saved is the one this frame ended in.
  if (Pads[0].kind == 0 && EditorMode != EDMODE_NO_PAD) {
    mSavedMode = EditorMode;
    EditorMode = EDMODE_NO_PAD;
    if (!mNoPadBox) {
      static const char* const lines[2] = {"please reinsert", "controller 1"};
      static const int ids[2] = {-2, -2};
      mNoPadBox = new CMenuWrapper(lines, ids, 2, "ingame1.fnt", 0);
    }
  }
  if (EditorMode == EDMODE_NO_PAD) {
    mBrowser->SetPromptLayout(PROMPTS_NONE);
    // What was open backs out; the card and file screens free what they hold.
    if (CardState() || EditorMenuState == EDMENU_GAP_NAME) HandleMenus();
    CloseMenu();
    if (EditorMenuState != EDMENU_NONE) SetMenuState(EDMENU_NONE);
  }
}

// ---- Menus ----

void CLevelEditor::SetMenuState(int state) {
  // Nothing is built here: mFirstFrame tells HandleMenus to open the new screen on its next call.
  // The state being left is kept in mMenuCameFrom, which the save and erase screens read to decide
  // what follows.
  CloseMenu();
  if (state == EDMENU_ERASE) QASSERT(EditorMenuState == EDMENU_SIZE, "invalid state");
  mMenuCameFrom = EditorMenuState;
  EditorMenuState = state;
  mFirstFrame = 1;
}

void CLevelEditor::OpenMenu(const char* const* texts, const int* ids, int count, int scrolling) {
  CloseMenu();
  mMenu = new CMenuWrapper(texts, ids, count, "ingame1.fnt", scrolling);
  mMenu->pad = 0;
}

void CLevelEditor::CloseMenu() {
  delete mMenu;
  mMenu = nullptr;
}

// Gives the chosen row's id, kNoAnswer while the player is still choosing, or -1 without a menu.
// Input is handled after the test, so a choice is reported one call later.
int CLevelEditor::MenuAnswer() {
  if (!mMenu) return -1;
  if (mMenu->IsChosen()) {
    // The id is read first, because CloseMenu deletes the menu that holds it.
    const int id = mMenu->GetId();
    CloseMenu();
    return id;
  }
  mMenu->HandleInput();
  return kNoAnswer;
}

// When decoding fails no reload is asked for, but the menu closes either way.
void CLevelEditor::TakeDecodedPark(int decoded) {
  if (decoded) mParkLoaded = 1;
  SetMenuState(EDMENU_NONE);
}

// Runs a load screen over several calls: the first allocates a zeroed buffer and the screen that
// works on it, later ones poll the screen. At the end the park is decoded while the buffer still
// exists, and the screen is deleted before the buffer it was given. A lost pad counts as going
// back.
void CLevelEditor::HandleFileMenu(int kind, int bufferSize) {
  // Nothing has been allocated on the first frame, so there is nothing to free.
  if (mFirstFrame && EditorMode == EDMODE_NO_PAD) {
    SetMenuState(EDMENU_MAIN);
    return;
  }
  if (mFirstFrame) {
    mFirstFrame = 0;
    mLoadBuffer = static_cast<uint8_t*>(Mem_Alloc(bufferSize, 0, 1, nullptr));
    memset(mLoadBuffer, 0, size_t(bufferSize));
    mFileMenu = new CParkFileMenu(kind, mLoadBuffer, 0, bufferSize);
    return;
  }
  const int result = EditorMode == EDMODE_NO_PAD ? PARKFILE_BACK : mFileMenu->Update();
  if (result == PARKFILE_RUNNING) return;
  int decoded = 0;
  if (result == PARKFILE_DONE) decoded = LevelGen_DecodePark(mLoadBuffer, bufferSize, mDecoded);
  delete mFileMenu;
  mFileMenu = nullptr;
  Mem_Free(mLoadBuffer);
  mLoadBuffer = nullptr;
  if (result == PARKFILE_DONE) TakeDecodedPark(decoded);
  else SetMenuState(EDMENU_MAIN);
}

// Most states work in two phases: the first frame opens the menu and returns, later frames act on
// its answer. The save and gap-name branches also free what they hold before they change state.
void CLevelEditor::HandleMenus() {
  const bool noPad = EditorMode == EDMODE_NO_PAD;
  switch (EditorMenuState) {
    case EDMENU_MAIN: {
      if (mFirstFrame) {
        mFirstFrame = 0;
        static const char* const texts[8] = {"Continue", "Test Play", "New Park",       "Set Theme",
                                             "Save",     "Load",      "Pre-made parks", "Exit Editor"};
        // The ids follow the switch below, not the row order: New Park is the third row but has id
        // 7.
        static const int ids[8] = {2, 4, 7, 6, 1, 3, 8, 0};
        OpenMenu(texts, ids, 8, 0);
        return;
      }
      switch (MenuAnswer()) {
        case kNoAnswer:
          break;
        case 0:
          // This global outlives the editor, so both menu routes out set it: 0 for exit, 1 for
          // test play.
          EditorTestPlay = 0;
          SetMenuState(EDMENU_SAVE_QUIT);
          break;
        case 1:
          SetMenuState(EDMENU_SAVE);
          break;
        case 3:
          SetMenuState(EDMENU_LOAD);
          break;
        case 4:
          EditorTestPlay = 1;
          EditorTestTwoPlayer = 0;
          SetMenuState(EDMENU_LEAVE);
          break;
        case 6:
          SetMenuState(EDMENU_THEME);
          break;
        case 7:
          SetMenuState(EDMENU_SIZE);
          break;
        case 8:
          SetMenuState(EDMENU_PREMADE);
          break;
        // Continue, with id 2, and -1 both come here and close the menu.
        default:
          SetMenuState(EDMENU_NONE);
          break;
      }
      break;
    }
    case EDMENU_SAVE: {
      if (mFirstFrame) {
        if (noPad) {
          SetMenuState(EDMENU_MAIN);
          return;
        }
        mFirstFrame = 0;
        // The reset comes before LevelGen_EncodePark, so any scores it writes are blank ones: AAA
        // and 0.
        SParkScore* scores = EditorGlobal_ParkHighScores();
        for (int i = 0; i < PARK_SCORES; i++) {
          memcpy(scores[i].initials, "AAA", 3);
          scores[i].score = 0;
        }
        mSaveBuffer = {};
        LevelGen_EncodePark(&mSaveBuffer);
        MMU_InitSaveParkScreen(mSaveBuffer.block, mSaveBuffer.size, 1, 0);
        return;
      }
      // 0 means still running, 1 done and 2 backed out; a lost pad is treated as 2.
      const int result = noPad ? 2 : MMU_UpdateIngameScreen();
      if (result == 0) return;
      if (result == 1) {
        char name[sizeof(MMU_LastParkName)] = {};
        MMU_GetLastParkName(name);
        EditorGlobal_SetParkName(name, 0);
      }
      const int cameFrom = mMenuCameFrom;
      if (mSaveBuffer.block) Mem_Free(mSaveBuffer.block);
      mSaveBuffer = {};
      MMU_FreeIngameScreen(result);
      // A save asked for while quitting goes on to leave the editor, a plain one closes the menu.
      // Backing out returns to the main menu in both cases, so quitting is called off.
      if (result == 1) SetMenuState(cameFrom == EDMENU_SAVE_QUIT ? EDMENU_LEAVE : EDMENU_NONE);
      else SetMenuState(EDMENU_MAIN);
      break;
    }
    case EDMENU_LOAD:
      HandleFileMenu(1, PARK_CARD_BUFFER_SIZE);
      break;
    case EDMENU_PREMADE:
      HandleFileMenu(0, PARK_FILE_BUFFER_SIZE);
      break;
    case EDMENU_THEME: {
      if (mFirstFrame) {
        mFirstFrame = 0;
        static const int ids[PARK_THEMES] = {0, 1, 2, 3};
        OpenMenu(ParkThemeNames, ids, PARK_THEMES, 0);
        return;
      }
      const int answer = MenuAnswer();
      if (answer == kNoAnswer) break;
      if (answer >= 0 && answer < PARK_THEMES) {
        // The choice is just noted here; Update does the rebuild.
        mThemeChoice = answer;
        mNewTheme = 1;
        SetMenuState(EDMENU_NONE);
      } else {
        SetMenuState(EDMENU_MAIN);
      }
      break;
    }
    case EDMENU_SIZE: {
      if (mFirstFrame) {
        mFirstFrame = 0;
        const char* texts[PARK_GRID_SIZES];
        int ids[PARK_GRID_SIZES];
        for (int i = 0; i < PARK_GRID_SIZES; i++) {
          texts[i] = ParkGridSizes[i].label;
          ids[i] = i;
        }
        OpenMenu(texts, ids, PARK_GRID_SIZES, 0);
        return;
      }
      const int answer = MenuAnswer();
      if (answer == kNoAnswer) break;
      if (answer >= 0 && answer < PARK_GRID_SIZES) {
        // Nothing is erased yet: the size waits until the erase question is answered with yes.
        mSizeChoice = answer;
        SetMenuState(EDMENU_ERASE);
      } else {
        SetMenuState(EDMENU_MAIN);
      }
      break;
    }
    case EDMENU_ERASE: {
      if (mFirstFrame) {
        mFirstFrame = 0;
        static const char* const texts[3] = {"Erase current park?", "yes", "no"};
        static const int ids[3] = {-1, 0, 1};
        OpenMenu(texts, ids, 3, 0);
        // Row 0 is the question, so the highlight starts on row 1, yes.
        mMenu->menu->Highlight(1);
        return;
      }
      const int answer = MenuAnswer();
      if (answer == kNoAnswer) break;
      if (mMenuCameFrom != EDMENU_SIZE) {
        QASSERT(0, "unknown state");
        SetMenuState(EDMENU_NONE);
        break;
      }
      if (answer == 0) mNewPark = 1;
      // Going back leads to the size menu again, while yes and no both close the menus.
      if (answer == -1) SetMenuState(EDMENU_SIZE);
      else SetMenuState(EDMENU_NONE);
      break;
    }
    case EDMENU_SAVE_QUIT: {
      if (mFirstFrame) {
        mFirstFrame = 0;
        static const char* const texts[3] = {"Save park before quitting?", "yes", "no"};
        static const int ids[3] = {-1, 0, 1};
        OpenMenu(texts, ids, 3, 0);
        return;
      }
      const int answer = MenuAnswer();
      if (answer == kNoAnswer) break;
      // SetMenuState records EDMENU_SAVE_QUIT as the state being left, which is how the save
      // branch knows to leave the editor afterwards.
      if (answer == 0) SetMenuState(EDMENU_SAVE);
      else if (answer == 1) SetMenuState(EDMENU_LEAVE);
      else SetMenuState(EDMENU_MAIN);
      break;
    }
    case EDMENU_GAP: {
      if (mFirstFrame) {
        mFirstFrame = 0;
        char title[40];
        snprintf(title, sizeof(title), "[%s]", mSelectedGap >= 0 && GapTab ? GapTab[mSelectedGap].name : "");
        const char* texts[6] = {title, "Name Gap", "Set Point Value", "Set Gap Type", "Adjust", "Done"};
        static const int ids[6] = {-1, 0, 1, 3, 2, 4};
        OpenMenu(texts, ids, 6, 0);
        return;
      }
      switch (MenuAnswer()) {
        case kNoAnswer:
          break;
        case 0:
          SetMenuState(EDMENU_GAP_NAME);
          break;
        case 1:
          SetMenuState(EDMENU_GAP_POINTS);
          break;
        case 2:
          SetMenuState(EDMENU_ADJUST);
          break;
        case 3:
          SetMenuState(EDMENU_GAP_TYPE);
          break;
        default:
          SetMenuState(EDMENU_NONE);
          break;
      }
      break;
    }
    case EDMENU_GAP_NAME: {
      if (mFirstFrame) {
        mFirstFrame = 0;
        delete mNameControl;
        mNameControl = new CNameControl(&mFonts[0], PARK_GAP_NAME_MAX, 256, 80, 256, 240 / 2 + 30, 1, 1, 1);
        mNameControl->SetTitle("Enter gap name", 256, 35);
        if (mSelectedGap >= 0 && GapTab) mNameControl->SetName(GapTab[mSelectedGap].name);
        // With the pad gone the code falls through, so the control just made is deleted below
        // instead of staying open.
        if (!noPad) return;
      }
      if (!mNameControl) {
        SetMenuState(EDMENU_GAP);
        break;
      }
      mNameControl->Draw();
      const int result = noPad ? 2 : mNameControl->HandleInput(Menu_GetDirection(0));
      if (result == 1 && mSelectedGap >= 0 && GapTab) {
        SParkGap& gap = GapTab[mSelectedGap];
        // The precision cuts the name at PARK_GAP_NAME_MAX characters, and snprintf keeps it
        // within the field with its terminator.
        snprintf(gap.name, sizeof(gap.name), "%.*s", PARK_GAP_NAME_MAX, mNameControl->GetName());
      }
      if (result == 1 || result == 2) {
        delete mNameControl;
        mNameControl = nullptr;
        SetMenuState(EDMENU_GAP);
      }
      break;
    }
    case EDMENU_GAP_POINTS: {
      if (mFirstFrame) {
        mFirstFrame = 0;
        // Static, so the texts outlive this call while the menu is shown.
        static char values[GAP_POINT_VALUES][12];
        const char* texts[GAP_POINT_VALUES];
        int ids[GAP_POINT_VALUES];
        for (int i = 0; i < GAP_POINT_VALUES; i++) {
          snprintf(values[i], sizeof(values[i]), "%d", GapPointValues[i]);
          texts[i] = values[i];
          ids[i] = i;
        }
        OpenMenu(texts, ids, GAP_POINT_VALUES, 1);
        return;
      }
      const int answer = MenuAnswer();
      if (answer == kNoAnswer) break;
      // The index of the value is stored, as Draw expects. An answer of -1 leaves the old value in
      // place.
      if (answer >= 0 && answer < GAP_POINT_VALUES && mSelectedGap >= 0 && GapTab)
        GapTab[mSelectedGap].pointValue = answer;
      SetMenuState(EDMENU_GAP);
      break;
    }
    case EDMENU_GAP_TYPE: {
      if (mFirstFrame) {
        mFirstFrame = 0;
        static const char* const texts[4] = {"Air gap", "Rail gap", "Manual gap", "Wallride gap"};
        // The ids are the gap kinds themselves, so the answer can be stored as it is.
        static const int ids[4] = {GAP_AIR, GAP_RAIL, GAP_MANUAL, GAP_WALLRIDE};
        OpenMenu(texts, ids, 4, 0);
        return;
      }
      const int answer = MenuAnswer();
      if (answer == kNoAnswer) break;
      if (answer >= 0 && mSelectedGap >= 0 && GapTab) GapTab[mSelectedGap].kind = static_cast<uint8_t>(answer);
      SetMenuState(EDMENU_GAP);
      break;
    }
    default:
      break;
  }
}

// ---- Editing ----

void CLevelEditor::HandleEditInput() {
  // The buttons are read one after another, so several can act in one frame. Each browser step is
  // followed by TakeBrowserPiece, or the cursor would keep the former piece.
  ParkEditor_MouseHit();
  if (Take(PAD_SQUARE) && mCamera->mView != EDITOR_CAMERA_TOP_VIEW) mCamera->StartTurn();
  if (Take(PAD_CIRCLE)) mCursor->Rotate(1);
  if (Take(PAD_SELECT)) mCamera->NextView();
  if (Take(PAD_CROSS)) OnCross();
  if (Take(PAD_TRIANGLE)) OnTriangle();
  if (Take(PAD_L2)) {
    mBrowser->StepSet(-1);
    TakeBrowserPiece();
  }
  if (Take(PAD_L1)) {
    mBrowser->StepSet(1);
    TakeBrowserPiece();
  }
  if (Take(PAD_R2)) {
    mBrowser->StepPiece(-1);
    TakeBrowserPiece();
  }
  if (Take(PAD_R1)) {
    mBrowser->StepPiece(1);
    TakeBrowserPiece();
  }
  // All four are read before one is chosen, since reading also clears the press.
  const bool right = DirectionCounts(PAD_RIGHT, mKeyRepeat);
  const bool left = DirectionCounts(PAD_LEFT, mKeyRepeat);
  const bool down = DirectionCounts(PAD_DOWN, mKeyRepeat);
  const bool up = DirectionCounts(PAD_UP, mKeyRepeat);
  int bits = 0;
  // Right wins over left and down over up, while right with down sets both bits for a diagonal
  // move.
  if (right) bits |= EDPAD_RIGHT;
  else if (left) bits |= EDPAD_LEFT;
  if (down) bits |= EDPAD_DOWN;
  else if (up) bits |= EDPAD_UP;
  if (!bits) return;
  // Update takes 1 off before each HandleMode, so after a move in frame n the count runs 3, 2, 1,
  // 0 and a held direction moves again in frame n + 4. A fresh press does not wait.
  mKeyRepeat = 4;
  mCursor->Move(mCamera->PadToGrid(bits));
  // Moving on from a refused piece brings back the prompt for the second side.
  if (mBrowser->mRequestedMessage == BROWSER_MSG_PIECE_IN_GAP) mBrowser->mRequestedMessage = BROWSER_MSG_SECOND_GAP_SIDE;
}

void CLevelEditor::OnCross() {
  if (EditorMode == EDMODE_PLACE) {
    if (mCursor->Place()) {
      if (mGapInProgress >= 0) {
        // A piece placed while a gap waits for its second side abandons that gap.
        if (GapTab) GapTab[mGapInProgress].kind = GAP_FREE;
        mGapInProgress = -1;
        mBrowser->mRequestedMessage = BROWSER_MSG_FIRST_GAP_SIDE;
      }
      SFX_Play(EDSFX_DONE, 8192, 0);
      Regenerate(0);
      mCursor->Recompute();
    } else {
      SFX_Play(EDSFX_REFUSED, 8192, 0);
    }
  } else if (EditorMode == EDMODE_GAP) {
    int side = 0;
    // Looked up before AddGapSide, because a refused side falls back on the gap already standing
    // here.
    mSelectedGap = mCursor->GapUnder(&side);
    mSelectedSide = side;
    int gap = -1;
    if (mCursor->AddGapSide(mGapInProgress, &gap)) {
      SFX_Play(EDSFX_DONE, 8192, 0);
      Regenerate(0);
      // PieceUnder is asked after Regenerate, so the curtains shown belong to the piece as it is
      // after the rebuild.
      LevelGen_ShowCurtainsOf(mGenerator, mCursor->PieceUnder());
      // After a first side the gap's number is kept, and the next Cross passes it back to
      // AddGapSide. A second side completes the gap and opens its menu at once.
      if (mGapInProgress == -1) {
        mGapInProgress = gap;
        mBrowser->mRequestedMessage = BROWSER_MSG_SECOND_GAP_SIDE;
      } else {
        mBrowser->mRequestedMessage = BROWSER_MSG_FIRST_GAP_SIDE;
        mSelectedGap = gap;
        mSelectedSide = 1;
        mGapInProgress = -1;
        EditorMode = EDMODE_GAP_MENU;
        SetMenuState(EDMENU_GAP);
      }
    } else if (mSelectedGap < 0) {
      SFX_Play(EDSFX_REFUSED, 8192, 0);
    } else if (mGapInProgress == -1) {
      // With no gap in progress, the gap standing here is opened for editing; halfway through one,
      // the same press is refused.
      EditorMode = EDMODE_GAP_MENU;
      SetMenuState(EDMENU_GAP);
    } else {
      mBrowser->mRequestedMessage = BROWSER_MSG_PIECE_IN_GAP;
      SFX_Play(EDSFX_REFUSED, 8192, 0);
    }
  } else {
    QASSERT(0, "faulty state");
  }
  // Runs last, so the park-full message replaces one set above.
  CheckBudgets();
}

void CLevelEditor::OnTriangle() {
  if (EditorMode == EDMODE_PLACE) {
    if (mCursor->Erase()) {
      SFX_Play(EDSFX_ERASED, 8192, 0);
      Regenerate(0);
    } else {
      SFX_Play(EDSFX_REFUSED, 8192, 0);
    }
  } else if (EditorMode == EDMODE_GAP) {
    if (mCursor->RemoveGaps()) {
      SFX_Play(EDSFX_ERASED, 8192, 0);
      Regenerate(0);
      // The half-finished gap may be among those removed, so the next side counts as a first one
      // again.
      mGapInProgress = -1;
      mBrowser->mRequestedMessage = BROWSER_MSG_FIRST_GAP_SIDE;
    } else {
      SFX_Play(EDSFX_REFUSED, 8192, 0);
    }
  }
  CheckBudgets();
}

void CLevelEditor::CheckBudgets() {
  // One exhausted budget is enough. When all three have room again just the flag is cleared, which
  // also hides the message in placing mode.
  if (LevelGen_MemoryLeft() <= 0 || LevelGen_FacesLeft() <= 0 || LevelGen_PolygonsLeft() <= 0) {
    ParkOverBudget = 1;
    mBrowser->mRequestedMessage = BROWSER_MSG_PARK_FULL;
  } else {
    ParkOverBudget = 0;
  }
}

void CLevelEditor::HandleGapAdjust() {
  if (!GapTab || mSelectedGap < 0 || mSelectedGap >= PARK_GAPS) return;
  SParkGap& gap = GapTab[mSelectedGap];
  const int s = mSelectedSide & 1;
  EditorOutModel* piece = nullptr;
  // Levels lie side by side within a row: x = 5 and level = 1 is entry 5 * PARK_LEVELS + 1 of row
  // z. The stored cell is checked against the grid before it is used as an index.
  if (mGenerator->OutModelMap && gap.x[s] < ParkWidth && gap.z[s] < ParkDepth && gap.level[s] < PARK_LEVELS)
    piece = mGenerator->OutModelMap[gap.z[s]][gap.x[s] * PARK_LEVELS + gap.level[s]];
  if (!piece) {
    QASSERT(0, "could not obtain pointer to EditorOutModel");
    return;
  }
  bool changed = false;
  if (Take(PAD_SQUARE) && mCamera->mView != EDITOR_CAMERA_TOP_VIEW) mCamera->StartTurn();
  if (Take(PAD_CIRCLE)) {
    gap.direction[s] = static_cast<uint8_t>((gap.direction[s] + 1) & 3);
    // The widths were checked against the grid for the old direction, so a turn starts them again
    // from 0.
    gap.leftAdjust[s] = gap.rightAdjust[s] = 0;
    changed = true;
  }
  // Held as int, so a step below 0 gives -1 and is refused, where a uint8_t would wrap to 255.
  int left = gap.leftAdjust[s], right = gap.rightAdjust[s];
  // Left and right change one end, up and down the other; left and up widen, right and down
  // narrow.
  switch (Menu_GetDirection(0)) {
    case MENU_LEFT:
      left++;
      break;
    case MENU_RIGHT:
      left--;
      break;
    case MENU_UP:
      right++;
      break;
    case MENU_DOWN:
      right--;
      break;
    default:
      break;
  }
  // A widened side must stay on the grid: the far edge along the side, or its near edge.
  const int x = piece->x, z = piece->z, xs = piece->xCells, zs = piece->zCells;
  // In direction 0 with z = 10, zs = 2 and a park depth of 14, v = 2 reaches 14 and is allowed,
  // while v = 3 reaches 15 and is not.
  auto farOut = [&](int d, int v) {
    switch (d) {
      case 0: return z + zs + v > ParkDepth;
      case 1: return x + xs + v > ParkWidth;
      case 2: return z - v < 0;
      default: return x - v < 0;
    }
  };
  // Read after the turn above, so the limits fit the new direction.
  const int d = gap.direction[s] & 3;
  auto leftRefused = [&](int v) { return v < 0 || v > 3 || farOut(d, v); };
  // The right end lies opposite the left one, so its limit is that of the direction two quarter
  // turns on.
  auto rightRefused = [&](int v) { return v < 0 || v > 3 || farOut((d + 2) & 3, v); };
  // An end that was not moved is not tested, and a refused step leaves the stored width as it was.
  if (left != gap.leftAdjust[s] && !leftRefused(left)) {
    gap.leftAdjust[s] = static_cast<uint8_t>(left);
    changed = true;
  }
  if (right != gap.rightAdjust[s] && !rightRefused(right)) {
    gap.rightAdjust[s] = static_cast<uint8_t>(right);
    changed = true;
  }
  // A refused step changes nothing, so the curtain is not rebuilt for it.
  if (changed) mGenerator->RebuildGapSide(mSelectedGap, s);
}
