// Combos, bails, the special meter and gaps.
#pragma once

class CRuvak;

// Opens a combo.
void StartCombo(CRuvak* skater);
// Hands a trick to the panel (kind 2: a gap); gives the points awarded.
int AwardTrick(CRuvak* skater, const char* name, int points, int kind, int index);
// Banks the combo on landing, or loses it on a bail.
void LandCombo(CRuvak* skater);
void BailCombo(CRuvak* skater);
// Starts a bail of a kind (0 knocked down, 20 upside down, ...).
int StartBail(CRuvak* skater, int kind, int value);
