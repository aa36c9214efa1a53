#include "skater/ruvak.h"

#include <cstring>

#include "Pc/log.h"
#include "core/gamemain.h"

int RuvakCount;

CRuvak::CRuvak() {
  ObjectList_Insert(this, &MechList);
  RuvakCount++;
  QASSERT(RuvakCount < 3, "3 or more CRuvaks");
  mForward = CVector{0, 0, -4096};
  mSide = CVector{4096, 0, 0};
  mUp = CVector{0, -4096, 0};
  const CVector* columns[3] = {&mSide, &mUp, &mForward};
  for (int j = 0; j < 3; j++) {
    mOrientation.m[0][j] = static_cast<int16_t>(columns[j]->x);
    mOrientation.m[1][j] = static_cast<int16_t>(columns[j]->y);
    mOrientation.m[2][j] = static_cast<int16_t>(columns[j]->z);
  }
}

CRuvak::~CRuvak() {
  RuvakCount--;
  // The game's skater table never keeps a deleted skater.
  for (CRuvak*& s : GSkaters)
    if (s == this) s = nullptr;
}

void CRuvak::SetModel(const char* modelName) {
  strncpy(mModelName, modelName, sizeof(mModelName) - 1);
  SetPSX(modelName);
}

// The skater's physics is not built yet: the board stats have nothing to act on.
void SetupBoardStats(CRuvak*) {}
void StopLoopingSounds(CRuvak*) {}
