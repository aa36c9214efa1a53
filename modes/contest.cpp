#include "modes/contest.h"

CContest GContest;

// No competitors or banner are built yet: nothing to reset or draw.
void CContest::Reset() {}
void CContest::DrawHeatBanner() {}
