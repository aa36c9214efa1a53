#include "objects/baddy.h"

int NumBaddies;

CBaddy::CBaddy() { NumBaddies++; }
CBaddy::~CBaddy() { NumBaddies--; }

// The script is not run yet: the object stands at its place.
CLevelBaddy::CLevelBaddy(const void* record, int node) {
  ReadAngles(ReadPosition(record));
  mKind = 203;
  mNode = static_cast<int16_t>(node);
  ObjectList_Insert(this, &BaddyList);
}

CLevelBaddy::~CLevelBaddy() { ObjectList_Unlink(this, &BaddyList); }
