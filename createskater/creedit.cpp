#include "frontend/shell.h"

// The custom skater editor: back until the screen is built.
void CreEdit_Run(int, int* result) { *result = -1; }
