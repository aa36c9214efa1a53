#include "objects/platform.h"

#include "objects/item.h"

// The platform does not move yet: it stands at its place.
CPlatform::CPlatform(const void* record, int node) {
  ReadAngles(ReadPosition(record));
  mNode = static_cast<int16_t>(node);
  mBounceType = 402;
  mRenderFlags |= ITEM_PLATFORM;
  ObjectList_Insert(this, &EnvironmentalObjectList);
}

CPlatform::~CPlatform() { ObjectList_Unlink(this, &EnvironmentalObjectList); }

// The bounce itself is not run yet: the knock only marks the platform as bouncing.
void CPlatform::Knock(CRuvak*, const CVector&) {
  if (!(mScriptFlags & 0x10) || (mScriptFlags & 0x20)) return;
  mRenderFlags |= ITEM_NEVER_COLLIDED;
  mScriptFlags |= 0x20;
}
