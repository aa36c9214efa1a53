/*
 * Lets a player raise the current skater's stats and asks for confirmation before the changes
 * stand. Stats and cash live in the career progress record; CCashWindow keeps a copy of both from
 * the last Refresh, and the difference gives the points and money spent. CStatWindow drives it:
 * CommitBars takes the record as the new starting point, HandleInput compares and opens the
 * dialog, and a yes commits again. StatWindow_InitialRecord decides on each call whether free
 * points or money apply.
 */
#include "frontend/statwindow.h"

#include <cstdio>
#include <initializer_list>

#include "Pc/log.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "createskater/custominfo.h"
#include "modes/career.h"
#include "render/fontslots.h"
#include "render/image.h"
#include "skater/skatermanager.h"

namespace {

const char* const StatNames[STAT_COUNT] = {"Air",   "Hang time", "Ollie",    "Speed",   "Spin",
                                           "Landing", "Switch", "Rail bal", "Lip bal", "Manuals"};

// The pointer leads into the live progress record, so a write through it changes the skater's
// career at once. Null means that the row has no record, and the callers here test for it.
int8_t* Stats(int row) {
  SCharacterProgress* progress = Career_GetProgress(row);
  return progress ? progress->stats : nullptr;
}

int StatTotal(const int8_t* stats) {
  int total = 0;
  for (int i = 0; i < STAT_COUNT; i++) total += stats[i];
  return total;
}

int32_t Cash(int row) {
  const SCharacterProgress* progress = Career_GetProgress(row);
  return progress ? progress->moneyToSpend : 0;
}

// The screen has the font loaded already; loading it again would take a slot that nothing frees.
void CopyLoadedFont(CFont& to, const char* file) {
  CFont* loaded = FontTools_IsLoaded(file) ? FontTools_Find(file) : FontTools_Load(file);
  if (loaded) Menu_CopyFont(&to, loaded);
}

}  // namespace

int StatWindow_CurrentRow() { return GSkaterManager.GetCurrentSkater(); }

SCustomInfo* StatWindow_InitialRecord(int row) {
  // A row outside the roster ends here before its profile is read, and a profile without the flag
  // value 2 never reaches the custom slot lookup.
  if (row < 0 || row >= GSkaterProfileCount || !(GSkaterProfiles[row].flags & 2)) return nullptr;
  const int index = Get_Custom_Index(row);
  if (index < 0 || index >= CUSTOM_SLOTS) return nullptr;
  SCustomInfo* info = &GCustomInfo[index];
  return info->initialRevision ? info : nullptr;
}

// ---- CCashWindow ----

CCashWindow::CCashWindow(CFont* font, CFont* font2, int x, int y) : CScreenWindow(x, y) {
  QASSERT(font != nullptr, "No font");
  QASSERT(font2 != nullptr, "No font2");
  cashLabel = new CTextElement("Cash total", font, 13, 23);
  cash = new CMoneyElement(0, font2, 182, 23);
  nextLabel = new CTextElement("Next point", font, 13, 35);
  cost = new CMoneyElement(0, font2, 182, 35);
  pointsText = new CTextElement("TEMP", font2, 182, 35);
  for (CScreenElement* e : {static_cast<CScreenElement*>(cashLabel), static_cast<CScreenElement*>(cash),
                            static_cast<CScreenElement*>(nextLabel), static_cast<CScreenElement*>(cost),
                            static_cast<CScreenElement*>(pointsText)})
    AddElement(e);
  AddElement(new CSpriteElement("q9win6.bmp", 0, 0, -1, -1, 0, 0));
  Refresh(StatWindow_CurrentRow());
}

void CCashWindow::Refresh(int r) {
  row = r;
  // Without a progress record the remembered stats keep their old values, while the remembered
  // cash becomes 0.
  if (const int8_t* stats = Stats(r))
    for (int i = 0; i < STAT_COUNT; i++) rememberedStats[i] = stats[i];
  rememberedCash = Cash(r);
  UpdateDisplay();
}

void CCashWindow::UpdateDisplay() {
  const int r = StatWindow_CurrentRow();
  cash->SetAmount(Cash(r));
  // cost and pointsText stand at the same place, 182 by 35, so each branch hides one and shows the
  // other.
  if (const SCustomInfo* info = StatWindow_InitialRecord(r)) {
    cost->hidden = 1;
    pointsText->hidden = 0;
    nextLabel->SetText("Initial points left:");
    char text[16];
    snprintf(text, sizeof(text), "%d", info->pointsLeft);
    pointsText->SetText(text);
  } else {
    pointsText->hidden = 1;
    cost->hidden = 0;
    nextLabel->SetText("Next point");
    cost->SetAmount(Career_GetStatPointCost());
  }
}

bool CCashWindow::PointsChanged() {
  const int8_t* stats = Stats(StatWindow_CurrentRow());
  if (!stats) return false;
  const int now = StatTotal(stats), before = StatTotal(rememberedStats);
  QASSERT(now >= before, "points should not have decreased");
  return now != before;
}

// With 2 of the initial points used the text is "Use initial 2 points?&your 3 unused points will
// be lost."; with all 5 used only the first part remains, and with none it asks about leaving
// instead.
void CCashWindow::GetQuestion(char* out, int size) {
  const int r = StatWindow_CurrentRow();
  const int8_t* stats = Stats(r);
  const int n = stats ? StatTotal(stats) - StatTotal(rememberedStats) : 0;
  if (StatWindow_InitialRecord(r)) {
    char first[96];
    if (n > 0)
      snprintf(first, sizeof(first), "Use initial %d point%s?", n, n == 1 ? "" : "s");
    else
      snprintf(first, sizeof(first), "Are you sure you want to exit?");
    if (n != 5)
      snprintf(out, size, "%s&your %d unused point%s will be lost.", first, 5 - n, 5 - n == 1 ? "" : "s");
    else
      snprintf(out, size, "%s", first);
    return;
  }
  // A remembered 1000 with 700 in the record now gives "Spend $300": the money has already left
  // the record when the question is asked.
  snprintf(out, size, "Spend $%d on %d points?", rememberedCash - Cash(r), n);
}

// ---- CStatWindow ----

CStatWindow::CStatWindow(int x, int y) : CScreenWindow(x, y) {
  CopyLoadedFont(fonts[0], "q9menu1.fnt");
  CopyLoadedFont(fonts[1], "q9font3.fnt");
  CopyLoadedFont(fonts[2], "q9font1.fnt");
  dots = new CBmpImage("q9dots.bmp", 1, 0, 0);
  leftArrow = new CBmpImage("q9arrow6.bmp", 1, 0, 0);
  rightArrow = new CBmpImage("q9arrow7.bmp", 1, 0, 0);
  cashWindow = new CCashWindow(&fonts[0], &fonts[1], 301, 161);
  AddElement(cashWindow);
  BuildMenu();
}

CStatWindow::~CStatWindow() {
  delete dialog;
  delete menu;
  for (CSliderItem*& bar : bars) {
    delete bar;
    bar = nullptr;
  }
  delete continueItem;
  delete properties;
  delete dots;
  delete leftArrow;
  delete rightArrow;
  for (CFont& f : fonts) Menu_ReleaseFontCopy(&f);
}

void CStatWindow::BuildMenu() {
  properties = new CMenuProperties();
  properties->CopyFont(&fonts[0]);
  properties->font.SetRGB(255, 96, 32);
  properties->highlightedColour[0] = 255;
  properties->highlightedColour[1] = 96;
  properties->highlightedColour[2] = 32;
  menu = new CScrollMenu(42, 47, 239, 150, 0, 13, 3, 0);
  menu->separator = 1;
  const int8_t* stats = Stats(StatWindow_CurrentRow());
  for (int k = 0; k < STAT_COUNT; k++) {
    // The id k doubles as the stat index that CommitBars uses later; the Continue item's -1 falls
    // outside that range.
    bars[k] = new CSliderItem(k, StatNames[k], properties, dots, stats ? stats[k] : 0, leftArrow, rightArrow);
    bars[k]->selectable = 1;
    menu->AddItem(bars[k]);
  }
  char text[32];
  snprintf(text, sizeof(text), "         %s", "Continue");
  continueItem = new CTextItem(-1, text, properties);
  continueItem->selectable = 1;
  menu->AddItem(continueItem);
  menu->Layout();
  // Fixed places set after Layout: the bars step 13 down from 47, so the tenth starts at 47 + 117
  // = 164, above Continue at 190.
  for (int k = 0; k < STAT_COUNT; k++) bars[k]->SetPosition(42, 47 + 13 * k);
  continueItem->SetPosition(42 + 60, 190);
}

void CStatWindow::HighlightFirst() {
  if (menu) menu->HighlightFirst();
}

void CStatWindow::ResetStats() {
  const int row = StatWindow_CurrentRow();
  SCustomInfo* info = StatWindow_InitialRecord(row);
  QASSERT(info != nullptr, "Not initial revision");
  int8_t* stats = Stats(row);
  if (!info || !stats) return;
  // A style outside 0 to 2 falls back to the first table, which keeps the lookup in range.
  const int style = info->style >= 0 && info->style < 3 ? info->style : 0;
  for (int k = 0; k < STAT_COUNT; k++)
    stats[k] = static_cast<int8_t>(GSkaterProfiles[row].stats[k] + CustomStyleStatTables[style][k]);
  CommitBars();
}

void CStatWindow::CommitBars() {
  const int row = StatWindow_CurrentRow();
  if (const int8_t* stats = Stats(row))
    for (CSliderItem* bar : bars)
      if (bar && bar->id >= 0 && bar->id < STAT_COUNT) bar->SetValue(stats[bar->id]);
  // After this refresh the remembered and live stats agree, so PointsChanged is false until a stat
  // moves again.
  cashWindow->Refresh(row);
}

int CStatWindow::HandleInput() {
  if (dialog) {
    // An open dialog takes the input first: 0 means no answer yet, 1 accepts, and another answer
    // closes it and stays on the screen without committing.
    const int answer = dialog->HandleInput(Menu_GetDirection(0), -1);
    if (answer == 0) return 0;
    delete dialog;
    dialog = nullptr;
    if (answer != 1) return 0;
    CommitBars();
    // Clearing the mark ends the free points: from here StatWindow_InitialRecord gives null and
    // the next point is paid for with money.
    if (SCustomInfo* info = StatWindow_InitialRecord(StatWindow_CurrentRow())) info->initialRevision = 0;
    return dialogPurpose;
  }
  SPad& pad = Pads[0];
  int leaving = 0;
  if (pad.buttons[PAD_CROSS].pressed) {
    SFX_Play(145, 8192, 0);
    pad.buttons[PAD_CROSS].pressed = 0;
    // Cross on a bar moves one line down; on Continue, id -1, it leaves.
    if (menu->GetHighlightedId() != -1) {
      menu->HandleInput(MENU_DOWN);
      return 0;
    }
    QASSERT(dialog == nullptr, "There should be no dialog box");
    leaving = 1;
  } else if (pad.buttons[PAD_TRIANGLE].pressed) {
    SFX_Play(147, 8192, 0);
    pad.buttons[PAD_TRIANGLE].pressed = 0;
    leaving = 2;
  }
  if (!leaving) return 0;
  // An initial revision is asked about even with nothing spent, since leaving gives up the unused
  // points.
  if (cashWindow->PointsChanged() || StatWindow_InitialRecord(StatWindow_CurrentRow())) {
    char question[160];
    cashWindow->GetQuestion(question, sizeof(question));
    dialog = new CDialogBox(&fonts[2], question, 256, 120);
    dialogPurpose = leaving;
    return 0;
  }
  return leaving;
}

int CStatWindow::Update() {
  if (hidden) return 0;
  // While the dialog is open the bars stand still, so the figures in its question stay true.
  if (!dialog) {
    const SPad& pad = Pads[0];
    if (pad.buttons[PAD_UP].pressed || pad.buttons[PAD_DOWN].pressed) SFX_Play(144, 8192, 0);
    menu->HandleInput(Menu_GetDirection(0));
    menu->UpdateItems();
    cashWindow->UpdateDisplay();
  }
  return CScreenWindow::Update();
}

void CStatWindow::Draw(int x, int y) {
  if (hidden) return;
  if (dialog) dialog->Draw();
  menu->Draw();
  CScreenWindow::Draw(x, y);
}
