// The trick tables, trick objects and trick tips.
#pragma once
#include <cstdint>

#include "core/base.h"
#include "skater/trickfile.h"
#include "skater/trickob.h"
#include "skater/trickscript.h"

void TrickDb_SetupPlayerTricks();
// The trick database: a stand-in that holds the names create-a-skater calls until the trick
// tables are built. Gives a roster row its default owned tricks and key combinations.
class CTrickDb : public CBase {
 public:
  void SetDefaultTricks(int skater);
  void SetDefaultKeys(int skater);
};
