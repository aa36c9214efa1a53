#include "frontend/shell.h"

// The custom skater select: back until the screen is built.
void Cresel_Run(int, int* result) { *result = -1; }
