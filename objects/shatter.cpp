#include "objects/shatter.h"

// Nothing shatters yet, so no sound is ever pending.
void Shatter_PlayPendingSound() {}
