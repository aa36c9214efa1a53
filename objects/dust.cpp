#include "objects/dust.h"

#include "Pc/log.h"

CDust::CDust() = default;
CDust::~CDust() { mCount = 0; }

// No clouds are made yet: a start only records the type.
void CDust::Start(int, int type) {
  QASSERT(type >= 0 && type <= 2, "Unsupported dust type");
  mType = type;
  mCloudsLeft = 0;
}

void CDust::Update(CRuvak* skater) { QASSERT(skater, "No Ruvak"); }
