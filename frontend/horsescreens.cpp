#include "frontend/horsescreens.h"

#include "frontend/front.h"
#include "frontend/loadgame.h"
#include "modes/contest.h"

int GFrontMovie;
int GFrontMovieNextMode;
int GFrontLeaveContest;

bool HorseScreens_Update(const SFrontInput&) { return false; }
bool HorseScreens_Draw() { return false; }
void Horse_StartResultEffect() {}
void Front_SwitchOnEndHeat() {}
void Front_PrintPlayerLetters(const int*) {}

void Front_SwitchOnEndLevelMenu() { GFrontMode = 42; }
void Front_SwitchOnTimeSelect() { GFrontMode = 51; }
void Front_PrintHorseLetters() {
  GFrontMode = 43;
  GHorseLettersShown = 1;
}
