#include "objects/powerup.h"

// No pick-up kind is built yet: touching one does nothing.
void CPowerUp::PickUp(CRuvak*) {}
