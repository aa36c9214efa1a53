/*
 * Lets a player choose a deck and truck setting, and in career mode spend money on new decks.
 * EquipSel_Loop fills the GEquip globals before it builds the screen, since the constructors
 * already read them. Each frame HandleInput decides whether to leave, then Update sends directions
 * to the arrows or to an open dialog, handles accept and purchase, and passes the current deck to
 * the name window and logos. The dots and cash window read the same globals for themselves.
 * Ownership and money stay in the career progress record, so a purchase reaches the display
 * without any notification.
 */
#include "frontend/equipselect.h"

#include <cstdio>
#include <cstring>

#include "Pc/display.h"
#include "Pc/log.h"
#include "Pc/pcinput.h"
#include "Pc/psxlib.h"
#include "Pc/sprite.h"
#include "Pc/timer.h"
#include "Pc/winmain.h"
#include "core/fileio.h"
#include "core/gamemain.h"
#include "core/memory.h"
#include "core/package.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "core/spool.h"
#include "core/spoolmanager.h"
#include "core/spoolqueue.h"
#include "core/util.h"
#include "frontend/controls.h"
#include "frontend/menu.h"
#include "frontend/shell.h"
#include "modes/career.h"
#include "render/dbuffer.h"
#include "render/fontslots.h"
#include "render/image.h"
#include "render/palette.h"
#include "skater/skatermanager.h"

namespace {

// Null for a row outside the career characters, so callers must test the result before using it.
SCharacterProgress* Progress(int row) {
  if (row < 0 || row >= CAREER_CHARACTERS) return nullptr;
  return Career_GetProgress(row);
}

}  // namespace

// Ownership is one bit per deck in decksOwned. The bound of 32 keeps the shift within the mask; a
// bad set or deck simply counts as not owned.
bool Equip_OwnsDeck(int set, int deck) {
  const SCharacterProgress* progress = Progress(set);
  return progress && deck >= 0 && deck < 32 && (progress->decksOwned >> deck & 1) != 0;
}

int Equip_CountOwnedDecks(int row) {
  int n = 0;
  for (int d = 0; d < 20; d++) n += Equip_OwnsDeck(row, d);
  return n;
}

// The price depends on how many decks the row owns, not on which deck is wanted. A normal skater
// with 3 decks pays 750 for the next. For a custom skater the first 9 are left out of the sum:
// with 9 owned the price is 250 * 9 - 2250 = 0, with 10 it is 250.
int32_t Equip_DeckPrice(int row) {
  const int n = Equip_CountOwnedDecks(row);
  if (row >= 0 && row < NUM_SKATERS && (GSkaterProfiles[row].flags & SKATER_CUSTOM)) return n <= 8 ? 0 : 250 * n - 2250;
  return 250 * n;
}

bool Equip_IsOwnSet(int set) { return set == GEquipSkater; }

// The deck number plays no part because the price is the same for whichever deck comes next. It
// does not test whether the deck is already owned, so ask Equip_OwnsDeck first.
bool Equip_CanBuyDeck(int set, int deck) {
  (void)deck;
  const SCharacterProgress* progress = Progress(set);
  return Equip_IsOwnSet(set) && progress && progress->moneyToSpend >= Equip_DeckPrice(set);
}

// Does not check the balance; the caller must have passed Equip_CanBuyDeck before. A bad row or
// deck leaves the record untouched.
void Equip_BuyDeck(int row, int deck) {
  SCharacterProgress* progress = Progress(row);
  if (!progress || deck < 0 || deck >= 32) return;
  // The price has to be taken before the owned bit is set. Afterwards the count is one higher and
  // the charge would be 250 more.
  progress->moneyToSpend -= Equip_DeckPrice(row);
  progress->decksOwned |= 1u << deck;
}

// ---- The screen ----

// Kept by the shell; these stand in until its module provides them.
extern int ActivePlayer;

namespace {

constexpr int GAME_CAREER = 1;

int PlayerPad() { return GEquipPlayer == 1 ? 1 : 0; }

void Sound(int id) { SFX_Play(id, 8192, 0); }

// False means the font is neither loaded nor loadable and was not set up. Callers keep the answer
// so that they release just the copies they really made.
bool CopyFont(CFont& font, const char* file, int hAlign, int vAlign, int r, int g, int b) {
  if (!FontTools_Find(file) && !FontTools_Load(file)) return false;
  ScreenTools_SetUpFont(font, file, hAlign, vAlign, r, g, b, 4096);
  return true;
}

// Falls back to a single space, never null, so the result can go straight to width measuring and
// snprintf.
const char* DeckName(int set, int deck) {
  const SSkaterDeck* d = set >= 0 && set < NUM_SKATERS ? Skater_GetDeck(set, deck) : nullptr;
  return d && d->name ? d->name : " ";
}

}  // namespace

// Stat 3 ignores the row and deck and reads the current player's truck tightness, mapped to odd
// values: 0, 1, 2 become 1, 3, 5. For the deck ratings a missing deck gives 0.
int Equip_DeckStat(int stat, int row, int deck) {
  if (stat == 3) return GCareer.truckTightness[PlayerPad()] * 2 + 1;
  const SSkaterDeck* d = row >= 0 && row < NUM_SKATERS && deck >= 0 ? Skater_GetDeck(row, deck) : nullptr;
  if (!d) return 0;
  return stat == 0 ? d->weight : stat == 1 ? d->speed : d->durability;
}

// Stops at the first space, after 10 characters or when the buffer is full, whichever comes first.
// The output is terminated even for a bad row, provided size is above 0.
void Equip_FirstName(int row, char* out, int size) {
  if (size <= 0) return;
  out[0] = 0;
  if (row < 0 || row >= NUM_SKATERS) return;
  const char* name = GSkaterProfiles[row].name;
  int n = 0;
  while (n < 10 && n < size - 1 && name[n] && name[n] != ' ') {
    out[n] = name[n];
    n++;
  }
  out[n] = 0;
}

// ---- CEquipDots ----

CEquipDots::CEquipDots(int x, int y) : CScreenElement(x, y) {
  if (FileIO_Exists("q9dots2.bmp")) dots = new CBmpImage("q9dots2.bmp", 1, 0, 0);
  for (CDotsBar*& bar : bars) bar = new CDotsBar(dots, 0, 5);
}

// The four bars were built on the one shared image, so they go before it.
CEquipDots::~CEquipDots() {
  for (CDotsBar*& bar : bars) {
    delete bar;
    bar = nullptr;
  }
  delete dots;
}

// The owned count serves as a deck index, which treats decks as gained in order. With 3 owned, the
// base is deck 2, and pointing at an unowned deck of the skater's own set previews deck 3. The
// preview is never lower than the base, so a weaker rating shows no loss.
int CEquipDots::Update() {
  const int n = Equip_CountOwnedDecks(GEquipSkater);
  QASSERT(n > 0, "player must own at least one deck");
  const bool nextPurchase = !Equip_OwnsDeck(GEquipDeckSet, GEquipDeck) && Equip_IsOwnSet(GEquipDeckSet);
  for (int i = 0; i < 4; i++) {
    const int base = Equip_DeckStat(i, GEquipSkater, n > 0 ? n - 1 : 0);
    const int value = nextPurchase ? Equip_DeckStat(i, GEquipSkater, n) : base;
    bars[i]->SetValues(base, value < base ? base : value);
  }
  return CScreenElement::Update();
}

void CEquipDots::Draw(int x, int y) {
  if (hidden) return;
  for (int i = 0; i < 4; i++) bars[i]->DrawDots(x + currentX, y + currentY + 8 * i);
}

// ---- CEquipWindow ----

CEquipWindow::CEquipWindow(int x, int y, int startX, int startY) : CScreenWindow(x, y, startX, startY), homeX(x) {
  fontLoaded[0] = CopyFont(fonts[0], "q9menu1.fnt", 0, 0, 128, 128, 128);
  fontLoaded[1] = CopyFont(fonts[1], "q9font2.fnt", 0, 0, 128, 128, 128);
  AddElement(new CTextElement("cash", &fonts[0], 0, 12));
  cash = new CMoneyElement(0, &fonts[1], 84, 12);
  AddElement(cash);
  AddElement(new CTextElement("cost", &fonts[0], 0, 24));
  cost = new CMoneyElement(-1, &fonts[1], 84, 24);
  AddElement(cost);
  if (FileIO_Exists("q9win6.bmp")) AddElement(new CSpriteElement("q9win6.bmp", -20, -10, -20, -10, 0, 0));
  Show(GEquipCanBuy != 0);
}

// The text and money elements hold pointers to these fonts, so the children must go before the
// font copies are released.
CEquipWindow::~CEquipWindow() {
  DeleteChildren();
  for (int i = 0; i < 2; i++)
    if (fontLoaded[i]) Menu_ReleaseFontCopy(&fonts[i]);
}

// Only moves the target; -180 parks the window off the left edge, and homeX is the x it was
// constructed with.
void CEquipWindow::Show(bool show) {
  shown = show;
  targetX = show ? homeX : -180;
}

int CEquipWindow::Update() {
  const SCharacterProgress* progress = Progress(GEquipSkater);
  const int money = progress ? progress->moneyToSpend : 0;
  // The amounts are set again only when the deck or the balance changes. The -1 starting values
  // make the first update fill them in, and a purchase is noticed through the changed money.
  if (GEquipDeckSet != lastSet || GEquipDeck != lastDeck || money != lastMoney) {
    lastSet = GEquipDeckSet;
    lastDeck = GEquipDeck;
    lastMoney = money;
    cash->SetAmount(money);
    // Decks of another character's set cannot be bought here, so the cost is given as -1 instead
    // of a price.
    cost->SetAmount(Equip_IsOwnSet(GEquipDeckSet) ? Equip_DeckPrice(GEquipDeckSet) : -1);
  }
  return CScreenWindow::Update();
}

// ---- CDeckNameWindow ----

CDeckNameWindow::CDeckNameWindow(int x, int y) : CScreenWindow(x, y), homeX(x) {
  fontLoaded = CopyFont(font, "q9font1.fnt", 0, 3, 128, 128, 128);
  text = new CSlidingText(" ", &font, 1, -262, 0, -1, -1);
  AddElement(text);
}

CDeckNameWindow::~CDeckNameWindow() {
  DeleteChildren();
  if (fontLoaded) Menu_ReleaseFontCopy(&font);
}

// Call it every frame, not just on a change, because it also advances the slide and the window. A
// new deck sends the old line out to the left; once that arrives, the next call writes the new
// line and brings it back. If the choice changes again on the way out, the latest one is shown.
void CDeckNameWindow::SetDeck(int set, int deck) {
  if (set != wantedSet || deck != wantedDeck) {
    const int oldWidth = fontLoaded ? font.GetTextWidth(text->Text() ? text->Text() : " ") : 0;
    const int newWidth = fontLoaded ? font.GetTextWidth(DeckName(set, deck)) : 0;
    wantedSet = set;
    wantedDeck = deck;
    // The wider of the two names sets the distance. With widths 80 and 120 and the window at 61,
    // the target is -120 - 61 - 10 = -191.
    text->targetX = -(oldWidth > newWidth ? oldWidth : newWidth) - currentX - 10;
    state = SLIDING_OUT;
  }
  if (state == SHOW_NEXT) {
    shownSet = wantedSet;
    shownDeck = wantedDeck;
    text->targetX = 0;
    char line[64];
    const bool owned = Equip_OwnsDeck(shownSet, shownDeck);
    // This test comes first so that another character's unowned deck names its owner even in buy
    // mode. The skater's own unowned decks show their name when they can be bought, and otherwise
    // point to career mode.
    if (!Equip_IsOwnSet(shownSet) && !owned) {
      char first[16];
      Equip_FirstName(shownSet, first, sizeof(first));
      snprintf(line, sizeof(line), "unlock with %s", first);
    } else if (GEquipCanBuy || owned) {
      snprintf(line, sizeof(line), "%s", DeckName(shownSet, shownDeck));
    } else {
      snprintf(line, sizeof(line), "unlock in career mode");
    }
    text->SetText(line);
    state = NAME_SHOWN;
    currentX = targetX = homeX;
  } else if (state == SLIDING_OUT && text->currentX == text->targetX) {
    state = SHOW_NEXT;
  }
  CScreenWindow::Update();
}

// ---- CEquipSelect ----

CEquipSelect::CEquipSelect() : CScreenWindow(0, 0) {
  background = ScreenTools_LoadSprite("q9bgd5.bmp");
  fontLoaded[0] = CopyFont(promptFont, "q9font2.fnt", 0, 3, 128, 128, 128);
  fontLoaded[1] = CopyFont(dialogFont, "q9font1.fnt", 1, 3, 128, 128, 128);
  const struct {
    const char* picture;
    const char* text;
    int x, y;
  } rows[6] = {{"q9prmpt4.bmp", "Select", 7, 220},      {"q9prmpt5.bmp", "Sponsor ", 108, 220},
               {"q9prmpt0.bmp", "Set Trucks ", 211, 220}, {"q9prmpt1.bmp", "Accept", 343, 220},
               {"q9prmpt2.bmp", "Back", 439, 220},        {"q9prmpt0.bmp", "Set Decks  ", 211, 280}};
  // The sixth prompt starts at 280, below the visible area. It shares its x with "Set Trucks", and
  // circle swaps the two.
  for (int i = 0; i < 6; i++) {
    prompts[i] = new CButtonPrompt(rows[i].picture, rows[i].text, &promptFont, rows[i].x, rows[i].y, rows[i].x,
                                   i == 5 ? rows[i].y : 260);
    AddElement(prompts[i]);
  }
  dotsElement = new CEquipDots(146, 46);
  AddElement(dotsElement);
  nameWindow = new CDeckNameWindow(61, 36);
  AddElement(nameWindow);
  cashWindow = new CEquipWindow(75, 164, -180, 164);
  AddElement(cashWindow);
  arrows = new CEquipArrows(370, 112);
  AddElement(arrows);
  for (int row = 0; row < NUM_SKATERS; row++) {
    if (GSkaterProfiles[row].flags & (SKATER_CUSTOM | SKATER_NO_HIGHSCORE)) continue;
    const char* pic = GSkaterProfiles[row].decks[0].picture;
    // Characters 3 and 4 of the first deck's picture name pick the logo file, so a shorter name
    // cannot be used. A picture starting "abc07" would give q9logo07.bmp. Skipped rows keep a null
    // logo.
    if (!pic || strlen(pic) < 5) continue;
    char file[24];
    snprintf(file, sizeof(file), "q9logo%c%c.bmp", pic[3], pic[4]);
    if (!FileIO_Exists(file)) continue;
    logos[row] = new CSpriteElement(file, 800, 57, 800, 57, 1, 1);
    AddElement(logos[row]);
  }
}

// The dialog is not among the added elements and needs its own delete. The prompts, windows and
// logos go with DeleteChildren, before the fonts they use.
CEquipSelect::~CEquipSelect() {
  delete dialog;
  dialog = nullptr;
  DeleteChildren();
  delete background;
  for (int i = 0; i < 2; i++)
    if (fontLoaded[i]) Menu_ReleaseFontCopy(i == 0 ? &promptFont : &dialogFont);
}

// Sets result to 1 on each call and replaces it with -1 for back. An accept made in Update
// therefore ends the loop at the next call, with 1. Triangle is ignored while the dialog is open.
bool CEquipSelect::HandleInput() {
  result = 1;
  SPadButton& triangle = Pads[PlayerPad()].buttons[PAD_TRIANGLE];
  if (triangle.pressed && !dialogOpen) {
    triangle.pressed = 0;
    Sound(147);
    result = -1;
    done = 1;
  }
  return done != 0;
}

int CEquipSelect::Update() {
  const int pad = PlayerPad();
  SPad& p = Pads[pad];
  if (dialogOpen && dialog) {
    dialog->UpdateItems();
    const int answer = dialog->HandleInput(Menu_GetDirection(pad), pad);
    // Answer 1 is the purchase and 2 the refusal; 0 leaves the dialog open. Buying does not accept
    // the deck: the player has to press again, now with the deck owned.
    if (answer == 1) {
      Sound(145);
      arrows->UnlockDeck(GEquipDeckSet, GEquipDeck);
      Equip_BuyDeck(GEquipDeckSet, GEquipDeck);
    } else if (answer == 2) {
      Sound(147);
    }
    if (answer) {
      delete dialog;
      dialog = nullptr;
      dialogOpen = 0;
    }
  } else {
    static const int buttons[4][2] = {{PAD_LEFT, 2}, {PAD_RIGHT, 0}, {PAD_UP, 1}, {PAD_DOWN, 3}};
    for (const auto& b : buttons)
      if (ScreenTools_TakePress(pad, b[0])) arrows->HandleInput(b[1]);
  }

  if (ScreenTools_TakePress(pad, PAD_CIRCLE)) {
    // Panel 0 is the decks and 1 the trucks. The cash window slides away with the deck panel, but
    // stays hidden throughout when buying is off.
    activePanel = activePanel ? 0 : 1;
    const bool decks = activePanel == 0;
    prompts[1]->targetY = prompts[2]->targetY = decks ? 220 : 280;
    prompts[5]->targetY = decks ? 280 : 220;
    if (GEquipCanBuy) cashWindow->Show(decks);
    arrows->SetActivePanel(activePanel);
  }

  if (!dialogOpen && (p.buttons[PAD_CROSS].pressed || p.buttons[PAD_START].pressed)) {
    p.buttons[PAD_CROSS].pressed = p.buttons[PAD_START].pressed = 0;
    // An owned deck is stored and ends the screen, an affordable one asks first, and anything else
    // just plays a sound. For player 1 the memory bytes written are 1, 3 and 5.
    if (Equip_OwnsDeck(GEquipDeckSet, GEquipDeck)) {
      // The shell's memory: skaters, then decks, then deck sets, one byte per player.
      EquipMemory[pad] = static_cast<int8_t>(GEquipSkater);
      EquipMemory[2 + pad] = static_cast<int8_t>(GEquipDeck);
      EquipMemory[4 + pad] = static_cast<int8_t>(GEquipDeckSet);
      GCareer.deck[pad] = static_cast<int8_t>(GEquipDeck);
      GCareer.deckSet[pad] = static_cast<int8_t>(GEquipDeckSet);
      Sound(145);
      done = 1;
    } else if (GEquipCanBuy && Equip_CanBuyDeck(GEquipDeckSet, GEquipDeck)) {
      Sound(145);
      char line[48];
      snprintf(line, sizeof(line), "Spend $%d on deck?", Equip_DeckPrice(GEquipDeckSet));
      dialog = new CDialogBox(&dialogFont, line, 256, 120);
      dialogOpen = 1;
    } else {
      Sound(146);
    }
  }

  nameWindow->SetDeck(GEquipDeckSet, GEquipDeck);
  // The logo of the current deck set slides in to 462 while the others head for 800, beyond the
  // 512-wide screen.
  for (int row = 0; row < NUM_SKATERS; row++)
    if (logos[row]) logos[row]->targetX = row == GEquipDeckSet ? 462 : 800;
  return CScreenWindow::Update();
}

void CEquipSelect::Draw(int x, int y) {
  if (dialog) dialog->Draw();
  CScreenWindow::Draw(x, y);
  if (background && pDoubleBuffer) background->Draw(pDoubleBuffer->OT, 0, 0);
}

int EquipSel_Loop(int gameType, int player) {
  // The slot must be selected before the current skater is read from the manager.
  GSkaterManager.SetCurrentSlot(ActivePlayer);
  GEquipSkater = GSkaterManager.GetCurrentSkater();
  GEquipPlayer = player == 1 ? 1 : 0;
  Log_Printf("The player is %d\n", GEquipPlayer);
  GEquipDeckSet = GCareer.deckSet[GEquipPlayer];
  GEquipDeck = GCareer.deck[GEquipPlayer];
  GEquipCanBuy = gameType == GAME_CAREER;

  const int32_t saved = ScreenTools_EnterSettings();
  const SRect16 area = {512, 0, 512, 256};
  PsxLib_ClearImage(&area, 128, 0, 0);
  const char* const fontFiles[] = {"q9font2.fnt", "q9font1.fnt", "q9menu1.fnt"};
  for (const char* f : fontFiles) FontTools_Load(f);

  auto* screen = new CEquipSelect();
  // Drops presses left over from the previous screen, which could otherwise accept or cancel at
  // once.
  Pad_ClearPressed(&Pads[0]);
  Pad_ClearPressed(&Pads[1]);
  if (pPREManager) {
    pPREManager->Unload("equipsel.pre");
    pPREManager->Unload("eqlogos.pre");
  }
  screen->result = -1;
  Util_StopScreenFlash();
  for (int frame = 0;; frame++) {
    WINMAIN_PumpMessages();
    PcSys_UpdateTicksFromClock();
    D3DTIMER_UpdateFrameRate();
    FrontEnd2_UpdateMusic();
    // Leaving before the frame is begun keeps the begin and end calls paired; the soft reset check
    // sits after the end for the same reason.
    if (screen->HandleInput()) break;
    ScreenTools_BeginFrameAfterMessages(frame);
    screen->Update();
    screen->Draw(0, 0);
    ScreenTools_EndFrame();
    if (Front_CheckSoftReset()) {
      screen->result = -1;
      break;
    }
  }
  const int result = screen->result;
  Db_BeginFrame();
  BackgroundColour = saved;
  // The screen goes first, as its destructor still releases copies of the fonts unloaded next.
  delete screen;
  for (const char* f : fontFiles) FontTools_Unload(f);
  return result;
}

int EquipSel_Run(int gameType, int player) { return EquipSel_Loop(gameType, player); }
