// The in-game front end: the pause and end-of-run menus that hold play.
#pragma once
#include <atomic>
#include <cstdint>

#include "frontend/loadgame.h"

// Non-zero while the in-game front end holds play. The timer thread reads it, so it is
// an atomic (read and written whole).
extern std::atomic<int32_t> GamePaused;

// Clears both display buffers to black and ends any screen flash.
void Front_BlankScreen();

// Set while the game runs the attract-mode demos.
extern uint8_t GAttractMode;
// HORSE: the end flag, the single-pad flag and the player whose turn it is (0 or 1).
// The end flag is the turn-screen-shown flag and the letters-shown flag the word-entered flag
// of the HORSE state (frontend/loadgame.h), under the names the level loop uses.
extern int& GHorseEnd;
extern int GHorseSinglePad;
extern int GHorsePlayer;
extern int& GHorseLettersShown;
// The index into GHorseRestarts of the HORSE restart point the front end chose (0 at level start).
extern int GHorseRestart;
// Set once the time-select menu was switched on in this level.
extern int GTimeSelectFlag;
// The in-game menus exist (built by Front_InitMenus) and their flag.
extern int GInGameMenusBuilt;
extern int GInGameMenuFlag;

void Front_InitMenus();
void Front_DeleteMenus();
// The in-game front end's frame: the pause and end-of-run state machine. It sets GamePaused,
// GLevelState (7 restart in place, 8 leave) and the pad blocks.
void Front_Update();
void Front_Draw();
void Front_DrawDemoMode();
void Front_EndLevel();
void Front_SwitchOnEndLevelMenu();
void Front_SwitchOnTimeSelect();
void Front_PrintHorseLetters();
