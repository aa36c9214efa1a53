/*
 * Turns awarded tricks into score and drives the text shown for them. AddTrick stacks entries,
 * TotalTrickStore and GetComboScore value the stack, and Land or Bail empties it. Landed points
 * wait in mLandedTotal and move to mScore in steps through CountLandedTotal, or all at once when
 * the next combo's first trick arrives. The text effects are started here but advanced by the
 * drawing code, which also counts down the landing flash. Letters and goal objects are kept on the
 * first skater of MechList, whoever collected them.
 */
#include "modes/panel.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Pc/log.h"
#include "core/fileio.h"
#include "core/gamemain.h"
#include "core/util.h"
#include "core/views.h"
#include "frontend/leveltable.h"
#include "frontend/menu.h"
#include "modes/career.h"
#include "objects/gameobject.h"
#include "render/fontslots.h"
#include "skater/combo.h"
#include "skater/physics.h"
#include "skater/ruvak.h"

// Services of the replay that the panel reports to. The weak versions below stand in until
// that module provides them. (The career services come with modes/career.h.)
void Video_StartHighlight(CRuvak* skater);
void Video_EndHighlight(CRuvak* skater, int score);

// Weak definitions give way at link time to ordinary ones of the same signature.
__attribute__((weak)) void Video_StartHighlight(CRuvak*) {}
__attribute__((weak)) void Video_EndHighlight(CRuvak*, int) {}

namespace {

using namespace panelgame;

constexpr int kSpinFactor[6] = {0, 1, 2, 4, 6, 10};

const SLevelInfo* CurrentLevel() { return GLevel >= 0 && GLevel < LEVEL_TABLE_ROWS ? &GLevelTable[GLevel] : nullptr; }

// The first skater of MechList: the one whose letters and goal objects count.
CRuvak* FirstSkater() { return dynamic_cast<CRuvak*>(MechList); }

// Copies a loaded font's glyphs and metrics into a panel style (the loaded font keeps them).
void CopyStyle(CFont* style, const char* fontName) {
  // A font that is not loaded leaves the style without new glyphs, so the HUD fonts must be loaded
  // before a panel is constructed. The transform is cleared either way.
  if (FontTools_IsLoaded(fontName)) Menu_CopyFont(style, FontTools_Find(fontName));
  style->transform = nullptr;
}

// Formats into a line, cut at the line's length.
template <typename... A>
void Line(char* to, const char* format, A... args) {
  snprintf(to, PANEL_TEXT_LENGTH, format, args...);
}

}  // namespace

const int32_t PanelRepeatPercent[5] = {100, 75, 50, 25, 10};
int PanelPlayerNum;
int PanelLetterFlash;
int PanelTapeFlash;
char PanelGoalText[64];

// Negative counts are taken as 0. The table ends at 5; each further half turn adds 4, so 7 gives
// 10 + 4 * 2 = 18.
int Panel_SpinFactor(int n) {
  if (n < 0) n = 0;
  return n <= 5 ? kSpinFactor[n] : 10 + 4 * (n - 5);
}

// The result is in halves, which lets growth slow down after 14 tricks: 3 tricks give 6 (x3), 14
// give 28 (x14) and 15 give 29 (x14.5).
int Panel_ComboMultiplier(int count) {
  if (count < 0) count = 0;
  return count <= 14 ? 2 * count : 28 + (count - 14);
}

void Panel_SetPlayerNum(int player) {
  QASSERT(player >= 0 && player < 2, "player num out of bounds");
  // The range is tested again after the assertion, so a bad number changes neither the global nor
  // the skater.
  if (player < 0 || player >= 2) return;
  PanelPlayerNum = player;
  if (pCurrentSkater) pCurrentSkater->mPanel.mPlayerNum = player;
}

// ---- The panel ----

CPanel::CPanel(CRuvak* owner)
    : mOwner(owner),
      mScore(0),
      mPlayerNum(0),
      mTricksLanded(0),
      mBails(0),
      mBestComboTricks(0),
      mBestComboScore(0),
      mBestComboText{},
      mLandedTotal(0),
      mLastComboScore(0),
      mTrickTextShown(0),
      mBailFlag(0),
      mLevelText(0),
      mCurrentEffect(nullptr),
      mTricks{},
      mTrickCount(0),
      mTrickText{},
      mFlash(0),
      mRidingSwitch(0),
      mShownSpins(0),
      mTrickGap(-1),
      mShownCombo(0),
      mBeepMark(600),
      mLetters{},
      mGoalObjects(0) {
  // The first skater of MechList has panel number 0, the others 1; a new skater goes to the
  // head of the list (the per-frame physics keeps the numbers up to date).
  if (CRuvak* head = FirstSkater()) head->mPanel.mPlayerNum = 1;
  const bool one = GNumPlayers != 2;
  CopyStyle(&mTimerStyle, "time.fnt");
  mTimerStyle.SetRGB(128, 48, 48);
  mTimerStyle.scale = 4096;
  CopyStyle(&mScoreStyle, "score.fnt");
  mScoreStyle.SetRGB(128, 128, 128);
  mScoreStyle.scale = 4096;
  mScoreStyle.spacing = one ? 2 : 1;
  CopyStyle(&mTrickStyle, "q9tricks.fnt");
  mTrickStyle.SetRGB(128, 128, 128);
  mTrickStyle.scale = 4096;
  mTrickStyle.hAlign = one ? 0 : 3;
}

CPanel::~CPanel() {
  // The glyphs belong to the loaded fonts, so the copies let go of them before the CFont members
  // are destroyed.
  for (CFont* style : {&mTimerStyle, &mTrickStyle, &mScoreStyle}) {
    style->transform = nullptr;
    Menu_ReleaseFontCopy(style);
  }
}

// Player number 1 with GLayout 2 gives 5. The result indexes the layout table of the drawing code
// and selects the offset in Panel_GetViewportOffset.
int CPanel::Layout() const { return mPlayerNum + 2 * GLayout; }

// Returns the points after the switch bonus, which is what the entry stores: 200 points ridden
// switch become 220.
int CPanel::AddTrick(const char* name, int points, int kind, int counted, int extra) {
  QASSERT(points > 0, "Trick with zero points");
  CRuvak* s = mOwner;
  if (mRidingSwitch) points = points * 110 / 100;
  // A new combo starts: what is left of the last landing goes into the score at once, and the
  // flash ends. DrawCombo asserts that stacked points and landed points, or a flash, never occur
  // together.
  if (mTrickCount == 0) {
    mScore += static_cast<uint32_t>(mLandedTotal);
    mLandedTotal = 0;
    mFlash = 0;
  }
  STrickEntry& e = mTricks[mTrickCount];
  e.name = name;
  e.points = points;
  e.spins = 0;
  e.kind = 0;
  // An air trick collects its rotation until the next trick arrives, so the skater's count is
  // credited to that previous entry and restarts at 0 for this one. Otherwise the new entry takes
  // the current count, except a gap, which gets none and leaves the count alone.
  if (mTrickCount > 0 && mTricks[mTrickCount - 1].kind == TRICK_KIND_AIR) {
    mTricks[mTrickCount - 1].spins = GetOllieCount(s);
    s->mOllieCount = 0;
  } else if (kind != TRICK_KIND_GAP) {
    if (kind == TRICK_KIND_CONTACT) s->mOllieCount = GetOllieCount(s);
    e.spins = s->mOllieCount;
  }
  e.isSwitch = mRidingSwitch ? 1 : 0;
  // The history key holds the switch flag in its lowest bit and the half turns above it: switch
  // with 3 half turns is 1 + 2 * 3 = 7.
  e.repeats = s->AddTrickHistory(name, e.isSwitch + 2 * e.spins);
  e.kind = kind;
  e.counted = counted;
  e.extra = extra;
  // The fiftieth slot takes every further trick and is never counted.
  if (mTrickCount < PANEL_TRICKS - 1) mTrickCount++;
  ShowTrickText();
  return points;
}

int CPanel::GetTrickSpins(int i) {
  if (i < 0 || i >= PANEL_TRICKS) return 0;
  // Spins are shared by a group that ends with a contact trick. This walks back to the entry after
  // the previous contact, then sums forward up to and including the next one. With air 2, gap 0,
  // contact 1, air 4, the first three entries each give 3 and the last gives 4.
  int j = i;
  while (j > 0 && mTricks[j - 1].kind != TRICK_KIND_CONTACT) j--;
  int spins = 0;
  int k = j;
  for (; k < mTrickCount && mTricks[k].kind != TRICK_KIND_CONTACT; k++) spins += mTricks[k].spins;
  if (k < mTrickCount && mTricks[k].kind == TRICK_KIND_CONTACT) spins += mTricks[k].spins;
  return spins;
}

// Gives the group's total on its first entry and 0 on the others, so the text names a rotation
// once. A gap shows no spins even when it opens the group.
int CPanel::GetShownSpins(int i) {
  if (i < 0 || i >= PANEL_TRICKS || mTricks[i].kind == TRICK_KIND_GAP) return 0;
  if (i > 0 && mTricks[i - 1].kind != TRICK_KIND_CONTACT) return 0;
  return GetTrickSpins(i);
}

int32_t CPanel::TotalTrickStore() {
  int32_t total = 0;
  for (int i = 0; i < mTrickCount; i++) {
    const STrickEntry& e = mTricks[i];
    // Each entry is multiplied by its whole group's spin factor. For 200 points, 2 half turns
    // (factor 2) and a second use (75 percent): (2 + 2) * 200 / 2 = 400, then 300.
    const int32_t s = Panel_SpinFactor(GetTrickSpins(i));
    // Uncounted tricks stay at 100 percent; from the fifth use on, a counted trick stays at 10
    // percent.
    int index = e.counted ? e.repeats - 1 : 0;
    if (index < 0) index = 0;
    if (index > 4) index = 4;
    total += ((s + 2) * e.points / 2) * PanelRepeatPercent[index] / 100;
  }
  // The landing quality changes the value only while the skater's spin count is not 0. If both
  // flags are set they compound: 300 becomes 450, then 337.
  if (mOwner->mOllieCount != 0) {
    if (mOwner->mCleanLanding) total = total * 150 / 100;
    if (mOwner->mSloppyLanding) total = total * 75 / 100;
  }
  return total;
}

int32_t CPanel::GetComboScore() {
  const int32_t base = TotalTrickStore();
  if (GCheatKidMode) return base;
  // A base of 300 with 3 tricks gives 300 * 6 / 2 = 900.
  return base * Panel_ComboMultiplier(mTrickCount) / 2;
}

// The value, the best-combo record and the trick-gap search all read the stack, so it is emptied
// only after them.
void CPanel::Land() {
  mTrickTextShown = 0;
  int32_t v = 0;
  if (mTrickCount > 0) {
    mTricksLanded = static_cast<uint16_t>(mTricksLanded + mTrickCount);
    v = GetComboScore();
    mLandedTotal += v;
    mLastComboScore = v;
    if (static_cast<uint32_t>(v) > mBestComboScore) {
      mBestComboScore = static_cast<uint32_t>(v);
      mBestComboTricks = static_cast<uint16_t>(mTrickCount);
      memcpy(mBestComboText, mTrickText, sizeof mBestComboText);
    }
  }
  // A remembered trick gap counts when some stacked trick's name contains the goal's trick name,
  // ignoring case. It is reported once at most and forgotten whether or not a match was found.
  if (mTrickGap >= 0) {
    const int gap = mTrickGap;
    const char* gapName = GGapTable ? GGapTable[gap].name : "";
    const int goal = Career_FindGoalOfType(5);
    const SLevelInfo* level = CurrentLevel();
    QASSERT(goal >= 0 && goal < LEVEL_GOALS, "Trick gap found %s, but no matching goal", gapName);
    if (goal >= 0 && goal < LEVEL_GOALS && level) {
      const char* trick = level->goals[goal].countedName;
      QASSERT(trick != nullptr, "NULL Trick name for trick gap");
      for (int i = 0; trick && i < mTrickCount; i++)
        if (mTricks[i].name && Str_FindNoCase(mTricks[i].name, trick)) {
          Career_TrickGapLanded(gap);
          break;
        }
    }
    mTrickGap = -1;
  }
  mTrickCount = 0;
  // CountLandedTotal waits for the flash to reach 0, and DrawCombo, which counts it down, draws
  // nothing with the panel hidden.
  mFlash = GPanelDisplayOn ? 40 : 0;
  // In these modes the score shows one combo at a time; a landing worth nothing keeps the previous
  // score.
  if ((GGameType == kGamePractice || GGameType == kGameSkate) && v != 0) mScore = 0;
  Video_EndHighlight(mOwner, mLandedTotal);
}

void CPanel::Bail() {
  mBails++;
  // The lost value is reported as a negative number and must be computed before the stack is
  // emptied.
  Video_EndHighlight(mOwner, -GetComboScore());
  if (mTrickTextShown) {
    mTrickTextShown = 0;
    // The pulse ends the trick effect; the flag tells DrawTrickText to start the bail effect then.
    if (!mTrickEffect.IsFinished()) {
      mTrickEffect.StartPulse();
      mBailFlag = 1;
    }
  }
  if (GGameType != kGamePractice && GGameType != kGameSkate)
    for (int i = 0; i < mTrickCount; i++)
      mOwner->RemoveTrickHistory(mTricks[i].name, mTricks[i].isSwitch + 2 * mTricks[i].spins);
  mTrickCount = 0;
}

void CPanel::ShowTrickText() {
  mTrickTextShown = 1;
  mBailEffect.Disable();
  if (mTrickCount > 0) {
    mTrickEffect.Start();
    mCurrentEffect = &mTrickEffect;
    RefreshTrickText();
  }
}

void CPanel::RefreshTrickText() {
  memset(mTrickText, 0, sizeof mTrickText);
  const int layout = Layout();
  // The four layouts with half-width viewports wrap at half the width.
  const int limit = (layout == 2 || layout == 3 || layout == 6 || layout == 7) ? 240 : 480;
  mTrickStyle.scale = (GNumPlayers != 2 || GGameType == kGameHorse) ? 3008 : 2368;
  if (mTrickCount == 0) return;
  STrickEntry& top = mTricks[mTrickCount - 1];
  // A rising air trick keeps its live spin count, so both text and value follow the rotation.
  if (top.kind == TRICK_KIND_AIR) top.spins = mOwner->mOllieCount;

  const char* name0 = mTricks[0].name ? mTricks[0].name : "";
  const int s0 = GetShownSpins(0) * 180;
  if (mOwner->mCleanLanding) {
    if (s0)
      Line(mTrickText[0], "~%s] %d %s", "Perfect", s0, name0);
    else
      Line(mTrickText[0], "~%s] %s", "Perfect", name0);
  } else if (mOwner->mSloppyLanding) {
    if (s0)
      Line(mTrickText[0], "|%s] %d %s", "Sloppy", s0, name0);
    else
      Line(mTrickText[0], "|%s] %s", "Sloppy", name0);
  } else if (s0) {
    Line(mTrickText[0], "%d %s", s0, name0);
  } else {
    Line(mTrickText[0], "%s", name0);
  }

  int line = 0;
  for (int i = 1; i < mTrickCount; i++) {
    const char* name = mTricks[i].name ? mTricks[i].name : "";
    const int s = GetShownSpins(i) * 180;
    char candidate[PANEL_TEXT_LENGTH];
    QASSERT(strlen(name) + strlen(mTrickText[line]) < 96, "TEMP BUFFER TOO SMALL");
    if (s)
      Line(candidate, "%s + %d %s", mTrickText[line], s, name);
    else
      Line(candidate, "%s + %s", mTrickText[line], name);
    // The candidate is built in its own buffer, so a line that turns out too wide is left as it
    // was and the trick opens the next line.
    if (mTrickStyle.GetTextWidth(candidate) > limit) {
      if (line == PANEL_TEXT_LINES - 1) {
        // The last line ends the text, cut to leave room for the ending.
        static const char kMore[] = " + ...";
        char* last = mTrickText[line];
        size_t n = strlen(last);
        // The ending takes 7 bytes with its terminator, so n stops at 93 and the copy fills the
        // line to exactly 100.
        if (n > PANEL_TEXT_LENGTH - sizeof kMore) n = PANEL_TEXT_LENGTH - sizeof kMore;
        memcpy(last + n, kMore, sizeof kMore);
        return;
      }
      line++;
      if (s)
        Line(mTrickText[line], "+ %d %s", s, name);
      else
        Line(mTrickText[line], "+ %s", name);
    } else {
      memcpy(mTrickText[line], candidate, sizeof candidate);
    }
  }
}

void CPanel::CountLandedTotal() {
  if (GGameType == kGameHorse || mLandedTotal == 0 || mFlash != 0) return;
  // GRAFFITI drops landed points; its HUD shows the skater's graffiti count instead.
  if (GGameType == kGameGraffiti) {
    mLandedTotal = 0;
    return;
  }
  // Steps shrink with the remainder: 1130 falls by 100 to 930, then by 25 to 30 and 5, and the
  // last step takes the 5 so the total ends at exactly 0.
  int32_t step;
  if (mLandedTotal > 100000)
    step = 2500;
  else if (mLandedTotal > 10000)
    step = 1000;
  else if (mLandedTotal > 1000)
    step = 100;
  else if (mLandedTotal > 25)
    step = 25;
  else
    step = mLandedTotal;
  mScore += static_cast<uint32_t>(step);
  mLandedTotal -= step;
  if (mScore > 0x70000000u) mScore = 0;
}

void CPanel::ShowSteal() {
  int x = 0, y = 0;
  Panel_GetViewportOffset(Layout(), &x, &y);
  // Player 2's side is the red one.
  const char* text = mOwner->mPlayer == 1 ? "red steals!" : "blue steals!";
  Mess_AddMessage(text, GMessProgramPulse, 0, x, y);
}

void CPanel::StartLevelText() {
  const SLevelInfo* level = CurrentLevel();
  int texts = 0;
  if (level && level->resetTexts)
    while (level->resetTexts[texts]) texts++;
  // The number starts at 1 because 0 means no text; DrawLevelText drops a number past the end of
  // the list.
  mLevelText = 1 + Util_Random(texts);
  mLevelTextEffect.Start();
  mLevelTextEffect.SetMode(0);
}

// ---- Calls from the skater and the level ----

void Panel_StartCombo(CRuvak* skater) {
  if (!skater) return;
  skater->mPanel.mShownSpins = 0;
  skater->mPanel.mTrickGap = -1;
  Video_StartHighlight(skater);
}

void Panel_TweakTrick(CRuvak* skater, int points) {
  if (!skater) return;
  CPanel& p = skater->mPanel;
  if (p.mTrickCount == 0) return;
  // The added points go in as given, without the switch bonus of AddTrick.
  p.mTricks[p.mTrickCount - 1].points += points;
  p.RefreshTrickText();
}

void Panel_LandCombo(CRuvak* skater) {
  if (skater) skater->mPanel.Land();
}

void Panel_Bail(CRuvak* skater) {
  if (skater) skater->mPanel.Bail();
}

int Panel_CollectLetter(int n) {
  PanelLetterFlash = 40;
  CRuvak* first = FirstSkater();
  if (!first) return 0;
  // A number outside 0 to 4 marks no letter but still starts the flash and the test for all five.
  if (n >= 0 && n < 5) first->mPanel.mLetters[n] = 1;
  for (uint8_t got : first->mPanel.mLetters)
    if (!got) return 0;
  Career_AwardGoalOfType(1);
  return 1;
}

void Panel_CollectGoalObject(int) {
  if (GGameType != kGameCareer) return;
  const int goal = Career_FindGoalOfType(4);
  const SLevelInfo* level = CurrentLevel();
  CRuvak* first = FirstSkater();
  if (goal < 0 || goal >= LEVEL_GOALS || !level || !first) return;
  const SLevelGoal& g = level->goals[goal];
  CPanel& p = first->mPanel;
  p.mGoalObjects++;
  // Reaching the target awards the goal and skips the counter message.
  if (p.mGoalObjects == g.target) {
    p.mGoalObjects = 99;
    Career_AwardGoalOfType(4);
    return;
  }
  snprintf(PanelGoalText, sizeof PanelGoalText, "%d OF %d %s", p.mGoalObjects, g.target, g.text ? g.text : "");
  // A message with this text is removed first so that it does not appear twice.
  Mess_DeleteMessageByText(PanelGoalText);
  Mess_AddMessage(PanelGoalText, GMessProgramPlain, 1, 0, 0);
}

void Panel_GetViewportOffset(int layout, int* x, int* y) {
  QASSERT(x != nullptr, "null pointer to offset x");
  QASSERT(y != nullptr, "null pointer to offset y");
  int ox = 0, oy = 0;
  constexpr int h = 240;
  switch (layout) {
    case 0:
    case 1:
      break;
    case 2:
      ox = 128;
      break;
    case 3:
      ox = -128;
      break;
    case 4:
      oy = h / 2 - 60;
      break;
    case 5:
      oy = -60;
      break;
    case 6:
      ox = 128;
      oy = h / 2 - 60;
      break;
    case 7:
      ox = -128;
      oy = -60;
      break;
    default:
      QASSERT(0, "Invalid viewport");
      break;
  }
  // An invalid layout gives 0, 0, and a null pointer is skipped.
  if (x) *x = ox;
  if (y) *y = oy;
}
