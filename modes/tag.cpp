#include "modes/tag.h"

#include "core/gamemain.h"

int TagState;
CRuvak* TagIt;
int ContestActive;
char ContestTrackNames[CONTEST_TRACKS][16];
int ContestTrackCount;

void Tag_Init() {
  TagState = 0;
  TagIt = GSkaters[0];
}

// No level is flagged as a competition level yet.
bool InCompetition() { return ContestActive != 0; }

// The chase has no rules yet: nobody is caught and no stat is lowered.
void Tag_CheckContact(CRuvak*) {}

int Tag_StatMod(CRuvak*, int, int value) { return value; }
void Tag_SwapIt() {
  if (TagIt == GSkaters[0] && GSkaters[1]) TagIt = GSkaters[1];
  else TagIt = GSkaters[0];
}
