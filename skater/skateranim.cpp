#include "skater/skateranim.h"

#include "skater/ruvak.h"

// The skater is drawn with its item angles: no display rotation, no state sounds and no
// stance shift yet.
void ApplyDisplayRotation(CRuvak*) {}
void UndoDisplayRotation(CRuvak*) {}
void VibratePad(CRuvak*, int, int, int) {}
void CRuvak::UpdateStateSounds() {}
void CRuvak::UpdateNollieStance() {}
