#include "skater/skateranim.h"

#include "skater/ruvak.h"

// No state sounds and no stance shift yet.
void VibratePad(CRuvak*, int, int, int) {}
void CRuvak::UpdateStateSounds() {}
void CRuvak::UpdateNollieStance() {}
