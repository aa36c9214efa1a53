#include "skater/trickinput.h"

// No trick is matched yet.
void HandleTricks(CRuvak*) {}
// No trick script runs yet: a queued ground trick or exit script changes nothing.
void StartGroundTrick(CRuvak*, int32_t) {}
void RunExitScript(CRuvak*) {}
