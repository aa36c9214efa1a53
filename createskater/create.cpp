#include "createskater/create.h"

#include "core/base.h"
#include "Pc/log.h"

CCustomSkater* GPlayerCustomSkaters[2];

void* CCustomSkater::operator new(size_t size) { return CBase::operator new(size); }

void CCustomSkater::operator delete(void* block) { CBase::operator delete(block); }

void Create_AttachSkater(CRuvak* skater, CCustomSkater* custom) {
  QASSERT(custom, "No skater to build");
  QASSERT(skater, "No skater");
}

void Create_FreeSkater(CCustomSkater* custom) {
  if (!custom) {
    QASSERT(0, "No skater to free");
    return;
  }
  delete custom;
}
