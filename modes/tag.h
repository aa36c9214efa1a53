// The tag game: a ten-second pre-battle picks who is It (the lower scorer); It chases the
// runner, whose catch swaps the roles; only It's clock runs down, and It loses when it is out.
#pragma once
// The contest flags (InCompetition and the spooled tracks) live with the contest.
#include "modes/contest.h"

class CRuvak;

// 0 start, 1 pre-battle, 2 chase; shared with the peer of a network game.
extern int GTagState;
extern CRuvak* GTagIt;
extern CRuvak* GTagRunner;
// The names the engine's own code reads them by.
extern int& TagState;
extern CRuvak*& TagIt;

// Level start: player 1 is It, player 2 runs, state 0.
void Tag_Init();
// The per-frame step of the tag game (from the HUD's drawing).
void Tag_Update();
// The catch test of the chase, run by each local skater's physics in place of the bump between
// the two skaters.
void Tag_CheckContact(CRuvak* skater);
// The runner's stat penalty ("Not tag game in Tag_StatMod" outside TAG).
int Tag_StatMod(CRuvak* skater, int stat, int value);
// It and runner change places, both scores and trick histories are cleared, and the roles are
// announced.
void Tag_SwapIt();
void Tag_Announce();
void Tag_ShowMessage(CRuvak* skater, const char* text);
// The end-of-game result over the end screen.
void Tag_ShowResults();
void Tag_DrawStats(CRuvak* skater, int x, int y, int r, int g, int b, int wins, int losses, int streak, int high);
