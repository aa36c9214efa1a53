// The end of a run: choosing the first end screen, and the screens every game type shares
// (results, high-score initials, end menu, "Are you sure?", replay menus, the save screen and
// the fade that leaves the level). Their modes run inside the in-game front end's frame.
#pragma once
#include "frontend/pause.h"

struct SHighScore;

// Frames since the end screens opened; the menu screens take input once it is above 10.
extern int EndScreenFrames;
// Slide-in x of the rows of the results and high-score screens (left and right column).
constexpr int END_SLIDE_ROWS = 8;
extern int EndSlideLeft[END_SLIDE_ROWS];
extern int EndSlideRight[END_SLIDE_ROWS];
// The high-score row whose initials are being typed (-1 none), the initials cursor (0 to 2)
// and the letter pulse (counts down once per drawn frame).
extern int HighScoreEditRow;
extern int HighScoreCursor;
extern int HighScoreLetterPulse;
// The encoded park while a generated park's save screen runs (the save screen frees it).
extern void* SaveCustomParkBuffer;

// Pauses play for the end screens: pads cleared, yes/no menu on "no", messages and vibration
// stopped, sounds paused, the opening sound played, the frame counter zeroed.
void Front_EnterEndScreens();
// Resets the slide-in positions of the results and high-score rows.
void Front_ResetSlideIns();
// The high-score table of the level being played (a generated park has its own), null when the
// level has none.
SHighScore* Front_RunHighScores();
// The verdict line of a two-player game's results: the winner by score, or "Draw".
const char* Front_VersusVerdict();
