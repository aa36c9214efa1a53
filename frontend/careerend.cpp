#include "frontend/careerend.h"

#include "modes/contest.h"

bool Front_CheckCareerProgress(int) { return false; }

bool CareerEnd_Update(const SFrontInput&) { return false; }
bool CareerEnd_Draw() { return false; }
