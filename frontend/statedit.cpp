/*
 * Runs the stat editing screen as a visit through the shared preview screen code. The shell entry
 * leads to Statedit_Run and on to Statedit_RunScreen, which selects the active player's slot and
 * hands over the Build function and the font list. Input is passed to the stat window, whose
 * answer ends the visit, and SCREEN_BACK is turned into -1 for the shell. Create_AbortSpool is
 * called both before and after the visit.
 */
#include "frontend/statedit.h"

#include <cstdio>

#include "Pc/log.h"
#include "core/pad.h"
#include "createskater/create.h"
#include "frontend/menu.h"
#include "frontend/playerui.h"
#include "frontend/shell.h"
#include "frontend/statwindow.h"
#include "skater/skatermanager.h"

namespace {

const char* const kFonts[] = {"q9font1.fnt", "q9font2.fnt", "q9font3.fnt", "q9menu1.fnt", "q9skata2.fnt"};
constexpr int kTurn = 60;

CPreviewScreen* Build() { return new CStatEditScreen(); }

}  // namespace

CStatEditScreen::CStatEditScreen() {
  ScreenFonts_Copy(ownFonts, fonts[0], "q9font1.fnt", 1, 3, 4096);
  ScreenFonts_Copy(ownFonts, fonts[1], "q9font2.fnt", 0, 3, 4096);
  statWindow = new CStatWindow(0, 0);
  AddElement(statWindow);
  char text[128] = "";
  GSkaterManager.GetSkaterName(ActivePlayer, text);
  // An empty name is replaced by a space, so the text element always has a character to show.
  if (!text[0]) snprintf(text, sizeof text, "%s", " ");
  fonts[0].FitText(text, 256);
  name = new CTextElement(text, &fonts[0], 170, 35);
  AddElement(name);
  AddElement(new CSpriteElement("q9crskw1.bmp", 32, 42, -256, 42, 0, 0));
  const struct {
    const char* picture;
    const char* text;
    int x;
  } kPrompts[4] = {{"q9prmpt5.bmp", "Select", 63},
                   {"q9prmpt4.bmp", "Change", 158},
                   {"q9prmpt1.bmp", "Accept", 276},
                   {"q9prmpt2.bmp", "Back", 382}};
  for (const auto& p : kPrompts) AddElement(new CButtonPrompt(p.picture, p.text, &fonts[1], p.x, 220, p.x, 220));
}

CStatEditScreen::~CStatEditScreen() {
  // The constructor made these fonts as copies, so each is released here.
  for (CFont& f : fonts) Menu_ReleaseFontCopy(&f);
}

int CStatEditScreen::HandleInput() { return statWindow ? statWindow->HandleInput() : SCREEN_BACK; }

int CStatEditScreen::Update() {
  if (preview) {
    preview->Update();
    // The turn is applied on each update while the button is held; with both held, +60 and -60
    // cancel out.
    if (Pads[0].buttons[PAD_SQUARE].held) preview->Turn(kTurn);
    if (Pads[0].buttons[PAD_CIRCLE].held) preview->Turn(-kTurn);
  }
  return CScreenWindow::Update();
}

int Statedit_RunScreen() {
  Create_AbortSpool();
  QASSERT(ActivePlayer == 0, "Only player 0 should edit this");
  GSkaterManager.SetCurrentSlot(ActivePlayer);
  const int r = PreviewScreen_Visit(Build, kFonts, static_cast<int>(sizeof kFonts / sizeof kFonts[0]));
  Create_AbortSpool();
  return r == SCREEN_BACK ? -1 : 0;
}

void Statedit_Run(int, int* result) {
  const int r = Statedit_RunScreen();
  if (result) *result = r;
}

void Statedit_InitShellEntry(SShellScreenEntry* entry) { Shell_FillScreenEntry(entry, Statedit_Run); }
