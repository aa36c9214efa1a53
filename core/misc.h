// Small functions of the misc module.
#pragma once

// -1 (up), 1 (down) or 0: the auto-repeating up/down of the in-game front end.
int Misc_GetUpDownRepeat();
// Resets the restart record of a loaded replay: no skaters, skater ids 255, level and game -1.
void Misc_ClearVideoRestart();
