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
// The ollie count, plus one for a leftover half turn of more than 1500 (which is then used up).
int GetOllieCount(CRuvak* skater);
// The L2/R2 spin count becomes 0.
void ClearSpinInput(CRuvak* skater);
// Ends the running trick and empties the trick queue.
void CancelTricks(CRuvak* skater);
// Starts a bail of a kind (0 knocked down, 20 upside down, ...).
int StartBail(CRuvak* skater, int kind, int value);
// One balance step of a manual, lip, rail or wall ride: the balance timer grows, a trick held
// past its balance limit bails, else the points (per nominal frame) go to the top trick.
void AddBalancePoints(CRuvak* skater, int points);
// The manual's step, with the running trick's points per frame.
void AddBalancePoints(CRuvak* skater);
