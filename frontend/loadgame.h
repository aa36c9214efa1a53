// The loading screen and the level load.
#pragma once

// Set when the load was cancelled.
extern int GLoadAborted;
// The three in-game HUD pictures the load creates; null when not loaded.
extern void* GHudPictures[3];
// Levels loaded since start-up.
extern int LoadGameCount;

// Loads the level GLevel: its files, the trigger nodes, the skaters (CreateSkaters, LoadDemo)
// and the HUD.
void front_loadgame();
// One progress step of the loading screen.
void LoadScreen_Update();
