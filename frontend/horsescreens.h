// The screens inside the level that some game types need: HORSE (word entry, turn screen and
// the result of each attempt), the time select of GRAFFITI and TAG, and the contest's judging,
// standings, heat, competitor, replay and medal screens.
#pragma once
#include "frontend/pause.h"

// The input and drawing of these modes (and of the results mode in HORSE); false for any other.
bool HorseScreens_Update(const SFrontInput& input);
bool HorseScreens_Draw();
// Starts the HORSE result text when an attempt ends.
void Horse_StartResultEffect();
// Ends a contest heat (judging follows).
void Front_SwitchOnEndHeat();
// Draws both players' HORSE letters (letters: each player's letter count).
void Front_PrintPlayerLetters(const int letters[2]);
