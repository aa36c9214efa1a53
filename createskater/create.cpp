#include "createskater/create.h"

#include "core/base.h"
#include "Pc/log.h"

CCustomSkater* GPlayerCustomSkaters[2];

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
