/*
 * Runs the screens between the end of a run and the retry, replay or exit that follows.
 * Front_EndLevel picks the first mode, puts the score into the level's table and resets the shared
 * counters. From then on Front_UpdateOtherMode and Front_DrawOtherMode switch on GFrontMode, and
 * an update handler moves on by setting the next mode. The usual path is 13 for results, 46 for
 * initials if the score made the table, then 14 for the end menu; 17 asks before quitting and 8
 * waits for the fade. The slide-ins and the letter pulse advance in the drawing code, so they move
 * once per draw.
 */
#include "frontend/endrun.h"

#include <cstdio>
#include <cstring>

#include "core/gamemain.h"
#include "core/memory.h"
#include "core/misc.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "frontend/careerend.h"
#include "frontend/front.h"
#include "frontend/horsescreens.h"
#include "frontend/ingamemenu.h"
#include "frontend/leveltable.h"
#include "frontend/loadgame.h"
#include "frontend/loadscreen.h"
#include "frontend/mouse.h"
#include "frontend/optionwindows.h"
#include "modes/cardscreens.h"
#include "modes/career.h"
#include "modes/contest.h"
#include "modes/message.h"
#include "modes/tag.h"
#include "parkeditor/editorglobal.h"
#include "Pc/log.h"
#include "render/fade.h"
#include "skater/ruvak.h"
#include "skater/skatermanager.h"
#include "skater/video.h"

// Updates counted since Front_EnterEndScreens zeroed it, held at 11. Both the input wait and the
// drawing of the menus depend on it.
int EndScreenFrames;
int EndSlideLeft[END_SLIDE_ROWS];
int EndSlideRight[END_SLIDE_ROWS];
// Table row whose initials are being typed, 0 to 7, or -1 when the run made no entry.
// UpdateResults reads it to decide whether mode 46 is shown at all.
int HighScoreEditRow = -1;
int HighScoreCursor;
// Set to 16 by a letter or cursor change and counted down by one per draw of the initials screen.
int HighScoreLetterPulse;
// Memory pool block that UpdateSaveScreen frees when the save screen of a custom park finishes.
void* SaveCustomParkBuffer;

namespace {

constexpr int kGameCareer = 1;
constexpr int kGamePractice = 2;
constexpr int kGameSingle = 3;
constexpr int kGameSkate = 4;
constexpr int kGameHorse = 7;
constexpr int kGameGraffiti = 8;
constexpr int kGameTag = 9;

constexpr int kSoundBack = 2;
constexpr int kSoundAccept = 5;
constexpr int kSoundConfirm = 18;
constexpr int kSoundLetter = 287;

constexpr int kTipSpend = 1;      // the notice after the first 500 earned
constexpr int kTipStats = 2;      // the notice after the first 2000 earned

void SetMode(int mode) { Front_SetMode(__LINE__, mode); }

// The menu screens wait ten frames before they take input.
bool MenuReady() {
  if (EndScreenFrames <= 10) EndScreenFrames++;
  return EndScreenFrames > 10;
}

bool Selected(CInGameMenu* menu, const char* text) { return menu && menu->IsSelected(text); }

// Either pad counts, and the press is cleared on both, so code that runs later in the frame does
// not see it again.
bool TakePress(int button) {
  const bool pressed = Pads[0].buttons[button].pressed || Pads[1].buttons[button].pressed;
  Pads[0].buttons[button].pressed = Pads[1].buttons[button].pressed = 0;
  return pressed;
}

uint32_t ScoreOf(const CRuvak* s) { return s ? s->mPanel.mScore : 0; }

// True while a contest still has a heat to run; the quit question and the replay screen then
// return to the contest's modes rather than the end menu.
bool HeatsLeft() { return InCompetition() && GContest.mHeat < CONTEST_HEATS; }

// The screens of the end of a run: a second end of the run while they are up changes nothing.
bool EndScreenUp(int mode) {
  switch (mode) {
    case 7: case 8: case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18:
    case 46: case 49: case 50: case 52:
      return true;
    default:
      return false;
  }
}

int LevelRow() { return CustomParkLevel ? LEVEL_CUSTOM_PARK : GLevel; }

// The one-time money notices, by the player's record: none spent yet and enough earned.
bool TakeMoneyTip() {
  const SCharacterProgress* p = Career_GetProgress(Get_Selected_Skater(0));
  if (!p || p->moneyToSpend != p->moneyEarned) return false;
  uint32_t& bits = GCareer.noticeBits;
  if (!(bits & kTipSpend) && p->moneyToSpend >= 500) {
    bits |= kTipSpend;
    return true;
  }
  if (!(bits & kTipStats) && p->moneyToSpend >= 2000) {
    bits |= kTipStats;
    return true;
  }
  return false;
}

// The order is the priority: goals reached in a one-player run come first, then a cleared career,
// then a newly opened level, then a money notice. TakeMoneyTip is asked last because it marks the
// notice as given; asked earlier, a notice could be used up without its screen being shown.
int FirstEndScreen() {
  const bool career = GGameType == kGameCareer;
  if (GNumPlayers == 1 && GSkaters[0] && GSkaters[0]->mGoalsThisLevel > 0) return 11;
  if (Career_JustCleared()) return 52;
  if (career) {
    // A count that differs from the one taken at the start of the run means this run opened a
    // level.
    if (Career_CountOpenLevels(1) != GCareerRun.openLevelsAtStart) {
      Front_SelectYes();
      return 49;
    }
    return TakeMoneyTip() ? 50 : 13;
  }
  switch (GGameType) {
    case kGamePractice:
    case kGameSkate:
      return 14;
    case kGameTag:
      return GTagState == 2 ? 13 : 14;
    default:
      return 13;
  }
}

// The run's score goes into the level's table above the first entry it is not below; the
// initials start as the last ones typed.
void EnterHighScore() {
  // Cleared before the early returns, so without a table or a skater no row is left open.
  HighScoreEditRow = -1;
  HighScoreCursor = 0;
  SHighScore* table = Front_RunHighScores();
  const CRuvak* s = GSkaters[0];
  if (!table || !s) return;
  const uint32_t score = s->mPanel.mScore;
  for (int i = 0; i < 8; i++) {
    // Scores are compared unsigned, and an equal score does not stop the new one: with 900, 500,
    // 300 in the table, a run of 500 lands in row 1 and the old 500 moves to row 2.
    if (static_cast<uint32_t>(table[i].score) > score) continue;
    // Moves rows down from the bottom up so that each is copied before it is overwritten; the old
    // row 7 drops out.
    for (int j = 7; j > i; j--) table[j] = table[j - 1];
    SHighScore& e = table[i];
    memcpy(e.initials, GLastInitials, sizeof e.initials);
    e.skater = static_cast<int8_t>(s->mSkaterId);
    e.score = static_cast<int32_t>(score);
    HighScoreEditRow = i;
    return;
  }
}

// An accepted replay menu entry: the request cleared, the sound and the fade-out.
void AcceptReplayEntry() {
  GReplayRequest = 0;
  SFX_Play(kSoundAccept, 8192, 0);
  Fade_StartFadeOut(32, 0);
}

void PlayReplay() {
  // Replaces the 0 that AcceptReplayEntry has just stored, so this has to run after it.
  GReplayRequest = -1;
  GLevelState = 7;
  Front_Resume();
  Video_MergeHighlights();
}

// ---- Updates ----

void UpdateResults(const SFrontInput& in) {
  if (!MenuReady() || !in.accept) return;
  SFX_Play(kSoundAccept, 8192, 0);
  if (HighScoreEditRow >= 0) {
    // The results screen has already run the rows to their final places; without the reset the
    // initials table would not slide in from the edges.
    Front_ResetSlideIns();
    SetMode(46);
  } else {
    SetMode(14);
  }
}

// Letters run in a ring of 27: A to Z, then a space, then A again. A zero byte counts as the
// space, so an untouched letter steps to A, or to Z in LetterDown.
char LetterUp(char c) {
  if (c == ' ' || c == 0) return 'A';
  return c >= 'Z' ? ' ' : static_cast<char>(c + 1);
}
char LetterDown(char c) {
  if (c == ' ' || c == 0) return 'Z';
  return c <= 'A' ? ' ' : static_cast<char>(c - 1);
}

// Edits the initials directly in the high score table, so the draw shows each change and there is
// nothing to copy back on accept. Without a valid row it still takes accept and goes on to the end
// menu, so the screen cannot hold the player.
void UpdateInitials(const SFrontInput& in) {
  SHighScore* table = Front_RunHighScores();
  SHighScore* entry = table && HighScoreEditRow >= 0 && HighScoreEditRow < 8 ? &table[HighScoreEditRow] : nullptr;
  if (entry) {
    if (HighScoreCursor < 0 || HighScoreCursor > 2) HighScoreCursor = 0;
    if (const int step = Misc_GetUpDownRepeat()) {
      SFX_Play(kSoundLetter, 8192, 0);
      HighScoreLetterPulse = 16;
      char& c = entry->initials[HighScoreCursor];
      // A negative step is up and moves forward through the alphabet.
      c = step < 0 ? LetterUp(c) : LetterDown(c);
    }
    const bool left = TakePress(PAD_LEFT), right = TakePress(PAD_RIGHT);
    if (left || right) {
      SFX_Play(kSoundAccept, 8192, 0);
      HighScoreLetterPulse = 16;
      // Adding 2 modulo 3 is one step left without going negative: from 0 it gives 2. Left wins if
      // both were pressed.
      HighScoreCursor = (HighScoreCursor + (left ? 2 : 1)) % 3;
    }
  }
  if (!in.accept) return;
  SFX_Play(kSoundConfirm, 8192, 0);
  if (entry) {
    // The typed letters become the starting initials of the next entry, and the career keeps its
    // own copy.
    memcpy(GLastInitials, entry->initials, 3);
    GLastInitials[3] = 0;
    memcpy(GCareer.lastInitials, GLastInitials, sizeof GCareer.lastInitials);
  }
  HighScoreEditRow = -1;
  SetMode(14);
}

void UpdateEndMenu(const SFrontInput& in) {
  if (GFrontLeaveContest) {
    SetMode(8);
    return;
  }
  if (!MenuReady() || !EndMenu) return;
  EndMenu->Update();
  if (!in.accept) return;
  SFX_Play(kSoundAccept, 8192, 0);
  Fade_StartFadeOut(16, 0);
  const bool mainMenu = Selected(EndMenu, "Main Menu");
  if (mainMenu || Selected(EndMenu, "Quit")) {
    // The shell then goes to the main menu rather than back to the park editor.
    if (mainMenu) TestPlayFromEditor = 0;
    // The question always starts on "no".
    if (YesNoMenu) YesNoMenu->Select(YesNoMenu->FindEntry("no"));
    // The quit question decides; nothing is left until "yes" is accepted there.
    SetMode(17);
  } else if (Selected(EndMenu, "Retry") || Selected(EndMenu, "Restart Competition")) {
    GLevelState = 7;
    ResetContestIfCompetition();
    Front_Reset();
    Front_Resume();
  } else if (Selected(EndMenu, "Watch replay")) {
    SetMode(15);
  }
}

void UpdateAreYouSure(const SFrontInput& in) {
  if (!YesNoMenu) {
    SetMode(14);
    return;
  }
  // The draw sets the same height, so update and draw agree wherever the shared menu was last
  // placed.
  YesNoMenu->y = 130;
  YesNoMenu->Update();
  if (in.accept && YesNoMenu->IsSelected("yes")) {
    SetMode(8);
    SFX_Play(kSoundAccept, 8192, 0);
    return;
  }
  // From here on, accept means "no" was selected, and back counts as the same answer.
  if (!in.accept && !in.back) return;
  SFX_Play(kSoundBack, 8192, 0);
  // In a contest with heats to go, "no" returns to the heat menu with the next heat selected, not
  // to the end menu.
  if (HeatsLeft() && HeatMenu) {
    HeatMenu->Select(HeatMenu->FindEntry("Next Heat"));
    SetMode(25);
  } else {
    SetMode(14);
  }
}

void UpdateReplayMenu(const SFrontInput& in) {
  if (!MenuReady() || !ReplayMenu) return;
  ReplayMenu->Update();
  if (in.accept) {
    AcceptReplayEntry();
    if (ReplayMenu->IsSelected("Exit")) {
      Video_ClearModes();
      SetMode(14);
    } else if (ReplayMenu->IsSelected("Play Replay")) {
      PlayReplay();
    } else if (ReplayMenu->IsSelected("Save Replay")) {
      MMU_InitSaveReplayScreen(15, 14, GNumPlayers, 0);
      SetMode(18);
    }
  } else if (in.back) {
    SFX_Play(kSoundBack, 8192, 0);
    SetMode(14);
  }
}

void UpdateLoadedReplayMenu(const SFrontInput& in) {
  // In attract mode nobody chooses from the menu, so it leaves at once.
  if (GAttractMode) {
    Video_ClearModes();
    SetMode(8);
    return;
  }
  if (!MenuReady() || !LoadedReplayMenu) return;
  LoadedReplayMenu->Update();
  if (in.accept) {
    AcceptReplayEntry();
    if (LoadedReplayMenu->IsSelected("Exit")) {
      Video_ClearModes();
      SetMode(8);
    } else if (LoadedReplayMenu->IsSelected("Play Replay")) {
      PlayReplay();
    }
  } else if (in.back) {
    SFX_Play(kSoundBack, 8192, 0);
    Video_ClearModes();
    SetMode(8);
  }
}

// A result of 0 means the screen is still busy. Any other result closes it, and freeing the screen
// gives the mode to go to; 14 is used if no screen exists.
void UpdateSaveScreen() {
  const int result = MMU_UpdateIngameScreen();
  if (result == 0) return;
  const int next = MMU_IngameScreen ? MMU_FreeIngameScreen(result) : 14;
  if (CustomParkLevel) {
    QASSERT(SaveCustomParkBuffer, "SaveCustomParkBuffer not defined");
    if (SaveCustomParkBuffer) Mem_Free(SaveCustomParkBuffer);
    // Cleared so that a later save does not free the same block again.
    SaveCustomParkBuffer = nullptr;
  }
  SetMode(next);
}

// Polled each update; the level state changes only once the picture is fully faded out, so the
// switch is not seen.
void UpdateLeaving() {
  Fade_Update();
  if (!Fade_IsFadeOutDone()) return;
  GLevelState = 8;
  Front_Reset();
  Front_Resume();
}

// ---- Drawing ----

void Print(int justify, int scale, int x, int y, const char* text) {
  Mess_SetJustify(justify);
  Mess_SetScale(scale);
  Mess_Print(x, y, text);
}

void PrintNumber(int justify, int x, int y, const char* format, long value) {
  char text[24];
  snprintf(text, sizeof text, format, value);
  Mess_SetJustify(justify);
  Mess_Print(x, y, text);
}

// Moves the first rows by 30 per call from both sides and clamps them at the given columns. Row 0
// starts furthest out and lands last: from -220 to 90 takes 11 calls.
void SlideRows(int rows, int left, int right) {
  for (int i = 0; i < rows; i++) {
    EndSlideLeft[i] = EndSlideLeft[i] + 30 > left ? left : EndSlideLeft[i] + 30;
    EndSlideRight[i] = EndSlideRight[i] - 30 < right ? right : EndSlideRight[i] - 30;
  }
}

void DrawRunStats() {
  SlideRows(5, 90, 410);
  const CRuvak* s = GSkaters[0];
  const SHighScore* table = Front_RunHighScores();
  Mess_SetScale(256);
  Mess_SetJustify(1);
  Mess_Print(EndSlideLeft[0], 60, "Total Score");
  Mess_Print(EndSlideLeft[1], 78, "High Score");
  Mess_Print(EndSlideLeft[3], 96, "Tricks Landed");
  PrintNumber(2, EndSlideRight[0], 60, "%ld", static_cast<long>(ScoreOf(s)));
  PrintNumber(2, EndSlideRight[1], 78, "%ld", table ? static_cast<long>(static_cast<uint32_t>(table[0].score)) : 0L);
  PrintNumber(2, EndSlideRight[3], 96, "%ld", s ? static_cast<long>(s->mPanel.mTricksLanded) : 0L);
  // Row 0 is the last to arrive, so the combo text appears once the left column is in place.
  if (EndSlideLeft[0] < 90 || !s) return;
  const CPanel& panel = s->mPanel;
  if (panel.mBestComboScore == 0) {
    Print(0, 220, 256, 115, "Best Combo");
    Print(0, 256, 256, 140, "None");
    return;
  }
  char text[80];
  snprintf(text, sizeof text, panel.mBestComboTricks == 1 ? "Best Combo - %d Trick - %d Points" : "Best Combo - %d Tricks - %d Points",
           static_cast<int>(panel.mBestComboTricks), static_cast<int>(panel.mBestComboScore));
  Print(0, 220, 256, 115, text);
  Mess_SetScale(188);
  for (int i = 0; i < PANEL_TEXT_LINES; i++) {
    char line[PANEL_TEXT_LENGTH + 1];
    // A full line need not end in a zero, so it is copied into a buffer one byte longer and ended
    // there.
    memcpy(line, panel.mBestComboText[i], PANEL_TEXT_LENGTH);
    line[PANEL_TEXT_LENGTH] = 0;
    Mess_Print(256, 138 + 14 * i, line);
  }
}

// One player's graffiti statistics: this game's tags and steals and the records kept from game
// to game.
void DrawVersusStats(int player, int x, int r, int g, int b) {
  const STwoPlayerRecord& rec = GTwoPlayerRecord;
  Front_DrawVersusStats(GSkaters[player], x, 86, r, g, b, rec.wins[player], rec.losses[player], rec.streak[player],
                        rec.bestGraffiti[player]);
}

void DrawGraffitiResults() {
  const int a = GSkaters[0] ? GSkaters[0]->mGraffitiCount : 0;
  const int b = GSkaters[1] ? GSkaters[1]->mGraffitiCount : 0;
  Print(0, 256, 256, 64, a == b ? "Tie" : b > a ? "Player two wins" : "Player one wins");
  DrawVersusStats(0, 30, 32, 32, 128);
  DrawVersusStats(1, 286, 128, 32, 32);
}

void DrawVersusScores() {
  Mess_SetScale(256);
  PrintNumber(0, 256, 75, "player one %ld", static_cast<long>(ScoreOf(GSkaters[0])));
  PrintNumber(0, 256, 99, "player two %ld", static_cast<long>(ScoreOf(GSkaters[1])));
  Print(0, 256, 256, 123, Front_VersusVerdict());
}

void DrawResults() {
  GTimeSelectFlag = 0;
  Mouse_PrintPressEnter();
  const char* title = GNumPlayers != 2 ? "Statistics" : GGameType == kGameHorse ? "Time is up" : "Game Over";
  Mess_SetColour(182, 132, 36);
  Print(0, 256, 256, 40, title);
  Mess_SetColour(122, 122, 122);
  Mess_SetScale(256);
  if (GNumPlayers != 2)
    DrawRunStats();
  else if (GGameType == kGameGraffiti)
    DrawGraffitiResults();
  else if (GGameType == kGameTag)
    Tag_ShowResults();
  else if (GGameType != kGameHorse)
    DrawVersusScores();
}

void DrawInitials() {
  Mouse_PrintPressEnter();
  const SLevelInfo* row = LevelTable_Row(LevelRow());
  char text[96];
  snprintf(text, sizeof text, "%s high scores", row ? row->name : "");
  Mess_SetColour(182, 132, 36);
  Print(0, 256, 256, 40, text);
  SlideRows(8, 180, 412);
  // The pulse is read before it is counted down: the letter at the cursor is drawn at scale 352
  // first, for 16, and shrinks by 6 per draw to 256.
  const int pulse = HighScoreLetterPulse;
  if (HighScoreLetterPulse > 0) HighScoreLetterPulse--;
  const SHighScore* table = Front_RunHighScores();
  if (!table) return;
  for (int i = 0; i < 8; i++) {
    const SHighScore& e = table[i];
    const int y = 59 + 19 * i;
    const int left = EndSlideLeft[i], right = EndSlideRight[i];
    const bool edited = i == HighScoreEditRow;
    if (edited)
      Mess_SetColour(182, 132, 36);
    else
      Mess_SetColour(122, 122, 122);
    for (int k = 0; k < 3; k++) {
      const char letter[2] = {e.initials[k] ? e.initials[k] : ' ', 0};
      Print(0, edited && k == HighScoreCursor ? 256 + 6 * pulse : 256, left - 80 + 20 * k, y, letter);
    }
    // The underline is on for ten frames and off for ten.
    if (edited && (FrontFrameCounter / 10) & 1) Print(0, 256, left - 80 + 20 * HighScoreCursor, y + 8, "_");
    // The skater number comes from the table, so it is checked against the roster; an unknown one
    // prints an empty name.
    const char* name = e.skater >= 0 && e.skater < GSkaterProfileCount ? GSkaterProfiles[e.skater].firstName : nullptr;
    Print(1, 256, left, y, name ? name : "");
    char digits[16];
    const int n = snprintf(digits, sizeof digits, "%u", static_cast<uint32_t>(e.score));
    Mess_SetJustify(2);
    // Digits are placed one by one in columns 18 wide, so scores line up whatever the digit
    // widths. With the right edge at 412, the number 1234 has its 4 at 412 and its 1 at 358.
    for (int d = 0; d < n; d++) {
      const char digit[2] = {digits[d], 0};
      Mess_Print(right - 18 * (n - 1 - d), y, digit);
    }
  }
}

void DrawAreYouSure() {
  Mess_SetColour(150, 100, 25);
  Print(0, 256, 256, 80, "Are you sure?");
  if (!YesNoMenu) return;
  YesNoMenu->y = 130;
  YesNoMenu->Draw();
}

void DrawMenuWhenReady(CInGameMenu* menu) {
  if (menu && EndScreenFrames > 10) menu->Draw();
}

}  // namespace

// Can be null, which the callers here check. Custom parks share one row of tables.
SHighScore* Front_RunHighScores() { return Options_HighScoreTable(LevelRow()); }

const char* Front_VersusVerdict() {
  const uint32_t a = ScoreOf(GSkaters[0]), b = ScoreOf(GSkaters[1]);
  return a > b ? "Player one wins" : b > a ? "Player two wins" : "Draw";
}

void Front_EnterEndScreens() {
  // Presses left over from the run are dropped, so they cannot accept the first screen.
  for (SPad& pad : Pads) Pad_ClearPressed(&pad);
  GamePaused = 1;
  QASSERT(YesNoMenu, "No yes/no menu??");
  if (YesNoMenu) YesNoMenu->Select(YesNoMenu->FindEntry("no"));
  Mess_DeleteAllMessages();
  for (int pad = 0; pad < 2; pad++)
    for (int motor = 0; motor < 2; motor++) Pad_StopMotor(pad, motor);
  SFX_PauseAll();
  // Played after the pause, so it is not among the sounds that were paused.
  SFX_Play(kSoundBack, 4096, 0);
  EndScreenFrames = 0;
}

void Front_ResetSlideIns() {
  for (int i = 0; i < END_SLIDE_ROWS; i++) {
    // Lower rows start 30 nearer for each index, which staggers their arrival. Needed before each
    // screen that slides, as they share these positions.
    EndSlideLeft[i] = -220 + 30 * i;
    EndSlideRight[i] = 732 - 30 * i;
  }
}

void Front_SelectYes() {
  if (YesNoMenu) YesNoMenu->Select(YesNoMenu->FindEntry("yes"));
}

void Front_SwitchOnVideoScreen() {
  // A replay that brings its own skaters gets the loaded replay menu, a contest with heats left
  // gets mode 26, and otherwise the normal replay menu follows.
  const int mode = GVideoRestart.numSkaters != 0 ? 16 : HeatsLeft() ? 26 : 15;
  QASSERT(GFrontMode != mode, "Front_SwitchOnVideoScreen(2) called twice");
  SetMode(mode);
  Front_EnterEndScreens();
}

// Contests leave early for the heat screens and enter no score here. The check for a screen
// already up must come before the score is entered, or a second call would put the same run into
// the table twice.
void Front_EndLevel() {
  Log_Printf("Switch On End Level Menu, GState = %d\n", GState);
  if (InCompetition()) {
    if (GFrontMode != 19) Front_SwitchOnEndHeat();
    return;
  }
  GState = 0;
  if (EndScreenUp(GFrontMode)) return;
  for (CRuvak* s : GSkaters)
    if (s) Video_Stop(s);
  // No row of an earlier run stays open for editing.
  HighScoreEditRow = -1;
  SetMode(FirstEndScreen());
  const bool career = GGameType == kGameCareer;
  const SLevelInfo* row = LevelTable_Row(GLevel);
  // A career competition level enters no score even when it gets this far. Of the other game
  // types, only career and single runs do; after the rest, the results lead straight to the end
  // menu.
  if (!(career && row && row->competition)) {
    if (career || GGameType == kGameSingle) EnterHighScore();
    if (GGameType == kGameHorse) Horse_StartResultEffect();
  }
  Front_EnterEndScreens();
  Front_ResetSlideIns();
}

// The modes past the pause menus: the career, HORSE and contest screens take theirs first.
void Front_UpdateOtherMode(const SFrontInput& in) {
  if (CareerEnd_Update(in) || HorseScreens_Update(in)) return;
  switch (GFrontMode) {
    case 8: UpdateLeaving(); break;
    case 13: UpdateResults(in); break;
    case 14: UpdateEndMenu(in); break;
    case 15: UpdateReplayMenu(in); break;
    case 16: UpdateLoadedReplayMenu(in); break;
    case 17: UpdateAreYouSure(in); break;
    case 18: UpdateSaveScreen(); break;
    case 46: UpdateInitials(in); break;
    // A newly opened level has no screen of its own: the save question follows ("yes" is on).
    case 49: SetMode(12); break;
    default:
      // A mode without a handler returns to the game on either button.
      if (in.accept || in.back) Front_Resume();
      break;
  }
}

void Front_DrawOtherMode() {
  // Asks the same screens in the same order as the update, so the screen drawn is the one that
  // takes the input.
  if (CareerEnd_Draw() || HorseScreens_Draw()) return;
  switch (GFrontMode) {
    case 13: DrawResults(); break;
    case 14:
      // UpdateEndMenu is about to pass on to mode 8, so the menu is not shown for that moment.
      if (!GFrontLeaveContest) DrawMenuWhenReady(EndMenu);
      break;
    case 15: DrawMenuWhenReady(ReplayMenu); break;
    case 16: DrawMenuWhenReady(LoadedReplayMenu); break;
    case 17: DrawAreYouSure(); break;
    case 18:
      if (MMU_IngameScreen) MMU_DrawIngameScreen();
      break;
    case 46: DrawInitials(); break;
    default: break;
  }
}
