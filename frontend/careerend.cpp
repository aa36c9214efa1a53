#include "frontend/careerend.h"

bool CareerEnd_Update(const SFrontInput&) { return false; }
bool CareerEnd_Draw() { return false; }
