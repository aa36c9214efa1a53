/*
 * Runs a competition from the draw of its field to the medal and the closing movie. Reset fills
 * the slots, skill classes and judges; JudgeRun marks the player's run into the current heat, and
 * ScoreAICompetitor draws the computer scores. Total drops the lowest heat, SortByTotal orders the
 * slots, and ShowRunResult turns that order into places, medal and prize. The screens redraw their
 * text on each call and are timed by counters and the shared mShown flag, which NextCompetitor
 * clears between runs. Slot 0 must be the player, since the marking and the final place both use
 * that index.
 */
#include "modes/contest.h"

#include <cstdio>

#include "Pc/log.h"
#include "Pc/timer.h"
#include "core/crowd.h"
#include "core/gamemain.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "core/util.h"
#include "frontend/shell.h"
#include "frontend/gamefmv.h"
#include "frontend/leveltable.h"
#include "modes/career.h"
#include "modes/careerrules.h"
#include "modes/message.h"
#include "objects/powerup.h"
#include "render/fade.h"
#include "skater/ruvak.h"
#include "skater/skatermanager.h"

CContest GContest;

// A value other than CONTEST_COMPUTER makes the slot human and is kept as its playerSlot, shown
// plus one on the judges' table.
const int8_t GContestDefinitions[CONTEST_COMPETITORS] = {0, -1, -1, -1, -1, -1, -1, -1};
int16_t ContestMarkA0, ContestMarkA1, ContestMarkA2, ContestMarkA3, ContestMarkA4;

int ContestActive;
char ContestTrackNames[CONTEST_TRACKS][16];
int ContestTrackCount;

namespace {

constexpr int kGold = 10, kSilver = 11, kBronze = 12;
constexpr int kModeSaveCareer = 7;
constexpr int kModeEndMenu = 14;
constexpr int kModeMovie = 48;
constexpr int kModeClosing = 36;
constexpr int kClosingMovie = -17;
constexpr int kFadeFrames = 32;
constexpr uint16_t kAnyMedal = CAREER_GOLD | CAREER_SILVER | CAREER_BRONZE;

void Gold() { Mess_SetColour(182, 132, 36); }
void Grey(int v) { Mess_SetColour(v, v, v); }

void PrintF(int x, int y, const char* fmt, auto... args) {
  char text[96];
  snprintf(text, sizeof text, fmt, args...);
  Mess_Print(x, y, text);
}

// Falls back to character 0 for an id outside the career range, so the result can index the
// per-character career arrays.
int CurrentCharacter() {
  const int c = GSkaterManager.GetCurrentSkater();
  return c >= 0 && c < CAREER_CHARACTERS ? c : 0;
}

// The current character's level word of a level; 0 outside the career levels.
uint16_t LevelWord(int level) {
  if (level < 0 || level >= CAREER_LEVELS) return 0;
  const SCharacterProgress* p = Career_GetProgress(CurrentCharacter());
  return p ? p->goals[level] : 0;
}

const char* RosterName(int id) { return id >= 0 && id < NUM_SKATERS ? GSkaterProfiles[id].name : ""; }

// Base mark between two anchors: lo at x = 0, hi at x = den.
int32_t Between(int64_t x, int32_t lo, int32_t hi, int64_t den) {
  if (den <= 0) return lo;
  return lo + static_cast<int32_t>(((x * 4096 / den) * (hi - lo)) >> 12);
}

// A judge's mark before the bail penalty, from the run score and the level's judge points.
int32_t BaseMark(int64_t s, const int32_t* points) {
  const int64_t p1 = points[0], p2 = points[1], p3 = points[2];
  if (s > 2 * p1) {
    if (p1 <= 0) return ContestMarkA0;
    // Climbs from A0 at twice p1 to 1000 at five times p1, and goes on beyond that until MarkRun
    // clamps it. With p1 = 10000 and a score of 35000 the fraction is 15000 / 30000, or 2048, and
    // 2048 * 25 >> 12 adds 12 to 975, giving 987.
    return ContestMarkA0 + static_cast<int32_t>((((s - 2 * p1) * 4096) / (3 * p1) * (1000 - ContestMarkA0)) >> 12);
  }
  if (s > p1) return Between(s - p1, ContestMarkA1, ContestMarkA0, p1);
  if (s > p2) return Between(s - p2, ContestMarkA2, ContestMarkA1, p1 - p2);
  if (s > p3) return Between(s - p3, ContestMarkA3, ContestMarkA2, p2 - p3);
  return Between(s, 300, ContestMarkA3, p3);
}

void UpdateMedal(CPowerUp* medal) {
  medal->Age();
  medal->Move();
}

void ClearPadsAndMessages() {
  Gamefmv_StopMovie();
  Pad_ClearPad(0);
  Pad_ClearPad(1);
  Pad_StopMotor(0, 0);
  Pad_StopMotor(0, 1);
  Mess_DeleteAllMessages();
}

// A level counts once however many of the asked medal bits it holds, so a level with both silver
// and gold does not count twice.
int CountMedals(uint16_t bits) {
  int n = 0;
  for (int l = 0; l < CAREER_LEVELS; l++) {
    const SLevelInfo* row = LevelTable_Row(l);
    if (row && row->competition && (LevelWord(l) & bits)) n++;
  }
  QASSERT(n <= 3, "too many medals!!");
  return n;
}

}  // namespace

void CContest::Reset() {
  Log_Printf("resetting contest \n");
  mShown = 0;
  mJudgeCounter = mScoreboardCounter = mMedalCounter = 0;
  mFade = 0;
  mHeatStartSound = 0;
  mClosingNotice = 0;
  mMedalMask = 0;
  mPrize = 0;
  mFinalVideo = 0;
  Util_SeedRandom(TotalVblanks.load());
  mHumans = 1;

  const int selected = Get_Selected_Skater(0);
  Log_Printf("*****************reset selected skater***************\n");
  // The player's roster id is taken first, so no computer slot can double it. The computers then
  // get the lowest free ids in order: with 3 selected they become 0, 1, 2, 4, 5, 6 and 7.
  bool used[NUM_SKATERS] = {};
  if (selected >= 0 && selected < NUM_SKATERS) used[selected] = true;
  for (int k = 0; k < CONTEST_COMPETITORS; k++) {
    SCompetitor& c = mCompetitors[k];
    if (GContestDefinitions[k] == CONTEST_COMPUTER) {
      int id = 0;
      while (id < NUM_SKATERS && used[id]) id++;
      QASSERT(id < NUM_SKATERS, "Couldnt allocate character");
      if (id >= NUM_SKATERS) id = 0;
      used[id] = true;
      c.character = static_cast<uint8_t>(id);
      const int costumes = Get_Num_Costumes(id);
      c.costume = static_cast<uint8_t>(costumes > 0 ? Util_Random(costumes) : 0);
      c.human = 0;
      c.playerNumber = c.playerSlot = 255;
    } else {
      c.character = static_cast<uint8_t>(selected);
      c.costume = 0;
      c.human = 1;
      c.playerNumber = 0;
      c.playerSlot = static_cast<uint8_t>(GContestDefinitions[k]);
    }
    for (int16_t& h : c.heats) h = 0;
    c.total = 0;
    mRunningOrder[k] = static_cast<uint8_t>(k);
  }

  mHeat = 0;
  mCurrent = 0;
  GSkaterManager.SetSkater(0, mCompetitors[0].character);
  GSkaterManager.SetCostume(0, mCompetitors[mCurrent].costume, 1);

  // 255 marks a computer competitor that has no class yet; the draw below depends on it to find
  // who is left.
  for (SCompetitor& c : mCompetitors)
    if (!c.human) c.cls = 255;
  // Deals classes 6 down to 0, one to each computer. n is both the number still without a class
  // and the class plus one, so the loop needs exactly seven computer slots. q counts down over
  // unclassed computers only, which makes the pick even among them.
  for (int n = CONTEST_COMPETITORS - 1; n >= 1; n--) {
    int q = Util_Random(n);
    for (SCompetitor& c : mCompetitors) {
      if (c.human || c.cls != 255) continue;
      if (q-- == 0) {
        c.cls = static_cast<uint8_t>(n - 1);
        break;
      }
    }
  }

  // The anchors must keep falling from A0 to A4: BaseMark interpolates between neighbours, and
  // ScoreAICompetitor draws from the range A4 to A3.
  ContestMarkA0 = 975;
  ContestMarkA1 = 920;
  ContestMarkA2 = 870;
  ContestMarkA3 = 820;
  ContestMarkA4 = 520;

  // The two draws are independent, so a judge can favour and disfavour the same competitor, and
  // several judges can share a favourite.
  for (SJudge& j : mJudges) {
    j.favoured = static_cast<uint8_t>(Util_Random(8));
    j.favour = static_cast<uint8_t>(Util_Random(30));
    j.disfavoured = static_cast<uint8_t>(Util_Random(8));
    j.disfavour = static_cast<uint8_t>(Util_Random(30));
  }
  Log_Printf("contest was reset\n");
}

// Only the call that finds the counter at 0 marks the run; later calls just advance the frame
// count that times the judges' table. The counter has to return to 0, as NextCompetitor does,
// before another run can be marked.
void CContest::JudgeRun() {
  if (mJudgeCounter == 0) {
    mJudgeSound = 0;
    CRuvak* s = GSkaters[0];
    // The skater's position is mixed into the seed, so the random part of the marks depends on
    // where the run ended as well as on the time. Without a skater the run is marked as score 0
    // with no bails.
    Util_SeedRandom((s ? s->mPos[0] : 0) + TotalVblanks.load());
    MarkRun(0, s ? static_cast<int32_t>(s->mPanel.mScore) : 0, s ? s->mPanel.mBails : 0);
  }
  mJudgeCounter++;
}

void CContest::MarkRun(int k, int32_t score, int bails) {
  static const int32_t kNoPoints[3] = {0, 0, 0};
  const SLevelInfo* row = LevelTable_Row(GLevel);
  const int32_t* points = row ? row->judgePoints : kNoPoints;
  for (int i = 0; i < CONTEST_JUDGES; i++) {
    // The five judges start from the same base mark; the random terms and their favour make them
    // differ. A base of 900 with 3 bails at 15 each gives 855, a random 5 leaves 850, and a favour
    // of 20 makes 870, or 87.0.
    int32_t m = BaseMark(score, points);
    // A bail costs 10 to 24 tenths, with one draw per judge multiplied by the bail count. The
    // whole penalty stops at 300, or 30 marks.
    int32_t o = (Util_Random(15) + 10) * bails;
    if (o > 300) o = 300;
    m = o < m ? m - o : 0;
    // The guard keeps this small random cut from taking a low mark below zero.
    if (m > 8) m -= Util_Random(8);
    const SJudge& j = mJudges[i];
    if (j.favoured == k) m += j.favour;
    // Disfavour is skipped when it would use up the whole mark.
    if (j.disfavoured == k && j.disfavour < m) m -= j.disfavour;
    if (m < 0) m = 0;
    if (m > 999) m = 999;
    // Has to come after the favour and the base mark of 300, either of which would otherwise give
    // points to a run that scored nothing.
    if (score == 0) m = 0;
    mMarks[i] = static_cast<int16_t>(m);
  }
  int low = 0;
  for (int i = 1; i < CONTEST_JUDGES; i++)
    if (mMarks[i] < mMarks[low]) low = i;
  // The search for the highest starts at a judge other than the lowest, so two different judges
  // are dropped even when marks tie. With five equal marks, judges 0 and 1 are dropped and three
  // marks remain.
  int high = low == 0 ? 1 : 0;
  for (int i = 0; i < CONTEST_JUDGES; i++)
    if (i != low && mMarks[i] > mMarks[high]) high = i;
  mLowJudge = static_cast<uint8_t>(low);
  mHighJudge = static_cast<uint8_t>(high);
  mMarkSum = 0;
  for (int i = 0; i < CONTEST_JUDGES; i++)
    if (i != low && i != high) mMarkSum += mMarks[i];
  // The heat score is the mean of the three middle marks, rounded down. Marks 850, 862, 870, 845
  // and 858 lose 845 and 870; the remaining 2570 gives 856, shown as 85.6.
  if (k >= 0 && k < CONTEST_COMPETITORS && mHeat < CONTEST_HEATS)
    mCompetitors[k].heats[mHeat] = static_cast<int16_t>(mMarkSum / 3);
}

// Classes 0 to 2 score near a fixed anchor, and the others draw anywhere between A4 and A3. The
// judges' favour is added in full, not averaged: class 1 with a cut of 10 and one favour of 20
// scores 870 - 10 + 20 = 880. It must run before ShowRunResult replaces cls with the final places.
void CContest::ScoreAICompetitor(int i) {
  if (i < 0 || i >= CONTEST_COMPETITORS || mCompetitors[i].human) return;
  const int cls = mCompetitors[i].cls;
  int32_t m = cls == 0   ? ContestMarkA1
              : cls == 1 ? ContestMarkA2
              : cls == 2 ? ContestMarkA3
                         : ContestMarkA4 + Util_Random(ContestMarkA3 - ContestMarkA4);
  m -= Util_Random(18);
  for (const SJudge& j : mJudges) {
    if (j.favoured == i) m += j.favour;
    if (j.disfavoured == i) m -= j.disfavour;
  }
  if (mHeat < CONTEST_HEATS) mCompetitors[i].heats[mHeat] = static_cast<int16_t>(m);
}

// Steps over computer slots, which are scored without a run. The heat number is left as it is when
// the heat ends, so advancing it is up to the caller.
bool CContest::NextCompetitor() {
  mPrevious = mCurrent;
  do {
    mCurrent++;
  } while (mCurrent < CONTEST_COMPETITORS && !mCompetitors[mCurrent].human);
  Log_Printf("current competitor %d\n", mCurrent);
  // Zeroing the judge counter is what lets JudgeRun mark the next run.
  mJudgeCounter = mScoreboardCounter = mMedalCounter = 0;
  mShown = 0;
  mJudgeSound = 0;
  if (mCurrent >= CONTEST_COMPETITORS) {
    mCurrent = 0;
    return false;
  }
  return true;
}

// Unscored heats are 0, so the sum already works part way through: one heat of 800 totals 800, two
// heats total their sum, and 850, 870 and 840 total 1720.
int CContest::Total(int k) const {
  const int16_t* h = mCompetitors[k].heats;
  int lowest = h[0];
  int sum = 0;
  for (int j = 0; j < CONTEST_HEATS; j++) {
    sum += h[j];
    if (h[j] < lowest) lowest = h[j];
  }
  return sum - lowest;
}

void CContest::ComputeTotals() {
  for (int k = 0; k < CONTEST_COMPETITORS; k++) mCompetitors[k].total = static_cast<int16_t>(Total(k));
}

// Sorts slot numbers in place and leaves the competitors where they are, so index 0 stays the
// player. Totals must be current first, as only the stored total is compared.
void CContest::SortByTotal() {
  for (int p = 0; p < CONTEST_COMPETITORS - 1; p++)
    for (int q = p; q < CONTEST_COMPETITORS; q++)
      if (mCompetitors[mRunningOrder[p]].total < mCompetitors[mRunningOrder[q]].total) {
        const uint8_t t = mRunningOrder[p];
        mRunningOrder[p] = mRunningOrder[q];
        mRunningOrder[q] = t;
      }
}

// Judge i's mark appears once the counter passes 15 * i, with a sound on the first such frame
// only. After frame 75 the lowest and highest marks darken by 4 a frame from grey 122 to 22, to
// show that they do not count.
void CContest::ShowJudgesTable() {
  const int t = mJudgeCounter;
  Mess_DeleteAllMessages();
  Mess_SetScale(256);
  Mess_SetJustify(0);
  Gold();
  PrintF(256, 40, "Player %d heat %d over!", mCompetitors[mCurrent].playerSlot + 1, mHeat + 1);
  Mess_Print(256, 70, "Judges scores");

  int v = 0;
  if (t > 75) v = 4 * t - 300 < 100 ? 4 * t - 300 : 100;
  Mess_SetJustify(1);
  for (int i = 0; i < CONTEST_JUDGES; i++) {
    Grey(i == mLowJudge || i == mHighJudge ? 122 - v : 122);
    if (t > 15 * i) {
      PrintF(150, 90 + 20 * i, "%s %d     %d.%d", "Judge", i + 1, mMarks[i] / 10, mMarks[i] % 10);
      if (t == 15 * i + 1) SFX_Play(52, 8192, 0);
    } else {
      PrintF(150, 90 + 20 * i, "%s %d", "Judge", i + 1);
    }
  }

  // Reached at frame 100, when the dropped marks are fully dark. mShown holds the sound to one
  // play and is put back to 0 while the marks are still appearing.
  if (v >= 100) {
    if (!mShown) SFX_Play(51, 8192, 0);
    Mess_SetJustify(0);
    Gold();
    PrintF(200, 195, "%s %d %s - ", "Heat", mHeat + 1, "Score");
    Mess_SetScale(384);
    PrintF(335, 195, "%d.%d", mMarkSum / 30, (mMarkSum / 3) % 10);
    mShown = 1;
  } else {
    mShown = 0;
  }
}

void CContest::ShowStandings() {
  const int s = mScoreboardCounter;
  Mess_DeleteAllMessages();
  Mess_SetJustify(0);
  Gold();
  Mess_SetScale(256);
  Mess_Print(256, 50, "Competition Standings");
  Mess_SetJustify(1);
  Mess_SetScale(120);
  PrintF(220, 60, "        %s", "Heat");
  PrintF(220, 70, "    1        2      3        %s", "Total");

  // Reveal rows: each revealed row's total counts the new heat, and the order follows.
  for (int r = 0; r < CONTEST_COMPETITORS; r++) {
    if (s > 20 * r) {
      const int k = mRunningOrder[r];
      mCompetitors[k].total = static_cast<int16_t>(Total(k));
    }
    if (s == 20 * r + 1) SFX_Play(52, 8192, 0);
  }
  SortByTotal();

  Mess_SetScale(200);
  for (int r = 0; r < CONTEST_COMPETITORS; r++) {
    const int k = mRunningOrder[r];
    const SCompetitor& c = mCompetitors[k];
    const int y = 80 + 14 * r;
    const bool revealed = s > 20 * r;
    if (k == mCurrent) Gold();
    else Grey(122);
    Mess_Print(30, y, RosterName(c.character));

    // The dropped heat of the third heat fades out as its row is revealed.
    int dropped = -1, d = 0;
    // Only the third heat leaves a score to drop. The row darkens by 4 a frame for 19 frames and
    // then jumps to 100: row 2 at frame 50 is at 40, which draws its lowest heat in grey 82.
    if (mHeat == 2) {
      dropped = 0;
      for (int j = 1; j < CONTEST_HEATS; j++)
        if (c.heats[j] < c.heats[dropped]) dropped = j;
      d = !revealed ? 0 : s < 20 * r + 20 ? (s % 20) * 4 : 100;
    }
    for (int j = 0; j < CONTEST_HEATS; j++) {
      const int x = 230 + 50 * j;
      Grey(j == dropped ? 122 - d : 122);
      if (j < mHeat || (j == mHeat && revealed))
        PrintF(x, y, "%d.%d", c.heats[j] / 10, c.heats[j] % 10);
      else if (j == mHeat)
        Mess_Print(x, y, "-");
      else
        Mess_Print(x + 20, y, "-");
    }
    Grey(122);
    // An unrevealed row has an earlier total to show only after the first heat.
    if (revealed || mHeat > 0)
      PrintF(410, y, "%d.%d", c.total / 10, c.total % 10);
    else
      Mess_Print(410, y, "-");
  }
  // The last row appears at frame 141; the screen counts as shown one row interval later.
  mShown = s >= 161 ? 1 : 0;
}

// Called again for each frame of the result screen, so the steps that must happen once are guarded
// by mHeat, mShown or an existing medal.
void CContest::ShowRunResult() {
  Mess_DeleteAllMessages();
  // Fills the computers' scores for the current and any remaining heats. mHeat then stays at
  // CONTEST_HEATS, so later calls skip this and the random scores do not change between frames.
  while (mHeat < CONTEST_HEATS) {
    for (int i = 0; i < CONTEST_COMPETITORS; i++) ScoreAICompetitor(i);
    mHeat++;
  }
  ComputeTotals();
  SortByTotal();
  // From here cls holds a place, 0 for the winner, instead of a skill class. This is harmless to
  // the scores only because the loop above has finished with the classes.
  for (int p = 0; p < CONTEST_COMPETITORS; p++) mCompetitors[mRunningOrder[p]].cls = static_cast<uint8_t>(p);
  const int place = mCompetitors[0].cls;

  Mess_SetScale(256);
  Mess_SetJustify(0);
  Grey(122);
  // Waits for the medal models before announcing anything; a later call finds the same places and
  // carries on.
  if (MedalsRegion == 255) return;

  if (place <= 2) {
    static const char* const kWin[3] = {"You win the gold!", "You win the silver!", "You win the bronze!"};
    Mess_Print(256, 40, kWin[place]);
    // Places 0, 1 and 2 map to types 10, 11 and 12. Repeated calls return at once while the first
    // medal exists.
    AwardMedal(kGold + place);
    if (!mShown) {
      SFX_Play(222, 8192, 0);
      SFX_Play(48, 8192, 0);
      mShown = 1;
    }
  } else {
    if (!mShown) {
      SFX_Play(47, 8192, 0);
      mShown = 1;
    }
    Mess_Print(256, 40, "You lose");
    Gold();
    Mess_SetScale(160);
    static const char* const kPlaces[3] = {"1st place", "2nd place", "3rd place"};
    for (int p = 0; p < 3; p++)
      PrintF(256, 60 + 10 * p, "%s: %s", RosterName(mCompetitors[mRunningOrder[p]].character), kPlaces[p]);
    Grey(122);
    Mess_SetScale(384);
    Mess_Print(256, 120, RosterName(mCompetitors[0].character));
    PrintF(256, 150, "%dth", place + 1);
  }

  CPowerUp* medal = mMedals[0];
  if (!medal) return;
  UpdateMedal(medal);
  // The upper bound keeps the shift below the sign bit of an int.
  if (GLevel >= 0 && GLevel < 31 && (LevelWord(GLevel) & kAnyMedal)) mMedalMask |= 1 << GLevel;
  if (mPrize > 0 && !mClosingNotice) ShowPrizeMoney(mPrize);
  // On this level the medal's age is held at 0 until the notice appears. IsMedalShown then stays
  // false and UpdateMedalScreen does not leave the screen before the player can see the text. At 4
  // a call, the counter passes 180 on the 46th call.
  if (GLevel == 7) {
    if (mMedalCounter > 180) mClosingNotice = 1;
    if (mClosingNotice) {
      medal->mBobHeight = medal->mBobHeightLimit = 2;
      medal->mPos[1] = medal->mHome.y - 20480;
      Grey(122);
      Mess_SetScale(256);
      Mess_Print(256, 155, "Not bad... You've medaled in");
      Mess_Print(256, 175, "every competition. Take a");
      Mess_Print(256, 195, "break and enjoy the show.");
    } else {
      medal->mAgeFrames = 0;
    }
  }
}

// Pays for the medal won and for the lower ones not yet held. With prizes of 500, 300 and 100, a
// first gold pays 900, a gold after bronze 800, a gold after silver 500, and a repeated medal
// nothing. The level word is read before the career is told of the new medal, otherwise the medal
// would count as already held.
void CContest::AwardMedal(int type) {
  if (mMedals[0]) return;
  mPrizeAdded = 0;
  if (GGameType == 1) {
    mPrize = 0;
    const uint16_t w = LevelWord(GLevel);
    const SLevelInfo* row = LevelTable_Row(GLevel);
    if (row && !(type == kGold && (w & CAREER_GOLD))) {
      if (type == kGold) mPrize += row->medalPrizes[0];
      if ((type == kGold || type == kSilver) && !(w & (CAREER_GOLD | CAREER_SILVER))) mPrize += row->medalPrizes[1];
      if (!(w & kAnyMedal)) mPrize += row->medalPrizes[2];
    }
    const uint16_t bit = type == kGold ? CAREER_GOLD : type == kSilver ? CAREER_SILVER : CAREER_BRONZE;
    Career_AwardMedal(GLevel, bit);
  }
  mMedals[0] = Medals_CreateMedal(type, 0, -5, 140, 2048, 10);
}

// Draws the amount as a slot counter whose digits stop from right to left, and pays it to the
// character on the first call after AwardMedal.
void CContest::ShowPrizeMoney(int amount) {
  QASSERT(amount > 0, "tried to show zero or less cash!");
  if (amount <= 0) return;
  const int t = mMedalCounter;
  Mess_SetJustify(0);
  Grey(122);
  Mess_SetScale(160);
  Mess_Print(256, 160, "Prize money:");
  Mess_SetScale(256);
  Mess_Print(176, 180, "$");
  char digits[16];
  snprintf(digits, sizeof digits, "%6.6d", amount % 1000000);
  // The wider gap between the third and fourth positions leaves room for the comma.
  static const int kX[6] = {196, 216, 236, 276, 296, 316};
  // Counts the digits of the amount so that leading zeros are skipped: 12500 has five, so position
  // 0 is not drawn.
  int reach = 1;
  for (int a = amount; a >= 10 && reach < 6; a /= 10) reach++;
  if (amount > 999) Mess_Print(256, 180, ",");
  for (int k = 0; k < 6; k++) {
    if (6 - k > reach) continue;
    // The last digit stops at counter 20 and the first at 120. Until then a random digit is drawn
    // in its place.
    const int start = 120 - 20 * k;
    char text[2] = {digits[k], 0};
    if (t < start) {
      text[0] = static_cast<char>('0' + Util_Random(10));
      Grey(122);
      Mess_SetScale(256);
    } else {
      Mess_SetColour(t % 134 + 122, 122, 122);
      const int u = 5504 - 960 * k, v = 6496 - 960 * k;
      // A digit that has just stopped swells and shrinks back: with counter steps of 4 its scale
      // runs 256, 448, 352, then 256.
      Mess_SetScale(t < start + 6 ? t * 48 - u : t < start + 11 ? v - t * 48 : 256);
    }
    Mess_Print(kX[k], 180, text);
  }
  if (t % 20 == 0 && t < 130) SFX_Play(52, 8192, 0);
  if (!mPrizeAdded) {
    SCharacterProgress* p = Career_GetProgress(CurrentCharacter());
    if (p) {
      p->moneyToSpend += amount;
      p->moneyEarned += amount;
    }
    mPrizeAdded = 1;
  }
}

// Having no medal counts as shown, so a player who lost can leave at once.
bool CContest::IsMedalShown() const { return !mMedals[0] || mMedals[0]->mAgeFrames >= 40; }

// The contest owns the medal objects. Clearing the pointers makes a second call harmless and lets
// AwardMedal create a new medal. The level is also marked as done for the character, with or
// without a medal.
void CContest::RemoveMedals() {
  for (CPowerUp*& m : mMedals) {
    delete m;
    m = nullptr;
  }
  if (GLevel >= 0 && GLevel < 32) GCareer.contestLevelsDone[CurrentCharacter()] |= 1u << GLevel;
}

void CContest::UpdateMedalScreen(int* mode, int* accept) {
  Crowd_Stop();
  mMedalCounter += 4;
  // A running fade comes first and ignores input. The medals are deleted only when it has
  // finished, so they stay visible while the screen darkens.
  if (mFade) {
    Fade_Update();
    if (!Fade_IsFadeOutDone()) return;
    mFade = 0;
    Front_SelectYes();
    RemoveMedals();
    ClearPadsAndMessages();
    GFrontMovie = kClosingMovie;
    GFrontMovieNextMode = kModeClosing;
    *mode = kModeMovie;
    return;
  }
  if (!*accept) return;
  if (!mMedals[0]) {
    *accept = 0;
    *mode = kModeEndMenu;
    RemoveMedals();
    return;
  }
  if (!IsMedalShown()) return;
  *accept = 0;
  if (Contest_HasAllMedals()) {
    mFade = 1;
    Fade_StartFadeOut(kFadeFrames, 0);
    return;
  }
  // A career announcement sets its own screen, so the save mode is chosen only when there is none.
  if (!Front_CheckCareerProgress(kModeSaveCareer)) {
    *mode = kModeSaveCareer;
    Front_SelectYes();
  }
  RemoveMedals();
}

void CContest::ShowMedals() {
  Mess_DeleteAllMessages();
  Mess_SetScale(256);
  Grey(122);
  Mess_SetJustify(0);
  static const int kX[3] = {-30, 0, 30};
  if (Contest_HasAllGolds()) {
    Mess_Print(256, 40, "You've done it! 3 Golds!");
    Mess_Print(256, 60, "You've triumphed as the");
    Mess_Print(256, 80, "top Pro in the land.");
    Mess_Print(256, 180, "Check out your video then");
    Mess_Print(256, 200, "get out and go skate!");
    // Creates a medal only in an empty slot, so the same three models live on from frame to frame
    // until RemoveMedals.
    for (int i = 0; i < 3; i++)
      if (!mMedals[i]) mMedals[i] = Medals_CreateMedal(kGold, kX[i], 5, 140, 1536, 3);
  } else {
    Mess_Print(256, 40, "Three medals is a nice");
    Mess_Print(256, 60, "effort. But you'll need");
    Mess_Print(256, 80, "to collect all golds if");
    Mess_Print(256, 180, "you want to be the best!");
    // The left medal is the one held on the first career level, the middle silver, the right gold.
    const uint16_t w = LevelWord(0);
    const int left = (w & CAREER_GOLD) ? kGold : (w & CAREER_SILVER) ? kSilver : kBronze;
    const int types[3] = {left, kSilver, kGold};
    for (int i = 0; i < 3; i++)
      if (!mMedals[i]) mMedals[i] = Medals_CreateMedal(types[i], kX[i], 5, 140, 1280, 5);
  }
  QASSERT(mMedals[0] != nullptr, "no medal 1");
  QASSERT(mMedals[1] != nullptr, "no medal 2");
  QASSERT(mMedals[2] != nullptr, "no medal 3");
  for (CPowerUp* m : mMedals)
    if (m) UpdateMedal(m);
}

// Works in two stages: an accept picks the ending, and with three golds a fade runs over later
// calls before the character's movie starts. Without them it goes straight to saving. Input waits
// until the medals have been shown.
void EndGameLogic(int* mode, int* accept) {
  CContest& c = GContest;
  if (c.mFade) {
    Fade_Update();
    if (!Fade_IsFadeOutDone()) return;
    c.mFade = 0;
    c.RemoveMedals();
    ClearPadsAndMessages();
    if (c.mFinalVideo == 1) {
      GFrontMovie = GSkaterProfiles[CurrentCharacter()].movie;
      GFrontMovieNextMode = kModeSaveCareer;
      *mode = kModeMovie;
    } else if (c.mFinalVideo == 2) {
      Log_Printf("EndGameLogic:  NO VIDEO");
      *mode = kModeSaveCareer;
    } else {
      QASSERT(0, "bad final video %d", c.mFinalVideo);
      *mode = kModeSaveCareer;
    }
    return;
  }
  if (!*accept || !c.IsMedalShown()) return;
  *accept = 0;
  GFrontLeaveContest = 1;
  Front_SelectYes();
  if (Contest_HasAllGolds()) {
    Log_Printf("Got all gold\n");
    c.mFinalVideo = 1;
    c.mFade = 1;
    Fade_StartFadeOut(kFadeFrames, 0);
  } else {
    Log_Printf("NOT all gold\n");
    c.mFinalVideo = 2;
    *mode = kModeSaveCareer;
    c.RemoveMedals();
  }
}

// The caption enters at x = 512 and moves left by 5 a call, starting over once the counter passes
// 768. The start sound is considered only once, in the first heat before any scrolling, and
// without a caption the counter stands still.
int CContest::DrawHeatBanner() {
  if (mCaption2 == 0 && mHeat == 0 && mHeatStartSound == 0) {
    if (GLevel == 2) SFX_Play(344, 8192, 0);
    mHeatStartSound = 1;
  }
  if (!mCaption) return mCaption2;
  Grey(122);
  Mess_SetScale(256);
  Mess_SetJustify(1);
  if (mCaption2 > 768) mCaption2 = 0;
  Mess_Print(512 - mCaption2, 200, mCaption);
  mCaption2 += 5;
  return mCaption2;
}

bool Contest_HasAllMedals() { return CountMedals(kAnyMedal) == 3; }
bool Contest_HasAllGolds() { return CountMedals(CAREER_GOLD) == 3; }

// The career test looks at ShellLevel, the level chosen in the front end, whereas scoring and
// medals use GLevel.
bool InCompetition() {
  if (ContestActive) return true;
  if (GGameType != 1) return false;
  const SLevelInfo* row = LevelTable_Row(ShellLevel);
  return row && row->competition;
}

void ResetContestIfCompetition() {
  if (InCompetition()) GContest.Reset();
}
