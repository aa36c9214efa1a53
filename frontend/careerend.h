// The career screens at the end of a run: the level goals tally, the career-cleared
// announcement, the spending tip and the save question.
#pragma once
#include <cstdint>

#include "frontend/leveltable.h"
#include "frontend/pause.h"

// The in-game front-end modes of these screens.
enum {
  FRONT_SAVE_CAREER_COMPETITION = 7,  // the save question on a competition level
  FRONT_GOALS_TALLY = 11,
  FRONT_SAVE_CAREER = 12,
  FRONT_SPEND_TIP = 50,
  FRONT_CAREER_CLEARED = 52,
};

// The tally: a row comes in every 20 ticks, its money counts up over 120, all done at 320.
constexpr int CAREER_TALLY_TICKS = 320;
constexpr int CAREER_TALLY_TEXT = 12;

// What the tally drew for a goal row in the last frame.
struct SCareerTallyRow {
  uint8_t drawn;    // the row is in (20 ticks before its money starts counting)
  uint8_t earlier;  // achieved in an earlier run: "Done" in grey
  int32_t shown;    // the money shown beside the goal
  int32_t scale;
  uint8_t rgb[3];
};

// The tally's state: its start tick, the counting sound's voice (0 none) and whether each goal's
// arrival sound was played.
extern int CareerTallyStart;
extern int CareerTallyVoice;
extern uint8_t CareerTallyArrived[LEVEL_GOALS];
// The last frame's rows, the running total and the texts printed for them.
extern SCareerTallyRow CareerTallyRows[LEVEL_GOALS];
extern int32_t CareerTallyTotal;
extern char CareerTallyText[LEVEL_GOALS][CAREER_TALLY_TEXT];
extern char CareerTotalText[CAREER_TALLY_TEXT];
extern char CareerTitleText[80];

// The cleared screen: its start, the cheat it unlocked, whether that was the first cheat, and
// its lines in order.
constexpr int CAREER_CLEARED_LINES = 7;
extern int CareerClearedStart;
extern int CareerClearedReward;
extern int CareerClearedFirstCheat;
extern char CareerRewardText[64];
extern const char* CareerClearedLines[CAREER_CLEARED_LINES];
extern int CareerClearedLineCount;
// Where the cleared screen goes when it is left (the save question, or the one a contest gave).
extern int CareerClearedNextMode;

// The tip's start tick.
extern int CareerTipStart;

// The input and drawing of the career end modes (7, 11, 12, 50, 52); false for any other mode.
bool CareerEnd_Update(const SFrontInput& input);
bool CareerEnd_Draw();
