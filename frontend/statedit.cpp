#include "frontend/shell.h"

// The stat editor: back until the screen is built.
void Statedit_Run(int, int* result) { *result = -1; }
