// The skater's animation transitions, its display rotation and model parts, its pad rumble and
// the sounds of its states.
#pragma once

class CRuvak;

void VibratePad(CRuvak* skater, int frames, int motor, int power);
