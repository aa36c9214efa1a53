#include "objects/background.h"

#include "objects/item.h"

int BackgroundCount;

// The model is not looked up yet: the object only takes its index and its place in the list.
CBackground::CBackground(uint32_t, int) {
  mStateFlags &= ~(OBJ_SUSPENDABLE | OBJ_SEEDABLE);
  ObjectList_Insert(this, &BackgroundList);
  mIndex = static_cast<int16_t>(BackgroundCount++);
}

CBackground::~CBackground() {
  ObjectList_Unlink(this, &BackgroundList);
  BackgroundCount--;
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
