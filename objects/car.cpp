#include "objects/car.h"

// The car does not drive yet: it stands at its place.
CCar::CCar(const void* record, int node, int kind) {
  ReadAngles(ReadPosition(record));
  mKind = static_cast<uint16_t>(kind);
  mNode = static_cast<int16_t>(node);
  ObjectList_Insert(this, &BaddyList);
}

CCar::~CCar() { ObjectList_Unlink(this, &BaddyList); }
