#include "frontend/front.h"

std::atomic<int32_t> GamePaused{0};

#include "core/gamemain.h"
#include "core/pad.h"
#include "core/util.h"

// Clearing the console's frame memory and waiting for it have no effect on this platform.
void Front_BlankScreen() { UtilFlashFrames = 0; }

int GFrontMode;
int GFrontNextState;
uint8_t GAttractMode;
int GHorseEnd;
int GHorseSinglePad;
int GHorsePlayer;
int GHorseLettersShown;
int GHorseRestart;
int GTimeSelectFlag;
int GInGameMenusBuilt;
int GInGameMenuFlag;

void Front_InitMenus() { GInGameMenusBuilt = 1; }

void Front_DeleteMenus() { GInGameMenusBuilt = 0; }

void Front_Reset() {
  GFrontMode = 0;
  GHorseLettersShown = 0;
  GamePaused = 0;
}

// Until the pause menu is built, its two choices are taken straight from player 1's pad:
// select restarts the level in place, start leaves it.
void Front_Update() {
  SPadButton& select = Pads[0].buttons[PAD_SELECT];
  SPadButton& start = Pads[0].buttons[PAD_START];
  if (select.pressed) {
    select.pressed = 0;
    GLevelState = 7;
  } else if (start.pressed) {
    start.pressed = 0;
    GLevelState = 8;
  }
}

void Front_Draw() {}
void Front_DrawDemoMode() {}

// No end-of-level screen yet: the run's end leaves the level.
void Front_EndLevel() { GLevelState = 8; }

void Front_SwitchOnEndLevelMenu() { GFrontMode = 42; }
void Front_SwitchOnTimeSelect() { GFrontMode = 51; }
void Front_PrintHorseLetters() {
  GFrontMode = 43;
  GHorseLettersShown = 1;
}
