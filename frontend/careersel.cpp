/*
 * Runs the career menu as a loop that ends in go on or back. Carsel_Run loads the fonts, builds
 * the screen and hands it to ScreenTools_RunLoop with Poll as the input callback. Poll asks
 * HandleInput, which branches on mode: the menu's own presses, or the card screen while a load or
 * save is running. New and continue put the screen in CARSEL_FINISHING, where input is ignored; a
 * finished load sets loaded instead and accepts from the menu mode.
 */
#include "frontend/careersel.h"

#include "Pc/log.h"
#include "Pc/sprite.h"
#include "core/fileio.h"
#include "core/package.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "frontend/playerui.h"
#include "frontend/shell.h"
#include "modes/cardscreens.h"
#include "modes/career.h"
#include "render/dbuffer.h"
#include "render/fontslots.h"
#include "render/image.h"

namespace {

constexpr int kSoundMove = 144;
constexpr int kSoundAccept = 145;
constexpr int kSoundBack = 147;
constexpr int kMenuScale = 3072;

// Presses made on either pad inside the card screen are dropped here, so that they do not act on
// the menu when it comes back.
void ClearBothPads() {
  Pad_ClearPressed(&Pads[0]);
  Pad_ClearPressed(&Pads[1]);
}

}  // namespace

CCareerSelect::CCareerSelect() : CScreenWindow(0, 0) {
  background = ScreenTools_LoadSprite("q9bgd4.bmp");

  ScreenTools_SetUpFont(menuFont, "mainf.fnt", 1, 3, 64, 128, 128, kMenuScale);
  menuFont.doublePass = false;
  menuFont.spacing = 0;
  ScreenTools_SetUpFont(promptFont, "q9font2.fnt", 0, 3, 128, 128, 128, 4096);
  promptFont.doublePass = false;
  promptFont.spacing = 0;

  menu = new CMenu(0, 80, 512, 160, 1, 0, 3, 0);
  properties = new CMenuProperties();
  // The settings made on menuFont above must come before this, since the properties take their
  // font from it here.
  properties->CopyFont(&menuFont);
  properties->font.SetRGB(128, 128, 128);
  properties->font.scale = kMenuScale;
  // Equal scales mean the highlighted entry does not grow.
  properties->highlightedScale = properties->normalScale = kMenuScale;

  // The id, not the position, decides what an entry does: on screen the order is continue, new,
  // load, while the ids are 3, 0, 1.
  const struct {
    const char* text;
    int id;
  } entries[] = {{"Continue career", CARSEL_CONTINUE}, {"New career", CARSEL_NEW}, {"Load career", CARSEL_LOAD}};
  int n = 0;
  for (const auto& e : entries) {
    auto* item = new CTextItem(e.id, e.text, properties);
    item->selectable = 1;
    // Kept for the destructor. Three of the five slots are filled; the others stay null, which
    // delete accepts.
    items[n++] = item;
    menu->AddItem(item);
  }
  cursors[0] = new CBmpImage("q9arrow2.bmp", 1, 0, 0);
  cursors[1] = new CBmpImage("q9arrow1.bmp", 1, 0, 0);
  menu->SetCursors(cursors[0], cursors[1], 5);
  menu->Layout();

  const struct {
    const char* picture;
    const char* text;
    int x;
  } prompts[] = {{"q9prmpt5.bmp", "Select", 122}, {"q9prmpt1.bmp", "Accept", 217}, {"q9prmpt2.bmp", "Back", 323}};
  for (const auto& p : prompts) AddElement(new CButtonPrompt(p.picture, p.text, &promptFont, p.x, 220, p.x, 260));
}

// The menu goes before the items it points to, and the items before the properties they were built
// with, so nothing is freed while another object still refers to it.
CCareerSelect::~CCareerSelect() {
  // Left in the middle of a card operation (a soft reset): the card screen goes too.
  if ((mode == CARSEL_LOADING || mode == CARSEL_SAVING) && MMU_IngameScreen) MMU_FreeIngameScreen(2);
  delete menu;
  for (CMenuItem*& item : items) {
    delete item;
    item = nullptr;
  }
  delete properties;
  for (CBmpImage*& c : cursors) {
    delete c;
    c = nullptr;
  }
  delete background;
  Menu_ReleaseFontCopy(&menuFont);
  Menu_ReleaseFontCopy(&promptFont);
}

// The mode must leave loading or saving together with the screen, or the next poll would update a
// card screen that has been freed.
void CCareerSelect::CloseCardScreen(int result) {
  MMU_FreeIngameScreen(result);
  mode = CARSEL_MENU;
  ClearBothPads();
}

// Result 1 closes the card screen and accepts, 2 closes it and returns to the menu, and other
// values leave it running for the next frame.
int CCareerSelect::PollLoad() {
  QASSERT(mode == CARSEL_LOADING, "Not in load mode");
  if (mode != CARSEL_LOADING) return SCREEN_STAY;
  switch (MMU_UpdateIngameScreen()) {
    case 1:
      CloseCardScreen(1);
      loaded = 1;
      return SCREEN_ACCEPT;
    case 2:
      CloseCardScreen(2);
      break;
    default:
      break;
  }
  return SCREEN_STAY;
}

// Success and cancel are treated alike: both lead back to the menu, so a save does not end the
// career select.
int CCareerSelect::PollSave() {
  QASSERT(mode == CARSEL_SAVING, "Not in save mode");
  if (mode != CARSEL_SAVING) return SCREEN_STAY;
  const int result = MMU_UpdateIngameScreen();
  if (result == 1 || result == 2) CloseCardScreen(result);
  return SCREEN_STAY;
}

int CCareerSelect::HandleInput() {
  switch (mode) {
    case CARSEL_LOADING:
      return PollLoad();
    case CARSEL_SAVING:
      return PollSave();
    case CARSEL_MENU:
      break;
    default:
      return SCREEN_STAY;
  }
  const SPad& pad = Pads[0];
  // The press is looked at but not taken, because the highlight itself moves later, in Update.
  if (pad.buttons[PAD_UP].pressed || pad.buttons[PAD_DOWN].pressed) SFX_Play(kSoundMove, 8192, 0);
  if (ScreenTools_TakePress(0, PAD_CROSS)) {
    SFX_Play(kSoundAccept, 8192, 0);
    switch (menu->GetHighlightedId()) {
      case CARSEL_NEW:
        // New and continue give the same answer; the difference is this reset, done before the
        // screen ends.
        Career_Reset();
        return SCREEN_ACCEPT;
      case CARSEL_CONTINUE:
        return SCREEN_ACCEPT;
      case CARSEL_LOAD:
        MMU_InitLoadCareerScreen(1, 1);
        // From the next call on, the new mode sends HandleInput to PollLoad and Draw to the card
        // screen.
        mode = CARSEL_LOADING;
        break;
      case CARSEL_SAVE:
        MMU_InitSaveCareerScreen(18, 18, 1);
        mode = CARSEL_SAVING;
        break;
      case CARSEL_RANDOMISE:
        Career_DebugRandomise();
        MMU_AfterCareerLoad(&GCareer);
        break;
      default:
        QASSERT(0, "Unrecognized menu option");
        break;
    }
    return SCREEN_STAY;
  }
  if (ScreenTools_TakePress(0, PAD_TRIANGLE)) {
    SFX_Play(kSoundBack, 8192, 0);
    return SCREEN_BACK;
  }
  return SCREEN_STAY;
}

int CCareerSelect::Poll() {
  const int answer = HandleInput();
  if (answer == SCREEN_ACCEPT) {
    // A loaded career has already passed through CloseCardScreen, so this branch is for new and
    // continue alone.
    if (!loaded) {
      Log_Printf("begin load %d\n", SpoolerBusy);
      mode = CARSEL_FINISHING;
    }
    finished = 1;
  } else if (answer == SCREEN_BACK) {
    finished = 1;
  }
  // After new or continue, later calls still answer accept: HandleInput says stay while finishing,
  // but finished remains set.
  if (!finished && !loaded) return SCREEN_STAY;
  Log_Printf("end process %d\n", SpoolerBusy);
  return answer == SCREEN_BACK ? SCREEN_BACK : SCREEN_ACCEPT;
}

int CCareerSelect::Update() {
  if (mode == CARSEL_MENU) {
    menu->Draw();
    menu->HandleInput(Menu_GetDirection(0));
    menu->UpdateItems();
    return CScreenWindow::Update();
  }
  if (mode == CARSEL_FINISHING) {
    menu->Draw();
    return CScreenWindow::Update();
  }
  return SCREEN_STAY;
}

void CCareerSelect::Draw(int x, int y) {
  if (mode == CARSEL_LOADING || mode == CARSEL_SAVING)
    MMU_DrawIngameScreen();
  else
    CScreenWindow::Draw(x, y);
  // The background is added last although it lies behind: in a PlayStation-style ordering table, a
  // primitive linked later into the same entry is drawn earlier.
  QASSERT(background != nullptr, "No background");
  if (background && pDoubleBuffer)
    background->Draw(pDoubleBuffer->ViewOT ? pDoubleBuffer->ViewOT : pDoubleBuffer->OT, 0, 0);
}

void Carsel_Run(int, int* result) {
  static const char* const kFonts[] = {"mainf.fnt", "q9font2.fnt", "q9tricks.fnt"};
  for (const char* f : kFonts) FontTools_Load(f);
  // The screen's package, for its construction only (none in a data set without it).
  const bool package = pPREManager && FileIO_Exists("carsel.pre");
  if (package) pPREManager->Load("carsel.pre", 0);
  auto* screen = new CCareerSelect();
  if (package) pPREManager->Unload("carsel.pre");
  const int32_t saved = ScreenTools_Enter(BackgroundColour);
  const int answer = ScreenTools_RunLoop(
      screen, [](CScreenWindow* s, void*) { return static_cast<CCareerSelect*>(s)->Poll(); }, nullptr);
  ScreenTools_Leave(saved);
  delete screen;
  // Unloaded in reverse order, and after the screen that uses the fonts is gone.
  for (int i = 2; i >= 0; i--) FontTools_Unload(kFonts[i]);
  // The caller may pass null when it does not need the answer.
  if (result) *result = answer == SCREEN_BACK ? -1 : 0;
}
