/*
 * Runs two screens for a pair of players: one picks the game, the other sets a handicap for each
 * player. Each run function loads the fonts, builds its screen, loops until there is an answer,
 * deletes the screen and only then unloads the fonts, because the screen's font copies share their
 * glyphs. The result is 0 for accept and -1 otherwise. The choices themselves stay in globals,
 * MultiselGameType and GCareerHandicap.
 */
#include "frontend/multisel.h"

#include <cstdio>

#include "Pc/log.h"
#include "Pc/sprite.h"
#include "core/fileio.h"
#include "core/package.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "core/util.h"
#include "modes/career.h"
#include "render/dbuffer.h"
#include "render/fontslots.h"
#include "render/image.h"
#include "skater/skatermanager.h"

// The id of the accepted menu item; backing out of the game select sets it to 2 again.
int32_t MultiselGameType = 2;

namespace {

constexpr int GAME_PRACTICE = 2;

// Accept (cross) or back (triangle) on either pad, each press cleared.
int AcceptOrBack() {
  // Pad 1 comes before pad 2, and cross before triangle on the same pad. The first press found
  // ends the search, so the others stay set for a later call.
  for (SPad& pad : Pads) {
    if (pad.buttons[PAD_CROSS].pressed) {
      pad.buttons[PAD_CROSS].pressed = 0;
      SFX_Play(145, 8192, 0);
      return SCREEN_ACCEPT;
    }
    if (pad.buttons[PAD_TRIANGLE].pressed) {
      pad.buttons[PAD_TRIANGLE].pressed = 0;
      SFX_Play(147, 8192, 0);
      return SCREEN_BACK;
    }
  }
  return SCREEN_STAY;
}

void CopyFont(CFont& to, const char* file, int hAlign, int vAlign, int r, int g, int b) {
  // If the font cannot be loaded, the target keeps its own glyph state and still takes the
  // alignment and colour below.
  if (CFont* loaded = FontTools_Load(file)) Menu_CopyFont(&to, loaded);
  to.hAlign = hAlign;
  to.vAlign = vAlign;
  to.SetRGB(r, g, b);
  to.doublePass = false;
}

// The prompts at y 220, sliding up from below the screen.
void AddPrompts(CScreenWindow* window, CFont* font, const char* const texts[3], const int xs[3]) {
  const char* const pictures[3] = {"q9prmpt4.bmp", "q9prmpt1.bmp", "q9prmpt2.bmp"};
  for (int i = 0; i < 3; i++) window->AddElement(new CButtonPrompt(pictures[i], texts[i], font, xs[i], 220, xs[i], 260));
}

void DrawBackground(D3DSprite* background) {
  QASSERT(background != nullptr, "No background");
  // Uses the main ordering table when there is no separate view table.
  if (background && pDoubleBuffer)
    background->Draw(pDoubleBuffer->ViewOT ? pDoubleBuffer->ViewOT : pDoubleBuffer->OT, 0, 0);
}

}  // namespace

// ---- Two-player game select ----

CMultiSelect::CMultiSelect() : CScreenWindow(0, 0) {
  // The screen's package, for its construction only (none in a data set without it).
  const bool package = pPREManager && FileIO_Exists("multisel.pre");
  // The flag is kept so that the unload at the end happens only if this load did.
  if (package) pPREManager->Load("multisel.pre", 0);
  background = ScreenTools_LoadSprite("q9bgd4.bmp");
  CopyFont(promptFont, "q9font2.fnt", 0, 3, 128, 128, 128);
  promptFont.spacing = 0;
  menu = new CMenu(0, 0, 512, 240, 1, 1, 3, 0);
  itemProperties = new CMenuProperties();
  titleProperties = new CMenuProperties();
  for (CMenuProperties* p : {itemProperties, titleProperties}) {
    if (CFont* loaded = FontTools_Load("mainf.fnt")) p->CopyFont(loaded);
    p->font.hAlign = 1;
    p->font.vAlign = 3;
    p->font.SetRGB(128, 128, 128);
    p->font.doublePass = false;
    p->font.scale = 3072;
    // Equal scales keep a line the same size when highlighted, so the colour and the cursors mark
    // it instead.
    p->highlightedScale = p->normalScale = 3072;
  }
  titleProperties->highlightedColour[0] = 145;
  titleProperties->highlightedColour[1] = 18;
  titleProperties->highlightedColour[2] = 15;
  items[itemCount++] = new CTitleItem(-1, "2 player games", titleProperties, 1);
  const struct {
    const char* text;
    int id;
  } games[] = {{"Trick attack", 5}, {"Graffiti", 8}, {"Horse", 7}, {"Tag", 9}, {"Free Skate", 4}};
  for (auto& g : games) {
    auto* item = new CTextItem(g.id, g.text, itemProperties);
    // Items start out not selectable, so each game has to be marked. Its id is what ends up in
    // MultiselGameType: accepting Horse stores 7.
    item->selectable = 1;
    items[itemCount++] = item;
  }
  for (int i = 0; i < itemCount; i++) menu->AddItem(items[i]);
  cursors[0] = new CBmpImage("q9arrow2.bmp", 1, 0, 0);
  cursors[1] = new CBmpImage("q9arrow1.bmp", 1, 0, 0);
  menu->SetCursors(cursors[0], cursors[1], 5);
  // Layout comes after the last AddItem, since centring depends on the whole list.
  menu->Layout();
  const char* const texts[3] = {"Select", "Accept", "Back"};
  const int xs[3] = {115, 228, 333};
  AddPrompts(this, &promptFont, texts, xs);
  if (package) pPREManager->Unload("multisel.pre");
}

CMultiSelect::~CMultiSelect() {
  delete menu;
  // CMenu does not delete its items, so the screen does. They go before the properties they point
  // to.
  for (CMenuItem*& item : items) {
    delete item;
    item = nullptr;
  }
  delete itemProperties;
  delete titleProperties;
  for (CBmpImage*& c : cursors) {
    delete c;
    c = nullptr;
  }
  delete background;
  Menu_ReleaseFontCopy(&promptFont);
}

int CMultiSelect::HandleInput() {
  // Once an answer is given, further presses on both pads are discarded, so the screen cannot
  // answer twice.
  if (done) {
    Pad_ClearPressed(&Pads[0]);
    Pad_ClearPressed(&Pads[1]);
    return SCREEN_STAY;
  }
  // Only the sound is played here. The presses must stay set, because Update takes them through
  // Menu_GetAnyDirection to move the highlight. The break gives one sound even when both pads
  // press.
  for (const SPad& pad : Pads)
    if (pad.buttons[PAD_UP].pressed || pad.buttons[PAD_DOWN].pressed) {
      SFX_Play(144, 8192, 0);
      break;
    }
  const int answer = AcceptOrBack();
  if (answer == SCREEN_ACCEPT) MultiselGameType = menu->GetHighlightedId();
  if (answer == SCREEN_BACK) MultiselGameType = GAME_PRACTICE;
  if (answer != SCREEN_STAY) done = 1;
  return answer;
}

int CMultiSelect::Update() {
  // Drawing comes first, so the menu appears as the previous call left it and a new direction
  // shows on the next one.
  menu->Draw();
  menu->HandleInput(Menu_GetAnyDirection());
  menu->UpdateItems();
  return CScreenWindow::Update();
}

void CMultiSelect::Draw(int x, int y) {
  CScreenWindow::Draw(x, y);
  DrawBackground(background);
}

void Multisel_Run(int, int* result) {
  FontTools_Load("mainf.fnt");
  FontTools_Load("q9font2.fnt");
  auto* screen = new CMultiSelect();
  const int32_t saved = ScreenTools_Enter(BackgroundColour);
  const int answer = ScreenTools_RunLoop(
      screen, [](CScreenWindow* s, void*) { return static_cast<CMultiSelect*>(s)->HandleInput(); }, nullptr);
  ScreenTools_Leave(saved);
  delete screen;
  FontTools_Unload("q9font2.fnt");
  FontTools_Unload("mainf.fnt");
  if (result) *result = answer == SCREEN_ACCEPT ? 0 : -1;
}

// ---- Handicap ----

CHandicapScreen::CHandicapScreen() : CScreenWindow(0, 0) {
  background = ScreenTools_LoadSprite("q9bgd4.bmp");
  CopyFont(fonts[0], "q9font2.fnt", 0, 3, 128, 128, 128);
  CopyFont(fonts[1], "q9font1.fnt", 1, 3, 145, 18, 15);
  fonts[1].spacing = 0;
  fonts[1].scale = 4096;
  CopyFont(fonts[2], "q9font1.fnt", 1, 3, 128, 128, 128);
  CopyFont(fonts[3], "q9font2.fnt", 1, 3, 128, 128, 128);
  fonts[3].scale = 4096;
  const char* const texts[3] = {"Change", "Accept", "Back"};
  const int xs[3] = {110, 226, 335};
  AddPrompts(this, &fonts[0], texts, xs);
  dots = new CBmpImage("q9dots.bmp", 1, 0, 0);
  for (int i = 0; i < 2; i++) {
    // Handicaps run from -5 to 5 and the bar from 0 to 10, hence the 5 added: -5 shows no dots, 0
    // shows five and 5 shows ten.
    bars[i] = new CDotsBar(dots, GCareerHandicap[i] + 5, 10);
    bars[i]->SetValues(GCareerHandicap[i] + 5, GCareerHandicap[i] + 5);
    // The middle of each player's half of the screen: 128 and 384.
    const int cx = 128 + 256 * i;
    const char* face = GSkaterManager.GetFaceBitmap(i);
    if (face && face[0]) AddElement(new CSpriteElement(face, cx, 80, -1, -1, 1, 1));
    AddElement(new CTextElement(i == 0 ? "Player 1" : "Player 2", &fonts[2], cx, 118, i == 0 ? -256 : 768, 118));
    char name[128] = {};
    GSkaterManager.GetSkaterName(i, name);
    // The limit of 240 is a little less than the 256 units of a half, which keeps the two names
    // apart.
    fonts[2].FitText(name, 240);
    if (name[0]) AddElement(new CTextElement(name, &fonts[2], cx, 132, i == 0 ? -256 : 768, 132));
  }
  AddElement(new CTextElement("Handicap", &fonts[1], 256, 80, 256, 0));
}

CHandicapScreen::~CHandicapScreen() {
  for (CDotsBar*& bar : bars) {
    delete bar;
    bar = nullptr;
  }
  // The bars share this picture without owning it, so it is deleted once, after them.
  delete dots;
  delete background;
  for (CFont& f : fonts) Menu_ReleaseFontCopy(&f);
}

int Handicap_HandleInput() {
  // Tested on every call, so losing the second pad while the screen is open ends it as a back.
  if (Pads[1].kind == 0) return SCREEN_BACK;  // no second pad
  return AcceptOrBack();
}

int CHandicapScreen::Update() {
  for (int i = 0; i < 2; i++) {
    // A reference to the global itself, so a change takes effect at once and remains even if the
    // players then go back.
    int32_t& h = GCareerHandicap[i];
    if (ScreenTools_TakePress(i, PAD_LEFT)) {
      h--;
      SFX_Play(144, 8192, 0);
    } else if (ScreenTools_TakePress(i, PAD_RIGHT)) {
      h++;
      SFX_Play(144, 8192, 0);
    }
    // The step is made first and limited afterwards: right at 5 gives 6, then 5 again, with the
    // sound still played.
    if (h < -5) h = -5;
    if (h > 5) h = 5;
    bars[i]->SetValues(h + 5, h + 5);
  }
  return CScreenWindow::Update();
}

void CHandicapScreen::Draw(int x, int y) {
  // Ten dots 12 apart take 120 units, so starting 60 left of the centres 128 and 384 gives 68 and
  // 324.
  bars[0]->DrawDots(68, 145);
  bars[1]->DrawDots(324, 145);
  CScreenWindow::Draw(x, y);
  DrawBackground(background);
  for (int i = 0; i < 2; i++) {
    const int h = GCareerHandicap[i];
    char first[32];
    const char* second = "to stats";
    if (h < 0) {
      // The word carries the sign, so the number is printed positive: -3 reads "subtract 3" above
      // "from stats".
      snprintf(first, sizeof(first), "subtract %d", -h);
      second = "from stats";
    } else if (h > 0) {
      snprintf(first, sizeof(first), "add %d", h);
    } else {
      snprintf(first, sizeof(first), "No change");
    }
    fonts[3].Print(128 + 256 * i, 165, first, 0);
    fonts[3].Print(128 + 256 * i, 176, second, 0);
  }
}

void Handicap_Run(int, int* result) {
  FontTools_Load("q9font1.fnt");
  FontTools_Load("q9font2.fnt");
  Util_StopScreenFlash();
  auto* screen = new CHandicapScreen();
  const int32_t saved = ScreenTools_Enter(BackgroundColour);
  const int answer = ScreenTools_RunLoop(screen, [](CScreenWindow*, void*) { return Handicap_HandleInput(); }, nullptr);
  ScreenTools_Leave(saved);
  // The screen releases its font copies here, so this has to come before the unloads below.
  delete screen;
  Log_Printf("Handicap[0]: %d\n", GCareerHandicap[0]);
  Log_Printf("Handicap[1]: %d\n", GCareerHandicap[1]);
  FontTools_Unload("q9font2.fnt");
  FontTools_Unload("q9font1.fnt");
  if (result) *result = answer == SCREEN_ACCEPT ? 0 : -1;
}
