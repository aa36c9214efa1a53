/*
 * Builds backdrop objects from the track's model file, keeps them on BackgroundList and shows or
 * hides one found by its index. The constructor numbers an object from BackgroundCount before
 * raising it, so the first gets 0, and the destructor unlinks the object and lowers the count.
 * Hiding sets a render flag and leaves the object on the list, so it can be found and shown again.
 */
#include "objects/background.h"

#include "Pc/log.h"
#include "core/spool.h"
#include "objects/item.h"
#include "objects/trigcmd.h"

int BackgroundCount;

CBackground::CBackground(uint32_t modelChecksum, int) {
  SetPSX(GTrackName);
  // A background made before the level named and loaded its track file keeps model 0.
  if (mRegion != 0xFF && Spool_ModelCount(mRegion) > 0)
    mModel = static_cast<uint16_t>(Spool_GetModel(modelChecksum, mRegion));
  else
    Log_Printf("Background %08X made without a loaded track file \"%s\"\n", modelChecksum, GTrackName);
  mStateFlags &= ~(OBJ_SUSPENDABLE | OBJ_SEEDABLE);
  mRenderFlags &= ~ITEM_ANIMATED;
  mRenderFlags |= ITEM_SCALED;
  mScale[0] = mScale[1] = mScale[2] = 0x3000;
  ObjectList_Insert(this, &BackgroundList);
  mIndex = static_cast<int16_t>(BackgroundCount++);
}

CBackground::~CBackground() {
  ObjectList_Unlink(this, &BackgroundList);
  QASSERT(BackgroundCount != 0, "Background index error");
  BackgroundCount--;
}

// A slowly turning sky when a script or the level gives it an angular velocity.
void CBackground::AI() {
  // The sum is cut back to 16 bits, so an angle carries on from the negative end: 32760 + 16 gives
  // -32760.
  mAngles[0] = static_cast<int16_t>(mAngles[0] + mAngularVelocity.x);
  mAngles[1] = static_cast<int16_t>(mAngles[1] + mAngularVelocity.y);
  mAngles[2] = static_cast<int16_t>(mAngles[2] + mAngularVelocity.z);
}

namespace {
CBackground* Find(int index) {
  for (CGameObject* o = BackgroundList; o; o = Obj_Next(o))
    if (static_cast<CBackground*>(o)->mIndex == index) return static_cast<CBackground*>(o);
  return nullptr;
}
}  // namespace

CBackground* Background_Show(int index) {
  CBackground* b = Find(index);
  if (b) b->mRenderFlags &= ~ITEM_HIDE;
  return b;
}

CBackground* Background_Hide(int index) {
  CBackground* b = Find(index);
  if (b) b->mRenderFlags |= ITEM_HIDE;
  return b;
}
