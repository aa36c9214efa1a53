/*
 * Runs the custom skater editor from its loading to its result. CreEdit_RunScreen loads the fonts
 * and the package, builds a CCustomSkaterEditor and repeats input, update and draw until the
 * player finishes, backs out or resets. The editor passes input to the window named by mWindow,
 * lets CreEdit_Step turn the answer into the next window, and unhides just that window on the next
 * update. The windows change the slot's record in GCustomInfo, and Update compares that record
 * with its own copies of weight and style to bring the preview and the stats into line.
 */
#include "createskater/creedit.h"

#include <cstdio>
#include <cstring>

#include "Pc/display.h"
#include "Pc/geom.h"
#include "Pc/log.h"
#include "Pc/psxlib.h"
#include "Pc/sprite.h"
#include "core/fileio.h"
#include "core/package.h"
#include "core/pad.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "createskater/create.h"
#include "createskater/createmenu.h"
#include "createskater/createspool.h"
#include "createskater/custominfo.h"
#include "createskater/custommodel.h"
#include "createskater/personalwindow.h"
#include "createskater/texturedb.h"
#include "frontend/loadgame.h"
#include "frontend/menu.h"
#include "frontend/playerui.h"
#include "frontend/shell.h"
#include "frontend/statwindow.h"
#include "frontend/trickwindow.h"
#include "objects/super.h"
#include "render/dbuffer.h"
#include "render/fontslots.h"
#include "render/model.h"
#include "render/palette.h"
#include "skater/skatermanager.h"

namespace {

// Where each window goes on and back to; a window that names itself has no such neighbour.
constexpr int kNextWindow[CREEDIT_WINDOWS] = {CREEDIT_APPEARANCE, CREEDIT_STATS, CREEDIT_TRICKS, CREEDIT_TRICKS};
constexpr int kPreviousWindow[CREEDIT_WINDOWS] = {CREEDIT_PERSONAL, CREEDIT_PERSONAL, CREEDIT_APPEARANCE,
                                                  CREEDIT_STATS};

struct SPrompt {
  const char* picture;
  const char* text;
  int x;
};
constexpr SPrompt kPrompts[CREEDIT_PROMPTS] = {
    {"q9prmpt5.bmp", "Select", 23}, {"q9prmpt4.bmp", "Change", 103}, {"q9prmpt3.bmp", "/", 204},
    {"q9prmpt0.bmp", "Rotate", 244}, {"q9prmpt1.bmp", "Accept", 332}, {"q9prmpt2.bmp", "Back", 421},
};
constexpr int kPromptY = 220;
// The height of the menu layout the prompts slide in from below.
constexpr int kScreenHeight = 240;

// The fonts the editor's windows draw with, loaded for the whole run.
constexpr const char* kFonts[] = {"q9font1.fnt", "q9font2.fnt", "q9font3.fnt",
                                  "q9menu1.fnt", "q9skata2.fnt", "q9symbol.fnt"};
constexpr int kFontCount = sizeof(kFonts) / sizeof(kFonts[0]);
// The two the screen keeps copies of: the name and the prompts.
constexpr const char* kOwnFonts[2] = {"q9font1.fnt", "q9font2.fnt"};

constexpr int kSpriteX = 32, kSpriteY = 42, kSpriteStartX = -256;
constexpr int kNameWidth = 256;

bool ValidWindow(int window) { return window >= 0 && window < CREEDIT_WINDOWS; }

bool ValidRegion(int region) { return region >= 0 && region < MAXPSXS; }

void FreeUnusedTextures() {
  Spool_FreeUnusedTextures();
  Pal_FreeUnused();
  PsxStub_Sync();
}

}  // namespace

// From the stats window an answer of 1 moves on to the tricks and returns 0. A further 1 there
// returns 1, since the tricks window is its own next one. In the same way 2 on the personal window
// returns 2. With an invalid window the step returns 0 and leaves *window alone.
int CreEdit_Step(int* window, int r, int singleWindow) {
  if (singleWindow) return r;
  if (!window || !ValidWindow(*window)) {
    QASSERT(0, "Unrecognized state");
    return 0;
  }
  const int current = *window;
  if (r == 1) {
    if (kNextWindow[current] == current) return 1;
    *window = kNextWindow[current];
  } else if (r == 2) {
    if (kPreviousWindow[current] == current) return 2;
    *window = kPreviousWindow[current];
  }
  return 0;
}

// ---- The screen ----

CCustomSkaterEditor::CCustomSkaterEditor(int startWindow, int singleWindow) : CScreenWindow(0, 0) {
  mSlot = Create_CurrentCustomSlot();
  Create_AbortSpool();
  // A data set without the front end's animations shows the skater standing.
  if (FileIO_Exists("anims_fe.psx"))
    mAnimRegion = Spool_LoadAnims("anims_fe", 0);
  else
    Log_Printf("No front-end animations: the preview stands still\n");

  mPersonal = new CPersonalWindow(0, 0);
  AddElement(mPersonal);
  mStats = new CStatWindow(0, 0);
  AddElement(mStats);
  mTricks = new CTrickWindow(0, 0);
  AddElement(mTricks);

  auto* manager = new CCustomManager();
  manager->LoadBaseModel(mSlot, 0);
  delete manager;

  char baseName[16];
  // The region is looked up under a name made from the slot, "jl7def2" for slot 2. This lookup is
  // how the constructor finds out whether the base model is there.
  snprintf(baseName, sizeof(baseName), "jl7def%d", mSlot);
  if (Spool_FindRegion(baseName) >= 0 && FileIO_Exists("jl7def.psh") && FileIO_Exists("anims_fe.psh")) {
    mSkater = new CCustomSkater(mSlot, 0, nullptr);
  } else {
    // Without the base model and its part lists there is nothing to build: the preview stays
    // empty and the record's looks are kept as they are.
    Log_Printf("No base model for custom skater %d: the preview is empty\n", mSlot);
    mSkater = new CCustomSkater();
  }
  mSkater->mUseSpooler = 1;
  mSkater->LoadInfo(mSlot);

  // Created after the other three windows because it takes the skater, which did not exist until
  // now.
  mAppearance = new CAppearanceWindow(mSkater, 0, 0);
  AddElement(mAppearance);
  mSprite = new CSpriteElement("q9crskw1.bmp", kSpriteX, kSpriteY, kSpriteStartX, kSpriteY, 0, 0);
  AddElement(mSprite);

  // The whole screen, its height scaled from the 240-unit layout to the window.
  mViewport.left = 0;
  mViewport.top = 0;
  mViewport.right = static_cast<uint16_t>(ScreenWidth);
  mViewport.bottom = static_cast<uint16_t>(ScreenHeight);
  mViewport.near = 10;
  mViewport.far = 30000;
  mViewport.fovTan = 1706;
  Geom_IdentityRotation(&mCamera.orientation);

  if (!ValidWindow(startWindow)) {
    // A start window out of range falls back to the personal details, so mWindow starts out as a
    // valid index.
    QASSERT(0, "Unrecognized state");
    startWindow = CREEDIT_PERSONAL;
  }
  mWindow = startWindow;
  mSingleWindow = singleWindow;
  // Reads mSlot, mAnimRegion, mSkater and mAppearance, so it has to come after all four are set.
  SetUpPreview();

  for (int i = 0; i < 2; i++) {
    Create_CopyScreenFont(&mFonts[i], kOwnFonts[i], &mLoadedFonts[i]);
    mFonts[i].SetRGB(128, 128, 128);
  }
  const SCustomInfo& info = GCustomInfo[mSlot];
  // The record's name need not end inside its field.
  char name[sizeof(info.name) + 1];
  snprintf(name, sizeof(name), "%.*s", static_cast<int>(sizeof(info.name)), info.name);
  // An empty name is shown as a single blank. Update replaces it as soon as the record holds a
  // name.
  mName = new CTextElement(name[0] ? name : " ", &mFonts[0], 170, 35);
  AddElement(mName);
  for (int i = 0; i < CREEDIT_PROMPTS; i++) {
    const SPrompt& p = kPrompts[i];
    // The prompts rest at y 220 and start at 260, which is 20 units below the 240-unit layout.
    mPrompts[i] = new CButtonPrompt(p.picture, p.text, &mFonts[1], p.x, kPromptY, p.x, kScreenHeight + 20);
    AddElement(mPrompts[i]);
  }
  mBackground = ScreenTools_LoadSprite("q9bgd4.bmp");
  // Taking the record's present values here keeps the first Update from seeing a change, which
  // could rebuild the skater or reset the stats without any choice by the player.
  mWeight = info.weight;
  mStyle = info.style;
}

// Builds the skater's region and dresses it before the preview object is given that region's name.
// The animations are lent next, and only then is the first one started with CycleAnim.
void CCustomSkaterEditor::SetUpPreview() {
  QASSERT(mAppearance, "Appearance window not set yet");
  if (!mAppearance || !mSkater) return;
  Geom_IdentityRotation(&mCamera.orientation);
  const CVector eye{0, -140, -130};
  GeomFloat_SetTranslation(&mCamera.orientation, eye);
  mCamera.position[0] = eye.x;
  mCamera.position[1] = eye.y;
  mCamera.position[2] = eye.z;
  M3dInit_SetFog(10, 6000, 2048);
  M3dInit_Init();

  const int32_t* ids = mAppearance->mIds;
  const int tone = mAppearance->mSkinTone;
  mSkater->mSkinTone = tone;
  // Without a part database no region is created here, which is why mRegion is checked before it
  // is used as an index further down.
  if (mSkater->mPartDb) {
    mSkater->CreateRegion(mSlot);
    mSkater->ApplyTextureSet(TEXSET_HEAD, ids[0], tone);
    mSkater->ApplyBodySets(ids[2], ids[4], ids[5], tone);
    mSkater->ApplyTextureSet(TEXSET_SHOES, ids[6], tone);
  }

  mPreview = new CSuper();
  mTurn = CREEDIT_TURN;
  char name[16];
  snprintf(name, sizeof(name), "CUSTOM%d", mSlot);
  mPreview->SetPSX(name);
  const int region = mSkater->mRegion;
  // Either index can be out of range: mAnimRegion stays -1 when the animation file does not exist.
  // The preview then goes without the borrowed animations.
  if (ValidRegion(region) && ValidRegion(mAnimRegion)) {
    Front_CopyModelRegion(region, mAnimRegion, 1);
    // The preview plays the front end's animations; the built region only borrows them.
    Regions[region].animTable = Regions[mAnimRegion].animTable;
    Regions[region].hasAnims = Regions[mAnimRegion].hasAnims;
  }
  mSkater->SetPartOrder(mPreview);
  GFrameScale = 256;
  mPreview->mSpeed = 0x10000;
  mPreview->CycleAnim(0, 1);
  mSkater->ApplyPendingWeight(mPreview);
}

// Takes the screen apart in an order that matters. The animation region lets go of the borrowed
// models before it is cleared, and the skater writes its choices to the record before it is
// deleted. The skater is gone by the time the child windows are destroyed, so their destructors
// must not use it.
CCustomSkaterEditor::~CCustomSkaterEditor() {
  QASSERT(ValidRegion(mAnimRegion), "No anim region");
  if (ValidRegion(mAnimRegion)) {
    // The built skater's models were only lent to the animation region.
    Regions[mAnimRegion].models = nullptr;
    ClearRegion(mAnimRegion, 1);
    Regions[mAnimRegion].name[0] = 0;
  }
  mAnimRegion = -1;
  delete mPreview;
  mPreview = nullptr;
  if (mSkater) mSkater->StoreInfo(mSlot);
  delete mBackground;
  mBackground = nullptr;
  delete mSkater;
  mSkater = nullptr;
  // The windows (the appearance window writes the texture-set ids back), the name and the
  // prompts go before the fonts they print with.
  DeleteChildren();
  mPersonal = nullptr;
  mAppearance = nullptr;
  mStats = nullptr;
  mTricks = nullptr;
  mName = nullptr;
  mSprite = nullptr;
  for (CButtonPrompt*& p : mPrompts) p = nullptr;
  for (int i = 0; i < 2; i++) {
    Menu_ReleaseFontCopy(&mFonts[i]);
    Create_UnloadScreenFont(kOwnFonts[i], mLoadedFonts[i]);
  }
}

// Restarts the sprite's slide from x -256 to 32 and puts the highlight of all four windows back to
// the first item, so a window that is returned to starts from its top. Visibility is left to
// Update.
void CCustomSkaterEditor::SwitchWindow(int window) {
  if (!ValidWindow(window)) {
    QASSERT(0, "Unrecognized state");
    return;
  }
  if (mSprite) {
    mSprite->currentX = kSpriteStartX;
    mSprite->targetX = kSpriteX;
  }
  mWindow = window;
  if (mPersonal) mPersonal->HighlightFirst();
  if (mAppearance) mAppearance->HighlightFirst();
  if (mStats) mStats->HighlightFirst();
  if (mTricks) mTricks->HighlightFirst();
}

void CCustomSkaterEditor::ShowPrompts(int flag) {
  for (CButtonPrompt* p : mPrompts)
    if (p) p->hidden = flag ? 0 : 1;
}

// Only the current window gets the input. The colour indexes are stored on each call, whichever
// window is up, and before a possible switch. CreEdit_Step works on a local copy of mWindow so
// that SwitchWindow runs just when the window really changes.
int CCustomSkaterEditor::HandleInput() {
  int r = 0;
  switch (mWindow) {
    case CREEDIT_PERSONAL: r = mPersonal ? mPersonal->HandleInput() : 0; break;
    case CREEDIT_APPEARANCE: r = mAppearance ? mAppearance->HandleInput() : 0; break;
    case CREEDIT_STATS: r = mStats ? mStats->HandleInput() : 0; break;
    case CREEDIT_TRICKS: r = mTricks ? mTricks->HandleInput() : 0; break;
    default: QASSERT(0, "Unrecognized state"); break;
  }
  if (mAppearance) mAppearance->StoreColorIndexes();
  int window = mWindow;
  const int answer = CreEdit_Step(&window, r, mSingleWindow);
  if (window != mWindow) SwitchWindow(window);
  return answer;
}

int CCustomSkaterEditor::Update() {
  if (mPreview && mPreview->mRegion != 0xFF) mPreview->Process();

  if (mWindow != CREEDIT_TRICKS && mPreview) {
    // Player 1 turns the preview with the second pad, and any other value of ActivePlayer selects
    // the first. In the tricks window square and circle do not turn it.
    const SPadButton* buttons = Pads[ActivePlayer == 1 ? 1 : 0].buttons;
    // At 60 per frame a full turn of 4096 takes about 68 frames. The cast wraps the angle at 16
    // bits, for example 32760 + 60 becomes -32716. That is a jump of 65536, exactly sixteen turns,
    // so the skater's facing does not jump.
    if (buttons[PAD_SQUARE].held) mPreview->mAngles[1] = static_cast<int16_t>(mPreview->mAngles[1] + mTurn);
    if (buttons[PAD_CIRCLE].held) mPreview->mAngles[1] = static_cast<int16_t>(mPreview->mAngles[1] - mTurn);
  }

  // Create_UpdateSpool answers 1 when it is idle, so the value is turned round. The colours are
  // then refreshed once, on the frame where loading goes from busy to idle.
  mSpooling = Create_UpdateSpool() ? 0 : 1;
  // The colour items follow the textures that have just arrived.
  if (!mSpooling && mWasSpooling && mAppearance) mAppearance->RefreshColors();
  mWasSpooling = mSpooling;

  SCustomInfo& info = GCustomInfo[mSlot];
  if (mName && info.name[0]) {
    char shown[sizeof(info.name) + 4];
    snprintf(shown, sizeof(shown), "%.*s", static_cast<int>(sizeof(info.name)), info.name);
    mFonts[0].FitText(shown, kNameWidth);
    // The fitted text is compared first, so the element is given new text only when what it shows
    // would change.
    if (!mName->Text() || strcmp(mName->Text(), shown) != 0) mName->SetText(shown);
  }

  // Indexed by mWindow below, so the order must match the CREEDIT_ window constants.
  CScreenWindow* windows[CREEDIT_WINDOWS] = {mPersonal, mAppearance, mStats, mTricks};
  // All windows are hidden and the name, sprite and prompts shown again on each frame. The switch
  // then makes the exceptions: text entry hides the sprite, name and prompts, and the tricks
  // window hides the prompts.
  for (CScreenWindow* w : windows)
    if (w) w->hidden = 1;
  if (mName) mName->hidden = 0;
  if (mSprite) mSprite->hidden = 0;
  ShowPrompts(1);
  switch (mWindow) {
    case CREEDIT_PERSONAL:
      if (mPersonal) {
        mPersonal->hidden = 0;
        if (mPersonal->IsEnteringText()) {
          if (mSprite) mSprite->hidden = 1;
          if (mName) mName->hidden = 1;
          ShowPrompts(0);
        }
      }
      break;
    case CREEDIT_APPEARANCE:
    case CREEDIT_STATS:
      if (windows[mWindow]) windows[mWindow]->hidden = 0;
      break;
    case CREEDIT_TRICKS:
      if (mTricks) mTricks->hidden = 0;
      ShowPrompts(0);
      break;
    default:
      QASSERT(0, "Unrecognized state");
      break;
  }

  if (info.style != mStyle) {
    // A new style resets the stats only while initialRevision is set. CreEdit_RunScreen clears
    // that flag when the editor ends without backing out, so later edits of the same skater keep
    // their stats.
    if (info.initialRevision && mStats) mStats->ResetStats();
    mStyle = info.style;
  }
  if (info.weight != mWeight) {
    // The rebuild comes before ApplyPendingWeight, so a weight changed in this frame reaches the
    // preview in the same frame.
    if (mSkater && mSkater->mPartDb) mSkater->Rebuild();
    mWeight = info.weight;
  }
  if (mSkater && mPreview) mSkater->ApplyPendingWeight(mPreview);

  const int answer = CScreenWindow::Update();
  if (mSkater && mPreview) mSkater->SetPartOrder(mPreview);
  return answer;
}

void CCustomSkaterEditor::Draw(int x, int y) {
  // Pins the preview to the origin whatever Process did to its position, so that the camera alone
  // decides where it appears.
  if (mPreview) mPreview->mPos[0] = mPreview->mPos[1] = mPreview->mPos[2] = 0;
  if (mAppearance) mAppearance->GetPreviewCamera(&mPreviewCamera, &mViewport);
  const CShortVector angles{mPreviewCamera.angles[0], mPreviewCamera.angles[1], mPreviewCamera.angles[2]};
  Geom_AnglesToMatrix(angles, &mCamera.orientation);
  // The camera's position is held twice, in the matrix's translation and in position, and both
  // must get the same value, as in SetUpPreview.
  for (int i = 0; i < 3; i++) mCamera.orientation.t[i] = mCamera.position[i] = mPreviewCamera.position[i];
  M3dInit_SetFog(10, 6000, 2048);
  if (mPreview && pDoubleBuffer) {
    M3d_BeginViewport(&mCamera, &mViewport, pDoubleBuffer->ViewOT);
    M3d_CalcObjectMatrix(mPreview);
    M3d_RenderObjectList(mPreview);
    M3d_EndViewport();
  }
  CScreenWindow::Draw(x, y);
  if (mBackground && pDoubleBuffer) mBackground->Draw(pDoubleBuffer->OT, 0, 0);
}

// ---- Running the screen ----

int CreEdit_RunScreen(int startWindow, int singleWindow) {
  const int slot = Create_CurrentCustomSlot();
  // The player whose skater is edited: that player's choice is the slot's roster row while
  // the editor runs.
  const int player = GSkaterManager.mCurrent;
  const int remembered = Get_Selected_Skater(player);
  // The editor works with the slot's row as the player's choice. The old choice is put back only
  // when the player backs out, and otherwise the edited skater stays selected.
  Set_Selected_Skater(Get_Custom_Skater(slot), player);

  QASSERT(!GBuildTexSetDb, "Texture set database already exists");
  QASSERT(GTextureSetDatabase, "Cached texture set database does not exist");
  // The cached database is only borrowed here. The pointer is set before the screen is built,
  // cleared after it has been deleted, and the database itself is not freed.
  GBuildTexSetDb = GTextureSetDatabase;

  FreeUnusedTextures();
  // The package only serves the construction.
  const bool package = pPREManager && FileIO_Exists("create.pre");
  if (package) pPREManager->Load("create.pre", 0);
  bool loadedFonts[kFontCount] = {};
  // Remembers which fonts this run really loaded, so that the unloading loop at the end, which
  // goes backwards, touches no others.
  for (int i = 0; i < kFontCount; i++)
    loadedFonts[i] = FileIO_Exists(kFonts[i]) && FontTools_Load(kFonts[i]) != nullptr;
  auto* screen = new CCustomSkaterEditor(startWindow, singleWindow);
  QASSERT(screen, "Invalid custom skater editor.");
  if (package) pPREManager->Unload("create.pre");

  const int32_t savedColour = ScreenTools_Enter(0);
  int r = 0;
  for (int frame = 0;; frame++) {
    ScreenTools_BeginFrame(frame);
    r = screen->HandleInput();
    if (r == 1 || r == 2) break;
    if (Front_CheckSoftReset()) {
      // A soft reset leaves with 0, not 2, so it follows the same path as a finished editor below:
      // the slot is marked used and the result is 0.
      r = 0;
      break;
    }
    screen->Update();
    screen->Draw(0, 0);
    ScreenTools_EndFrame();
  }

  // Spooling is stopped while the screen still exists, because queued loads carry a pointer to the
  // skater that the screen is about to delete.
  Create_AbortSpool();
  delete screen;
  ScreenTools_Leave(savedColour);
  for (int i = kFontCount - 1; i >= 0; i--)
    if (loadedFonts[i]) FontTools_Unload(kFonts[i]);
  FreeUnusedTextures();
  GBuildTexSetDb = nullptr;

  if (r == 2) {
    Set_Selected_Skater(remembered, player);
    if (remembered >= 0 && remembered < NUM_SKATERS && (GSkaterProfiles[remembered].flags & SKATER_CUSTOM)) {
      // A remembered choice that is itself a custom skater should point to a slot in use. This is
      // only checked, and the choice is restored either way.
      const int index = Get_Custom_Index(remembered);
      QASSERT(index >= 0 && index < CUSTOM_SLOTS && GCustomInfo[index].used, "Why not used?");
    }
    return -1;
  }
  SCustomInfo& info = GCustomInfo[slot];
  info.initialRevision = 0;
  info.used = 1;
  return 0;
}

void CreEdit_Run(int startWindow, int* result) {
  const int r = CreEdit_RunScreen(startWindow, CreEditAppearanceFlag);
  if (result) *result = r;
}

void CreEdit_InitShellEntry(SShellScreenEntry* entry) { Shell_FillScreenEntry(entry, CreEdit_Run); }
