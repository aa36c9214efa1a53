/*
 * Storage for Prim_Alloc's pointers; while pNextPrim is null it returns null.
 */
#include "render/ordertable.h"

uint8_t* pNextPrim;
uint8_t* GPolyBufferEnd;
