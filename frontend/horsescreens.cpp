/*
 * Runs the in-level screens of HORSE, the time select and the contest as modes of GFrontMode.
 * HorseScreens_Update and HorseScreens_Draw dispatch on the same mode, while SetMode and the
 * Front_ entry functions move from one mode to another. A HORSE result is worked out afresh in
 * Pending and reaches the live GHorse globals only when it is accepted. The draw step grows its
 * text and holds its timer, so the results screen needs both calls each frame. The contest screens
 * keep their progress in GContest, and EndScreenFrames delays input on the screens that call
 * Settled.
 */
#include "frontend/horsescreens.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "Pc/log.h"
#include "Pc/timer.h"
#include "core/gamemain.h"
#include "core/misc.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "frontend/controls.h"
#include "frontend/endrun.h"
#include "frontend/front.h"
#include "frontend/ingamemenu.h"
#include "frontend/leveltable.h"
#include "frontend/loadgame.h"
#include "frontend/menu.h"
#include "modes/cardscreens.h"
#include "modes/career.h"
#include "modes/contest.h"
#include "modes/message.h"
#include "modes/netgame.h"
#include "objects/trigcmd.h"
#include "objects/trigger.h"
#include "render/fade.h"
#include "render/texteffect.h"
#include "skater/ruvak.h"
#include "skater/video.h"

// Number of the movie asked for, 0 for none; UpdateMovie hands it on and clears it.
int GFrontMovie;
int GFrontMovieNextMode;
int GFrontLeaveContest;
// Starts as the "Two Minutes" choice of kTimes, the one Front_InitMenus preselects in TimeMenu.
int GTimeLimit = 7230;

namespace {

constexpr int kGameHorse = 7;

// Values of GFrontMode that are set or handled here. Other code sees the same numbers through
// GFrontMode and Front_SetMode, so a value can't be changed here alone.
enum {
  kModeLeave = 8,
  kModeResults = 13,
  kModeEndMenu = 14,
  kModeAreYouSure = 17,
  kModeSaveScreen = 18,
  kModeEndHeat = 19,
  kModeJudging = 20,
  kModeHeatScores = 22,
  kModeMedals = 23,
  kModeCompetitorMenu = 24,
  kModeHeatMenu = 25,
  kModeCompReplay = 26,
  kModeClosing = 36,
  kModeTurn = 42,
  kModeWordEntry = 43,
  kModeMovie = 48,
  kModeTimeSelect = 51,
};

constexpr int kSoundBack = 2;
constexpr int kSoundAccept = 5;
constexpr int kSoundSkip = 52;
constexpr int kSoundLetter = 189;
constexpr int kSoundOut = 386;
// Updates for which a finished result stays up before UpdateResult accepts it by itself.
constexpr int kResultHold = 45;
// Full text scale, reached from 0 in 16 drawn frames at 32 a frame.
constexpr int kResultScaleTop = 512;
// A replay shorter than this is not worth looping behind the standings.
constexpr int kShortestReplay = 90;
// The level row whose contest replays its scripted objects with the run.
constexpr int kReplayRestartLevel = 5;

// The word entry.
CNameControl* HorseNameControl;

// The HORSE results screen: the result shown, its growing scale, the frames it waits before it
// moves on by itself, and the text effect that ends it.
SHorseResult Pending;
int ResultScale;
// DrawResult sets this back to kResultHold while the text grows or drips, so the countdown only
// gets through once the animation is over.
int ResultTimer;
// Set by the accept on a lost game; it switches DrawResult from the standing text to the dripping
// one.
int ResultEffectDone;
// Taken from the effect in the draw step and read by UpdateResult.
int ResultEffectFinished;
CBloodTextEffect ResultEffect;

// The end screens take input once they have been up for more than 10 frames.
bool Settled() {
  // The count stops at 11, so after a reset to 0 the eleventh call is the first to return true.
  // Each call advances the count, so a screen asks once per update.
  if (EndScreenFrames <= 10) EndScreenFrames++;
  return EndScreenFrames > 10;
}

void SetMode(int mode) { Front_SetMode(__LINE__, mode); }

// The colour of the player whose turn it is.
void PlayerColour(int player) {
  if (player == 0)
    Mess_SetColour(80, 80, 128);
  else
    Mess_SetColour(128, 80, 80);
}

void PrintAt(int scale, int x, int y, const char* text) {
  Mess_SetScale(scale);
  Mess_Print(x, y, text);
}

// strchr also finds the terminating zero of its string, so a zero character has to be ruled out
// first or an empty word would count as starting with a vowel.
bool IsVowel(char c) { return c && strchr("AEIOUaeiou", c) != nullptr; }

// Wraps after the last restart: with 3 restarts, index 2 goes to 0. With none it gives 0, which
// also avoids a division by zero.
int NextHorseRestart(int index) { return GNumHorseRestarts > 0 ? (index + 1) % GNumHorseRestarts : 0; }

void SelectHorseRestart(int index) {
  // An index out of range or an empty slot leaves the restart point as it was.
  if (index >= 0 && index < GNumHorseRestarts && GHorseRestarts[index]) Trig_SetRestartPoint(GHorseRestarts[index]);
}

// Both players' attempts are scored from skater 0; without that skater the score is 0.
uint32_t RunScore() { return GSkaters[0] ? GSkaters[0]->mPanel.mScore : 0; }

// ---- HORSE: the attempt's result ----

// Decides the attempt from the live state and the run's score.
void ComputeResult(SHorseResult& r) {
  // The result is rebuilt from nothing and the live HORSE state is only read, so update and draw
  // can both call this in one frame without adding a letter twice.
  memset(&r, 0, sizeof r);
  r.setState = GHorseSetState;
  r.scoreToMatch = GHorseScoreToMatch;
  r.restart = GHorseRestart;
  r.player = GHorsePlayer & 1;
  r.letters[0] = GHorseLetters[0];
  r.letters[1] = GHorseLetters[1];
  const uint32_t run = RunScore();
  const int other = r.player ^ 1;
  // There is no score to match yet. A run of 5000 becomes the score to match and moves the state
  // to 1; a run of 0 keeps state 0. Either way the turn passes to the other player.
  if (GHorseSetState == 0) {
    r.scoreToMatch = static_cast<int>(run);
    if (run != 0) {
      snprintf(r.lines[0], sizeof r.lines[0], "Score Set At %d", static_cast<int>(run));
      r.setState = 1;
    } else {
      snprintf(r.lines[0], sizeof r.lines[0], "NO SCORE   SWITCH");
    }
    r.player = other;
    return;
  }
  // In any other state the copied values stand and the lines stay empty.
  if (GHorseSetState != 1) return;
  const uint32_t match = static_cast<uint32_t>(GHorseScoreToMatch);
  snprintf(r.lines[0], sizeof r.lines[0], "Going For %d", GHorseScoreToMatch);
  snprintf(r.lines[1], sizeof r.lines[1], "You scored %d", static_cast<int>(run));
  // An equal score keeps both the target and state 1, so the other player now has to match the
  // same score.
  if (run == match) {
    snprintf(r.lines[2], sizeof r.lines[2], "Push");
    r.player = other;
    return;
  }
  // Beating the target raises it: 6000 against 5000 leaves state 1 and gives the other player 6000
  // to match.
  if (run > match) {
    snprintf(r.lines[2], sizeof r.lines[2], "Switch");
    r.scoreToMatch = static_cast<int>(run);
    r.player = other;
    return;
  }
  // Falling short costs a letter, counted in the copy. With a five-letter word, going from 4
  // letters to 5 ends the game with state 2 and the loser still as the player; going from 1 to 2
  // carries on below.
  const int count = ++r.letters[GHorsePlayer & 1];
  if (count >= GHorseWordLength) {
    snprintf(r.lines[3], sizeof r.lines[3], "%s", IsVowel(GHorseWord[0]) ? "You are an" : "you are a");
    snprintf(r.lines[4], sizeof r.lines[4], "%s", GHorseWord);
    r.setState = 2;
    return;
  }
  snprintf(r.lines[3], sizeof r.lines[3], "You get the letter");
  // The letter just earned sits at count - 1: the second letter of "HORSE" is index 1, the O.
  const int at = count - 1;
  snprintf(r.lines[4], sizeof r.lines[4], "%c", at >= 0 && at < static_cast<int>(sizeof GHorseWord) ? GHorseWord[at] : '?');
  // After a letter the other player sets a new score from the next restart point. The old score to
  // match does no harm, as the next attempt in state 0 overwrites it.
  r.restart = NextHorseRestart(GHorseRestart);
  r.player = other;
  r.setState = 0;
}

// The end screens hold play, and an effect's own update stands still while play is held: the
// result text steps its drips itself, or it would never finish and the screen never move on.
void StepResultEffect() {
  if (!ResultEffect.IsEnabled()) return;
  for (SBloodDrip& d : ResultEffect.drips) d.delay = static_cast<int16_t>(d.delay - 1);
  ResultEffect.age++;
}

// The result text dripping away through player 1's skater font; two lines at two scales.
void DrawResultEffect(const char* line, int lineScale, const char* word, int wordScale) {
  CFont* font = GSkaters[0] ? &GSkaters[0]->mPanel.mTrickStyle : nullptr;
  // Without a font nothing can drip, so the effect counts as finished; a lost game would otherwise
  // wait for it forever.
  if (!font) {
    ResultEffectFinished = 1;
    return;
  }
  StepResultEffect();
  // The font belongs to the skater's panel, so its scale and alignment are saved here and put back
  // after printing.
  const int32_t scale = font->scale, align = font->hAlign;
  ResultEffect.SetFontScale(lineScale);
  ResultEffect.BindFont(font);
  font->hAlign = 1;
  font->Print(256, 152, line, 0);
  font->scale = wordScale;
  font->Print(256, 188, word, 0);
  ResultEffect.UnbindFont(font);
  font->scale = scale;
  font->hAlign = align;
  ResultEffectFinished = ResultEffect.IsFinished();
  if (!ResultEffectFinished) ResultTimer = kResultHold;
}

void PlayLetterSoundOnce(int sound) {
  // DrawResult gets here on every frame at full scale; the flag lets the sound play once, until
  // UpdateResult clears it on accept.
  if (GHorseLetterSound) return;
  SFX_Play(sound, 8192, 0);
  GHorseLetterSound = 1;
}

void DrawResult() {
  ComputeResult(Pending);
  Mess_SetJustify(0);
  PlayerColour(GHorsePlayer & 1);
  if (GHorseSetState == 1) QASSERT(GHorseScoreToMatch != 0, "Was trying to match a score that was zero");
  for (int i = 0; i < 3; i++)
    if (Pending.lines[i][0]) PrintAt(256, 256, 80 + 24 * i, Pending.lines[i]);
  // Only an earned letter fills this line. The other outcomes have no growing text and simply run
  // down the timer.
  if (Pending.lines[3][0]) {
    const bool out = Pending.setState == 2;
    // A lost game grows its text to full scale and keeps it there until the player accepts,
    // because UpdateResult does not accept a lost game by itself.
    if (out && !ResultEffectDone) {
      ResultScale += 32;
      if (ResultScale >= kResultScaleTop) {
        ResultScale = kResultScaleTop;
        Mess_SetColour(255, 48, 48);
        PlayLetterSoundOnce(kSoundOut);
      }
      PrintAt(ResultScale, 256, 152, Pending.lines[3]);
      PrintAt(ResultScale, 256, 188, Pending.lines[4]);
      ResultTimer = kResultHold;
    } else if (out) {
      DrawResultEffect(Pending.lines[3], 8192, Pending.lines[4], 8192);
    } else if (ResultScale < kResultScaleTop) {
      // Both lines grow together, but the upper one stops at 384, on the 12th frame, while the
      // letter goes on to 512.
      ResultScale += 32;
      PrintAt(ResultScale < 384 ? ResultScale : 384, 256, 152, Pending.lines[3]);
      PrintAt(ResultScale < kResultScaleTop ? ResultScale : kResultScaleTop, 256, 188, Pending.lines[4]);
      ResultTimer = kResultHold;
    } else {
      PlayLetterSoundOnce(kSoundLetter);
      DrawResultEffect(Pending.lines[3], 6144, Pending.lines[4], 8192);
    }
  }
  Mess_SetScale(256);
  Front_PrintPlayerLetters(Pending.letters);
}

void UpdateResult(const SFrontInput& in) {
  if (!Settled()) return;
  HorsePad2Blocked = 0;
  ComputeResult(Pending);
  const bool over = Pending.setState == 2;
  int accept = in.accept;
  if (ResultTimer > 0) ResultTimer--;
  // A timer that has run out acts as an accept, except for a lost game, which waits for the
  // player.
  if (ResultTimer == 0 && !over) accept = 1;
  // A lost game moves on only after it was accepted and its text has dripped away. Clearing
  // EndScreenFrames makes the next screen wait out its own settling time.
  if (over && ResultEffectDone && ResultEffectFinished) {
    EndScreenFrames = 0;
    SetMode(kModeEndMenu);
    return;
  }
  if (!accept) return;
  SFX_Play(kSoundAccept, 8192, 0);
  GHorseLetterSound = 0;
  // The accept of a lost game only starts the dripping. The last letter is not written to the live
  // state, so ComputeResult keeps giving the lost state until the drips end. The restart goes back
  // to the first one.
  if (over) {
    ResultEffectDone = 1;
    GHorseRestart = 0;
    SelectHorseRestart(0);
    return;
  }
  // The pending result becomes the live state here. The restart point is selected from the new
  // index before play resumes, so the next attempt starts there.
  GHorseScoreToMatch = Pending.scoreToMatch;
  GHorseSetState = Pending.setState;
  GHorseLetters[0] = Pending.letters[0];
  GHorseLetters[1] = Pending.letters[1];
  GHorsePlayer = Pending.player;
  GHorseRestart = Pending.restart;
  SelectHorseRestart(GHorseRestart);
  GLevelState = 7;
  Front_Resume();
}

// ---- HORSE: word entry and turn screen ----

void UpdateWordEntry(const SFrontInput& in) {
  HorsePad2Blocked = 0;
  // The word is in; the turn screen opens next.
  if (!HorseNameControl || !GHorseTurnShown) return;
  int direction = MENU_NONE;
  const int upDown = Misc_GetUpDownRepeat();
  // The repeating up and down come first; the other directions are asked for only when these give
  // nothing.
  if (upDown)
    direction = upDown < 0 ? MENU_UP : MENU_DOWN;
  else
    direction = Menu_GetAnyDirection();
  // Passes the front end's accept on as a cross press on the first pad. It has to be set before
  // HandleInput runs.
  if (in.accept) Pads[0].buttons[PAD_CROSS].pressed = 1;
  if (HorseNameControl->HandleInput(direction) != 1) return;
  const char* name = HorseNameControl->GetName();
  int length = static_cast<int>(strlen(name));
  // The same limit of 10 is given to the name control in Front_PrintHorseLetters.
  if (length > 10) length = 10;
  // The copy leaves out the terminating zero, so the buffer is cleared first; a shorter word would
  // otherwise keep the tail of the one before.
  memset(GHorseWord, 0, sizeof GHorseWord);
  memcpy(GHorseWord, name, static_cast<size_t>(length));
  GHorseWordLength = length;
  memset(GCareer.horseWord, 0, sizeof GCareer.horseWord);
  memcpy(GCareer.horseWord, GHorseWord, static_cast<size_t>(length));
  GCareer.horseWordLength = length;
  GHorseWordEntered = 1;
  // Ends the input of this screen: UpdateWordEntry returns early from now on, even while the mode
  // is still the word entry.
  GHorseTurnShown = 0;
}

void DrawWordEntry() {
  QASSERT(HorseNameControl != nullptr, "No name control");
  if (HorseNameControl) HorseNameControl->Draw();
}

void UpdateTurn(const SFrontInput& in) {
  HorsePad2Blocked = 1;
  // Renewed on every update of the turn screen, so the lock never reaches more than one tick past
  // the current clock.
  if (GSkaters[0]) GSkaters[0]->mJumpLock = GGameClock + 1;
  if (in.accept) Front_Resume();
}

void DrawTurn() {
  const int player = GHorsePlayer & 1;
  char text[32];
  Mess_SetJustify(0);
  Mess_SetScale(256);
  PlayerColour(player);
  if (GHorseSetState == 0) {
    snprintf(text, sizeof text, "Player %d Set Score", player + 1);
    Mess_Print(256, 120, text);
  } else if (GHorseSetState == 1) {
    snprintf(text, sizeof text, "Player %d Match", player + 1);
    Mess_Print(256, 120, text);
    snprintf(text, sizeof text, "%d", GHorseScoreToMatch);
    Mess_Print(256, 140, text);
  }
  Front_PrintPlayerLetters(GHorseLetters);
}

// ---- Time select ----

struct STimeChoice {
  const char* text;
  int ticks;
};
// Each choice is 3600 ticks a minute plus 30: two minutes are 2 * 3600 + 30 = 7230. The texts must
// match the entries of TimeMenu, since the choice is found by its text.
constexpr STimeChoice kTimes[] = {
    {"One Minute", 3630}, {"Two Minutes", 7230}, {"Five Minutes", 18030}, {"Ten Minutes", 36030}};
// The longest run the replay holds.
constexpr int kLongestReplayedRun = 7230;

void UpdateTimeSelect(const SFrontInput& in) {
  if (!Settled() || !TimeMenu) return;
  TimeMenu->Update();
  if (in.accept) {
    SFX_Play(kSoundAccept, 8192, 0);
    // Starting from the present limit keeps a valid time if no text matches the selected entry.
    int ticks = GTimeLimit;
    for (const STimeChoice& c : kTimes)
      if (TimeMenu->IsSelected(c.text)) ticks = c.ticks;
    for (CRuvak* s : GSkaters)
      if (s) s->mEndOfRunTime = ticks;
    GTimeLimit = ticks;
    if (!NetGameActive && EndMenu) {
      // Shown first because an earlier, longer choice may have hidden it. Five minutes, 18030
      // ticks, is over the 7230 the replay holds and hides it again.
      EndMenu->Show("Watch replay");
      if (ticks > kLongestReplayedRun) EndMenu->Hide("Watch replay");
    }
    NETGAME_SetLocalState(13);
    Front_Resume();
  } else if (in.back) {
    SFX_Play(kSoundBack, 8192, 0);
    StartScreen = 1;
    SetMode(kModeLeave);
  }
}

void DrawTimeSelect() {
  Mess_SetJustify(0);
  Mess_SetScale(384);
  Mess_SetColour(150, 100, 25);
  Mess_Print(256, 40, "Select Time");
  Mess_SetScale(256);
  if (EndScreenFrames > 10 && TimeMenu) TimeMenu->Draw();
}

// ---- Contest ----

void SelectEntry(CInGameMenu* menu, const char* text) {
  // The text has to be one that Front_InitMenus gave this menu; FindEntry asserts on an unknown
  // one and falls back to entry 0.
  if (menu) menu->Select(menu->FindEntry(text));
}

void OpenHeatMenu() {
  SelectEntry(HeatMenu, "Next Heat");
  SetMode(kModeHeatMenu);
}

void OpenMedalScreen() {
  GContest.mShown = 0;
  GContest.mMedalCounter = 0;
  SetMode(kModeMedals);
}

void ResumeSoundsUnlessLeaving() {
  if (GLevelState != 8 && GLevelState != 4 && GLevelState != 3) SFX_ResumeAll();
}

// The run's replay plays behind the standings.
void PlayRunBehindScreens() {
  GamePaused = 0;
  GReplayRequest = 0;
  GVideoPaused = 0;
  GVideoFastForward = 0;
  for (CRuvak* s : GSkaters)
    if (s) Video_Start(s, 2, 1, INT_MAX);
  GState = 0;
  Fade_Reset();
  // Moves the end of the run 216030 vblanks ahead, so it does not fall due while the replay plays
  // behind the standings.
  for (CRuvak* s : GSkaters)
    if (s) s->mEndOfRunTime = GameVblanks.load() + 216030;
}

void UpdateJudging(const SFrontInput& in) {
  // Judging advances on every update, also while input is still held back.
  GContest.JudgeRun();
  if (!Settled() || !in.accept) return;
  // Until the scores are shown, an accept only pushes the counter ahead to 1000. Once mShown is
  // set, the next accept leaves the screen.
  if (!GContest.mShown) {
    GContest.mJudgeCounter = 1000;
    SFX_Play(kSoundSkip, 8192, 0);
    return;
  }
  SFX_Play(kSoundAccept, 8192, 0);
  SetMode(kModeHeatScores);
  // PlayRunBehindScreens sets this back to 0 when the run is long enough to be looped.
  GReplayRequest = -1;
  delete PauseMenu;
  PauseMenu = nullptr;
  ResumeSoundsUnlessLeaving();
  Video_MergeHighlights();
  // The length is tested after the highlights are merged. A replay of exactly 90 frames is not
  // looped, one of 91 is.
  if (GVInfo[0].frameCount > kShortestReplay) PlayRunBehindScreens();
}

void UpdateHeatScores(const SFrontInput& in) {
  CContest& c = GContest;
  // A counter of 0 marks the first update of the standings. The computer's competitors are scored
  // then, before the counter is raised below, so later updates do not score them again.
  if (c.mScoreboardCounter == 0) {
    c.mShown = 0;
    for (int i = 0; i < CONTEST_COMPETITORS; i++) c.ScoreAICompetitor(i);
    c.mJudgeSound = 0;
  }
  c.mScoreboardCounter++;
  if (!Settled() || !in.accept) return;
  if (!c.mShown) {
    c.mScoreboardCounter = 1000;
    SFX_Play(kSoundSkip, 8192, 0);
    return;
  }
  // The replay behind the standings is stopped, and the game paused and silenced, before a menu
  // opens.
  Video_Stop(GSkaters[0]);
  GamePaused = 1;
  SFX_StopAll();
  // While competitors remain, the heat goes on and its number stays the same.
  if (c.NextCompetitor()) {
    SelectEntry(CompetitorMenu, "Next Player");
    SetMode(kModeCompetitorMenu);
    return;
  }
  // The heat is over. Setting the scoreboard counter back to 0 is what makes the next standings
  // score the computer's competitors again.
  c.mHeat++;
  c.mJudgeCounter = c.mScoreboardCounter = c.mMedalCounter = 0;
  c.mShown = 0;
  c.mJudgeSound = 0;
  if (c.mHeat < CONTEST_HEATS)
    OpenHeatMenu();
  else
    OpenMedalScreen();
}

// Modes 24 and 25: the competitor and heat menus share their choices.
void UpdateHeatChoice(CInGameMenu* menu, const SFrontInput& in) {
  if (!Settled() || !menu) return;
  menu->Update();
  if (!in.accept) return;
  SFX_Play(kSoundAccept, 8192, 0);
  Fade_StartFadeOut(32, 0);
  // IsSelected compares only the selected entry, so texts found in just one of the two menus can
  // be tested on both. FindEntry would assert on the missing ones.
  if (menu->IsSelected("Quit")) {
    SetMode(kModeAreYouSure);
  } else if (menu->IsSelected("Next Player") || menu->IsSelected("Next Heat")) {
    GLevelState = 7;
    Front_Resume();
  } else if (menu->IsSelected("End Competition")) {
    OpenMedalScreen();
  } else if (menu->IsSelected("Watch replay")) {
    SetMode(kModeCompReplay);
  }
}

void UpdateCompReplay(const SFrontInput& in) {
  CInGameMenu* menu = CompReplayMenu;
  if (!Settled() || !menu) return;
  menu->Update();
  if (in.accept) {
    // Cleared for every choice; only "Play Replay" sets it again, to -1.
    GReplayRequest = 0;
    SFX_Play(kSoundAccept, 8192, 0);
    Fade_StartFadeOut(32, 0);
    if (menu->IsSelected("Return to competition")) {
      Video_ClearModes();
      OpenHeatMenu();
    } else if (menu->IsSelected("Play Replay")) {
      GReplayRequest = -1;
      GLevelState = 7;
      Front_Resume();
      Video_MergeHighlights();
    } else if (menu->IsSelected("Save Replay")) {
      MMU_InitSaveReplayScreen(kModeCompReplay, kModeCompReplay, GNumPlayers, 1);
      SetMode(kModeSaveScreen);
    }
  } else if (in.back) {
    SFX_Play(kSoundBack, 8192, 0);
    OpenHeatMenu();
  }
}

// The contest queues its movie through the level's movie queue, which plays it at the end of
// the frame and then sets the mode stored with it.
void UpdateMovie() {
  // The mode does not change here, so this can run again on later frames; clearing GFrontMovie
  // keeps the movie from being queued twice.
  if (GFrontMovie == 0) return;
  QueuedMovie = GFrontMovie;
  ResumeMovieFrontMode = GFrontMovieNextMode;
  GFrontMovie = 0;
}

void DrawMenuWhenSettled(CInGameMenu* menu) {
  if (EndScreenFrames > 10 && menu) menu->Draw();
}

}  // namespace

const SHorseResult& Horse_PendingResult() { return Pending; }

bool HorseScreens_Update(const SFrontInput& in) {
  // The contest functions take the accept flag by pointer while the input is const, so they get a
  // copy. Anything they write to it ends with this call.
  int accept = in.accept;
  switch (GFrontMode) {
    case kModeResults:
      // Other game types use the results mode too; false leaves it to the caller.
      if (GGameType != kGameHorse) return false;
      UpdateResult(in);
      return true;
    case kModeWordEntry:
      UpdateWordEntry(in);
      return true;
    case kModeTurn:
      UpdateTurn(in);
      return true;
    case kModeTimeSelect:
      UpdateTimeSelect(in);
      return true;
    case kModeEndHeat:
      // The end of a heat lasts a single update and passes straight on to judging.
      SetMode(kModeJudging);
      return true;
    case kModeJudging:
      UpdateJudging(in);
      return true;
    case kModeHeatScores:
      UpdateHeatScores(in);
      return true;
    case kModeCompetitorMenu:
      UpdateHeatChoice(CompetitorMenu, in);
      return true;
    case kModeHeatMenu:
      UpdateHeatChoice(HeatMenu, in);
      return true;
    case kModeCompReplay:
      UpdateCompReplay(in);
      return true;
    case kModeMedals:
      // Gets the address of GFrontMode, so it can change the mode without going through SetMode.
      GContest.UpdateMedalScreen(&GFrontMode, &accept);
      return true;
    case kModeClosing:
      EndGameLogic(&GFrontMode, &accept);
      return true;
    case kModeMovie:
      UpdateMovie();
      return true;
    default:
      return false;
  }
}

bool HorseScreens_Draw() {
  switch (GFrontMode) {
    case kModeResults:
      if (GGameType != kGameHorse) return false;
      DrawResult();
      return true;
    case kModeWordEntry:
      DrawWordEntry();
      return true;
    case kModeTurn:
      DrawTurn();
      return true;
    case kModeTimeSelect:
      DrawTimeSelect();
      return true;
    case kModeJudging:
      GContest.ShowJudgesTable();
      return true;
    case kModeHeatScores:
      GContest.ShowStandings();
      return true;
    case kModeCompetitorMenu:
      DrawMenuWhenSettled(CompetitorMenu);
      return true;
    case kModeHeatMenu:
      DrawMenuWhenSettled(HeatMenu);
      return true;
    case kModeCompReplay:
      DrawMenuWhenSettled(CompReplayMenu);
      return true;
    case kModeMedals:
      GContest.ShowRunResult();
      return true;
    case kModeClosing:
      GContest.ShowMedals();
      return true;
    // These modes draw nothing, but true still tells the caller that they are handled.
    case kModeEndHeat:
    case kModeMovie:
      return true;
    default:
      return false;
  }
}

void Horse_StartResultEffect() {
  // Has to run before each result is shown. With the values of the last one, the scale would
  // already be at its top and a set ResultEffectDone would skip the growing text of a lost game.
  ResultEffect.Start();
  ResultEffect.SetMode(0);
  ResultScale = 0;
  ResultTimer = kResultHold;
  ResultEffectDone = 0;
  ResultEffectFinished = 0;
}

void Front_PrintPlayerLetters(const int letters[2]) {
  Mess_SetJustify(0);
  Mess_SetScale(256);
  for (int player = 0; player < 2; player++) {
    char text[sizeof GHorseWord];
    int n = letters[player];
    int i = 0;
    // Earned letters are printed and the rest are dashes: 2 letters of "HORSE" give "HO---". The
    // loop ends at the word's length, its terminating zero or the end of the buffer, whichever
    // comes first.
    for (; i < GHorseWordLength && i < static_cast<int>(sizeof text) - 1 && GHorseWord[i]; i++)
      text[i] = i < n ? GHorseWord[i] : '-';
    text[i] = 0;
    const int x = player == 0 ? 86 : 426;
    PlayerColour(player);
    Mess_Print(x, 32, player == 0 ? "Player 1" : "Player 2");
    Mess_Print(x, 48, text);
  }
}

void Front_DrawVersusStats(CRuvak* skater, int x, int y, int red, int green, int blue, int wins, int losses,
                           int streak, int high) {
  struct SRow {
    const char* label;
    int dy;
    int value;
  };
  // Rows lie 17 apart. The one at 34 is left empty and parts the run's counts from the kept
  // record. Without a skater the counts are 0.
  const SRow rows[] = {{"Tags", 0, skater ? skater->mGraffitiCount : 0},
                       {"Steals", 17, skater ? skater->mStealCount : 0},
                       {"high", 51, high},
                       {"wins", 68, wins},
                       {"Losses", 85, losses},
                       {"Streak", 102, streak}};
  Mess_SetScale(224);
  Mess_SetColour(red, green, blue);
  for (const SRow& row : rows) {
    char value[16];
    snprintf(value, sizeof value, "%d", row.value);
    Mess_SetJustify(1);
    Mess_Print(x + 20, y + row.dy, row.label);
    Mess_SetJustify(2);
    Mess_Print(x + 136, y + row.dy, value);
  }
  Mess_SetJustify(0);
  Mess_SetScale(256);
}

void Front_SwitchOnEndHeat() {
  Log_Printf("%d: Front_SwitchOnendheadt\n", 2299);
  QASSERT(GFrontMode != kModeEndHeat, "Front_SwitchOnEndHeat called twice");
  for (CRuvak* s : GSkaters)
    if (s) Video_Stop(s);
  SetMode(kModeEndHeat);
  Front_EnterEndScreens();
}

// Opens the HORSE turn screen, whatever the name suggests.
void Front_SwitchOnEndLevelMenu() {
  QASSERT(GFrontMode != kModeTurn, "Front_SwitchOnEndLevelMenu called twice");
  SetMode(kModeTurn);
  // The word entry is finished by now. The pointer must be null again because
  // Front_PrintHorseLetters asserts that before it creates a new control.
  delete HorseNameControl;
  HorseNameControl = nullptr;
  Front_EnterEndScreens();
}

void Front_SwitchOnTimeSelect() {
  // The joining side does not get this screen and keeps its present mode.
  if (Front_IsJoiningSide()) return;
  QASSERT(GFrontMode != kModeTimeSelect, "Front_SwitchOnTimeSelect called twice");
  SetMode(kModeTimeSelect);
  Front_EnterEndScreens();
}

// Opens the word entry and creates its name control, which lives until Front_SwitchOnEndLevelMenu
// deletes it.
void Front_PrintHorseLetters() {
  QASSERT(GFrontMode != kModeWordEntry, "Front_PrintHorseLetters called twice");
  QASSERT(HorseNameControl == nullptr, "Possible memory leak");
  GHorseWordEntered = 1;
  // While this is set, UpdateWordEntry takes input; it is cleared when the word is accepted.
  GHorseTurnShown = 1;
  SetMode(kModeWordEntry);
  delete HorseNameControl;
  HorseNameControl = new CNameControl(Mess_GetFont(), 10, 256, 80, 256, 240 / 2 + 30, 3, 0, 0);
  // The entry starts from the present word, so it can be kept or edited.
  HorseNameControl->SetName(GHorseWord);
  HorseNameControl->SetTitle("Enter horse word:", 256, 60);
  Front_EnterEndScreens();
}

void Front_ReplayRestart() {
  const SLevelInfo* row = LevelTable_Row(GLevel);
  if (GLevel != kReplayRestartLevel || !row || !row->competition) return;
  for (int n = 0; n < NumNodes; n++) {
    const char* name = Trig_GetRestartName(n);
    // Only the first node of this name runs its commands; case is ignored and nodes without a name
    // are passed over.
    if (name && strcasecmp(name, "Replay Restart") == 0) {
      Trig_RunCommandList(Trig_GetCommandList(n), n, 1);
      return;
    }
  }
}
