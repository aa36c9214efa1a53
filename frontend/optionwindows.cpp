/*
 * Supplies the sub-windows of the options screen, with the input, menu and level-choice helpers
 * they share and weak default services. A window builds its items in its constructor, runs its
 * menu from Draw, and those with a HandleInput answer 0 to stay, 1 when done and 2 for back; the
 * owner then deletes it. The gap and high score windows change wantedLevel in Draw, and the next
 * Update refills them because it differs from shownLevel. Sound levels write the game's settings
 * as they change, player controls write theirs on destruction, and the cheat list waits for
 * ApplyStates. Cursor pictures passed in still belong to the caller.
 */
#include "frontend/optionwindows.h"

#include <cstdio>
#include <cstring>

#include "Pc/log.h"
#include "Pc/timer.h"
#include "core/music.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "core/spoolmanager.h"
#include "frontend/gamefmv.h"
#include "frontend/leveltable.h"
#include "frontend/playerui.h"
#include "frontend/shell.h"
#include "modes/career.h"
#include "parkeditor/editorglobal.h"
#include "render/font.h"
#include "render/image.h"
#include "render/services.h"
#include "skater/skatermanager.h"

// ---- Career and cheat services used here. The career rules and the cheat table supply the
// real ones; these keep the options working on their own. ----

bool Career_IsGapInLevel(int gap);
bool Career_GotGap(int gap);
bool Career_GotGoldMedal(const SCharacterProgress* progress);
bool Career_IsCleared(int row);
bool Career_IsLevelOpen(int level, int gameType);
bool Career_IsCheatUnlocked(int cheat);
const char* Career_GetCheatName(int cheat);
int Career_GetCheatKind(int cheat);

// Works on GLevel, not on a level passed in. The walk from record 0 makes sure the gap lies before
// the end of the table. The id without its multiples of 10000 must fall in the level's range: id
// 20103 gives key 103, which fits a range of 100 to 199. Negative ids, headings among them, are in
// no level.
__attribute__((weak)) bool Career_IsGapInLevel(int gap) {
  const SGapRecord* table = Options_GapTable();
  const SLevelInfo* row = LevelTable_Row(GLevel);
  if (!table || !row || gap < 0) return false;
  for (int i = 0; i <= gap; i++)
    if (table[i].id == -1 || table[i].flags == 0) return false;
  const int id = table[gap].id;
  if (id < 0) return false;
  const int key = id % 10000;
  return key >= row->gapRange[0] && key <= row->gapRange[1];
}
// One bit per gap in 32-bit words, for the level in GLevel: gap 37 is bit 5 of word 1. Three words
// make the limit of 96.
__attribute__((weak)) bool Career_GotGap(int gap) {
  if (GLevel < 0 || GLevel >= CAREER_LEVELS || gap < 0 || gap >= 96) return false;
  return (GCareer.gapBits[GLevel][gap >> 5] >> (gap & 31)) & 1;
}
// No progress record counts as no medal.
__attribute__((weak)) bool Career_GotGoldMedal(const SCharacterProgress* progress) {
  return progress && (progress->goals[0] & CAREER_GOLD) != 0;
}
__attribute__((weak)) bool Career_IsCleared(int row) {
  const SCharacterProgress* p = Career_GetProgress(row);
  return p && (p->goals[0] & CAREER_LEVEL_DONE) != 0;
}
__attribute__((weak)) bool Career_IsLevelOpen(int level, int) {
  return level >= -1 && level < LEVEL_TABLE_ROWS;
}
__attribute__((weak)) bool Career_IsCheatUnlocked(int cheat) {
  return cheat >= 0 && cheat < CAREER_CHEATS && GCareer.cheats[cheat].unlocked != 0;
}
// An unknown cheat gives an empty string and not null, so the result can go straight into a
// format.
__attribute__((weak)) const char* Career_GetCheatName(int cheat) {
  static const char* const names[CAREER_CHEATS] = {
      "Hidden skater 1", "Hidden skater 2", "Hidden skater 3", "Kid mode",  "Perfect balance",
      "Always special",  "Stats 13",        "Slow motion",     "Weight",    "Wireframe",
      "Matrix mode",     "Big head",        "Sim mode",        "Gouraud",   "Moon physics",
      "Disco mode",      "Level flip"};
  return cheat >= 0 && cheat < CAREER_CHEATS ? names[cheat] : "";
}
// The kind decides the row in CCheatMenu: 0 is plain text, 1 an On/Off choice, 2 a number. An id
// outside the table also answers 1, so callers must rule out the Back row's -1 themselves.
__attribute__((weak)) int Career_GetCheatKind(int cheat) {
  if (cheat >= 0 && cheat <= 2) return 0;
  return cheat == 8 ? 2 : 1;
}

// ---- Shell and memory-card services ----

__attribute__((weak)) int ShellMusicTarget = 0x4000;
__attribute__((weak)) int ShellMusicVolume = 0x4000;
__attribute__((weak)) void FrontEnd2_StartMusic() {}


// ---- Shared helpers ----

void Options_PlaySound(int id) { SFX_Play(id, 8192, 0); }

// Leaves the presses set, so several callers can see the same one in a frame.
bool Options_AnyPressed(int button) {
  return Pads[0].buttons[button].pressed != 0 || Pads[1].buttons[button].pressed != 0;
}

// Clears the button on both pads, whichever was pressed. A press therefore acts once: a second
// call for the same button finds nothing until a new press comes.
bool Options_TakeAnyPress(int button) {
  if (!Options_AnyPressed(button)) return false;
  Pads[0].buttons[button].pressed = 0;
  Pads[1].buttons[button].pressed = 0;
  return true;
}

namespace {

// A properties record from the base font: alignment, colour 128 and the font and item scales.
void SetUpProperties(CMenuProperties& p, const CFont* base, int hAlign, int highlighted, int normal) {
  // The copy comes first because the lines after it override parts of the font. A null base skips
  // the copy but still applies the settings.
  if (base) p.CopyFont(base);
  p.font.hAlign = hAlign;
  p.font.SetRGB(128, 128, 128);
  p.font.scale = 3072;
  p.highlightedScale = highlighted;
  p.normalScale = normal;
}

void SetColour(int32_t (&c)[3], int r, int g, int b) {
  c[0] = r;
  c[1] = g;
  c[2] = b;
}

// Copies properties B from A (the font is a copy of the same glyphs).
void CopyProperties(CMenuProperties& to, const CMenuProperties& from) {
  to.CopyFont(&from.font);
  to.font.SetRGB(from.font.red, from.font.green, from.font.blue);
  to.font.scale = from.font.scale;
  to.highlightedScale = from.highlightedScale;
  to.normalScale = from.normalScale;
  memcpy(to.highlightedColour, from.highlightedColour, sizeof(to.highlightedColour));
  memcpy(to.normalColour, from.normalColour, sizeof(to.normalColour));
  memcpy(to.disabledColour, from.disabledColour, sizeof(to.disabledColour));
}

CBmpImage* LoadArrow(const char* file) { return new CBmpImage(file, 1, 64, 64); }

// A menu drawn as the options draw every menu: Draw, input of pad 1 else pad 2, items.
void RunMenu(CMenu* menu, int direction) {
  // Drawing comes before input, so a move of the highlight shows at the next draw. Callers whose
  // texts change have to call Layout first.
  menu->Draw();
  menu->HandleInput(direction);
  menu->UpdateItems();
}

// Meant for steps of one past either end: -1 becomes 3 and 4 becomes 0.
int WrapAction(int v) { return v < 0 ? 3 : v > 3 ? 0 : v; }

}  // namespace

// ---- Level choice ----

bool Options_SkipLevel(int level) { return (level == 8 || level == 9) && !Career_IsLevelOpen(level, 3); }

// A direction that is not negative, 0 included, steps forward. The result wraps within 0 and 1, so
// 1 stepped forward becomes 2 and then 0. The custom park is passed over in the gap checklist and
// while the park is empty. If every try meets a level to skip, the last one is returned anyway.
int Options_StepLevel(int level, int direction, bool gapChecklist) {
  const int step = direction < 0 ? -1 : 1;
  // A bounded walk: at most one visit of every row before giving up on a skip.
  for (int tries = 0; tries < 4; tries++) {
    level += step;
    if (level > 1) level = 0;
    if (level < 0) level = 1;
    const bool skip = Options_SkipLevel(level) || (level == LEVEL_CUSTOM_PARK && (gapChecklist || ParkIsEmpty));
    if (!skip) break;
  }
  return level;
}

// Works in place: the write position never gets ahead of the read position. "[Big] Air" becomes
// "Big Air". The name must not be null.
void Gap_StripBrackets(char* name) {
  char* out = name;
  for (const char* in = name; *in; in++)
    if (*in != '[' && *in != ']') *out++ = *in;
  *out = 0;
}

void Options_DrawLevelArrows(CBmpImage* left, CBmpImage* right) {
  // Makes the arrows blink: out of every 60 vblanks they are absent for counts 0 to 30 and drawn
  // for 31 to 59.
  if (GameVblanks % 60 <= 30) return;
  if (left) left->Draw(30, 33, 0);
  if (right) right->Draw(482, 33, 0);
}

// The presses are taken, so a menu run afterwards in the same frame does not see them. Only the
// wanted level changes here; the window's Update does the reloading.
void Options_HandleLevelChoice(int32_t& wantedLevel, bool gapChecklist) {
  if (Options_TakeAnyPress(PAD_LEFT)) wantedLevel = Options_StepLevel(wantedLevel, -1, gapChecklist);
  if (Options_TakeAnyPress(PAD_RIGHT)) wantedLevel = Options_StepLevel(wantedLevel, 1, gapChecklist);
}

COptionsLevelPreview::~COptionsLevelPreview() { delete picture; }

void COptionsLevelPreview::SetLevel(int l) {
  // Without this test a repeated call for the same level would load the picture again.
  if (l == level) return;
  level = l;
  delete picture;
  // Stays null when the level has no row or no preview picture, and Draw then leaves the picture
  // out.
  picture = nullptr;
  const SLevelInfo* row = LevelTable_Row(l);
  if (row && row->previewPicture) picture = new CBmpImage(row->previewPicture, 1, 64, 64);
}

void COptionsLevelPreview::Draw(int x, int y) {
  // A hidden preview draws neither its picture nor its children.
  if (hidden) return;
  if (picture) picture->Draw(x + currentX, y + currentY, 0);
  CScreenWindow::Draw(x, y);
}

namespace {
// The level preview of the gap checklist and the high scores, made with the spool queue stopped.
COptionsLevelPreview* MakePreview() {
  // No picture is loaded yet; that happens when the window's first refill calls SetLevel.
  if (pSpoolManager) pSpoolManager->KillAll();
  auto* preview = new COptionsLevelPreview(282, -7);
  if (pSpoolManager) pSpoolManager->Start();
  return preview;
}
}  // namespace

// ---- Gap checklist ----

const SGapRecord* Options_GapTable() { return GGapTable; }
// Rebuild asks through these two pointers, so either test can be replaced without changing the
// list code. Both must be set whenever a list is built.
bool (*Options_GapInLevel)(int gap) = Career_IsGapInLevel;
bool (*Options_GotGap)(int gap) = Career_GotGap;

// Prepares three looks: gaps already found, headings and missing gaps. The list itself is left to
// Rebuild, which Update calls when shownLevel differs from wantedLevel.
CGapChecklist::CGapChecklist(CFont* baseFont) : CScreenWindow(0, 0) {
  SetUpProperties(gapProperties, baseFont, 0, 3072, 2048);
  SetUpProperties(headingProperties, baseFont, 1, 3072, 2048);
  SetColour(headingProperties.highlightedColour, 182, 132, 36);
  SetColour(headingProperties.normalColour, 182, 132, 36);
  SetUpProperties(missingProperties, baseFont, 0, 3072, 2048);
  SetColour(missingProperties.highlightedColour, 96, 64, 16);
  SetColour(missingProperties.normalColour, 64, 64, 64);
  // The placeholder texts are replaced by Rebuild.
  levelText = new CSlidingText("TEMP", baseFont, 1, 149, 33, -1, -1);
  countText = new CSlidingText("TEMP", baseFont, 1, 149, 47, -1, -1);
  AddElement(levelText);
  AddElement(countText);
  rightArrow = LoadArrow("q9arrow8.bmp");
  leftArrow = LoadArrow("q9arrow9.bmp");
  preview = MakePreview();
  AddElement(preview);
  wantedLevel = Options_StepLevel(GLevel, 0, true);
}

CGapChecklist::~CGapChecklist() {
  // The spool queue is stopped before anything is freed. The two texts and the preview are
  // children and are left to the base class.
  if (pSpoolManager) pSpoolManager->KillAll();
  DeleteList();
  delete rightArrow;
  delete leftArrow;
}

// The menu goes before the items it lists. Nulling every slot and the count lets Rebuild fill the
// array from index 0, and makes a second call harmless.
void CGapChecklist::DeleteList() {
  delete menu;
  menu = nullptr;
  for (CMenuItem*& item : items) {
    delete item;
    item = nullptr;
  }
  itemCount = 0;
}

// Bubble sort by id over the items from first up to, but not including, end; it stops after a pass
// without a swap. The id of a gap item is its points, so the cheapest gaps come first, and equal
// points keep their table order. Ids 500, 100, 300 become 100, 300, 500 in one pass, and a second
// pass confirms it.
void CGapChecklist::SortRange(int first, int end) {
  for (bool moved = true; moved;) {
    moved = false;
    for (int i = first; i + 1 < end; i++) {
      CMenuItem* a = items[i];
      CMenuItem* b = items[i + 1];
      if (!a || !b) {
        QASSERT(0, "No menu item");
        return;
      }
      // Id -2 marks a heading. Sorting across one would move gaps under the wrong heading, so the
      // range must not contain any.
      if (a->id == -2 || b->id == -2) {
        QASSERT(0, "trying to sort fake gap");
        return;
      }
      if (a->id > b->id) {
        items[i] = b;
        items[i + 1] = a;
        moved = true;
      }
    }
  }
}

// Sorts the gaps under each heading on their own. The loop runs one past the last item so that the
// final block is closed too. With headings at 0 and 3 and five items, the ranges are 0 to 0
// (empty), 1 to 3 and 4 to 5, with the ends left out.
void CGapChecklist::SortBlocks() {
  int start = 0;
  for (int i = 0; i <= itemCount; i++) {
    if (i == itemCount || (items[i] && items[i]->id == -2)) {
      SortRange(start, i);
      start = i + 1;
    }
  }
}

void CGapChecklist::Rebuild() {
  DeleteList();
  menu = new CScrollMenu(60, 70, 512, 120, 0, 3, -2, 1);
  // The gap tests read GLevel, so it is set to the wanted level while the list is built. Any exit
  // added before it is restored would leave the game on the wrong level.
  const int savedLevel = GLevel;
  GLevel = wantedLevel;
  const SGapRecord* table = Options_GapTable();
  found = total = 0;
  // The table ends at a record of kind 0 (or the end marker); a bound guards a damaged one.
  for (int i = 0; table && i < 4096 && table[i].flags != 0 && table[i].id != -1; i++) {
    const SGapRecord& r = table[i];
    if (r.id == -2) {
      // A heading has a negative id and so belongs to no level itself. The record after it is
      // tested instead, and the heading is shown when that gap is in the level.
      if (!Options_GapInLevel(i + 1)) continue;
      if (itemCount >= GAP_CHECKLIST_SLOTS) {
        QASSERT(0, "Too many gaps to display");
        break;
      }
      char heading[MENU_TEXT_LENGTH];
      snprintf(heading, sizeof(heading), "%.*s", MENU_TEXT_LENGTH - 1, r.name);
      items[itemCount++] = new CTextItem(-2, heading, &headingProperties);
      continue;
    }
    if (!Options_GapInLevel(i)) continue;
    if (itemCount >= GAP_CHECKLIST_SLOTS) {
      QASSERT(0, "Too many gaps to display");
      break;
    }
    char name[32];
    snprintf(name, sizeof(name), "%.*s", 31, r.name);
    // Counted after the level test and the slot check, so the totals match the gaps listed and
    // leave out headings.
    total++;
    char value[16];
    CMenuProperties* look = &gapProperties;
    if (Options_GotGap(i)) {
      found++;
      snprintf(value, sizeof(value), "%d", r.points);
    } else {
      // A gap not yet found loses the brackets in its name, shows "?" for its points and takes the
      // dim look.
      Gap_StripBrackets(name);
      snprintf(value, sizeof(value), "?");
      look = &missingProperties;
    }
    // The points are passed as the item's id because that is the key SortRange compares.
    auto* item = new CColumnItem(r.points, name, look, 2, nullptr, nullptr);
    item->SetColumn(value, 1, 360, nullptr);
    items[itemCount++] = item;
  }
  // Sorting has to come before the items are added, as the menu receives them in array order.
  SortBlocks();
  for (int i = 0; i < itemCount; i++) menu->AddItem(items[i]);
  menu->Layout();
  GLevel = savedLevel;
  const SLevelInfo* row = LevelTable_Row(wantedLevel);
  char text[80];
  snprintf(text, sizeof(text), "%s", row ? row->name : "");
  levelText->SetText(text);
  snprintf(text, sizeof(text), "%d of %d gaps", found, total);
  countText->SetText(text);
  preview->SetLevel(wantedLevel);
  // Set last, which stops Update from rebuilding the list in every frame.
  shownLevel = wantedLevel;
}

int CGapChecklist::Update() {
  if (pSpoolManager) pSpoolManager->Update();
  if (shownLevel != wantedLevel) Rebuild();
  return CScreenWindow::Update();
}

void CGapChecklist::Draw(int x, int y) {
  // Comes before the menu runs, so left and right are used for the level and do not reach the
  // menu.
  Options_HandleLevelChoice(wantedLevel, true);
  // R2 on the first pad forces a rebuild of the same level: the wanted level is never -1, so the
  // next Update sees a difference.
  if (ScreenTools_TakePress(0, PAD_R2)) shownLevel = -1;
  // The menu is null until the first Rebuild.
  if (menu) RunMenu(menu, Menu_GetAnyDirection());
  Options_DrawLevelArrows(leftArrow, rightArrow);
  CScreenWindow::Draw(x, y);
}

// ---- High scores ----

SHighScore* Options_HighScoreTable(int level) {
  // Row 0 shows the levels' table (entries 0..7), row 1 the park editor's (8..15).
  if (level < 0 || level >= CAREER_HIGHSCORES / 8) return nullptr;
  return &GCareer.highScores[8 * level];
}

CHighScoreWindow::CHighScoreWindow(CFont* baseFont) : CScreenWindow(0, 0) {
  // One font copy per column, in the order initials, name, score, so the columns can differ in
  // alignment and spacing. The text elements point at these members.
  CFont* fonts[3] = {&initialsFont, &nameFont, &scoreFont};
  for (CFont* f : fonts) {
    if (baseFont) Menu_CopyFont(f, baseFont);
    f->scale = 3072;
  }
  initialsFont.hAlign = 1;
  initialsFont.monospace = 1;
  initialsFont.spacing = 16;
  nameFont.hAlign = 0;
  scoreFont.hAlign = 2;
  scoreFont.monospace = 1;
  static const char* const placeholders[3] = {"TEST INITIALS", "TEST NAME", "TEST SCORE"};
  static const int columnX[3] = {128, 256, 384};
  for (int i = 0; i < 8; i++)
    for (int c = 0; c < 3; c++) {
      // Rows are 18 apart, from y 76 for the first to 202 for the eighth. The text and x given
      // here are placeholders that Update replaces.
      rows[i][c] = new CTextElement(placeholders[c], fonts[c], columnX[c], 76 + 18 * i);
      AddElement(rows[i][c]);
    }
  rightArrow = LoadArrow("q9arrow8.bmp");
  leftArrow = LoadArrow("q9arrow9.bmp");
  levelText = new CSlidingText("TEMP", baseFont, 1, 149, 38, -1, -1);
  titleText = new CSlidingText("HIGH SCORES", baseFont, 1, 149, 52, -1, -1);
  AddElement(levelText);
  AddElement(titleText);
  preview = MakePreview();
  AddElement(preview);
  wantedLevel = Options_StepLevel(GLevel, 0, false);
}

CHighScoreWindow::~CHighScoreWindow() {
  if (pSpoolManager) pSpoolManager->KillAll();
  // The text elements are children and go with the window; the fonts are copies.
  for (int i = 0; i < SCREEN_WINDOW_SLOTS; i++) {
    delete children[i];
    // Nulled so that the base class destructor does not delete the children again. They have to go
    // before the font copies are released.
    children[i] = nullptr;
  }
  childCount = 0;
  Menu_ReleaseFontCopy(&initialsFont);
  Menu_ReleaseFontCopy(&nameFont);
  Menu_ReleaseFontCopy(&scoreFont);
  delete rightArrow;
  delete leftArrow;
}

int CHighScoreWindow::Update() {
  if (pSpoolManager) pSpoolManager->Update();
  if (shownLevel != wantedLevel) {
    static const int oddStart[3] = {-288, -192, -64};
    static const int evenStart[3] = {544, 576, 832};
    static const int finalX[3] = {96, 192, 448};
    for (int i = 0; i < 8; i++)
      for (int c = 0; c < 3; c++) {
        CTextElement* e = rows[i][c];
        // Starts the slide-in for a new level: the start position is set as target and snapped to,
        // then the real target is set. Odd rows come from the left and even rows from the right,
        // so the initials of row 1 go from -288 to 96 and those of row 0 from 544 to 96.
        e->targetX = (i & 1) ? oddStart[c] : evenStart[c];
        e->SnapX();
        e->targetX = finalX[c];
      }
    const SLevelInfo* row = LevelTable_Row(wantedLevel);
    char text[80];
    snprintf(text, sizeof(text), "%s", row ? row->name : "");
    levelText->SetText(text);
    preview->SetLevel(wantedLevel);
    shownLevel = wantedLevel;
  }
  // The texts are written afresh in every frame, not only when the level changes. A level without
  // a table leaves the old texts standing.
  if (SHighScore* table = Options_HighScoreTable(shownLevel)) {
    for (int i = 0; i < 8; i++) {
      const SHighScore& e = table[i];
      char text[40];
      snprintf(text, sizeof(text), "%c%c%c", e.initials[0], e.initials[1], e.initials[2]);
      rows[i][0]->SetText(text);
      const char* first = nullptr;
      // The skater index comes from the stored score and may be out of range; the name is then
      // left blank.
      if (e.skater >= 0 && e.skater < GSkaterProfileCount) first = GSkaterProfiles[e.skater].firstName;
      snprintf(text, sizeof(text), "%s", first ? first : "");
      rows[i][1]->SetText(text);
      snprintf(text, sizeof(text), "%d", e.score);
      rows[i][2]->SetText(text);
    }
  }
  return CScreenWindow::Update();
}

void CHighScoreWindow::Draw(int x, int y) {
  // Takes left and right after this frame's Update, so the new level appears with the next one.
  Options_HandleLevelChoice(wantedLevel, false);
  Options_DrawLevelArrows(leftArrow, rightArrow);
  CScreenWindow::Draw(x, y);
}

// ---- Movie list ----

bool CMovieMenu::IsUnlocked(int type, int id) {
  switch (type) {
    case FMV_ALWAYS: return true;
    case FMV_SKATER: {
      int row = -1;
      for (int j = 0; j < GSkaterProfileCount && j < CAREER_CHARACTERS; j++)
        if (GSkaterProfiles[j].movie == id) row = j;
      if (row < 0) {
        QASSERT(0, "Cinematic %d is not referenced by any skater", id);
        return false;
      }
      // The medal test answers 0 or 1, so a skater's movie stays locked.
      const int medal = Career_GotGoldMedal(Career_GetProgress(row)) ? 1 : 0;
      return medal >= 3;
    }
    case FMV_LEVEL: {
      int row = -1;
      // The loop goes on after a match, so the last row with the movie decides. With no match, -1
      // is passed on to Career_IsLevelOpen.
      for (int r = 0; r < CAREER_LEVELS; r++)
        if (GLevelTable[r].levelMovie == id) row = r;
      if (row < 0) QASSERT(0, "Cinematic %d is not referenced by any level", id);
      return Career_IsLevelOpen(row, 3);
    }
    case FMV_UNLISTED:
    case FMV_SECRET: return false;
    default: QASSERT(0, "Unrecognized unlock type"); return false;
  }
}

CMovieMenu::CMovieMenu(CFont* baseFont, CBmpImage* leftCursor, CBmpImage* rightCursor) : CScreenWindow(0, 0) {
  SetUpProperties(properties, baseFont, 1, 3072, 3072);
  menu = new CScrollMenu(0, 40, 512, 160, 1, 100, 2, 1);
  // The table ends at its row count or at the first row without a file name, whichever comes
  // first.
  for (int k = 0; k < GAMEFMV_ROWS && GameFmvTable[k].fileName; k++) {
    const SGameFmv& row = GameFmvTable[k];
    // Rows without a title and secret ones are left out entirely, while locked ones are listed but
    // cannot be selected.
    if (!row.title || row.kind == FMV_SECRET) continue;
    // Keeps one slot free for the Back item added after the loop.
    if (itemCount >= MENU_SLOTS - 1) {
      QASSERT(0, "Too many movies");
      break;
    }
    // The id is the complement of the row number: row 0 gives -1 and row 1 gives -2. It is always
    // negative, so it cannot clash with Back's id of 0.
    auto* item = new CTextItem(~k, row.title, &properties);
    if (!IsUnlocked(row.kind, ~k)) item->selectable = 0;
    items[itemCount++] = item;
    menu->AddItem(item);
  }
  items[itemCount] = new CTextItem(0, "Back", &properties);
  menu->AddItem(items[itemCount++]);
  menu->SetCursors(leftCursor, rightCursor, 5);
  menu->Layout();
}

// The cursors are not freed here, since the options screen owns them and uses them in other menus.
CMovieMenu::~CMovieMenu() {
  delete menu;
  for (int i = 0; i < itemCount; i++) delete items[i];
}

void CMovieMenu::Draw(int x, int y) {
  RunMenu(menu, Menu_GetAnyDirection());
  CScreenWindow::Draw(x, y);
}

// Playing a movie returns 0, so the list is still open afterwards. Back gives 1 and Triangle 2.
int CMovieMenu::HandleInput() {
  if (Options_TakeAnyPress(PAD_CROSS)) {
    Options_PlaySound(OPTSFX_ACCEPT);
    const int id = menu->GetHighlightedId();
    if (id == 0) return 1;
    Gamefmv_PlayMovie(id);
    return 0;
  }
  if (Options_TakeAnyPress(PAD_TRIANGLE)) {
    Options_PlaySound(OPTSFX_BACK);
    return 2;
  }
  return 0;
}

// ---- Sound levels ----

namespace {
// Restores the volume every time but starts the music only when no voice is playing, so Update can
// call it in each frame.
void StartShellMusic() {
  ShellMusicTarget = ShellMusicVolume = 0x4000;
  if (GShellMusicVoice == -1) FrontEnd2_StartMusic();
}
}  // namespace

CSoundLevels::CSoundLevels(CFont* baseFont, CBmpImage* leftCursor, CBmpImage* rightCursor) : CScreenWindow(0, 0) {
  SetUpProperties(properties, baseFont, 1, 3072, 3072);
  menu = new CMenu(0, 50, 512, 190, 1, 1, 30, 0);
  items[0] = new CTextItem(0, "SFX level", &properties);
  items[1] = new CTextItem(1, "Music level", &properties);
  // Back has id -1, so it matches neither volume in Update.
  items[2] = new CTextItem(-1, "Back", &properties);
  for (CMenuItem* item : items) menu->AddItem(item);
  menu->SetCursors(leftCursor, rightCursor, 5);
  menu->Layout();
  dots = new CBmpImage("q9dots12.bmp", 1, 64, 64);
  // Both bars are given the same dots picture, so the destructor deletes it after them.
  soundBar = new CDotsBar(dots, 5, 12);
  musicBar = new CDotsBar(dots, 5, 12);
  // Started once here; Update then pauses or resumes it as the highlight moves.
  Redbook_StartMusic();
}

CSoundLevels::~CSoundLevels() {
  delete menu;
  for (CMenuItem* item : items) delete item;
  delete soundBar;
  delete musicBar;
  delete dots;
  // Stops the sample track and brings the shell's own music back, however the window is closed.
  Redbook_Stop();
  StartShellMusic();
}

int CSoundLevels::Update() {
  const int id = menu->GetHighlightedId();
  int32_t* value = nullptr;
  // With the music row highlighted, the shell's music is silenced and the Redbook track plays, so
  // the player hears the level being set. On the other rows it is the other way round.
  if (id == 1) {
    ShellMusicTarget = ShellMusicVolume = 0;
    Redbook_Pause(0);
    value = &GMusicVolume;
  } else {
    Redbook_Pause(1);
    StartShellMusic();
    if (id == 0) value = &GSoundVolume;
  }
  if (value) {
    static const int buttons[4][2] = {{0, PAD_LEFT}, {1, PAD_LEFT}, {0, PAD_RIGHT}, {1, PAD_RIGHT}};
    bool any = false;
    // Each pressed button counts one step, so left on one pad and right on the other cancel out,
    // though the presses are still used up.
    for (const auto& b : buttons) {
      if (!Pads[b[0]].buttons[b[1]].pressed) continue;
      any = true;
      *value += b[1] == PAD_LEFT ? -1 : 1;
    }
    // The limits are applied after all the steps. The range 0 to 12 matches the twelve dots of a
    // bar.
    if (*value < 0) *value = 0;
    if (*value > 12) *value = 12;
    if (any) {
      for (const auto& b : buttons) Pads[b[0]].buttons[b[1]].pressed = 0;
      if (id == 0) {
        // Updated before the sound is played, so the player hears it at the new level.
        GSoundLevel = GSoundVolume * 1365;
        Options_PlaySound(OPTSFX_ACCEPT);
      }
    }
  }
  soundBar->SetValues(GSoundVolume, GSoundVolume);
  musicBar->SetValues(GMusicVolume, GMusicVolume);
  // Turns steps into the mixer's units: 12 gives 12 * 1365 = 16380 for sound and 12 * 21 = 252 for
  // music. Done in every frame, so the levels always follow the settings.
  GSoundLevel = GSoundVolume * 1365;
  GMusicLevel = GMusicVolume * 21;
  Redbook_ApplyVolume();
  Redbook_Update();
  return CScreenWindow::Update();
}

void CSoundLevels::Draw(int x, int y) {
  RunMenu(menu, Menu_GetAnyDirection());
  soundBar->DrawDots(190, 98);
  musicBar->DrawDots(190, 140);
  CScreenWindow::Draw(x, y);
}

int CSoundLevels::HandleInput() {
  if (Options_TakeAnyPress(PAD_CROSS)) {
    Options_PlaySound(OPTSFX_ACCEPT);
    // Cross on a volume row is used up with its sound and leaves the window open.
    if (IsBackHighlighted()) {
      Options_PlaySound(OPTSFX_ACCEPT);
      return 1;
    }
  }
  if (Options_TakeAnyPress(PAD_TRIANGLE)) {
    Options_PlaySound(OPTSFX_BACK);
    return 2;
  }
  return 0;
}

// ---- Cheat list ----

CCheatMenu::CCheatMenu(CFont* baseFont, CBmpImage* leftCursor, CBmpImage* rightCursor) : CScreenWindow(0, 0) {
  SetUpProperties(propertiesA, baseFont, 1, 2048, 2048);
  CopyProperties(propertiesB, propertiesA);
  SetColour(propertiesB.highlightedColour, 96, 64, 16);
  SetColour(propertiesB.normalColour, 64, 64, 64);
  menu = new CScrollMenu(0, 42, 512, 80, 1, 100, 2, 1);
  for (int i = 0; i < CAREER_CHEATS; i++) {
    const char* name = Career_GetCheatName(i);
    CMenuItem* item;
    if (!Career_IsCheatUnlocked(i)) {
      item = new CTextItem(i, "???", &propertiesB);
      item->selectable = 0;
    } else if (Career_GetCheatKind(i) == 1) {
      char label[MENU_TEXT_LENGTH];
      snprintf(label, sizeof(label), "%s:", name);
      const char* texts[3] = {label, "On", "Off"};
      // State 1 is On and 2 is Off, the positions in texts. LoadStates sets the real value later.
      item = new CChoiceItem(i, &propertiesA, texts, 3, 1);
    } else if (Career_GetCheatKind(i) == 2) {
      // A numeric cheat keeps its value directly in the item's state as well as in the label.
      const int value = Career_IsCheatOn(i);
      char text[MENU_TEXT_LENGTH];
      snprintf(text, sizeof(text), "%s: %d", name, value);
      item = new CTextItem(i, text, &propertiesA);
      item->state = value;
    } else {
      item = new CTextItem(i, name, &propertiesA);
    }
    items[itemCount++] = item;
    menu->AddItem(item);
  }
  items[itemCount] = new CTextItem(-1, "Back", &propertiesA);
  menu->AddItem(items[itemCount++]);
  menu->SetCursors(leftCursor, rightCursor, 5);
  menu->Layout();
  menu->HighlightFirst();
  for (int j = 0; j < 17 && j < GSkaterProfileCount; j++) {
    const SSkaterProfile& row = GSkaterProfiles[j];
    const char* file = row.available && row.face ? row.face : "q9face14.bmp";
    faces[j] = new CBmpImage(file, 1, 64, 64);
    faces[j]->Commit();
    // Skaters who have not cleared their career are shown in grey.
    if (!Career_IsCleared(j)) faces[j]->MakeGreyscale();
    faces[j]->scale = 3072;
  }
}

CCheatMenu::~CCheatMenu() {
  delete menu;
  for (int i = 0; i < itemCount; i++) delete items[i];
  for (CBmpImage* face : faces) delete face;
}

CMenuItem* CCheatMenu::FindItem(int id) {
  for (int i = 0; i < itemCount; i++)
    if (items[i]->id == id) return items[i];
  return nullptr;
}

// Cheat 8 takes its value as the state; the others are mapped to 1 for on and 2 for off. The Back
// item has no cheat and is skipped.
void CCheatMenu::LoadStates() {
  for (int i = 0; i < itemCount; i++) {
    CMenuItem* item = items[i];
    if (item->id == -1) continue;
    item->state = item->id == 8 ? Career_IsCheatOn(8) : Career_IsCheatOn(item->id) ? 1 : 2;
  }
}

// The reverse of LoadStates, run over locked rows too. It needs LoadStates to have run first,
// since a state other than 1 or 2 trips the assertion. The weight is cut to a byte, which its
// range of 50 to 150 fits.
void CCheatMenu::ApplyStates() {
  for (int i = 0; i < itemCount; i++) {
    CMenuItem* item = items[i];
    if (item->id == -1) continue;
    if (item->id == 8)
      Career_SetCheat(8, item->state & 0xFF, 0);
    else if (item->state == 1)
      Career_SetCheat(item->id, 1, 0);
    else if (item->state == 2)
      Career_SetCheat(item->id, 0, 0);
    else
      QASSERT(0, "Unrecognized state %d\n", item->state);
  }
}

bool CCheatMenu::IsAdjustable() {
  const int id = menu->GetHighlightedId();
  // The -1 of Back is ruled out first, because the default Career_GetCheatKind answers 1 for it.
  return id != -1 && Career_GetCheatKind(id) != 0;
}

void CCheatMenu::Draw(int x, int y) {
  // The menu takes its input in this function, so without this return the hidden list would react
  // to presses meant for other states.
  if (hidden) return;
  if (Options_AnyPressed(PAD_UP) || Options_AnyPressed(PAD_DOWN)) Options_PlaySound(OPTSFX_MOVE);
  const bool left = Options_AnyPressed(PAD_LEFT);
  if (left || Options_AnyPressed(PAD_RIGHT)) {
    Options_PlaySound(OPTSFX_MOVE);
    if (menu->GetHighlightedId() == 8) {
      if (CMenuItem* weight = FindItem(8)) {
        // Steps of 10, held within 50 and 150: 145 plus 10 is cut to 150. If left and right are
        // both pressed, left wins. Only the item changes; the cheat itself is set by ApplyStates.
        int v = weight->state + (left ? -10 : 10);
        v = v < 50 ? 50 : v > 150 ? 150 : v;
        weight->state = v;
        char text[MENU_TEXT_LENGTH];
        snprintf(text, sizeof(text), "%s: %d", "Weight", v);
        weight->SetText(text);
      }
    }
  }
  // Laid out again before the menu runs because the weight label may have just changed.
  menu->Layout();
  RunMenu(menu, Menu_GetAnyDirection());
  CScreenWindow::Draw(x, y);
  const int firstCustom = Get_Custom_Skater(0);
  int k = 0;
  for (int j = 0; j < 17 && j < GSkaterProfileCount; j++) {
    // Of the profiles with flag 0x02, only the one Get_Custom_Skater returns is drawn.
    if ((GSkaterProfiles[j].flags & 0x02) && j != firstCustom) continue;
    if (faces[j]) {
      if (j < 8)
        faces[j]->Draw(64 + 48 * k, 128, 0);
      else
        faces[j]->Draw(-344 + 48 * k, 165, 0);
    }
    k++;
  }
}

int CCheatMenu::HandleInput() {
  if (Options_TakeAnyPress(PAD_CROSS)) {
    if (IsBackHighlighted()) {
      Options_PlaySound(OPTSFX_ACCEPT);
      return 1;
    }
    // Cross anywhere but on Back is refused with a sound and used up.
    Options_PlaySound(OPTSFX_REFUSE);
  }
  if (Options_TakeAnyPress(PAD_TRIANGLE)) {
    Options_PlaySound(OPTSFX_BACK);
    return 2;
  }
  return 0;
}

// ---- File windows ----

CCareerFileWindow::CCareerFileWindow(int load) : CScreenWindow(0, 0) {
  // Nonzero means load, zero save.
  if (load)
    MMU_InitLoadCareerScreen(1, 1);
  else
    MMU_InitSaveCareerScreen(18, 18, 1);
}

void CCareerFileWindow::Draw(int x, int y) {
  MMU_DrawIngameScreen();
  CScreenWindow::Draw(x, y);
}

namespace {
int FileWindowInput() {
  const int r = MMU_UpdateIngameScreen();
  // The file screen is freed here, on done or back, because the windows have no destructor that
  // would do it. The options screen deletes the window on the same two results.
  if (r == 1 || r == 2) MMU_FreeIngameScreen(r);
  return r;
}
}  // namespace

int CCareerFileWindow::HandleInput() { return FileWindowInput(); }

CReplayFileWindow::CReplayFileWindow() : CScreenWindow(0, 0) { MMU_InitLoadReplayScreen(1); }

void CReplayFileWindow::Draw(int x, int y) {
  MMU_DrawIngameScreen();
  CScreenWindow::Draw(x, y);
}

int CReplayFileWindow::HandleInput() { return FileWindowInput(); }

// ---- Player controls ----

bool PlayerControls_FormatButton(char* out, int size, int button, int action) {
  static const char* const buttons[4] = {"L1", "L2", "R1", "R2"};
  static const char* const actions[4] = {"Spin left", "Nollie", "Spin right", "Switch"};
  // A bad argument returns false before anything is written, so the buffer keeps its content.
  // Button 2 with action 0 gives "R1: Spin left".
  if (!out) {
    QASSERT(0, "No string buffer");
    return false;
  }
  if (button < 0 || button > 3) {
    QASSERT(0, "Unrecognized control index");
    return false;
  }
  if (action < 0 || action > 3) {
    QASSERT(0, "Unrecognized control value %d", action);
    return false;
  }
  snprintf(out, size, "%s: %s", buttons[button], actions[action]);
  return true;
}

namespace {
// Menu order of the shoulder items and their ids (the index into the player's layout).
constexpr int ShoulderIds[4] = {0, 2, 1, 3};
}  // namespace

// The player number is held to 0 or 1 because it indexes the pads and the per-player settings.
CPlayerControls::CPlayerControls(CFont* baseFont, int p, CBmpImage* leftCursor, CBmpImage* rightCursor)
    : CScreenWindow(0, 0), player(p < 0 ? 0 : p > 1 ? 1 : p) {
  SetUpProperties(propertiesA, baseFont, 1, 3072, 3072);
  CopyProperties(propertiesB, propertiesA);
  SetColour(propertiesB.highlightedColour, 145, 18, 15);
  menu = new CMenu(12, 55, 500, 130, 1, 1, 3, 0);
  char text[MENU_TEXT_LENGTH];
  snprintf(text, sizeof(text), "Player %d controls", player + 1);
  title = new CTitleItem(0, text, &propertiesB, 1);
  menu->AddItem(title);
  for (int i = 0; i < 4; i++) {
    // With ShoulderIds the menu reads L1, R1, L2, R2, while each id stays the button's index in
    // the layout. The text is empty until Draw formats it.
    shoulder[i] = new CTextItem(ShoulderIds[i], "", &propertiesA);
    menu->AddItem(shoulder[i]);
  }
  const char* kick[3] = {"Autokick:", "On", "Off"};
  autoKick = new CChoiceItem(4, &propertiesA, kick, 3, 1);
  menu->AddItem(autoKick);
  const char* vib[3] = {"Vibration:", "On", "Off"};
  vibration = new CChoiceItem(7, &propertiesA, vib, 3, 1);
  menu->AddItem(vibration);
  reset = new CTextItem(8, "Reset to defaults", &propertiesA);
  back = new CTextItem(9, "Back", &propertiesA);
  menu->AddItem(reset);
  menu->AddItem(back);
  menu->SetCursors(leftCursor, rightCursor, 5);
  LoadItems();
  menu->Layout();
}

// Fills the items from the player's stored settings; also used after a reset.
void CPlayerControls::LoadItems() {
  for (CMenuItem* item : shoulder) item->state = GPlayerButtonLayout[player][item->id];
  autoKick->state = GPlayerAutoKick[player] ? 1 : 2;
  vibration->state = GPlayerVibration[player] ? 1 : 2;
}

// The settings are stored here, so they are kept whether the window ends with Back or Triangle.
// The states have to be read before the items are deleted.
CPlayerControls::~CPlayerControls() {
  for (CMenuItem* item : shoulder) GPlayerButtonLayout[player][item->id] = item->state;
  GPlayerAutoKick[player] = autoKick->state == 1;
  GPlayerVibration[player] = vibration->state == 1;
  delete menu;
  delete title;
  for (CMenuItem* item : shoulder) delete item;
  delete autoKick;
  delete vibration;
  delete reset;
  delete back;
}

// Searches the shoulder items only; other ids give null.
CMenuItem* CPlayerControls::FindItem(int id) {
  for (CMenuItem* item : shoulder)
    if (item->id == id) return item;
  return nullptr;
}

// Covers the shoulder buttons (0 to 3), autokick (4) and vibration (7); 8 and 9 belong to
// IsExitHighlighted.
bool CPlayerControls::IsSettingHighlighted() {
  const int id = menu->GetHighlightedId();
  return id >= 0 && id <= 7;
}

bool CPlayerControls::IsExitHighlighted() {
  const int id = menu->GetHighlightedId();
  return id == 8 || id == 9;
}

// The item changed last keeps its action, and the others move on until theirs is free. With
// actions 1, 1, 2, 3 and the first kept, the second goes through 2 and 3, both taken, to 0, which
// gives 1, 0, 2, 3.
void CPlayerControls::ResolveDuplicates() {
  CMenuItem* kept = FindItem(lastChanged);
  if (!kept) {
    QASSERT(0, "Couldn't find menu item");
    return;
  }
  for (CMenuItem* item : shoulder) {
    if (item == kept) continue;
    // At most four steps find a free action: only three others hold one.
    for (int tries = 0; tries < 4; tries++) {
      bool clash = false;
      for (CMenuItem* other : shoulder)
        if (other != item && other->state == item->state) clash = true;
      if (!clash) break;
      item->state = WrapAction(item->state + 1);
    }
  }
}

void CPlayerControls::Draw(int x, int y) {
  for (int i = 0; i < 4; i++) {
    char text[MENU_TEXT_LENGTH];
    if (PlayerControls_FormatButton(text, sizeof(text), shoulder[i]->id, shoulder[i]->state))
      shoulder[i]->SetText(text);
  }
  // Checked in every frame, so the row follows a change of controller while the window is open.
  vibration->selectable = Pads[player].kind == 0x73;
  menu->Layout();
  // Only this player's pad moves the menu, unlike the other windows, which listen to both.
  RunMenu(menu, Menu_GetDirection(player));
  CScreenWindow::Draw(x, y);
}

int CPlayerControls::HandleInput() {
  SPad& pad = Pads[player];
  const int id = menu->GetHighlightedId();
  CMenuItem* item = id >= 0 && id <= 3 ? FindItem(id) : nullptr;
  if (item && (pad.buttons[PAD_LEFT].pressed || pad.buttons[PAD_RIGHT].pressed)) {
    // Two buttons may share an action for now; the player can step through taken actions freely
    // while on the row.
    item->state = WrapAction(item->state + (pad.buttons[PAD_LEFT].pressed ? -1 : 1));
    lastChanged = id;
  }
  // Clashes are settled once the player moves off the row or presses Cross. The -1 means nothing
  // was changed yet, and ResolveDuplicates would find no item for it.
  if ((pad.buttons[PAD_UP].pressed || pad.buttons[PAD_DOWN].pressed || pad.buttons[PAD_CROSS].pressed) &&
      lastChanged != -1)
    ResolveDuplicates();
  if (pad.buttons[PAD_CROSS].pressed) {
    // Cleared on both pads so that the press does not act again elsewhere.
    Pads[0].buttons[PAD_CROSS].pressed = Pads[1].buttons[PAD_CROSS].pressed = 0;
    if (id == 8) {
      Options_PlaySound(OPTSFX_ACCEPT);
      Career_DefaultPlayerOptions(player);
      // The items must be read again after the reset, or the destructor would write the old states
      // over the defaults.
      LoadItems();
      return 0;
    }
    if (id == 9) {
      Options_PlaySound(OPTSFX_ACCEPT);
      return 1;
    }
  }
  if (pad.buttons[PAD_TRIANGLE].pressed) {
    Options_PlaySound(OPTSFX_BACK);
    Pads[0].buttons[PAD_TRIANGLE].pressed = Pads[1].buttons[PAD_TRIANGLE].pressed = 0;
    return 2;
  }
  // The second player's window closes as if by back when the second pad reports kind 0.
  return player == 1 && Pads[1].kind == 0 ? 2 : 0;
}
