// Trick input: the pad into the press ring, matching against the player's trick table, the
// queued tricks and the running trick script.
#pragma once

class CRuvak;

void HandleTricks(CRuvak* skater);
