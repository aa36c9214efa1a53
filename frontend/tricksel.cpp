/*
 * Opens the trick select screen for the active player and reports how it ended. Tricksel_Loop
 * makes that player's skater current, lets PreviewScreen_Visit build and run the screen, and turns
 * its answer into -1 or 0. During the visit the screen passes input on to its trick window, while
 * its own update keeps the preview moving.
 */
#include "frontend/tricksel.h"

#include <cstdio>

#include "Pc/display.h"
#include "core/memory.h"
#include "core/util.h"
#include "createskater/create.h"
#include "frontend/menu.h"
#include "frontend/shell.h"
#include "frontend/trickwindow.h"
#include "skater/skatermanager.h"

namespace {

const char* const kFonts[] = {"q9font1.fnt", "q9font2.fnt", "q9font3.fnt",
                              "q9menu1.fnt", "q9symbol.fnt", "q9skata2.fnt"};

CPreviewScreen* Build() {
  auto* screen = new CTrickSelectScreen();
  Util_StopScreenFlash();
  return screen;
}

}  // namespace

CTrickSelectScreen::CTrickSelectScreen() {
  // The model goes in the right half of the screen.
  previewLeft = ScreenWidth / 2;
  ScreenFonts_Copy(ownFonts, nameFont, "q9font1.fnt", 1, 3, 4096);
  window = new CTrickWindow(0, 0);
  AddElement(window);
  char text[128] = "";
  GSkaterManager.GetSkaterName(ActivePlayer, text);
  // A missing name becomes one blank, so FitText and the text element get a string with a
  // character in it.
  if (!text[0]) snprintf(text, sizeof text, "%s", " ");
  nameFont.FitText(text, 256);
  name = new CTextElement(text, &nameFont, 170, 35);
  AddElement(name);
  AddElement(new CSpriteElement("q9crskw1.bmp", 32, 42, -256, 42, 0, 0));
}

CTrickSelectScreen::~CTrickSelectScreen() { Menu_ReleaseFontCopy(&nameFont); }

int CTrickSelectScreen::HandleInput() { return window ? window->HandleInput() : SCREEN_BACK; }

int CTrickSelectScreen::Update() {
  if (preview) preview->Update();
  return CScreenWindow::Update();
}

int Tricksel_Loop() {
  Create_AbortSpool();
  // Comes before the visit, because the trick window reads and changes the record of the manager's
  // current skater.
  GSkaterManager.SetCurrentSlot(ActivePlayer);
  const int r = PreviewScreen_Visit(Build, kFonts, static_cast<int>(sizeof kFonts / sizeof kFonts[0]));
  Mem_ScreenExitHook();
  Create_AbortSpool();
  return r == SCREEN_BACK ? -1 : 0;
}

void Tricksel_Run(int, int* result) {
  const int r = Tricksel_Loop();
  if (result) *result = r;
}
