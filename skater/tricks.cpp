#include "skater/tricks.h"

void TrickDb_SetupPlayerTricks() {}
// No level has trick objects yet.
void TrickOb_TagAll() {}
void TrickOb_UpdateColours() {}
CTrickOb* TrickObList;

CTrickOb::CTrickOb(int node, int) : mNode(node), mNext(TrickObList) { TrickObList = this; }
CTrickOb::~CTrickOb() {
  for (CTrickOb** p = &TrickObList; *p; p = &(*p)->mNext) {
    if (*p == this) {
      *p = mNext;
      break;
    }
  }
}

void TrickOb_Cleanup() {
  for (CTrickOb* t = TrickObList; t;) {
    CTrickOb* next = t->mNext;
    delete t;
    t = next;
  }
  TrickObList = nullptr;
}
void TrickOb_DeleteAll() {
  while (TrickObList) delete TrickObList;
}
// No trick object acts on a pulse yet.
void TrickOb_PulseNode(int) {}
void TrickTips_Reset() {}
void TrickTips_Update() {}

void CTrickDb::SetDefaultTricks(int) {}
void CTrickDb::SetDefaultKeys(int) {}
