#include "objects/campt.h"

// No camera points are loaded yet: there is nothing to forget.
void Campt_Reset() {}
void Campt_ResetForLevel() {}
