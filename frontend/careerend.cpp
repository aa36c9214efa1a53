/*
 * Runs the screens that close a career run: the goals tally, the career-cleared message, the
 * spending tip and the two save questions. CareerEnd_Update and CareerEnd_Draw pick the screen by
 * GFrontMode, and Update moves on by setting a new mode. The three timed screens share a pattern:
 * a Begin step, called from both update and draw, consumes GFrontModeJustSet and notes the
 * starting vblank, so whichever runs first sets up the screen. Everything on them follows from the
 * ticks since that start, and skipping simply moves the start back. The tally leads to the save
 * question, by way of the cleared screen when the career has just been cleared.
 */
#include "frontend/careerend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Pc/log.h"
#include "Pc/timer.h"
#include "core/gamemain.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "core/util.h"
#include "frontend/endrun.h"
#include "frontend/ingamemenu.h"
#include "frontend/loadgame.h"
#include "modes/cardscreens.h"
#include "modes/career.h"
#include "modes/contest.h"
#include "modes/message.h"
#include "render/fade.h"
#include "skater/skatermanager.h"

int CareerTallyStart;
// Voice of the counting sound, shared by all rows; 0 when none is playing.
int CareerTallyVoice;
// Set once a row's arrival sound has played, so that it sounds only once per showing.
uint8_t CareerTallyArrived[LEVEL_GOALS];
SCareerTallyRow CareerTallyRows[LEVEL_GOALS];
int32_t CareerTallyTotal;
char CareerTallyText[LEVEL_GOALS][CAREER_TALLY_TEXT];
char CareerTotalText[CAREER_TALLY_TEXT];
char CareerTitleText[80];

int CareerClearedStart;
int CareerClearedReward;
int CareerClearedFirstCheat;
char CareerRewardText[64];
// Holds pointers only, to literals and to CareerRewardText, so that text must stay in static
// storage.
const char* CareerClearedLines[CAREER_CLEARED_LINES];
int CareerClearedLineCount;
// Where the cleared screen goes when it is left. Front_CheckCareerProgress sets it, and leaving
// the screen puts this default back.
int CareerClearedNextMode = FRONT_SAVE_CAREER;

int CareerTipStart;

namespace {

constexpr int kSoundBack = 2;
constexpr int kSoundAccept = 5;
constexpr int kSoundDone = 18;
constexpr int kSoundArrive = 188;
constexpr int kSoundCount = 383;
constexpr int kVolume = 8192;

constexpr int kModeLeave = 8;
constexpr int kModeResults = 13;
constexpr int kModeEndMenu = 14;
constexpr int kModeSaveScreen = 18;

// The rows come in 20 ticks apart and count their money over 120 ticks.
constexpr int kRowTicks = 20;
constexpr int kCountTicks = 120;
// Frames the tally shows before it can be left.
constexpr int kTallyFrames = 30;
constexpr int kLongestLevelName = 25;

// The cleared screen's lines come in 20 ticks apart.
constexpr int kLineTicks = 20;
// The tip's question shows after 130 ticks; skipping puts the clock at 80.
constexpr int kTipQuestionTicks = 130;
constexpr int kTipSkipTicks = 80;

// The secret characters the first three cheats make available.
const char* const kCharacterRewards[3] = {
    "The Night Courier now playable",
    "Copper Jack now playable",
    "Tiny Tomas now playable",
};

int Elapsed(int start) { return TotalVblanks - start; }

// Sets justification, scale and colour before each print, so no text depends on what was printed
// before it. Callers here use justify 0 at x 256, 1 at the left margin of 30 and 2 at the right
// margin of 482.
void Print(int justify, int x, int y, int scale, int r, int g, int b, const char* text) {
  Mess_SetJustify(justify);
  Mess_SetScale(scale);
  Mess_SetColour(r, g, b);
  Mess_Print(x, y, text);
}
void PrintCentred(int x, int y, int scale, const char* text) { Print(0, x, y, scale, 128, 128, 128, text); }

// Without a menu the answer counts as no.
bool YesChosen() { return YesNoMenu && YesNoMenu->IsSelected("yes"); }

// Can be called whether or not a voice is running. Zeroing the handle is what lets TallyRow start
// the sound again.
void StopCounting() {
  if (CareerTallyVoice > 0) SFX_Stop(CareerTallyVoice);
  CareerTallyVoice = 0;
}

// The first player's character record.
SCharacterProgress* PlayerProgress() {
  int row = Get_Selected_Skater(0);
  // A selection outside the career's characters falls back to the first record, so the lookup gets
  // a valid row.
  if (row < 0 || row >= CAREER_CHARACTERS) row = 0;
  return Career_GetProgress(row);
}

// ---- Mode 11: the level goals tally ----

void BeginTally() {
  if (!GFrontModeJustSet) return;
  GFrontModeJustSet = 0;
  CareerTallyStart = TotalVblanks;
  memset(CareerTallyArrived, 0, sizeof CareerTallyArrived);
  StopCounting();
  Pads[0].buttons[PAD_CROSS].pressed = 0;
}

void UpdateTally(SFrontInput in) {
  BeginTally();
  // Once the count is over the start is moved along with the clock, holding the elapsed time at
  // one tick past the end.
  if (Elapsed(CareerTallyStart) > CAREER_TALLY_TICKS) {
    CareerTallyStart = TotalVblanks - (CAREER_TALLY_TICKS + 1);
  } else if (in.accept) {
    // Skip to the final state; this press does not also leave.
    CareerTallyStart = TotalVblanks - (CAREER_TALLY_TICKS + 1);
    in.accept = 0;
  }
  // For the first 30 frames the screen cannot be left, though the skip above already works. An
  // accept that comes in this time after the count has finished is dropped.
  if (EndScreenFrames < kTallyFrames) {
    EndScreenFrames++;
    return;
  }
  if (!in.accept) return;
  SFX_Play(kSoundAccept, kVolume, 0);
  StopCounting();
  // A true result means the mode has already been changed to the cleared screen, so the save
  // question must not be set over it.
  if (!Front_CheckCareerProgress(FRONT_SAVE_CAREER)) {
    Front_SetMode(__LINE__, FRONT_SAVE_CAREER);
    Front_SelectYes();
  }
}

// One goal row's money, look and effect on the total (sounds included).
void TallyRow(int goal, int elapsed, const SLevelGoal* g, int32_t* total) {
  SCareerTallyRow& row = CareerTallyRows[goal];
  const int32_t value = g ? g->prize : 0;
  // Ticks left until this row starts counting: 20 or more is not yet visible, 19 to 0 is arriving,
  // -1 to -119 is counting, and -120 or less is finished. Goal 3 has t = 80 - elapsed, so it
  // appears at tick 61, starts counting at 81 and is complete at 200.
  int t = kRowTicks + kRowTicks * goal - elapsed;
  row.shown = value;
  const bool thisRun = Career_GotGoalThisRun(goal);
  const bool got = Career_GotGoal(goal);
  row.earlier = got && !thisRun;
  if (thisRun) {
    // The total comes in with this run's prizes already included, so a row takes out whatever part
    // of its prize has not been counted yet.
    if (t >= 0) {
      *total -= value;
      row.shown = 0;
    } else if (t > -kCountTicks) {
      // With a prize of 500 and t = -30 the part is 500 * 30 / 120 = 125, and the total is lowered
      // by the other 375. The 64-bit product keeps a large prize from overflowing before the
      // division.
      const int32_t part = static_cast<int32_t>(int64_t(value) * -t / kCountTicks);
      row.shown = part;
      *total += part - value;
      if (CareerTallyVoice <= 0) CareerTallyVoice = SFX_Play(kSoundCount, kVolume, 0);
    } else if (CareerTallyVoice > 0) {
      StopCounting();
      SFX_Play(kSoundDone, kVolume, 0);
    }
    // Holding t at 0 after arrival keeps the swell below at its resting scale of 192.
    if (t < 0) t = 0;
  }
  row.drawn = t < kRowTicks;
  // A row that has not arrived keeps its old scale and colour, so the caller must test drawn
  // before using them.
  if (!row.drawn) return;
  if (thisRun) {
    if (!CareerTallyArrived[goal]) {
      CareerTallyArrived[goal] = 1;
      SFX_Play(kSoundArrive, kVolume, 0);
    }
    // The swell rises and falls over the arrival: 192 at t = 0, 352 at t = 10, and back towards
    // 192 at t = 20.
    row.scale = 192 + 16 * (10 - abs(10 - t));
    // k runs 0 to 10 and back every 20 vblanks, so red swings between 128 and 68 and blue between
    // 128 and 158.
    const int k = 10 - abs(10 - TotalVblanks % 20);
    row.rgb[0] = static_cast<uint8_t>(128 - 6 * k);
    row.rgb[1] = 128;
    row.rgb[2] = static_cast<uint8_t>(128 + 3 * k);
  } else if (row.earlier) {
    row.scale = 192;
    row.rgb[0] = row.rgb[1] = row.rgb[2] = 64;
  } else {
    // Goals not yet reached are shown in dull red with their full prize, and leave the total
    // alone.
    row.scale = 192;
    row.rgb[0] = 96;
    row.rgb[1] = row.rgb[2] = 32;
  }
}

void DrawTally() {
  BeginTally();
  const SLevelInfo* level = LevelTable_Row(GLevel);
  const char* name = level ? level->name : "";
  QASSERT(strlen(name) < kLongestLevelName, "Level name too big for goal string");
  snprintf(CareerTitleText, sizeof CareerTitleText, "%s Level Goals", name);
  Print(0, 256, 25, 255, 128, 128, 0, CareerTitleText);

  const int elapsed = Elapsed(CareerTallyStart);
  // Starts from the full balance on every draw, and TallyRow takes off what is still uncounted.
  // The total thus climbs to the real balance without the stored money being changed.
  int32_t total = PlayerProgress()->moneyToSpend;
  for (int i = 0; i < LEVEL_GOALS; i++) {
    const SLevelGoal* g = level ? &level->goals[i] : nullptr;
    TallyRow(i, elapsed, g, &total);
    const SCareerTallyRow& row = CareerTallyRows[i];
    if (row.earlier)
      snprintf(CareerTallyText[i], CAREER_TALLY_TEXT, "Done");
    else
      snprintf(CareerTallyText[i], CAREER_TALLY_TEXT, "$%d", row.shown);
    if (!row.drawn) continue;
    const int y = 45 + 15 * i;
    if (g && g->text) Print(1, 30, y, row.scale, row.rgb[0], row.rgb[1], row.rgb[2], g->text);
    Print(2, 482, y, row.scale, row.rgb[0], row.rgb[1], row.rgb[2], CareerTallyText[i]);
  }
  CareerTallyTotal = total;
  snprintf(CareerTotalText, sizeof CareerTotalText, "$%d", total);
  Print(1, 30, 203, 255, 128, 128, 128, "Career Total");
  Print(2, 482, 203, 255, 128, 128, 128, CareerTotalText);
}

// ---- Mode 52: the career is cleared ----

void BeginCleared() {
  // The flag also guards the reward: it is consumed here, so one visit picks and unlocks a single
  // cheat however often update and draw run.
  if (!GFrontModeJustSet) return;
  GFrontModeJustSet = 0;
  CareerClearedStart = TotalVblanks;
  // Must be read before the unlock below, after which the count could no longer show that this is
  // the first cheat.
  CareerClearedFirstCheat = Career_CountUnlockedCheats() == 0;
  CareerClearedReward = Career_PickCheatReward();
  Career_UnlockCheat(CareerClearedReward, GSkaterManager.GetCurrentSkater());
  if (CareerClearedReward >= 0 && CareerClearedReward < 3)
    snprintf(CareerRewardText, sizeof CareerRewardText, "%s", kCharacterRewards[CareerClearedReward]);
  else
    snprintf(CareerRewardText, sizeof CareerRewardText, "%s cheat available",
             Career_GetCheatName(CareerClearedReward));
  int n = 0;
  CareerClearedLines[n++] = "Congratulations";
  CareerClearedLines[n++] = "You've cleaned out career mode";
  if (CareerClearedFirstCheat) CareerClearedLines[n++] = "Cheat Menu now active, and...";
  CareerClearedLines[n++] = CareerRewardText;
  CareerClearedLines[n++] = "Beat the game with other";
  CareerClearedLines[n++] = "characters to unlock";
  CareerClearedLines[n++] = "additional cheats";
  CareerClearedLineCount = n;
}

void UpdateCleared(SFrontInput in) {
  GCareerRun.clearedAtStart = 1;
  BeginCleared();
  // The tick after which the last line shows: with seven lines, 20 * 6 = 120. An accept up to then
  // moves the clock to 140 and is used up, so leaving takes another press; back leaves at once.
  const int last = kLineTicks * (CareerClearedLineCount - 1);
  if (Elapsed(CareerClearedStart) <= last && in.accept) {
    // Every line up at once, past its swell.
    CareerClearedStart = TotalVblanks - kLineTicks * CareerClearedLineCount;
    in.accept = 0;
  }
  if (!in.accept && !in.back) return;
  SFX_Play(kSoundAccept, kVolume, 0);
  // Copied before the default is restored, so the mode asked for applies to this visit only.
  const int next = CareerClearedNextMode;
  CareerClearedNextMode = FRONT_SAVE_CAREER;
  Front_SetMode(__LINE__, next);
  Front_SelectYes();
}

void DrawCleared() {
  GCareerRun.clearedAtStart = 1;
  BeginCleared();
  const int elapsed = Elapsed(CareerClearedStart);
  for (int i = 0; i < CareerClearedLineCount; i++) {
    if (elapsed <= kLineTicks * i) continue;
    // The ramp gets the line's own age, so each line swells as it comes in; the first has the
    // larger base size.
    const int scale = (i == 0 ? 384 : 256) + Util_TriangleRamp(elapsed - kLineTicks * i, 20, 40);
    PrintCentred(256, 40 + 25 * i, scale, CareerClearedLines[i]);
  }
}

// ---- Mode 50: the tip about spending money ----

void BeginTip() {
  if (!GFrontModeJustSet) return;
  GFrontModeJustSet = 0;
  CareerTipStart = TotalVblanks;
  // Starts on "no", so backing out before the question appears goes on to the save question.
  if (YesNoMenu) YesNoMenu->Select(YesNoMenu->FindEntry("no"));
}

void UpdateTip(SFrontInput in) {
  BeginTip();
  const bool question = Elapsed(CareerTipStart) > kTipQuestionTicks;
  if (!question && in.accept) {
    // Puts the clock at 80, so the question opens 51 ticks later, at 131. The press is used up and
    // cannot answer it.
    CareerTipStart = TotalVblanks - kTipSkipTicks;
    in.accept = 0;
  }
  // The menu takes input only while the question is visible, so the choice cannot change unseen.
  if (question && YesNoMenu) {
    YesNoMenu->y = 220;
    YesNoMenu->Update();
  }
  if (!(question && in.accept) && !in.back) return;
  SFX_Play(kSoundAccept, kVolume, 0);
  if (YesChosen()) {
    StartScreen = 2;  // the shell opens the skater select
    Front_SetMode(__LINE__, kModeLeave);
    return;
  }
  // Inside a competition the other save question is used, which ends in a different menu.
  Front_SetMode(__LINE__, InCompetition() ? FRONT_SAVE_CAREER_COMPETITION : FRONT_SAVE_CAREER);
  Front_SelectYes();
}

void DrawTip() {
  BeginTip();
  const bool bigTip = (GCareer.noticeBits & 2u) != 0;
  static const char* const kSpend[4] = {"Tip:", "Buy stats and decks", "to improve your skills.", " "};
  static const char* const kRemember[4] = {"Remember:", "YOU CAN SPEND Your", "EARNINGS ON NEW",
                                           "STATS, TRICKS AND DECKS"};
  const char* const* text = bigTip ? kSpend : kRemember;
  const int elapsed = Elapsed(CareerTipStart);
  if (elapsed > 0) PrintCentred(256, 40, 384 + Util_TriangleRamp(elapsed, 20, 40), text[0]);
  // The three lower lines come in together, 20 ticks after the heading, and swell on a clock of
  // their own.
  if (elapsed > 20)
    for (int i = 1; i < 4; i++) PrintCentred(256, 40 + 25 * i, 256 + Util_TriangleRamp(elapsed - 20, 20, 40), text[i]);
  if (elapsed > kTipQuestionTicks) {
    PrintCentred(256, 140, 256 + Util_TriangleRamp(elapsed - 80, 20, 40), "DO THIS NOW?");
    if (YesNoMenu) {
      YesNoMenu->y = 220;
      YesNoMenu->Draw();
    }
  }
}

// ---- Modes 12 and 7: save the career? ----

void UpdateSaveQuestion(int mode, const SFrontInput& in) {
  if (YesNoMenu) {
    // The position is set at each use because the tip screen places the same menu at 220.
    YesNoMenu->y = 130;
    YesNoMenu->Update();
  }
  // Where the player goes after the question. A "no" goes there directly, while a "yes" hands it
  // to the save screen along with the current mode.
  const int done = mode == FRONT_SAVE_CAREER ? kModeResults : kModeEndMenu;
  if (in.accept) {
    SFX_Play(kSoundAccept, kVolume, 0);
    Fade_StartFadeOut(32, 0);
    if (YesChosen()) {
      MMU_InitSaveCareerScreen(mode, done, 0);
      Front_SetMode(__LINE__, kModeSaveScreen);
    } else {
      Front_SetMode(__LINE__, done);
    }
  } else if (in.back) {
    SFX_Play(kSoundBack, kVolume, 0);
    Front_SetMode(__LINE__, FRONT_GOALS_TALLY);  // the tally starts over
  }
}

void DrawSaveQuestion() {
  Print(0, 256, 80, 256, 150, 100, 25, "Save Career?");
  if (YesNoMenu) {
    YesNoMenu->y = 130;
    YesNoMenu->Draw();
  }
}

}  // namespace

// On true the mode has already been switched to the cleared screen, and the mode passed in is kept
// as its exit, so the caller must not set a mode of its own. On false nothing has changed.
bool Front_CheckCareerProgress(int mode) {
  if (!Career_JustCleared()) return false;
  CareerClearedNextMode = mode;
  Front_SetMode(__LINE__, FRONT_CAREER_CLEARED);
  return true;
}

// False means the mode is not one of these screens and nothing was done. The timed screens take
// the input by value, so clearing accept there does not reach the caller.
bool CareerEnd_Update(const SFrontInput& input) {
  switch (GFrontMode) {
    case FRONT_GOALS_TALLY:
      UpdateTally(input);
      return true;
    case FRONT_CAREER_CLEARED:
      UpdateCleared(input);
      return true;
    case FRONT_SPEND_TIP:
      UpdateTip(input);
      return true;
    case FRONT_SAVE_CAREER:
    case FRONT_SAVE_CAREER_COMPETITION:
      UpdateSaveQuestion(GFrontMode, input);
      return true;
    default:
      return false;
  }
}

// Must cover the same modes as CareerEnd_Update. Drawing is not passive: the tally's sounds and
// running total come from here.
bool CareerEnd_Draw() {
  switch (GFrontMode) {
    case FRONT_GOALS_TALLY:
      DrawTally();
      return true;
    case FRONT_CAREER_CLEARED:
      DrawCleared();
      return true;
    case FRONT_SPEND_TIP:
      DrawTip();
      return true;
    case FRONT_SAVE_CAREER:
    case FRONT_SAVE_CAREER_COMPETITION:
      DrawSaveQuestion();
      return true;
    default:
      return false;
  }
}
