/*
 * Supplies the parts that the custom skater's shell screens are built from and uses them for the
 * screen that saves or quits. CreateScreen_Run loads the fonts, makes a screen, loops over it and
 * maps its answer to 0 or -1. CCreateSaveScreen is driven by its state: the menu leads to the card
 * screen or to a confirming dialog, and either can lead back. HandleInput changes that state and
 * Draw picks what to show from it.
 */
#include "createskater/cresave.h"

#include "Pc/log.h"
#include "Pc/sprite.h"
#include "core/fileio.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "core/util.h"
#include "frontend/controls.h"
#include "frontend/mouse.h"
#include "frontend/playerui.h"
#include "modes/cardscreens.h"
#include "render/dbuffer.h"
#include "render/fontslots.h"
#include "render/image.h"

namespace {

constexpr int kVolume = 8192;
const char* const kRunFonts[4] = {"mainf.fnt", "q9font2.fnt", "q9font1.fnt", "q9tricks.fnt"};

}  // namespace

// ---- What the custom skater's shell screens share ----


void CreateScreen_ClearPads() {
  Pad_ClearPressed(&Pads[0]);
  Pad_ClearPressed(&Pads[1]);
}

// When the font is not loaded the copy is skipped, but alignment, colour and scale are still set.
// The fonts must therefore be loaded before a screen is constructed.
void CreateScreen_CopyFont(CFont& font, const char* file, int scale) {
  if (FontTools_IsLoaded(file)) Menu_CopyFont(&font, FontTools_Find(file));
  font.hAlign = 1;
  font.vAlign = 1;
  font.SetRGB(128, 128, 128);
  font.scale = scale;
}

void CreateScreen_SetUpProperties(CMenuProperties* p) {
  if (FontTools_IsLoaded("mainf.fnt")) p->CopyFont(FontTools_Find("mainf.fnt"));
  p->font.SetRGB(128, 128, 128);
  p->font.scale = 3072;
  p->highlightedScale = p->normalScale = 3072;
  for (int32_t& c : p->normalColour) c = 128;
}

// Copies the look but takes its own highlight colour. The caller owns the new record and has to
// delete it.
CMenuProperties* CreateScreen_CopyProperties(const CMenuProperties* from, int red, int green, int blue) {
  auto* p = new CMenuProperties();
  p->CopyFont(&from->font);
  p->font.scale = from->font.scale;
  p->highlightedScale = from->highlightedScale;
  p->normalScale = from->normalScale;
  for (int i = 0; i < 3; i++) {
    p->normalColour[i] = from->normalColour[i];
    p->disabledColour[i] = from->disabledColour[i];
  }
  p->highlightedColour[0] = red;
  p->highlightedColour[1] = green;
  p->highlightedColour[2] = blue;
  return p;
}

// Returns null when the picture does not exist, so callers must allow for a missing cursor.
CBmpImage* CreateScreen_LoadCursor(int right) {
  const char* file = right ? "q9arrow1.bmp" : "q9arrow2.bmp";
  if (!FileIO_Exists(file)) {
    Log_Printf("No cursor picture %s\n", file);
    return nullptr;
  }
  auto* cursor = new CBmpImage(file, 1, 0, 0);
  cursor->hAlign = right ? 0 : 2;
  cursor->vAlign = 1;
  return cursor;
}

CButtonPrompt* CreateScreen_AddPrompt(CScreenWindow* window, const char* picture, const char* text, CFont* font,
                                      int x) {
  // The check uses the mapped picture name, while the prompt itself is built with the original
  // one.
  const char* pcPicture = Mouse_MapPromptBitmap(picture);
  if (!FileIO_Exists(pcPicture)) {
    Log_Printf("No prompt picture %s\n", pcPicture);
    return nullptr;
  }
  auto* prompt = new CButtonPrompt(picture, text, font, x, 220, x, 260);
  // The window owns the prompt from here on, and CreateScreen_FreeLook deletes it with the other
  // children. The returned pointer is for use only and can be null.
  window->AddElement(prompt);
  return prompt;
}

void CreateScreen_FreeLook(CScreenWindow* window, D3DSprite*& background, CBmpImage** cursors) {
  for (CScreenElement*& child : window->children) {
    delete child;
    child = nullptr;
  }
  // With the pointers nulled and the count at 0, the window's own clean-up finds no child to
  // delete a second time.
  window->childCount = 0;
  QASSERT(background != nullptr, "No background");
  delete background;
  background = nullptr;
  for (int i = 0; i < 2; i++) {
    delete cursors[i];
    cursors[i] = nullptr;
  }
}

void CreateScreen_DrawBackground(D3DSprite* background) {
  QASSERT(background != nullptr, "No background");
  if (background && pDoubleBuffer) background->Draw(pDoubleBuffer->OT, 0, 0);
}

int CreateScreen_Run(CScreenWindow* (*make)(), ScreenInputFn input, bool flash) {
  const int32_t savedColour = ScreenTools_Enter(0);
  bool loaded[4] = {};
  // Loading comes before make() because the screens copy these fonts while they are constructed.
  // The unloading waits until the screen is deleted.
  for (int i = 0; i < 4; i++) loaded[i] = FileIO_Exists(kRunFonts[i]) && FontTools_Load(kRunFonts[i]) != nullptr;
  CScreenWindow* screen = make();
  // Drops presses left from the previous screen, so that the button that opened this one does not
  // also answer it.
  CreateScreen_ClearPads();
  const int answer = ScreenTools_RunLoop(screen, input, nullptr);
  if (flash) {
    if (answer != SCREEN_BACK) {
      Db_BeginFrame();
      Util_StartScreenFlash(236, 1);
    }
    CreateScreen_ClearPads();
  }
  ScreenTools_Leave(savedColour);
  delete screen;
  for (int i = 0; i < 4; i++)
    if (loaded[i]) FontTools_Unload(kRunFonts[i]);
  return answer == SCREEN_BACK ? -1 : 0;
}

void CreateScreen_StoreResult(int answer, int* result) {
  if (result) *result = answer;
}

// ---- The save screen ----

CCreateSaveScreen::CCreateSaveScreen() : CScreenWindow(0, 0) {
  background = ScreenTools_LoadSprite("q9bgd4.bmp");
  CreateScreen_CopyFont(fonts[0], "q9font1.fnt", 4096);
  CreateScreen_CopyFont(fonts[1], "q9font2.fnt", 4096);
  properties = new CMenuProperties();
  CreateScreen_SetUpProperties(properties);
  // Both items use this red-highlighted copy, and the plain record serves only as its source.
  highlighted = CreateScreen_CopyProperties(properties, 145, 18, 15);
  cursors[0] = CreateScreen_LoadCursor(0);
  cursors[1] = CreateScreen_LoadCursor(1);

  menu = new CMenu(0, 0, 512, 240, 1, 1, 3, 0);
  menu->SetCursors(cursors[0], cursors[1], 5);
  items[0] = new CTextItem(CRESAVE_ITEM_SAVE, "Save and exit", highlighted);
  items[1] = new CTextItem(CRESAVE_ITEM_QUIT, "Quit", highlighted);
  for (CMenuItem* item : items) menu->AddItem(item);
  menu->Layout();

  warnings[0] = new CTextElement("Warning: Unsaved skaters", &fonts[0], 256, 90);
  warnings[1] = new CTextElement("may be lost.", &fonts[0], 256, 105);
  for (CTextElement* w : warnings) {
    w->hidden = 1;
    // As children, the warnings are drawn and deleted with the window. The menu, its items and the
    // dialog are not children, so Draw and the destructor deal with them by hand.
    AddElement(w);
  }
  dialog = new CDialogBox(&fonts[0], "Are you sure?", 256, 120);

  prompts[0] = CreateScreen_AddPrompt(this, "q9prmpt5.bmp", "Select", &fonts[1], 122);
  prompts[1] = CreateScreen_AddPrompt(this, "q9prmpt1.bmp", "Accept", &fonts[1], 217);
  prompts[2] = CreateScreen_AddPrompt(this, "q9prmpt2.bmp", "Back", &fonts[1], 323);
}

CCreateSaveScreen::~CCreateSaveScreen() {
  // A soft reset can leave in the middle of the card screen: it goes without saving.
  if (state == CRESAVE_CARD && MMU_IngameScreen) MMU_FreeIngameScreen(2);
  // Children go first because they print with the fonts, which are released last. The menu goes
  // before its items, and the items before the properties they were made with.
  CreateScreen_FreeLook(this, background, cursors);
  delete dialog;
  delete menu;
  for (CMenuItem* item : items) delete item;
  delete highlighted;
  delete properties;
  for (CFont& font : fonts) Menu_ReleaseFontCopy(&font);
}

// Saving and a confirmed quit both end in SCREEN_ACCEPT, so the answer does not tell whether
// anything was saved. Only triangle in the menu gives SCREEN_BACK.
int CCreateSaveScreen::HandleInput() {
  if (Pads[0].buttons[PAD_UP].pressed || Pads[0].buttons[PAD_DOWN].pressed) SFX_Play(144, kVolume, 0);
  switch (state) {
    case CRESAVE_MENU:
      menu->HandleInput(Menu_GetDirection(0));
      menu->UpdateItems();
      if (ScreenTools_TakePress(0, PAD_CROSS)) {
        SFX_Play(145, kVolume, 0);
        const int id = menu->GetHighlightedId();
        if (id == CRESAVE_ITEM_SAVE) {
          // The screen's own prompts stay up over the card screen.
          MMU_InitSaveCareerScreen(18, 18, 0);
          state = CRESAVE_CARD;
        } else if (id == CRESAVE_ITEM_QUIT) {
          dialog->Select(0);
          state = CRESAVE_CONFIRM;
        }
      } else if (ScreenTools_TakePress(0, PAD_TRIANGLE)) {
        SFX_Play(147, kVolume, 0);
        return SCREEN_BACK;
      }
      return SCREEN_STAY;
    case CRESAVE_CONFIRM: {
      // Answer 1 confirms the quit, 2 returns to the menu, and anything else keeps the dialog
      // open.
      const int answer = dialog->HandleInput(Menu_GetDirection(0), -1);
      dialog->UpdateItems();
      if (answer == 1) return SCREEN_ACCEPT;
      if (answer == 2) state = CRESAVE_MENU;
      return SCREEN_STAY;
    }
    case CRESAVE_CARD: {
      const int result = MMU_UpdateIngameScreen();
      // Results other than 1 and 2 mean that the card screen is still running. It is freed once,
      // here, and the state changes or the screen ends right after, so the destructor does not
      // free it again.
      if (result != 1 && result != 2) return SCREEN_STAY;
      MMU_FreeIngameScreen(result);
      // Without this, the press that closed the card screen could be taken by the menu on the next
      // frame.
      CreateScreen_ClearPads();
      if (result == 1) return SCREEN_ACCEPT;
      state = CRESAVE_MENU;
      return SCREEN_STAY;
    }
    default:
      QASSERT(0, "Unrecognized state %d", state);
      return SCREEN_STAY;
  }
}

int CCreateSaveScreen::Update() { return CScreenWindow::Update(); }

void CCreateSaveScreen::Draw(int x, int y) {
  // The warnings are hidden afresh on each draw and shown only for the dialog. This must happen
  // before CScreenWindow::Draw, which handles the children.
  for (CTextElement* w : warnings) w->hidden = 1;
  switch (state) {
    case CRESAVE_CONFIRM:
      for (CTextElement* w : warnings) w->hidden = 0;
      dialog->Draw();
      break;
    case CRESAVE_MENU:
      menu->Draw();
      break;
    case CRESAVE_CARD:
      MMU_DrawIngameScreen();
      break;
    default:
      break;
  }
  CScreenWindow::Draw(x, y);
  CreateScreen_DrawBackground(background);
}

int Cresave_RunScreen() { return CreateScreen_RunScreen<CCreateSaveScreen>(false); }

// The shell passes a parameter that this screen has no use for, so it is left unnamed.
void Cresave_Run(int, int* result) { CreateScreen_StoreResult(Cresave_RunScreen(), result); }

void Cresave_InitShellEntry(SShellScreenEntry* entry) { Shell_FillScreenEntry(entry, Cresave_Run); }
