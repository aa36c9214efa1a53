// The skater's animation transitions, its display rotation and model parts, its pad rumble and
// the sounds of its states.
#pragma once

class CRuvak;

// Around each draw of the skater and around recording a replay frame.
void ApplyDisplayRotation(CRuvak* skater);
void UndoDisplayRotation(CRuvak* skater);
void VibratePad(CRuvak* skater, int frames, int motor, int power);
