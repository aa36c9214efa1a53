// The skater select screen.
#include "frontend/skatersel.h"

#include <cstdio>
#include <cstring>

#include "Pc/log.h"
#include "Pc/sprite.h"
#include "core/fileio.h"
#include "core/package.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "core/util.h"
#include "createskater/create.h"
#include "createskater/custominfo.h"
#include "frontend/menu.h"
#include "frontend/playerui.h"
#include "frontend/shell.h"
#include "frontend/skaterview.h"
#include "modes/career.h"
#include "render/dbuffer.h"
#include "render/fontslots.h"
#include "render/image.h"
#include "render/palette.h"
#include "render/rect.h"
#include "skater/skatermanager.h"

// Filled at the end of Playsel_Run from slots 0 and 1, after unavailable skaters have been
// replaced by row 0.
int ChosenSkaterIds[2] = {0, 0};

// Shell state this screen reads and sets; the shell gives the real ones.
__attribute__((weak)) int ShellScreen = 0;
// A one-time request: when set, the next CSkaterSelect opens on its menu instead of on browsing,
// and clears it.
__attribute__((weak)) int ShellReselectSkater = 0;
__attribute__((weak)) int ShellGameType = 0;
// In net mode only one player chooses here: Triangle leaves from browsing at once, and Continue
// does not pass on to another player.
__attribute__((weak)) bool NETGAME_IsNetMode() { return ShellGameType == 5 || ShellGameType == 8 || ShellGameType == 9; }

namespace {

constexpr int GAME_CAREER = 1, GAME_PRACTICE = 2, GAME_SINGLE = 3;
constexpr int SCREEN_LEVEL_SELECT = 2, SCREEN_EQUIPMENT_SELECT = 3, SCREEN_CREATE_APPEARANCE = 12,
              SCREEN_MULTI_HANDICAP = 19;
constexpr const char* kFonts[5] = {"q9font1.fnt", "q9font2.fnt", "q9font3.fnt", "q9bio.fnt", "q9tricks.fnt"};

// Any value other than 1 gives the first pad. That covers the 2 that ActivePlayer reaches when the
// second player continues.
SPad& ActivePad() { return Pads[ActivePlayer == 1 ? 1 : 0]; }

// Takes the press away as it reports it, so one press cannot be acted on twice, for example by
// browsing and then by the menu.
bool TakeActive(int button) {
  SPadButton& b = ActivePad().buttons[button];
  if (!b.pressed) return false;
  b.pressed = 0;
  return true;
}

void ClearBothPads() {
  Pad_ClearPressed(&Pads[0]);
  Pad_ClearPressed(&Pads[1]);
}

void CopyFont(CFont& to, const char* file, int r, int g, int b, int spacing) {
  if (CFont* loaded = FontTools_Load(file)) Menu_CopyFont(&to, loaded);
  to.hAlign = 0;
  to.vAlign = 3;
  to.SetRGB(r, g, b);
  to.scale = 4096;
  // 99 means keep the spacing the font came with, as the medal font does; 0 and -1 are real
  // values.
  if (spacing != 99) to.spacing = spacing;
  to.doublePass = false;
}

// The range test comes first, so a negative or too large row is simply unavailable and never
// indexes the table.
bool Available(int row) { return row >= 0 && row < NUM_SKATERS && GSkaterProfiles[row].available != 0; }

}  // namespace

// ---- Player label ----

CSkaterList::CSkaterList(CFont* labelFont, int x, int y, int startX, int startY)
    : CScreenWindow(x, y, startX, startY), font(labelFont) {
  // The text is a placeholder that Update replaces each frame. The window's element list and this
  // pointer share the one element.
  label = new CTextElement("DUMMY", font, 64, 6);
  AddElement(label);
  AddElement(new CTextElement("Choose skater", font, 26, 22));
}

int CSkaterList::Update() {
  QASSERT(ActivePlayer >= 0 && ActivePlayer < 8, "Invalid list count");
  char text[32];
  snprintf(text, sizeof text, "%s %d", "Player", ActivePlayer + 1);
  label->SetText(text);
  return CScreenWindow::Update();
}

// Puts the label back at x 512, the start position the select screen builds it with, so it comes
// in again for the next player.
void CSkaterList::Restart() {
  currentX = 512;
  arrived = 0;
}

// ---- Stat dots ----

CSelectDots::CSelectDots(int x, int y) : CScreenWindow(x, y) {
  // Not added as an element, because Draw places this one sprite ten times. Update, drawing and
  // deletion are therefore done by hand.
  dots = new CSpriteElement("q9dots.bmp", 0, 0, 0, 0, 0, 0);
}

CSelectDots::~CSelectDots() {
  QASSERT(dots != nullptr, "Could not delete mpDots");
  delete dots;
  dots = nullptr;
}

int CSelectDots::Update() {
  if (!hidden && dots) dots->Update();
  return CScreenWindow::Update();
}

void CSelectDots::Draw(int px, int py) {
  if (hidden || !dots) return;
  const SCharacterProgress* progress = Career_GetProgress(GSkaterManager.GetCurrentSkater());
  for (int i = 0; i < 10; i++) {
    int stat = progress ? progress->stats[i] : 0;
    if (stat < 0) stat = 0;
    Gfx_AddDrawArea(0, 0, 512, 240, 0);
    dots->Draw(GetX() + px, GetY() + py + 8 * i);
    // What is added later is drawn earlier, so this area, added after the sprite, is the one that
    // clips it, and the full area added before it takes the clip off again. Each stat point
    // uncovers 12 pixels: a stat of 7 shows 84. Missing progress counts as 0.
    Gfx_AddDrawArea(GetX() + px, 0, 12 * stat, 240, 0);
  }
  Gfx_AddDrawArea(0, 0, 512, 240, 0);
}

// ---- Biography ----

CBioScroll::CBioScroll(int x, int y, int startX, int startY) : CScreenWindow(x, y, startX, startY) {
  scrollBar = new CSpriteElement("q9scroll.bmp", 2, 16, 2, 16, 0, 0);
  AddElement(scrollBar);
  AddElement(new CSpriteElement("q9win3.bmp", 0, 0, 0, 0, 0, 0));
  if (CFont* loaded = FontTools_Load("q9bio.fnt")) Menu_CopyFont(&font, loaded);
  font.hAlign = 0;
  font.vAlign = 3;
  font.SetRGB(255, 255, 255);
  font.scale = 4096;
  font.doublePass = false;
}

CBioScroll::~CBioScroll() {
  // The lines point at this object's font and are not child elements, so they go here, before the
  // font copy is released.
  ClearLines();
  Menu_ReleaseFontCopy(&font);
}

void CBioScroll::ClearLines() {
  for (CTextElement*& line : lines) {
    delete line;
    line = nullptr;
  }
  lineCount = 0;
}

// Rebuilds the text for a row and so also resets the scrolling. The biography is a list ended by a
// null pointer; a row out of range or without one leaves no lines and hides the bar.
void CBioScroll::SetRow(int newRow) {
  ClearLines();
  int y = 20;
  if (newRow >= 0 && newRow < NUM_SKATERS && GSkaterProfiles[newRow].biography) {
    for (const char* const* entry = GSkaterProfiles[newRow].biography; *entry; entry++, y += 10) {
      // An empty entry makes no element, but the loop still adds its 10 pixels, which leaves a gap
      // between paragraphs. Lines beyond BIO_MAX_LINES are dropped in the same way and still count
      // in the height.
      if (!(*entry)[0]) continue;
      if (lineCount >= BIO_MAX_LINES) {
        QASSERT(0, "Too many lines of text");
        continue;
      }
      lines[lineCount++] = new CTextElement(*entry, &font, 23, y);
    }
  }
  // Twelve entries end at y 140, giving 53 and a visible bar. Six end at 80, so the bar is hidden,
  // and the last line at 70 is already above the scroll limit of 72.
  totalHeight = y - 87;
  scrollBar->hidden = y <= 87;
  row = newRow;
}

int CBioScroll::Update() {
  const SPadButton* buttons = ActivePad().buttons;
  // Held buttons move the text one pixel per update. All lines move together, so their spacing
  // stays; scrolling stops when the last line reaches 72 or the first is back at 20.
  if (buttons[PAD_DOWN].held && lineCount > 0 && lines[lineCount - 1]->targetY > 72) {
    for (int i = 0; i < lineCount; i++) lines[i]->targetY--;
  } else if (buttons[PAD_UP].held && lineCount > 0 && lines[0]->targetY < 20) {
    for (int i = 0; i < lineCount; i++) lines[i]->targetY++;
  }
  const int current = GSkaterManager.GetCurrentSkater();
  // A change of skater is noticed here by comparison, so browsing does not have to tell this
  // window.
  if (current != row) SetRow(current);
  // Maps the scrolled distance to 49 pixels of bar travel. With twelve entries the last line goes
  // from 130 to 72, which is 58 steps and equals totalHeight + 5, so the bar runs from 16 to 65.
  // The divisor is y - 82 and y moves in tens from 20, so it cannot be zero; keep that in mind
  // when changing the start or the line step.
  if (lineCount > 0) scrollBar->targetY = (20 - lines[0]->targetY) * 49 / (totalHeight + 5) + 16;
  MouseHit();
  for (int i = 0; i < lineCount; i++) lines[i]->Update();
  return CScreenWindow::Update();
}

void CBioScroll::Draw(int px, int py) {
  if (hidden) return;
  const int x = GetX() + px, y = GetY() + py;
  Gfx_AddDrawArea(0, 0, 512, 240, 0);
  for (int i = 0; i < lineCount; i++) lines[i]->Draw(x, y);
  // Added after the lines and so in force when they are drawn, it cuts them to the text window.
  // The frame and the bar are added later still, so they are drawn before it applies and stay
  // whole.
  Gfx_AddDrawArea(x + 23, y + 10, 165, 67, 0);
  CScreenWindow::Draw(px, py);
}

// ---- Menu ----

CSelectMenu::CSelectMenu(int twoPlayer, int gameType, CFont* font, int x, int y) : CScreenWindow(x, y) {
  menu = new CMenu(x, y, 256, 120, 1, 1, gameType == GAME_CAREER ? 2 : 3, 0);
  properties = new CMenuProperties();
  if (font) properties->CopyFont(font);
  properties->font.SetRGB(128, 128, 128);
  properties->font.scale = 4096;
  properties->highlightedScale = 5120;
  properties->normalScale = 4096;
  auto add = [&](int id, const char* text) {
    auto* item = new CTextItem(id, text, properties);
    // Only Continue can be selected; the other entries are shown but not reachable. HandleMenu
    // relies on this and acts on no other id.
    item->selectable = id == 1;
    items[itemCount++] = item;
    menu->AddItem(item);
  };
  add(1, "Continue");
  // Must stay the second entry, because UpdateStyleText rewrites items[1].
  add(2, "Appearance");
  if (gameType == GAME_CAREER) {
    add(3, "Buy stats");
    add(4, "Buy tricks");
  } else if (!twoPlayer) {
    add(4, "Edit tricks");
  }
  add(5, "Skate shop");
  cursors[0] = new CBmpImage("q9arrow9.bmp", 1, 0, 0);
  cursors[1] = new CBmpImage("q9arrow8.bmp", 1, 0, 0);
  menu->SetCursors(cursors[0], cursors[1], 5);
  menu->Layout();
}

CSelectMenu::~CSelectMenu() {
  delete menu;
  // The items are held in this array as well as in the menu, and are deleted here after the menu.
  // The properties they were built with go last.
  for (int i = 0; i < itemCount; i++) delete items[i];
  itemCount = 0;
  delete properties;
  for (CBmpImage*& c : cursors) {
    delete c;
    c = nullptr;
  }
}

void CSelectMenu::UpdateStyleText() {
  QASSERT(itemCount > 1 && items[1], "No item");
  if (itemCount < 2 || !items[1]) return;
  if (SkaterView_IsCustomRow(GSkaterManager.GetCurrentSkater())) {
    items[1]->SetText("Appearance");
  } else {
    char text[32];
    // Costume 0 reads "Style A", costume 1 "Style B". A created skater has no lettered style and
    // shows "Appearance" instead.
    snprintf(text, sizeof text, "%s %c", "Style", 'A' + GSkaterManager.GetCurrentCostume());
    items[1]->SetText(text);
  }
}

// The menu takes its input while being drawn, so a hidden menu does not react. The choice is left
// in chosen for HandleMenu to read in a later UpdateSelect.
void CSelectMenu::Draw(int x, int y) {
  if (hidden) return;
  UpdateStyleText();
  const SPadButton* buttons = ActivePad().buttons;
  if (buttons[PAD_UP].pressed || buttons[PAD_DOWN].pressed) SFX_Play(144, 8192, 0);
  menu->Layout();
  menu->Draw();
  menu->HandleInput(Menu_GetDirection(ActivePlayer));
  menu->UpdateItems();
  // Cleared on each visible draw, so a choice does not linger. This also wipes the Continue of the
  // previous player once the menu is shown to the next.
  chosen = 0;
  if (TakeActive(PAD_CROSS)) {
    SFX_Play(145, 8192, 0);
    chosen = menu->GetHighlightedId();
  }
  CScreenWindow::Draw(x, y);
}

// ---- The screen ----

CSkaterSelect::CSkaterSelect(int type) : CScreenWindow(0, 0) {
  gameType = type;
  Create_AbortSpool();
  // Every type outside the three single-player ones counts as two-player, including those for
  // which players becomes 0 below.
  twoPlayer = type != GAME_CAREER && type != GAME_PRACTICE && type != GAME_SINGLE;
  state = 0;
  if (ShellReselectSkater) {
    ShellReselectSkater = 0;
    state = 1;
  }
  // A created skater can be picked only if its slot is in use, so this is read afresh for each
  // visit. The mask keeps the index between 0 and 3.
  for (int r = 0; r < NUM_SKATERS; r++)
    if (GSkaterProfiles[r].flags & SKATER_CUSTOM) GSkaterProfiles[r].available = GCustomInfo[Get_Custom_Index(r) & 3].used;

  CopyFont(promptFont, "q9font2.fnt", 128, 128, 128, 0);
  CopyFont(nameFont, "q9font1.fnt", 128, 128, 128, -1);
  CopyFont(medalFont, "q9font3.fnt", 128, 128, 128, 99);
  background = ScreenTools_LoadSprite("q9bgd1.bmp");

  const struct {
    const char* picture;
    int x, y;
  } prompt[6] = {{"kzoSelectA.bmp", 140, 220}, {"kzoBlank.bmp", 103, 999}, {"KzoRotate.bmp", 308, 220},
                 {"kzoBlank.bmp", 261, 999},   {"kzoAccept.bmp", 420, 220}, {"kzoBack.bmp", 50, 220}};
  // Each prompt starts at y 260, below the 240-line picture. Draw overrides the height of the
  // first four each frame, so their 999 never lasts; the last two keep 220 and stay in place in
  // both states.
  for (int i = 0; i < 6; i++) {
    prompts[i] = new CButtonPrompt(prompt[i].picture, " ", &promptFont, prompt[i].x, prompt[i].y, prompt[i].x, 260);
    AddElement(prompts[i]);
  }
  name = new CTextElement("SKATER NAME HERE", &nameFont, 66, 35);
  dots = new CSelectDots(154, 45);

  GSkaterManager.SetCurrentSlot(ActivePlayer);
  GSkaterManager.ClearLoadedSkater();
  Log_Printf("Editing this skater %d\n", ActivePlayer);

  if (twoPlayer) {
    playerLabel = new CSkaterList(&nameFont, 270, 163, 512, 163);
    // With 0 here Continue ends the screen after the first player, just as 1 would, since
    // ActivePlayer is already 1 when compared.
    players = (type == 4 || type == 5 || type == 7 || type == 8 || type == 9) ? 2 : 0;
  } else if (type != GAME_PRACTICE && type != GAME_SINGLE) {
    medals = new CMedalElement(&medalFont, 244, 144, 512, 144);
    players = 1;
  } else {
    players = 1;
  }
  bio = new CBioScroll(65, 127, -512, 127);
  selectMenu = new CSelectMenu(twoPlayer, type, &nameFont, 25, 108);

  AddElement(name);
  AddElement(dots);
  if (playerLabel) AddElement(playerLabel);
  if (medals) AddElement(medals);
  AddElement(bio);
  AddElement(selectMenu);
  const bool wide = type == GAME_PRACTICE || type == GAME_SINGLE;
  view = new CSkaterView(wide, &promptFont, 340, 16, 340, -200);
  AddElement(view);
  view->Refresh();
  view->row = GSkaterManager.GetCurrentSkater();
  if (state == 1 && selectMenu->menu) selectMenu->menu->Highlight(1);
}

CSkaterSelect::~CSkaterSelect() {
  // The children go with the window; the fonts they share go after them.
  DeleteChildren();
  delete background;
  background = nullptr;
  Menu_ReleaseFontCopy(&promptFont);
  Menu_ReleaseFontCopy(&nameFont);
  Menu_ReleaseFontCopy(&medalFont);
}

// Expects ActivePlayer to be changed already, and selects that player's slot first because the
// calls after it read the current skater. Used both for going on to the next player and for
// stepping back.
void CSkaterSelect::StartPlayer() {
  GSkaterManager.SetCurrentSlot(ActivePlayer);
  GSkaterManager.ClearLoadedSkater();
  if (playerLabel) playerLabel->Restart();
  view->Refresh();
  view->row = GSkaterManager.GetCurrentSkater();
}

// Handles one press per call and answers 0 to stay, 1 to open the menu, 2 to leave. Left wins when
// both directions are pressed.
int CSkaterSelect::HandleBrowse() {
  SPad& pad = ActivePad();
  if (pad.buttons[PAD_LEFT].pressed || pad.buttons[PAD_RIGHT].pressed) {
    const int direction = pad.buttons[PAD_LEFT].pressed ? -1 : 1;
    SFX_Play(144, 8192, 0);
    pad.buttons[direction < 0 ? PAD_LEFT : PAD_RIGHT].pressed = 0;
    view->StepSkater(direction);
    view->Refresh();
    return 0;
  }
  if (TakeActive(PAD_CROSS)) {
    if (Available(GSkaterManager.GetCurrentSkater())) {
      SFX_Play(145, 8192, 0);
      return 1;
    }
    SFX_Play(146, 8192, 0);
    return 0;
  }
  if (pad.buttons[PAD_TRIANGLE].pressed) {
    pad.buttons[PAD_TRIANGLE].pressed = 0;
    SFX_Play(147, 8192, 0);
    if (!twoPlayer || NETGAME_IsNetMode()) return 2;
    // Triangle steps back a player: from 1 to 0 the first player chooses again, while from 0 it
    // would become -1, so it is set back to 0 and the screen ends.
    ActivePlayer--;
    if (ActivePlayer < 0) {
      ActivePlayer = 0;
      return 2;
    }
    StartPlayer();
    return 0;
  }
  // Reached only when nothing was handled, it drops all other presses on both pads so they do not
  // act later.
  ClearBothPads();
  return 0;
}

// Answers 0 to stay, 1 to finish, 2 to return to browsing. The last serves both Triangle and the
// change to the next player, since either way someone browses again.
int CSkaterSelect::HandleMenu() {
  switch (selectMenu->chosen) {
    case 0:
      if (TakeActive(PAD_TRIANGLE)) {
        SFX_Play(147, 8192, 0);
        return 2;
      }
      ClearBothPads();
      return 0;
    case 1: {
      const bool net = NETGAME_IsNetMode();
      // With two players the first Continue gives 1, which is below players, and the second player
      // starts. The next gives 2 and ends the screen; Playsel_Run brings ActivePlayer back into
      // range.
      if (!net) ActivePlayer++;
      if (!net && ActivePlayer < players) {
        StartPlayer();
        return 2;
      }
      ShellScreen = twoPlayer ? SCREEN_MULTI_HANDICAP : SCREEN_LEVEL_SELECT;
      return 1;
    }
    default:
      return 0;
  }
}

int CSkaterSelect::UpdateSelect() {
  const SPadButton* buttons = ActivePad().buttons;
  // Turning works in both states. With both buttons held the two steps cancel out.
  if (buttons[PAD_CIRCLE].held) view->Rotate(-30);
  if (buttons[PAD_SQUARE].held) view->Rotate(30);
  switch (state) {
    case 0: {
      const int answer = HandleBrowse();
      if (answer == 1) {
        selectMenu->menu->Highlight(1);
        state = 1;
      } else if (answer == 2) {
        return 2;
      }
      return 0;
    }
    case 1: {
      const int answer = HandleMenu();
      if (answer == 1) return 1;
      if (answer == 2) state = 0;
      return 0;
    }
    default:
      QASSERT(0, "Unrecognized state %d", state);
      return 0;
  }
}

int CSkaterSelect::Update() {
  GSkaterManager.SetCurrentSlot(ActivePlayer);
  // Keeps the shown skater selectable: a slot holding an unavailable row falls back to row 0.
  if (!Available(GSkaterManager.GetCurrentSkater())) GSkaterManager.SelectSkater(0);
  char text[64];
  GSkaterManager.GetSkaterName(GSkaterManager.mCurrent, text);
  // Ends the string even when the name fills the whole buffer.
  text[63] = 0;
  nameFont.FitText(text, 230);
  name->SetText(text);
  view->SpoolStep();
  CScreenWindow::Update();
  return 0;
}

void CSkaterSelect::ShowPrompts(bool show) {
  for (CButtonPrompt* p : prompts)
    if (p) p->hidden = !show;
}

void CSkaterSelect::Draw(int x, int y) {
  QASSERT(bio != nullptr, "No bio screen element");
  QASSERT(selectMenu != nullptr, "No menu screen element");
  QASSERT(view != nullptr, "no skater screen element");
  QASSERT(dots != nullptr, "no stats screen element");
  QASSERT(name != nullptr, "no name element");
  // Everything that depends on the state is hidden first, then each case shows its own part, so
  // nothing of the other state remains. The medals and the skater view are left alone and show in
  // both.
  bio->hidden = selectMenu->hidden = dots->hidden = name->hidden = 1;
  ShowPrompts(false);
  for (int i : {0, 1, 2, 3}) prompts[i]->targetY = 260;
  if (playerLabel) playerLabel->hidden = 1;
  switch (state) {
    case 0:
      bio->hidden = dots->hidden = name->hidden = 0;
      if (playerLabel) playerLabel->hidden = 0;
      ShowPrompts(true);
      for (int i : {0, 1, 2, 3}) prompts[i]->targetY = 220;
      break;
    case 1:
      selectMenu->hidden = dots->hidden = name->hidden = 0;
      ShowPrompts(true);
      // In the menu only the rotate pair comes up. The select pair keeps 260 and stays below the
      // picture, as left and right do not change the skater here.
      for (int i : {2, 3}) prompts[i]->targetY = 220;
      break;
    default:
      QASSERT(0, "Unrecognized state %d\n", state);
      break;
  }
  CScreenWindow::Draw(x, y);
  QASSERT(background != nullptr, "No background");
  if (background && pDoubleBuffer)
    background->Draw(pDoubleBuffer->ViewOT ? pDoubleBuffer->ViewOT : pDoubleBuffer->OT, 0, 0);
}

// ---- The run function ----

void Playsel_Run(int gameType, int* result) {
  Pal_Shutdown();
  Pal_Init(256, 96);
  if (pPREManager && !pPREManager->IsLoaded("player.pre")) {
    Log_Printf("loading pre file manually\n");
    pPREManager->Load("player.pre", 1);
    Log_Printf("loaded pre\n");
  }
  const int32_t saved = ScreenTools_Enter(0);
  for (const char* f : kFonts) FontTools_Load(f);
  auto* screen = new CSkaterSelect(gameType);
  // Drops the press that opened the screen, so it is not taken as the first choice.
  ClearBothPads();
  Util_StopScreenFlash();
  const int answer = ScreenTools_RunLoop(
      screen, [](CScreenWindow* s, void*) { return static_cast<CSkaterSelect*>(s)->UpdateSelect(); }, nullptr);
  const bool back = answer == SCREEN_BACK;
  // Stops spooling before the screen and its view, which steps it each frame, are deleted.
  Create_AbortSpool();
  ScreenTools_Leave(saved);
  delete screen;
  if (!back) Util_StartScreenFlash(236, 1);
  // The fonts go only after the screen that was using them.
  for (const char* f : kFonts) FontTools_Unload(f);

  // Checks every slot, not just the two players', so the profile lookups below get a valid row.
  for (int slot = 0; slot < NUM_SKATER_SLOTS; slot++)
    if (!Available(GSkaterManager.GetSkater(slot))) GSkaterManager.SetSkater(slot, 0);
  for (int slot = 0; slot < 2; slot++) {
    ChosenSkaterIds[slot] = GSkaterManager.GetSkater(slot);
    Log_Printf("Multiplayer %d: %s %d\n", slot, GSkaterProfiles[ChosenSkaterIds[slot]].name,
               GSkaterManager.IsLoadedSkater(slot) ? 1 : 0);
  }
  GSkaterManager.EndSelection();
  // The equipment and appearance screens keep ActivePlayer, as they go on with the same player.
  // Any other target starts again from player 0, and the level select also drops the loaded
  // skaters.
  if (ShellScreen == SCREEN_LEVEL_SELECT) {
    Clear_Loaded_Skaters();
    ActivePlayer = 0;
  } else if (ShellScreen != SCREEN_EQUIPMENT_SELECT && ShellScreen != SCREEN_CREATE_APPEARANCE) {
    ActivePlayer = 0;
  }
  // The current slot must follow ActivePlayer, which may just have been reset.
  GSkaterManager.SetCurrentSlot(ActivePlayer);
  Pal_Shutdown();
  Pal_Init(256, 80);
  GCareerHandicap[0] = GCareerHandicap[1] = 0;
  // Gives -1 for back and 0 for going on; callers that do not need the answer may pass null.
  if (result) *result = back ? -1 : 0;
}
