// The level load and the in-game front end's mode word: the loading screen, the sound banks,
// the players' skater models, the shared model files, the level's trigger file (or a generated
// park), the HUD pictures and the skaters on their restart point, then the wait for start.
#pragma once
#include <cstdint>

class CBmpImage;
class CCustomSkater;
class CTextureSetDatabase;

// Set when the player backed out of the level while it loaded.
extern int GLoadAborted;
// Levels loaded since start-up.
extern int LoadGameCount;

// Which in-game front-end screen is up (0 plain play); changed through Front_SetMode.
extern int GFrontMode;
// Raised by Front_SetMode; a screen with first-frame set-up tests and clears it.
extern int GFrontModeJustSet;
// What the shell opens after the level: 1 level select, 2 skater select, 4 after an aborted
// load in the attract demo, 6 the level again, anything else the main menu.
extern int StartScreen;
// The older name of StartScreen, kept for its readers.
extern int& GFrontNextState;

// Spool regions of each player's skater model (-1 none) and of the shared model files.
extern int PlayerModelRegion[2];
extern uint8_t ItemsRegion, BitsRegion, MedalsRegion;
// Base name of the level's trigger file (the level row's model file name).
extern const char* TriggerFileName;
// The pause screen's picture (the HUD's two pictures are ScorePanelImage and SpecialBarImage).
extern CBmpImage* PausedImage;
// Ticks the frame pacing counts while a level loads; zeroed at the start of each load.
extern int LoadingTime, ProcessingTime;

// HORSE state that Front_Reset clears: the set-or-match state (0 set, 1 match), the score to
// match, both players' letter counts, the word-entered, turn-screen-shown and letter-sound
// flags, and the flag under which the level loop clears pad 2 every frame.
extern int GHorseSetState;
extern int GHorseScoreToMatch;
extern int GHorseLetters[2];
extern int GHorseWordEntered;
extern int GHorseTurnShown;
extern int GHorseLetterSound;
extern int HorsePad2Blocked;

void front_loadgame();
// Stores the mode and raises GFrontModeJustSet; line is the caller's source line (unused).
void Front_SetMode(int line, int mode);
// Loads or builds player's (0 or 1) skater model into PlayerModelRegion[player].
void Front_LoadPlayerModel(int player, int lowDetail);
// Lets a skater model use the shared animation file's palette and hierarchy.
void Front_CopyModelRegion(int skaterRegion, int animRegion, int copyImage);
// Pad_Update, then a back press on pad 1 or a soft reset aborts the load: 1; else GLoadAborted.
int Front_PollLoadAbort();
void Front_RequestSoftReset();
// Clears the HORSE state and blocks pad 2 for the HORSE rules.
void Front_Reset();
// A replay loaded from a save is being played back (not the attract demo).
bool Front_ReplayActive();
// Frees the three pictures the load made (from the level's clean-up).
void Front_FreeHudImages();

// Services of modules not in the build yet (weak: the owner's definition replaces them).
// Adds the animations the loaded replay streams use to the extra-animation list.
__attribute__((weak)) void Video_ScanAnims();
// Network option negotiation before a network level.
__attribute__((weak)) void NETGAME_SyncOptions();
