#include "frontend/endrun.h"

#include "core/gamemain.h"
#include "frontend/careerend.h"
#include "frontend/front.h"
#include "frontend/horsescreens.h"
#include "frontend/loadgame.h"
#include "modes/contest.h"

int EndScreenFrames;

void Front_EnterEndScreens() { EndScreenFrames = 0; }
void Front_ResetSlideIns() {}
void Front_SelectYes() {}
void Front_SwitchOnVideoScreen() {}

// No end-of-level screen yet: the run's end leaves the level.
void Front_EndLevel() { GLevelState = 8; }

// The modes past the pause menus: the career, HORSE and contest screens take theirs first; any
// other gives way to play on accept or back.
void Front_UpdateOtherMode(const SFrontInput& in) {
  if (CareerEnd_Update(in) || HorseScreens_Update(in)) return;
  if (in.accept || in.back) Front_Resume();
}

void Front_DrawOtherMode() {
  if (CareerEnd_Draw() || HorseScreens_Draw()) return;
}
