#include "frontend/shell.h"

// The trick select: back until the screen is built.
void Tricksel_Run(int, int* result) { *result = -1; }
