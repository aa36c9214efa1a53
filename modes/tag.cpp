/*
 * Runs a two-skater game of tag. Tag_Init sets provisional roles, then Tag_Update counts through
 * an opening contest on points, whose loser becomes "it". From then on Tag_CheckContact swaps the
 * roles when the two come close enough, and the points of whoever is "it" widen the reach and
 * weaken the runner through Tag_StatMod. GTagIt and GTagRunner are shared by these steps and must
 * change together.
 */
#include "modes/tag.h"

#include <cmath>
#include <cstdio>

#include "Pc/log.h"
#include "core/gamemain.h"
#include "core/util.h"
#include "frontend/front.h"
#include "modes/career.h"
#include "modes/message.h"
#include "modes/netgame.h"
#include "modes/panel.h"
#include "skater/combo.h"
#include "skater/ruvak.h"

// 0 before the opening message, 1 during the contest, 2 once the roles are decided.
int GTagState;
CRuvak* GTagIt;
CRuvak* GTagRunner;
// Second names for the same variables, not copies.
int& TagState = GTagState;
CRuvak*& TagIt = GTagIt;

// The network game's side of tag; until it is linked a local game is played.
__attribute__((weak)) bool NETGAME_IsClient() { return false; }
__attribute__((weak)) void NETGAME_NoteTagged(CRuvak*, CRuvak*, int) {}

namespace {

constexpr int TAG_PREBATTLE_CLOCK = 600;  // ten seconds of game time
constexpr int FRONT_MODE_TIME_SELECT = 51;
constexpr int GAME_TAG = 9;

int32_t Total(const CRuvak* s) { return static_cast<int32_t>(s->mPanel.mScore) + s->mPanel.mLandedTotal; }

}  // namespace

void Tag_Init() {
  GTagIt = GSkaters[0];
  GTagRunner = GSkaters[1];
  GTagState = 0;
}

void Tag_ShowMessage(CRuvak* skater, const char* text) {
  if (!skater || NETGAME_IsRemoteSkater(skater)) return;
  int x = 0, y = 0;
  Panel_GetViewportOffset(skater->mPanel.Layout(), &x, &y);
  Mess_AddMessage(text, GMessProgramPulse, 0, x, y);
}

void Tag_Announce() {
  Tag_ShowMessage(GTagIt, "You're It");
  Tag_ShowMessage(GTagRunner, "Run Away");
}

void Tag_SwapIt() {
  CRuvak* it = GTagIt;
  GTagIt = GTagRunner;
  GTagRunner = it;
  for (CRuvak* s : {GTagIt, GTagRunner}) {
    if (!s) continue;
    // Clearing both scores puts the reach back to 150 and the runner's penalty back to 0.
    s->mPanel.mScore = 0;
    s->ClearTrickHistory();
  }
  Tag_Announce();
}

void Tag_Update() {
  if (GGameType != GAME_TAG || GFrontMode == FRONT_MODE_TIME_SELECT) return;
  CRuvak* p1 = GSkaters[0];
  CRuvak* p2 = GSkaters[1];
  if (GTagState == 0) {
    Tag_ShowMessage(p1, "10 Seconds");
    Tag_ShowMessage(p2, "10 Seconds");
    GTagState = 1;
  } else if (GTagState == 1) {
    // Keeps both run times equal until the chase begins, so neither skater starts ahead.
    if (GTagRunner && GTagIt) GTagRunner->mEndOfRunTime = GTagIt->mEndOfRunTime;
    if (NETGAME_IsClient()) return;  // the host decides
    // Waits until the clock has passed 600; a missing skater also holds the contest open.
    if (GGameClock <= TAG_PREBATTLE_CLOCK || !p1 || !p2) return;
    const int32_t t1 = Total(p1), t2 = Total(p2);
    GTagState = 2;
    bool p2It;
    // The lower total is "it": 3000 against 1200 makes the second skater "it". A tie is settled at
    // random.
    if (t1 != t2)
      p2It = t2 < t1;
    else
      p2It = (Util_Random(256) & 1) != 0;
    GTagIt = p2It ? p2 : p1;
    GTagRunner = p2It ? p1 : p2;
    Tag_Announce();
  }
}

void Tag_CheckContact(CRuvak*) {
  CRuvak* p1 = GSkaters[0];
  CRuvak* p2 = GSkaters[1];
  // A skater who is bailing cannot tag.
  if (!p1 || !p2 || !GTagIt || !GTagRunner || GTagIt->mBailing) return;
  double sum = 0;
  for (int axis = 0; axis < 3; axis++) {
    // Positions have 12 fraction bits, so 4096 is one unit. Doubles keep the squares from
    // overflowing.
    const double delta = (static_cast<double>(p1->mPos[axis]) - p2->mPos[axis]) / 4096.0;
    sum += delta * delta;
  }
  const int32_t d = static_cast<int32_t>(std::sqrt(sum));
  const int32_t score = static_cast<int32_t>(GTagIt->mPanel.mScore);
  // A score of 800 gives a reach of 150 + 40 = 190; from 2000 points it stays at 250.
  const int32_t reach = 150 + (score < 2000 ? score : 2000) / 20;
  if (d >= reach) return;
  // Must come before the swap, while GTagRunner is still the one who was caught. Afterwards GTagIt
  // names that skater.
  StartBail(GTagRunner, 0, 0);
  Tag_SwapIt();
  NETGAME_NoteTagged(GTagIt, GTagRunner, 1);
}

int Tag_StatMod(CRuvak* skater, int stat, int value) {
  QASSERT(GGameType == GAME_TAG, "Not tag game in Tag_StatMod");
  // Whoever is "it" keeps full stats; the penalty falls on the other skater.
  if (GGameType != GAME_TAG || !skater || skater == GTagIt || !GTagIt) return value;
  int32_t score = static_cast<int32_t>(GTagIt->mPanel.mScore);
  if (score < 0) score = 0;
  if (score > 12000) score = 12000;
  // Grows from 0 to 120: a score of 6000 gives 60, which takes 120 off speed and 60 off any other
  // stat. The other stats stop at 0.
  const int p = score * 120 / 12000;
  if (stat == STAT_SPEED) return value - 2 * p;
  return value - p > 0 ? value - p : 0;
}

void Tag_DrawStats(CRuvak*, int x, int y, int r, int g, int b, int wins, int losses, int streak, int) {
  Mess_SetColour(r, g, b);
  Mess_SetJustify(1);
  Mess_Print(x + 20, y + 68, "wins");
  Mess_Print(x + 20, y + 85, "Losses");
  Mess_Print(x + 20, y + 102, "Streak");
  Mess_SetJustify(2);
  char text[16];
  const int values[3] = {wins, losses, streak};
  for (int i = 0; i < 3; i++) {
    snprintf(text, sizeof(text), "%d", values[i]);
    // The step of 17 matches the label rows at 68, 85 and 102.
    Mess_Print(x + 136, y + 68 + 17 * i, text);
  }
}

void Tag_ShowResults() {
  CRuvak* p1 = GSkaters[0];
  CRuvak* p2 = GSkaters[1];
  if (!p1 || !p2) return;
  Mess_SetJustify(0);
  // The smaller end time loses, and equal times count as a win for player one.
  if (p1->mEndOfRunTime < p2->mEndOfRunTime) {
    Mess_Print(256, 64, "Player two wins");
    Mess_Print(256, 96, "Player One Is It");
  } else {
    Mess_Print(256, 64, "Player one wins");
    Mess_Print(256, 96, "Player Two Is It");
  }
  // Set after the headings, so it applies to the two stat tables.
  Mess_SetScale(224);
  const STwoPlayerRecord& r = GTwoPlayerRecord;
  Tag_DrawStats(p1, 30, 66, 128, 128, 128, r.wins[0], r.losses[0], r.streak[0], r.bestGraffiti[0]);
  Tag_DrawStats(p2, 286, 66, 128, 128, 128, r.wins[1], r.losses[1], r.streak[1], r.bestGraffiti[1]);
}
