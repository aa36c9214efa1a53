// The end of a run: choosing the first end screen, and the screens every game type shares
// (results, high-score initials, end menu, "Are you sure?", replay menus, the save screen and
// the fade that leaves the level). Their modes run inside the in-game front end's frame.
#pragma once
#include "frontend/pause.h"

// Frames since the end screens opened; the menu screens take input once it is above 10.
extern int EndScreenFrames;

// Pauses play for the end screens: pads cleared, yes/no menu on "no", messages and vibration
// stopped, sounds paused, the opening sound played, the frame counter zeroed.
void Front_EnterEndScreens();
// Resets the slide-in positions of the results and high-score rows.
void Front_ResetSlideIns();
