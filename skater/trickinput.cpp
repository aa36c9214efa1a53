#include "skater/trickinput.h"

#include "skater/ruvak.h"
#include "skater/trickscript.h"

// No trick is matched yet: only the running trick script goes on.
void HandleTricks(CRuvak* skater) {
  if (skater->mScriptFlag) TrickScript_Run(skater);
}
// No trick script runs yet: a queued ground trick or exit script changes nothing.
void StartGroundTrick(CRuvak*, int32_t) {}
void RunExitScript(CRuvak*) {}
