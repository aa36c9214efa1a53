/*
 * Empty definitions: calling any of these leaves the program state unchanged.
 */
#include "skater/tricks.h"

void TrickDb_SetupPlayerTricks() {}
void CTrickDb::SetDefaultTricks(int) {}
void CTrickDb::SetDefaultKeys(int) {}
