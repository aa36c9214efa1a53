#include "frontend/shell.h"

// The career select: back until the screen is built.
void Carsel_Run(int, int* result) { *result = -1; }
