#include "frontend/tricksel.h"

#include <cstdio>

#include "Pc/display.h"
#include "Pc/sprite.h"
#include "core/memory.h"
#include "core/pad.h"
#include "core/util.h"
#include "createskater/create.h"
#include "frontend/menu.h"
#include "frontend/shell.h"
#include "frontend/skaterpreview.h"
#include "frontend/trickwindow.h"
#include "render/dbuffer.h"
#include "skater/skatermanager.h"

namespace {
const char* const kFonts[] = {"q9font1.fnt", "q9font2.fnt", "q9font3.fnt",
                              "q9menu1.fnt", "q9symbol.fnt", "q9skata2.fnt"};
}  // namespace

CTrickSelectScreen::CTrickSelectScreen() : CScreenWindow(0, 0) {
  background = ScreenTools_LoadSprite("q9bgd4.bmp");
  preview = new CSkaterPreview(GSkaterManager.GetCurrentSkater());
  ScreenFonts_Copy(ownFonts, nameFont, "q9font1.fnt", 1, 3, 4096);
  window = new CTrickWindow(0, 0);
  AddElement(window);
  char text[128] = "";
  GSkaterManager.GetSkaterName(ActivePlayer, text);
  if (!text[0]) snprintf(text, sizeof text, "%s", " ");
  nameFont.FitText(text, 256);
  name = new CTextElement(text, &nameFont, 170, 35);
  AddElement(name);
  AddElement(new CSpriteElement("q9crskw1.bmp", 32, 42, -256, 42, 0, 0));
}

CTrickSelectScreen::~CTrickSelectScreen() {
  delete preview;
  preview = nullptr;
  delete background;
  background = nullptr;
  for (CScreenElement*& child : children) {
    delete child;
    child = nullptr;
  }
  childCount = 0;
  window = nullptr;
  name = nullptr;
  Menu_ReleaseFontCopy(&nameFont);
  ownFonts.UnloadAll();
}

int CTrickSelectScreen::HandleInput() { return window ? window->HandleInput() : 2; }

int CTrickSelectScreen::Update() {
  if (preview) preview->Update();
  return CScreenWindow::Update();
}

void CTrickSelectScreen::Draw(int x, int y) {
  // The model goes in the right half of the screen.
  if (preview) {
    SViewport& v = preview->viewport;
    v.right = static_cast<uint16_t>(ScreenWidth);
    v.bottom = static_cast<uint16_t>(ScreenHeight);
    v.left = static_cast<uint16_t>(ScreenWidth / 2);
    v.top = 0;
    v.projection = 1706;
    preview->Draw();
  }
  CScreenWindow::Draw(x, y);
  if (background && pDoubleBuffer) background->Draw(pDoubleBuffer->OT, 0, 0);
}

int Tricksel_Loop() {
  Create_AbortSpool();
  GSkaterManager.SetCurrentSlot(ActivePlayer);
  const int32_t savedColour = BackgroundColour;
  BackgroundColour = 0;
  Db_ApplyBackgroundColour();
  CScreenFonts fonts;
  for (const char* f : kFonts) fonts.Use(f);

  auto* screen = new CTrickSelectScreen();
  Pad_ClearPressed(&Pads[0]);
  Pad_ClearPressed(&Pads[1]);
  Util_StopScreenFlash();
  int r = 0;
  ScreenTools_RunFrames([&] {
    r = screen->HandleInput();
    if (r == 1 || r == 2 || Front_CheckSoftReset()) return false;
    screen->Update();
    screen->Draw(0, 0);
    return true;
  });

  BackgroundColour = savedColour;
  delete screen;
  fonts.UnloadAll();
  Mem_ScreenExitHook();
  Create_AbortSpool();
  return r == 2 ? -1 : 0;
}

void Tricksel_Run(int, int* result) {
  const int r = Tricksel_Loop();
  if (result) *result = r;
}
