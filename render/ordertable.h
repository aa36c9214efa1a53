// Display primitives and ordering tables.
#pragma once
#include <cstdint>

// Next free byte of the current primitive area, and its end.
extern uint8_t* pNextPrim;
extern uint8_t* GPolyBufferEnd;
