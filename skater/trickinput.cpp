#include "skater/trickinput.h"

// No trick is matched yet.
void HandleTricks(CRuvak*) {}
