#include "render/ordertable.h"

#include "Pc/log.h"

uint8_t* pNextPrim;
uint8_t* GPolyBufferEnd;

void Prim_ReportUnlinkable(const void* record) {
  QASSERT(0, "Primitive %p lies outside the pool and cannot be linked", record);
}
