// Trick input: the pad into the press ring, matching against the player's trick table, the
// queued tricks and the running trick script.
#pragma once

#include <cstdint>

class CRuvak;

void HandleTricks(CRuvak* skater);
// Starts the script of a queued ground trick (a manual) and runs it at once.
void StartGroundTrick(CRuvak* skater, int32_t trick);
// Runs the queued exit script of a manual.
void RunExitScript(CRuvak* skater);
