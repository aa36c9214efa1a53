#include "frontend/shell.h"

// The custom skater save screen: back until the screen is built.
void Cresave_Run(int, int* result) { *result = -1; }
