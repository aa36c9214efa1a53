#include "frontend/front.h"

std::atomic<int32_t> GamePaused{0};
