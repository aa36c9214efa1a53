// The career screens at the end of a run: the level goals tally, the career-cleared
// announcement, the spending tip and the save question.
#pragma once
#include "frontend/pause.h"

// The input and drawing of the career end modes (7, 11, 12, 50, 52); false for any other mode.
bool CareerEnd_Update(const SFrontInput& input);
bool CareerEnd_Draw();
