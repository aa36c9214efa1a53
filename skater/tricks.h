// The trick tables, trick objects and trick tips.
#pragma once
#include <cstdint>

#include "core/base.h"
#include "skater/trickfile.h"
#include "skater/trickscript.h"

void TrickDb_SetupPlayerTricks();
void TrickOb_TagAll();
void TrickOb_UpdateColours();
void TrickOb_Cleanup();
void TrickOb_DeleteAll();
void TrickTips_Reset();
void TrickTips_Update();

// The trick object of a TRICKOB or GOALOB trigger node, kept in TrickObList.
class CTrickOb : public CBase {
 public:
  CTrickOb(int node, int delayLevel);
  ~CTrickOb() override;
  int mNode;
  CTrickOb* mNext;
};
extern CTrickOb* TrickObList;
// A pulse reaching a trick-object node.
void TrickOb_PulseNode(int node);

// The trick database: a stand-in that holds the names create-a-skater calls until the trick
// tables are built. Gives a roster row its default owned tricks and key combinations.
class CTrickDb : public CBase {
 public:
  void SetDefaultTricks(int skater);
  void SetDefaultKeys(int skater);
};
