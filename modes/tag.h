// Tag games and the contests.
#pragma once

class CRuvak;

extern int TagState;     // 2 while the chase runs
extern CRuvak* TagIt;    // the skater who is "it"
// Tag game start: player 1 is "it", player 2 runs.
void Tag_Init();
// True while a contest runs, or in career mode on a competition level.
bool InCompetition();
extern int ContestActive;

// The catch test of the chase, run by each local skater's physics in place of the bump between
// the two skaters.
void Tag_CheckContact(CRuvak* skater);
// The runner's stat penalty ("Not tag game in Tag_StatMod" outside TAG).
int Tag_StatMod(CRuvak* skater, int stat, int value);
// Swaps which skater is "It" in a tag game.
void Tag_SwapIt();
// The track model files a contest has spooled (trigger command 142): up to 15 names of up to
// 15 characters.
constexpr int CONTEST_TRACKS = 15;
extern char ContestTrackNames[CONTEST_TRACKS][16];
extern int ContestTrackCount;
