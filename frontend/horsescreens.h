// The screens inside the level that some game types need: HORSE (word entry, turn screen and
// the result of each attempt), the time select of GRAFFITI and TAG, and the contest's judging,
// standings, heat, competitor, replay and medal screens.
#pragma once
#include <cstdint>

#include "frontend/pause.h"

class CRuvak;

// The input and drawing of these modes (and of the results mode in HORSE); false for any other.
bool HorseScreens_Update(const SFrontInput& input);
bool HorseScreens_Draw();
// Starts the HORSE result text when an attempt ends.
void Horse_StartResultEffect();
// Ends a contest heat (judging follows).
void Front_SwitchOnEndHeat();
// Draws both players' HORSE letters (letters: each player's letter count).
void Front_PrintPlayerLetters(const int letters[2]);
// One player's GRAFFITI statistics: tags and steals of the run, then the kept record (high,
// wins, losses, streak), labels at x + 20 and values right-aligned at x + 136 from y down.
void Front_DrawVersusStats(CRuvak* skater, int x, int y, int red, int green, int blue, int wins, int losses,
                           int streak, int high);

// The run length the time select chose, in GGameClock ticks; a skater created in TRICK Attack,
// GRAFFITI or TAG takes it as its run end time.
extern int GTimeLimit;

// The outcome of a HORSE attempt as the results screen shows it: the HORSE state that accepting
// makes live, and the lines printed (at y 80, 104, 128, 152 and 188; empty when not shown).
struct SHorseResult {
  int setState;  // 0 set a score, 1 match it, 2 game over
  int scoreToMatch;
  int restart;
  int player;
  int letters[2];
  char lines[5][32];
};
// The result the screen shows now (recomputed every frame of the results screen).
const SHorseResult& Horse_PendingResult();
